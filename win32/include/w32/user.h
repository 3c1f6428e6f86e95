// Win32 user declarations used by the program.
#ifndef SERANTO_WIN32_USER_H
#define SERANTO_WIN32_USER_H

#include "w32/types.h"

#endif
