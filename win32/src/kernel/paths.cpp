// Path resolution and the layer's own current folder (the process's real one is never
// changed, so threads that set the same folder do not disturb each other).
#include "kernel/paths.h"

#include "kernel/errors.h"
#include "kernel/folder_index.h"
#include "kernel/names.h"
#include "kernel/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

namespace w32::kernel {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char UpperDrive(char c) {
  return static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
}

struct CurrentFolderState {
  std::mutex mutex;
  std::string folder;  // Windows form, "C:\" or "C:\dir" without a trailing backslash
};

CurrentFolderState& Current() {
  static CurrentFolderState state;
  return state;
}

std::string CurrentFolder() {
  CurrentFolderState& state = Current();
  std::lock_guard lock(state.mutex);
  if (state.folder.empty()) {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) != nullptr) {
      state.folder = WindowsPathOfPosix(buffer);
    }
    if (state.folder.empty()) {
      state.folder = "C:\\";
    }
  }
  return state.folder;
}

void SetCurrentFolder(const std::string& folder) {
  CurrentFolderState& state = Current();
  std::lock_guard lock(state.mutex);
  state.folder = folder;
}

// Splits `text` at separators onto `parts`, applying "." and "..".
void AppendComponents(std::string_view text, std::vector<std::string>& parts) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = i;
    while (end < text.size() && !IsSeparator(text[end])) {
      ++end;
    }
    std::string_view part = text.substr(i, end - i);
    if (part == "..") {
      if (!parts.empty()) {
        parts.pop_back();
      }
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    i = end + 1;
  }
}

bool ValidComponent(const std::string& part, bool wildcardsAllowed) {
  for (char ch : part) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || c == ':') {
      return false;
    }
    if ((c == '*' || c == '?') && !wildcardsAllowed) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ResolvePath(const char* path, ResolvedPath& out, Wildcards wildcards) {
  out = ResolvedPath{};
  if (path == nullptr || *path == '\0') {
    return Fail(ERROR_PATH_NOT_FOUND);
  }
  std::string_view text = path;
  if (text.size() >= MAX_PATH) {
    return Fail(ERROR_FILENAME_EXCED_RANGE);
  }
  if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) {
    return Fail(ERROR_BAD_NETPATH);
  }
  std::string current = CurrentFolder();
  char drive = current[0];
  std::vector<std::string> parts;
  if (text.size() >= 2 && text[1] == ':' && IsDriveLetter(text[0])) {
    bool sameDrive = UpperDrive(text[0]) == UpperDrive(drive);
    drive = UpperDrive(text[0]);
    text.remove_prefix(2);
    // "X:name" is relative to the current folder only on the current drive; other drives
    // keep no folder of their own here and start at their root.
    if (sameDrive && (text.empty() || !IsSeparator(text[0]))) {
      AppendComponents(std::string_view(current).substr(3), parts);
    }
  } else if (!IsSeparator(text[0])) {
    AppendComponents(std::string_view(current).substr(3), parts);
  }
  out.trailingSeparator = !text.empty() && IsSeparator(text.back());
  AppendComponents(text, parts);

  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    if (last && wildcards == Wildcards::kRefused) {
      // Windows drops trailing dots and blanks of the last component ("NAME." is "NAME").
      std::string& part = parts[i];
      std::size_t keep = part.find_last_not_of(". ");
      if (keep != std::string::npos) {
        part.erase(keep + 1);
      }
    }
    if (!ValidComponent(parts[i], last && wildcards == Wildcards::kInLastComponent)) {
      return Fail(ERROR_INVALID_NAME);
    }
  }

  out.windows = std::string(1, drive) + ":\\";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    out.windows += (i == 0 ? "" : "\\") + parts[i];
  }
  if (out.windows.size() >= MAX_PATH) {
    return Fail(ERROR_FILENAME_EXCED_RANGE);
  }

  // A program names a file the same way each time, so the path as given is tried whole, then
  // its folder; only where both are missing is each component found on its own: the exact
  // name first, the folder's index for a name in another case (or none).
  std::string posix = DriveRoot(drive);
  std::string exact = posix;
  std::size_t folderLength = exact.size();
  for (const std::string& part : parts) {
    folderLength = exact.size();
    exact = JoinPosix(exact, Cp1252ToUtf8(part));
  }
  std::size_t resolved = 0;
  struct stat st;
  bool entryExists = false;
  bool exactMissing = false;  // the next component's exact name is known to be missing
  if (!parts.empty() && stat(exact.c_str(), &st) == 0) {
    posix = std::move(exact);
    resolved = parts.size();
    entryExists = true;
  } else if (parts.size() >= 2 && stat(exact.substr(0, folderLength).c_str(), &st) == 0 &&
             S_ISDIR(st.st_mode)) {
    posix = exact.substr(0, folderLength);
    resolved = parts.size() - 1;
    entryExists = true;
    exactMissing = true;
  } else {
    entryExists = stat(posix.c_str(), &st) == 0;
  }
  bool folderSoFar = entryExists && S_ISDIR(st.st_mode);
  while (resolved < parts.size() && folderSoFar) {
    struct stat folderStat = st;
    std::string name = Cp1252ToUtf8(parts[resolved]);
    std::string next = JoinPosix(posix, name);
    entryExists = !exactMissing && stat(next.c_str(), &st) == 0;
    exactMissing = false;
    if (!entryExists) {
      std::string found;
      if (!FindNameIgnoringCase(posix, folderStat, parts[resolved], name, found)) {
        break;
      }
      next = JoinPosix(posix, found);
      entryExists = stat(next.c_str(), &st) == 0;  // false for a dangling link
    }
    posix = std::move(next);
    ++resolved;
    folderSoFar = entryExists && S_ISDIR(st.st_mode);
  }
  bool all = resolved == parts.size();
  out.exists = all && entryExists;
  out.isFolder = out.exists && folderSoFar;
  if (out.exists) {
    out.status = st;
  }
  out.parentExists = !parts.empty() && (all || (resolved + 1 == parts.size() && folderSoFar));
  for (std::size_t i = resolved; i < parts.size(); ++i) {
    posix = JoinPosix(posix, Cp1252ToUtf8(parts[i]));
  }
  out.posix = posix;
  out.lastName = parts.empty() ? std::string() : parts.back();
  return TRUE;
}

std::string JoinPosix(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') {
    path += '/';
  }
  path += name;
  return path;
}

DWORD MissingError(const ResolvedPath& path) {
  return path.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

std::string WindowsPathOfPosix(const std::string& posixPath) {
  static constexpr char kOrder[] = "CDEFGHIJKLMNOPQRSTUVWXYZAB";
  char best = 0;
  std::size_t bestLength = 0;
  for (const char* d = kOrder; *d != '\0'; ++d) {
    std::string root = DriveRoot(*d);
    bool holds = root == "/" || posixPath == root || posixPath.starts_with(root + "/");
    if (holds && (best == 0 || root.size() > bestLength)) {
      best = *d;
      bestLength = root.size();
    }
  }
  if (best == 0 || posixPath.empty() || posixPath[0] != '/') {
    return {};
  }
  std::vector<std::string> parts;
  AppendComponents(std::string_view(posixPath).substr(bestLength == 1 ? 0 : bestLength), parts);
  std::string windows = std::string(1, best) + ":\\";
  std::string cp1252;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!Utf8ToCp1252(parts[i], cp1252)) {
      return {};
    }
    windows += (i == 0 ? "" : "\\") + cp1252;
  }
  return windows;
}

}  // namespace w32::kernel

using namespace w32::kernel;

extern "C" DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  std::string folder = CurrentFolder();
  if (lpBuffer == nullptr || nBufferLength <= folder.size()) {
    return static_cast<DWORD>(folder.size() + 1);
  }
  std::memcpy(lpBuffer, folder.c_str(), folder.size() + 1);
  return static_cast<DWORD>(folder.size());
}

extern "C" BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
  ResolvedPath path;
  if (!ResolvePath(lpPathName, path)) {
    return FALSE;
  }
  if (!path.exists) {
    return Fail(MissingError(path));
  }
  if (!path.isFolder) {
    return Fail(ERROR_DIRECTORY);
  }
  // Room is kept for the backslash that Windows appends when it stores the folder.
  if (path.windows.size() + 1 >= MAX_PATH) {
    return Fail(ERROR_FILENAME_EXCED_RANGE);
  }
  SetCurrentFolder(path.windows);
  return TRUE;
}
