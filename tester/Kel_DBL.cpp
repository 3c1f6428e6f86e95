/*
 * Keeps one channel's bytes in a single buffer that can be read as bytes or words and edited
 * through boxes. Reads outside the data answer 0, whereas binding refuses. Boxes are bound
 * straight into the buffer, so it must be sized before binding.
 */
#include "tester/Kel_DBL.h"

#include "model/Kel_BOX0.h"

Kel_DBL::~Kel_DBL() = default;

void Kel_DBL::Reset() {
  flag = 0;
  channel = 0;
  type = 0;
  length = 0;
  data.SetLen(0);
  data.SetPos(0);
}

std::uint8_t Kel_DBL::ByteAt(std::int32_t i) const {
  if (data.Data() == nullptr) {
    return 0;
  }
  if (i < 0) {
    i = 0;
  }
  return i < data.Length() ? data.Data()[i] : 0;
}

std::uint16_t Kel_DBL::WordAt(std::int32_t i) const {
  if (data.Data() == nullptr || i < 0 || (i & 0x40000000) != 0) {
    return 0;
  }
  const std::int64_t at = 2 * static_cast<std::int64_t>(i);
  // Both bytes must exist: word 2 needs bytes 4 and 5, so five bytes of data give 0.
  if (at + 1 >= data.Length()) {
    return 0;
  }
  const unsigned char* p = data.Data() + at;
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool Kel_DBL::BindWordField(std::int16_t id, Kel_BOX0* box) {
  if (box == nullptr || data.Data() == nullptr) {
    return false;
  }
  if (id < 0) {
    id = box->GetFieldId();
  }
  if (id < 0 || (id & 1) != 0 || id + 1 >= data.Length()) {
    return false;
  }
  // The words on the line are little-endian, as this machine's.
  return box->BindUShort(reinterpret_cast<std::uint16_t*>(data.Data() + id));
}

void Kel_DBL::SetZeros(std::int32_t n) {
  data.AllocFilled(n, 0);
}
