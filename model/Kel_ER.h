// A reference from one element to another by number, with the element it resolved to.
// Lists resolve it by number; form fields of the reference kind show and read it as text.
#ifndef SERANTO_MODEL_KEL_ER_H
#define SERANTO_MODEL_KEL_ER_H

#include <cstdint>

class Kel_BLC;
class Kel_ELLI;

class Kel_ER {
 public:
  Kel_ER() = default;
  virtual ~Kel_ER();

  // Appends the number right-aligned in 3 columns.
  virtual void ToText(Kel_BLC* text);
  // The base takes nothing from a text; table references read their number from it.
  virtual void FromText(Kel_BLC* text);
  virtual void Clear();
  virtual void CopyFrom(const Kel_ER* other);
  // Binding to none keeps the number.
  virtual void Bind(Kel_ELLI* row);
  // The number changes and the reference must be resolved again.
  virtual void SetNumber(std::int32_t n);
  virtual Kel_ELLI* Element() const;

  std::int32_t Number() const { return m_number; }

 protected:
  std::int32_t m_number = 0;
  Kel_ELLI* m_row = nullptr;
};

#endif
