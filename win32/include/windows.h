// The Win32 names the program uses, declared for builds without the real headers.
// Each area lives in its own header under w32/; this one gathers them as <windows.h> does.
#ifndef SERANTO_WIN32_WINDOWS_H
#define SERANTO_WIN32_WINDOWS_H

#include "w32/types.h"
#include "w32/kernel.h"
#include "w32/gdi.h"
#include "w32/user.h"
#include "w32/winspool.h"

#endif
