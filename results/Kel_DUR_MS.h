// The loaded program's measuring-point list as the run log sees it: per point its flags,
// the numbers of its rows, its state and the tester's raw bytes.
#ifndef SERANTO_RESULTS_KEL_DUR_MS_H
#define SERANTO_RESULTS_KEL_DUR_MS_H

#include "results/Kel_DUR.h"

class Kel_PZE_MS;
class Kel_PZO_MS;

class Kel_DUR_MS_POINTS : public Kel_DUR_POINTS {
 public:
  explicit Kel_DUR_MS_POINTS(Kel_PZO_MS* list) : m_list(list) {}
  ~Kel_DUR_MS_POINTS() override;

  std::int32_t PointCount() const override;
  std::uint8_t PointFlags(std::int32_t i) const override;
  std::uint16_t StepRow(std::int32_t i) const override;
  std::uint16_t PositionRow(std::int32_t i) const override;
  std::uint16_t DefinitionRow(std::int32_t i) const override;
  std::uint8_t PointState(std::int32_t i) const override;
  void SetPointState(std::int32_t i, std::uint8_t state) override;
  void GetRaw(std::int32_t i, BYTE* raw) const override;
  void SetRaw(std::int32_t i, const BYTE* raw) override;

 private:
  // Null for a position outside the list.
  Kel_PZE_MS* Point(std::int32_t i) const;

  Kel_PZO_MS* m_list;
};

#endif
