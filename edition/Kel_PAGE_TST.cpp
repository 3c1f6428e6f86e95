/*
 * Runs the items of the test page: preparations of g_Dat followed by the full test, service modes
 * and laboratory pages of g_Tst, and the forms for test mode and counters. A full test goes
 * through one of three Prepare methods and then FullTest, which starts the run only if the
 * preparation succeeded. Service items may first connect g_Hw and reset the station's data, and
 * each item does just the steps it names. For some items the returned value is the step's own
 * outcome, so false can mean a failed step as well as an unknown number.
 */
#include "edition/Kel_PAGE_TST.h"

#include <windows.h>

#include <string>

#include "edition/Kel_EDITION.h"
#include "measure/Kel_DHW.h"
#include "results/Kel_DAT.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_FRM.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_TST_Z81.h"

namespace {

constexpr std::int16_t kRunModePage = 180;
constexpr std::int16_t kRunOptionsPage = 230;
// Forms of one family lie 50 pages apart, so an item number is enough to work out its page.
constexpr std::int16_t kModePageStep = 50;
constexpr std::int16_t kServiceModePageStart = 10;
constexpr std::int16_t kCharacteristicPage = 10;
constexpr std::int16_t kSinglePointPage = 30;
constexpr std::int16_t kBlockPage = 100;
constexpr std::int16_t kSecondSinglePointPage = 160;
constexpr std::int16_t kLabPageOfItem34 = 3;
constexpr const char* kPlanFile = "PLAN.HTM";
constexpr const char* kPlanFormFile = "PAL.TSY";
constexpr const char* kDatabaseFormFile = "SQL0.TSY";

// Builds the action name with its arguments, for instance "Kel_TST::RunBlockMode(SERV.TSY, 100)".
std::string FormAction(const char* operation, const char* file, std::int16_t page) {
  return std::string(operation) + "(" + file + ", " + std::to_string(page) + ")";
}

// Asked afresh at each preparation, so a change made in a test-mode form counts from the next test
// on.
bool ResultsRecorded() {
  return g_Tst.TestMode().IsResultFileOn();
}

}  // namespace

Kel_UVT_TST::~Kel_UVT_TST() = default;

bool Kel_UVT_TST::Execute(std::int16_t item) {
  BeginItem(item);
  switch (item) {
    // The preparation is the argument and so has finished, dialogs included, before FullTest is
    // entered.
    case 3:
    case 31:
      return FullTest(PrepareFromProgram());
    case 4:
      return FullTest(PrepareFromResults());
    case 5:
    case 32:
      return FullTest(PrepareFromOpenResults());
    case 6:
    case 22:
      return ModeForm(kRunFormFile, kRunModePage);
    case 7:
    case 23:
      return ModeForm(kRunFormFile, kRunOptionsPage);
    case 21:
      return CounterForm("file number", kFileNumberForm);
    case 24:
      // The help topic is set before the form opens so that it is in place while the form is
      // shown.
      SetHelpStr(kPlanFile, "MASK");
      return ModeForm(kPlanFormFile, 60);
    case 25:
      SetHelpStr(kPlanFile, "SETT");
      return ModeForm(kPlanFormFile, 130);
    case 26:
      return ModeForm(kDatabaseFormFile, 130);
    case 29:
      return CounterForm("export", kExportCounterForm);
    case 33:
      // The characteristic page runs on whatever program is loaded, chosen now or before.
      Run("Kel_DAT::OpenProgramFile(0)", [] { return g_Dat.OpenProgramFile(0); });
      Connect();
      CharacteristicPage();
      return true;
    case 34:
      // As with item 33, a cancelled choice does not stop the page.
      Run("Kel_DAT::ChooseAndOpenProgram", [] { return g_Dat.ChooseAndOpenProgram(); });
      Connect();
      // The page that item 43 also opens, here with the choice of a program and the connection put
      // before it.
      Do("Kel_TST::RunLabPage(3)", [] { g_Tst.RunLabPage(kLabPageOfItem34); });
      return true;
    case 35:
      // Item 33 without its first two steps: program and connection are taken as they are.
      CharacteristicPage();
      return true;
    case 36:
      // Items 36, 37 and 38 run the same test with ever less before it: connection and reset,
      // reset only, nothing. Of the three only 38 returns the run's outcome.
      Connect();
      ResetStation();
      RunWithoutStoring();
      return true;
    case 37:
      ResetStation();
      RunWithoutStoring();
      return true;
    case 38:
      return RunWithoutStoring();
    case 39: {
      Connect();
      ResetStation();
      // The name is kept in a variable because Run receives only a pointer into it.
      const std::string action =
          FormAction("Kel_FRM::ShowMessage", kMessageFile, kDefaultsAskedMessage);
      return Run(action.c_str(), [] {
        return g_Frame.ShowMessage(kMessageFile, kDefaultsAskedMessage, MB_OK) == IDOK;
      });
    }
    case 50:
      Connect();
      return Run("Kel_DAT::ChooseAndOpenProgram", [] { return g_Dat.ChooseAndOpenProgram(); });
    case 51:
      Do(FormAction("Kel_TST::RunSingleMP", kServiceFile, kSinglePointPage).c_str(),
         [] { g_Tst.RunSingleMP(kServiceFile, kSinglePointPage); });
      return true;
    case 52:
      Do(FormAction("Kel_TST::RunBlockMode", kServiceFile, kBlockPage).c_str(),
         [] { g_Tst.RunBlockMode(kServiceFile, kBlockPage); });
      return true;
    case 53:
      Run("Kel_DAT::ChooseAndReadResults", [] { return g_Dat.ChooseAndReadResults(); });
      return true;
    case 54:
      Do(FormAction("Kel_TST::RunSingleMP", kServiceFile, kSecondSinglePointPage).c_str(),
         [] { g_Tst.RunSingleMP(kServiceFile, kSecondSinglePointPage); });
      return true;
    default:
      break;
  }
  // Item 10 opens page 0, item 12 page 100 and item 19 page 450.
  if (item >= 10 && item <= 19) {
    return ModeForm(kModeFormFile, static_cast<std::int16_t>((item - 10) * kModePageStep));
  }
  if (item >= 40 && item <= 49) {
    const auto n = static_cast<std::int16_t>(item - 40);
    Do(("Kel_TST::RunLabPage(" + std::to_string(n) + ")").c_str(), [n] { g_Tst.RunLabPage(n); });
    return true;
  }
  if (item >= 60 && item <= 69) {
    // These pages start at 10: item 60 opens page 10 and item 62 page 110. The item counts as done
    // whatever the form returns.
    ModeForm(kServiceModeFormFile,
             static_cast<std::int16_t>((item - 60) * kModePageStep + kServiceModePageStart));
    return true;
  }
  return false;
}

void Kel_UVT_TST::SetDefaultHelp() {
  m_helpFile = kTstHelpFile;
  m_helpTopic = "TEST_MODUL";
}

// A result file is opened or created only while recording is on; otherwise the program alone is
// enough for the test.
bool Kel_UVT_TST::PrepareFromProgram() {
  if (!Run("Kel_DAT::ChooseAndOpenProgram", [] { return g_Dat.ChooseAndOpenProgram(); })) {
    return false;
  }
  return !ResultsRecorded() ||
         Run("Kel_DAT::OpenOrCreateResults", [] { return g_Dat.OpenOrCreateResults(); });
}

bool Kel_UVT_TST::PrepareFromResults() {
  return Run("Kel_DAT::ChooseAndReadResults", [] { return g_Dat.ChooseAndReadResults(); });
}

// With recording on, the test continues on the results in hand and needs their log; with it off,
// only a program has to be chosen.
bool Kel_UVT_TST::PrepareFromOpenResults() {
  if (ResultsRecorded()) {
    return Run("Kel_DAT::OpenResultLog(1)", [] { return g_Dat.OpenResultLog(true); });
  }
  return Run("Kel_DAT::ChooseAndOpenProgram", [] { return g_Dat.ChooseAndOpenProgram(); });
}

bool Kel_UVT_TST::FullTest(bool prepared) {
  if (!prepared) {
    return false;
  }
  Do("Kel_TST::StartTestRun", [] { g_Tst.StartTestRun(); });
  return true;
}

bool Kel_UVT_TST::ModeForm(const char* file, std::int16_t page) {
  // The temporary action name lives until the whole statement ends, so its pointer stays valid
  // throughout Run.
  return Run(FormAction("Kel_TMOD::Edit", file, page).c_str(), [file, page] {
    return g_Tst.TestMode().EditForm(file, page) != Kel_TMOD::EditEnd::kFailed;
  });
}

bool Kel_UVT_TST::CounterForm(const char* what, std::int16_t form) {
  // Form 70 edits the counter of the result file names and any other form the export counter, so a
  // further counter needs its own case here.
  Kel_CTR_DNO& counter = form == kFileNumberForm ? g_Dat.names.Counter() : g_Dat.exportCounter;
  return Run(
      FormAction((std::string("Kel_CTR_DNO::EditAndSave ") + what).c_str(), kCounterFormFile, form)
          .c_str(),
      [&counter, form] { return counter.EditAndSave(kCounterFormFile, form); });
}

void Kel_UVT_TST::Connect() {
  Do("Kel_HW_Z81::Connect(1)", [] { g_Hw.Connect(1); });
}

// The derived lists are built after the hardware defaults are loaded, and also when that load
// failed, as neither result is tested.
void Kel_UVT_TST::ResetStation() {
  Run("Kel_DHW::LoadDefault", [] { return g_Dhw.LoadDefault(); });
  Run("Kel_PRG::BuildDerived", [] { return g_Dat.prg.BuildDerived(); });
}

void Kel_UVT_TST::CharacteristicPage() {
  Do(FormAction("Kel_TST::RunListMode", kCharacteristicFile, kCharacteristicPage).c_str(),
     [] { g_Tst.RunListMode(kCharacteristicFile, kCharacteristicPage); });
}

bool Kel_UVT_TST::RunWithoutStoring() {
  return Run("Kel_TST::RunWithoutStoring", [] { return g_Tst.RunWithoutStoring(); });
}
