// Win32 kernel declarations used by the program.
#ifndef SERANTO_WIN32_KERNEL_H
#define SERANTO_WIN32_KERNEL_H

#include "w32/types.h"

#endif
