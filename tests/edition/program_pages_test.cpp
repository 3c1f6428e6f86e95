// The program page and the program extras page driven through the frame's menu command path:
// for each item what it runs and in which order, where a chain stops, and the program page's
// documents printed on the demo program.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edition/Kel_EDITION.h"
#include "edition/Kel_PAGE_PRG.h"
#include "measure/Kel_DHW.h"
#include "base/Kel_BLC_PZ.h"
#include "results/Kel_DAT.h"
#include "shell/Kel_WP_ASC.h"
#include "shell/Kel_WP_MODU.h"
#include "tests/edition/menu_page_check.h"
#include "tests/pdf_text.h"
#include "base/temp_folder.h"

namespace {

using namespace page_check;

constexpr const char* kHelp = "PROG.HTM#START";
// Saving comes after a choice that can be abandoned, in which case the chain ends before
// SaveProgram. Several items of both pages finish with this pair.
const std::vector<std::string> kChooseAndSave = {"Kel_DAF::ChooseProgram",
                                                 "Kel_DAT::SaveProgram(1)"};

// Appends the second list to a copy of the first, so the shared fragments stay unchanged and can
// be used again. Then({"a"}, {"b", "c"}) gives a, b, c, which is the order in which the actions
// are expected.
std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

using ProgramPages = MenuPageTest;

TEST_F(ProgramPages, ProgramPageItems) {
  const std::vector<std::string> show = {"Kel_UVT::ShowDocument"};
  // Editing items that change the program end with this stamp. Item 38 edits the points without
  // it, while item 45 edits them with it.
  const std::vector<std::string> stamp = {"Kel_KOPF::StampTime"};
  // The derived data is built before anything that shows or edits the points, and before the
  // specification and the result table, so this fragment stands first in those chains.
  const std::vector<std::string> derive = {"Kel_PRG::BuildDerived"};
  // Item 16 shows how the fragments nest: build the derived data, then the result table, then show
  // the document. The rows ending in false run nothing and are reported as not done.
  std::vector<Case> cases = {
      {2, Then(derive, {"Kel_DAT::PrintSpecification", "Kel_FRM::RunDocumentPage"}), "", kHelp,
       true},
      {3, {"Kel_DAT::ChooseAndOpenProgram"}, "", kHelp, true},
      {6, {"Kel_DAT::ChooseAndOpenProgram"}, "", kHelp, true},
      {4, kChooseAndSave, "", kHelp, true},
      {7, kChooseAndSave, "", kHelp, true},
      {5, Then({"steps EditInFrameWith(0, 1, 0)"}, stamp), "", kHelp, true},
      {8, {"Kel_KOPF::ShowForm(30)"}, "", kHelp, true},
      {9, {"Kel_UVT_PRG::ShowProgramText"}, "", kHelp, true},
      {11, {}, "PROG.HTM#START", kHelp, true},
      {13, Then(derive, show), "", kHelp, true},
      {16, Then(derive, Then({"Kel_DAT::BuildResultTable(0)"}, show)), "", kHelp, true},
      {23, {"Kel_PRG::PositionOverview"}, "", kHelp, true},
      {27, {"Kel_DTX::EditFull"}, "", kHelp, true},
      {28, {"Kel_DTX::Edit"}, "", kHelp, true},
      // The sort bins refer to no other table: no resolving first.
      {37, Then({"bins EditDefault(0)"}, stamp), "", kHelp, true},
      {38, Then(derive, {"points EditDefault(0)"}), "", kHelp, true},
      {42, Then({"procedures Edit(2, 0, 250)"}, stamp), "", kHelp, true},
      {43, {"Kel_DAT::OpenProgramFile(0)"}, "", kHelp, true},
      {44, {"Kel_DAT::SaveProgramBlock(0)"}, "", kHelp, true},
      {45, Then(derive, Then({"points Edit(1, 0, 200)"}, stamp)), "", kHelp, true},
      {71, {"Kel_CTR_DNO::EditDialog"}, "", kHelp, true},
      {1, {}, "", kHelp, false},
      {10, {}, "", kHelp, false},
      {20, {}, "", kHelp, false},
      {39, {}, "", kHelp, false},
      {60, {}, "", kHelp, false},
  };
  // These six documents are shown directly, with no derived data built first, unlike items 13 and
  // 16.
  for (std::int16_t item : {12, 14, 15, 17, 18, 19}) {
    cases.push_back({item, show, "", kHelp, true});
  }
  // The index is the distance from item 30. Tolerances stand twice because items 34 and 35 edit
  // the same table, so diagnoses belong to item 36.
  const char* resolved[] = {"steps",      "positions",  "dpa",      "procedures",
                            "tolerances", "tolerances", "diagnoses"};
  // Each of these items resolves the references between the tables first, then opens the editor
  // and stamps last. Item 32 for example expects ResolveAll, the edit of dpa and the stamp.
  for (std::int16_t n = 0; n < 7; ++n) {
    cases.push_back(
        {static_cast<std::int16_t>(30 + n),
         Then({"Kel_DPP::ResolveAll", std::string(resolved[n]) + " EditDefault(0)"}, stamp), "",
         kHelp, true});
  }
  // Items 50 to 59 pass their last digit on as the page number, so item 57 must call
  // Kel_DVG::Edit(7).
  for (std::int16_t page = 0; page < 10; ++page) {
    cases.push_back({static_cast<std::int16_t>(50 + page),
                     {"Kel_DVG::Edit(" + std::to_string(page) + ")"},
                     "",
                     kHelp,
                     true});
  }
  Check<Kel_UVT_PRG>(Kel_UVT_PRG::kPage, cases);
}

TEST_F(ProgramPages, ExtrasPageItems) {
  const std::vector<std::string> stamp = {"Kel_KOPF::StampTime"};
  const std::vector<std::string> derive = {"Kel_PRG::BuildDerived"};
  // Many items here come in pairs that differ only in an argument: 41 and 45 load with option 0
  // and 1, and 71 and 72 open and save the same file kind. A swapped argument shows up because it
  // is part of the action text.
  std::vector<Case> cases = {
      {3, {"Kel_DAT::OpenProgram"}, "", kHelp, true},
      {11, {}, "PROG.HTM#TOOLS", kHelp, true},
      {12, Then(derive, {"Kel_DAT::ListWorkStatus", "Kel_FRM::RunDocumentPage"}), "", kHelp, true},
      {15, Then({"steps EditDefault(1)"}, stamp), "", kHelp, true},
      {16, Then(derive, {"points EditDefault(1)"}), "", kHelp, true},
      {20, Then(derive, Then({"characteristics EditDefault(0)"}, stamp)), "", kHelp, true},
      {21, {"Kel_PRG::RebuildAndMerge"}, "", kHelp, true},
      {22, Then({"Kel_DAT::ShowCharacteristics"}, stamp), "", kHelp, true},
      {23,
       Then(derive, {"Kel_DAT::AddCharacteristicColumns(1, 1, 12)", "Kel_FRM::RunDocumentPage"}),
       "", kHelp, true},
      {24, {"Kel_DAT::ShowCharacteristicTable"}, "", kHelp, true},
      {50, {"Kel_DAT::ShowDatForm(0)"}, "", kHelp, true},
      {56, {"Kel_DAT::ShowDatForm(6)"}, "", kHelp, true},
      {59, {"Kel_DAT::ShowDatForm(9)"}, "", kHelp, true},
      {30, Then({"steps EditInFrame(0)"}, stamp), "", kHelp, true},
      {38, Then(derive, {"points EditInFrameWith(0, 0, 255)"}), "", kHelp, true},
      {41, {"Kel_DAT::LoadProgramWithOptions(0)"}, "", kHelp, true},
      {45, {"Kel_DAT::LoadProgramWithOptions(1)"}, "", kHelp, true},
      {42, {"Kel_DAT::SaveProgramAs(0)"}, "", kHelp, true},
      {46, {"Kel_DAT::SaveProgramAs(1)"}, "", kHelp, true},
      {43, {"Kel_DAT::OpenProgramFile(0)"}, "", kHelp, true},
      {47, {"Kel_DAT::OpenProgramFile(1)"}, "", kHelp, true},
      {44, {"Kel_DAT::SaveProgramBlock(0)"}, "", kHelp, true},
      {48, {"Kel_DAT::SaveProgramBlock(1)"}, "", kHelp, true},
      {61, {"Kel_DAT::ImportTestprogFiles"}, "", kHelp, true},
      {62, {"Kel_DAT::ImportTableFile"}, "", kHelp, true},
      {65, {"Kel_DAT::OpenProgramFileOfKind(0, 10, DPP)"}, "", kHelp, true},
      {66, {"Kel_DAT::OpenProgramFileOfKind(0, 10, DPO)"}, "", kHelp, true},
      {67, {"Kel_DAT::OpenProgramFileOfKind(0, 10, DTO)"}, "", kHelp, true},
      {71, {"Kel_DAT::OpenProgramFileOfKind(0, 11, DM0)"}, "", kHelp, true},
      {73, {"Kel_DAT::OpenProgramFileOfKind(0, 11, DM1)"}, "", kHelp, true},
      {75, {"Kel_DAT::OpenProgramFileOfKind(0, 11, DM2)"}, "", kHelp, true},
      {72, {"Kel_DAT::SaveProgramBlockAs(0, DM0)"}, "", kHelp, true},
      {74, {"Kel_DAT::SaveProgramBlockAs(0, DM1)"}, "", kHelp, true},
      {76, {"Kel_DAT::SaveProgramBlockAs(0, DM2)"}, "", kHelp, true},
      {81, {"Kel_DAT::MergePositionTables(0, DM1)"}, "", kHelp, true},
      {82, {"Kel_DAT::MergeStepTables(0, DM2)"}, "", kHelp, true},
      {104, {"Kel_DAT::OpenNumberedProgram(0, 4)"}, "", kHelp, true},
      {114, {"Kel_DAT::SaveNumberedProgram(0, 4)"}, "", kHelp, true},
      {1, {}, "", kHelp, false},
      {39, {}, "", kHelp, false},
      {70, {}, "", kHelp, false},
      {120, {}, "", kHelp, false},
  };
  // The index is the distance from item 31. Steps are missing because item 30 edits them through
  // EditInFrame and has its own row. As on the program page, tolerances serve two items, here 34
  // and 35.
  const char* framed[] = {"positions",  "dpa",       "procedures", "tolerances",
                          "tolerances", "diagnoses", "bins"};
  // The framed editors run without resolving the tables first, which sets them apart from items 30
  // to 36 of the program page; the stamp still follows.
  for (std::int16_t n = 0; n < 7; ++n) {
    cases.push_back({static_cast<std::int16_t>(31 + n),
                     Then({std::string(framed[n]) + " EditInFrameWith(0, 0, 0)"}, stamp), "", kHelp,
                     true});
  }
  // Both ends of the numbered programs are tried: 100 and 109 open numbers 0 and 9, and 110 and
  // 119 save them. The rows 104 and 114 above cover a number in between.
  for (std::int16_t n : {0, 9}) {
    cases.push_back({static_cast<std::int16_t>(100 + n),
                     {"Kel_DAT::OpenNumberedProgram(0, " + std::to_string(n) + ")"},
                     "",
                     kHelp,
                     true});
    cases.push_back({static_cast<std::int16_t>(110 + n),
                     {"Kel_DAT::SaveNumberedProgram(0, " + std::to_string(n) + ")"},
                     "",
                     kHelp,
                     true});
  }
  Check<Kel_UVT_PRGex>(Kel_UVT_PRGex::kPage, cases);
}

// The answers of the page's own questions: an item ends where the user ended a step, and
// whether an operation failed is its own business (the item is done either way).
TEST_F(ProgramPages, ChainsStopWhereAStepEnded) {
  // The lists grow step by step, and each ends with a step that can end the chain. A case that
  // stops there can use the list as it is, because the step that answered false is still recorded.
  const std::vector<std::string> start = {"Kel_KOPF::StampTime", "Kel_KOPF::ShowForm(10)"};
  const std::vector<std::string> texts = Then(start, {"Kel_DTX::Edit"});
  const std::vector<std::string> page5 = Then(texts, {"Kel_DVG::Edit(5)"});
  const std::vector<std::string> points = {"Kel_PRG::BuildDerived", "points Edit(2, 0, 200)"};
  // The page number is part of the case, since items of both pages are mixed in one table and the
  // same item number can mean different things on each.
  struct Chain {
    std::int16_t page;
    std::int16_t item;
    const char* ended;  // the step answered false, "" for none
    std::vector<std::string> actions;
  };
  // Item 41 of page 20 runs texts, page 5, points and then the save; item 64 of page 21 puts page
  // 3 before the points. Ending the points editor gives the chain up to that editor, so no program
  // is chosen or saved.
  const Chain chains[] = {
      {20, 41, "", Then(Then(page5, points), kChooseAndSave)},
      {20, 41, "Kel_KOPF::ShowForm(10)", start},
      {20, 41, "Kel_DTX::Edit", texts},
      {20, 41, "Kel_DVG::Edit(5)", page5},
      {20, 41, "points Edit(2, 0, 200)", Then(page5, points)},
      {20, 41, "Kel_DAF::ChooseProgram", Then(Then(page5, points), {"Kel_DAF::ChooseProgram"})},
      {21, 64, "", Then(Then(Then(page5, {"Kel_DVG::Edit(3)"}), points), kChooseAndSave)},
      {21, 64, "Kel_DVG::Edit(3)", Then(page5, {"Kel_DVG::Edit(3)"})},
      {20, 4, "Kel_DAF::ChooseProgram", {"Kel_DAF::ChooseProgram"}},
      {20, 3, "Kel_DAT::ChooseAndOpenProgram", {"Kel_DAT::ChooseAndOpenProgram"}},
      {21, 63, "Kel_DAT::ImportLegacyProgram", {"Kel_DAT::ImportLegacyProgram"}},
  };
  for (const Chain& c : chains) {
    SCOPED_TRACE(std::to_string(c.item) + " " + c.ended);
    // The rounds switch between two page classes and reuse their numbers, so the frame is emptied
    // before Check brings in the next page.
    g_App.Pages().Clear();
    std::map<std::string, bool> answers;
    if (*c.ended != '\0') {
      answers[c.ended] = false;
    }
    // The page class is a template argument and must be fixed at compile time, so the number from
    // the table selects one of two calls.
    if (c.page == Kel_UVT_PRG::kPage) {
      Check<Kel_UVT_PRG>(c.page, {{c.item, c.actions, "", kHelp, true}}, answers);
    } else {
      Check<Kel_UVT_PRGex>(c.page, {{c.item, c.actions, "", kHelp, true}}, answers);
    }
  }
}

// The pages' documents on the demo program.
class ProgramDocuments : public PageDocumentTest {
 protected:
  // The command has to come first, because what WriteDocument prints depends on the last command
  // the page received. The result is the printed text, ready to be searched.
  std::string Document(Watched<Kel_UVT_PRG>* page, std::int16_t item) {
    g_App.OnCommand(Kel_APP::EncodeCommandId(Kel_UVT_PRG::kPage, item));
    return Printed([page] { page->WriteDocument(); });
  }
  // The search goes on one character after each hit, so overlapping hits count too: "aa" is found
  // twice in "aaa". An empty text would match at every position, so callers must not pass one.
  static int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
      ++n;
    }
    return n;
  }
};

TEST_F(ProgramDocuments, DocumentFollowsTheLastCommand) {
  // With an empty case list no command is sent; the call is used to put the page into the frame
  // and to get the pointer for printing.
  auto* page = Check<Kel_UVT_PRG>(Kel_UVT_PRG::kPage, {});
  const std::string title = Document(page, 3);
  ASSERT_FALSE(title.empty());
  // An item without a document of its own gives the title block alone: no closing line.
  EXPECT_EQ(title.find("****"), std::string::npos) << title;

  // Item 13 lists the test points. The expected count is read from the loaded program rather than
  // written down, so the check follows the demo data.
  const std::string points = Document(page, 13);
  EXPECT_TRUE(testing_pdf::HasIgnoringBlanks(
      points, "Anzahl Testschritte = " + std::to_string(g_Dat.prg.points.Count())))
      << points;
  EXPECT_TRUE(testing_pdf::HasIgnoringBlanks(points, "\n 1:")) << points;
  EXPECT_NE(points.find("****"), std::string::npos);

  // Every table printed once: each table's title line appears once more than in the title.
  const std::string all = Document(page, 18);
  EXPECT_NE(all.find("****"), std::string::npos);
  Kel_PZO* tables[] = {&g_Dat.prg.program.steps,      &g_Dat.prg.program.positions,
                       &g_Dat.prg.program.dpa,        &g_Dat.prg.program.procedures,
                       &g_Dat.prg.program.tolerances, &g_Dat.prg.program.diagnoses,
                       &g_Dat.prg.program.bins};
  // Counts the tables that really had a title to look for. Without the check for seven after the
  // loop, tables with empty titles would be skipped and the test would pass without having looked
  // for them.
  int titled = 0;
  for (Kel_PZO* table : tables) {
    Kel_BLC_STR head(256);
    table->LoadListTitle(&head);
    // Blanks around the title are removed before the search, since the exact match would otherwise
    // depend on how the title is padded.
    head.Trim();
    if (head.Length() == 0) {
      continue;
    }
    SCOPED_TRACE(head.Text());
    ++titled;
    EXPECT_EQ(Occurrences(all, head.Text()), 1) << all;
  }
  EXPECT_EQ(titled, 7);

  // The result table's cell map closes with its footer line.
  const std::string cells = Document(page, 16);
  // The footer is fetched from the same message file and line the page names, so the test does not
  // repeat its wording.
  Kel_BLC_STR footer(256);
  ASSERT_TRUE(
      g_Cfg.GetReportText(Kel_UVT_PRG::kMessageFile, Kel_UVT_PRG::kTableFooterLine, &footer));
  EXPECT_TRUE(testing_pdf::HasIgnoringBlanks(cells, footer.Text())) << cells;
  EXPECT_NE(cells.find("****"), std::string::npos);
}

// The program as text: what the editor stores is read back; a text the program cannot be
// read from leaves the program as it was.
TEST_F(ProgramDocuments, ProgramTextStoredBackOrRefused) {
  ASSERT_TRUE(g_App.AddPage(new Kel_UVT_PRG(), Kel_UVT_PRG::kPage));
  AnsweredWaits waits;
  // F2 is the key given at each wait and stores the text. The rounds therefore differ only in what
  // stands in the editor at that moment.
  g_keyAtWait = KEY_F2;
  const std::int32_t steps = g_Dat.prg.program.steps.Count();
  ASSERT_GT(steps, 0);
  const std::string name = g_Dat.prg.program.header.Line(2)->Text();
  // The name must not be empty: find would then report position 0, and the replacement would
  // insert text there instead of changing the name.
  ASSERT_FALSE(name.empty());
  // The program as the page writes it, with a new name in its header.
  Kel_BLC_PZ written;
  ASSERT_TRUE(g_Dat.prg.Write(&written));
  std::string renamed(written.Text(), static_cast<std::size_t>(written.Length()));
  const std::size_t at = renamed.find(name);
  ASSERT_NE(at, std::string::npos);
  renamed.replace(at, name.size(), "RENAMED");
  // The rows build on each other. The second stores the new name, and the third expects that name
  // again because its text is refused and the program stays as the second row left it.
  const struct {
    std::string replacement;  // "" keeps the text as written
    std::string name;         // header line 2 afterwards
  } cases[] = {
      {"", name},
      {renamed, "RENAMED"},
      {"no program here\r\n", "RENAMED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.replacement.substr(0, 40));
    // The action runs while the editor waits, before the key ends it. It refers to the row of the
    // current round, which is still there when the command returns, and it is replaced in the next
    // round.
    g_atWait = [&c] {
      if (!c.replacement.empty()) {
        ReplaceEditorText(c.replacement);
      }
    };
    g_App.OnCommand(Kel_APP::EncodeCommandId(Kel_UVT_PRG::kPage, 9));
    // The number of steps must be the same after all three texts: kept, renamed and refused. A
    // refused text must not leave a partly read or emptied program.
    EXPECT_EQ(g_Dat.prg.program.steps.Count(), steps);
    EXPECT_EQ(std::string(g_Dat.prg.program.header.Line(2)->Text()), c.name);
  }
}

// The program's serial counter: what the dialog changed stays only when it was confirmed.
TEST_F(ProgramDocuments, SerialCounterKeptOnlyWhenConfirmed) {
  EditionInstall();
  ASSERT_TRUE(g_App.AddPage(new Kel_UVT_PRG(), Kel_UVT_PRG::kPage));
  AnsweredWaits waits;
  // A reference to the counter in the live program, not a copy, so the checks see what the command
  // left there.
  Kel_CTR_TX& serial = g_Dat.prg.program.general.serial;
  serial.Set(5, false);
  // Stands in for the user's input: while the dialog waits, the counter in the program is set to
  // 77. Whether it remains depends on the key that ends the dialog.
  g_atWait = [] { g_Dat.prg.program.general.serial.Set(77, false); };
  const struct {
    std::int16_t key;
    std::int32_t value;
  } cases[] = {{KEY_EXIT, 5}, {9, 5}, {KEY_F2, 77}};
  // Only F2 keeps the 77. The exit key and key 9 must both bring back the 5 from before the
  // dialog, and leaving it in either way raises no message box.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Set again in each round, so that the value to be restored is 5 regardless of what the round
    // before left.
    serial.Set(5, false);
    g_keyAtWait = c.key;
    const std::size_t boxes = w32::test::ShownMessageBoxes().size();
    g_App.OnCommand(Kel_APP::EncodeCommandId(Kel_UVT_PRG::kPage, 71));
    EXPECT_EQ(w32::test::ShownMessageBoxes().size(), boxes);
    EXPECT_EQ(serial.Get(), c.value);
  }
}

}  // namespace
