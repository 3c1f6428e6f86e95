// Record lines: the group and the type lead every line; the table readers take the rest.
#include "base/Kel_BLC_PZ.h"

#include "base/Kel_Helpers.h"

#include "base/Kel_BLC_View.h"

namespace {

constexpr const char* kEndLine = "255 1 11.05 0 0 EOF";

}  // namespace

Kel_BLC_PZ::Kel_BLC_PZ() = default;

Kel_BLC_PZ::~Kel_BLC_PZ() = default;

bool Kel_BLC_PZ::ReadNextLine() {
  // A last line is read whether or not a line end follows it; only the end of the text,
  // or nothing but dropped bytes before it, ends the stream.
  if (!ReadLine(&m_line) && m_line.Length() == 0) {
    return false;
  }
  ++m_lineCount;
  m_line.SetPos(0);
  return true;
}

bool Kel_BLC_PZ::ParseHead() {
  m_line.SetPos(0);
  std::int32_t group = 0;
  std::int32_t type = 0;
  if (!m_line.TryReadInt(group)) {
    return false;
  }
  m_group = static_cast<std::int16_t>(group);
  if (!m_line.TryReadInt(type)) {
    return false;
  }
  m_type = static_cast<std::int16_t>(type);
  m_line.Skip(1);
  return true;
}

bool Kel_BLC_PZ::ReadRecord() {
  m_state = PZ_NO_LINE;
  if (!ReadNextLine()) {
    return false;
  }
  m_state = PZ_LINE;
  if (!ParseHead()) {
    return false;
  }
  m_state = PZ_HEAD;
  return true;
}

bool Kel_BLC_PZ::EnsureRecord() {
  if (m_state == PZ_NO_LINE) {
    if (!ReadNextLine()) {
      return false;
    }
    m_state = PZ_LINE;
  }
  if (m_state == PZ_LINE) {
    if (!ParseHead()) {
      return false;
    }
    m_state = PZ_HEAD;
  }
  return true;
}

bool Kel_BLC_PZ::TestMaskBit(std::int16_t n) const {
  if ((m_maskMode & 0x0F) == 0) {
    return true;
  }
  return n >= 0 && n < 16 && TestBit(n, m_mask);
}

bool Kel_BLC_PZ::WriteLine() {
  return AppendLine(&m_line);
}

bool Kel_BLC_PZ::WriteEndLine() {
  m_line.SetText(kEndLine);
  return WriteLine();
}
