// The printers the layer offers: the CUPS queues and one built-in printer that writes PDF
// files into a folder.
#ifndef SERANTO_WIN32_PRINT_PRINTERS_H
#define SERANTO_WIN32_PRINT_PRINTERS_H

#include <optional>
#include <string>
#include <vector>

namespace w32::print {

// The built-in file printer's name.
inline constexpr const char* kFilePrinterName = "SERANTO PDF";

struct Printer {
  std::string name;
  std::string description;  // "name,model,location" as the spooler gives it
  std::string comment;
  bool cups = false;  // a CUPS queue; otherwise the file printer
};

// Every printer, the CUPS default first and the file printer last.
std::vector<Printer> AllPrinters();

// The printer of that name, ignoring ASCII case.
std::optional<Printer> FindPrinter(const char* name);

// Where the file printer writes: the layer setting PDF_DIR, else $HOME/seranto-pdf.
std::string PdfFolder();

}  // namespace w32::print

#endif
