// The record-line stream of the program, hardware and result files: one line at a time with
// its group and type parsed, and the selection words the table writers consult.
#ifndef SERANTO_BASE_KEL_BLC_PZ_H
#define SERANTO_BASE_KEL_BLC_PZ_H

#include "base/Kel_BLC_ASC.h"

#include <cstdint>

// How far the current line has been taken apart.
inline constexpr std::uint8_t PZ_NO_LINE = 0;
inline constexpr std::uint8_t PZ_LINE = 1;
inline constexpr std::uint8_t PZ_HEAD = 2;
inline constexpr std::uint8_t PZ_INDEX = 3;

class Kel_BLC_PZ : public Kel_BLC_ASC {
 public:
  Kel_BLC_PZ();
  ~Kel_BLC_PZ() override;

  bool ReadNextLine();
  bool ParseHead();
  bool ReadRecord();
  bool EnsureRecord();
  std::int16_t Group() const { return m_group; }
  bool TestMaskBit(std::int16_t n) const;
  bool WriteLine();
  bool WriteEndLine();

  std::uint32_t LineCount() const { return m_lineCount; }
  std::uint8_t State() const { return m_state; }
  void SetState(std::uint8_t state) { m_state = state; }
  Kel_BLC_STR& Line() { return m_line; }
  std::int16_t Type() const { return m_type; }
  std::int32_t Index() const { return m_index; }
  void SetIndex(std::int32_t index) { m_index = index; }
  std::uint16_t Mask() const { return m_mask; }
  void SetMask(std::uint16_t mask) { m_mask = mask; }
  std::uint16_t MaskMode() const { return m_maskMode; }
  void SetMaskMode(std::uint16_t mode) { m_maskMode = mode; }
  std::uint16_t RowOption() const { return m_rowOption; }
  void SetRowOption(std::uint16_t option) { m_rowOption = option; }
  std::uint32_t Reserved() const { return m_reserved; }
  void SetReserved(std::uint32_t word) { m_reserved = word; }

 private:
  std::uint32_t m_lineCount = 0;
  std::uint8_t m_state = PZ_NO_LINE;
  Kel_BLC_STR m_line;
  std::int16_t m_group = 0;
  std::int16_t m_type = 0;
  std::int32_t m_index = 0;
  std::uint16_t m_mask = 0;
  std::uint16_t m_maskMode = 0;
  std::uint16_t m_rowOption = 0;
  std::uint32_t m_reserved = 0;
};

#endif
