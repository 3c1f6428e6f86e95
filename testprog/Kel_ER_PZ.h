// A reference to a test-program row: shown as the row's name while resolved, else as its
// number; form fields of the reference kind show it and take it back through that text.
#ifndef SERANTO_TESTPROG_KEL_ER_PZ_H
#define SERANTO_TESTPROG_KEL_ER_PZ_H

#include <cstdint>

#include "model/Kel_ER.h"

class Kel_BOX0;
class Kel_OLLI;
class Kel_PZE;

class Kel_ER_PZ : public Kel_ER {
 public:
  Kel_ER_PZ() = default;
  ~Kel_ER_PZ() override;

  // Resolved: the text becomes the row's name. Else the number, right-aligned in 3.
  void ToText(Kel_BLC* text) override;
  // Resolved: the row takes the text as its name (refused names change nothing). Else the
  // text's first number becomes the reference's number.
  void FromText(Kel_BLC* text) override;
  // A field of the reference kind shows the reference itself, any other its number.
  virtual bool ToBox(Kel_BOX0* box);
  virtual void ToBoxes(Kel_OLLI* form);

  Kel_PZE* Row() const;

  // Resolves in the target table; a failure marks the holding row. False for no table.
  bool ResolveIn(Kel_OLLI* table, Kel_PZE* holder, bool required);
  // Moves the number by the offset when the target table's bit is set in the mask.
  void RenumberIn(std::int32_t offset, std::int32_t mask, std::int16_t targetTable);
};

#endif
