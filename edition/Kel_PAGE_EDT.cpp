/*
 * Moves parts of the loaded program to and from text files, and builds or modifies a program in
 * g_Dat. An exchange item chooses a file, then Import or Export joins the file handling to a
 * pair-specific reader or writer passed as a function pointer. BuildProgram reuses the same choose
 * and import steps on a freshly loaded base program. Files and exchange headers are kept as
 * members, so a choice must come before the transfer that uses it.
 */
#include "edition/Kel_PAGE_EDT.h"

#include <mutex>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "edition/Kel_EDITION.h"
#include "measure/Kel_DHW.h"
#include "results/Kel_DAF.h"
#include "results/Kel_DAT.h"
#include "shell/Kel_APP.h"
#include "tester/Kel_FRM_SEAM.h"
#include "testprog/Kel_DPP.h"
#include "testprog/Kel_KOPF_FORM.h"

namespace {

constexpr std::int32_t kTextRoom = 65535;

// A file of the exchange kind chosen in the preparation folder.
bool ChooseExchangeFile(Kel_FILE* file, const char* extension, bool save) {
  file->SetExtension(extension);
  return Kel_GetDatUi()->ChooseFile(file, 0, save);
}

// The header stamped and edited; whether the form was confirmed.
bool EditHeader(Kel_KOPF& header) {
  // The time is set before the form opens, so it stays changed even when the form is cancelled.
  header.StampTime();
  return Kel_IsConfirmCode(
      Kel_KOPF_FORM(header).Edit(Kel_UVT_Z81::kHeaderFile, Kel_UVT_Z81::kHeaderForm));
}

// The program name from line 2 of the program's header.
void NameFromHeader() {
  Kel_BLC_STR name;
  name.Assign(g_Dat.prg.program.header.Line(2));
  g_Dat.names.SetProgramName(&name);
}

// A program name chosen in the program folder, and the program saved under it.
bool SaveUnderChosenName() {
  Kel_FILE file;
  g_Dat.names.LocateProgram(&file, false);
  if (!Kel_GetDatUi()->ChooseProgram(&file, true)) {
    return false;
  }
  // The name is set before the save and remains set if the save fails.
  g_Dat.names.SetProgramName(&file.Name());
  return g_Dat.SaveProgram(FILE_MODE_ASK);
}

// A file that cannot be loaded ends the import before the lock is taken and before a table is
// touched. Loading outside the lock also keeps it free while the file is read.
bool Import(Kel_FILE* file, Kel_KOPF* header, bool (*read)(Kel_BLC_ASC*, Kel_KOPF*, Kel_DPP*)) {
  Kel_BLC_ASC text;
  if (!text.LoadFile(file)) {
    return false;
  }
  // The tables change under the lock a save of the test data reads them under.
  std::lock_guard<std::mutex> hold(g_Dat.Lock());
  // The answer is held back, not returned at once: the reader may already have cleared tables when
  // it reports false, so the derived data must be rebuilt either way.
  const bool routed = read(&text, header, &g_Dat.prg.program);
  // The points and characteristics referred to rows the file replaced: derived again.
  g_Dat.prg.BuildDerived();
  return routed;
}

bool Export(Kel_FILE* file, const Kel_KOPF& header,
            bool (*write)(const Kel_KOPF&, Kel_DPP&, Kel_BLC_ASC*)) {
  Kel_BLC_ASC text;
  // Nothing is saved unless the whole text could be made.
  return write(header, g_Dat.prg.program, &text) && text.SaveFile(file);
}

}  // namespace

bool Kel_UVT_Z81::Execute(std::int16_t item) {
  BeginItem(item);
  switch (item) {
    case 3:
    case 4:
    case 23:
    case 24:
      // Must follow BeginItem, which may put the page's default help back.
      SetHelpStr("MANUAL.HTM", "INDEX");
      // The tens pick the kind and the last digit the direction: 3 reads positions, 4 writes them,
      // 23 reads tolerances and 24 writes them.
      ExchangeItem(item >= 20, item % 10 == 4);
      return true;
    case 11:
      g_App.ShowHelp("MANUAL.HTM", "START");
      return true;
    case 30:
      SetHelpStr("MANUAL.HTM", "PROG_MAKE");
      Run("Kel_UVT_Z81::BuildProgram", [this] { return BuildProgram(); });
      return true;
    case 41:
      SetHelpStr("MANUAL.HTM", "PROG_MOD");
      Do("Kel_UVT_Z81::ModifyProgram", [this] { ModifyProgram(); });
      return true;
    default:
      return false;
  }
}

void Kel_UVT_Z81::ExchangeItem(bool tolerances, bool save) {
  struct Kind {
    const char* choose[2];
    const char* transfer[2];
    bool (Kel_UVT_Z81::*chooseFile)(bool);
    bool (Kel_UVT_Z81::*import)();
    bool (Kel_UVT_Z81::*exportFile)();
    Kel_KOPF Kel_UVT_Z81::*header;
  };
  // Row 0 is positions and row 1 tolerances; within each pair of names, index 0 is reading and
  // index 1 writing. Item 24 therefore takes row 1, name 1.
  static const Kind kKinds[2] = {
      {{"Kel_UVT_Z81::ChooseDpoFile(0)", "Kel_UVT_Z81::ChooseDpoFile(1)"},
       {"Kel_UVT_Z81::ImportDpo", "Kel_UVT_Z81::ExportDpo"},
       &Kel_UVT_Z81::ChooseDpoFile,
       &Kel_UVT_Z81::ImportDpo,
       &Kel_UVT_Z81::ExportDpo,
       &Kel_UVT_Z81::m_positionHeader},
      {{"Kel_UVT_Z81::ChooseDtoFile(0)", "Kel_UVT_Z81::ChooseDtoFile(1)"},
       {"Kel_UVT_Z81::ImportDto", "Kel_UVT_Z81::ExportDto"},
       &Kel_UVT_Z81::ChooseDtoFile,
       &Kel_UVT_Z81::ImportDto,
       &Kel_UVT_Z81::ExportDto,
       &Kel_UVT_Z81::m_toleranceHeader},
  };
  const Kind& kind = kKinds[tolerances ? 1 : 0];
  // A file written carries the header as the user last saw it, with the time it was made.
  if (save) {
    // The form's answer is not used: cancelling it still leads to the file choice, where the
    // export can be stopped.
    Do("Kel_KOPF::Edit", [this, &kind] { EditHeader(this->*kind.header); });
  }
  if (Run(kind.choose[save ? 1 : 0],
          [this, &kind, save] { return (this->*kind.chooseFile)(save); })) {
    Run(kind.transfer[save ? 1 : 0],
        [this, &kind, save] { return (this->*(save ? kind.exportFile : kind.import))(); });
  }
}

bool Kel_UVT_Z81::ChooseDpoFile(bool save) {
  return ChooseExchangeFile(&m_positionFile, kPositionExtension, save);
}

bool Kel_UVT_Z81::ChooseDtoFile(bool save) {
  return ChooseExchangeFile(&m_toleranceFile, kToleranceExtension, save);
}

bool Kel_UVT_Z81::ImportDpo() {
  return Import(&m_positionFile, &m_positionHeader, &ReadPositionText);
}

bool Kel_UVT_Z81::ImportDto() {
  return Import(&m_toleranceFile, &m_toleranceHeader, &ReadToleranceText);
}

bool Kel_UVT_Z81::ExportDpo() {
  return Export(&m_positionFile, m_positionHeader, &WritePositionText);
}

bool Kel_UVT_Z81::ExportDto() {
  return Export(&m_toleranceFile, m_toleranceHeader, &WriteToleranceText);
}

bool Kel_UVT_Z81::WritePositionText(const Kel_KOPF& header, Kel_DPP& program, Kel_BLC_ASC* text) {
  // The order matters, since the reader expects the header block first. The chain stops at the
  // first step that fails, and the text may then be incomplete.
  return text != nullptr && text->Alloc(kTextRoom) && text->AppendHeaderBlock(&header) &&
         program.texts.WriteRecords(text) && program.positions.WriteTextLines(text, false);
}

bool Kel_UVT_Z81::WriteToleranceText(const Kel_KOPF& header, Kel_DPP& program, Kel_BLC_ASC* text) {
  return text != nullptr && text->Alloc(kTextRoom) && text->AppendHeaderBlock(&header) &&
         program.tolerances.WriteTextLines(text, false);
}

bool Kel_UVT_Z81::ReadPositionText(Kel_BLC_ASC* text, Kel_KOPF* header, Kel_DPP* program) {
  // Checked before anything is cleared, so a bad call leaves the program as it was.
  if (text == nullptr || header == nullptr || program == nullptr) {
    return false;
  }
  text->ReadHeaderBlock(header);
  // Without clearing, the lines would be added to the old rows instead of replacing them.
  program->texts.Clear();
  program->positions.Clear();
  const bool routed = program->AppendTextLines(text);
  // References are resolved even when routing failed, because the old rows are gone by then.
  program->ResolveAll();
  return routed;
}

bool Kel_UVT_Z81::ReadToleranceText(Kel_BLC_ASC* text, Kel_KOPF* header, Kel_DPP* program) {
  if (text == nullptr || header == nullptr || program == nullptr) {
    return false;
  }
  text->ReadHeaderBlock(header);
  // Only the tolerance table is emptied; texts and positions stay.
  program->tolerances.Clear();
  const bool routed = program->AppendTextLines(text);
  program->ResolveAll();
  return routed;
}

bool Kel_UVT_Z81::BuildProgram() {
  Kel_FILE base;
  g_Dat.names.DefaultProgramFile(&base);
  if (!g_Cfg.Sys().GetDataFolder(DAF_FOLDER_PREPARED, &base) ||
      !Kel_GetDatUi()->ChooseFile(&base, 0, false)) {
    return false;
  }
  // All three files are chosen before anything is loaded, so a cancel up to here leaves the loaded
  // program and the hardware data untouched.
  if (!ChooseDpoFile(false) || !ChooseDtoFile(false)) {
    return false;
  }
  // The base program must be in place before the imports, which replace tables inside it. A
  // failure from here on does not bring back the former program.
  if (!g_Dhw.LoadDefault() || !g_Dat.LoadProgramFile(&base)) {
    return false;
  }
  if (!ImportDpo() || !ImportDto()) {
    return false;
  }
  // Each import has already derived the data but ignores the outcome; this run sees both files
  // together and can stop the build.
  if (!g_Dat.prg.BuildDerived()) {
    return false;
  }
  Kel_DPP& program = g_Dat.prg.program;
  if (!program.texts.Edit() || !EditHeader(program.header)) {
    return false;
  }
  // Follows the header form, so the name is the one just confirmed.
  NameFromHeader();
  if (Kel_IsConfirmCode(program.general.Edit(kBuildSettingsPage))) {
    SaveUnderChosenName();
  }
  return true;
}

void Kel_UVT_Z81::ModifyProgram() {
  Kel_DPP& program = g_Dat.prg.program;
  // Answers are not checked in this routine: cancelling one form moves on to the next, and only
  // the name choice at the end decides about saving.
  EditHeader(program.header);
  NameFromHeader();
  program.texts.Edit();
  program.general.Edit(kModifySettingsPage);
  // The points depend on the tables and are derived data, so they are rebuilt before the user
  // edits them.
  g_Dat.prg.BuildDerived();
  g_Dat.prg.points.EditInFrameForm(kPointFile, kPointPage);
  SaveUnderChosenName();
}
