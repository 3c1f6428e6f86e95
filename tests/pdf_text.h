// Reads a PDF's text back through pdftotext, for tests of printed output.
#ifndef SERANTO_TESTS_PDF_TEXT_H
#define SERANTO_TESTS_PDF_TEXT_H

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_pdf {

// The pages' text as pdftotext gives it, one string per page; `layout` keeps the columns.
inline std::vector<std::string> PagesOf(const std::filesystem::path& pdf, bool layout = false) {
  const std::string command = std::string("pdftotext ") + (layout ? "-layout " : "") +
                              "-enc UTF-8 '" + pdf.string() + "' - 2>/dev/null";
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
      text.append(chunk, n);
    }
    pclose(pipe);
  }
  std::vector<std::string> pages;
  std::size_t start = 0;
  for (std::size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1) {
    pages.push_back(text.substr(start, ff - start));
  }
  return pages;
}

}  // namespace testing_pdf

#endif
