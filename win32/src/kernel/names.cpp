// CP1252 and UTF-8 file names, and case folding.
#include "kernel/names.h"

#include "gdi/cp1252.h"

namespace w32::kernel {

// Converts file names between CP1252 and UTF-8 and folds their case. Utf8ToCp1252 decodes one
// character at a time and looks for its byte, and a single failure rejects the whole name. Both
// the upper-case key and the direct comparison fold through UpperCp1252, so they agree on which
// names are equal.
std::string Cp1252ToUtf8(std::string_view cp1252) {
  std::string out;
  w32::gdi::AppendCp1252AsUtf8(cp1252.data(), cp1252.size(), out);
  return out;
}

namespace {

// Decodes one UTF-8 sequence at `i`; false on a malformed or overlong one.
bool DecodeUtf8(std::string_view text, std::size_t& i, char32_t& c) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  int extra = 0;
  if (lead < 0x80) {
    c = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    c = lead & 0x1F;
    extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    c = lead & 0x0F;
    extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    c = lead & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // The last continuation byte, at i + extra, must lie inside the text before it is read.
  if (extra > 0 && i + extra >= text.size()) {
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      return false;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // The smallest character that needs each length. The bytes C0 AF decode to 0x2F, which is below
  // 0x80, so this overlong slash is refused.
  static constexpr char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[extra]) {
    return false;
  }
  i += extra + 1;
  return true;
}

bool UnicodeToCp1252(char32_t c, unsigned char& out) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    out = static_cast<unsigned char>(c);
    return true;
  }
  // Only 0x80 to 0x9F differ from Unicode, so these are searched in reverse: U+20AC, the euro
  // sign, gives 0x80.
  for (unsigned b = 0x80; b < 0xA0; ++b) {
    if (w32::gdi::Cp1252ToUnicode(static_cast<unsigned char>(b)) == c) {
      out = static_cast<unsigned char>(b);
      return true;
    }
  }
  return false;
}

}  // namespace

bool Utf8ToCp1252(std::string_view utf8, std::string& out) {
  // After a failure this holds the part converted so far, so callers may use it only on true.
  out.clear();
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = 0;
    unsigned char b = 0;
    if (!DecodeUtf8(utf8, i, c) || !UnicodeToCp1252(c, b)) {
      return false;
    }
    out += static_cast<char>(b);
  }
  return true;
}

unsigned char UpperCp1252(unsigned char byte) {
  if (byte >= 'a' && byte <= 'z') {
    return byte - 0x20;
  }
  // 0xE9 becomes 0xC9. 0xF7 is the division sign, and 0x20 below it stands the multiplication
  // sign, not a capital.
  if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) {
    return byte - 0x20;
  }
  switch (byte) {
    case 0x9A:  // s caron
    case 0x9C:  // oe
    case 0x9E:  // z caron
      return byte - 0x10;
    // Subtracting 0x20 would give 0xDF, the sharp s.
    case 0xFF:  // y diaeresis
      return 0x9F;
    default:
      return byte;
  }
}

std::string UpperNameCp1252(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    c = static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
  }
  return upper;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // Folding maps one byte to one byte, so names of different lengths cannot be equal.
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperCp1252(static_cast<unsigned char>(a[i])) !=
        UpperCp1252(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace w32::kernel
