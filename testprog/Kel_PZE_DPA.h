// The DPA table: named output bit patterns. Positions and test steps each name up to four of
// them; the patterns of a point's position and step are ORed into one byte sent with it.
#ifndef SERANTO_TESTPROG_KEL_PZE_DPA_H
#define SERANTO_TESTPROG_KEL_PZE_DPA_H

#include <cstdint>

#include "testprog/Kel_ER_PZ.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZO.h"

class Kel_FILE;
class Kel_PZE_DPA;

class Kel_ER_DPA : public Kel_ER_PZ {
 public:
  ~Kel_ER_DPA() override;
  Kel_PZE_DPA* Row() const;
};

// The row's pattern is the low byte of its group word; it has no fields of its own and is
// stored as a plain row line.
class Kel_PZE_DPA : public Kel_PZE {
 public:
  static constexpr std::int16_t kClassId = 531;
  static constexpr std::int16_t kTable = 3;

  Kel_PZE_DPA();
  ~Kel_PZE_DPA() override;

  std::int16_t ClassId() const override;
  std::int16_t TableNumber() const override;

  std::uint8_t Pattern() const { return static_cast<std::uint8_t>(Group() & 0xFF); }
};

class Kel_PZO_DPA : public Kel_PZO {
 public:
  static constexpr std::int16_t kFirstId = 210;
  static constexpr std::int16_t kLastId = 219;
  static constexpr const char* kMaskFile = "PzDPA.TSY";
  static constexpr const char* kFormFile = "PzDPA";

  Kel_PZO_DPA();
  ~Kel_PZO_DPA() override;

  Kel_ELLI* NewElement() override;
  // No references: only row 0 at the head is made sure of.
  bool CheckRefs() override;
  bool MaskFile(Kel_FILE* file) override;
  void FormFileName(Kel_FILE* file) override;
  // Field 11 opens its pop-up form; every other field is the base's.
  std::int16_t OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) override;

  Kel_PZE_DPA* DpaAt(std::int32_t i);
};

// The OR of the patterns of the bound rows; unbound references add nothing.
std::uint8_t DpaMask(const Kel_ER_DPA* refs, int n);

#endif
