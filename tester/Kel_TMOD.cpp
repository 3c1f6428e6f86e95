// The test-mode settings, their file and their queries.
#include "tester/Kel_TMOD.h"

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_FILE.h"
#include "model/Kel_BOX0.h"
#include "tester/Kel_FRM_SEAM.h"

namespace {

// Bit 0 is the lowest: 0x20 has bit 5 set, as 0x20 >> 5 is 1.
bool Bit(std::uint32_t value, int n) {
  return (value >> n & 1u) != 0;
}

// One line of numbers, each right-aligned in `width` and followed by a blank, then `tail`.
bool AppendNumbers(Kel_BLC_ASC* text, std::initializer_list<std::int32_t> values,
                   std::int32_t width, const char* tail) {
  Kel_BLC_STR line(256);
  for (std::int32_t v : values) {
    line.AppendInt(v, width, ' ');
  }
  line.AppendText(tail);
  line.Terminate();
  return text->AppendLine(&line);
}

}  // namespace

Kel_TMOD::Kel_TMOD() = default;

Kel_TMOD::~Kel_TMOD() = default;

// Each query below takes its own copy, so two queries in a row can see different settings; code
// that needs several to agree has to work from one copy.
Kel_TMOD_VALUES Kel_TMOD::Values() const {
  std::lock_guard lock(m_lock);
  return m_values;
}

void Kel_TMOD::SetValues(const Kel_TMOD_VALUES& values) {
  std::lock_guard lock(m_lock);
  m_values = values;
}

bool Kel_TMOD::Reload() {
  {
    std::lock_guard lock(m_lock);
    // Neither Write nor Read covers formScratch, so Load alone would keep its old value.
    m_values.formScratch = 0;
  }
  return Load();
}

bool Kel_TMOD::Write(Kel_BLC_ASC* text) const {
  if (text == nullptr || !text->Alloc(256)) {
    return false;
  }
  // One copy serves the whole text, so a change by another thread cannot mix old and new lines.
  // The order and number of values per line are the file format: Read takes them by position and
  // does not check the closing words.
  const Kel_TMOD_VALUES v = Values();
  const auto& db = v.databaseValues;
  const auto& f = v.freeValues;
  const bool ok =
      AppendNumbers(
          text,
          {v.holdFlags, v.outputFlags, v.runFlags, v.recordMode, v.spareFlags, v.targetMode,
           v.resultDisplay, v.numberFlags, v.pageAfterGood, v.pageAfterFailed},
          1, " 0 0 0 TMOD") &&
      AppendNumbers(text, {db[0], db[1], db[2], db[3], db[4]}, 3, " 0 0 0 SQL") &&
      AppendNumbers(text, {v.planValue1, v.planValue2, v.reportKind}, 3, "0 0 0 PAL") &&
      AppendNumbers(text, {v.loginMode}, 3, "0 0 0 USR") &&
      AppendNumbers(text, {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]}, 3, "0 0 0 TM");
  text->Terminate();
  return ok;
}

bool Kel_TMOD::Read(Kel_BLC_ASC* text) {
  if (text == nullptr) {
    return false;
  }
  // Starts from the present settings, so a line missing from the text leaves its fields as they
  // are. The free values are the exception: they are zeroed first and stay 0 when the fifth line
  // is missing.
  Kel_TMOD_VALUES v = Values();
  for (std::int32_t& f : v.freeValues) {
    f = 0;
  }
  text->SetPos(0);
  Kel_BLC_STR line;
  // The casts keep the low bits only: 300 read as a byte becomes 44.
  auto byte = [&line]() { return static_cast<std::uint8_t>(line.ReadInt()); };
  auto word = [&line]() { return static_cast<std::uint16_t>(line.ReadInt()); };
  bool complete = false;
  // A missing line ends the reading; what was read before it stays.
  if (text->ReadLine(&line)) {
    line.SetPos(0);
    v.holdFlags = byte();
    v.outputFlags = byte();
    v.runFlags = byte();
    v.recordMode = byte();
    v.spareFlags = byte();
    v.targetMode = byte();
    v.resultDisplay = line.ReadInt();
    v.numberFlags = byte();
    v.pageAfterGood = static_cast<std::int16_t>(line.ReadInt());
    v.pageAfterFailed = static_cast<std::int16_t>(line.ReadInt());
    if (text->ReadLine(&line)) {
      line.SetPos(0);
      for (std::uint16_t& d : v.databaseValues) {
        d = word();
      }
      if (text->ReadLine(&line)) {
        line.SetPos(0);
        v.planValue1 = word();
        v.planValue2 = word();
        v.reportKind = word();
        if (text->ReadLine(&line)) {
          line.SetPos(0);
          v.loginMode = word();
          if (text->ReadLine(&line)) {
            line.SetPos(0);
            for (std::int32_t& f : v.freeValues) {
              f = line.ReadInt();
            }
            complete = true;
          }
        }
      }
    }
  }
  // Stored in one go even when lines were missing, so false means incomplete, not unchanged.
  SetValues(v);
  return complete;
}

void Kel_TMOD::NameFile(Kel_FILE* file) const {
  g_Cfg.Sys().NameSysDataFile(file, kTmodSettingsFile);
}

bool Kel_TMOD::LoadFrom(Kel_FILE* file) {
  Kel_BLC_ASC text;
  if (file == nullptr || !text.LoadFile(file)) {
    return false;
  }
  return Read(&text);
}

bool Kel_TMOD::SaveTo(Kel_FILE* file) const {
  Kel_BLC_ASC text;
  // The text is built before the file is touched, so a failed Write leaves the file as it was.
  if (file == nullptr || !Write(&text)) {
    return false;
  }
  file->SetMode(FILE_MODE_OVERWRITE);
  return text.SaveFile(file);
}

bool Kel_TMOD::Load() {
  Kel_FILE file;
  NameFile(&file);
  return LoadFrom(&file);
}

bool Kel_TMOD::Save() {
  Kel_FILE file;
  NameFile(&file);
  return SaveTo(&file);
}

bool Kel_TMOD::BindField(Kel_BOX0* box) {
  if (box == nullptr) {
    return false;
  }
  // The boxes are bound to m_form, not to the live settings, so edits count only once RunForm
  // takes them over.
  Kel_TMOD_VALUES& v = m_form;
  const std::int16_t id = box->GetFieldId();
  if (id >= 40 && id <= 47) {
    return box->BindLong(&v.freeValues[id - 40]);
  }
  switch (id) {
    case 1:
      return box->BindByte(&v.holdFlags);
    case 2:
      return box->BindByte(&v.outputFlags);
    case 3:
      return box->BindByte(&v.runFlags);
    case 4:
      return box->BindByte(&v.recordMode);
    case 5:
      return box->BindByte(&v.spareFlags);
    case 6:
      return box->BindByte(&v.targetMode);
    case 7:
      return box->BindLong(&v.resultDisplay);
    case 8:
      return box->BindByte(&v.numberFlags);
    case 11:
      return box->BindUShort(&v.databaseValues[0]);
    case 12:
      return box->BindUShort(&v.planValue1);
    case 13:
    case 14:
    case 15:
    case 16:
      // Id 12 belongs to planValue1, so this array's ids skip it: 11 is element 0, 13 is 13 - 12 =
      // 1 and 16 is 4.
      return box->BindUShort(&v.databaseValues[id - 12]);
    case 17:
      return box->BindUShort(&v.loginMode);
    case 18:
      return box->BindUShort(&v.planValue2);
    case 20:
      return box->BindUShort(&v.reportKind);
    case 21:
      return box->BindShort(&v.pageAfterGood);
    case 22:
      return box->BindShort(&v.pageAfterFailed);
    case 31:
      return box->BindUShort(&v.formScratch);
    default:
      return false;
  }
}

std::int32_t Kel_TMOD::BindForm(Kel_MSK* form) {
  return Kel_BindFormFields(form, [this](Kel_BOX0* box) { return BindField(box); });
}

int Kel_TMOD::RunForm(const char* formFile, std::int16_t page) {
  Kel_FRM_SEAM* frame = Kel_GetFrameSeam();
  // Filled before the boxes are bound, so fields without a box come back with their present
  // values. m_form is a single copy outside the lock, so only one form of this object may be open
  // at a time.
  m_form = Values();
  Kel_MSK* form = frame->OpenFormPage(formFile, page);
  if (form == nullptr) {
    return -1;
  }
  BindForm(form);
  frame->RefreshForm();
  const std::int16_t code = frame->WaitForCode();
  frame->EndPage();
  if (!Kel_IsConfirmCode(code)) {
    return 0;
  }
  SetValues(m_form);
  return 1;
}

// Takes confirmed values over in memory only; writing them to the file needs Save, which EditForm
// calls itself.
bool Kel_TMOD::ShowForm(const char* formFile, std::int16_t page) {
  return RunForm(formFile, page) > 0;
}

Kel_TMOD::EditEnd Kel_TMOD::EditForm(const char* formFile, std::int16_t page) {
  const int shown = RunForm(formFile, page);
  if (shown > 0) {
    return Save() ? EditEnd::kSaved : EditEnd::kFailed;
  }
  // Reading the file back also drops settings that were taken over earlier but not saved.
  Load();
  return shown == 0 ? EditEnd::kCancelled : EditEnd::kFailed;
}

bool Kel_TMOD::NoKeyStart() const {
  return Bit(Values().runFlags, 1);
}

bool Kel_TMOD::NoTesterStart() const {
  return Bit(Values().runFlags, 0);
}

bool Kel_TMOD::NumberByGoodCounter() const {
  const std::uint8_t b = Values().holdFlags;
  return Bit(b, 5) || Bit(b, 6);
}

bool Kel_TMOD::AskNumberBeforeRun() const {
  return Bit(Values().numberFlags, 5);
}

bool Kel_TMOD::GoodHoldBit() const {
  return Bit(Values().numberFlags, 4);
}

bool Kel_TMOD::NumberFailedApart() const {
  return Bit(Values().numberFlags, 7);
}

bool Kel_TMOD::HoldAfterResult(std::uint8_t result) const {
  const std::uint8_t b = Values().holdFlags;
  // Bit 0 holds after any result, bit 1 after one with 0x08 or 0x10, bit 2 only after one with
  // 0x10. With holdFlags 4, result 0x10 holds and 0x08 does not.
  return Bit(b, 0) || (Bit(b, 1) && (result & 0x18) != 0) || (Bit(b, 2) && (result & 0x10) != 0);
}

bool Kel_TMOD::HoldAfterGood(std::uint8_t result) const {
  // Of the three masked bits only 0x04 may be set: 0x04 passes, 0x0C does not. The two lowest bits
  // are ignored.
  return (result & 0x1C) == 0x04 && GoodHoldBit();
}

bool Kel_TMOD::HoldOnRepeat() const {
  return Bit(Values().holdFlags, 3);
}

bool Kel_TMOD::BeepOnGood() const {
  return Bit(Values().outputFlags, 5);
}

bool Kel_TMOD::BeepOnFailed() const {
  return Bit(Values().outputFlags, 6);
}

bool Kel_TMOD::IsResultFileOn() const {
  // Bit 4 switches the file off, so the default of 0 leaves it on.
  return !Bit(Values().outputFlags, 4);
}

bool Kel_TMOD::PrintAfterPiece(bool good) const {
  const std::uint8_t c = Values().outputFlags;
  // Bit 2 prints after every piece; with outputFlags 8, bit 3 alone, only a piece that is not good
  // is printed.
  return Bit(c, 2) || (Bit(c, 3) && !good);
}
