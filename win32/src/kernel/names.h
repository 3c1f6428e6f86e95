// File names between the program's CP1252 bytes and the UTF-8 names of the POSIX side, and
// the case folding that Windows name comparisons use.
#ifndef SERANTO_WIN32_KERNEL_NAMES_H
#define SERANTO_WIN32_KERNEL_NAMES_H

#include <string>
#include <string_view>

namespace w32::kernel {

// CP1252 bytes as UTF-8.
std::string Cp1252ToUtf8(std::string_view cp1252);

// UTF-8 as CP1252 bytes; false when the text is not valid UTF-8 or holds a character that
// CP1252 has no byte for (such names are not visible through the A functions).
bool Utf8ToCp1252(std::string_view utf8, std::string& out);

// The upper-case form of a CP1252 byte (ASCII, the Latin-1 letters, S/Z/OE with caron or
// ligature, and y with diaeresis).
unsigned char UpperCp1252(unsigned char byte);

// A CP1252 name in upper case: two names are equal without regard to case when these are.
std::string UpperNameCp1252(std::string_view name);

// Whether two CP1252 names are equal without regard to case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace w32::kernel

#endif
