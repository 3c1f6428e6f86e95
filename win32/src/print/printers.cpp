// The printer list and EnumPrintersA at level 1.
#include "print/printers.h"

#include <cstdlib>
#include <cstring>

#include <cups/cups.h>

#include <windows.h>

#include "w32/kernel_layer.h"

namespace w32::print {

namespace {

// Folds only A to Z, whatever the locale; other bytes must match exactly. The length test keeps
// b[i] within the string.
bool EqualNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

std::string Option(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value ? value : "";
}

Printer FromCups(const cups_dest_t& dest) {
  Printer p;
  p.name = dest.name;
  // An instance is listed as "queue/instance". EndDoc cuts the name at the '/' to get the queue
  // back.
  if (dest.instance) {
    p.name = p.name + "/" + dest.instance;
  }
  // Missing options leave their place empty, so the two separating commas are there regardless:
  // "office,,".
  p.description = p.name + "," + Option(dest, "printer-make-and-model") + "," +
                  Option(dest, "printer-location");
  p.comment = Option(dest, "printer-info");
  // Tells OpenOutput to use a temporary file and EndDoc to submit it to CUPS.
  p.cups = true;
  return p;
}

}  // namespace

// Only works out the path; an empty setting or HOME counts as unset. OpenOutput creates the
// folder.
std::string PdfFolder() {
  if (std::optional<std::string> configured = kernel::Setting("PDF_DIR");
      configured && !configured->empty()) {
    return *configured;
  }
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/seranto-pdf";
}

std::vector<Printer> AllPrinters() {
  std::vector<Printer> printers;
  cups_dest_t* dests = nullptr;
  int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  // The first pass takes the default queue and the second the others, so a default comes first in
  // the list.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < count; ++i) {
      if ((dests[i].is_default != 0) == (pass == 0)) {
        printers.push_back(FromCups(dests[i]));
      }
    }
  }
  // FromCups has copied the texts into strings, so nothing in the list points into dests.
  cupsFreeDests(count, dests);
  const std::string folder = PdfFolder();
  // Added even when CUPS reports no queues, so the list is never empty.
  printers.push_back(Printer{kFilePrinterName,
                             std::string(kFilePrinterName) + ",PDF file," + folder,
                             "PDF files in " + folder, false});
  return printers;
}

std::optional<Printer> FindPrinter(const char* name) {
  if (!name) {
    return std::nullopt;
  }
  for (Printer& p : AllPrinters()) {
    if (EqualNoCase(p.name, name)) {
      // The list is a temporary of this call, so its entry can be moved out.
      return std::move(p);
    }
  }
  return std::nullopt;
}

}  // namespace w32::print

#ifndef ERROR_INVALID_LEVEL
#define ERROR_INVALID_LEVEL 124L
#endif

using namespace w32::print;

extern "C" {

// Callers usually ask with an empty buffer, read the size from pcbNeeded and call again. The list
// is built anew each time, so the second call can need more than the first reported.
BOOL WINAPI EnumPrintersA(DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                          LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcReturned = 0;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (Name && *Name) {
    // There are no print servers to ask.
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  std::vector<Printer> printers;
  if (Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME)) {
    printers = AllPrinters();
  } else if (Flags & PRINTER_ENUM_DEFAULT) {
    printers = AllPrinters();
    // Keeps the first entry: the default queue if there is one, otherwise whatever heads the list.
    printers.resize(1);
  }
  // Network and connection listings stay empty: every queue is already a local one.

  std::size_t needed = printers.size() * sizeof(PRINTER_INFO_1A);
  for (const Printer& p : printers) {
    // The 3 is for the terminating NULs: texts of 4, 10 and 6 characters take 23 bytes.
    needed += p.name.size() + p.description.size() + p.comment.size() + 3;
  }
  *pcbNeeded = static_cast<DWORD>(needed);
  // An empty listing needs no bytes and succeeds even with a null buffer.
  if (needed > cbBuf || (needed > 0 && !pPrinterEnum)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* infos = reinterpret_cast<PRINTER_INFO_1A*>(pPrinterEnum);
  // The texts are packed behind the whole array of structures. The pointers lead into the caller's
  // own buffer, so they last as long as it does.
  char* strings = reinterpret_cast<char*>(pPrinterEnum) + printers.size() * sizeof(PRINTER_INFO_1A);
  auto put = [&strings](const std::string& s) {
    char* at = strings;
    std::memcpy(at, s.c_str(), s.size() + 1);
    strings += s.size() + 1;
    return at;
  };
  for (std::size_t i = 0; i < printers.size(); ++i) {
    infos[i].Flags = PRINTER_ENUM_ICON8;
    infos[i].pDescription = put(printers[i].description);
    infos[i].pName = put(printers[i].name);
    infos[i].pComment = put(printers[i].comment);
  }
  *pcReturned = static_cast<DWORD>(printers.size());
  return TRUE;
}

}  // extern "C"
