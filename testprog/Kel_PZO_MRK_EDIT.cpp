// The characteristics editor: a characteristic drawn with its value, the codes on the fields
// of its form, and the pop-ups that name a point's quantities and a tolerance's limits.
#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "base/Kel_FILE.h"
#include "measure/Kel_PZE_CAL.h"
#include "measure/Kel_PZE_DIA.h"
#include "measure/Kel_PZE_DTC.h"
#include "measure/Kel_PZE_MV.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"
#include "testprog/Kel_PZE_MRK.h"
#include "testprog/Kel_PZO_MS.h"
#include "testprog/Kel_PZO_REF.h"

namespace {

constexpr std::int32_t kDrawRoom = 81;
constexpr std::int16_t kFieldKind = 11;
constexpr std::int16_t kFieldTypes = 14;
constexpr std::int16_t kKindPopup = 100;
constexpr std::int16_t kQuantityPopup = 130;
constexpr std::int16_t kLimitPopup = 180;
// The box of the pop-ups that names the row they belong to.
constexpr std::int16_t kOwnerBox = 18;
constexpr std::int16_t kFirstNamedBox = 10;
constexpr std::int16_t kStatusPoint = 8;
constexpr std::int16_t kStatusTolerance = 11;

}  // namespace

// The name is put into the text first because both kinds of column begin with it. Only a
// name-and-value column adds the value with its unit and uses the box's font and colours; the
// others draw with whatever the surface has set.
void Kel_PZE_MRK::DrawLine(Kel_BOX0* view, std::int16_t line, Kel_DC* surface, std::int32_t) {
  if (view == nullptr || surface == nullptr) {
    return;
  }
  const Kel_MASKE& f = view->Format();
  Kel_BLC_STR text(kDrawRoom);
  AppendName(&text);
  if (f.graphicKind != kColumnNameValue) {
    text.Terminate();
    surface->TextAtCell(&text, f.column, line);
    return;
  }
  text.AppendText(" = ");
  format.FormatWithUnit(Value(), &text, 0);
  text.Terminate();
  surface->SelectFont(f.font);
  surface->SetColors(f.textColor, f.background);
  surface->Transparent();
  surface->TextAtCell(&text, f.column, line);
  // The surface is shared with later drawing, so font, colours and background mode go back to
  // fixed defaults, not to what was set before the call.
  surface->SelectFont(0);
  surface->SetColors(0, 7);
  surface->Opaque();
}

void Kel_PZO_MRK::FormFileName(Kel_FILE* file) {
  if (file != nullptr) {
    file->SetNameText(kFormFile);
  }
}

// The names array must hold count entries, of which some may be null, and the owner must not be
// null, since it is used without a test. The code the pop-up leaves behind stays in a local
// variable and does not reach the caller.
bool Kel_PZO_MRK::ShowNamedPopup(Kel_WP_CL* pane, std::int16_t n, std::int16_t first,
                                 const Kel_BLC_STR* const* names, int count, const Kel_PZE* owner) {
  Kel_MSK form;
  if (!LoadPopupMask(&form, n)) {
    return false;
  }
  for (std::int32_t i = 0; i < form.Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX0*>(form.At(i));
    if (box == nullptr) {
      continue;
    }
    // With first at 10, box 12 takes names[2]. The names are tested before the owner's box, so
    // count may be at most 8 here: with 9, box 18 would count as names[8] and the owner would no
    // longer be shown.
    const std::int32_t k = box->GetNumber() - first;
    const Kel_BLC_STR* name = nullptr;
    if (k >= 0 && k < count) {
      name = names[k];
    } else if (box->GetNumber() == kOwnerBox) {
      name = owner->Name();
    }
    if (name != nullptr) {
      box->SetUnitTextFit(name->Text());
    }
  }
  std::int16_t code = 0;
  return ShowPopupMask(code, 0, 0, pane, &form);
}

// The way leads from the characteristic to its point and on to the point's definition. A gap
// anywhere on it gives false and no pop-up.
bool Kel_PZO_MRK::ShowQuantityPopup(Kel_WP_CL* pane) {
  const auto* row = dynamic_cast<const Kel_PZE_MRK*>(Selected());
  const Kel_PZE_MS* p = row != nullptr ? row->point.Row() : nullptr;
  const Kel_PZE_MV* mv = p != nullptr ? p->MvDefinition() : nullptr;
  if (mv == nullptr) {
    return false;
  }
  // All entries start as null and each slot keeps its place, so an empty slot leaves its own box
  // unlabelled and does not shift the names after it.
  const Kel_BLC_STR* names[Kel_PZE_MV::kSlots] = {};
  for (int i = 0; i < Kel_PZE_MV::kSlots; ++i) {
    if (const Kel_PZE_CAL* cal = mv->SlotCal(i)) {
      names[i] = cal->Name();
    }
  }
  return ShowNamedPopup(pane, kQuantityPopup, kFirstNamedBox, names, Kel_PZE_MV::kSlots, mv);
}

bool Kel_PZO_MRK::ShowLimitPopup(Kel_WP_CL* pane) {
  const auto* row = dynamic_cast<const Kel_PZE_MRK*>(Selected());
  const Kel_PZE_DTC* tol = row != nullptr ? row->tolerance.Row() : nullptr;
  if (tol == nullptr) {
    return false;
  }
  // With five classes the names go to boxes 10 to 14, and the tolerance itself is named in the
  // owner's box.
  constexpr int kClasses = 5;
  const Kel_BLC_STR* names[kClasses] = {};
  for (int i = 0; i < kClasses; ++i) {
    if (const Kel_PZE_DIA* dia = tol->diagnosis[i].Row()) {
      names[i] = dia->Name();
    }
  }
  return ShowNamedPopup(pane, kLimitPopup, kFirstNamedBox, names, kClasses, tol);
}

// The class of the box is tested before its id. Class 1 goes to the base class except for the
// index field, class 0 is handled by id below, and other classes are refused.
std::int16_t Kel_PZO_MRK::OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* box = Kel_SelectedBox(pane);
  if (box == nullptr) {
    return ST_NOT_HANDLED;
  }
  const std::int16_t cls = box->Format().classId;
  const std::int16_t id = box->GetFieldId();
  if (cls == 1) {
    return id == kFieldIndex ? ST_NOT_HANDLED : Kel_PZO::OnFieldCommand(code, pane);
  }
  if (cls != 0) {
    return ST_NOT_HANDLED;
  }
  // For the pop-up fields 20 and 22 both simply open. On a reference field they part: 20 chooses
  // and 22 edits.
  const bool open = Kel_IsCode(code, {4, 20, 22, 54, 84});
  // A reference field: one set of codes chooses, the other edits the row it names.
  const auto ref = [&](Kel_ELO* table, std::int16_t field, const char* tag) -> std::int16_t {
    if (table == nullptr) {
      return ST_NOT_HANDLED;
    }
    const Kel_RefTarget target{table, field, tag};
    const auto refill = [this, box] { FieldRef(box); };
    if (Kel_IsCode(code, {3, 20, 53, 83, 114})) {
      // The result is dropped, so a choice that was given up still counts as handled; an edit
      // returns its own status.
      Kel_RefChoose(pane, target, refill);
      return ST_OK;
    }
    if (Kel_IsCode(code, {4, 22, 54, 84, 115})) {
      return Kel_RefEdit(code, box, target, refill);
    }
    return ST_NOT_HANDLED;
  };
  switch (id) {
    case kFieldKind:
    case kFieldTypes:
      return Kel_PopupOnCodes(code, pane, this, kKindPopup, true);
    case Kel_PZE_MRK::kFieldPoint:
      return ref(points, kStatusPoint, " MStab ");
    case Kel_PZE_MRK::kFieldTolerance:
      // The tolerance table is reached through the table of points. Without points the null goes
      // on to the lambda, which answers that the code is not handled.
      return ref(points != nullptr ? static_cast<Kel_ELO*>(points->tolerances) : nullptr,
                 kStatusTolerance, " TOLtab ");
    case Kel_PZE_MRK::kFieldQuantity:
      if (!open) {
        return ST_NOT_HANDLED;
      }
      ShowQuantityPopup(pane);
      return ST_OK;
    case Kel_PZE_MRK::kFieldLower:
    case Kel_PZE_MRK::kFieldUpper:
      if (!open) {
        return ST_NOT_HANDLED;
      }
      // Lower and upper limit share this pop-up, because it names the classes of the whole
      // tolerance. ST_OK is returned even if there is no tolerance to show.
      ShowLimitPopup(pane);
      return ST_OK;
    default:
      return Kel_PZO::OnFieldCommand(code, pane);
  }
}
