// Last error per thread, and errno to Windows error codes.
#include "kernel/errors.h"

#include <cerrno>

namespace {
// Keeps one last-error value per thread and turns errno values into Windows codes. Fail and
// FailFromErrno both store through SetLastError and return FALSE, so a failing function can record
// its reason and leave in one statement.
thread_local DWORD t_lastError = 0;
}

extern "C" DWORD WINAPI GetLastError(void) {
  return t_lastError;
}

extern "C" void WINAPI SetLastError(DWORD dwErrCode) {
  t_lastError = dwErrCode;
}

namespace w32::kernel {

// Several errno values can share one Windows code, so the mapping cannot be reversed; an unlisted
// value becomes ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
      return ERROR_BUSY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOSYS:
    case EOPNOTSUPP:
      return ERROR_NOT_SUPPORTED;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// Call it directly after the failing system call, before another call can change errno.
BOOL FailFromErrno() {
  return Fail(ErrorFromErrno(errno));
}

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

}  // namespace w32::kernel
