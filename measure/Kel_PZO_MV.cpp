// The definition table: rows, the reference checking across the three tables of the
// hardware data, and the output-value form.
#include "measure/Kel_PZO_MV.h"

#include <new>

#include "base/Kel_CFG.h"
#include "base/Kel_FILE.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"

// Keeps the definition rows and ties them to the calibration and module tables held inside the
// same object. CheckRefs runs the calibration table's own check first, then resolves the slots of
// the definitions and last their modules, while FieldRef repeats the step for a single slot after
// an edit. BuildOutputMask turns one definition into a form with a caption, a status field, fields
// for used slots of source 3 or 4, and a closing line of values. Help is passed on to the module
// that the selected definition refers to.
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
  return LocateMaskFile(file, kMaskFile);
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
      // Only the first word is tested, but a negative one voids all three: -1, 5, 7 becomes 0, 0,
      // 0.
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
  // Ids outside the calibration range are ignored. Inside it the offset is the slot, so kFieldCal0
  // + 2 resolves slots[2].
  if (row != nullptr && fieldId >= Kel_PZE_MV::kFieldCal0 &&
      fieldId < Kel_PZE_MV::kFieldCal0 + Kel_PZE_MV::kSlots) {
    m_calibrations.Resolve(&row->slots[fieldId - Kel_PZE_MV::kFieldCal0], false);
  }
}

namespace {

constexpr std::int16_t kFieldReal = 30;
constexpr std::int16_t kFieldByte = 40;
constexpr std::int16_t kShowShort = 12;
constexpr std::int16_t kShowByte = 14;

// The field format every field of the form starts from, on its row.
Kel_BOX* AddField(Kel_MSK* form, std::int16_t& row) {
  Kel_BOX* box = form->AppendBox();
  if (box == nullptr) {
    return nullptr;
  }
  Kel_MASKE& f = box->Format();
  f.typeWord = kShowShort;
  f.column = 15;
  f.labelWidth = 12;
  f.valueWidth = 6;
  f.decimals = 0;
  f.unitWidth = 10;
  f.min = 0;
  f.max = 0;
  // The caller's row counter moves on only when a box was made, so a failed append leaves no gap.
  // The caption takes row 2 and the status field row 3.
  f.row = row++;
  return box;
}

// A caption line of the form: static text in the caption colours.
void MakeCaption(Kel_BOX* box, const Kel_BLC_STR& text) {
  Kel_MASKE& f = box->Format();
  f.typeWord = Kel_BOX0::kShowStatic;
  f.column = 2;
  f.labelWidth = 0;
  f.valueWidth = 0;
  f.background = 13;
  f.textColor = 1;
  f.font = 1;
  box->SetUnitTextFit(text.Text());
}

}  // namespace

bool BuildOutputMask(const Kel_PZE_MV& row, Kel_MSK* form) {
  if (form == nullptr) {
    return false;
  }
  std::int16_t r = 2;
  Kel_BOX* header = AddField(form, r);
  // Only a missing caption fails the whole build. A status field or footer that cannot be added is
  // simply left out.
  if (header == nullptr) {
    return false;
  }
  Kel_BLC_STR text(Kel_PZE::kLineRoom);
  row.FormatCaption(&text);
  text.Terminate();
  MakeCaption(header, text);
  if (Kel_BOX* status = AddField(form, r)) {
    status->SetFieldId(ChannelValueBlock::kFieldStatus);
    status->SetLabelText("MP status ");
    status->SetUnitText(" 1 = save");
  }
  for (const Kel_ER_CALMV& slot : row.slots) {
    const Kel_PZE_CAL* cal = slot.Row();
    // The null test comes before any use of cal, so a used slot whose reference was not resolved
    // gets no field.
    if (slot.mode == 0 || cal == nullptr || (slot.Source() != 3 && slot.Source() != 4)) {
      continue;
    }
    Kel_BOX* box = AddField(form, r);
    // Without room for another box the fields built so far are kept and the form goes on to its
    // footer.
    if (box == nullptr) {
      break;
    }
    Kel_MASKE& f = box->Format();
    Kel_BLC_STR name;
    cal->AppendName(&name);
    name.Terminate();
    box->SetLabelText(name.Text());
    if (slot.Source() == 3) {
      // The mask keeps these ids within 30 to 33: an A() of 5 gives 31.
      box->SetFieldId(static_cast<std::int16_t>(kFieldReal + (slot.A() & 3)));
      f.typeWord = Kel_BOX0::kShowReal;
      // Six is the least width: a calibration width of 4 becomes 6, one of 9 stays 9.
      f.valueWidth = cal->format.width > 6 ? cal->format.width : 6;
      f.decimals = cal->format.decimals;
      box->SetUnitText(cal->format.unit.Text());
      // In any other state the limits stay at the 0 and 0 set by AddField.
      if (row.State() == 1) {
        f.min = cal->a[6];
        f.max = cal->a[7];
      }
    } else {
      box->SetFieldId(static_cast<std::int16_t>(kFieldByte + slot.A()));
      f.typeWord = kShowByte;
      box->SetUnitText("flags");
      f.max = 255;
    }
  }
  // Leaves one empty row above the footer: with slot fields on rows 4 and 5, the footer goes to
  // row 7.
  ++r;
  if (Kel_BOX* footer = AddField(form, r)) {
    text.Clear();
    row.FormatValues(nullptr, &text);
    text.Terminate();
    MakeCaption(footer, text);
  }
  return true;
}

void Kel_PZO_MV::ShowHelp(HWND owner) {
  const auto* row = dynamic_cast<const Kel_PZE_MV*>(Selected());
  // Without a selected definition, or with no module bound to it, no help is shown.
  if (Kel_PZE_ZV* module = row != nullptr ? row->module.Row() : nullptr) {
    module->ShowHelp(owner);
  }
}
