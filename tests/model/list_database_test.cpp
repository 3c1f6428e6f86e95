// List databases and the text table: entry lines both ways, file round trips byte for byte,
// the trailing line, refused characters, a refused overwrite, the case-blind name search,
// merging of the three text files and the resolution of references.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/Kel_BLC.h"
#include "base/Kel_MSG.h"
#include "base/recording_message_sink.h"
#include "base/temp_folder.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_LDBO.h"
#include "model/Kel_LDBO_TXT.h"
#include "model/block_text.h"
#include "model/install_cfg.h"
#include "model/list_ui_fake.h"

namespace {

// A list file starts with eight header lines, so the entries begin at the ninth. The tests put
// this block before the entry lines they write or expect.
const std::string kHeader = "H1\r\nH2\r\nH3\r\nH4\r\nH5\r\nH6\r\nH7\r\nH8\r\n";

// The result is used unchecked by the tests, so the index must be that of an entry the list holds.
Kel_LDBE* EntryAt(Kel_LDBO& list, std::int32_t i) {
  return dynamic_cast<Kel_LDBE*>(list.At(i));
}

// The number set here replaces the one AppendNew gave, so the highest number is worked out again
// afterwards; otherwise the next appended entry could be numbered from a stale value. A failed
// ASSERT leaves only this helper, not the test that called it.
void AddEntry(Kel_LDBO& list, std::int16_t kind, std::int32_t number, const char* name,
              const char* text) {
  auto* e = dynamic_cast<Kel_LDBE*>(list.AppendNew());
  ASSERT_NE(e, nullptr);
  e->SetKind(kind);
  e->SetNumber(number);
  e->Name().SetText(name);
  e->Text().SetText(text);
  list.RecomputeHighest();
}

// GetKind gives the low byte of the number read: 300 - 256 = 44. The line written back still
// carries 300, so the entry has to keep the full value beside the kind it reports.
TEST(ListEntry, LinesBothWays) {
  struct Case {
    const char* line;
    std::int16_t kind;
    std::int32_t number;
    const char* name;
    const char* text;
  } cases[] = {
      {"111;1;7;ABC;xyz;;;;;", 1, 7, "ABC", "xyz"},
      {"111;0;1;A;;;;;;", 0, 1, "A", ""},
      {"999;300;-4;n;t;;;;;", 44, -4, "n", "t"},  // any tag; the kind is kept as read
      {"111;2", 2, 55, "", ""},                   // short: the number stays
      {"x", 0, 55, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Kel_LDBE e;
    // A number that none of the lines holds, so that a short line which leaves the number alone
    // can be told from one that sets it to 0.
    e.SetNumber(55);
    Kel_BLC_STR line(c.line);
    e.ParseLine(&line);
    EXPECT_EQ(e.GetKind(), c.kind);
    EXPECT_EQ(e.GetNumber(), c.number);
    EXPECT_EQ(Str(e.Name()), c.name);
    EXPECT_EQ(Str(e.Text()), c.text);
    Kel_BLC_STR back;
    e.WriteLine(&back);
    // Only the complete lines are compared; "111;2" and "x" are too short to come back as they
    // were. The tag is written as 111 whatever was read, so "999;300;-4;n;t;;;;;" becomes
    // "111;300;-4;n;t;;;;;".
    if (std::string(c.line).size() > 10) {
      EXPECT_EQ(Str(back), "111" + std::string(c.line).substr(3));
    }
  }
  Kel_LDBE e;
  e.SetKind(2);
  e.SetNumber(5);
  e.Name().SetText("Bb");
  e.Text().SetText("c");
  Kel_BLC_STR out;
  ASSERT_TRUE(e.WriteLine(&out));
  EXPECT_EQ(Str(out), "111;2;5;Bb;c;;;;;");
  EXPECT_FALSE(e.WriteLine(nullptr));
}

TEST(ListEntry, BindsNameAndTextByFieldId) {
  Kel_LDBE e;
  for (std::int16_t id : {17, 25, 18, 38, 12}) {
    Kel_BOX0 f;
    EXPECT_TRUE(e.BindBox(&f, id)) << id;
    // Addresses are compared, not texts: the box must be bound to the entry's own name or text
    // block, not to a copy. Id 12 must be accepted too, but what it binds to is left open.
    const void* want = id == 12 ? nullptr : (id == 17 || id == 25) ? &e.Name() : &e.Text();
    if (want != nullptr) {
      EXPECT_EQ(f.Bound(), want) << id;
    }
  }
}

// Each test gets its own folder, sink and list. The sink's number is the answer it gives to
// questions: with 6 an existing file is overwritten, with 7 it is kept.
class ListFile : public ::testing::Test {
 protected:
  void SetUp() override { m_list.File().SetPath(m_tmp.Win("L.DB").c_str()); }
  std::string FileBytes() const { return TempFolder::ReadBytes(m_tmp / "L.DB"); }
  TempFolder m_tmp;
  RecordingMessageSink m_sink{6};
  Kel_LDBO m_list;
};

TEST_F(ListFile, SavesAndLoadsByteForByte) {
  // Header lines are indexed from 0, so index 0 holds "H1" and the saved block equals kHeader.
  for (int i = 0; i < 8; ++i) {
    m_list.Header().SetLineText(std::string("H").append(std::to_string(i + 1)).c_str(), i);
  }
  AddEntry(m_list, 0, 1, "A", "");
  AddEntry(m_list, 2, 5, "Bb", "c");
  ASSERT_TRUE(m_list.Save());
  const std::string bytes = kHeader + "111;0;1;A;;;;;;\r\n111;2;5;Bb;c;;;;;\r\n";
  EXPECT_EQ(FileBytes(), bytes);

  // Load and save again: no entry grows from the file's end.
  Kel_LDBO again;
  again.File().SetPath(m_tmp.Win("L.DB").c_str());
  // Two rounds, because an entry made from the file's end would be saved as a line and show up in
  // the next count.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(again.Load());
    ASSERT_EQ(again.Count(), 2);
    ASSERT_TRUE(again.Save());
  }
  EXPECT_EQ(FileBytes(), bytes);
  EXPECT_EQ(EntryAt(again, 0)->GetNumber(), 1);
  EXPECT_EQ(EntryAt(again, 1)->GetNumber(), 5);
  // The next number follows the highest one read, 5, and not the count, which would give 3.
  EXPECT_EQ(again.AppendNew()->GetNumber(), 6);
}

TEST_F(ListFile, LoadEdges) {
  struct Case {
    const char* what;
    std::string bytes;
    std::int32_t count;
    const char* lastName;
  } cases[] = {
      {"no final CR LF keeps the last line", kHeader + "111;0;1;A;;\r\n111;0;2;B;;", 2, "B"},
      {"no entries", kHeader, 0, ""},
      {"an empty file", "", 0, ""},
      {"a header cut short", "H1\r\nH2\r\n", 0, ""},
      {"an empty line in between is an entry", kHeader + "111;0;1;A;;\r\n\r\n111;0;3;C;;\r\n", 3,
       "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder::WriteBytes(m_tmp / "L.DB", c.bytes);
    // Load must replace what the list holds: if this entry stayed, the empty file would give a
    // count of 1 instead of 0.
    AddEntry(m_list, 0, 9, "old", "");
    ASSERT_TRUE(m_list.Load());
    ASSERT_EQ(m_list.Count(), c.count);
    if (c.count > 0) {
      EXPECT_EQ(Str(EntryAt(m_list, c.count - 1)->Name()), c.lastName);
    }
  }
  // A missing file leaves the list as it was.
  m_list.File().SetPath(m_tmp.Win("NONE.DB").c_str());
  // The last case left three entries. A failed Load must not clear them first.
  const std::int32_t before = m_list.Count();
  EXPECT_FALSE(m_list.Load());
  EXPECT_EQ(m_list.Count(), before);
}

TEST_F(ListFile, RefusesWhatWouldBreakTheFile) {
  TempFolder::WriteBytes(m_tmp / "L.DB", kHeader + "111;0;1;A;;;;;;\r\n");
  ASSERT_TRUE(m_list.Load());
  // A semicolon would end the text field early and a line break would start another entry; other
  // control characters are refused as well.
  for (const char* bad : {"a;b", "a\r\nb", "x\n", "tab\there", "\x01"}) {
    SCOPED_TRACE(bad);
    EntryAt(m_list, 0)->Text().SetText(bad);
    // The sink would agree to an overwrite, so the refusal comes from the text check. Exactly one
    // message also shows that the check runs before the overwrite question is asked.
    m_sink.Reset(6);
    EXPECT_FALSE(m_list.Save());
    EXPECT_EQ(FileBytes(), kHeader + "111;0;1;A;;;;;;\r\n") << "the old file stays whole";
    ASSERT_EQ(m_sink.messages.size(), 1u);
    EXPECT_EQ(m_sink.messages[0].record, Kel_LDBO::kMsgBadEntryText);
  }
  // Overwriting asks; a refusal keeps the file.
  EntryAt(m_list, 0)->Text().SetText("new");
  m_sink.Reset(7);
  EXPECT_FALSE(m_list.Save());
  EXPECT_EQ(FileBytes(), kHeader + "111;0;1;A;;;;;;\r\n");
  m_sink.Reset(6);
  EXPECT_TRUE(m_list.Save());
  EXPECT_EQ(FileBytes(), kHeader + "111;0;1;A;new;;;;;\r\n");
}

TEST_F(ListFile, SavesOnlyLinesTheReaderGivesBackWhole) {
  TempFolder::WriteBytes(m_tmp / "L.DB", kHeader + "111;0;1;A;;;;;;\r\n");
  ASSERT_TRUE(m_list.Load());
  // "111;0;1;A;" and ";;;;;" around the text: 15 bytes.
  const std::string longest(256 - 15, 'x');
  EntryAt(m_list, 0)->Text().SetText(longest.c_str());
  m_sink.Reset(6);
  ASSERT_TRUE(m_list.Save());
  Kel_LDBO again;
  again.File().SetPath(m_tmp.Win("L.DB").c_str());
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(Str(EntryAt(again, 0)->Text()), longest);

  const std::string saved = FileBytes();
  EntryAt(m_list, 0)->Text().SetText((longest + "y").c_str());
  m_sink.Reset(6);
  EXPECT_FALSE(m_list.Save());
  EXPECT_EQ(FileBytes(), saved);
  // The length message stands alone, so the refusal comes before the overwrite question and before
  // the file is touched.
  EXPECT_EQ(m_sink.Records(), std::vector<int>{Kel_LDBO::kMsgEntryTooLong});
}

TEST_F(ListFile, ALongerFileThanAListKeepsIsReportedAndNeverOverwritten) {
  std::string bytes = kHeader;
  // One line more than a list can hold, so exactly one entry has to be left out.
  for (std::int32_t i = 1; i <= Kel_OLLI::kMaxCount + 1; ++i) {
    bytes += "111;0;" + std::to_string(i) + ";N;;;;;;\r\n";
  }
  TempFolder::WriteBytes(m_tmp / "L.DB", bytes);
  m_sink.Reset(6);
  // A cut list still counts as loaded; the loss is told by WasCut and by the message.
  ASSERT_TRUE(m_list.Load());
  EXPECT_EQ(m_list.Count(), Kel_OLLI::kMaxCount);
  EXPECT_TRUE(m_list.WasCut());
  EXPECT_EQ(m_sink.Records(), std::vector<int>{Kel_LDBO::kMsgListCut});
  m_sink.Reset(6);
  // Saving the cut list would lose the entry that did not fit. The refusal must not depend on the
  // overwrite answer, which would be yes here.
  EXPECT_FALSE(m_list.Save());
  EXPECT_EQ(m_sink.Records(), std::vector<int>{Kel_LDBO::kMsgListCut});
  EXPECT_EQ(FileBytes(), bytes);

  // A list of exactly the most entries is whole.
  bytes.resize(bytes.rfind("111;"));
  TempFolder::WriteBytes(m_tmp / "L.DB", bytes);
  m_sink.Reset(6);
  ASSERT_TRUE(m_list.Load());
  EXPECT_FALSE(m_list.WasCut());
  EXPECT_TRUE(m_sink.messages.empty());
  EXPECT_TRUE(m_list.Save());
  EXPECT_EQ(FileBytes(), bytes);
}

TEST(ListSearch, FindNameIsCaseBlindAndWrapsAround) {
  Kel_LDBO list;
  AddEntry(list, 0, 1, "Aa", "");
  AddEntry(list, 0, 2, "Bb", "");
  AddEntry(list, 0, 3, "Cc", "");
  Kel_BLC_STR bb("bB");
  list.Seek(0);
  EXPECT_TRUE(list.FindName(&bb));
  EXPECT_EQ(list.CursorIndex(), 1);
  // From the last entry, "Aa" at index 0 can be reached only by going round the end of the list.
  list.SeekLast();
  Kel_BLC_STR aa("AA");
  EXPECT_TRUE(list.FindName(&aa));
  EXPECT_EQ(list.CursorIndex(), 0);
  list.Seek(2);
  Kel_BLC_STR none("zz");
  EXPECT_FALSE(list.FindName(&none));
  // A failed search must put the cursor back where it was, although it has gone through the list.
  EXPECT_EQ(list.CursorIndex(), 2);
  EXPECT_TRUE(list.EnsureCurrent());
  Kel_LDBO empty;
  // With nothing to stand on, EnsureCurrent makes an entry, so the count goes from 0 to 1.
  EXPECT_TRUE(empty.EnsureCurrent());
  EXPECT_EQ(empty.Count(), 1);
}

// A line with a brace takes its key from inside the braces and its text up to the next semicolon;
// what stands before the brace is skipped, and a missing closing brace lets the key run to the
// end. A line without a brace is split at semicolons like a list entry, so "no key here;" has no
// fourth field and gets no key.
TEST(TextTableLine, BothForms) {
  struct Case {
    const char* line;
    std::int16_t kind;
    std::int32_t number;
    const char* key;
    const char* text;
  } cases[] = {
      {"{UNIT_V}Volt;", 0, 0, "UNIT_V", "Volt"},
      {"{A}x;y;z", 0, 0, "A", "x"},
      {"xx{B}yy;", 0, 0, "B", "yy"},
      {"11;0;7;A;x", 0, 7, "A", "x"},
      {"no key here;", 0, 0, "", ""},
      {"{open", 0, 0, "open", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Kel_LDBE_TXT e;
    Kel_BLC_STR line(c.line);
    e.ParseLine(&line);
    EXPECT_EQ(e.GetKind(), c.kind);
    EXPECT_EQ(e.GetNumber(), c.number);
    EXPECT_EQ(Str(e.Name()), c.key);
    EXPECT_EQ(Str(e.Text()), c.text);
  }
}

TEST(TextTable, MergesTheFilesFirstLoadedWins) {
  TempFolder tmp;
  TempFolder::WriteBytes(tmp / "REPORT.TXT", kHeader + "{ONE}report one;\r\n{TWO}report two;\r\n");
  TempFolder::WriteBytes(tmp / "USR.TXT", kHeader + "{two}user two;\r\n{THREE}user three;\r\n");
  TempFolder::WriteBytes(tmp / "SYS.TXT",
                         kHeader + "{ONE}sys one;\r\nnothing;\r\n{FOUR}sys four;\r\n");
  Kel_LDBO_TXT table;
  // The order decides who wins: {two} in USR.TXT loses to {TWO} in REPORT.TXT because keys are
  // compared without regard to case.
  for (const char* name : {"REPORT.TXT", "USR.TXT", "SYS.TXT"}) {
    EXPECT_TRUE(table.MergeFile(tmp.Win(name).c_str(), false)) << name;
  }
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"#{ONE}", "report one"}, {"#{two}", "report two"}, {"#{THREE}", "user three"},
      {"#{four}", "sys four"},  {"#{}", "#{}"},           {"#{NOKEY}", "#{NOKEY}"},
  };
  for (const Case& c : cases) {
    Kel_BLC_STR t(c.in);
    table.ResolveText(&t);
    EXPECT_EQ(Str(t), c.out) << c.in;
  }
  // Seven lines are read; the second ONE, the second TWO and the line without a key go, which
  // leaves ONE, TWO, THREE and FOUR.
  EXPECT_EQ(table.Count(), 4) << "twins and keyless lines are dropped";
}

// "REPORT.TXT" comes from the report language, "USR.TXT" and "SYS.TXT" from the interface
// language; the first file loaded wins a key.
TEST(TextTable, LoadsEachFileInItsLanguage) {
  // The two languages differ in both rows, so a file taken from the wrong language's folder gives
  // a wrong text.
  struct Case {
    int text;
    int report;
    const char* pass;       // REPORT.TXT, ahead of USR.TXT
    const char* operator_;  // USR.TXT
    const char* yes;        // SYS.TXT
  } cases[] = {
      {0, 1, "Pass",
       "Pr\xFC"
       "fer",
       "Ja"},
      {1, 0, "Gut", "Operator", "Yes"},
  };
  // The resolver is kept here and put back at the end, because it is shared by all fields and
  // LoadDefault may not leave this test's local table behind it.
  const Kel_BOX0::TextResolver before = Kel_BOX0::SetTextResolver(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(StartOnInstallation(c.text));
    // Must come after StartOnInstallation, which sets both languages to the same value.
    g_Cfg.Usr().SetNumber(Kel_CFG_USR::NUM_REPORT_LANGUAGE, c.report);
    Kel_LDBO_TXT table;
    ASSERT_TRUE(table.LoadDefault());
    for (const auto& [in, out] :
         {std::pair{"#{PASS}", c.pass}, std::pair{"#{OPERATOR}", c.operator_},
          std::pair{"#{YES}", c.yes}}) {
      Kel_BLC_STR t(in);
      table.ResolveText(&t);
      EXPECT_EQ(Str(t), out) << in;
    }
  }
  Kel_BOX0::SetTextResolver(before);
}

// The fixture fills the global table with three known keys and plugs it into the fields. The text
// of REF is itself a reference, which shows whether a replacement is resolved again.
class TextResolution : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old resolver is taken before anything can fail, since TearDown also runs after a failed
    // ASSERT here and puts m_before back.
    m_before = Kel_BOX0::SetTextResolver(nullptr);
    g_TextTable.Clear();
    TempFolder::WriteBytes(m_tmp / "T.TXT", kHeader +
                                                "{UNIT_V}Volt;\r\n{REF}#{UNIT_V};\r\n"
                                                "{LONG}Millivolt;\r\n");
    ASSERT_TRUE(g_TextTable.MergeFile(m_tmp.Win("T.TXT").c_str(), false));
    Kel_LDBO_TXT::PlugIntoFields();
  }
  void TearDown() override {
    Kel_BOX0::SetTextResolver(m_before);
    g_TextTable.Clear();
  }
  TempFolder m_tmp;
  Kel_BOX0::TextResolver m_before = nullptr;
};

// One call replaces only the first reference, so "#{UNIT_V}/#{LONG}" keeps its second one. An
// unknown key leaves the text untouched rather than empty.
TEST_F(TextResolution, References) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"#{UNIT_V}", "Volt"},
      {"#{unit_v}", "Volt"},
      {"Range #{UNIT_V} max", "Range Volt max"},
      {"#B:UNIT_V", "Volt"},
      {"#B", "#B"},
      {"#{UNIT_V}/#{LONG}", "Volt/#{LONG}"},
      {"#{NOKEY}", "#{NOKEY}"},
      {"#{REF}", "#{UNIT_V}"},  // a replacement is not read again
      {"#{LONG", "Millivolt"},  // an open reference runs to the end
      {"ab", "ab"},
  };
  for (const Case& c : cases) {
    Kel_BLC_STR t(c.in);
    g_TextTable.ResolveText(&t);
    EXPECT_EQ(Str(t), c.out) << c.in;
  }
}

TEST_F(TextResolution, SettersResolveEveryTextTheFormLoaderOnlyThoseStartingWithHash) {
  Kel_BOX0 f;
  // The setter goes through the plugged-in resolver, which also finds a reference in the middle of
  // a text.
  f.SetLabelText("Range #{UNIT_V} max");
  EXPECT_EQ(Str(f.Format().label), "Range Volt max");
  Kel_BOX0 g;
  Kel_BLC_STR texts("Range #{UNIT_V} max;#{UNIT_V};");
  // With no resolver plugged in, ReadTexts stores both texts raw, and what changes afterwards is
  // the work of ResolveInField alone. That call uses the table directly and does not need the
  // resolver.
  Kel_BOX0::SetTextResolver(nullptr);
  g.ReadTexts(&texts);
  g_TextTable.ResolveInField(&g);
  EXPECT_EQ(Str(g.Format().label), "Range #{UNIT_V} max");
  EXPECT_EQ(Str(g.Format().unit), "Volt");
}

}  // namespace

namespace {

TEST(ListReload, EditsTheTopicsAndKeepsTheFileUnlessSaved) {
  ASSERT_TRUE(StartOnInstallation(1));
  // This is the installation's own file, not a copy in a temporary folder, so the test must leave
  // its bytes as they were.
  const std::string topics = std::string(SERANTO_INSTALL_DIR) + "/TXT/EN/THEMEN.TME";
  const std::string before = TempFolder::ReadBytes(topics);
  RecordingMessageSink sink(7);  // no overwrite
  FakeListUI ui;
  Kel_LDBO list;
  struct Case {
    std::vector<std::int16_t> codes;
    std::vector<int> messages;
  } cases[] = {
      {{KEY_EXIT}, {}},       // Esc: nothing saved, nothing asked
      {{KEY_F2}, {64, 150}},  // kept: the refused overwrite is shown as a lost edit
  };
  // Both cases use the same list, so the second Reload starts from one that is already filled.
  // Reload gives false both when the edit is left and when the overwrite is refused.
  for (const Case& c : cases) {
    sink.Reset(7);
    ui.Script(c.codes);
    EXPECT_FALSE(list.Reload());
    EXPECT_GT(list.Count(), 0);
    EXPECT_EQ(sink.Records(), c.messages);
    EXPECT_EQ(TempFolder::ReadBytes(topics), before);
  }
  // The log is searched only after both runs, so it is enough that one of them opened this frame.
  EXPECT_NE(std::find(ui.log.begin(), ui.log.end(), "frame PZ.TSY 5"), ui.log.end());
}

}  // namespace
