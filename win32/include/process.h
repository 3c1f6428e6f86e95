// The C run time's thread start.
#ifndef SERANTO_WIN32_PROCESS_H
#define SERANTO_WIN32_PROCESS_H

#include "w32/types.h"

#ifndef __cdecl
#define __cdecl
#endif

extern "C" {

// Starts a detached thread running start_address(arglist); (uintptr_t)-1 on failure.
// When the function returns, WM_NULL is posted to the starting thread so that a wait
// blocked in GetMessageA sees the end.
uintptr_t __cdecl _beginthread(void(__cdecl* start_address)(void*), unsigned stack_size,
                               void* arglist);

}  // extern "C"

#endif
