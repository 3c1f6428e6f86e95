// Win32 kernel declarations used by the program: files and folders, file search, errors,
// time, the command line, the registry and the serial ports.
//
// Layer settings (read at first use; environment first, then the settings file):
//   SERANTO_W32_SETTINGS=<file>  a text file of NAME=value lines (names without the
//                                SERANTO_W32_ prefix, '#' starts a comment line)
//   SERANTO_W32_DRIVE_<X>=<dir>  the POSIX folder drive letter X maps to (default "/")
//   SERANTO_W32_REGISTRY=<file>  the registry text file: lines "ROOT\key\path\name=value",
//                                the default value with an empty name ("...\command\=value")
//   SERANTO_W32_COM<n>=<device>  the device serial port COM<n> (1..19) opens, e.g. /dev/ttyUSB0
//   SERANTO_W32_VIEWER=<program> starts documents when CreateProcessA names no executable
//                                (default xdg-open)
// See win32/README.md.
#ifndef SERANTO_WIN32_KERNEL_H
#define SERANTO_WIN32_KERNEL_H

#include "w32/types.h"

typedef DWORD ACCESS_MASK;
typedef ACCESS_MASK REGSAM;
// Registry calls return their error code directly, with 0 for success. A test written for BOOL
// results would read them the wrong way round.
typedef LONG LSTATUS;

struct _OVERLAPPED;
// The structure is incomplete here, so callers of ReadFile and WriteFile can name a pointer to it
// but cannot fill one in; they pass null and the call blocks.
typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  // The size is split: (high << 32) + low, with high widened to 64 bits first. High 1 and low 0
  // are 4294967296 bytes.
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  // The bare name, without the folder that was searched; the caller puts the folder in front
  // before opening the file.
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

// CreateFileA and FindFirstFileA fail with this value, which is not null, so a null test would
// miss the failure.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
// Also a possible low half of a real size, so when the high half is asked for, only GetLastError
// tells the two apart. The same holds for INVALID_SET_FILE_POINTER and a real position.
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
// All bits are set, so a test such as `attributes & FILE_ATTRIBUTE_DIRECTORY` succeeds for a file
// that is not there. Compare with this value first.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define INFINITE 0xFFFFFFFF

#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L

// Share modes are bits to be ORed, and 0 keeps others from opening the file while the handle is
// open.
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

// These five are plain values, not bits: a call takes exactly one. CREATE_ALWAYS and
// TRUNCATE_EXISTING empty a file that exists.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
// Has a meaning only on its own; together with another attribute it is ignored.
#define FILE_ATTRIBUTE_NORMAL 0x00000080

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

// Without this flag a move onto an existing file fails instead of replacing it.
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_WRITE_THROUGH 0x00000008

#define NO_ERROR 0L
#define ERROR_SUCCESS 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_BAD_COMMAND 22L
// The ordinary end of a FindNextFileA loop; another code at that point means the search itself
// failed.
#define ERROR_NO_MORE_FILES 18L
#define ERROR_GEN_FAILURE 31L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_BAD_NETPATH 53L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BUSY 170L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
// What RegQueryValueExA returns when the buffer is too small; the size variable then holds the
// bytes needed.
#define ERROR_MORE_DATA 234L
#define ERROR_DIRECTORY 267L

// As ReadIntervalTimeout, with both total read time-outs 0, it makes a read return at once with
// whatever has already arrived.
#define MAXDWORD 0xffffffff

// Processes.
typedef struct _STARTUPINFOA {
  // The structure's size, set by the caller. The rest is normally zeroed first, as dwFlags decides
  // which of the other fields count.
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

typedef struct _PROCESS_INFORMATION {
  // After a successful start the caller owns this handle and hThread and closes both. Closing them
  // does not end the process.
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

#define WAIT_OBJECT_0 0x00000000L
#define WAIT_TIMEOUT 258L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)

// Serial ports.
typedef struct _DCB {
  // Set to sizeof(DCB) by the caller before the structure is used.
  DWORD DCBlength;
  DWORD BaudRate;
  // The bit fields from here to fDummy2 add up to 32 bits and fill one DWORD, so a width cannot
  // change without moving the fields after it.
  DWORD fBinary : 1;
  // Turns parity checking on; the kind of parity is chosen separately in the Parity field.
  DWORD fParity : 1;
  DWORD fOutxCtsFlow : 1;
  DWORD fOutxDsrFlow : 1;
  DWORD fDtrControl : 2;
  DWORD fDsrSensitivity : 1;
  DWORD fTXContinueOnXoff : 1;
  DWORD fOutX : 1;
  DWORD fInX : 1;
  DWORD fErrorChar : 1;
  // When set, received zero bytes are thrown away, which would break a binary protocol in which 0
  // is data.
  DWORD fNull : 1;
  DWORD fRtsControl : 2;
  // When set, a line error stops further reads and writes until ClearCommError is called.
  DWORD fAbortOnError : 1;
  DWORD fDummy2 : 17;
  WORD wReserved;
  WORD XonLim;
  WORD XoffLim;
  BYTE ByteSize;
  BYTE Parity;
  BYTE StopBits;
  char XonChar;
  char XoffChar;
  char ErrorChar;
  char EofChar;
  char EvtChar;
  WORD wReserved1;
} DCB, *LPDCB;

typedef struct _COMMTIMEOUTS {
  // The longest gap in milliseconds between two bytes once the first has come; 0 turns this limit
  // off.
  DWORD ReadIntervalTimeout;
  // A read's total limit is this times the bytes asked for, plus the constant: 10 and 100 give 140
  // ms for 4 bytes. If both are 0 there is no total limit.
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
} COMMTIMEOUTS, *LPCOMMTIMEOUTS;

typedef struct _COMSTAT {
  DWORD fCtsHold : 1;
  DWORD fDsrHold : 1;
  DWORD fRlsdHold : 1;
  DWORD fXoffHold : 1;
  DWORD fXoffSent : 1;
  DWORD fEof : 1;
  DWORD fTxim : 1;
  DWORD fReserved : 25;
  // Bytes received but not yet read, so a caller can ask for just these and not wait.
  DWORD cbInQue;
  DWORD cbOutQue;
} COMSTAT, *LPCOMSTAT;

// Each constant equals its rate in baud, so BaudRate can be used directly in a calculation such as
// a byte's wire time.
#define CBR_110 110
#define CBR_300 300
#define CBR_600 600
#define CBR_1200 1200
#define CBR_2400 2400
#define CBR_4800 4800
#define CBR_9600 9600
#define CBR_14400 14400
#define CBR_19200 19200
#define CBR_38400 38400
#define CBR_56000 56000
#define CBR_57600 57600
#define CBR_115200 115200
#define CBR_128000 128000
#define CBR_256000 256000

#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
#define MARKPARITY 3
#define SPACEPARITY 4

// The value is a code, not a number of bits: one stop bit is 0 and two are 2. Wire time
// calculations must translate it, as the simulated tester's ByteTimeUs does.
#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2

#define DTR_CONTROL_DISABLE 0x00
#define DTR_CONTROL_ENABLE 0x01
#define DTR_CONTROL_HANDSHAKE 0x02

// The four RTS values use up the two bits of fRtsControl; fDtrControl has the same width for its
// three.
#define RTS_CONTROL_DISABLE 0x00
#define RTS_CONTROL_ENABLE 0x01
#define RTS_CONTROL_HANDSHAKE 0x02
#define RTS_CONTROL_TOGGLE 0x03

// Error bits that can come together in one mask. ClearCommError reports and resets them, so each
// is seen once.
#define CE_RXOVER 0x0001
#define CE_OVERRUN 0x0002
#define CE_RXPARITY 0x0004
#define CE_FRAME 0x0008
#define CE_BREAK 0x0010

// The simulator's script.h has its own constants with these same four values, and its scripts pass
// them as modem lines; CTS with RLSD is 0x90. The two sets have to stay equal.
#define MS_CTS_ON ((DWORD)0x0010)
#define MS_DSR_ON ((DWORD)0x0020)
#define MS_RING_ON ((DWORD)0x0040)
#define MS_RLSD_ON ((DWORD)0x0080)

// Function codes for EscapeCommFunction, not bits: 3 is SETRTS, not SETXOFF with SETXON, so each
// change needs its own call.
#define SETXOFF 1
#define SETXON 2
#define SETRTS 3
#define CLRRTS 4
#define SETDTR 5
#define CLRDTR 6
#define RESETDEV 7
#define SETBREAK 8
#define CLRBREAK 9

// The ABORT bits end reads or writes in progress, while the CLEAR bits empty the buffers. They are
// ORed, so PURGE_RXCLEAR alone drops old input and leaves output waiting.
#define PURGE_TXABORT 0x0001
#define PURGE_RXABORT 0x0002
#define PURGE_TXCLEAR 0x0004
#define PURGE_RXCLEAR 0x0008

// The LONG cast makes the value negative, so widening to a 64-bit pointer fills the upper half
// with ones: 0xFFFFFFFF80000000. A comparison with the unextended number would fail there.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

#define KEY_QUERY_VALUE 0x0001
// Already contains the KEY_QUERY_VALUE bit, so it suffices for reading values.
#define KEY_READ 0x20019

#define REG_NONE 0
#define REG_SZ 1

extern "C" {

// Errors.
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);

// Files, and the devices that open through the same calls.
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Success with 0 bytes read is not an error: it means the end of a file, or a time-out on a serial
// port. Check the count as well as the result.
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
// With a null high part the distance is a signed 32-bit number, so negative values move backwards
// from FILE_CURRENT or FILE_END.
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                            DWORD dwMoveMethod);
DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
// Cuts or extends the file at the current position, so SetFilePointer comes first.
BOOL WINAPI SetEndOfFile(HANDLE hFile);
BOOL WINAPI FlushFileBuffers(HANDLE hFile);
BOOL WINAPI CloseHandle(HANDLE hObject);
BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);

// Folders and attributes.
DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName);
// Returns the length without the terminator on success, but the size needed with it when the
// buffer is too small; a result of at least nBufferLength means nothing usable was stored.
DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName);

// File search.
HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
// Search handles are closed here and not with CloseHandle.
BOOL WINAPI FindClose(HANDLE hFindFile);

// Time.
BOOL WINAPI FileTimeToLocalFileTime(CONST FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL WINAPI FileTimeToSystemTime(CONST FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
// Wraps to 0 after about 49.7 days. Subtract as DWORD and compare the difference: from 0xFFFFFFF0
// to 0x10 gives 32 ms, while comparing the two times directly would go wrong.
DWORD WINAPI GetTickCount(void);
void WINAPI Sleep(DWORD dwMilliseconds);

// Process.
LPSTR WINAPI GetCommandLineA(void);
BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                           LPSECURITY_ATTRIBUTES lpProcessAttributes,
                           LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                           DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                           LPSTARTUPINFOA lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation);
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

// Serial ports (opened with CreateFileA("COM<n>"), read and written as files).
BOOL WINAPI GetCommState(HANDLE hFile, LPDCB lpDCB);
// Applies every field, so callers read the present state with GetCommState, change what they need
// and write it back.
BOOL WINAPI SetCommState(HANDLE hFile, LPDCB lpDCB);
BOOL WINAPI GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts);
BOOL WINAPI SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts);
BOOL WINAPI ClearCommError(HANDLE hFile, LPDWORD lpErrors, LPCOMSTAT lpStat);
BOOL WINAPI GetCommModemStatus(HANDLE hFile, LPDWORD lpModemStat);
BOOL WINAPI EscapeCommFunction(HANDLE hFile, DWORD dwFunc);
BOOL WINAPI PurgeComm(HANDLE hFile, DWORD dwFlags);

// Registry.
LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                             PHKEY phkResult);
// lpcbData goes both ways: the buffer's size in, the data's size out. It must be set again before
// each call that reuses the variable.
LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData);
LSTATUS WINAPI RegCloseKey(HKEY hKey);

}  // extern "C"

#endif
