// File names and file access over the Win32 file functions. A path that does not fit the
// path buffer is refused, never cut, and whole files are replaced through a file beside them.
#include "base/Kel_FILE.h"

#include "base/Kel_BLC_View.h"

#include "base/Kel_MSG.h"

#include <atomic>
#include <string>
#include <string_view>

namespace {

// Raised before a write, save or deletion is tried, so failed attempts count too: a changed number
// means that a file may differ, not that it does. Relaxed order is enough because the number
// guards no other data.
std::atomic<std::uint32_t> g_changes{0};

void CountChange() {
  g_changes.fetch_add(1, std::memory_order_relaxed);
}

// The bytes written beside a file while it is being replaced.
constexpr std::string_view kScratchSuffix = ".~sv";

// The temporary copy supplies the terminator that a string_view may lack, and it keeps the bytes
// alive when text is a view into the very block being set.
void Put(Kel_BLC& block, std::string_view text) {
  block.SetText(std::string(text).c_str());
}

// Copies text into a buffer of size bytes, cut to fit and terminated; true when it fitted.
bool CopyPath(const std::string& text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) {
    return false;
  }
  // One byte is held back for the terminator: with size 4, "abc" fits whole, while "abcd" is
  // stored as "abc" and reported as not fitting.
  const std::size_t room = static_cast<std::size_t>(size) - 1;
  const std::size_t n = text.size() < room ? text.size() : room;
  text.copy(buffer, n);
  buffer[n] = '\0';
  return text.size() <= room;
}

// The drive, when set, and the folder as stored.
std::string DriveAndFolder(char drive, const std::string& folder) {
  std::string path;
  if (drive != 0) {
    path += drive;
    path += ':';
  }
  return path + folder;
}

// An empty extension adds no point. Drive C, folder "\DATA", name "LIST" and extension "TXT" give
// "C:\DATA\LIST.TXT"; with an empty folder the result is "C:LIST.TXT", which is relative to the
// current folder of that drive.
std::string JoinPath(char drive, const std::string& folder, const std::string& name,
                     const std::string& ext) {
  std::string leaf = name;
  if (!ext.empty()) {
    leaf += '.';
    leaf += ext;
  }
  return DriveAndFolder(drive, Kel_JoinPath(folder, leaf));
}

bool IsFolder(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, the folder bit too, so it must be ruled out before
  // that bit is tested.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::string Kel_JoinPath(std::string_view folder, std::string_view part) {
  std::string path(folder);
  if (!path.empty() && path.back() != '\\') {
    path += '\\';
  }
  path += part;
  return path;
}

std::uint32_t Kel_FILE_ChangeCount() {
  return g_changes.load(std::memory_order_relaxed);
}

Kel_FILE::Kel_FILE() {
  m_folder.Alloc(kPathSize);
  m_name.Alloc(257);
  m_ext.Alloc(4);
}

Kel_FILE::~Kel_FILE() {
  Close();
}

// Only the name parts are taken over; handle, mode, flags and words stay those of this object.
bool Kel_FILE::CopyName(const Kel_FILE* other) {
  if (other == nullptr) {
    return false;
  }
  if (other == this) {
    return true;
  }
  m_folder.CopyFrom(&other->m_folder);
  m_name.CopyFrom(&other->m_name);
  m_ext.CopyFrom(&other->m_ext);
  m_drive = other->m_drive;
  return true;
}

// --- Names ---

void Kel_FILE::Init(std::int16_t mode, std::int16_t flags) {
  m_mode = mode;
  m_flags = flags;
}

// Everything up to the last backslash becomes the folder, drive letter included:
// "C:\DATA\LIST.TXT" gives folder "C:\DATA\", name "LIST", extension "TXT" and leaves m_drive at
// 0. Only a colon after the last backslash, as in "C:LIST.TXT", sets m_drive. The text must not
// lie in this object's own folder or name block, because both are emptied before it is read.
bool Kel_FILE::SetPath(const char* text) {
  Put(m_folder, "");
  Put(m_name, "");
  m_drive = 0;
  m_words[0] = 0;
  m_words[1] = 0;
  if ((m_flags & FILE_FLAG_KEEP_EXT) == 0) {
    Put(m_ext, "");
  }
  if (text == nullptr) {
    return true;
  }
  const std::string_view path(text);
  const std::size_t slash = path.rfind('\\');
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  std::string folder;
  for (std::size_t j = 0; j < start; ++j) {
    if (path[j] != '"') {
      folder += path[j];
    }
  }
  std::string name;
  std::size_t point = std::string_view::npos;
  for (std::size_t j = start; j < path.size(); ++j) {
    const char c = path[j];
    if (c == ':') {
      // What was gathered so far was the drive letter, so it is dropped: for "C:LIST.TXT" the name
      // holds "C" at this point and starts again with "LIST".
      m_drive = j > 0 ? path[j - 1] : 0;
      folder.clear();
      name.clear();
      continue;
    }
    if (c == '.') {
      // A point in the first two places belongs to a leading ".." or ".\".
      const char next = j + 1 < path.size() ? path[j + 1] : '\0';
      if (j >= 2 || (next != '.' && next != '\\')) {
        point = j;
        break;
      }
    }
    name += c;
  }
  Put(m_folder, folder);
  if (point == std::string_view::npos) {
    // Without a point the outer blanks are trimmed and inner ones stay; a name of blanks only
    // becomes empty.
    const std::size_t first = name.find_first_not_of(' ');
    const std::size_t last = name.find_last_not_of(' ');
    Put(m_name, first == std::string::npos ? "" : name.substr(first, last - first + 1));
    return true;
  }
  // The name may be longer than its usual room: it is kept whole, and a path too long for
  // the path buffer is then refused by every access.
  Put(m_name, name);
  // The flag protects only an extension that is not empty. With "BAK" set, "LIST.TXT" gives
  // "LIST.BAK"; with none set, "TXT" is still taken.
  if ((m_flags & FILE_FLAG_KEEP_EXT) != 0 && BlockView(m_ext).size() > 0) {
    return true;
  }
  const std::string_view rest = path.substr(point + 1);
  // The extension stops at the next blank, point or slash, so "LIST.TXT /P" gives "TXT".
  Put(m_ext, rest.substr(0, rest.find_first_of(" ./")));
  return true;
}

// SetPath gets a copy of the text, so the block may be one of this object's own, which SetPath
// empties first.
bool Kel_FILE::SetPathBlock(const Kel_BLC* block) {
  if (block == nullptr) {
    return false;
  }
  // Taken whole: a text beyond the path size gives a path that every access refuses.
  return SetPath(Kel_BLC_String(*block).c_str());
}

// m_drive is not touched. DriveAndFolder puts it in front of whatever is stored here, so a folder
// text with its own drive letter needs m_drive to be 0.
bool Kel_FILE::SetFolder(const Kel_BLC* block) {
  if (block == nullptr) {
    return false;
  }
  Put(m_folder, BlockView(*block));
  return true;
}

bool Kel_FILE::SetFolderText(const char* text) {
  if (text == nullptr) {
    return false;
  }
  Put(m_folder, text);
  return true;
}

bool Kel_FILE::AddFolder(const Kel_BLC* block) {
  if (block == nullptr) {
    return false;
  }
  // Unlike a full path, a folder that already ends in a backslash gets another one.
  std::string folder = Kel_BLC_String(m_folder);
  const std::string_view sub = BlockView(*block);
  // The separator goes only between two parts that are both filled: an empty folder does not turn
  // into a path from the root, and an empty part changes nothing.
  if (!sub.empty() && !folder.empty()) {
    folder += '\\';
  }
  folder += sub;
  Put(m_folder, folder);
  return true;
}

// Takes the last part off the folder: "C:\DATA\SUB" gives "SUB" and leaves "C:\DATA". A folder
// ending in a backslash first gives an empty part and loses only that backslash. False means that
// the folder was already empty, so a loop can run until then.
bool Kel_FILE::PopFolder(Kel_BLC* out) {
  std::string folder = Kel_BLC_String(m_folder);
  if (folder.empty()) {
    if (out != nullptr) {
      Put(*out, "");
    }
    return false;
  }
  const std::size_t slash = folder.rfind('\\');
  const std::string part = slash == std::string::npos ? folder : folder.substr(slash + 1);
  if (out != nullptr) {
    Put(*out, part);
  }
  // A backslash in the first two places leaves nothing behind; otherwise "\\SRV" would leave a
  // lone backslash as the folder.
  Put(m_folder, (slash == std::string::npos || slash < 2) ? "" : folder.substr(0, slash));
  return true;
}

bool Kel_FILE::SetName(const Kel_BLC* block) {
  if (block == nullptr) {
    return false;
  }
  return m_name.AssignBaseName(block);
}

bool Kel_FILE::SetNameText(const char* text) {
  if (text == nullptr) {
    return false;
  }
  Kel_BLC_STR block(text);
  return SetName(&block);
}

// Splits at the last point, whereas SetPath splits at the first one it accepts. A text without a
// point keeps the extension set before.
bool Kel_FILE::SetNameAndExt(const Kel_BLC* block) {
  if (!SetName(block)) {
    return false;
  }
  const std::string_view text = BlockView(*block);
  const std::size_t point = text.rfind('.');
  if (point != std::string_view::npos) {
    Put(m_ext, text.substr(point + 1));
  }
  return true;
}

// The caller's block is changed as well: ".TXT" becomes "TXT" there and in m_ext. Only one leading
// point is removed.
bool Kel_FILE::SetExtBlock(Kel_BLC* block) {
  if (block == nullptr) {
    return false;
  }
  std::string text = Kel_BLC_String(*block);
  if (!text.empty() && text[0] == '.') {
    text.erase(0, 1);
    Put(*block, text);
  }
  Put(m_ext, text);
  return true;
}

bool Kel_FILE::SetExtension(const char* text) {
  if (text == nullptr) {
    Put(m_ext, "");
    return true;
  }
  Put(m_ext, text[0] == '.' ? text + 1 : text);
  return true;
}

// Works on the caller's block, where "LIST.TXT" becomes "TXT"; m_ext is changed only by a null
// block, which clears it.
bool Kel_FILE::KeepAfterLastDot(Kel_BLC* block) {
  if (block == nullptr) {
    Put(m_ext, "");
    return true;
  }
  const std::string text = Kel_BLC_String(*block);
  const std::size_t point = text.rfind('.');
  if (point != std::string::npos) {
    Put(*block, text.substr(point + 1));
  }
  return true;
}

// Only the extension is searched, so a pattern in the name alone gives false.
bool Kel_FILE::HasWildcard() const {
  return BlockView(m_ext).find_first_of("?*") != std::string_view::npos;
}

bool Kel_FILE::FullPath(char* buffer, int size) const {
  return CopyPath(
      JoinPath(m_drive, Kel_BLC_String(m_folder), Kel_BLC_String(m_name), Kel_BLC_String(m_ext)),
      buffer, size);
}

// The block is filled even when the result is false, then with the cut text, so test the result
// before using it as a path.
bool Kel_FILE::GetFullPath(Kel_BLC* block) const {
  if (block == nullptr) {
    return false;
  }
  char path[kPathSize];
  const bool whole = FullPath(path, kPathSize);
  block->SetText(path);
  return whole;
}

// The size is capped at kPathSize, so a larger buffer does not let a longer folder through.
// GetFolder has no such limit.
bool Kel_FILE::FolderPath(char* buffer, int size) const {
  return CopyPath(DriveAndFolder(m_drive, Kel_BLC_String(m_folder)), buffer,
                  size < kPathSize ? size : kPathSize);
}

bool Kel_FILE::GetFolder(Kel_BLC* block) const {
  if (block == nullptr) {
    return false;
  }
  Put(*block, DriveAndFolder(m_drive, Kel_BLC_String(m_folder)));
  return true;
}

// With an empty extension the pattern is a plain "*" without a point; WildcardPathAll always ends
// in "*.*".
bool Kel_FILE::WildcardPath(char* buffer, int size) const {
  return CopyPath(JoinPath(m_drive, Kel_BLC_String(m_folder), "*", Kel_BLC_String(m_ext)), buffer,
                  size);
}

bool Kel_FILE::WildcardPathAll(char* buffer, int size) const {
  return CopyPath(JoinPath(m_drive, Kel_BLC_String(m_folder), "*", "*"), buffer, size);
}

// --- Access ---

bool Kel_FILE::PathForAccess(char* buffer, std::int16_t message) const {
  if (FullPath(buffer, kPathSize)) {
    return true;
  }
  if (message != 0) {
    Kel_ShowSysError(message, buffer);
  }
  return false;
}

bool Kel_FILE::OpenHandle(DWORD access, DWORD disposition, DWORD attributes, std::int16_t message) {
  Close();
  char path[kPathSize];
  if (!PathForAccess(path, message)) {
    return false;
  }
  // Counted before the call because CREATE_ALWAYS empties the file on opening, before any Write.
  if ((access & GENERIC_WRITE) != 0) {
    CountChange();
  }
  // While this handle is open others may read the file, but their attempts to open it for writing
  // or deletion fail.
  HANDLE handle =
      CreateFileA(path, access, FILE_SHARE_READ, nullptr, disposition, attributes, nullptr);
  // The class marks "no file" by null, but CreateFileA reports failure as INVALID_HANDLE_VALUE; if
  // that were stored, IsOpen would return true.
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
    if (message != 0) {
      Kel_ShowSysError(message, path);
    }
    return false;
  }
  m_handle = handle;
  return true;
}

bool Kel_FILE::OpenRead(bool message) {
  return OpenHandle(GENERIC_READ, OPEN_EXISTING, 0, message ? MSG_FILE_NOT_OPENED : 0);
}

// Replaces an existing file whatever the write mode says; OpenWrite is the call that honours the
// mode.
bool Kel_FILE::Create() {
  return OpenHandle(GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, MSG_FILE_NOT_CREATED);
}

bool Kel_FILE::OpenWrite() {
  if (Exists()) {
    if (m_mode == FILE_MODE_NEVER) {
      return false;
    }
    // Every mode other than overwrite and never leads to the question, including the initial 0.
    if (m_mode != FILE_MODE_OVERWRITE) {
      char path[kPathSize];
      FullPath(path, kPathSize);
      if (!Kel_AskSysQuestion(MSG_FILE_OVERWRITE, path)) {
        return false;
      }
    }
    return Create();
  }
  // Nobody was asked about a file that appears meanwhile, so only overwrite mode replaces it.
  const DWORD disposition = m_mode == FILE_MODE_OVERWRITE ? CREATE_ALWAYS : CREATE_NEW;
  return OpenHandle(GENERIC_WRITE, disposition, FILE_ATTRIBUTE_ARCHIVE, MSG_FILE_NOT_CREATED);
}

void Kel_FILE::Close() {
  if (m_handle != nullptr) {
    CloseHandle(m_handle);
    m_handle = nullptr;
  }
}

bool Kel_FILE::QuerySize(DWORD* size) const {
  if (m_handle == nullptr || size == nullptr) {
    return false;
  }
  DWORD high = 0;
  const DWORD low = GetFileSize(m_handle, &high);
  // Whole files are read in one transfer, so anything from 4 GiB on counts as a failure.
  if (low == INVALID_FILE_SIZE || high != 0) {
    return false;
  }
  *size = low;
  return true;
}

// Gives 0 both for an empty file and for a failure; QuerySize tells the two apart.
DWORD Kel_FILE::Size() const {
  DWORD size = 0;
  return QuerySize(&size) ? size : 0;
}

// All n bytes or failure: a read cut short by the end of the file returns false, although the
// buffer and the file position have changed.
bool Kel_FILE::Read(void* buffer, DWORD n) {
  if (m_handle == nullptr || (buffer == nullptr && n > 0)) {
    return false;
  }
  DWORD done = 0;
  return ReadFile(m_handle, buffer, n, &done, nullptr) != 0 && done == n;
}

bool Kel_FILE::Write(const void* buffer, DWORD n) {
  if (m_handle == nullptr || (buffer == nullptr && n > 0)) {
    return false;
  }
  DWORD done = 0;
  return WriteFile(m_handle, buffer, n, &done, nullptr) != 0 && done == n;
}

// Close the file first: a handle from OpenHandle does not share deletion, so the call would fail.
bool Kel_FILE::Delete() {
  char path[kPathSize];
  if (!PathForAccess(path, MSG_FILE_NOT_OPENED)) {
    return false;
  }
  CountChange();
  return DeleteFileA(path) != 0;
}

bool Kel_FILE::DeleteAsk() {
  char path[kPathSize];
  if (!PathForAccess(path, MSG_FILE_NOT_OPENED)) {
    return false;
  }
  return Kel_AskSysQuestion(MSG_FILE_DELETE, path) && Delete();
}

// Also refreshes m_attributes, which is 0 whenever the result is false. A folder of that name does
// not count as a file.
bool Kel_FILE::Exists() {
  m_attributes = 0;
  char path[kPathSize];
  if (!FullPath(path, kPathSize)) {
    return false;
  }
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  m_attributes = attributes;
  return true;
}

bool Kel_FILE::FolderExists() const {
  char path[kPathSize];
  if (!FolderPath(path, kPathSize)) {
    return false;
  }
  // No folder names the current folder, which is there.
  return path[0] == '\0' || IsFolder(path);
}

bool Kel_FILE::RootExists() const {
  const char root[4] = {m_drive, ':', '\\', '\0'};
  // Without a drive the root of the current drive is tested.
  return IsFolder(m_drive != 0 ? root : "\\");
}

// Without ask a missing folder is only reported, not created.
bool Kel_FILE::EnsureFolder(bool ask) {
  if (FolderExists()) {
    return true;
  }
  char path[kPathSize];
  if (!ask || !FolderPath(path, kPathSize)) {
    return false;
  }
  return Kel_AskSysQuestion(MSG_FOLDER_CREATE, path) && CreateFolderChain();
}

bool Kel_FILE::EnsureSubFolder(const Kel_BLC* block, bool ask) {
  if (block == nullptr || BlockView(*block).empty()) {
    return true;
  }
  // EnsureFolder works on m_folder, so the part is added there for the call and the old text is
  // put back whatever the result.
  const std::string saved = Kel_BLC_String(m_folder);
  AddFolder(block);
  const bool result = EnsureFolder(ask);
  Put(m_folder, saved);
  return result;
}

bool Kel_FILE::CreateFolderChain() {
  char path[kPathSize];
  if (!FolderPath(path, kPathSize)) {
    return false;
  }
  // This is enough when only the last level is missing. It also fails when the folder exists; the
  // walk below then finds each level present and returns true.
  if (CreateDirectoryA(path, nullptr) != 0) {
    return true;
  }
  if (!RootExists()) {
    return false;
  }
  const std::string text(path);
  const bool hasDrive = m_drive != 0 || (text.size() > 1 && text[1] == ':');
  // Skips the root, which cannot be created. In "C:\A\B" the backslash at 2 is passed over and
  // "C:\A\" is the first level; in "\A\B" the one at 0 is passed over.
  const std::size_t start = hasDrive ? 3 : 1;
  // The second look covers a folder that another program creates between the first look and the
  // failed creation.
  auto makeLevel = [](const std::string& level) {
    return IsFolder(level.c_str()) || CreateDirectoryA(level.c_str(), nullptr) != 0 ||
           IsFolder(level.c_str());
  };
  for (std::size_t k = start; k < text.size(); ++k) {
    if (text[k] == '\\' && !makeLevel(text.substr(0, k + 1))) {
      return false;
    }
  }
  // The loop makes a level only at a backslash, so a last part without one is still to be made.
  if (!text.empty() && text.back() != '\\' && !makeLevel(text)) {
    return false;
  }
  return true;
}

bool Kel_FILE::CopyTo(Kel_FILE* destination) {
  if (destination == nullptr || destination == this) {
    return false;
  }
  // The source is read whole before the destination is touched, so a missing, empty or
  // unreadable source leaves the destination as it was.
  if (!Exists()) {
    return false;
  }
  Kel_BLC_STR content;
  if (!ReadWhole(&content, 0, 0, true) || BlockView(content).empty()) {
    return false;
  }
  if (!destination->EnsureFolder(false)) {
    return false;
  }
  const std::string_view bytes = BlockView(content);
  // The destination's own write mode applies here, so the user may be asked or the copy refused.
  return destination->SaveBytes(reinterpret_cast<const BYTE*>(bytes.data()),
                                static_cast<DWORD>(bytes.size()));
}

bool Kel_FILE::ReadWhole(Kel_BLC* target, DWORD max, int padding, bool message) {
  if (target == nullptr || padding < 0) {
    return false;
  }
  if (!OpenRead(message)) {
    return false;
  }
  DWORD size = 0;
  bool ok = QuerySize(&size);
  if (ok && max > 1 && size > max) {
    size = max;
  }
  // The block counts in signed 32 bits and keeps a byte for its terminator.
  ok = ok && size <= static_cast<DWORD>(0x7FFFFFF0 - padding);
  // Used only while ok holds. With 10 bytes and a padding of 2, total is 12, 13 bytes are
  // requested, and places 10 and 11 are set to zero.
  const std::int32_t total = static_cast<std::int32_t>(size) + padding;
  ok = ok && target->Alloc(total + 1) && target->Capacity() > total;
  ok = ok && Read(target->Data(), size);
  if (ok) {
    for (std::int32_t i = static_cast<std::int32_t>(size); i < total; ++i) {
      target->Data()[i] = 0;
    }
    ok = target->SetLen(total);
    target->SetPos(0);
  }
  if (!ok) {
    // A failed read may have left part of the bytes, so the block is emptied.
    target->Alloc(0);
  }
  Close();
  return ok;
}

bool Kel_FILE::SaveBytes(const BYTE* data, DWORD n) {
  if (data == nullptr && n > 0) {
    return false;
  }
  char path[kPathSize];
  if (!PathForAccess(path, MSG_FILE_NOT_CREATED)) {
    return false;
  }
  // The scratch file lies in the same folder, so the rename stays on one volume. Its suffix takes
  // 4 characters, which limits path to 1260.
  const std::string scratch = std::string(path) + std::string(kScratchSuffix);
  if (scratch.size() >= static_cast<std::size_t>(kPathSize)) {
    Kel_ShowSysError(MSG_FILE_NOT_CREATED, path);
    return false;
  }
  const bool existed = Exists();
  if (existed && m_mode == FILE_MODE_NEVER) {
    return false;
  }
  if (existed && m_mode != FILE_MODE_OVERWRITE && !Kel_AskSysQuestion(MSG_FILE_OVERWRITE, path)) {
    return false;
  }
  CountChange();
  // CREATE_ALWAYS also takes over a scratch file left behind by an interrupted save.
  HANDLE handle = CreateFileA(scratch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
    Kel_ShowSysError(MSG_FILE_NOT_CREATED, path);
    return false;
  }
  DWORD done = 0;
  bool ok = n == 0 || (WriteFile(handle, data, n, &done, nullptr) != 0 && done == n);
  // Flushed before the rename, so that the old file is not given up for bytes that are still only
  // in the cache.
  ok = ok && FlushFileBuffers(handle) != 0;
  // CloseHandle stands first so that it runs even after a failed write; an open handle would block
  // both the rename and the deletion below.
  ok = CloseHandle(handle) != 0 && ok;
  // Only a file the user agreed to lose, or overwrite mode, may be replaced; in every other
  // case a file that appeared meanwhile makes the rename fail.
  DWORD moveFlags = MOVEFILE_WRITE_THROUGH;
  if (existed || m_mode == FILE_MODE_OVERWRITE) {
    moveFlags |= MOVEFILE_REPLACE_EXISTING;
  }
  ok = ok && MoveFileExA(scratch.c_str(), path, moveFlags) != 0;
  if (!ok) {
    DeleteFileA(scratch.c_str());
    Kel_ShowSysError(MSG_FILE_NOT_CREATED, path);
    return false;
  }
  return true;
}
