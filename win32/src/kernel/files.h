// What the file functions and the file search share: attributes and times of POSIX entries.
#ifndef SERANTO_WIN32_KERNEL_FILES_H
#define SERANTO_WIN32_KERNEL_FILES_H

#include <windows.h>

#include <sys/stat.h>

#include <ctime>
#include <string>

namespace w32::kernel {

// The Windows attributes of an entry: DIRECTORY for folders, ARCHIVE for files, READONLY
// when no one may write it (so it holds for root too) or this process may not.
DWORD AttributesOf(const struct stat& st, const std::string& posix);

// A POSIX time as a FILETIME (100 ns steps since 1601-01-01 UTC).
FILETIME FileTimeOf(const struct timespec& time);

}  // namespace w32::kernel

#endif
