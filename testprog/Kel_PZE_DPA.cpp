// DPA rows: identity, the table's row-0 check and the pattern of a reference set.
#include "testprog/Kel_PZE_DPA.h"

#include <new>

// Gives DPA rows their class and table numbers, creates and checks them in their table, and folds
// the patterns of a reference array into one byte. Rows are handed out through dynamic_cast, so a
// reference or index that leads to a row of another class yields null.
Kel_ER_DPA::~Kel_ER_DPA() = default;

Kel_PZE_DPA* Kel_ER_DPA::Row() const {
  return dynamic_cast<Kel_PZE_DPA*>(m_row);
}

Kel_PZE_DPA::Kel_PZE_DPA() = default;

Kel_PZE_DPA::~Kel_PZE_DPA() = default;

std::int16_t Kel_PZE_DPA::ClassId() const {
  return kClassId;
}

std::int16_t Kel_PZE_DPA::TableNumber() const {
  return kTable;
}

Kel_PZO_DPA::Kel_PZO_DPA() {
  m_firstId = kFirstId;
  m_lastId = kLastId;
}

Kel_PZO_DPA::~Kel_PZO_DPA() {
  Clear();
}

Kel_ELLI* Kel_PZO_DPA::NewElement() {
  auto* row = new (std::nothrow) Kel_PZE_DPA();
  if (row != nullptr) {
    row->Clear();
  }
  return row;
}

bool Kel_PZO_DPA::CheckRefs() {
  return EnsureZeroHead();
}

bool Kel_PZO_DPA::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, kMaskFile);
}

Kel_PZE_DPA* Kel_PZO_DPA::DpaAt(std::int32_t i) {
  return dynamic_cast<Kel_PZE_DPA*>(RowAt(i));
}

std::uint8_t DpaMask(const Kel_ER_DPA* refs, int n) {
  std::uint8_t mask = 0;
  // A null array or an n of 0 gives 0. Patterns 0x05 and 0x06 together give 0x07.
  for (int i = 0; refs != nullptr && i < n; ++i) {
    if (const Kel_PZE_DPA* row = refs[i].Row()) {
      mask = static_cast<std::uint8_t>(mask | row->Pattern());
    }
  }
  return mask;
}
