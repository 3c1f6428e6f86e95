// Text files as blocks: CR, LF, CR LF and LF CR end a line when reading; every line is
// written with CR LF.
#include "base/Kel_BLC_ASC.h"

#include "base/Kel_BLC_View.h"

#include "base/Kel_FILE.h"
#include "base/Kel_KOPF.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr BYTE kTab = 0x09;
constexpr BYTE kLf = 0x0A;
constexpr BYTE kCr = 0x0D;
// Tabs become this byte; bytes below it are dropped.
constexpr BYTE kTabFill = 0x14;

// Copies the run of bytes from in[at] (before `stop`) that a line takes as they stand to
// out, eight at a time; the count copied. A word holds a byte below kTabFill exactly when
// the test flags one, and the lowest flagged byte is the first such byte. Without `out`
// the run is only passed over. out must have room for stop - at bytes.
std::int32_t PlainRun(const BYTE* in, std::int32_t at, std::int32_t stop, BYTE* out) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const std::int32_t from = at;
  while (stop - at >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, in + at, sizeof word);
    if (out != nullptr) {
      std::memcpy(out + (at - from), &word, sizeof word);
    }
    const std::uint64_t flags = (word - kOnes * kTabFill) & ~word & kHigh;
    if (flags != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return at - from + std::countr_zero(flags) / 8;
      }
      break;
    }
    at += 8;
  }
  while (at < stop && in[at] >= kTabFill) {
    if (out != nullptr) {
      out[at - from] = in[at];
    }
    ++at;
  }
  return at - from;
}

}  // namespace

bool Kel_BLC_ASC::ReadsBackAsTheyStand(const BYTE* in, std::int32_t n, BYTE separator) {
  return n <= 0 || PlainPrefix(in, n, separator) == n;
}

std::int32_t Kel_BLC_ASC::PlainPrefix(const BYTE* in, std::int32_t n, BYTE separator) {
  // Every name and text is checked where it is written and where it is read: eight bytes at
  // a time. A word holds a byte below kTabFill or the separator exactly when the test flags
  // one, and the lowest flagged byte is the first such byte (a borrow only runs upwards).
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const std::uint64_t split = kOnes * separator;
  const auto flagsAt = [in, split](std::int32_t at) {
    std::uint64_t word = 0;
    std::memcpy(&word, in + at, sizeof word);
    const std::uint64_t same = word ^ split;
    return (((word - kOnes * kTabFill) & ~word) | ((same - kOnes) & ~same)) & kHigh;
  };
  std::int32_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (n - at >= 8) {
      const std::uint64_t flags = flagsAt(at);
      if (flags != 0) {
        return at + std::countr_zero(flags) / 8;
      }
      at += 8;
    }
    // The tail as the last word of the bytes, overlapping the checked ones, which are
    // never the lowest flagged.
    if (at < n && n >= 8) {
      const std::uint64_t flags = flagsAt(n - 8);
      return flags != 0 ? n - 8 + std::countr_zero(flags) / 8 : n;
    }
  }
  while (at < n && in[at] >= kTabFill && in[at] != separator) {
    ++at;
  }
  return at;
}

Kel_BLC_ASC::Kel_BLC_ASC() = default;

Kel_BLC_ASC::~Kel_BLC_ASC() = default;

bool Kel_BLC_ASC::LoadFile(Kel_FILE* file) {
  return LoadFileMax(file, 0);
}

bool Kel_BLC_ASC::LoadFileMax(Kel_FILE* file, std::uint32_t max) {
  return file != nullptr && file->ReadWhole(this, max, 2, false);
}

bool Kel_BLC_ASC::SaveFile(Kel_FILE* file) {
  if (file == nullptr) {
    return false;
  }
  return file->SaveBytes(Data(), static_cast<DWORD>(Length()));
}

bool Kel_BLC_ASC::ReadLine(Kel_BLC* target) {
  std::int32_t pos = Pos();
  const bool ended = ReadLineFrom(Data(), Length(), pos, target);
  SetPos(pos);
  return ended;
}

bool Kel_BLC_ASC::ReadLineFrom(const BYTE* in, std::int32_t length, std::int32_t& pos,
                               Kel_BLC* target) {
  if (target == nullptr) {
    return false;
  }
  // A target that already holds a line's room keeps its buffer: a loop over the lines of a
  // file then allocates once.
  if ((target->Data() == nullptr || target->Capacity() <= kLineMax) && !target->Alloc(kLineMax)) {
    return false;
  }
  BYTE* out = target->Data();
  // The line stays within kLineMax bytes so that its terminator still fits.
  const std::int32_t limit = target->Capacity() - 1 < kLineMax ? target->Capacity() - 1 : kLineMax;
  std::int32_t k = 0;
  bool ended = false;
  while (pos < length) {
    // Every byte the reader treats apart lies below kTabFill: runs of the others are copied
    // as they stand, and dropped once the line is full.
    const std::int32_t room = limit - k;
    const std::int32_t copied =
        PlainRun(in, pos, length - pos < room ? length : pos + room, out + k);
    k += copied;
    pos += copied;
    pos += PlainRun(in, pos, length, nullptr);
    if (pos >= length) {
      break;
    }
    const BYTE c = in[pos++];
    if (c == kTab) {
      if (k < limit) {
        out[k++] = kTabFill;
      }
      while (k % 8 != 0 && k < limit) {
        out[k++] = kTabFill;
      }
    } else if (c == kLf || c == kCr) {
      const BYTE pair = c == kLf ? kCr : kLf;
      if (pos < length && in[pos] == pair) {
        ++pos;
      }
      ended = true;
      break;
    }
  }
  target->SetLen(k);
  target->SetPos(0);
  target->Terminate(0);
  return ended;
}

bool Kel_BLC_ASC::ReadLineN(std::int32_t n, Kel_BLC* target) {
  return GotoLine(n) && ReadLine(target);
}

bool Kel_BLC_ASC::GotoLine(std::int32_t n) {
  if (n <= 0) {
    return true;
  }
  SetPos(0);
  for (std::int32_t i = 1; i < n; ++i) {
    if (!SkipLine()) {
      return false;
    }
  }
  return true;
}

bool Kel_BLC_ASC::SkipLine() {
  const BYTE* in = Data();
  const std::int32_t length = Length();
  std::int32_t pos = Pos();
  while (pos < length) {
    const BYTE c = in[pos++];
    if (c == kLf || c == kCr) {
      const BYTE pair = c == kLf ? kCr : kLf;
      if (pos < length && in[pos] == pair) {
        ++pos;
      }
      SetPos(pos);
      return true;
    }
  }
  SetPos(length);
  return false;
}

bool Kel_BLC_ASC::AppendNextLine(Kel_BLC* target) {
  if (target == nullptr || target->Capacity() < 2) {
    return false;
  }
  Kel_BLC_STR line;
  if (!ReadLine(&line)) {
    return false;
  }
  target->AppendBlock(&line);
  return true;
}

bool Kel_BLC_ASC::ReadHeaderBlock(Kel_KOPF* header) {
  if (header == nullptr) {
    return false;
  }
  header->AllocLines();
  for (int i = 0; i < Kel_KOPF::kLines; ++i) {
    if (!ReadLine(header->Line(i))) {
      return false;
    }
  }
  return true;
}

bool Kel_BLC_ASC::ReadByteLines(Kel_BLC* target) {
  if (target == nullptr || target->Capacity() == 0) {
    return false;
  }
  const std::int32_t wanted = target->Length();
  std::int32_t filled = 0;
  Kel_BLC_STR line;
  while (filled < wanted && Pos() < Length()) {
    const std::int32_t before = Pos();
    if (!ReadLine(&line)) {
      if (Pos() == before) {
        break;  // the line buffer could not be had
      }
      continue;
    }
    std::int32_t value = 0;
    while (filled < wanted && line.TryReadInt(value)) {
      target->Data()[filled++] = static_cast<BYTE>(value & 0xFF);
    }
  }
  return true;
}

bool Kel_BLC_ASC::AppendLine(const Kel_BLC* other) {
  if (other == nullptr || other->Length() <= 0) {
    return AppendLineBytes(nullptr, 0);
  }
  const void* zero = std::memchr(other->Data(), 0, static_cast<std::size_t>(other->Length()));
  const std::int32_t n =
      zero != nullptr ? static_cast<std::int32_t>(static_cast<const BYTE*>(zero) - other->Data())
                      : other->Length();
  return AppendLineBytes(other->Data(), n);
}

bool Kel_BLC_ASC::AppendLineText(const char* text) {
  const std::size_t n = text != nullptr ? std::strlen(text) : 0;
  if (n > static_cast<std::size_t>(INT32_MAX - 4)) {
    return false;
  }
  return AppendLineBytes(reinterpret_cast<const BYTE*>(text), static_cast<std::int32_t>(n));
}

bool Kel_BLC_ASC::AppendLineBytes(const BYTE* from, std::int32_t n) {
  // The line and its CR LF must land below the last byte.
  if (m_buf == nullptr || n + 2 >= m_cap - m_pos) {
    Reserve(2);
    if (n > 0 && !Reserve(n + 2)) {
      n = 0;
    }
  }
  if (n > 0) {
    const std::int32_t room = m_cap - 1 - m_pos;
    const std::int32_t count = n < room ? n : room;
    std::memcpy(m_buf + m_pos, from, static_cast<std::size_t>(count));
    m_pos += count;
    m_len = m_pos;
    Seal();
  }
  if (m_buf != nullptr && m_pos + 2 < m_cap) {
    m_buf[m_pos] = kCr;
    m_buf[m_pos + 1] = kLf;
    m_pos += 2;
    m_len = m_pos;
    Seal();
    return true;
  }
  return AppendCRLF();
}

bool Kel_BLC_ASC::AppendCRLF() {
  const std::int32_t pos = Pos();
  // The content keeps the byte after it free, so both bytes must land below capacity - 1.
  const std::int32_t last = Capacity() - 1;
  if (pos >= last) {
    return false;
  }
  Data()[pos] = kCr;
  if (pos + 1 >= last) {
    return false;
  }
  Data()[pos + 1] = kLf;
  SetLen(pos + 2);
  SetPos(pos + 2);
  return true;
}

bool Kel_BLC_ASC::AppendStopLine(std::int16_t n) {
  Kel_BLC_STR line(32);
  line.AppendInt(n, 4, ' ');
  line.AppendText(" 1 1 1 Full Stop ");
  return AppendLine(&line);
}

bool Kel_BLC_ASC::AppendHeaderBlock(const Kel_KOPF* header) {
  if (header == nullptr) {
    return false;
  }
  for (int i = 0; i < Kel_KOPF::kLines; ++i) {
    if (!AppendLine(header->Line(i))) {
      return false;
    }
  }
  return true;
}

bool Kel_BLC_ASC::AppendByteDump(const Kel_BLC* source, std::int32_t perLine, std::int32_t group) {
  if (source == nullptr || source->Capacity() == 0 || perLine < 1) {
    return false;
  }
  const std::int32_t total = source->Length();
  Kel_BLC_STR line(static_cast<std::int16_t>(5 * perLine + 1));
  std::int32_t inLine = 0;
  for (std::int32_t i = 0; i < total; ++i) {
    line.AppendInt(source->Data()[i], 3, ' ');
    ++inLine;
    if (inLine == perLine) {
      AppendLine(&line);
      line.Clear();
      inLine = 0;
    } else if (group > 0 && inLine % group == 0) {
      line.AppendText(" ");
    }
  }
  if (inLine > 0) {
    AppendLine(&line);
  }
  return true;
}
