/*
 * Connects the menu items of the hardware-data page to the shared object g_Dhw. Execute runs one
 * action per item and ends by dating the header after a table edit. Loading and saving a block
 * first go through ChooseOwnFile, which changes the file object inside g_Dhw, so the operation
 * that follows works on the chosen name. Editing and printing the station values share
 * BindStationForm, which loads the form and ties its fields to the data.
 */
#include "edition/Kel_PAGE_DHW.h"

#include "base/Kel_CFG.h"
#include "edition/Kel_EDITION.h"
#include "measure/Kel_DHW.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_FILE_DIR.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "testprog/Kel_KOPF_FORM.h"

namespace {

constexpr std::int16_t kCalibrationListForm = 130;
constexpr std::int16_t kSeparatorWidth = 50;
// Lines a table needs on its page before it is printed there.
constexpr std::int32_t kCalibrationLines = 9;
constexpr std::int32_t kDefinitionLines = 15;

// A file of the hardware data's own kind chosen in the file choice; the chosen name goes to
// header line 7, and the own file takes the choice. False when nothing was chosen.
bool ChooseOwnFile(bool allowNew) {
  // A reference, not a copy: the name copied at the end lands in the hardware data itself.
  Kel_FILE& own = g_Dhw.File();
  Kel_DHW::PrepareBlockFile(&own);
  Kel_FILE_DIR dir;
  // The choice starts from the own file's name, mode and flags, held in a separate object so that
  // a cancelled choice does not alter the own name.
  dir.CopyName(&own);
  dir.Init(own.Mode(), own.Flags());
  Kel_BLC_STR name(Kel_KOPF::kLineRoom);
  const bool chosen = allowNew ? dir.ChooseOrNewFile(&name) : dir.ChooseExistingFile(&name);
  if (!chosen) {
    return false;
  }
  g_Dhw.header.SetLine(&name, Kel_UVT_DHW::kNameLine);
  own.CopyName(&dir);
  return true;
}

}  // namespace

bool Kel_UVT_DHW::Execute(std::int16_t item) {
  BeginItem(item);
  // Set by the table items only; loading, saving and the header form leave the date to their own
  // code.
  bool stamp = false;
  switch (item) {
    case 1:
      Run("Kel_DHW::ImportText", [this] { return ImportText(); });
      break;
    case 2:
      Do("Kel_UVT::ShowDocument", [this] { ShowDocument(); });
      break;
    case 3:
      Run("Kel_DHW::LoadOwnFile", [this] { return LoadChosenBlock(); });
      break;
    case 4:
      Run("Kel_DHW::SaveToOwnFile", [this] { return SaveChosenBlock(); });
      break;
    case 5:
      Run("Kel_DHW::EditCalibration", [] { return g_Dhw.EditCalibration(); });
      break;
    case 6:
      Run("Kel_DHW::LoadDefault", [] { return g_Dhw.LoadDefault(); });
      break;
    case 7:
      Run("Kel_DHW::Save", [] { return g_Dhw.Save(); });
      break;
    case 8:
      Do("Kel_KOPF::Edit", [] { Kel_KOPF_FORM(g_Dhw.header).Edit(kTextFile, kHeaderForms); });
      break;
    case 11:
      g_App.ShowHelp("DHW.HTM", "START");
      break;
    case 21:
      Do("Kel_UVT_DHW::EditEntries", [this] { EditEntries(); });
      break;
    case 22:
      Do("definitions EditInFrameWith(0, 1, 0)",
         [] { g_Dhw.definitions.EditInFrameWith(0, 1, 0); });
      stamp = true;
      break;
    case 23:
      Do("calibrations EditInFrameWith(0, 0, 0)",
         [] { g_Dhw.Calibrations().EditInFrameWith(0, 0, 0); });
      stamp = true;
      break;
    case 32:
      Do("definitions EditDefault(0)", [] { g_Dhw.definitions.EditDefault(0); });
      stamp = true;
      break;
    case 33:
      Do("calibrations EditDefault(0)", [] { g_Dhw.Calibrations().EditDefault(0); });
      stamp = true;
      break;
    case 35:
      Do("calibrations Edit(0, 130, 0)",
         [] { g_Dhw.Calibrations().Edit(0, kCalibrationListForm, 0); });
      stamp = true;
      break;
    case 36:
      Do("modules EditDefault(0)", [] { g_Dhw.Modules().EditDefault(0); });
      stamp = true;
      break;
    default:
      // Leaves before the stamp, so an unknown item never dates the data.
      return false;
  }
  // A table edit dates the data even when nothing changed: the date says when it was seen.
  if (stamp) {
    g_Dhw.header.StampTime();
  }
  return true;
}

void Kel_UVT_DHW::SetDefaultHelp() {
  m_helpFile = "DHW.HTM";
  m_helpTopic = "START";
}

bool Kel_UVT_DHW::ImportText() {
  Kel_FILE_DIR file;
  file.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  file.SetPath(Kel_DHW::kImportPath);
  if (!file.ChooseExistingFile(nullptr)) {
    return false;
  }
  return g_Dhw.ImportFile(&file);
}

bool Kel_UVT_DHW::LoadChosenBlock() {
  // The load runs only after a choice; a cancel gives false with the data not reloaded.
  return ChooseOwnFile(false) && g_Dhw.LoadOwnFile();
}

bool Kel_UVT_DHW::SaveChosenBlock() {
  return ChooseOwnFile(true) && g_Dhw.SaveToOwnFile(FILE_MODE_ASK);
}

bool Kel_UVT_DHW::BindStationForm(Kel_MSK* form, std::int16_t) {
  if (form == nullptr) {
    return false;
  }
  form->Load(kTextFile, Kel_DHW::kStationForm);
  bool any = false;
  for (std::int32_t i = 0; i < form->Count(); ++i) {
    // An element that is not a Kel_BOX0 reaches BindBox as null. The loop goes on after the first
    // hit, because every field has to be bound and not just one found.
    if (g_Dhw.BindBox(dynamic_cast<Kel_BOX0*>(form->Peek(i)))) {
      any = true;
    }
  }
  return any;
}

std::int16_t Kel_UVT_DHW::EditEntries() {
  Kel_MSK form;
  // With no field bound there is nothing to edit, so the page is not run.
  if (!BindStationForm(&form, 2)) {
    return 0;
  }
  return g_Frame.RunMaskPage(&form);
}

void Kel_UVT_DHW::WriteDocument() {
  const bool titled = WriteTitle(kTextFile, kTitleLine);
  g_Doku.Underline(0);
  // Carries a failure forward: without a title the header form and the station values are left
  // out, and a failed header form leaves out the station values. The separators and both tables
  // are printed in any case.
  bool ok = titled;
  if (titled) {
    ok = Kel_KOPF_FORM(g_Dhw.header).PrintForm(kTextFile, kHeaderForms);
  }
  g_Doku.Separator(kSeparatorWidth, '=');
  if (ok) {
    Kel_MSK form;
    if (BindStationForm(&form, 1)) {
      form.PrintToReport();
    }
  }
  g_Doku.Separator(kSeparatorWidth, '=');
  // The room is asked for before the blank line and the table, so that the request comes ahead of
  // what it should keep together.
  g_Doku.KeepLines(kCalibrationLines);
  g_Doku.NewLine();
  g_Dhw.Calibrations().Print(2, false, false);
  g_Doku.KeepLines(kDefinitionLines);
  g_Doku.NewLine();
  g_Dhw.definitions.Print(2, false, false);
  g_Doku.Separator(0, '*');
}
