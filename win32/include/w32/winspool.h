// Win32 winspool declarations used by the program.
#ifndef SERANTO_WIN32_WINSPOOL_H
#define SERANTO_WIN32_WINSPOOL_H

#include "w32/types.h"

#endif
