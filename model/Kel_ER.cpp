// Reference by number: text form, binding and renumbering.
#include "model/Kel_ER.h"

#include "base/Kel_BLC.h"
#include "model/Kel_ELLI.h"

// Keeps a number beside a pointer to the element found for it, which it does not own. Binding
// copies the element's number, and setting a number drops the pointer, so no earlier element stays
// behind a new number.
Kel_ER::~Kel_ER() = default;

void Kel_ER::ToText(Kel_BLC* text) {
  if (text != nullptr) {
    text->AppendInt(m_number, 3, 0);
  }
}

void Kel_ER::FromText(Kel_BLC*) {}

void Kel_ER::Clear() {
  m_number = 0;
  m_row = nullptr;
}

void Kel_ER::CopyFrom(const Kel_ER* other) {
  if (other == nullptr) {
    return;
  }
  m_number = other->m_number;
  m_row = other->m_row;
}

void Kel_ER::Bind(Kel_ELLI* row) {
  m_row = row;
  if (row != nullptr) {
    m_number = row->GetNumber();
  }
}

void Kel_ER::SetNumber(std::int32_t n) {
  m_number = n;
  m_row = nullptr;
}

Kel_ELLI* Kel_ER::Element() const {
  return m_row;
}
