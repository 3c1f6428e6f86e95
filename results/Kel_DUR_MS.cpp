// The measuring-point list read and filled by the run log.
#include "results/Kel_DUR_MS.h"

#include "testprog/Kel_PZO_MS.h"

namespace {

// The number of a bound row in the log's 16 bits; 0 for none.
std::uint16_t RowNumber(const Kel_ER& ref) {
  // The log keeps row numbers in 16 bits and reads 0 as unbound, so a bound row's number has to
  // lie between 1 and 65535 to be told apart from a missing one.
  return ref.Element() != nullptr ? static_cast<std::uint16_t>(ref.Number()) : 0;
}

}  // namespace

Kel_DUR_MS_POINTS::~Kel_DUR_MS_POINTS() = default;

// All accessors below that take a position fetch the point here, so a missing list or an absent
// point makes the readers return zeros and the setters do nothing.
Kel_PZE_MS* Kel_DUR_MS_POINTS::Point(std::int32_t i) const {
  return m_list != nullptr ? m_list->PointAt(i) : nullptr;
}

std::int32_t Kel_DUR_MS_POINTS::PointCount() const {
  return m_list != nullptr ? m_list->Count() : 0;
}

std::uint8_t Kel_DUR_MS_POINTS::PointFlags(std::int32_t i) const {
  const Kel_PZE_MS* p = Point(i);
  return p != nullptr ? p->pointFlags : 0;
}

std::uint16_t Kel_DUR_MS_POINTS::StepRow(std::int32_t i) const {
  const Kel_PZE_MS* p = Point(i);
  return p != nullptr ? RowNumber(p->step) : 0;
}

std::uint16_t Kel_DUR_MS_POINTS::PositionRow(std::int32_t i) const {
  const Kel_PZE_MS* p = Point(i);
  return p != nullptr ? RowNumber(p->position) : 0;
}

std::uint16_t Kel_DUR_MS_POINTS::DefinitionRow(std::int32_t i) const {
  const Kel_PZE_MS* p = Point(i);
  return p != nullptr ? RowNumber(p->mv) : 0;
}

std::uint8_t Kel_DUR_MS_POINTS::PointState(std::int32_t i) const {
  const Kel_PZE_MS* p = Point(i);
  return p != nullptr ? p->state : 0;
}

void Kel_DUR_MS_POINTS::SetPointState(std::int32_t i, std::uint8_t state) {
  if (Kel_PZE_MS* p = Point(i)) {
    p->state = state;
  }
}

void Kel_DUR_MS_POINTS::GetRaw(std::int32_t i, BYTE* raw) const {
  if (raw == nullptr) {
    return;
  }
  if (const Kel_PZE_MS* p = Point(i)) {
    p->raw.ToBytes(raw);
    return;
  }
  // Clearing all kRawBytes bytes keeps the caller from storing whatever its buffer held before;
  // the buffer therefore needs room for 8 bytes even when no point exists.
  for (int k = 0; k < kRawBytes; ++k) {
    raw[k] = 0;
  }
}

void Kel_DUR_MS_POINTS::SetRaw(std::int32_t i, const BYTE* raw) {
  Kel_PZE_MS* p = Point(i);
  // With either the point or the source missing, the raw bytes already held stay as they are.
  if (p != nullptr && raw != nullptr) {
    p->raw.FromBytes(raw);
  }
}
