// The configuration object: start-up, printers, and the text service that fetches text n
// of a file along the text folders, and the header lines with their placeholders.
#include "base/Kel_CFG.h"

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_FILE.h"
#include "base/Kel_KOPF.h"
#include "base/Kel_MSG.h"

#include <windows.h>

#include <vector>

Kel_CFG g_Cfg;

namespace {

const char* const kDefaultTextFile = "TXT.TSY";
constexpr std::int32_t kHeaderRoom = 81;

void NameTextFile(Kel_FILE* file, const char* name) {
  file->Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  file->SetPath(name != nullptr && name[0] != 0 ? name : kDefaultTextFile);
}

}  // namespace

Kel_CFG::Kel_CFG() : m_title("UUU") {
  m_usr.SetSystemSettings(&m_sys);
}

Kel_CFG::~Kel_CFG() = default;

bool Kel_CFG::Start(const char* title) {
  if (title != nullptr && title[0] != 0) {
    m_title.SetText(title);
  }
  if (m_title.Length() == 0) {
    m_title.SetText("UUU");
  }

  // A folder too long for the buffer stays empty rather than cut: lookups then work
  // relative to the current folder, which is that same folder.
  char cwd[Kel_CFG_SYS::kWorkingFolderMax];
  const DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
  m_sys.WorkingFolder().SetText(n > 0 && n < sizeof cwd ? cwd : "");

  if (!m_sys.LoadSysCfg()) {
    // No record of a file can be read without the settings: the text itself is shown,
    // with the error icon and no caption (record 0 of no file). Before a sink that can
    // show it is installed, the box comes straight from the system, without owner.
    if (Kel_GetMessageSink()->ShowErrorWithText(nullptr, 0, kSysCfgMissingText) == 0) {
      MessageBoxA(nullptr, kSysCfgMissingText, nullptr, MB_ICONERROR);
    }
    return false;
  }
  m_usr.LoadUsrCfg();  // missing: the defaults stand
  Kel_BLC_STR* printer1 = m_usr.Setting(Kel_CFG_USR::SET_PRINTER_1);
  if (printer1->Length() == 0) {
    GetDefaultPrinter(printer1);
  }
  return true;
}

bool Kel_CFG::GetDefaultPrinter(Kel_BLC* dst) const {
  if (dst == nullptr) {
    return false;
  }
  DWORD needed = 0;
  DWORD count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, &needed, &count);
  if (needed == 0) {
    return false;
  }
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, buffer.data(), needed, &needed, &count) ||
      count == 0) {
    return false;
  }
  const PRINTER_INFO_1A* first = reinterpret_cast<const PRINTER_INFO_1A*>(buffer.data());
  return first->pName != nullptr && dst->SetText(first->pName);
}

bool Kel_CFG::GetPrinterName(int which, Kel_BLC** dst) const {
  if (which != 1 && which != 2) {
    return false;
  }
  const int chosen = Kel_CFG_USR::SET_PRINTER_1 + which - 1;
  const int other = Kel_CFG_USR::SET_PRINTER_1 + 2 - which;
  const Kel_BLC_STR* name = m_usr.Setting(chosen);
  if (name->Length() == 0) {
    name = m_usr.Setting(other);
  }
  return Kel_CFG_CopyNew(*name, dst);
}

bool Kel_CFG::GetSysDataFolder(Kel_BLC** dst) const {
  return Kel_CFG_CopyNew(*m_sys.Entry(1, 1), dst);
}

bool Kel_CFG::GetSysDataFolder(Kel_FILE* file) const {
  return file != nullptr && file->SetFolder(m_sys.Entry(1, 1));
}

bool Kel_CFG::LocateTextFile(Kel_FILE* file) const {
  return m_sys.LocateInTextFolders(file, m_usr.TextLanguage());
}

bool Kel_CFG::LocateReportFile(Kel_FILE* file) const {
  return m_sys.LocateInTextFolders(file, m_usr.ReportLanguage());
}

bool Kel_CFG::ReadLineOf(Kel_FILE* file, std::int16_t language, std::int16_t n,
                         Kel_BLC* dst) const {
  // Texts count from 1; a smaller number would silently give line 1.
  if (file == nullptr || dst == nullptr || n < 1) {
    return false;
  }
  if (!m_sys.LocateInTextFolders(file, language)) {
    return false;
  }
  Kel_BLC_ASC text;
  return text.LoadFile(file) && text.ReadLineN(n, dst);
}

bool Kel_CFG::GetText(const char* name, std::int16_t n, Kel_BLC* dst) const {
  Kel_FILE file;
  NameTextFile(&file, name);
  return GetTextOf(&file, n, dst);
}

bool Kel_CFG::GetTextOf(Kel_FILE* file, std::int16_t n, Kel_BLC* dst) const {
  return ReadLineOf(file, m_usr.TextLanguage(), n, dst);
}

bool Kel_CFG::GetTextByName(const Kel_BLC* name, std::int16_t n, Kel_BLC* dst) const {
  return GetText(name != nullptr ? name->Text() : nullptr, n, dst);
}

bool Kel_CFG::GetReportText(const char* name, std::int16_t n, Kel_BLC* dst) const {
  Kel_FILE file;
  NameTextFile(&file, name);
  return GetReportTextOf(&file, n, dst);
}

bool Kel_CFG::GetReportTextOf(Kel_FILE* file, std::int16_t n, Kel_BLC* dst) const {
  return ReadLineOf(file, m_usr.ReportLanguage(), n, dst);
}

bool Kel_CFG::AppendCatalogText(const char* name, std::int16_t n, Kel_BLC* dst) const {
  if (dst == nullptr) {
    return false;
  }
  Kel_BLC_STR line;
  // A text cut to the destination's room is reported, not passed off as whole.
  return GetText(name, n, &line) && dst->AppendBlock(&line);
}

bool Kel_CFG::LoadSysFile(const char* name, Kel_BLC_ASC* dst) const {
  if (dst == nullptr || name == nullptr) {
    return false;
  }
  Kel_FILE file;
  file.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  file.SetPath(name);
  return m_sys.LocateSysFile(&file) && dst->LoadFile(&file);
}

bool Kel_CFG::GetTextFolder(Kel_BLC** dst) const {
  const Kel_BLC_STR* folder = m_sys.TextFolder(m_usr.TextLanguage());
  if (folder == nullptr) {
    Kel_CFG_CopyNew(Kel_BLC_STR(), dst);
    return false;
  }
  return Kel_CFG_CopyNew(*folder, dst);
}

bool Kel_CFG::GetTextFolder(Kel_FILE* file) const {
  const Kel_BLC_STR* folder = m_sys.TextFolder(m_usr.TextLanguage());
  return folder != nullptr && file != nullptr && file->SetFolder(folder);
}

bool Kel_CFG::HeaderLine(int i, Kel_BLC* dst) const {
  const Kel_BLC_STR* line = m_usr.HeaderLineText(i);
  if (dst == nullptr || line == nullptr) {
    return false;
  }
  dst->Alloc(kHeaderRoom);
  dst->SetText(line->Text());
  dst->SetPos(0);
  while (dst->FindChar('#')) {
    const std::int32_t at = dst->Pos();
    const unsigned char c = at + 1 < dst->Length() ? dst->Data()[at + 1] : 0;
    Kel_BLC_STR value;
    switch (c) {
      case 'S':
        if (m_head.header != nullptr && m_head.header->Line(2) != nullptr) {
          value.SetText(m_head.header->Line(2)->Text());
        }
        break;
      case 's':
        if (m_head.heading != nullptr) {
          value.SetText(m_head.heading->Text());
        }
        break;
      case 'd':
        value.AppendToday(false);
        break;
      case 't':
        value.AppendTimeNow();
        break;
      default:
        // Not a placeholder: the '#' stays and the search goes on after it.
        dst->SetPos(at + 1);
        continue;
    }
    dst->DeleteChars(2);
    // The inserted text is not searched again, so a '#' in it stays as it is.
    if (value.Length() > 0) {
      dst->InsertBlock(&value);
    }
  }
  dst->Terminate();
  return true;
}
