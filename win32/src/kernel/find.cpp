// File search: the folder is read once at FindFirstFileA, matched against the pattern and
// sorted as NTFS lists it (upper-case byte order, "." and ".." first).
#include "kernel/errors.h"
#include "kernel/files.h"
#include "kernel/handles.h"
#include "kernel/names.h"
#include "kernel/paths.h"
#include "kernel/wildcard.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace w32::kernel {

namespace {

// Runs a file search over a snapshot. FindFirstFileA splits its argument into folder and pattern,
// has Collect read, filter and sort the folder into a vector, and puts a Search that owns the
// vector into the handle table. FindNextFileA finds that object by its handle and copies out the
// next record, so later changes on disk do not show in a running search. The position belongs to
// the handle, not the thread, and moves under the mutex: threads sharing a handle each get
// different entries.
class Search : public KernelObject {
 public:
  explicit Search(std::vector<WIN32_FIND_DATAA> found) : found_(std::move(found)) {}

  // The next entry; false when all were given.
  bool Next(WIN32_FIND_DATAA& data) {
    std::lock_guard lock(mutex_);
    if (next_ >= found_.size()) {
      return false;
    }
    data = found_[next_++];
    return true;
  }

 private:
  std::mutex mutex_;
  std::vector<WIN32_FIND_DATAA> found_;
  std::size_t next_ = 0;
};

// A zero byte sorts before any byte a POSIX name can hold, so "." (one zero) comes first and ".."
// (two zeros) second. Other names compare in upper case: "b.txt" falls between "A.txt" and
// "C.txt".
std::string SortKey(const char* name) {
  std::string_view view = name;
  if (view == ".") {
    return std::string(1, '\0');
  }
  if (view == "..") {
    return std::string(2, '\0');
  }
  return UpperNameCp1252(view);
}

// The name must be shorter than MAX_PATH so that it fits cFileName with its terminator; Collect
// checks this. The modification time also stands in for the creation time.
void Fill(WIN32_FIND_DATAA& data, const std::string& name, const struct stat& st,
          const std::string& posix) {
  std::memset(&data, 0, sizeof data);
  data.dwFileAttributes = AttributesOf(st, posix);
  data.ftCreationTime = FileTimeOf(st.st_mtim);
  data.ftLastAccessTime = FileTimeOf(st.st_atim);
  data.ftLastWriteTime = FileTimeOf(st.st_mtim);
  ULONGLONG size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
  // A size of 0x100000005 gives high 1 and low 5.
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size);
  std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
}

// Reads the folder and keeps the entries whose CP1252 names match.
bool Collect(const ResolvedPath& folder, std::string_view pattern,
             std::vector<WIN32_FIND_DATAA>& found) {
  DIR* dir = opendir(folder.posix.c_str());
  if (dir == nullptr) {
    return FailFromErrno();
  }
  // A drive's root lists no "." and "..", as on Windows.
  bool root = folder.windows.size() == 3;
  // Reused for each entry. It holds the CP1252 form only after Utf8ToCp1252 has returned true, so
  // the length and pattern tests must follow the conversion.
  std::string name;
  while (dirent* entry = readdir(dir)) {
    std::string_view posixName = entry->d_name;
    bool dots = posixName == "." || posixName == "..";
    // Names with no CP1252 form cannot be given through the A functions: they are left out.
    if ((dots && root) || !Utf8ToCp1252(posixName, name) || name.size() >= MAX_PATH ||
        !MatchesPattern(pattern, name)) {
      continue;
    }
    std::string posix = JoinPosix(folder.posix, posixName);
    struct stat st;
    // stat describes the target of a symbolic link; lstat steps in when the target is missing, so
    // a dangling link is still listed. An entry deleted since readdir fails both and is skipped.
    if (stat(posix.c_str(), &st) != 0 && lstat(posix.c_str(), &st) != 0) {
      continue;
    }
    found.emplace_back();
    Fill(found.back(), name, st, posix);
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
    return SortKey(a.cFileName) < SortKey(b.cFileName);
  });
  return TRUE;
}

}  // namespace

}  // namespace w32::kernel

using namespace w32::kernel;

extern "C" HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (lpFileName == nullptr || lpFindFileData == nullptr) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string_view text = lpFileName;
  if (text.size() >= MAX_PATH) {
    Fail(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  // "C:\data\*.txt" splits into "C:\data\" and "*.txt". "C:*.txt" has no separator, so the colon
  // splits it into "C:" and "*.txt". A bare "*.txt" searches ".".
  std::size_t split = text.find_last_of("\\/");
  if (split == std::string_view::npos && text.size() >= 2 && text[1] == ':') {
    split = 1;
  }
  std::string folderText =
      split == std::string_view::npos ? "." : std::string(text.substr(0, split + 1));
  std::string_view pattern = split == std::string_view::npos ? text : text.substr(split + 1);
  // Reached by an empty argument, a path that ends in a separator, and a bare "C:".
  if (pattern.empty()) {
    Fail(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // The pattern must be a valid name apart from its wildcards: checked as the last
  // component of the whole path.
  ResolvedPath whole;
  ResolvedPath folder;
  if (!ResolvePath(lpFileName, whole, Wildcards::kInLastComponent) ||
      !ResolvePath(folderText.c_str(), folder)) {
    return INVALID_HANDLE_VALUE;
  }
  if (!folder.exists || !folder.isFolder) {
    Fail(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<WIN32_FIND_DATAA> found;
  if (!Collect(folder, pattern, found)) {
    return INVALID_HANDLE_VALUE;
  }
  if (found.empty()) {
    Fail(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_shared<Search>(std::move(found));
  // The list is not empty here, so this call cannot fail.
  search->Next(*lpFindFileData);
  HANDLE handle = AddHandle(std::move(search));
  SetLastError(NO_ERROR);
  return handle;
}

extern "C" BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  auto search = LookupHandleAs<Search>(hFindFile);
  if (!search) {
    return FALSE;
  }
  if (lpFindFileData == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // Once the entries run out, each further call fails the same way and leaves the caller's record
  // untouched.
  return search->Next(*lpFindFileData) ? TRUE : Fail(ERROR_NO_MORE_FILES);
}

extern "C" BOOL WINAPI FindClose(HANDLE hFindFile) {
  // The typed lookup comes first so that a handle of another kind is refused and stays in the
  // table. A FindNextFileA still running on another thread holds its own reference, which keeps
  // the Search alive until it returns.
  if (!LookupHandleAs<Search>(hFindFile)) {
    return FALSE;
  }
  return RemoveHandle(hFindFile) ? TRUE : FALSE;
}
