// The definition table: rows, the reference checking across the three tables of the
// hardware data, and the output-value form.
#include "measure/Kel_PZO_MV.h"

#include <new>

#include "base/Kel_CFG.h"
#include "base/Kel_FILE.h"

Kel_PZO_MV::Kel_PZO_MV() {
  m_firstId = kFirstId;
  m_lastId = kLastId;
}

Kel_PZO_MV::~Kel_PZO_MV() {
  // The definitions point into the inner tables; they go first.
  Clear();
}

Kel_ELLI* Kel_PZO_MV::NewElement() {
  auto* row = new (std::nothrow) Kel_PZE_MV();
  if (row != nullptr) {
    row->Clear();
  }
  return row;
}

bool Kel_PZO_MV::MaskFile(Kel_FILE* file) {
  if (file == nullptr) {
    return false;
  }
  file->SetPath(kMaskFile);
  return g_Cfg.LocateTextFile(file);
}

Kel_PZE_MV* Kel_PZO_MV::DefinitionAt(std::int32_t i) {
  return dynamic_cast<Kel_PZE_MV*>(RowAt(i));
}

void Kel_PZO_MV::ResolveSlots(Kel_PZE_MV* row) {
  for (Kel_ER_CALMV& slot : row->slots) {
    m_calibrations.Resolve(&slot, false);
  }
}

bool Kel_PZO_MV::CheckRefs() {
  m_calibrations.CheckRefs();
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_PZE_MV* row = DefinitionAt(i)) {
      ResolveSlots(row);
      if (row->words[0] < 0) {
        row->words[0] = row->words[1] = row->words[2] = 0;
      }
    }
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_PZE_MV* row = DefinitionAt(i)) {
      m_modules.Resolve(&row->module, false);
    }
  }
  return true;
}

void Kel_PZO_MV::FieldRef(std::int16_t fieldId) {
  auto* row = dynamic_cast<Kel_PZE_MV*>(Selected());
  if (row != nullptr && fieldId >= Kel_PZE_MV::kFieldCal0 &&
      fieldId < Kel_PZE_MV::kFieldCal0 + Kel_PZE_MV::kSlots) {
    m_calibrations.Resolve(&row->slots[fieldId - Kel_PZE_MV::kFieldCal0], false);
  }
}
