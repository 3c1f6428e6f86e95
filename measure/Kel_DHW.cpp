// Hardware and calibration data: the block file and the text form both ways, the import,
// the interactive save, the station-values form and the module's definition lookup.
#include "measure/Kel_DHW.h"

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_Codes.h"
#include "base/Kel_MSG.h"
#include "model/Kel_Append.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_MSK.h"
#include "model/Kel_ER.h"

namespace {

constexpr const char* kSysTag = " 0 0 0 0 12.01 SYS flags";
// Last line of the text form; BuildText adds it after the three tables.
constexpr const char* kEndLine = "255 1 11.05 0 0 EOF";
constexpr const char* kFormatText = "VC11";
constexpr std::int32_t kHardwareNumber = 11;
constexpr int kHeadingLine = 1;
constexpr int kFileNameLine = 7;
// Header line i is field 10 + i of the header form.
constexpr std::int16_t kHeaderField0 = 10;
constexpr std::int16_t kCalibrationListForm = 130;
constexpr std::int16_t kCalibrationDetailForm = 50;

// A text of nothing but zero bytes counts as empty, which lets ParseText refuse it before the
// present data is cleared.
bool HasContent(const Kel_BLC* text) {
  for (std::int32_t i = 0; i < text->Length(); ++i) {
    if (text->Data()[i] != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

// A block file is whole when, after its 8 header lines, a line carries the end record: what
// lacks it is not a block file (or a cut one) and the text form is tried instead.
bool Kel_DHW::IsWholeBlock(const Kel_BLC* in) {
  if (in == nullptr) {
    return false;
  }
  const unsigned char* data = in->Data();
  const std::int32_t length = in->Length();
  int lines = 0;
  std::int32_t start = 0;
  // The loop goes one step past the last byte, so a final line without a line end is examined too.
  for (std::int32_t i = 0; i <= length; ++i) {
    if (i < length && data[i] != '\n' && data[i] != 0) {
      continue;
    }
    // Header lines are free text; one that happens to begin with "255 " must not pass for the end
    // record.
    if (lines >= Kel_KOPF::kLines) {
      std::int32_t p = start;
      while (p < i && data[p] == ' ') {
        ++p;
      }
      // At least four characters must be left, which keeps the look at data[p + 3] inside the
      // line. The blank is required, so "2551" does not match.
      if (i - p >= 4 && data[p] == '2' && data[p + 1] == '5' && data[p + 2] == '5' &&
          data[p + 3] == ' ') {
        return true;
      }
    }
    // A zero byte ends the text even when more bytes follow it in the buffer.
    if (i == length || data[i] == 0) {
      break;
    }
    ++lines;
    start = i + 1;
  }
  return false;
}

Kel_DHW::Kel_DHW() = default;

Kel_DHW::~Kel_DHW() = default;

// Both parsers call this first, so a load replaces the tables instead of adding to them.
void Kel_DHW::ClearData() {
  for (std::int16_t& v : s) {
    v = 0;
  }
  // Definitions first: their slots point into the calibrations.
  definitions.Clear();
  Modules().Clear();
  Calibrations().Clear();
}

void Kel_DHW::PrepareBlockFile(Kel_FILE* file) {
  if (file == nullptr) {
    return;
  }
  file->Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  file->SetExtension(kBlockExtension);
}

// LoadDefault and Save both start here, which replaces a text extension that an earlier load may
// have left in m_file.
void Kel_DHW::DefaultFile(Kel_FILE* file) {
  if (file == nullptr) {
    return;
  }
  file->Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  file->SetPath(kDefaultPath);
  PrepareBlockFile(file);
}

// Clearing first means that a failed load leaves empty tables. LoadDefault by itself clears
// nothing; the parsers do so once they have accepted their input.
bool Kel_DHW::Load() {
  ClearData();
  return LoadDefault();
}

bool Kel_DHW::LoadDefault() {
  DefaultFile(&m_file);
  if (LoadOwnFile()) {
    return true;
  }
  // The same file is tried again in its text form, and the error is reported only when both forms
  // have failed.
  m_file.SetExtension(kTextExtension);
  if (LoadTextOwnFile()) {
    return true;
  }
  Kel_GetMessageSink()->ShowErrorWithText(kMessageFile, kMsgNotLoaded, nullptr);
  return false;
}

// The two copies must follow the header, so they are taken again after each load and each
// successful save.
void Kel_DHW::TakeNames() {
  heading.Assign(header.Line(kHeadingLine));
  dataFileName.Assign(header.Line(kFileNameLine));
}

void Kel_DHW::FinishLoad() {
  // Definitions refer to calibrations, which a block lists after them, so references can be
  // checked only when every table has been read.
  definitions.CheckRefs();
  TakeNames();
}

bool Kel_DHW::LoadBlock(Kel_FILE* file) {
  Kel_BLC_PZ in;
  // The end record is checked before parsing because ParseBlock clears the present data at once.
  if (file == nullptr || !in.LoadFile(file) || !IsWholeBlock(&in)) {
    return false;
  }
  ParseBlock(&in);
  return true;
}

// The order has to match AppendSysLine: first the values of s, then the flags of f.
void Kel_DHW::ReadSysValues(Kel_BLC* line) {
  for (std::int16_t& v : s) {
    v = static_cast<std::int16_t>(line->ReadInt());
  }
  for (std::uint8_t& flag : f) {
    flag = static_cast<std::uint8_t>(line->ReadInt());
  }
}

// Offers each record to the three tables in turn until one takes it. Lines that nobody takes are
// counted in m_ignored and passed over, so one unknown record does not spoil the load.
void Kel_DHW::ParseBlock(Kel_BLC_PZ* in) {
  ClearData();
  m_ignored = 0;
  in->ReadHeaderBlock(&header);
  Kel_PZO* tables[] = {&Modules(), &definitions, &Calibrations()};
  for (;;) {
    if (!in->EnsureRecord()) {
      if (in->State() == PZ_NO_LINE) {
        break;
      }
      // A line without a record head: passed over.
      if (in->Line().Length() > 0) {
        ++m_ignored;
      }
      // Marks the line as used up, so that the next round fetches a new one instead of meeting the
      // same line again.
      in->SetState(PZ_NO_LINE);
      continue;
    }
    if (in->Group() == kSysRecord) {
      if (in->Type() == 1) {
        ReadSysValues(&in->Line());
      }
      in->SetState(PZ_NO_LINE);
      continue;
    }
    // The line count shows whether a table has read on; if it is unchanged after all three were
    // asked, the record belongs to none of them.
    const std::uint32_t before = in->LineCount();
    std::int16_t status = ST_DONE;
    for (Kel_PZO* table : tables) {
      status = table->ReadRecordsReplace(in);
      // Any status but ST_DONE ends the round. After ST_STOP reading ends altogether, yet
      // FinishLoad still runs on what was read.
      if (status != ST_DONE) {
        break;
      }
    }
    if (status == ST_STOP) {
      break;
    }
    if (in->LineCount() == before) {
      // Nobody took the line: another record id, skipped.
      if (in->Group() != kEndId) {
        ++m_ignored;
      }
      in->SetState(PZ_NO_LINE);
    }
  }
  FinishLoad();
}

bool Kel_DHW::LoadText(Kel_FILE* file, std::int16_t format) {
  Kel_BLC_ASC text;
  if (file == nullptr || !text.LoadFile(file)) {
    return false;
  }
  return ParseText(&text, format);
}

bool Kel_DHW::ParseText(Kel_BLC_ASC* text, std::int16_t format) {
  if (text == nullptr || !HasContent(text)) {
    return false;
  }
  ClearData();
  m_ignored = 0;
  // The tables count their own dropped rows. Those counts start from nothing here because they are
  // added to m_ignored at the end.
  Calibrations().ClearDroppedLines();
  definitions.ClearDroppedLines();
  Modules().ClearDroppedLines();
  text->ReadHeaderBlock(&header);
  Kel_BLC_STR line;
  while (!text->AtEnd()) {
    // A last line without a line end is offered too: its row is not lost.
    if (!text->ReadLine(&line) && line.Length() == 0) {
      break;
    }
    if (line.Length() == 0) {
      continue;
    }
    // Two numbers and one separator are consumed here, so each table receives the line at the
    // start of its own values.
    const auto id = static_cast<std::int16_t>(line.ReadInt());
    const std::int32_t sub = line.ReadInt();
    line.Skip(1);
    // The first table to accept the line ends the search, so the order of these questions is part
    // of the format's meaning.
    if (Calibrations().RouteTextLine(&line, id, sub, format) ||
        definitions.RouteTextLine(&line, id, sub, format)) {
      continue;
    }
    if (id == kSysRecord) {
      if (sub == 1) {
        ReadSysValues(&line);
      }
      continue;
    }
    if (Modules().RouteTextLine(&line, id, sub, format)) {
      continue;
    }
    if (id == kEndId) {
      break;
    }
    ++m_ignored;
  }
  // Two lines with unknown ids and one row dropped by a table give 3.
  m_ignored +=
      Calibrations().DroppedLines() + definitions.DroppedLines() + Modules().DroppedLines();
  // Renumbering comes before FinishLoad so that the references are checked against the final
  // numbers.
  if (format == kImportFormat) {
    Calibrations().Renumber(0);
  }
  FinishLoad();
  return true;
}

void Kel_DHW::AppendSysLine(Kel_BLC_ASC* out) const {
  Kel_BLC_STR line(Kel_PZE::kLineRoom);
  line.AppendInt(kSysRecord, 0, ' ');
  line.AppendInt(1, 0, ' ');
  for (int i = 0; i < 8; ++i) {
    line.AppendInt(s[i], 0, ' ');
  }
  // The ninth value is followed by a colon instead of a blank; ten values and two flags are
  // written in all.
  line.AppendInt(s[8], 0, ':');
  line.AppendInt(s[9], 0, ' ');
  line.AppendInt(f[0], 0, ' ');
  line.AppendInt(f[1], 0, ' ');
  AppendWholeText(&line, kSysTag);
  out->AppendLine(&line);
}

bool Kel_DHW::BuildBlock(Kel_BLC_PZ* out) {
  if (out == nullptr || !out->Alloc(kBlockRoom)) {
    return false;
  }
  bool ok = out->AppendHeaderBlock(&header);
  AppendSysLine(out);
  // The call stands before "&& ok" so that every table is still written after an earlier failure,
  // while the failure remains in the result.
  ok = Modules().WriteRecords(out) && ok;
  ok = definitions.WriteRecords(out) && ok;
  ok = Calibrations().WriteRecords(out) && ok;
  out->Terminate();
  return out->WriteEndLine() && ok;
}

bool Kel_DHW::BuildText(Kel_BLC_ASC* out) {
  if (out == nullptr || !out->Alloc(kBlockRoom)) {
    return false;
  }
  bool ok = out->AppendHeaderBlock(&header);
  AppendSysLine(out);
  ok = Modules().WriteTextLines(out, false) && ok;
  ok = definitions.WriteTextLines(out, false) && ok;
  ok = Calibrations().WriteTextLines(out, false) && ok;
  return out->AppendLineText(kEndLine) && ok;
}

bool Kel_DHW::SaveBlock(Kel_FILE* file, std::int16_t mode) {
  if (file == nullptr) {
    return false;
  }
  file->SetMode(mode);
  Kel_BLC_PZ out;
  // The names are taken over only after the file was written, so a failed save leaves heading and
  // dataFileName as they were.
  if (!BuildBlock(&out) || !out.SaveFile(file)) {
    return false;
  }
  TakeNames();
  return true;
}

bool Kel_DHW::SaveText(Kel_FILE* file, std::int16_t mode) {
  if (file == nullptr) {
    return false;
  }
  file->SetMode(mode);
  Kel_BLC_ASC out;
  if (!BuildText(&out) || !out.SaveFile(file)) {
    return false;
  }
  TakeNames();
  return true;
}

bool Kel_DHW::EditHeader() {
  Kel_MSK form;
  if (!form.Load(kMessageFile, kHeaderForm)) {
    return false;
  }
  for (std::int32_t i = 0; i < form.Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX*>(form.Peek(i));
    const std::int16_t id = box != nullptr ? box->GetFieldId() : 0;
    if (id >= kHeaderField0 && id < kHeaderField0 + Kel_KOPF::kLines) {
      box->BindString(header.Line(id - kHeaderField0));
    }
  }
  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_WP_CL* pane = ui->MakePane(nullptr, Kel_ELO_PANE::kForm, &form);
  if (pane == nullptr) {
    return false;
  }
  bool accepted = false;
  if (ui->OpenPopup(nullptr, pane, kMessageFile, kHeaderKeyBar, 0, 0, 2, 2)) {
    ui->AttachEditor(pane);
    for (;;) {
      // F2, Enter and the F2 button accept; an exit code leaves without accepting, and any other
      // code just waits for the next.
      const std::int16_t code = ui->WaitSubCode();
      if (code == KEY_F2 || code == KEY_ENTER || code == KEY_BUTTON_BASE + KEY_F2) {
        accepted = true;
        break;
      }
      if (ui->IsSubExitCode(code)) {
        break;
      }
    }
    ui->CloseSubWindow();
  }
  // The pane refers to the local form and must be dropped before this method returns, also when
  // the popup did not open.
  ui->DropPane(pane);
  return accepted;
}

bool Kel_DHW::EditCalibration() {
  Calibrations().Edit(0, kCalibrationListForm, kCalibrationDetailForm);
  header.StampTime();
  return true;
}

bool Kel_DHW::Save() {
  if (header.Line(0)->Length() == 0) {
    header.SetLineText(kFormatText, 0);
  }
  // The numbers are set before the header form is shown, so the user sees the present counts of
  // definitions and calibrations.
  header.SetNumbers(kHardwareNumber, definitions.Count(), Calibrations().Count());
  DefaultFile(&m_file);
  Kel_FILE copy;
  DefaultFile(&copy);
  bool ok = EditHeader();
  if (ok) {
    // Without a name of its own the copy is the default file.
    if (header.Line(kFileNameLine)->Length() > 0) {
      copy.SetName(header.Line(kFileNameLine));
    }
    ok = SaveBlock(&copy, FILE_MODE_ASK);
    if (ok) {
      // The default file is overwritten only after the copy was saved. Its mode then goes back to
      // asking, so the permission to overwrite covers this one save.
      ok = SaveToOwnFile(FILE_MODE_OVERWRITE);
      m_file.SetMode(FILE_MODE_ASK);
    }
  }
  if (!ok) {
    Kel_GetMessageSink()->ShowErrorWithText(kMessageFile, kMsgNotSaved, nullptr);
  }
  return ok;
}

// Field 3 is bound to s[2], and fields 11 and 12 to f[0] and f[1]; a box with any other number is
// refused.
bool Kel_DHW::BindBox(Kel_BOX0* box) {
  if (box == nullptr) {
    return false;
  }
  const std::int16_t id = box->GetFieldId();
  if (id >= 1 && id <= kValues) {
    return box->BindShort(&s[id - 1]);
  }
  if (id == 11 || id == 12) {
    return box->BindByte(&f[id - 11]);
  }
  return false;
}

bool Kel_DHW::FindMvForModule(std::int32_t module, std::uint16_t selector, Kel_ER* reference) {
  const auto* zv = dynamic_cast<const Kel_PZE_ZV*>(Modules().FindByNumber(module));
  if (zv == nullptr) {
    return false;
  }
  const std::uint16_t mask = zv->selectorMask;
  const Kel_PZE_MV* found = nullptr;
  for (std::int32_t i = 0; i < definitions.Count() && found == nullptr; ++i) {
    const Kel_PZE_MV* mv = definitions.DefinitionAt(i);
    // Only the bits in the module's mask count: with mask 0x0F, selector 0x13 matches hw 0x23, as
    // both leave 3. The first match in table order wins, and a mask of 0 matches the module's
    // first definition.
    if (mv != nullptr && mv->module.Number() == module && (mv->hw & mask) == (selector & mask)) {
      found = mv;
    }
  }
  if (found == nullptr) {
    // Without a match the module's default definition is used, if the table has it.
    found = dynamic_cast<const Kel_PZE_MV*>(definitions.FindByNumber(zv->defaultDefinition));
  }
  if (found == nullptr) {
    return false;
  }
  // A null reference is allowed and turns the call into a mere test of whether a definition
  // exists.
  if (reference != nullptr) {
    reference->SetNumber(found->GetNumber());
    definitions.Resolve(reference, true);
  }
  return true;
}
