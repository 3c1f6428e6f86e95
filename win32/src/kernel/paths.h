// Windows paths onto the POSIX tree: drive letters to configured roots, '\' and '/' as
// separators, "." and "..", and each existing component found without regard to case.
// Other parts of the layer that take a path from the program resolve it here.
#ifndef SERANTO_WIN32_KERNEL_PATHS_H
#define SERANTO_WIN32_KERNEL_PATHS_H

#include <windows.h>

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace w32::kernel {

struct ResolvedPath {
  std::string windows;        // the full path in Windows form, "C:\dir\name", case as given
  std::string posix;          // existing components as found on disk, the rest as given (UTF-8)
  std::string lastName;       // the last component as given (CP1252); empty for a drive root
  bool exists = false;        // the whole path names an existing entry
  bool isFolder = false;      // ... and that entry is a folder
  bool parentExists = false;  // the folder that holds the last component exists
  bool trailingSeparator = false;
  struct stat status {};  // of the entry, links followed, as resolving found it; when `exists`
};

enum class Wildcards { kRefused, kInLastComponent };

// Resolves a path of the program. False, with the last error set, when the path is empty,
// malformed (ERROR_INVALID_NAME), a network path (ERROR_BAD_NETPATH) or reaches MAX_PATH
// (ERROR_FILENAME_EXCED_RANGE). A path that does not exist is no failure here.
bool ResolvePath(const char* path, ResolvedPath& out, Wildcards wildcards = Wildcards::kRefused);

// The error for a path that does not exist: ERROR_FILE_NOT_FOUND when only its last
// component is missing, ERROR_PATH_NOT_FOUND when a folder on the way is.
DWORD MissingError(const ResolvedPath& path);

// `name` below the POSIX folder `folder` ("/" joins without a doubled slash).
std::string JoinPosix(const std::string& folder, std::string_view name);

// An absolute POSIX path in Windows form under the drive whose root holds it; empty when no
// drive holds it or a component has no CP1252 form.
std::string WindowsPathOfPosix(const std::string& posixPath);

}  // namespace w32::kernel

#endif
