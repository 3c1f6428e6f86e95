// The test data's choices in the main frame on the headless back end, over a temporary copy
// of the demo installation's test data: programs, files, result files and program folders
// chosen, cancelled, named anew or gone before the choice was taken; the numbered result
// choice and its free name; a program chosen into a form field; the load options confirmed
// and cancelled; the program forms bound field by field; the save form, the program choice
// and the numbered choice as shown in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Kel_BLC_View.h"
#include "base/recording_message_sink.h"
#include "base/temp_folder.h"
#include "measure/Kel_DHW.h"
#include "model/Kel_BOX.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_FILE_DIR.h"
#include "model/Kel_MSK.h"
#include "model/Kel_ORGA.h"
#include "model/block_text.h"
#include "results/Kel_DAT.h"
#include "results/Kel_DAT_CHOICE.h"
#include "shell/Kel_WP_MODU.h"
#include "shell/frame_fixture.h"
#include "testprog/Kel_CTR.h"
#include "testprog/Kel_KOPF_FORM.h"

namespace {

namespace fs = std::filesystem;

// Runs once at the first wait of the page, with the listing already made.
std::function<void()> g_atWait;
// Stands between the page's message loop and GetMessageA. The hook runs before the next message is
// fetched, so keys queued beforehand have not yet closed the page when it acts.
BOOL WINAPI HookedGetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (g_atWait && g_Frame.MainPane().Waiting()) {
    auto run = std::move(g_atWait);
    // The hook is taken out and cleared before it runs, so that messages fetched while it works
    // cannot start it again. A moved-from function need not be empty, hence the explicit null.
    g_atWait = nullptr;
    run();
  }
  return GetMessageA(msg, hwnd, first, last);
}

// Points the configured data folders at a temporary folder and answers the choices with queued
// keys. The configuration is shared by the whole program, so each text changed goes through Keep
// and is put back in TearDown.
class DataChoice : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    Kel_WP_MODU::SetMessageSource(&HookedGetMessage);
    SetData(0, "PROG");
    SetData(1, "DATA");
    SetData(3, "PREP");
    SetUser(Kel_DAF::kExchangeEntry, "EXCH");
    SetUser(Kel_DAF::kProgramFoldersEntry, "FOLDERS");
    // Unlike the entries above, this one holds a bare folder name and no full path. It is looked
    // up below the folder of the current program, as in FOLDERS/LINE1/COPIES.
    Keep(g_Cfg.Usr().UserEntry(Kel_DAF::kDupFolderEntry))->SetText("COPIES");
    Fresh();
  }
  // The folders' files and the names as at the start.
  void Fresh() {
    const fs::path install = SERANTO_INSTALL_DIR;
    const auto over = fs::copy_options::overwrite_existing;
    for (const char* sub : {"PROG", "DATA", "PREP", "EXCH", "FOLDERS/LINE1", "FOLDERS/LINE2",
                            "FOLDERS/LINE1/COPIES"}) {
      fs::create_directories(m_dir / sub);
    }
    const fs::path demo = install / "TestData" / "PROG" / "DEMO.DP1";
    fs::copy_file(demo, m_dir / "PROG" / "DEMO.DP1", over);
    fs::copy_file(demo, m_dir / "PROG" / "OTHER.DP1", over);
    fs::copy_file(demo, m_dir / "PREP" / "PREP1.DP1", over);
    for (const char* name : {"S0001.DUS", "S0002.DUS"}) {
      TempFolder::WriteBytes(m_dir / "DATA" / name, "DUS\r\n");
    }
    TempFolder::WriteBytes(m_dir / "EXCH" / "X1.DP1", "X\r\n");
    TempFolder::WriteBytes(m_dir / "EXCH" / "I1.DUS", "DUS\r\n");
    // Only LINE1 gets copies, and their numbers 1 and 3 differ from the series in DATA, so a
    // choice from the wrong folder would show in the name.
    for (const char* name : {"S0001.DUP", "S0003.DUP"}) {
      TempFolder::WriteBytes(m_dir / "FOLDERS" / "LINE1" / "COPIES" / name, "DUS\r\n");
    }
    Kel_BLC_STR name("DEMO");
    m_names.SetProgramName(&name);
    Kel_BLC_STR data("S0001");
    m_names.SetDataName(&data);
  }
  void TearDown() override {
    // A hook that never ran is dropped first, so it cannot fire in a later test with references to
    // this one's files. The base class is torn down last, after the entries have their old texts
    // again.
    g_atWait = nullptr;
    Kel_WP_MODU::SetMessageSource(nullptr);
    for (auto& [entry, text] : m_saved) {
      entry->SetText(text.c_str());
    }
    FrameTest::TearDown();
  }
  void SetData(int i, const char* sub) {
    Keep(g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_DATA, i))->SetText(m_dir.Win(sub).c_str());
  }
  void SetUser(int i, const char* sub) {
    Keep(g_Cfg.Usr().UserEntry(i))->SetText(m_dir.Win(sub).c_str());
  }
  // Notes the present text and returns the entry, so it has to be called before the new text is
  // set. An entry should be kept only once per test: the texts are put back in the order they were
  // saved, and the last one would win.
  Kel_BLC_STR* Keep(Kel_BLC_STR* entry) {
    EXPECT_NE(entry, nullptr);
    m_saved.emplace_back(entry, Kel_BLC_String(*entry));
    return entry;
  }
  // The data-file counter from 1 in a pattern of five characters.
  void UseCounter(const char* pattern) {
    Kel_CTR_DNO& counter = m_names.Counter();
    counter.File().SetPath(m_dir.Win("DATEI.DNO").c_str());
    // The counter file is written before Load reads it. With S0001 and S0002 in the data folder,
    // the pattern "S####" counted from 1 gives S0003 as the first free name.
    TempFolder::WriteBytes(m_dir / "DATEI.DNO",
                           std::string("1 9999  5 ") + pattern + "\r\nDUS\r\nDATA\r\n");
    EXPECT_TRUE(counter.Load());
  }
  // The file's path below the temporary folder, with '/' between the parts.
  std::string Relative(const Kel_FILE& file) {
    Kel_BLC_STR path;
    // A file without a full path gives an empty string, which is what the cases of unset result
    // files rely on.
    if (!file.GetFullPath(&path)) {
      return "";
    }
    std::string p = Kel_BLC_String(path);
    const std::string root = m_dir.Win("");
    // rfind from position 0 only tests the start of the path. A path outside the temporary folder
    // is returned whole, so it cannot pass for one of the expected ones.
    if (p.rfind(root, 0) == 0) {
      p = p.substr(root.size());
    }
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
  }

  TempFolder m_dir;
  RecordingMessageSink m_sink{6};
  Kel_DAF m_names;
  // The entries belong to the configuration; only the pointers and copies of the old texts are
  // held here.
  std::vector<std::pair<Kel_BLC_STR*, std::string>> m_saved;
};

// Selects which choice of the names object a case calls. kFile and kExchange share ChooseFile and
// differ only in its last argument.
enum class Op { kProgram, kFile, kExchange, kResult, kImport, kFolder, kDup, kLegacy, kNumbered };

TEST_F(DataChoice, ChooseCancelNameAnewOrLoseTheFile) {
  // The target column is read only for choices that succeed; after a failed one the target is
  // compared with its own path from before the call. The two names are checked in both outcomes.
  struct Case {
    const char* what;
    Op op;
    bool allowNew;
    // The cursor starts on the current name and higher names stand above it, so VK_UP leads from
    // S0001 to S0002 and from DEMO to OTHER. kTypeHere marks the point among the keys where the
    // typed text goes in.
    std::vector<UINT> keys;
    const char* typed;
    const char* vanishes;  // deleted once the listing is shown
    bool result;
    const char* target;   // the target's path afterwards
    const char* program;  // the program name afterwards
    const char* data;     // the data name afterwards
  } cases[] = {
      // clang-format off
      {"a program taken", Op::kProgram, false, {VK_F2}, "", "", true,
       "PROG/DEMO.DP1", "DEMO", "S0001"},
      {"another program", Op::kProgram, false, {VK_UP, VK_F2}, "", "", true,
       "PROG/OTHER.DP1", "OTHER", "S0001"},
      {"a program choice cancelled", Op::kProgram, false, {VK_ESCAPE}, "", "", false,
       "KEEP.TXT", "DEMO", "S0001"},
      {"a program gone before the choice", Op::kProgram, false, {VK_F2}, "", "PROG/DEMO.DP1", false,
       "KEEP.TXT", "DEMO", "S0001"},
      {"a new program name", Op::kProgram, true, {kTypeHere, VK_F2}, "NEWPROG", "", true,
       "PROG/NEWPROG.DP1", "NEWPROG", "S0001"},
      {"a prepared file", Op::kFile, false, {VK_F2}, "", "", true,
       "PREP/PREP1.DP1", "DEMO", "S0001"},
      {"a prepared file cancelled", Op::kFile, false, {VK_F10}, "", "", false,
       "KEEP.TXT", "DEMO", "S0001"},
      {"a new file to save into", Op::kFile, true, {kTypeHere, VK_F2}, "SAVED", "", true,
       "PREP/SAVED.DP1", "DEMO", "S0001"},
      {"an exchange file", Op::kExchange, false, {VK_F2}, "", "", true,
       "EXCH/X1.DP1", "DEMO", "S0001"},
      {"a result file", Op::kResult, false, {VK_F2}, "", "", true,
       "DATA/S0001.DUS", "DEMO", "S0001"},
      {"the other result file", Op::kResult, false, {VK_UP, VK_F2}, "", "", true,
       "DATA/S0002.DUS", "DEMO", "S0002"},
      {"a result file cancelled", Op::kResult, false, {VK_ESCAPE}, "", "", false,
       "", "DEMO", "S0001"},
      {"a result file gone", Op::kResult, false, {VK_F2}, "", "DATA/S0001.DUS", false,
       "", "DEMO", "S0001"},
      {"a new result file", Op::kResult, true, {kTypeHere, VK_F2}, "S0009", "", true,
       "DATA/S0009.DUS", "DEMO", "S0009"},
      {"an exchanged result file", Op::kImport, false, {VK_F2}, "", "", true,
       "EXCH/I1.DUS", "DEMO", "I1"},
      {"an exchanged result file cancelled", Op::kImport, false, {VK_ESCAPE}, "", "", false,
       "EXCH/S0001.DUS", "DEMO", "S0001"},
      {"a program folder", Op::kFolder, false, {VK_F2}, "", "", true,
       "FOLDERS/LINE2/TestProg.DPP", "LINE2", "S0001"},
      {"a program folder cancelled", Op::kFolder, false, {VK_ESCAPE}, "", "", false,
       "KEEP.TXT", "DEMO", "S0001"},
      {"the current result file among the numbered", Op::kNumbered, false, {VK_F2}, "", "",
       true, "DATA/S0001.DUS", "DEMO", "S0001"},
      {"the numbered choice cancelled", Op::kNumbered, false, {VK_ESCAPE}, "", "", false,
       "KEEP.TXT", "DEMO", "S0001"},
      {"an older program's folder", Op::kLegacy, false, {VK_F2}, "", "", true,
       "FOLDERS/LINE2/TESTPROG.DPP", "LINE2", "S0001"},
      {"an older program's folder cancelled", Op::kLegacy, false, {VK_ESCAPE}, "", "", false,
       "KEEP.TXT", "DEMO", "S0001"},
      // The copies of the program LINE1's series.
      {"a copied series", Op::kDup, false, {VK_F2}, "", "", true,
       "FOLDERS/LINE1/COPIES/S0001.DUP", "LINE1", "S0001"},
      {"the other copied series", Op::kDup, false, {VK_UP, VK_F2}, "", "", true,
       "FOLDERS/LINE1/COPIES/S0003.DUP", "LINE1", "S0003"},
      {"a copied series cancelled", Op::kDup, false, {VK_ESCAPE}, "", "", false,
       "KEEP.TXT", "LINE1", "S0001"},
      {"a copied series gone", Op::kDup, false, {VK_F2}, "", "FOLDERS/LINE1/COPIES/S0001.DUP",
       false, "KEEP.TXT", "LINE1", "S0001"},
      // clang-format on
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    if (c.vanishes[0] != '\0') {
      const fs::path gone = m_dir / c.vanishes;
      // The file is deleted after the listing was made and before the waiting F2 is read, so the
      // choice finds it gone. The path is captured by value because the variable ends with this
      // block.
      g_atWait = [gone] { fs::remove(gone); };
    }
    Kel_FILE target;
    target.SetPath(m_dir.Win("KEEP.TXT").c_str());
    Kel_FILE preset;
    // The preset is the current program's place with its name emptied, so the choice does not
    // start from a program name.
    if (c.op == Op::kFile || c.op == Op::kExchange) {
      m_names.LocateProgram(&preset, false);
      preset.Name().SetText("");
      target.CopyName(&preset);
    }
    if (c.op == Op::kResult) {
      // As the callers preset it: a file of no kind yet.
      target.Extension().SetText("");
      m_names.GetResultFile(&target);
    }
    if (c.op == Op::kImport) {
      // Names a file which the exchange folder does not hold. The choice still opens, and F2 takes
      // the one result file that is there, I1.DUS.
      target.SetPath(m_dir.Win("EXCH\\S0001.DUS").c_str());
    }
    // The copies are found through the program name, and only LINE1 has a folder for them. That is
    // why these cases expect LINE1 as the program name even when cancelled.
    if (c.op == Op::kDup) {
      Kel_BLC_STR line("LINE1");
      m_names.SetProgramName(&line);
    }
    // Taken after all presets, so that a failed choice is measured against what the caller handed
    // in and not against KEEP.TXT.
    const std::string before = Relative(target);
    // The keys must be waiting before the call, since a choice runs its own message loop and
    // returns only when it is closed.
    QueueKeys(c.keys, c.typed);
    bool result = false;
    switch (c.op) {
      case Op::kProgram:
        result = m_names.ChooseProgram(&target, c.allowNew);
        break;
      case Op::kFile:
      case Op::kExchange:
        result = m_names.ChooseFile(&target, c.allowNew, c.op == Op::kExchange);
        break;
      case Op::kResult:
        result = m_names.ChooseResultFile(&target, c.allowNew);
        break;
      case Op::kImport:
        result = m_names.ChooseImportFile(&target);
        break;
      // A folder is answered with the path of a program file inside it. Fresh writes no such file,
      // so the folder alone makes the choice succeed, and the folder's name becomes the program
      // name.
      case Op::kFolder:
        result = m_names.ChooseProgramFolder(&target, c.allowNew);
        break;
      case Op::kLegacy:
        result = m_names.ChooseLegacyFolder(&target);
        break;
      case Op::kDup:
        result = m_names.ChooseDupFile(&target, c.allowNew);
        break;
      case Op::kNumbered:
        result = m_names.ChooseNumberedResultFile(&target);
        break;
    }
    EXPECT_EQ(result, c.result);
    if (c.result) {
      EXPECT_EQ(Relative(target), c.target);
    } else {
      EXPECT_EQ(Relative(target), before) << "a failed choice leaves the target";
    }
    // Choosing a prepared or exchanged file must leave both names alone, while programs and
    // folders change the program name and result files the data name.
    EXPECT_EQ(Str(m_names.ProgramName()), c.program);
    EXPECT_EQ(Str(m_names.DataName()), c.data);
    // Empties the message queue, so that no key or message left from this case answers the next
    // one.
    w32::test::RunUntilIdle();
  }
}

// The numbered choice: the existing result files S0001 and S0002 below the next free name of
// the counter, which is the choice's one new entry.
TEST_F(DataChoice, TheNumberedChoiceOffersTheNextFreeName) {
  // The cursor starts on the current file if it exists, otherwise on the free name. With "TEST" it
  // stands on S0003, and one step down is S0002. F3 goes to the free name from anywhere and also
  // replaces a typed one.
  struct Case {
    const char* what;
    const char* data;     // the data name before
    // "S####" gives S0003, as 1 and 2 are taken. "A####" gives A0001, which sorts away from the S
    // files, so it is not the head of the list and F3 is needed to reach it.
    const char* pattern;  // the counter's
    std::vector<UINT> keys;
    const char* typed;
    bool result;
    const char* chosen;  // the data name afterwards
  } cases[] = {
      // clang-format off
      {"the current file", "S0001", "S####", {VK_F2}, "", true, "S0001"},
      {"F3 takes the free name", "S0001", "S####", {VK_F3, VK_F2}, "", true, "S0003"},
      {"the neighbour above", "S0001", "S####", {VK_UP, VK_F2}, "", true, "S0002"},
      {"the head is the free name", "S0001", "S####", {VK_UP, VK_UP, VK_F2}, "", true, "S0003"},
      {"no file of the data name: the free name is offered", "TEST", "S####", {VK_F2}, "",
       true, "S0003"},
      {"below it the files, no second new entry", "TEST", "S####", {VK_DOWN, VK_F2}, "",
       true, "S0002"},
      {"F3 back from the files", "TEST", "S####", {VK_DOWN, VK_DOWN, VK_F3, VK_F2}, "",
       true, "S0003"},
      {"a name typed", "S0001", "S####", {kTypeHere, VK_F2}, "S0077", true, "S0077"},
      {"F3 over a typed name", "S0001", "S####", {kTypeHere, VK_F3, VK_F2}, "S0077",
       true, "S0003"},
      {"a free name sorting first leaves the current file", "S0001", "A####", {VK_F2}, "",
       true, "S0001"},
      {"that free name with F3", "S0001", "A####", {VK_F3, VK_F2}, "", true, "A0001"},
      {"cancelled", "S0001", "S####", {VK_DOWN, VK_ESCAPE}, "", false, "S0001"},
      {"a typed name cancelled", "TEST", "S####", {kTypeHere, VK_F10}, "S0077", false, "TEST"},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    // Writes the counter file anew, so that each case counts from 1 whatever the one before has
    // taken.
    UseCounter(c.pattern);
    Kel_BLC_STR data(c.data);
    // Replaces the S0001 that Fresh has set, so it has to come after it.
    m_names.SetDataName(&data);
    Kel_FILE target;
    target.SetPath(m_dir.Win("KEEP.TXT").c_str());
    QueueKeys(c.keys, c.typed);
    EXPECT_EQ(m_names.ChooseNumberedResultFile(&target), c.result);
    EXPECT_EQ(Str(m_names.DataName()), c.chosen);
    // The path follows from the name: S0003 must give DATA/S0003.DUS. After a cancelled choice the
    // target keeps the path it was given.
    EXPECT_EQ(Relative(target), c.result ? "DATA/" + std::string(c.chosen) + ".DUS" : "KEEP.TXT");
    w32::test::RunUntilIdle();
  }
}

// A program chosen into a form's text field in the window over the form: the field takes the
// name, the loaded program keeps its own; boxes that show no text bound to a text open nothing.
TEST_F(DataChoice, AProgramChosenIntoAFormField) {
  // Only the two kinds that are bound to a text can take a program. The other three must be
  // refused before a window opens, and so their cases queue no keys.
  enum class Box { kText, kHidden, kNumber, kUnboundText, kNone };
  struct Case {
    const char* what;
    Box box;
    const char* before;  // the bound text
    std::vector<UINT> keys;
    bool result;
    const char* after;
  } cases[] = {
      // clang-format off
      {"the field's program", Box::kText, "DEMO", {VK_F2}, true, "DEMO"},
      {"another program", Box::kText, "demo", {VK_UP, VK_F2}, true, "OTHER"},
      {"a lower-case name taken as listed", Box::kText, "other", {VK_F2}, true, "OTHER"},
      {"a hidden text field", Box::kHidden, "DEMO", {VK_UP, VK_F2}, true, "OTHER"},
      {"cancelled", Box::kText, "DEMO", {VK_UP, VK_ESCAPE}, false, "DEMO"},
      {"no new names", Box::kText, "DEMO", {kTypeHere, VK_F2}, true, "DEMO"},
      {"a number field", Box::kNumber, "", {}, false, ""},
      {"a text field bound to nothing", Box::kUnboundText, "", {}, false, ""},
      {"a form without fields", Box::kNone, "DEMO", {}, false, "DEMO"},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kel_MSK form;
    Kel_BLC_STR text(c.before);
    std::int32_t number = 7;
    if (c.box != Box::kNone) {
      Kel_BOX* box = form.AppendBox();
      box->Format().typeWord = c.box == Box::kHidden   ? Kel_BOX0::kShowHidden
                               : c.box == Box::kNumber ? Kel_BOX0::kShowInt
                                                       : Kel_BOX0::kShowText;
      // The number is bound in place of the text, so the checks after the call can tell that
      // neither of them was written to.
      if (c.box == Box::kNumber) {
        box->BindLong(&number);
      } else if (c.box != Box::kUnboundText) {
        box->BindString(&text);
      }
      // The choice fills the selected box. A form without fields has none to select.
      form.Select(0);
    }
    Kel_WP_CL* pane = Kel_GetListUI()->MakePane(nullptr, Kel_ELO_PANE::kForm, &form);
    ASSERT_NE(pane, nullptr);
    // "NEW" is typed only in the case whose keys hold kTypeHere. New names are not allowed here,
    // so F2 still takes DEMO, the entry the cursor stands on.
    QueueKeys(c.keys, "NEW");
    EXPECT_EQ(m_names.ChooseProgramForBox(pane), c.result);
    EXPECT_EQ(Str(text), c.after);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(Str(m_names.ProgramName()), "DEMO");
    // The pane was made over the form of this case and has to go before the form does.
    Kel_GetListUI()->DropPane(pane);
    w32::test::RunUntilIdle();
  }
  EXPECT_FALSE(m_names.ChooseProgramForBox(nullptr));

  // The organisation's plan entry takes its program so, in its installed detail form.
  Kel_DAT dat;
  Kel_DAT_ORGA orga(&dat);
  // The organisation reaches the test data through this global object. The previous one is kept
  // and set again below, because orga lives only as long as this test.
  Kel_ORGA_PROGRAM* previous = Kel_SetOrgaProgram(&orga);
  Kel_LDBO_ATL plans;
  plans.AppendNew();
  plans.Select(0);
  auto* plan = dynamic_cast<Kel_LDBE_ATL*>(plans.Selected());
  ASSERT_NE(plan, nullptr);
  plan->Program().SetText("DEMO");
  Kel_MSK detail;
  ASSERT_TRUE(detail.Load("DbArtLi.TXF", 52));
  Kel_WP_CL* pane = Kel_GetListUI()->MakePane(&plans, Kel_ELO_PANE::kDetail, &detail);
  ASSERT_NE(pane, nullptr);
  plans.ShowInMask(&detail);
  // Looks for the program field by its id instead of its position, so the installed form may be
  // rearranged. The field command acts on the box selected here.
  for (std::int32_t i = 0; i < detail.Count(); ++i) {
    auto* field = dynamic_cast<Kel_BOX0*>(detail.At(i));
    if (field != nullptr && field->GetFieldId() == Kel_LDBE_ATL::kFieldProgram) {
      detail.Select(i);
    }
  }
  QueueKeys({VK_UP, VK_F2}, "");
  std::int16_t code = KEY_F3;
  EXPECT_EQ(plans.OnFieldCommand(code, pane), ST_OK);
  EXPECT_EQ(Str(plan->Program()), "OTHER");
  // The chosen name goes into the plan entry only; the test data's own program name is still the
  // one it started with.
  EXPECT_EQ(Str(dat.names.ProgramName()), Kel_DAF::kStartProgramName);
  Kel_GetListUI()->DropPane(pane);
  // The fields are bound to the plan entry's texts, so they are released while that entry still
  // exists.
  detail.UnbindAll();
  Kel_SetOrgaProgram(previous);
  w32::test::RunUntilIdle();

  Kel_MSK form;
  Kel_BLC_STR text("OTHER");
  Kel_BOX* box = form.AppendBox();
  box->Format().typeWord = Kel_BOX0::kShowText;
  box->BindString(&text);
  form.Select(0);
  // No program folder: the message that no file was found, and nothing chosen.
  fs::remove_all(m_dir / "PROG");
  form.Select(0);
  pane = Kel_GetListUI()->MakePane(nullptr, Kel_ELO_PANE::kForm, &form);
  EXPECT_FALSE(m_names.ChooseProgramForBox(pane));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"No folders|This folder holds no folder to choose."});
  EXPECT_EQ(Str(text), "OTHER");
  Kel_GetListUI()->DropPane(pane);
}

TEST_F(DataChoice, AFolderThatIsNotThereIsNoChoice) {
  // The prepared folder is gone: a new name there cannot be saved into.
  fs::remove_all(m_dir / "PREP");
  Kel_FILE target;
  target.SetPath(m_dir.Win("KEEP.TXT").c_str());
  QueueKeys({kTypeHere, VK_F2}, "NEW");
  EXPECT_FALSE(m_names.ChooseFile(&target, true, false));
  EXPECT_EQ(Relative(target), "KEEP.TXT");
  w32::test::RunUntilIdle();
}

TEST_F(DataChoice, TheTestDataOpensTheChosenProgram) {
  Kel_DHW hw;
  Kel_DAT dat;
  dat.names.Counter().File().SetPath(m_dir.Win("DATEI.DNO").c_str());
  fs::create_directories(m_dir / "SYSDAT");
  fs::copy_file(fs::path(SERANTO_INSTALL_DIR) / "SYSDAT" / "CALMV.DH1",
                m_dir / "SYSDAT" / "CALMV.DH1");
  char before[1265] = {};
  GetCurrentDirectoryA(sizeof before, before);
  // The current directory belongs to the whole process. It is noted before and set back at the
  // end, so that later tests do not run in a folder that has been deleted.
  SetCurrentDirectoryA(m_dir.WinFolder().c_str());
  ASSERT_TRUE(dat.Init(&hw, nullptr));
  Kel_DAT_CHOICE choice(dat);
  // The choices are opened through this global object, and the previous one is set again before
  // the local one ends.
  Kel_DAT_UI* previous = Kel_SetDatUi(&choice);
  // Both cases work on the same test data, so the cancelled one comes first: it must still find
  // the name TEMP. TEMP is no file in the list, so F2 then takes the head, which is OTHER.
  struct Case {
    std::vector<UINT> keys;
    bool result;
    const char* program;
  } cases[] = {
      {{VK_ESCAPE}, false, "TEMP"},
      {{VK_F2}, true, "OTHER"},
  };
  for (const Case& c : cases) {
    QueueKeys(c.keys, "");
    EXPECT_EQ(dat.ChooseAndOpenProgram(), c.result);
    EXPECT_EQ(Str(dat.names.ProgramName()), c.program);
    w32::test::RunUntilIdle();
  }
  // The name alone would also change if only the choice had worked; the points show that the
  // program's contents were read.
  EXPECT_GT(dat.prg.points.Count(), 0) << "the chosen program is loaded";
  Kel_SetDatUi(previous);
  SetCurrentDirectoryA(before);
}

TEST_F(DataChoice, TheLoadOptionsConfirmedOrCancelled) {
  struct Case {
    const char* what;
    std::vector<UINT> keys;
    const char* typed;
    bool loaded;
  } cases[] = {
      {"confirmed", {VK_F2}, "", true},
      {"cancelled", {VK_F10}, "", false},
      {"cancelled with Esc", {VK_ESCAPE}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kel_DHW hw;
    Kel_PRG prg;
    // Each case starts with an empty program, so the number of steps afterwards tells whether this
    // load took place.
    prg.LinkLists(&hw);
    Kel_FILE file;
    file.SetPath(m_dir.Win("PROG/DEMO.DP1").c_str());
    QueueKeys(c.keys, c.typed);
    EXPECT_EQ(prg.AskAndLoad(&file), c.loaded);
    // Checked both ways: a confirmed form must bring steps, and a cancelled one must leave none
    // behind.
    EXPECT_EQ(prg.program.steps.Count() > 0, c.loaded);
    w32::test::RunUntilIdle();
  }
}

// Every field of the installed forms binds to what the code gives it, in both languages.
TEST_F(DataChoice, EveryFieldOfTheProgramFormsBinds) {
  struct Case {
    const char* file;
    std::int16_t form;
    int fields;
  } cases[] = {
      {"PROG.TXF", 12, 8},   {"PROG.TXF", 32, 8}, {"PROG.TXF", 62, 3},
      {"PROG.TXF", 122, 11}, {"TEST.TXF", 42, 2},
  };
  for (int lang = 0; lang < 2; ++lang) {
    // Set before the form is loaded, so that Load takes the form in this language.
    g_Cfg.Usr().SetNumber(Kel_CFG_USR::NUM_TEXT_LANGUAGE, lang);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.form) + " language " +
                   std::to_string(lang));
      Kel_MSK form;
      ASSERT_TRUE(form.Load(c.file, c.form));
      // Without the count a form that lost fields would pass, because the loop below checks only
      // the fields it finds.
      EXPECT_EQ(form.Count(), c.fields);
      Kel_KOPF header;
      Kel_KOPF_FORM lines(header);
      Kel_PRG prg;
      Kel_CTR counter;
      Kel_BLC_STR shown;
      for (std::int32_t i = 0; i < form.Count(); ++i) {
        auto* box = dynamic_cast<Kel_BOX0*>(form.At(i));
        ASSERT_NE(box, nullptr);
        const std::int16_t id = box->GetFieldId();
        // The first taker ends the search: a field goes to the options only if the header lines
        // did not accept it. In TEST.TXF field 19 gets a text of its own and the others go to the
        // counter.
        const bool bound = std::string(c.file) == "TEST.TXF"
                               ? (id == 19 ? box->BindString(&shown) : counter.MapFormField(box, 0))
                               : lines.BindBox(box, 0) || prg.BindOptionBoxes(box);
        EXPECT_TRUE(bound) << "field id " << id;
      }
      // The objects declared after the form are destroyed before it, so the boxes have to let go
      // of them while they still exist.
      form.UnbindAll();
    }
  }
}

// The test parameter is the language, so the whole frame is set up in it, not just the form under
// test.
class DataChoiceLooks : public DataChoice, public ::testing::WithParamInterface<int> {
 protected:
  int Language() const override { return GetParam(); }
};

// Writes a picture of each page into the test's temporary folder. The checks cover only that the
// pictures were made and the calls succeeded; how the pages look has to be judged by eye.
TEST_P(DataChoiceLooks, TheProgramAndResultChoicesAndTheSaveFormAsShown) {
  const std::string lang = GetParam() == 0 ? "de" : "en";
  const std::string choice = ::testing::TempDir() + "program_choice_" + lang + ".png";
  const std::string save = ::testing::TempDir() + "program_save_" + lang + ".png";
  // The picture is taken at the first wait, while the F2 queued below is still unread, so the list
  // is open in it.
  g_atWait = [choice] {
    EXPECT_TRUE(w32::test::DumpWindowPng(g_Frame.MainWindow(), choice.c_str()));
  };
  w32::test::KeyDown(VK_F2);
  Kel_FILE target;
  EXPECT_TRUE(m_names.ChooseProgram(&target, false));
  EXPECT_TRUE(fs::exists(choice));
  w32::test::RunUntilIdle();

  const std::string numbered = ::testing::TempDir() + "numbered_choice_" + lang + ".png";
  g_atWait = [numbered] {
    EXPECT_TRUE(w32::test::DumpWindowPng(g_Frame.MainWindow(), numbered.c_str()));
  };
  // The counter must be loaded before the numbered choice opens, as the free name at its head
  // comes from it.
  UseCounter("S####");
  w32::test::KeyDown(VK_F2);
  EXPECT_TRUE(m_names.ChooseNumberedResultFile(&target));
  EXPECT_TRUE(fs::exists(numbered));
  w32::test::RunUntilIdle();

  Kel_PRG prg;
  Kel_KOPF& header = prg.program.header;
  // Gives the form two lines to show, so that the picture has filled fields as well as empty ones.
  header.SetLineText("DEMO", 2);
  header.SetLineText("CALMV", 7);
  g_atWait = [save] { EXPECT_TRUE(w32::test::DumpWindowPng(g_Frame.MainWindow(), save.c_str())); };
  // F10 cancels the form, which is why the confirmation below is expected to return false. The key
  // is queued now but read only once that call waits.
  w32::test::KeyDown(VK_F10);
  ASSERT_TRUE(g_Frame.ShowFormPage(Kel_PRG::kOptionsFile, 120, 0));
  Kel_MSK* form = g_Frame.CurrentForm();
  ASSERT_NE(form, nullptr);
  Kel_KOPF_FORM lines(header);
  // Eight header lines and three options are bound, each group by its own function. This is done
  // before the form is confirmed, so that the fields hold their values when the picture is taken.
  EXPECT_EQ(lines.BindBoxes(form, Kel_KOPF_FORM::kFirstLineField), 8);
  EXPECT_EQ(Kel_BindBoxes(form, [&prg](Kel_BOX0* box) { return prg.BindOptionBoxes(box); }), 3);
  // The page ends with the form: nothing is bound any longer.
  EXPECT_FALSE(g_Frame.ConfirmCurrentForm(true));
  EXPECT_TRUE(fs::exists(save));
  w32::test::RunUntilIdle();
}

// 0 runs the test in German and 1 in English, which also keeps the picture files of the two runs
// apart by name.
INSTANTIATE_TEST_SUITE_P(BothLanguages, DataChoiceLooks, ::testing::Values(0, 1));

}  // namespace
