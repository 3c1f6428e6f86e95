// Win32 print spooler declarations used by the program: listing the printers.
#ifndef SERANTO_WIN32_WINSPOOL_H
#define SERANTO_WIN32_WINSPOOL_H

#include "w32/types.h"

// Declares the ANSI printer enumeration call, the level 1 record it fills and the source flags it
// takes; each flag is a separate bit, so several can be combined in one request.
#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
#define PRINTER_ENUM_NAME 0x00000008
#define PRINTER_ENUM_REMOTE 0x00000010
#define PRINTER_ENUM_SHARED 0x00000020
#define PRINTER_ENUM_NETWORK 0x00000040
#define PRINTER_ENUM_ICON8 0x00800000

typedef struct _PRINTER_INFO_1A {
  DWORD Flags;
  LPSTR pDescription;
  LPSTR pName;
  LPSTR pComment;
} PRINTER_INFO_1A, *PPRINTER_INFO_1A, *LPPRINTER_INFO_1A;

extern "C" {

// A caller can first pass an empty buffer to learn the size from pcbNeeded.
BOOL WINAPI EnumPrintersA(DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                          LPDWORD pcbNeeded, LPDWORD pcReturned);

}  // extern "C"

#endif
