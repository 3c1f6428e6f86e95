// The header block: the eight text lines that open the program's data files, with the time
// stamp and number lines its owners fill.
#ifndef SERANTO_BASE_KEL_KOPF_H
#define SERANTO_BASE_KEL_KOPF_H

#include "base/Kel_BLC.h"

#include <cstdint>

class Kel_KOPF {
 public:
  static constexpr int kLines = 8;
  // Room each line gets when the block is built or its lines are renewed.
  static constexpr std::int16_t kLineRoom = 36;

  Kel_KOPF();
  virtual ~Kel_KOPF();
  Kel_KOPF(const Kel_KOPF&) = delete;
  Kel_KOPF& operator=(const Kel_KOPF&) = delete;

  // Line i (0-7), null for any other index.
  Kel_BLC_STR* Line(int i);
  const Kel_BLC_STR* Line(int i) const;

  // Fresh buffers of 36 bytes for lines 0 to 7, in order; false at the first that fails.
  bool AllocLines();
  void Clear();
  bool CopyFrom(const Kel_KOPF* other);
  void SetLine(const Kel_BLC* text, int i);
  void SetLineText(const char* text, int i);

  // Line 3 := "dd.mm.yyyy @ hh:mm:ss" of the local time.
  void StampTime();
  void SetNumbers(std::int32_t a, std::int32_t b, std::int32_t c);
  void SetSlashedNumbers(std::int32_t a, std::int32_t b, std::int32_t c);
  bool ParseNumbers(std::int32_t* a, std::int32_t* b, std::int32_t* c) const;
  std::int32_t FirstNumberOfLine5() const;
  std::int32_t FirstNumberOfLine6() const;

 private:
  Kel_BLC_STR m_lines[kLines];
};

#endif
