// A measuring-point list for the run log: flags, row numbers, states and raw bytes per point.
#ifndef SERANTO_TESTS_RESULTS_RUN_POINTS_H
#define SERANTO_TESTS_RESULTS_RUN_POINTS_H

#include <array>
#include <cstdint>
#include <vector>

#include "results/Kel_DUR.h"

// Holds measuring points in memory behind the Kel_DUR_POINTS interface, so a log can fetch what it
// writes and put back what it reads. Tests fill the same list with Measure and compare it
// directly. Indexes count from 0 and are not checked, so the caller must keep them below
// PointCount.
struct RunPoint {
  std::uint8_t flags = 0;
  std::uint16_t step = 0;
  std::uint16_t position = 0;
  std::uint16_t definition = 0;
  std::uint8_t state = 0;
  std::array<BYTE, 8> raw = {};
};

class RunPoints : public Kel_DUR_POINTS {
 public:
  explicit RunPoints(std::size_t n) : points(n) {}
  std::int32_t PointCount() const override { return static_cast<std::int32_t>(points.size()); }
  std::uint8_t PointFlags(std::int32_t i) const override { return points[i].flags; }
  std::uint16_t StepRow(std::int32_t i) const override { return points[i].step; }
  std::uint16_t PositionRow(std::int32_t i) const override { return points[i].position; }
  std::uint16_t DefinitionRow(std::int32_t i) const override { return points[i].definition; }
  std::uint8_t PointState(std::int32_t i) const override { return points[i].state; }
  void SetPointState(std::int32_t i, std::uint8_t state) override { points[i].state = state; }
  void GetRaw(std::int32_t i, BYTE* raw) const override {
    for (int k = 0; k < 8; ++k) {
      raw[k] = points[i].raw[k];
    }
  }
  void SetRaw(std::int32_t i, const BYTE* raw) override {
    for (int k = 0; k < 8; ++k) {
      points[i].raw[k] = raw[k];
    }
  }

  // Point i's state and raw bytes from a seed, so that every run differs.
  void Measure(std::uint32_t seed) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      // Even indexes get state 5, odd ones 13, as 5 | 12 is 13.
      points[i].state = static_cast<std::uint8_t>(i % 2 == 0 ? 5 | 4 : 5 | 12);
      for (int k = 0; k < 8; ++k) {
        // Cut to one byte: seed 2 gives point 0 the bytes 62 to 69 and point 1 the bytes 69 to 76.
        // Seeds 256 apart give the same bytes.
        points[i].raw[k] = static_cast<BYTE>(seed * 31 + i * 7 + k);
      }
    }
  }

  std::vector<RunPoint> points;
};

#endif
