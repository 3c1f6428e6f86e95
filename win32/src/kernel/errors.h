// The thread's last error and the translation of POSIX errors into Windows error codes.
#ifndef SERANTO_WIN32_KERNEL_ERRORS_H
#define SERANTO_WIN32_KERNEL_ERRORS_H

#include <windows.h>

namespace w32::kernel {

// The Windows error code for a POSIX errno value.
DWORD ErrorFromErrno(int error);

// SetLastError(ErrorFromErrno(errno)); returns FALSE so failures read as one statement.
BOOL FailFromErrno();

// SetLastError(code); returns FALSE.
BOOL Fail(DWORD code);

}  // namespace w32::kernel

#endif
