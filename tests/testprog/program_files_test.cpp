// The program table set and its files: the demo program through every file form and back,
// partial and cut files, selective loads and clears, the text-line form's rules, the older
// file set and the question before saving a program from a result file.
#include <gtest/gtest.h>

#include <string>

#include "base/Kel_BLC_PZ.h"
#include "base/Kel_FILE.h"
#include "testprog/Kel_DPP.h"
#include "tests/base/block_bytes.h"
#include "tests/base/recording_message_sink.h"
#include "tests/base/temp_folder.h"
#include "tests/testprog/demo_set.h"

namespace {

// Writes a program table set in its record, selective and text forms, reads the bytes back and
// judges the result mostly by writing it again and comparing. The fixture keeps the record form of
// the demo set as dp1; tests cut it into lines, remove, move or add some, and load the joined text
// into another set. A load that is refused must leave the set's own record form unchanged, and a
// load that succeeds must count the lines it did not take. Later tests cover saving, masks, the
// older files and an attached characteristics list.
std::string RecordForm(Kel_DPP& set) {
  Kel_BLC_PZ block;
  EXPECT_TRUE(set.WriteRecordBlock(&block));
  return Bytes(block);
}

// A failed write is recorded with EXPECT, because gtest's ASSERT macros cannot be used in a
// function that returns a value.
std::string TextForm(Kel_DPP& set) {
  Kel_BLC_ASC block;
  EXPECT_TRUE(set.WriteTextBlock(&block));
  return Bytes(block);
}

// Hands back the reader's answer without checking it, since several tests expect the load to be
// refused.
bool ReadRecordForm(Kel_DPP& set, const std::string& bytes) {
  Kel_BLC_PZ block;
  Fill(block, bytes);
  return set.ReadRecordBlock(&block);
}

bool ReadTextForm(Kel_DPP& set, const std::string& bytes) {
  Kel_BLC_ASC block;
  Fill(block, bytes);
  return set.ReadTextBlock(&block);
}

// The lines of a text, each with its CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    // The line end stays with its line, so Join gives back exactly the text that was split. A last
    // piece without CR LF is kept as it stands: "ab\r\ncd" becomes "ab\r\n" and "cd".
    end = end == std::string::npos ? text.size() : end + 2;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) {
    text += l;
  }
  return text;
}

// The index of the first line starting with the prefix.
std::size_t LineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // With position 0 as its limit, rfind can match at the start of the line alone, so the prefix
    // is not found further inside a row.
    if (lines[i].rfind(prefix, 0) == 0) {
      return i;
    }
  }
  ADD_FAILURE() << "no line " << prefix;
  // The failure is already recorded; the size is returned as an index that names no line, so a
  // caller has to check it before using it.
  return lines.size();
}

class ProgramFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    FillDemoSet(set, demo);
    // The first write inserts the row 0 the checks add; from then on the form is stable.
    dp1 = RecordForm(set);
  }

  // Declared before set and so destroyed after it. The tests hand out plain pointers to its
  // hardware member, which do not keep it alive.
  DemoProgram demo;
  Kel_DPP set;
  std::string dp1;
};

}  // namespace

TEST_F(ProgramFiles, RecordFormReadsBackByteForByte) {
  Kel_DPP loaded;
  loaded.procedures.hardware = &demo.dhw;
  ASSERT_TRUE(ReadRecordForm(loaded, dp1));
  EXPECT_TRUE(loaded.EndSeen());
  EXPECT_EQ(loaded.IgnoredLines(), 0);
  EXPECT_EQ(RecordForm(loaded), dp1);
  EXPECT_STREQ(loaded.header.Line(4)->Text(), Kel_DPP::kFormatMark);
  EXPECT_STREQ(loaded.header.Line(2)->Text(), "DEMO");
  EXPECT_STREQ(loaded.general.text3.Text(), "PM-100");
  EXPECT_EQ(loaded.general.modes[7], 1);
  EXPECT_STREQ(loaded.texts.Line(0)->Text(), "Two-nest power-module test");
  struct Count {
    Kel_PZO& a;
    Kel_PZO& b;
  };
  // The byte comparison above says that something differs; the counts per table say where. Count
  // takes in all rows of a table, CountUsed just the used ones, so a lost gap shows as well.
  for (const Count& c : {Count{set.steps, loaded.steps}, Count{set.positions, loaded.positions},
                         Count{set.dpa, loaded.dpa}, Count{set.procedures, loaded.procedures},
                         Count{set.tolerances, loaded.tolerances},
                         Count{set.diagnoses, loaded.diagnoses}, Count{set.bins, loaded.bins}}) {
    EXPECT_EQ(c.a.Count(), c.b.Count());
    EXPECT_EQ(c.a.CountUsed(), c.b.CountUsed());
  }
  EXPECT_EQ(dp1.substr(dp1.size() - 21), "255 1 11.05 0 0 EOF\r\n");
}

TEST_F(ProgramFiles, EveryFormConvertsToEveryOther) {
  // Record form -> selective form with every bit -> record form.
  Kel_DPP viaSelective;
  viaSelective.procedures.hardware = &demo.dhw;
  {
    Kel_BLC_PZ block;
    ASSERT_TRUE(set.WriteSelectiveBlock(&block, 0xFFFF));
    // Reading starts from a second block filled with the written bytes, so nothing but those bytes
    // can pass from the writer to the reader.
    Kel_BLC_PZ in;
    Fill(in, Bytes(block));
    ASSERT_TRUE(viaSelective.ReadSelectiveBlock(&in));
    EXPECT_EQ(viaSelective.IgnoredLines(), 0);
  }
  EXPECT_EQ(RecordForm(viaSelective), dp1);

  // Record form -> text form -> text form again: the text form is stable, and the record
  // form made from it is stable too.
  Kel_DPP viaText;
  viaText.procedures.hardware = &demo.dhw;
  const std::string dpp = TextForm(set);
  ASSERT_TRUE(ReadTextForm(viaText, dpp));
  EXPECT_EQ(viaText.IgnoredLines(), 0);
  EXPECT_EQ(TextForm(viaText), dpp);
  // The record form made from text is not compared with dp1, but with what it turns into when it
  // goes back to text. The check thus covers what the text form carries and does not demand more
  // of it.
  const std::string fromText = RecordForm(viaText);
  Kel_DPP again;
  again.procedures.hardware = &demo.dhw;
  ASSERT_TRUE(ReadRecordForm(again, fromText));
  EXPECT_EQ(TextForm(again), dpp);
  // What the text form holds of every table survives.
  EXPECT_EQ(viaText.steps.CountUsed(), set.steps.CountUsed());
  EXPECT_EQ(viaText.tolerances.CountUsed(), set.tolerances.CountUsed());
  EXPECT_STREQ(viaText.general.text1.Text(), "DEMO");
  EXPECT_STREQ(viaText.texts.caption.text.Text(), " Demo program ");
}

TEST_F(ProgramFiles, PartialAndCutRecordFilesAreNeverSilent) {
  const std::vector<std::string> lines = Lines(dp1);
  // Position rows start with 530 and step rows with 520. The first line starting with 531 comes
  // after the last position row and serves below as the end of that range.
  const std::size_t firstPosition = LineStarting(lines, "530 ");
  const std::size_t firstStep = LineStarting(lines, "520 ");
  const std::size_t end = lines.size() - 1;
  struct Case {
    const char* what;
    std::string bytes;
    bool loads;
    std::int32_t ignored;
  };
  auto without = [&](std::size_t from, std::size_t to) {
    std::vector<std::string> l = lines;
    l.erase(l.begin() + static_cast<std::ptrdiff_t>(from),
            l.begin() + static_cast<std::ptrdiff_t>(to));
    return Join(l);
  };
  auto with = [&](std::size_t at, const std::string& line) {
    std::vector<std::string> l = lines;
    l.insert(l.begin() + static_cast<std::ptrdiff_t>(at), line);
    return Join(l);
  };
  // The positions moved in front of the steps: out of order, still read whole.
  std::vector<std::string> swapped = lines;
  {
    std::vector<std::string> pos(
        lines.begin() + static_cast<std::ptrdiff_t>(firstPosition),
        lines.begin() + static_cast<std::ptrdiff_t>(LineStarting(lines, "531 ")));
    // The steps stand in front of the positions, so taking out the later lines first leaves
    // firstStep valid for the insertion that follows.
    swapped.erase(swapped.begin() + static_cast<std::ptrdiff_t>(firstPosition),
                  swapped.begin() + static_cast<std::ptrdiff_t>(firstPosition + pos.size()));
    swapped.insert(swapped.begin() + static_cast<std::ptrdiff_t>(firstStep), pos.begin(),
                   pos.end());
  }
  // The end line decides whether a file counts as whole. Without it the load is refused even when
  // each table is complete, while the eight header lines followed directly by the end line do
  // load. A missing CR LF behind the end line is accepted. The ignored count is compared for files
  // that load; in the refused rows it has no effect.
  const Case cases[] = {
      {"whole file", dp1, true, 0},
      {"end line without its line end", dp1.substr(0, dp1.size() - 2), true, 0},
      {"cut before the end line", without(end, end + 1), false, 0},
      {"cut in the middle of the positions", without(firstPosition + 2, end + 1), false, 0},
      {"cut inside the header", Join({lines.begin(), lines.begin() + 5}), false, 0},
      {"header only, then the end line", Join({lines.begin(), lines.begin() + 8}) + lines[end],
       true, 0},
      {"an unknown record among the tables", with(firstPosition, "777 1 0 x\r\n"), true, 1},
      {"a line of no record among the tables", with(firstPosition, "garbage\r\n"), true, 1},
      {"two unknown lines after the tables", with(end, "600 1 a\r\n"), true, 1},
      {"tables out of their order", Join(swapped), true, 0},
  };
  const std::string before = RecordForm(set);
  for (const Case& c : cases) {
    Kel_DPP target;
    target.procedures.hardware = &demo.dhw;
    FillDemoSet(target, demo);
    // This text makes the old program differ from the one in the files, so a refused load that had
    // already replaced something would show up against kept.
    target.general.text2.SetText("kept on failure");
    const std::string kept = RecordForm(target);
    EXPECT_EQ(ReadRecordForm(target, c.bytes), c.loads) << c.what;
    if (c.loads) {
      EXPECT_EQ(target.IgnoredLines(), c.ignored) << c.what;
    } else {
      EXPECT_EQ(RecordForm(target), kept) << c.what << ": the program stays as it was";
    }
  }
  {
    Kel_DPP target;
    target.procedures.hardware = &demo.dhw;
    ASSERT_TRUE(ReadRecordForm(target, Join(swapped)));
    EXPECT_EQ(RecordForm(target), before) << "a table out of order is read where it stands";
  }
  {
    // The general record after the first table line is read as well.
    std::vector<std::string> l = lines;
    const std::size_t g = LineStarting(l, "01 03 ");
    const std::string moved = l[g];
    l.erase(l.begin() + static_cast<std::ptrdiff_t>(g));
    // The place is looked up again in the shortened list, because the erase may have shifted it.
    // The general record ends up between the last position row and the 531 line, in the middle of
    // the tables.
    l.insert(l.begin() + static_cast<std::ptrdiff_t>(LineStarting(l, "531 ")), moved);
    Kel_DPP target;
    ASSERT_TRUE(ReadRecordForm(target, Join(l)));
    EXPECT_STREQ(target.general.text3.Text(), "PM-100");
    EXPECT_EQ(target.IgnoredLines(), 0);
  }
}

TEST_F(ProgramFiles, FilesSaveWholeAndLoadsTellWhatTheyIgnored) {
  RecordingMessageSink sink(6);
  TempFolder dir;
  Kel_FILE file;
  file.Init(FILE_MODE_OVERWRITE, 0);
  ASSERT_TRUE(file.SetPath(dir.Win("DEMO.DP1").c_str()));
  ASSERT_TRUE(set.SaveRecordFile(&file));
  EXPECT_EQ(TempFolder::ReadBytes(dir / "DEMO.DP1"), dp1);

  // An unknown line: loaded, and the user is told.
  std::vector<std::string> lines = Lines(dp1);
  lines.insert(lines.begin() + 12, "777 1 x\r\n");
  TempFolder::WriteBytes(dir / "DEMO.DP1", Join(lines));
  Kel_DPP loaded;
  loaded.fromResultFile = 1;
  ASSERT_TRUE(loaded.LoadRecordFile(&file));
  EXPECT_EQ(loaded.fromResultFile, 0);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].replacement, "loaded with 1 lines ignored");

  // A cut file: not loaded, nothing shown as loaded, the program as it was.
  sink.Reset(6);
  // Half the bytes leave no end line, so the load must be refused without a message. The record
  // form taken next is what the set has to match afterwards.
  TempFolder::WriteBytes(dir / "DEMO.DP1", dp1.substr(0, dp1.size() / 2));
  const std::string kept = RecordForm(loaded);
  EXPECT_FALSE(loaded.LoadRecordFile(&file));
  EXPECT_EQ(RecordForm(loaded), kept);
  EXPECT_TRUE(sink.messages.empty());

  // Saving where the file cannot be made leaves the old file whole.
  TempFolder::WriteBytes(dir / "DEMO.DP1", dp1);
  Kel_FILE never;
  never.Init(FILE_MODE_NEVER, 0);
  ASSERT_TRUE(never.SetPath(dir.Win("DEMO.DP1").c_str()));
  // The set now differs from the file on disk, so the byte comparison below would notice if the
  // refused save had written any part of it.
  set.general.text2.SetText("changed");
  EXPECT_FALSE(set.SaveRecordFile(&never));
  EXPECT_EQ(TempFolder::ReadBytes(dir / "DEMO.DP1"), dp1);

  // Every form through its file.
  Kel_FILE text;
  text.Init(FILE_MODE_OVERWRITE, 0);
  ASSERT_TRUE(text.SetPath(dir.Win("DEMO.DPP").c_str()));
  ASSERT_TRUE(set.SaveTextFile(&text));
  Kel_DPP fromText;
  ASSERT_TRUE(fromText.LoadTextFile(&text));
  EXPECT_STREQ(fromText.general.text2.Text(), "changed");
  Kel_FILE selective;
  selective.Init(FILE_MODE_OVERWRITE, 0);
  ASSERT_TRUE(selective.SetPath(dir.Win("DEMO.DM0").c_str()));
  // 0x0006 is bits 1 and 2, steps and positions. The new set starts empty, so whatever the file
  // leaves out stays empty after the load.
  ASSERT_TRUE(set.SaveSelectiveFile(&selective, 0x0006));
  Kel_DPP fromSelective;
  ASSERT_TRUE(fromSelective.LoadSelectiveFile(&selective));
  EXPECT_EQ(fromSelective.steps.CountUsed(), set.steps.CountUsed());
  EXPECT_EQ(fromSelective.positions.CountUsed(), set.positions.CountUsed());
  EXPECT_EQ(fromSelective.tolerances.Count(), 0) << "bit 6 was not set";
  EXPECT_EQ(fromSelective.general.text1.Length(), 0) << "bit 9 was not set";
}

TEST_F(ProgramFiles, ProgramFromAResultFileAsksBeforeSaving) {
  TempFolder dir;
  Kel_FILE file;
  file.Init(FILE_MODE_OVERWRITE, 0);
  ASSERT_TRUE(file.SetPath(dir.Win("R.DP1").c_str()));
  struct Case {
    std::uint8_t flag;
    int answer;
    bool saved;
    std::size_t asked;
  };
  // With flag 0 the save goes through unasked, even though the sink would answer 7. With flag 1
  // there is exactly one question: the answers 1 and 6 save, while 7, 2 and 0 do not.
  const Case cases[] = {{0, 7, true, 0},  {1, 1, true, 1},  {1, 6, true, 1},
                        {1, 7, false, 1}, {1, 2, false, 1}, {1, 0, false, 1}};
  for (const Case& c : cases) {
    RecordingMessageSink sink(c.answer);
    // The file of the round before is removed first, so its existence afterwards tells about this
    // save alone.
    std::filesystem::remove(dir / "R.DP1");
    set.fromResultFile = c.flag;
    EXPECT_EQ(set.SaveRecordFile(&file), c.saved) << int(c.flag) << "/" << c.answer;
    EXPECT_EQ(std::filesystem::exists(dir / "R.DP1"), c.saved);
    ASSERT_EQ(sink.messages.size(), c.asked);
    if (c.asked > 0) {
      EXPECT_EQ(sink.messages[0].record, Kel_DPP::kMsgConfirmSave);
      EXPECT_EQ(sink.messages[0].type, Kel_DPP::kConfirmBoxType);
    }
  }
}

TEST_F(ProgramFiles, SelectedClearsAndLoads) {
  struct Case {
    const char* what;
    std::uint16_t mask;
    bool steps, positions, tolerances, general, header;
  };
  // Which parts are emptied by ClearSelected.
  const Case cases[] = {
      {"bit 5 alone", 1u << 5, false, false, false, false, false},
      {"bit 6: tolerances", 1u << 6, false, false, true, false, false},
      {"bits 1 and 2", 0x0006, true, true, false, false, false},
      {"bit 0 and bit 9", 0x0201, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    Kel_DPP target;
    FillDemoSet(target, demo);
    // Bit 5 empties none of the parts compared here, and 0x0201 empties general data and header
    // without touching the tables. The bins stay filled for each of the masks.
    target.ClearSelected(c.mask);
    EXPECT_EQ(target.steps.Count() == 0, c.steps) << c.what;
    EXPECT_EQ(target.positions.Count() == 0, c.positions) << c.what;
    EXPECT_EQ(target.tolerances.Count() == 0, c.tolerances) << c.what;
    EXPECT_EQ(target.general.text1.Length() == 0, c.general) << c.what;
    EXPECT_EQ(target.header.Line(2)->Length() == 0, c.header) << c.what;
    EXPECT_GT(target.bins.Count(), 0) << c.what;
  }

  // Store mode 1 with bits 1 and 2 reloads steps and positions only.
  std::vector<std::string> lines = Lines(dp1);
  Kel_DPP source;
  FillDemoSet(source, demo);
  // Four parts of the source are changed but just one of them, a step name, lies within the mask.
  // The other three would give away a load that took more than it was told to.
  source.general.text1.SetText("OTHER");
  source.header.SetLineText("OTHER", 2);
  dynamic_cast<Kel_PZE*>(source.steps.At(1))->SetNameText("RENAMED");
  dynamic_cast<Kel_PZE*>(source.tolerances.At(1))->SetNameText("RENAMED");
  Kel_BLC_PZ block;
  ASSERT_TRUE(source.WriteRecordBlock(&block));
  Kel_BLC_PZ in;
  Fill(in, Bytes(block));
  // The selection travels with the block, not with the call to Read, so mode and mask have to be
  // set on it beforehand.
  in.SetMaskMode(1);
  in.SetMask(0x0006);
  Kel_DPP target;
  FillDemoSet(target, demo);
  ASSERT_TRUE(target.Read(&in));
  EXPECT_STREQ(dynamic_cast<Kel_PZE*>(target.steps.At(1))->Name()->Text(), "RENAMED");
  EXPECT_STRNE(dynamic_cast<Kel_PZE*>(target.tolerances.At(1))->Name()->Text(), "RENAMED");
  EXPECT_STREQ(target.general.text1.Text(), "DEMO");
  EXPECT_STREQ(target.header.Line(2)->Text(), "DEMO");
}

TEST_F(ProgramFiles, TextFormRules) {
  const std::string dpp = TextForm(set);
  const std::vector<std::string> lines = Lines(dpp);
  const std::size_t stop = LineStarting(lines, " 254 ");
  ASSERT_LT(stop, lines.size());
  // The last step row without its line end, right before the stop line.
  {
    std::vector<std::string> cut(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(stop));
    // The line shortened here is the stop line itself: two characters, its CR LF, are dropped, and
    // it is the last line of the text. The reader still has to recognise it.
    cut.push_back(lines[stop].substr(0, lines[stop].size() - 2));
    Kel_DPP target;
    ASSERT_TRUE(ReadTextForm(target, Join(cut)));
    EXPECT_TRUE(target.StopSeen());
  }
  // Without the stop line, or with an end line (which no table takes) before it, the reader
  // stops early: not loaded, and the program stays as it was.
  {
    std::vector<std::string> cut(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(stop));
    // The second text keeps its stop line but has an end line at index 20, so the reader meets a
    // line it cannot take before it gets to the stop.
    std::vector<std::string> ended = lines;
    ended.insert(ended.begin() + 20, "255 1 11.05 0 0 EOF\r\n");
    for (const std::string& bytes : {Join(cut), Join(ended)}) {
      Kel_DPP target;
      FillDemoSet(target, demo);
      const std::string kept = RecordForm(target);
      EXPECT_FALSE(ReadTextForm(target, bytes));
      EXPECT_EQ(RecordForm(target), kept);
    }
  }
  // A table row line whose file has no line end after it, as the very last line, is read.
  {
    const std::string head = Join({lines.begin(), lines.begin() + 8});
    Kel_DPP target;
    ASSERT_TRUE(ReadTextForm(target, head + " 254 1 1 1 Full Stop \r\n"));
    Kel_BLC_ASC rest;
    // The row goes to index 3, which needs at least four rows. Its name ends at the semicolon, so
    // the words behind it do not become part of LAST.
    Fill(rest, "221 3 3 7 1 0 LAST;no line end");
    ASSERT_TRUE(target.AppendTextLines(&rest));
    ASSERT_GE(target.positions.Count(), 4);
    EXPECT_STREQ(dynamic_cast<Kel_PZE*>(target.positions.At(3))->Name()->Text(), "LAST");
  }
  // Tolerance rows are appended in file order, whatever their row index; other rows go to
  // their index. Lines nobody takes are counted.
  {
    const std::string head = Join({lines.begin(), lines.begin() + 8});
    Kel_DPP target;
    ASSERT_TRUE(ReadTextForm(target, head + "131 7 3 20 0 0 B;\r\n131 2 3 10 0 0 A;\r\n"
                                            "221 5 3 4 0 0 P;\r\n777 0 nobody\r\n"
                                            " 254 1 1 1 Full Stop \r\n"));
    // Row 0 is put in front when the references are found again.
    ASSERT_EQ(target.tolerances.Count(), 3);
    EXPECT_EQ(target.tolerances.At(1)->GetNumber(), 20);
    EXPECT_EQ(target.tolerances.At(2)->GetNumber(), 10);
    ASSERT_EQ(target.positions.Count(), 6);
    EXPECT_EQ(target.positions.At(5)->GetNumber(), 4);
    EXPECT_EQ(target.IgnoredLines(), 1);
  }
}

TEST_F(ProgramFiles, OlderFileSet) {
  const std::string header = "H0\r\nH1\r\nH2\r\nH3\r\nH4\r\nH5\r\nH6\r\nH7\r\n";
  // Evaluation lines by id: mapped into their tables, other ids change nothing.
  struct Case {
    const char* line;
    std::int32_t procedures, tolerances, diagnoses, bins;
  };
  // The ids 61, 71, 101 and 106 lead to procedures, tolerances, diagnoses and bins; 63 and 104
  // lead nowhere. A table's count is the row index plus one, so index 1 gives 2 and index 0 gives
  // 1.
  const Case cases[] = {
      {"61 1 3 5 0 0 PR;\r\n", 2, 0, 0, 0}, {"71 0 3 6 0 0 T;\r\n", 0, 1, 0, 0},
      {"101 1 4 7 0 0 D;\r\n", 0, 0, 2, 0}, {"106 1 1 8 0 0 S;\r\n", 0, 0, 0, 2},
      {"63 1 3 5 0 0 X;\r\n", 0, 0, 0, 0},  {"104 1 3 5 0 0 X;\r\n", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Kel_DPP target;
    Kel_BLC_ASC text;
    Fill(text, header + c.line);
    target.ImportEvaluation(&text);
    EXPECT_EQ(target.procedures.Count(), c.procedures) << c.line;
    EXPECT_EQ(target.tolerances.Count(), c.tolerances) << c.line;
    EXPECT_EQ(target.diagnoses.Count(), c.diagnoses) << c.line;
    EXPECT_EQ(target.bins.Count(), c.bins) << c.line;
    EXPECT_STREQ(target.header.Line(7)->Text(), "H7");
  }

  // General records: text 1 after skipped numbers, note lines in turn, sub-records by number.
  Kel_DPP target;
  Kel_BLC_ASC dvg;
  // The first number of a line selects the record. In record 1 the numbers 7, 8 and 9 are passed
  // over to reach the text; the records 2 and 5 fill the notes in the order they arrive; record 3
  // gives a number and then a text.
  Fill(dvg, header + "1 7 8 9 PROGRAM\r\n2 first note\r\n5 second note\r\n3 42 TYPE\r\n");
  target.ImportGeneral(&dvg);
  EXPECT_STREQ(target.general.text1.Text(), "PROGRAM");
  EXPECT_STREQ(target.general.Note(0)->Text(), "first note");
  EXPECT_STREQ(target.general.Note(1)->Text(), "second note");
  EXPECT_EQ(target.general.number1, 42);
  EXPECT_STREQ(target.general.text3.Text(), "TYPE");

  // Positions: caption, 7 skipped, 12 text lines, 1 skipped, rows with id + 170.
  std::string dpo = header + "2 5 0 CAPTION\r\n";
  for (int i = 0; i < 7; ++i) {
    dpo += "skip\r\n";
  }
  // The numbered texts show whether the skipped lines were counted correctly: one line too many or
  // too few would put something other than "text 11" into the last place.
  for (int i = 0; i < 12; ++i) {
    dpo += "text " + std::to_string(i) + "\r\n";
  }
  // 51 + 170 is 221, the id of a position row in the text form. The 9 in the row is not used as
  // its number.
  dpo += "skip\r\n51 1 3 9 0 0 OLD;\r\n";
  Kel_BLC_ASC positions;
  Fill(positions, dpo);
  target.ImportPositions(&positions);
  EXPECT_STREQ(target.texts.caption.text.Text(), "CAPTION");
  EXPECT_EQ(target.texts.caption.textColor, 2);
  EXPECT_EQ(target.texts.caption.background, 5);
  EXPECT_STREQ(target.texts.Line(11)->Text(), "text 11");
  ASSERT_EQ(target.positions.Count(), 2);
  EXPECT_EQ(target.positions.At(1)->GetNumber(), 1) << "format 71 numbers the row by its index";

  // The set from files beside a name; none readable leaves the program.
  TempFolder dir;
  TempFolder::WriteBytes(dir / "TESTPROG.DVG", header + "1 0 0 0 FROMFILE\r\n");
  // The import is given the DVG name and finds the DSE file by the same base name. Two files are
  // enough for it to succeed.
  TempFolder::WriteBytes(dir / "TESTPROG.DSE", header + "91 0 4 1 1 0 START;\r\n");
  Kel_FILE file;
  ASSERT_TRUE(file.SetPath(dir.Win("TESTPROG.DVG").c_str()));
  Kel_DPP fromFiles;
  ASSERT_TRUE(fromFiles.ImportOlderSet(&file));
  EXPECT_STREQ(fromFiles.general.text1.Text(), "FROMFILE");
  EXPECT_EQ(fromFiles.steps.CountUsed(), 1);
  Kel_FILE missing;
  ASSERT_TRUE(missing.SetPath(dir.Win("NONE.DVG").c_str()));
  EXPECT_FALSE(fromFiles.ImportOlderSet(&missing));
  EXPECT_STREQ(fromFiles.general.text1.Text(), "FROMFILE");
}

TEST_F(ProgramFiles, LinksAndResets) {
  Kel_DPP fresh;
  // A new set ties its tables to one another by itself, so their references can be resolved within
  // it. The hardware is the exception: it lies outside the set and stays null until it is linked.
  EXPECT_EQ(fresh.steps.positions, &fresh.positions);
  EXPECT_EQ(fresh.steps.procedures, &fresh.procedures);
  EXPECT_EQ(fresh.steps.dpaTable, &fresh.dpa);
  EXPECT_EQ(fresh.positions.dpaTable, &fresh.dpa);
  EXPECT_EQ(fresh.procedures.tolerances, &fresh.tolerances);
  EXPECT_EQ(fresh.tolerances.diagnoses, &fresh.diagnoses);
  EXPECT_EQ(fresh.diagnoses.bins, &fresh.bins);
  EXPECT_EQ(fresh.procedures.hardware, nullptr);
  EXPECT_TRUE(fresh.ClearAndLinkHw(&demo.dhw));
  EXPECT_EQ(fresh.procedures.hardware, &demo.dhw);
  EXPECT_TRUE(set.ResolveAll());
  set.ResetStatistics();
  set.ResetRunFlags();
  const std::string reset = RecordForm(set);
  EXPECT_NE(reset, dp1) << "the positions' run state is reset";
  // The reset program must be as readable as the full one, and writing it again must give the same
  // bytes.
  Kel_DPP loaded;
  ASSERT_TRUE(ReadRecordForm(loaded, reset));
  EXPECT_EQ(RecordForm(loaded), reset);
}

namespace {

// A characteristics list as the loaded program holds it: rows of record id 511, text lines
// 30 to 39, selected by bit 11.
class StandInCharacteristic : public Kel_PZE {
 public:
  std::int16_t ClassId() const override { return 511; }
  std::int16_t TableNumber() const override { return Kel_DPP::kCharacteristicsBit; }
};

class StandInCharacteristics : public Kel_PZO {
 public:
  StandInCharacteristics() {
    m_firstId = 30;
    m_lastId = 39;
  }
  // The rows are cleared while the object is still of this class; by the time a base destructor
  // runs, virtual calls no longer reach the overrides below.
  ~StandInCharacteristics() override { Clear(); }
  Kel_ELLI* NewElement() override {
    auto* row = new StandInCharacteristic();
    row->Clear();
    return row;
  }
};

}  // namespace

TEST_F(ProgramFiles, CharacteristicsTravelWithTheTablesInEveryForm) {
  StandInCharacteristics marks;
  AddRow<StandInCharacteristic>(marks, 1, 3, "MEAS_UIR");
  AddRow<StandInCharacteristic>(marks, 2, 3, "MEAS_INS");
  set.characteristics = &marks;
  const std::string withMarks = RecordForm(set);
  const std::vector<std::string> lines = Lines(withMarks);
  EXPECT_LT(LineStarting(lines, "543 255 "), LineStarting(lines, "511 1 ")) << "after the tables";
  EXPECT_EQ(lines.back(), "255 1 11.05 0 0 EOF\r\n");

  struct Case {
    const char* what;
    std::string bytes;
    // Points to the block reader to call. Null stands for the text form, which the loop reads
    // through ReadTextBlock.
    bool (Kel_DPP::*read)(Kel_BLC_PZ*);
  };
  Kel_BLC_PZ selective;
  ASSERT_TRUE(set.WriteSelectiveBlock(&selective, 0xFFFF));
  const Case cases[] = {
      {"record form", withMarks, &Kel_DPP::ReadRecordBlock},
      {"selective form", Bytes(selective), &Kel_DPP::ReadSelectiveBlock},
      {"text form", TextForm(set), nullptr},
  };
  for (const Case& c : cases) {
    // Declared before target, so the list outlives the set that points to it.
    StandInCharacteristics read;
    Kel_DPP target;
    target.characteristics = &read;
    Kel_BLC_PZ in;
    Fill(in, c.bytes);
    ASSERT_TRUE(c.read != nullptr ? (target.*c.read)(&in) : target.ReadTextBlock(&in)) << c.what;
    EXPECT_EQ(target.IgnoredLines(), 0) << c.what;
    ASSERT_EQ(read.CountUsed(), 2) << c.what;
    // The last row is found from the count and not by a fixed index, because the forms need not
    // give the list the same number of rows in front of the two used ones.
    EXPECT_STREQ(read.RowAt(read.Count() - 1)->Name()->Text(), "MEAS_INS") << c.what;
  }

  // A program without a characteristics list passes their lines over and says so.
  Kel_DPP without;
  // The load itself still succeeds: rows without a table to go to are counted and do not make the
  // file invalid.
  ASSERT_TRUE(ReadRecordForm(without, withMarks));
  EXPECT_EQ(without.IgnoredLines(), 3) << "two rows and their end record";
}
