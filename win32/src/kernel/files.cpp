// Files over POSIX descriptors: CreateFileA with Windows dispositions and share modes, and
// the name operations (delete, move, attributes, folders).
#include "kernel/files.h"

#include "kernel/errors.h"
#include "kernel/handles.h"
#include "kernel/names.h"
#include "kernel/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

namespace w32::kernel {

// Implements Windows file calls on POSIX descriptors. Names first become a ResolvedPath, whose
// recorded status drives the existence, folder and read-only checks; CreateFileA then opens a
// descriptor, wraps it in a FileObject and registers it before handing out a handle. Registration
// fills one table of open files, shared by the whole process, which later opens, deletes and moves
// consult for share conflicts. Closing a handle's object removes its entry. Failures record a
// Windows error code before returning.
DWORD AttributesOf(const struct stat& st, const std::string& posix) {
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if ((st.st_mode & 0222) == 0 || access(posix.c_str(), W_OK) != 0) {
    attributes |= FILE_ATTRIBUTE_READONLY;
  }
  return attributes;
}

// Counts 100 ns units: one second and 250 ns after the Unix epoch adds 10,000,002 ticks to the
// epoch constant.
FILETIME FileTimeOf(const struct timespec& time) {
  constexpr LONGLONG kUnixEpoch = 116444736000000000LL;  // 1970-01-01 in 100 ns since 1601
  LONGLONG ticks =
      static_cast<LONGLONG>(time.tv_sec) * 10000000LL + time.tv_nsec / 100 + kUnixEpoch;
  // A time before 1601 would be negative and turn into a huge unsigned value, so it is held at 0.
  if (ticks < 0) {
    ticks = 0;
  }
  FILETIME result;
  result.dwLowDateTime = static_cast<DWORD>(static_cast<ULONGLONG>(ticks));
  result.dwHighDateTime = static_cast<DWORD>(static_cast<ULONGLONG>(ticks) >> 32);
  return result;
}

namespace {

// Open files by identity, so that share modes hold between handles of this process.
struct OpenFile {
  // Device and inode together identify a file, so two paths to the same file share its
  // restrictions.
  dev_t device;
  ino_t inode;
  DWORD access;
  DWORD share;
  // The FileObject that made the entry; only its address is compared, to find the entry again in
  // Close.
  const void* owner;
};

// The mutex guards the list, and must stay held from a share check to the insertion that depends
// on it.
struct ShareTable {
  std::mutex mutex;
  std::vector<OpenFile> files;
};

ShareTable& Shares() {
  static ShareTable table;
  return table;
}

bool SameFile(const OpenFile& open, const struct stat& st) {
  return open.device == st.st_dev && open.inode == st.st_ino;
}

// Whether a new open with `access` and `share` agrees with every open of the file.
bool SharingAllowsLocked(const struct stat& st, DWORD access, DWORD share) {
  // The caller must already hold the table's mutex.
  for (const OpenFile& open : Shares().files) {
    if (!SameFile(open, st)) {
      continue;
    }
    // Agreement is needed both ways. If the file is open for reading and shares only reading, a
    // new open for writing is refused; so is a new open for reading that shares nothing, because
    // the existing reader would break its terms.
    bool refused = ((access & GENERIC_READ) && !(open.share & FILE_SHARE_READ)) ||
                   ((access & GENERIC_WRITE) && !(open.share & FILE_SHARE_WRITE)) ||
                   ((open.access & GENERIC_READ) && !(share & FILE_SHARE_READ)) ||
                   ((open.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE));
    if (refused) {
      return false;
    }
  }
  return true;
}

// Whether every open of the file allows it to be deleted or renamed.
bool DeleteAllowed(const struct stat& st) {
  ShareTable& table = Shares();
  // Takes the mutex itself, so it must not be called while the table is locked.
  std::lock_guard lock(table.mutex);
  for (const OpenFile& open : table.files) {
    if (SameFile(open, st) && !(open.share & FILE_SHARE_DELETE)) {
      return false;
    }
  }
  return true;
}

// Owns the descriptor until the last reference goes, while Close only ends its part in share
// checks. A file can therefore stop blocking others before its descriptor is closed.
class FileObject : public KernelObject {
 public:
  FileObject(int fd, DWORD access) : fd_(fd), access_(access) {}
  ~FileObject() override { ::close(fd_); }

  BOOL Read(void* buffer, DWORD count, DWORD* done) override {
    // Checked here because a handle opened without any access still has a readable descriptor.
    if (!(access_ & GENERIC_READ)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    auto* bytes = static_cast<char*>(buffer);
    // One read may return less than asked, so it repeats until the count is met or the file ends.
    // The caller must set *done to 0 first, as the loop counts on from it.
    while (*done < count) {
      ssize_t n = ::read(fd_, bytes + *done, count - *done);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n < 0) {
        return FailFromErrno();
      }
      if (n == 0) {
        break;  // end of file: success with what came
      }
      *done += static_cast<DWORD>(n);
    }
    return TRUE;
  }

  BOOL Write(const void* buffer, DWORD count, DWORD* done) override {
    // The descriptor can be writable when the handle is not: CREATE_ALWAYS with only GENERIC_READ
    // opens an existing file for both, in order to empty it.
    if (!(access_ & GENERIC_WRITE)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    const auto* bytes = static_cast<const char*>(buffer);
    while (*done < count) {
      ssize_t n = ::write(fd_, bytes + *done, count - *done);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      // A write that makes no progress is reported as a full disk; repeating it could loop
      // forever.
      if (n <= 0) {
        return n == 0 ? Fail(ERROR_DISK_FULL) : FailFromErrno();
      }
      *done += static_cast<DWORD>(n);
    }
    return TRUE;
  }

  BOOL Flush() override {
    if (!(access_ & GENERIC_WRITE)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    return ::fsync(fd_) == 0 ? TRUE : FailFromErrno();
  }

  // In a 100-byte file, FILE_END with distance -30 gives 70, and -101 fails with
  // ERROR_NEGATIVE_SEEK. Any method other than FILE_CURRENT and FILE_END counts from the start.
  BOOL Seek(LONGLONG distance, DWORD method, ULONGLONG* position) override {
    // The base is taken without moving, so a refused seek leaves the pointer where it was.
    off_t base = 0;
    if (method == FILE_CURRENT) {
      base = ::lseek(fd_, 0, SEEK_CUR);
    } else if (method == FILE_END) {
      struct stat st;
      base = ::fstat(fd_, &st) == 0 ? st.st_size : -1;
    }
    // Both ways of finding the base signal failure with -1 and leave the cause in errno.
    if (base < 0) {
      return FailFromErrno();
    }
    if (distance < 0 && -distance > base) {
      return Fail(ERROR_NEGATIVE_SEEK);
    }
    off_t target = ::lseek(fd_, base + distance, SEEK_SET);
    if (target < 0) {
      return FailFromErrno();
    }
    *position = static_cast<ULONGLONG>(target);
    return TRUE;
  }

  BOOL Truncate() override {
    if (!(access_ & GENERIC_WRITE)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    // The current pointer becomes the file's length: at 100, a 40-byte file grows to 100 with
    // zeros. The pointer itself does not move.
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(fd_, at) != 0) {
      return FailFromErrno();
    }
    return TRUE;
  }

  BOOL Size(ULONGLONG* size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      return FailFromErrno();
    }
    *size = static_cast<ULONGLONG>(st.st_size);
    return TRUE;
  }

  // Matching by owner leaves entries of other handles to the same file in place, and does nothing
  // if registration never succeeded.
  BOOL Close() override {
    ShareTable& table = Shares();
    std::lock_guard lock(table.mutex);
    std::erase_if(table.files, [this](const OpenFile& open) { return open.owner == this; });
    return TRUE;
  }

  // Takes part in share checks from now on; false (the file refused) when an open of the
  // same file does not agree. `truncate` empties the file once the check has passed.
  bool Register(DWORD share, bool truncate) {
    struct stat st;
    // Asks the open descriptor, so the entry describes the file really opened even if the name has
    // since come to mean another.
    if (::fstat(fd_, &st) != 0) {
      return FailFromErrno();
    }
    ShareTable& table = Shares();
    // Check and insertion happen under one lock, so two conflicting opens cannot both pass.
    std::lock_guard lock(table.mutex);
    if (!SharingAllowsLocked(st, access_, share)) {
      return Fail(ERROR_SHARING_VIOLATION);
    }
    // Emptying waits until here because O_TRUNC would destroy the contents even when the open is
    // then refused for sharing.
    if (truncate && ::ftruncate(fd_, 0) != 0) {
      return FailFromErrno();
    }
    table.files.push_back({st.st_dev, st.st_ino, access_, share, this});
    return true;
  }

 private:
  int fd_;
  DWORD access_;
};

// A missing entry is never read-only.
bool IsReadOnly(const ResolvedPath& path) {
  return path.exists && (AttributesOf(path.status, path.posix) & FILE_ATTRIBUTE_READONLY);
}

// Resolves a path that must name an existing entry; a trailing separator demands a folder.
bool ResolveExisting(const char* name, ResolvedPath& path) {
  if (!ResolvePath(name, path)) {
    return false;
  }
  // ResolvePath can succeed for a name that does not exist yet, which creating calls rely on, so
  // existence is tested separately.
  if (!path.exists) {
    return Fail(MissingError(path));
  }
  if (path.trailingSeparator && !path.isFolder) {
    return Fail(ERROR_INVALID_NAME);
  }
  return true;
}

// /a/b gives /a; /a gives the root, as does a path without a slash.
std::string ParentOf(const std::string& posix) {
  auto slash = posix.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : posix.substr(0, slash);
}

// Flushes the folder's entries, so that a rename in it reaches the disk. It is best effort:
// failures are not reported.
void SyncFolder(const std::string& posix) {
  int fd = ::open(posix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

HANDLE OpenFileHandle(const ResolvedPath& path, DWORD access, DWORD share, DWORD disposition,
                      DWORD attributes) {
  // Folders cannot be opened as files, whatever access is asked for.
  if (path.exists && path.isFolder) {
    Fail(disposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (path.trailingSeparator) {
    Fail(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  bool truncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  // Emptying an existing file needs a writable descriptor even if the caller asked only to read. A
  // new file is empty already, so there the requested access decides alone.
  bool writeFd = (access & GENERIC_WRITE) || (path.exists && truncate);
  int flags = O_CLOEXEC | (writeFd ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY);
  int fd = -1;
  if (path.exists) {
    if (disposition == CREATE_NEW) {
      Fail(ERROR_FILE_EXISTS);
      return INVALID_HANDLE_VALUE;
    }
    // A read-only file is refused for writing even where the owner or root could write it.
    if (writeFd && IsReadOnly(path)) {
      Fail(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    fd = ::open(path.posix.c_str(), flags);
  } else {
    if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
      Fail(MissingError(path));
      return INVALID_HANDLE_VALUE;
    }
    if (!path.parentExists) {
      Fail(ERROR_PATH_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    // The mode governs later opens, so the creator of a read-only file can still write through
    // this descriptor. The umask may remove further bits.
    mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    // O_EXCL makes the open fail if the file appeared after the path was resolved, instead of
    // opening it without the checks above.
    fd = ::open(path.posix.c_str(), flags | O_CREAT | O_EXCL, mode);
  }
  if (fd < 0) {
    FailFromErrno();
    return INVALID_HANDLE_VALUE;
  }
  // The object owns the descriptor from here on, so the early return below closes it too.
  auto file = std::make_shared<FileObject>(fd, access);
  if (!file->Register(share, path.exists && truncate)) {
    return INVALID_HANDLE_VALUE;
  }
  bool existed = path.exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  HANDLE handle = AddHandle(std::move(file));
  // Set last so that no earlier step can overwrite it. ERROR_ALREADY_EXISTS here goes with a valid
  // handle and tells the caller that the file was there before.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : NO_ERROR);
  return handle;
}

}  // namespace

}  // namespace w32::kernel

using namespace w32::kernel;

extern "C" HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE) {
  // Truncating without write access is refused at once, before any name is looked up.
  if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING ||
      (dwCreationDisposition == TRUNCATE_EXISTING && !(dwDesiredAccess & GENERIC_WRITE))) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (lpFileName != nullptr) {
    std::string_view name = lpFileName;
    bool deviceSpace = name.starts_with("\\\\.\\");
    if (deviceSpace) {
      name.remove_prefix(4);
    }
    DeviceOpen device =
        OpenDevice(name, dwDesiredAccess, dwShareMode, dwCreationDisposition, dwFlagsAndAttributes);
    if (device.claimed) {
      // Claimed but without an object means the device exists and the open failed, so the name
      // must not be tried as a file.
      if (!device.object) {
        return INVALID_HANDLE_VALUE;
      }
      HANDLE handle = AddHandle(std::move(device.object));
      SetLastError(NO_ERROR);
      return handle;
    }
    // A name in the device space never falls back to an ordinary file.
    if (deviceSpace) {
      Fail(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  }
  ResolvedPath path;
  if (!ResolvePath(lpFileName, path)) {
    return INVALID_HANDLE_VALUE;
  }
  return OpenFileHandle(path, dwDesiredAccess, dwShareMode, dwCreationDisposition,
                        dwFlagsAndAttributes);
}

extern "C" BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  ResolvedPath path;
  if (!ResolveExisting(lpFileName, path)) {
    return FALSE;
  }
  // unlink depends on the folder's permissions and not the file's, so read-only files have to be
  // refused explicitly.
  if (path.isFolder || IsReadOnly(path)) {
    return Fail(ERROR_ACCESS_DENIED);
  }
  // POSIX would remove a file that is still open; this keeps the Windows rule that every open must
  // share deletion.
  if (!DeleteAllowed(path.status)) {
    return Fail(ERROR_SHARING_VIOLATION);
  }
  return ::unlink(path.posix.c_str()) == 0 ? TRUE : FailFromErrno();
}

extern "C" BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  ResolvedPath from;
  ResolvedPath to;
  if (!ResolveExisting(lpExistingFileName, from) || !ResolvePath(lpNewFileName, to)) {
    return FALSE;
  }
  // The move does not create missing folders.
  if (!to.exists && !to.parentExists) {
    return Fail(ERROR_PATH_NOT_FOUND);
  }
  std::string target = to.posix;
  if (to.exists && to.status.st_dev == from.status.st_dev &&
      to.status.st_ino == from.status.st_ino) {
    // The same entry under another case: a rename to the case given.
    target = JoinPosix(ParentOf(to.posix), Cp1252ToUtf8(to.lastName));
  } else if (to.exists) {
    if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) {
      return Fail(ERROR_ALREADY_EXISTS);
    }
    // Replacement works only from file to file, and the target must be as deletable as for
    // DeleteFileA, since it disappears.
    if (to.isFolder || from.isFolder || IsReadOnly(to) || !DeleteAllowed(to.status)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
  }
  // Renaming takes the old name away, so opens of the source must share deletion as well.
  if (!DeleteAllowed(from.status)) {
    return Fail(ERROR_SHARING_VIOLATION);
  }
  // Without replace, the rename itself must refuse a target that appeared since the check.
  bool noReplace = !(dwFlags & MOVEFILE_REPLACE_EXISTING) && target == to.posix;
  // RENAME_NOREPLACE makes check and rename one step. Plain rename would silently overwrite the
  // target.
  int moved = noReplace ? ::renameat2(AT_FDCWD, from.posix.c_str(), AT_FDCWD, target.c_str(),
                                      RENAME_NOREPLACE)
                        : ::rename(from.posix.c_str(), target.c_str());
  if (moved != 0 && noReplace && (errno == EINVAL || errno == ENOSYS)) {
    moved = ::rename(from.posix.c_str(), target.c_str());  // file system without the flag
  }
  if (moved != 0) {
    return errno == EEXIST ? Fail(ERROR_ALREADY_EXISTS) : FailFromErrno();
  }
  // A move between folders changes two of them: the new entry is flushed first, then the removal
  // of the old one.
  if (dwFlags & MOVEFILE_WRITE_THROUGH) {
    SyncFolder(ParentOf(target));
    if (ParentOf(target) != ParentOf(from.posix)) {
      SyncFolder(ParentOf(from.posix));
    }
  }
  return TRUE;
}

// On failure ResolveExisting has already set the last error, so only the marker value is returned.
extern "C" DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  ResolvedPath path;
  if (!ResolveExisting(lpFileName, path)) {
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(path.status, path.posix);
}

extern "C" BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  ResolvedPath path;
  if (!ResolvePath(lpPathName, path)) {
    return FALSE;
  }
  if (path.exists) {
    return Fail(ERROR_ALREADY_EXISTS);
  }
  // Creates one level only; the parent must exist.
  if (!path.parentExists) {
    return Fail(ERROR_PATH_NOT_FOUND);
  }
  // The umask narrows the mode.
  return ::mkdir(path.posix.c_str(), 0777) == 0 ? TRUE : FailFromErrno();
}

extern "C" BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
  ResolvedPath path;
  ResolvedPath current;
  if (!ResolveExisting(lpPathName, path)) {
    return FALSE;
  }
  if (!path.isFolder) {
    return Fail(ERROR_DIRECTORY);
  }
  // Windows holds the current folder open, so it cannot be removed.
  if (ResolvePath(".", current) && current.posix == path.posix) {
    return Fail(ERROR_SHARING_VIOLATION);
  }
  // rmdir removes only empty folders. Some systems report a non-empty one as EEXIST, which the
  // general mapping would turn into ERROR_ALREADY_EXISTS.
  if (::rmdir(path.posix.c_str()) != 0) {
    return errno == EEXIST ? Fail(ERROR_DIR_NOT_EMPTY) : FailFromErrno();
  }
  return TRUE;
}
