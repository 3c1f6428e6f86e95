// Reads a PDF's text back through pdftotext, for tests of printed output.
#ifndef SERANTO_TESTS_PDF_TEXT_H
#define SERANTO_TESTS_PDF_TEXT_H

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace testing_pdf {

// Whether the printed text holds the pattern, blanks left out of both sides so that patterns
// need not follow the printed columns (a blank's own quantifier goes with it).
inline bool HasIgnoringBlanks(const std::string& text, const std::string& pattern) {
  const std::string squeezed = std::regex_replace(text, std::regex("[ \\t]+"), "");
  const std::string p = std::regex_replace(pattern, std::regex(" [+*?]?"), "");
  return std::regex_search(squeezed, std::regex(p));
}

// What the shell command writes to its standard output.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
      out.append(chunk, n);
    }
    pclose(pipe);
  }
  return out;
}

// The pages' text as pdftotext gives it, one string per page; `layout` keeps the columns.
inline std::vector<std::string> PagesOf(const std::filesystem::path& pdf, bool layout = false) {
  const std::string command = std::string("pdftotext ") + (layout ? "-layout " : "") +
                              "-enc UTF-8 '" + pdf.string() + "' - 2>/dev/null";
  const std::string text = CommandOutput(command);
  std::vector<std::string> pages;
  std::size_t start = 0;
  for (std::size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1) {
    pages.push_back(text.substr(start, ff - start));
  }
  return pages;
}

// A page rendered at 300 dpi by pdftoppm: pixels 0x00RRGGBB, row by row; empty on failure.
struct PageImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height
               ? pixels[static_cast<std::size_t>(y) * width + x]
               : 0xFFFFFFu;
  }
};

inline PageImage RenderPage(const std::filesystem::path& pdf, int page) {
  const std::string command = "pdftoppm -r 300 -f " + std::to_string(page) + " -l " +
                              std::to_string(page) + " '" + pdf.string() + "' 2>/dev/null";
  const std::string image = CommandOutput(command);
  // A binary PPM: "P6", width, height, maximum 255, one whitespace, then the pixels.
  std::size_t pos = 0;
  std::vector<long> fields;
  while (fields.size() < 4 && pos < image.size()) {
    while (pos < image.size() && std::isspace(static_cast<unsigned char>(image[pos]))) {
      ++pos;
    }
    const std::size_t start = pos;
    while (pos < image.size() && !std::isspace(static_cast<unsigned char>(image[pos]))) {
      ++pos;
    }
    const std::string word = image.substr(start, pos - start);
    fields.push_back(fields.empty() ? (word == "P6" ? 6 : -1) : std::atol(word.c_str()));
  }
  PageImage out;
  if (fields.size() < 4 || fields[0] != 6 || fields[3] != 255) {
    return out;
  }
  const std::size_t w = static_cast<std::size_t>(fields[1]);
  const std::size_t h = static_cast<std::size_t>(fields[2]);
  if (pos + 1 + w * h * 3 > image.size()) {
    return out;
  }
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.pixels.reserve(w * h);
  for (std::size_t i = 0; i < w * h; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(image.data() + pos + 1 + 3 * i);
    out.pixels.push_back((std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]);
  }
  return out;
}

// One pixel row of a rendered page, empty on failure.
// Whether any pixel of the page is near the failed colour of prints (RGB 250, 100, 100).
inline bool HasFailedColour(const PageImage& page) {
  for (std::uint32_t p : page.pixels) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (r > 200 && g > 60 && g < 140 && b > 60 && b < 140) {
      return true;
    }
  }
  return false;
}

inline std::vector<std::uint32_t> PixelRow(const std::filesystem::path& pdf, int page, int y) {
  const PageImage image = RenderPage(pdf, page);
  std::vector<std::uint32_t> row;
  if (y < 0 || y >= image.height) {
    return row;
  }
  for (int x = 0; x < image.width; ++x) {
    row.push_back(image.At(x, y));
  }
  return row;
}

// The pages of the one PDF in the folder (a test failure when there is not exactly one).
inline std::vector<std::string> PagesOfOnlyPdf(const std::filesystem::path& folder,
                                               bool layout = true) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    files.push_back(e.path());
  }
  if (files.size() != 1) {
    std::fprintf(stderr, "%zu PDF files in %s\n", files.size(), folder.string().c_str());
    return {};
  }
  return PagesOf(files[0], layout);
}

}  // namespace testing_pdf

#endif
