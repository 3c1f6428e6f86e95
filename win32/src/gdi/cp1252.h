// CP1252 bytes, the program's text encoding, to Unicode for rendering.
#ifndef SERANTO_WIN32_GDI_CP1252_H
#define SERANTO_WIN32_GDI_CP1252_H

#include <cstddef>
#include <string>

namespace w32::gdi {

// The Unicode code point of one CP1252 byte; the five unassigned bytes keep their value.
char32_t Cp1252ToUnicode(unsigned char byte);

// Appends one Unicode character to `out` as UTF-8.
void AppendUtf8(char32_t c, std::string& out);

// Appends `count` CP1252 bytes to `out` as UTF-8.
void AppendCp1252AsUtf8(const char* bytes, std::size_t count, std::string& out);

}  // namespace w32::gdi

#endif
