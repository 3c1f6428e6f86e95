// Win32 gdi declarations used by the program.
#ifndef SERANTO_WIN32_GDI_H
#define SERANTO_WIN32_GDI_H

#include "w32/types.h"

#endif
