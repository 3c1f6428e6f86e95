// The layer's own settings: drive roots and the registry file (see w32/kernel.h).
#ifndef SERANTO_WIN32_KERNEL_SETTINGS_H
#define SERANTO_WIN32_KERNEL_SETTINGS_H

#include "w32/kernel_layer.h"

namespace w32::kernel {

// The POSIX folder a drive letter maps to, without a trailing '/' except for "/" itself;
// empty for a character that is no drive letter.
std::string DriveRoot(char letter);

}  // namespace w32::kernel

#endif
