// Names of folders indexed without regard to case, so that finding a name whose case differs
// from the one on disk costs the same in a folder of ten files as in one of ten thousand.
#ifndef SERANTO_WIN32_KERNEL_FOLDER_INDEX_H
#define SERANTO_WIN32_KERNEL_FOLDER_INDEX_H

#include <sys/stat.h>

#include <string>

namespace w32::kernel {

// The entry of the POSIX folder `folder` (whose stat is `folderStat`) that equals the CP1252
// name `name` without regard to case: `exact` (its UTF-8 form) when that entry exists, else
// the first such entry in byte order. False when there is none or the folder cannot be read.
// Changes by any process are seen at once: an index is kept only where the kernel reports
// each change of the folder, and is mended by those reports.
bool FindNameIgnoringCase(const std::string& folder, const struct stat& folderStat,
                          const std::string& name, const std::string& exact, std::string& found);

}  // namespace w32::kernel

#endif
