// One channel's data block as the service pages hold it: the channel, its type and length,
// and the bytes read from or to be written to the tester.
#ifndef SERANTO_TESTER_KEL_DBL_H
#define SERANTO_TESTER_KEL_DBL_H

#include <cstdint>

#include "base/Kel_BLC.h"

class Kel_BOX0;

class Kel_DBL {
 public:
  Kel_DBL() { Reset(); }
  virtual ~Kel_DBL();

  // Everything to 0 and the data emptied; the buffer stays for the next read.
  void Reset();
  // Byte i, 0 outside the data (a negative i counts as 0).
  std::uint8_t ByteAt(std::int32_t i) const;
  // The little-endian word at bytes 2i and 2i+1, 0 when it does not lie inside the data.
  std::uint16_t WordAt(std::int32_t i) const;
  // Binds the box (by its field id when id < 0) to the word at bytes id and id+1. Only even
  // offsets are taken: the box reads the word in place and needs it aligned.
  bool BindWordField(std::int16_t id, Kel_BOX0* box);
  // `n` zero bytes of data.
  void SetZeros(std::int32_t n);

  std::uint8_t flag = 0;
  std::int16_t channel = 0;
  std::int16_t type = 0;
  std::int16_t length = 0;
  Kel_BLC data;
};

#endif
