// Row references: text form for reference fields, field binding, resolving with the
// unresolved mark, and renumbering together with the target table.
#include "testprog/Kel_ER_PZ.h"

#include "base/Kel_BLC.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_OLLI.h"
#include "testprog/Kel_PZE.h"

Kel_ER_PZ::~Kel_ER_PZ() = default;

// The cast also gives null for a row of another type, so the callers treat such a reference as
// unresolved.
Kel_PZE* Kel_ER_PZ::Row() const {
  return dynamic_cast<Kel_PZE*>(m_row);
}

void Kel_ER_PZ::ToText(Kel_BLC* text) {
  if (text == nullptr) {
    return;
  }
  const Kel_PZE* row = Row();
  if (row == nullptr) {
    Kel_ER::ToText(text);
    return;
  }
  text->Clear();
  if (row->Name() != nullptr) {
    text->CopyFrom(row->Name());
  }
}

void Kel_ER_PZ::FromText(Kel_BLC* text) {
  if (text == nullptr) {
    return;
  }
  // While resolved, the text renames the row itself and the reference stays on it; a number typed
  // then is taken as a name.
  if (Kel_PZE* row = Row()) {
    row->SetName(text);
    return;
  }
  text->SetPos(0);
  SetNumber(text->ReadInt());
}

bool Kel_ER_PZ::ToBox(Kel_BOX0* box) {
  if (box == nullptr) {
    return false;
  }
  // Only the low six bits of the type word are compared; the higher bits do not affect the choice.
  if ((box->Format().typeWord & 0x3F) == Kel_BOX0::kShowReference) {
    box->BindObject(this);
  } else {
    box->BindLong(&m_number);
  }
  return true;
}

void Kel_ER_PZ::ToBoxes(Kel_OLLI* form) {
  if (form == nullptr) {
    return;
  }
  for (std::int32_t i = 0; i < form->Count(); ++i) {
    ToBox(dynamic_cast<Kel_BOX0*>(form->At(i)));
  }
}

bool Kel_ER_PZ::ResolveIn(Kel_OLLI* table, Kel_PZE* holder, bool required) {
  if (table == nullptr) {
    return false;
  }
  const bool found = table->Resolve(this, required);
  if (!found && holder != nullptr) {
    holder->MarkUnresolved();
  }
  return found;
}

void Kel_ER_PZ::RenumberIn(std::int32_t offset, std::int32_t mask, std::int16_t targetTable) {
  // Number 0 stays 0, and the range check comes before the shift because a negative count or one
  // of 32 and more is undefined. With mask 4 only references to table 2 move.
  if (m_number == 0 || targetTable < 0 || targetTable > 31 || ((mask >> targetTable) & 1) == 0) {
    return;
  }
  // The unsigned sum wraps where a signed one would overflow.
  SetNumber(static_cast<std::int32_t>(static_cast<std::uint32_t>(m_number) +
                                      static_cast<std::uint32_t>(offset)));
}
