// The edition page's exchange files: the position file and the tolerance file written from a
// program and read back into another, whole; and the page's items that choose, write, read
// and build with them, driven through the frame's menu command path on a station in a fresh
// folder.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_View.h"
#include "base/temp_folder.h"
#include "edition/Kel_EDITION.h"
#include "edition/Kel_PAGE_EDT.h"
#include "measure/Kel_DHW.h"
#include "model/Kel_MSK.h"
#include "model/list_ui_fake.h"
#include "results/Kel_DAT.h"
#include "results/test_data_station.h"
#include "testprog/Kel_DPP.h"
#include "testprog/Kel_PZE_MRK.h"
#include "testprog/Kel_PZE_MS.h"
#include "testprog/Kel_FORM_PAGE.h"
#include "tests/shell/frame_fixture.h"

namespace {

namespace fs = std::filesystem;

// Two groups of tests share the demo program named here. The first calls the static write and read
// functions on local programs and compares the results as text, so a lost field shows up as a
// difference between two strings. The second loads the demo into the global test data, sends item
// numbers through the application's command handler and answers file choices and forms from
// queues. The order of those queues is therefore part of a test: an answer too many or too few
// shifts the later ones.
const fs::path kDemo = fs::path(SERANTO_INSTALL_DIR) / "TestData" / "PROG" / "DEMO.DP1";

bool LoadDemo(Kel_DPP* program) {
  Kel_FILE file;
  file.SetPath(TempFolder::WinOf(kDemo).c_str());
  return program->LoadRecordFile(&file);
}

// The bytes are taken by length, not up to a terminator, and a block without data gives an empty
// string.
std::string Text(const Kel_BLC_ASC& text) {
  return text.Data() != nullptr ? std::string(reinterpret_cast<const char*>(text.Data()),
                                              static_cast<std::size_t>(text.Length()))
                                : std::string();
}

// The whole program in its text-line form: every table, record and header line.
std::string Whole(Kel_DPP& program) {
  // EXPECT is used because ASSERT needs a void function; after a failed write the test goes on
  // with whatever text the block holds.
  Kel_BLC_ASC text;
  EXPECT_TRUE(program.WriteTextBlock(&text));
  return Text(text);
}

// A missing line, a line without text and an empty line give the same "", so comparisons through
// this helper do not tell them apart.
std::string Line(const Kel_KOPF& header, int i) {
  const Kel_BLC_STR* line = header.Line(i);
  return line != nullptr && line->Text() != nullptr ? line->Text() : "";
}

// The demo's tolerances with what the text form must keep beyond the limits: state bits
// of every kind, the histogram's start and step, the pair numbers and statistics.
void Enrich(Kel_DPP* program) {
  const std::int16_t states[] = {0x43, 0x47, 0x80, 0x42, 0x01, 0x03};
  for (std::int32_t i = 0; i < program->tolerances.Count(); ++i) {
    Kel_PZE_DTC* row = program->tolerances.ToleranceAt(i);
    if (row == nullptr || row->GetNumber() == 0) {
      continue;
    }
    // The index needs i of at least 1, so row 0 has to be numbered 0 and skipped above. Row 1 gets
    // 0x43, x0 10.5 and the pairs 4 and 2; a row 7 would wrap round to 0x43 again. Because x0 and
    // the pairs grow with i, rows that change places are noticed.
    row->SetKind(states[(i - 1) % 6]);
    row->x0 = 10.5 * static_cast<double>(i);
    row->dx = 0.25;
    row->firstPair = static_cast<std::int16_t>(i + 3);
    row->secondPair = static_cast<std::int16_t>(2 * i);
    row->AddValue(1.5 * static_cast<double>(i), 1);
    row->AddValue(2.5, 1);
    row->AddValue(7.0, 2);
  }
}

// Writes the enriched tolerances, reads them into a second demo and compares row by row, then as
// text. The row loop names the field that differs; the string comparisons at the end also catch
// differences in fields the loop does not look at.
TEST(ExchangeFiles, TheToleranceFileRestoresEveryRowAndItsHeader) {
  Kel_DPP source;
  ASSERT_TRUE(LoadDemo(&source));
  Enrich(&source);
  Kel_KOPF header;
  header.SetLineText("DTO", 0);
  header.SetLineText("limits of nest 2", 1);
  // The time goes into the header before it is written, so the line it fills takes part in the
  // header comparison below.
  header.StampTime();
  Kel_BLC_ASC written;
  ASSERT_TRUE(Kel_UVT_Z81::WriteToleranceText(header, source, &written));

  // Read into another program whose own tolerances differ.
  Kel_DPP target;
  ASSERT_TRUE(LoadDemo(&target));
  // A limit the file must overwrite: both programs start from the same demo, so equal limits alone
  // would not show that the read stored them.
  target.tolerances.ToleranceAt(1)->limits.limit[0] = -99.0;
  Kel_KOPF read;
  Kel_BLC_ASC again;
  // The read gets its own copy of the text, which leaves the written block as it was for the
  // comparison at the end. The copy is made from a C string, so a zero byte in the text would cut
  // it short.
  ASSERT_TRUE(again.AllocText(Text(written).c_str()));
  ASSERT_TRUE(Kel_UVT_Z81::ReadToleranceText(&again, &read, &target));

  // Fatal, because the loop below uses the source's count to index the target.
  ASSERT_EQ(target.tolerances.Count(), source.tolerances.Count());
  for (std::int32_t i = 0; i < source.tolerances.Count(); ++i) {
    SCOPED_TRACE(i);
    const Kel_PZE_DTC* a = source.tolerances.ToleranceAt(i);
    const Kel_PZE_DTC* b = target.tolerances.ToleranceAt(i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetNumber(), a->GetNumber());
    EXPECT_EQ(b->State(), a->State()) << "no state bit is converted on the way";
    EXPECT_DOUBLE_EQ(b->x0, a->x0);
    EXPECT_DOUBLE_EQ(b->dx, a->dx);
    EXPECT_EQ(b->firstPair, a->firstPair);
    EXPECT_EQ(b->secondPair, a->secondPair);
    for (int k = 0; k < 4; ++k) {
      EXPECT_DOUBLE_EQ(b->limits.limit[k], a->limits.limit[k]);
    }
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(b->diagnosis[k].Number(), a->diagnosis[k].Number());
    }
    for (int set = 0; set < 2; ++set) {
      // Only whether a set holds values is compared here, not the values themselves.
      EXPECT_EQ(b->stats[set].HasValues(), a->stats[set].HasValues());
    }
  }
  for (int i = 0; i < Kel_KOPF::kLines; ++i) {
    EXPECT_EQ(Line(read, i), Line(header, i)) << "header line " << i;
  }
  // What is read writes the same text again, and the rest of the program is the source's.
  Kel_BLC_ASC rewritten;
  ASSERT_TRUE(Kel_UVT_Z81::WriteToleranceText(read, target, &rewritten));
  EXPECT_EQ(Text(rewritten), Text(written));
  EXPECT_EQ(Whole(target), Whole(source));
}

// The source changes one text line and one position name; the target differs in texts, positions
// and tolerances. After the read, texts and positions must equal the source's, while the tolerance
// table must equal the target's own earlier state.
TEST(ExchangeFiles, ThePositionFileReplacesTextsAndPositionsAndKeepsTheRest) {
  Kel_DPP source;
  ASSERT_TRUE(LoadDemo(&source));
  source.texts.Line(3)->SetText("nest 2 moved");
  source.positions.RowAt(2)->SetNameText("POS_B2");
  Kel_KOPF header;
  header.SetLineText("DPO", 0);
  Kel_BLC_ASC written;
  ASSERT_TRUE(Kel_UVT_Z81::WritePositionText(header, source, &written));

  // The target has a text line and a position more than the file, and other tolerances.
  Kel_DPP target;
  ASSERT_TRUE(LoadDemo(&target));
  target.texts.Line(20)->SetText("only here");
  target.positions.AppendNewN(1);
  target.tolerances.ToleranceAt(2)->limits.limit[1] = 4.25;
  // Taken after limit[1] is set to 4.25 and before the read, so it holds a difference that would
  // be lost if the read touched the tolerances.
  const std::string tolerances = [&] {
    Kel_BLC_ASC t;
    t.Alloc(65535);
    target.tolerances.WriteTextLines(&t, false);
    return Text(t);
  }();
  Kel_KOPF read;
  Kel_BLC_ASC again;
  ASSERT_TRUE(again.AllocText(Text(written).c_str()));
  ASSERT_TRUE(Kel_UVT_Z81::ReadPositionText(&again, &read, &target));

  EXPECT_EQ(target.positions.Count(), source.positions.Count());
  EXPECT_EQ(Kel_BLC_String(*target.texts.Line(3)), "nest 2 moved");
  EXPECT_EQ(target.texts.LineOrNull(20) == nullptr ||
                target.texts.LineOrNull(20)->Text() == nullptr ||
                std::string(target.texts.LineOrNull(20)->Text()).empty(),
            true)
      << "the file's texts replace the program's";
  EXPECT_EQ(Line(read, 0), "DPO");
  Kel_BLC_ASC t;
  t.Alloc(65535);
  target.tolerances.WriteTextLines(&t, false);
  EXPECT_EQ(Text(t), tolerances) << "the tolerances stay";
  // Takes back the one intended difference, 4.25, so that the comparison of the whole programs can
  // demand equality.
  target.tolerances.ToleranceAt(2)->limits.limit[1] =
      source.tolerances.ToleranceAt(2)->limits.limit[1];
  EXPECT_EQ(Whole(target), Whole(source));
}

TEST(ExchangeFiles, WhatCannotBeWrittenWholeIsRefused) {
  Kel_DPP program;
  ASSERT_TRUE(LoadDemo(&program));
  Kel_KOPF header;
  // A null text block must be answered with false, in writing as in reading.
  EXPECT_FALSE(Kel_UVT_Z81::WriteToleranceText(header, program, nullptr));
  EXPECT_FALSE(Kel_UVT_Z81::ReadToleranceText(nullptr, &header, &program));
  // More rows than the text form can address.
  while (program.tolerances.Count() <= Kel_PZO::kTextRowMax + 1) {
    program.tolerances.AppendNewN(1);
  }
  Kel_BLC_ASC text;
  EXPECT_FALSE(Kel_UVT_Z81::WriteToleranceText(header, program, &text));
}

// ---- the page's items on a station in a fresh folder

// The form pages of the build and the modification: what was shown, each answered with the
// next code (2, confirmed, when none is left).
class ScriptedFormPage : public Kel_FORM_PAGE {
 public:
  // Installs itself as the form page for its lifetime and remembers the one before, which the
  // destructor puts back. Instances that overlap must therefore end in the reverse order of their
  // creation.
  ScriptedFormPage() { m_previous = Kel_SetFormPage(this); }
  ~ScriptedFormPage() override { Kel_SetFormPage(m_previous); }
  // Logs the file name and the number with a space between, so "CFG.TSY" and 10 add "CFG.TSY 10".
  // The same form is cleared and returned at each call, so the pointer is good only while this
  // object lives and a later call empties what an earlier one returned.
  Kel_MSK* Show(const char* file, std::int16_t n) override {
    shown.push_back(std::string(file) + " " + std::to_string(n));
    m_form.Clear();
    return &m_form;
  }
  void Refresh() override {}
  std::int16_t WaitForCode() override { return Next(); }
  std::int16_t Run() override { return Next(); }
  // Uses up one code, as the other waits do. 2, 13 and 52 count as confirmed; 10, which the tests
  // below queue, does not.
  bool Confirm() override {
    const std::int16_t code = Next();
    return code == 2 || code == 13 || code == 52;
  }
  void End() override {}

  std::vector<std::string> shown;
  std::vector<std::int16_t> codes;

 private:
  // Codes are used up from the front, one per wait. With {2, 10} the first wait gets 2, the second
  // 10 and later ones 2 again, so a test queues codes only up to the last one that matters.
  std::int16_t Next() {
    if (codes.empty()) {
      return 2;
    }
    const std::int16_t code = codes.front();
    codes.erase(codes.begin());
    return code;
  }
  Kel_MSK m_form;
  Kel_FORM_PAGE* m_previous = nullptr;
};

// Points the station's configuration and the working folder at a temporary folder and loads the
// demo into g_Dat. The configuration, the test data, the hardware data and the working folder are
// shared by the whole process, so TearDown has to put back or empty what SetUp changed, or the
// next test would inherit it.
class EditionPageFiles : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    fs::create_directories(m_dir.Path() / "PROG");
    fs::create_directories(m_dir.Path() / "PREP");
    // The one file SetUp places in PREP; the test of abandoned choices counts on finding a single
    // entry there.
    fs::copy_file(kDemo, m_dir.Path() / "PREP" / "BASE.DP1");
    // The build loads the station's hardware data from the working folder.
    fs::copy(fs::path(SERANTO_INSTALL_DIR) / "SYSDAT", m_dir.Path() / "SYSDAT");
    char before[1265];
    GetCurrentDirectoryA(sizeof before, before);
    m_before = before;
    ASSERT_TRUE(SetCurrentDirectoryA(TempFolder::WinOf(m_dir.Path()).c_str()));
    // Entry 0 becomes PROG and entry 3 becomes PREP. Each old text is kept before it is replaced,
    // so that TearDown can restore it.
    for (int i : {0, 3}) {
      Kel_BLC_STR* entry = g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_DATA, i);
      ASSERT_NE(entry, nullptr);
      m_saved[i] = Kel_BLC_String(*entry);
      entry->SetText(m_dir.Win(i == 0 ? "PROG" : "PREP").c_str());
    }
    // Loaded as the test data loads a program: with its points derived.
    ASSERT_TRUE(LoadDemo(&g_Dat.prg.program));
    ASSERT_TRUE(g_Dat.prg.BuildDerived());
    // Registered under kPage, the number Command encodes together with the item. The pointer is
    // kept to reach the page's tolerance header; the fixture does not delete it.
    m_page = new Kel_UVT_Z81();
    ASSERT_TRUE(g_App.AddPage(m_page, Kel_UVT_Z81::kPage));
  }
  // Runs before the members are destroyed, so the process leaves the temporary folder while m_dir
  // still exists. The base class comes last, the reverse of SetUp.
  void TearDown() override {
    g_Dat.prg.program.Clear();
    g_Dat.prg.points.Clear();
    for (int i : {0, 3}) {
      g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_DATA, i)->SetText(m_saved[i].c_str());
    }
    g_Dhw.DefaultFile(&g_Dhw.File());
    SetCurrentDirectoryA(m_before.c_str());
    FrameTest::TearDown();
  }
  // "NEW.DPO" and "NEW.DTO" of the program in the preparation folder.
  void WriteExchangeFiles(Kel_DPP& program) {
    Kel_KOPF header;
    Kel_BLC_ASC positions;
    Kel_BLC_ASC tolerances;
    ASSERT_TRUE(Kel_UVT_Z81::WritePositionText(header, program, &positions));
    ASSERT_TRUE(Kel_UVT_Z81::WriteToleranceText(header, program, &tolerances));
    TempFolder::WriteBytes(m_dir.Path() / "PREP" / "NEW.DPO", Text(positions));
    TempFolder::WriteBytes(m_dir.Path() / "PREP" / "NEW.DTO", Text(tolerances));
  }
  // Sends the item as a menu choice and fails if that adds a message box, for the tests using it
  // expect the item to run without one. The box texts are gathered only on failure, when the
  // streamed lambda is evaluated.
  static void Command(std::int16_t item) {
    const std::size_t boxes = w32::test::ShownMessageBoxes().size();
    g_App.OnCommand(Kel_APP::EncodeCommandId(Kel_UVT_Z81::kPage, item));
    EXPECT_EQ(w32::test::ShownMessageBoxes().size(), boxes) << "item " << item << ": " << [] {
      std::string texts;
      for (const std::string& b : Boxes()) {
        texts += b + "; ";
      }
      return texts;
    }();
  }

  TempFolder m_dir;
  std::string m_before;
  // Indexed by the number of the configuration entry, so only slots 0 and 3 are used.
  std::string m_saved[4];
  Kel_UVT_Z81* m_page = nullptr;
  ScriptedDatUi m_ui;
  ScriptedFormPage m_forms;
};

TEST_F(EditionPageFiles, AToleranceFileWrittenByItem24IsReadBackByItem23) {
  Enrich(&g_Dat.prg.program);
  const std::string before = Whole(g_Dat.prg.program);
  m_page->ToleranceHeader().SetLineText("nest limits", 1);
  m_ui.choices = {m_dir.Win("PREP\\LIMITS.DTO")};
  Command(24);
  EXPECT_EQ(m_forms.shown, std::vector<std::string>{"CFG.TSY 10"}) << "the header edited first";
  ASSERT_TRUE(fs::exists(m_dir.Path() / "PREP" / "LIMITS.DTO"));
  const std::string stamp = Line(m_page->ToleranceHeader(), 3);
  EXPECT_FALSE(stamp.empty()) << "the header is stamped";

  // The tables and the header change; the file brings them back.
  g_Dat.prg.program.tolerances.Clear();
  m_page->ToleranceHeader().SetLineText("other", 1);
  m_page->ToleranceHeader().SetLineText("", 3);
  m_ui.choices = {m_dir.Win("PREP\\LIMITS.DTO")};
  Command(23);
  EXPECT_EQ(Whole(g_Dat.prg.program), before);
  EXPECT_EQ(Line(m_page->ToleranceHeader(), 1), "nest limits");
  EXPECT_EQ(Line(m_page->ToleranceHeader(), 3), stamp);
  EXPECT_EQ(m_ui.asked, (std::vector<bool>{true, false})) << "a new name to save, one to open";
}

TEST_F(EditionPageFiles, AnAbandonedChoiceOrAMissingFileChangesNothing) {
  const std::string before = Whole(g_Dat.prg.program);
  const struct {
    std::int16_t item;
    std::string choice;  // "" cancels the choice
  } cases[] = {{3, ""}, {23, ""}, {3, m_dir.Win("PREP\\NONE.DPO")}, {23, m_dir.Win("NONE.DTO")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    m_ui.choices = {c.choice};
    // Sent directly and not through Command, which would fail the test if a missing file brought
    // up a message box. Boxes are not checked here.
    g_App.OnCommand(Kel_APP::EncodeCommandId(Kel_UVT_Z81::kPage, c.item));
    // The used-up queue shows that the item did ask for a file; without this check an item that
    // did nothing would pass.
    EXPECT_TRUE(m_ui.choices.empty());
    EXPECT_EQ(Whole(g_Dat.prg.program), before);
  }
  // An abandoned save choice writes nothing.
  m_ui.choices = {""};
  Command(4);
  EXPECT_TRUE(fs::is_empty(m_dir.Path() / "PROG"));
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path() / "PREP"), fs::directory_iterator{}),
            1);
}

TEST_F(EditionPageFiles, ItemThirtyBuildsAProgramFromTheBaseAndBothFiles) {
  // The exchange files come from a program whose positions and tolerances differ.
  Kel_DPP other;
  ASSERT_TRUE(LoadDemo(&other));
  other.positions.RowAt(1)->SetNameText("NEST_1");
  other.tolerances.ToleranceAt(3)->limits.limit[2] = 333.0;
  WriteExchangeFiles(other);
  // Emptied first, so that what is checked below has to come from the chosen files.
  g_Dat.prg.program.Clear();
  // The answers follow the order of the questions: base program, position file, tolerance file,
  // then the name to save under.
  m_ui.choices = {m_dir.Win("PREP\\BASE.DP1"), m_dir.Win("PREP\\NEW.DPO"),
                  m_dir.Win("PREP\\NEW.DTO"), m_dir.Win("PROG\\BUILT.DP1")};
  Command(30);
  EXPECT_EQ(m_forms.shown, (std::vector<std::string>{"DTX.TXF 10", "CFG.TSY 10", "DVG.TXF 410"}))
      << "texts, header, settings page 8";
  EXPECT_TRUE(m_ui.choices.empty());
  EXPECT_EQ(Kel_BLC_String(g_Dat.names.ProgramName()), "BUILT");
  ASSERT_TRUE(fs::exists(m_dir.Path() / "PROG" / "BUILT.DP1"));
  EXPECT_TRUE(g_Dat.prg.program.positions.RowAt(1)->NameIs("NEST_1"));
  EXPECT_DOUBLE_EQ(g_Dat.prg.program.tolerances.ToleranceAt(3)->limits.limit[2], 333.0);
  EXPECT_GT(g_Dat.prg.points.Count(), 0) << "the points derived";
}

TEST_F(EditionPageFiles, ItemThirtyEndsWhereTheUserCancels) {
  const std::string before = Whole(g_Dat.prg.program);
  // Cancelled at the base program: nothing changes.
  m_ui.choices = {""};
  Command(30);
  EXPECT_EQ(Whole(g_Dat.prg.program), before);
  EXPECT_TRUE(m_forms.shown.empty());
  // The header form cancelled (code 10): no settings, no save.
  Kel_DPP other;
  ASSERT_TRUE(LoadDemo(&other));
  WriteExchangeFiles(other);
  m_ui.choices = {m_dir.Win("PREP\\BASE.DP1"), m_dir.Win("PREP\\NEW.DPO"),
                  m_dir.Win("PREP\\NEW.DTO"), m_dir.Win("PROG\\BUILT.DP1")};
  // 2 confirms the texts form and 10 cancels the header form. Three of the four choices are used
  // by then, which leaves the save name in the queue.
  m_forms.codes = {2, 10};
  Command(30);
  EXPECT_EQ(m_forms.shown, (std::vector<std::string>{"DTX.TXF 10", "CFG.TSY 10"}));
  EXPECT_EQ(m_ui.choices.size(), 1u) << "no name asked for";
  EXPECT_TRUE(fs::is_empty(m_dir.Path() / "PROG"));
}

TEST_F(EditionPageFiles, ItemFortyOneWalksThroughTheLoadedProgramAndSavesUnderTheChosenName) {
  g_Dat.prg.program.header.SetLineText("changed", 2);
  FakeListUI points;
  // A single exit key ends the point list; the second run below gets a script of its own.
  points.Script({KEY_EXIT});
  m_ui.choices = {m_dir.Win("PROG\\MODIFIED.DP1")};
  Command(41);
  EXPECT_EQ(m_forms.shown, (std::vector<std::string>{"CFG.TSY 10", "DTX.TXF 10", "DVG.TXF 260"}))
      << "header, texts, settings page 5";
  EXPECT_EQ(points.log,
            (std::vector<std::string>{"pane detail", "frame PzMS.TSY 200", "end frame page"}))
      << "the points in their frame form";
  EXPECT_EQ(Kel_BLC_String(g_Dat.names.ProgramName()), "MODIFIED");
  EXPECT_TRUE(fs::exists(m_dir.Path() / "PROG" / "MODIFIED.DP1"));
  // Without a chosen name nothing is saved, whatever the forms answered.
  m_forms.shown.clear();
  // One 10 for each of the three forms. All three are still shown, unlike item 30, which stops at
  // a cancelled header form. The one file counted at the end is MODIFIED.DP1 from the first run.
  m_forms.codes = {10, 10, 10};
  points.Script({KEY_EXIT});
  m_ui.choices = {""};
  Command(41);
  EXPECT_EQ(m_forms.shown.size(), 3u);
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path() / "PROG"), fs::directory_iterator{}),
            1);
}

TEST_F(EditionPageFiles, NoPointRefersToARowTheFileReplaced) {
  ASSERT_GT(g_Dat.prg.points.Count(), 0);
  // Written from the loaded program itself, so the values stay the same and a comparison by value
  // could not reveal a point that still refers to an old row. That is why the points are formatted
  // instead.
  WriteExchangeFiles(g_Dat.prg.program);
  for (std::int16_t item : {3, 23}) {
    SCOPED_TRACE(item);
    m_ui.choices = {m_dir.Win(item == 3 ? "PREP\\NEW.DPO" : "PREP\\NEW.DTO")};
    Command(item);
    for (std::int32_t i = 0; i < g_Dat.prg.points.Count(); ++i) {
      Kel_PZE_MS* point = g_Dat.prg.points.PointAt(i);
      ASSERT_NE(point, nullptr);
      Kel_BLC_STR line(256);
      // The line is not compared; what counts is that formatting gets through what the point
      // refers to without fault.
      point->FormatPositionLine(false, &line);
      point->FormatDescriptionLine(&line);
    }
  }
}

// A program without test steps derives no points: its characteristics must not keep the
// points and tolerance rows that are gone.
TEST_F(EditionPageFiles, CharacteristicsOfAProgramWithoutStepsReferToNothingGone) {
  ASSERT_GT(g_Dat.prg.characteristics.Count(), 0);
  WriteExchangeFiles(g_Dat.prg.program);
  // Cleared after the files are written and before the read, so that the points derived after the
  // read come out as none.
  g_Dat.prg.program.steps.Clear();
  m_ui.choices = {m_dir.Win("PREP\\NEW.DTO")};
  Command(23);
  EXPECT_EQ(g_Dat.prg.points.Count(), 0);
  for (std::int32_t i = 0; i < g_Dat.prg.characteristics.Count(); ++i) {
    // Null if the row is of another class, which the fatal check below reports before the row is
    // used.
    auto* row = dynamic_cast<Kel_PZE_MRK*>(g_Dat.prg.characteristics.At(i));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->point.Element(), nullptr) << "row " << i;
    Kel_BLC_STR text(256);
    // The formatters must also cope with a row that has no point.
    row->FormatValueUnit(&text);
    row->FormatMsValue(&text);
  }
}

}  // namespace
