// User settings: "USR.CFG" with user texts, header lines, settings and the numbers line,
// and the access password kept as a salted hash.
#include "base/Kel_CFG.h"

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_FILE.h"
#include "base/Kel_PWD.h"

#include <cstring>
#include <string>

namespace {

constexpr std::int32_t kEntryRoom = 36;

// Kind and index as written before a text: "k i ".
std::string Prefix(int kind, int index) {
  // Prefix(1, 3) gives "1 3 " and Prefix(1, 12) gives "1 12 ", so the length varies between 4 and
  // 5 characters.
  return std::to_string(kind) + ' ' + std::to_string(index) + ' ';
}

bool AppendEntryLines(Kel_BLC_ASC* text, int kind, const Kel_BLC_STR* entries, int count) {
  for (int i = 0; i < count; ++i) {
    // An empty entry needs no line, because ParseLines starts from the defaults and not from the
    // previous values.
    if (entries[i].Length() == 0) {
      continue;
    }
    const std::string prefix = Prefix(kind, i);
    // The real prefix length is passed, since user entries from 10 on take one character more.
    if (!Kel_CFG_LineReadsBack(static_cast<std::int32_t>(prefix.size()), entries[i])) {
      return false;
    }
    if (!text->AppendLineText((prefix + entries[i].Text()).c_str())) {
      return false;
    }
  }
  return true;
}

}  // namespace

Kel_CFG_USR::Kel_CFG_USR() {
  SetDefaults();
}

Kel_CFG_USR::~Kel_CFG_USR() = default;

void Kel_CFG_USR::SetDefaults() {
  for (Kel_BLC_STR& e : m_user) {
    e.Alloc(kEntryRoom);
  }
  for (Kel_BLC_STR& e : m_header) {
    e.Alloc(kEntryRoom);
  }
  for (Kel_BLC_STR& e : m_settings) {
    e.Alloc(kEntryRoom);
  }
  for (std::int32_t& n : m_numbers) {
    n = 0;
  }
}

Kel_BLC_STR* Kel_CFG_USR::UserEntry(int i) {
  return (i >= 0 && i < kUserEntries) ? &m_user[i] : nullptr;
}

Kel_BLC_STR* Kel_CFG_USR::HeaderLineText(int i) {
  return (i >= 0 && i < kHeaderLines) ? &m_header[i] : nullptr;
}

const Kel_BLC_STR* Kel_CFG_USR::HeaderLineText(int i) const {
  return (i >= 0 && i < kHeaderLines) ? &m_header[i] : nullptr;
}

Kel_BLC_STR* Kel_CFG_USR::Setting(int i) {
  return (i >= 0 && i < kSettings) ? &m_settings[i] : nullptr;
}

const Kel_BLC_STR* Kel_CFG_USR::Setting(int i) const {
  return (i >= 0 && i < kSettings) ? &m_settings[i] : nullptr;
}

void Kel_CFG_USR::NameFile(Kel_FILE* file) const {
  // Without system settings a temporary object supplies the default system-data folder, with no
  // working folder set.
  if (m_sys != nullptr) {
    m_sys->NameSysDataFile(file, "USR.CFG");
  } else {
    Kel_CFG_SYS().NameSysDataFile(file, "USR.CFG");
  }
}

bool Kel_CFG_USR::LoadUsrCfg() {
  Kel_FILE file;
  NameFile(&file);
  Kel_BLC_ASC text;
  // When the file cannot be read, ParseLines is not reached and the settings in memory stay as
  // they are.
  if (!text.LoadFile(&file)) {
    return false;
  }
  return ParseLines(&text);
}

bool Kel_CFG_USR::ParseLines(Kel_BLC_ASC* text) {
  if (text == nullptr) {
    return false;
  }
  // Drops all earlier values, so an entry without a line does not keep what a previous load or
  // edit left in it.
  SetDefaults();
  text->SetPos(0);
  Kel_BLC_STR line;
  while (text->ReadLine(&line)) {
    const std::int32_t kind = line.ReadInt();
    const std::int32_t i = line.ReadInt();
    line.Skip(1);
    // Negative indices are refused here for every kind; the upper limits differ and are tested in
    // each branch below.
    if (i < 0) {
      continue;
    }
    if (kind == 1 && i < kUserEntries) {
      line.ReadRest(&m_user[i]);
    } else if (kind == 2 && i < kHeaderLines) {
      line.ReadRest(&m_header[i]);
    } else if (kind == 3 && i < kSettings) {
      line.ReadRest(&m_settings[i]);
    } else if (kind == 4) {
      // The numbers fill the array in order, so their position in the line is their index. The
      // index read before them is not used, nor is the word that FormatLines puts after them.
      for (std::int32_t& n : m_numbers) {
        n = line.ReadInt();
      }
    }
  }
  return true;
}

bool Kel_CFG_USR::FormatLines(Kel_BLC_ASC* text) {
  if (text == nullptr) {
    return false;
  }
  // A text that already has room is used as it is, and the lines are appended to it.
  if (text->Capacity() == 0 && !text->Alloc(65535)) {
    return false;
  }
  // A plain password of an older file is stored hashed from now on.
  Kel_BLC_STR& pw = m_settings[SET_PASSWORD];
  // This must come before the settings are appended, or the plain text would go into the file. It
  // changes the setting in memory too, even if a later line is refused. Passing the entry's own
  // text works because SetPassword builds the hash in a separate string before it overwrites the
  // entry.
  if (pw.Length() > 0 && !Kel_PWD::IsHashed(pw.Text(), static_cast<std::size_t>(pw.Length())) &&
      !SetPassword(pw.Text(), static_cast<std::size_t>(pw.Length()))) {
    return false;
  }
  // Every line or none: a settings file short of some lines would lose them for good.
  if (!AppendEntryLines(text, 1, m_user, kUserEntries) ||
      !AppendEntryLines(text, 2, m_header, kHeaderLines) ||
      !AppendEntryLines(text, 3, m_settings, kSettings)) {
    return false;
  }
  std::string numbers = Prefix(4, 1);
  for (std::int32_t n : m_numbers) {
    std::string v = std::to_string(n);
    // Pads to two characters: 3 is written as " 3", while 12 and -5 stay as they are. Longer
    // numbers are not cut.
    if (v.size() < 2) {
      v.insert(0, 2 - v.size(), ' ');
    }
    numbers += v + ' ';
  }
  numbers += "numbers ";
  return text->AppendLineText(numbers.c_str());
}

bool Kel_CFG_USR::SaveUsrCfg() {
  Kel_BLC_ASC text;
  if (!FormatLines(&text)) {
    return false;
  }
  Kel_FILE file;
  NameFile(&file);
  file.SetMode(FILE_MODE_OVERWRITE);
  return text.SaveFile(&file);
}

bool Kel_CFG_USR::GetEntry(int i, Kel_BLC** dst) const {
  return i >= 0 && i < kUserEntries && Kel_CFG_CopyNew(m_user[i], dst);
}

bool Kel_CFG_USR::ApplyEntryFolder(int i, Kel_FILE* file) const {
  // The range is tested before the array is indexed. The folder is set as stored, without the
  // working folder.
  return i >= 0 && i < kUserEntries && file != nullptr && file->SetFolder(&m_user[i]);
}

bool Kel_CFG_USR::SetPassword(const char* typed, std::size_t len) {
  if (typed == nullptr || len == 0) {
    m_settings[SET_PASSWORD].SetText("");
    return true;
  }
  // The hash is made in a local string, so a failure leaves the old password in force.
  std::string hash;
  if (!Kel_PWD::Hash(typed, len, hash)) {
    return false;
  }
  return m_settings[SET_PASSWORD].SetText(hash.c_str());
}

bool Kel_CFG_USR::PasswordMatches(const char* typed, std::size_t len) const {
  const Kel_BLC_STR& pw = m_settings[SET_PASSWORD];
  // The stored text may still be a plain one from an older file, as only FormatLines converts it;
  // it is passed on unchanged and Kel_PWD does the comparing.
  return Kel_PWD::Matches(pw.Text(), static_cast<std::size_t>(pw.Length()), typed, len);
}
