// The configuration object: start-up, printers, and the text service that fetches text n
// of a file along the text folders, and the header lines with their placeholders.
#include "base/Kel_CFG.h"

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_View.h"
#include "base/Kel_FILE.h"
#include "base/Kel_KOPF.h"
#include "base/Kel_MSG.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The text files read by the text service, by request. Lookups come from several threads:
// the map is guarded, and a file once read is shared, never changed.
class Kel_CFG_TEXTS {
 public:
  struct File {
    std::string folder;               // where the lookup found it
    std::vector<BYTE> bytes;          // as loaded, with the two closing 0 bytes
    std::vector<std::int32_t> lines;  // where each line starts
  };

  std::shared_ptr<const File> Find(const std::string& settings, const std::string& key) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    Refresh(settings);
    const auto it = m_files.find(key);
    return it != m_files.end() ? it->second : nullptr;
  }

  // Keeps a file read since the program's change count stood at `changes`; one written
  // meanwhile may have been read half old, and is not kept.
  void Keep(const std::string& settings, const std::string& key, std::shared_ptr<const File> file,
            std::uint32_t changes) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    Refresh(settings);
    if (m_changes != changes) {
      return;
    }
    if (m_files.size() >= kMostFiles) {
      m_files.clear();
    }
    m_files[key] = std::move(file);
  }

 private:
  static constexpr std::size_t kMostFiles = 256;

  // What was read stands for the settings and the files as they were then.
  void Refresh(const std::string& settings) {
    const std::uint32_t changes = Kel_FILE_ChangeCount();
    if (settings != m_settings || changes != m_changes) {
      m_files.clear();
      m_settings = settings;
      m_changes = changes;
    }
  }

  std::mutex m_mutex;
  std::string m_settings;
  std::uint32_t m_changes = 0;
  std::unordered_map<std::string, std::shared_ptr<const File>> m_files;
};

namespace {

const char* const kDefaultTextFile = "TXT.TSY";
constexpr std::int32_t kHeaderRoom = 81;

void NameTextFile(Kel_FILE* file, const char* name) {
  file->Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  file->SetPath(name != nullptr && name[0] != 0 ? name : kDefaultTextFile);
}

}  // namespace

Kel_CFG::Kel_CFG() : m_title("UUU"), m_texts(std::make_unique<Kel_CFG_TEXTS>()) {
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
  return true;
}

bool Kel_CFG::PostStartCommand() const {
  if (startFlags == 0 || m_commandWindow == nullptr) {
    return false;
  }
  const std::uint16_t id = Kel_EncodeCommandId(static_cast<std::int16_t>(startPage),
                                               static_cast<std::int16_t>(startItem));
  return PostMessageA(m_commandWindow, WM_COMMAND, id, 0) != FALSE;
}

std::vector<Kel_CFG_PRINTER> Kel_CFG_EnumPrinters(DWORD flags) {
  std::vector<Kel_CFG_PRINTER> printers;
  DWORD needed = 0;
  DWORD count = 0;
  EnumPrintersA(flags, nullptr, 1, nullptr, 0, &needed, &count);
  if (needed == 0) {
    return printers;
  }
  // Aligned for the structures at the start of the buffer.
  std::vector<std::uint64_t> buffer((needed + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
  count = 0;
  if (!EnumPrintersA(flags, nullptr, 1, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed,
                     &count)) {
    return printers;
  }
  const auto* infos = reinterpret_cast<const PRINTER_INFO_1A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    printers.push_back({infos[i].pName != nullptr ? infos[i].pName : "",
                        infos[i].pDescription != nullptr ? infos[i].pDescription : ""});
  }
  return printers;
}

bool Kel_CFG::GetDefaultPrinter(Kel_BLC* dst) const {
  if (dst == nullptr) {
    return false;
  }
  const std::vector<Kel_CFG_PRINTER> printers = Kel_CFG_EnumPrinters(PRINTER_ENUM_LOCAL);
  return !printers.empty() && !printers.front().name.empty() &&
         dst->SetText(printers.front().name.c_str());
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
  if (!Kel_CFG_CopyNew(*name, dst)) {
    return false;
  }
  // The settings keep an empty name: the system's choice may differ at the next start.
  if (name->Length() == 0) {
    GetDefaultPrinter(*dst);
  }
  return true;
}

bool Kel_CFG::GetSysDataFolder(Kel_BLC** dst) const {
  return Kel_CFG_CopyNew(*m_sys.Entry(Kel_CFG_SYS::GROUP_INSTALL, Kel_CFG_SYS::ENTRY_SYS_DATA),
                         dst);
}

bool Kel_CFG::GetSysDataFolder(Kel_FILE* file) const {
  return file != nullptr &&
         file->SetFolder(m_sys.Entry(Kel_CFG_SYS::GROUP_INSTALL, Kel_CFG_SYS::ENTRY_SYS_DATA));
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
  // A found file is named by its absolute path only under a working folder; without one
  // the lookup follows the current folder, and nothing is kept.
  const bool keep = m_sys.WorkingFolder().Length() > 0;
  std::string settings;
  std::string key;
  std::shared_ptr<const Kel_CFG_TEXTS::File> found;
  const std::uint32_t changes = Kel_FILE_ChangeCount();
  if (keep) {
    settings = Kel_BLC_String(m_sys.WorkingFolder());
    for (int g = Kel_CFG_SYS::GROUP_INSTALL; g <= Kel_CFG_SYS::GROUP_TEXT; ++g) {
      for (int i = 0; i < Kel_CFG_SYS::kEntries; ++i) {
        settings += '\0';
        settings += Kel_BLC_String(*m_sys.Entry(g, i));
      }
    }
    key = std::to_string(language) + '\0' + std::string(1, file->Drive()) + '\0' +
          Kel_BLC_String(file->Folder()) + '\0' + Kel_BLC_String(file->Name()) + '\0' +
          Kel_BLC_String(file->Extension());
    found = m_texts->Find(settings, key);
  }
  if (found != nullptr) {
    file->SetFolderText(found->folder.c_str());
  } else {
    if (!m_sys.LocateInTextFolders(file, language)) {
      return false;
    }
    Kel_BLC_ASC text;
    if (!text.LoadFile(file)) {
      return false;
    }
    auto read = std::make_shared<Kel_CFG_TEXTS::File>();
    read->folder = Kel_BLC_String(file->Folder());
    read->bytes.assign(text.Data(), text.Data() + text.Length());
    read->lines.push_back(0);
    text.SetPos(0);
    while (text.SkipLine()) {
      read->lines.push_back(text.Pos());
    }
    found = read;
    if (keep) {
      m_texts->Keep(settings, key, found, changes);
    }
  }
  // Line n needs n - 1 line ends before it.
  if (static_cast<std::size_t>(n) > found->lines.size()) {
    return false;
  }
  std::int32_t pos = found->lines[static_cast<std::size_t>(n) - 1];
  return Kel_BLC_ASC::ReadLineFrom(found->bytes.data(),
                                   static_cast<std::int32_t>(found->bytes.size()), pos, dst);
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
  // By its length: a line read empty may hold no terminator.
  dst->Assign(line);
  dst->Terminate();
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
