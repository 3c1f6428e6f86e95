// The C run time's thread start.
#ifndef SERANTO_WIN32_PROCESS_H
#define SERANTO_WIN32_PROCESS_H

#include "w32/types.h"

#endif
