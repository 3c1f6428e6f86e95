// The editors of the step, position and DPA tables: field commands, dialogs in the main
// frame's panes, and the titles and captions drawn into the current row's form.
#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "base/Kel_FILE.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_MSK.h"
#include "testprog/Kel_PZE_DPA.h"
#include "testprog/Kel_PZE_DPO.h"
#include "testprog/Kel_PZE_DSE.h"
#include "testprog/Kel_PZO_REF.h"

namespace {

// Status fields that show which table is being edited from a reference.
constexpr std::int16_t kStatusTable = 10;
// DPA references have a status field to themselves; positions and procedures share the other one.
constexpr std::int16_t kStatusDpa = 11;
constexpr const char* kPositionTag = " POStab ";
constexpr const char* kProcedureTag = " PRtab ";
constexpr const char* kDpaTag = " RELtab ";

constexpr std::int16_t kFieldText = 15;
constexpr std::int16_t kTextPopupForm = 250;
constexpr std::int16_t kOutputContext = 160;
constexpr std::int16_t kStepMenu = 150;
// A box of this display type shows the kind itself; it gets no title.
constexpr std::int16_t kKindTitleDisplay = 36;

// The menu is read from the list's own form file, and the number chosen there is run as a command
// of that same list.
std::int16_t MenuFromFormFile(Kel_ELO* list, Kel_WP_CL* pane, std::int16_t n) {
  if (pane == nullptr) {
    return ST_NOT_HANDLED;
  }
  const std::int16_t chosen =
      Kel_GetListUI()->ChooseFromFile(pane, list->FormFilePath(".TXF").c_str(), n, 30, 3);
  // This value means that nothing was chosen and must not reach DoMenuCommand as if it were a menu
  // number.
  if (chosen == ST_NOT_HANDLED) {
    return ST_NOT_HANDLED;
  }
  return list->DoMenuCommand(chosen);
}

}  // namespace

// ---- test steps

void Kel_PZO_DSE::FormFileName(Kel_FILE* file) {
  Kel_NameFormFile(file, kFormFile);
}

std::int16_t Kel_PZO_DSE::OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* box = Kel_SelectedBox(pane);
  if (box == nullptr) {
    return ST_NOT_HANDLED;
  }
  // The class has to be settled before the id is looked at, because ids repeat between classes:
  // the kind field, for one, has the same id in steps, positions and procedures. A box of another
  // class goes to the table that owns it, with the same code and pane. If that table is not
  // attached, the code stays unhandled.
  if (!Kel_BoxOfClass(box, Kel_PZE_DSE::kClassId)) {
    // The step form shows fields of its position, procedure and DPA rows too.
    const std::int16_t cls = box->Format().classId;
    if (positions != nullptr && cls == Kel_PZE_DPO::kClassId) {
      return positions->OnFieldCommand(code, pane);
    }
    if (procedures != nullptr && cls == Kel_PZE_DPR::kClassId) {
      // The procedure editor works on its own selected row, so the step's procedure must be
      // selected first; otherwise the command would reach whichever row was selected there before.
      SelectStepProcedure();
      return procedures->OnFieldCommand(code, pane);
    }
    if (dpaTable != nullptr && cls == Kel_PZE_DPA::kClassId) {
      return dpaTable->OnFieldCommand(code, pane);
    }
    return ST_NOT_HANDLED;
  }
  const std::int16_t id = box->GetFieldId();
  // The helpers for all three kinds of reference get this one callable. It holds plain pointers,
  // so the box has to stay alive until the helper is done.
  const auto resolve = [this, box] { FieldRef(box); };
  if (id == kEditFieldKind || id == kEditFieldTypes) {
    return Kel_PopupOnCodes(code, pane, this, kEditKindPopup, true);
  }
  if (id == kFieldText) {
    if (!Kel_IsCode(code, {3, 20, 22, 53, 80, 83, 84})) {
      return ST_NOT_HANDLED;
    }
    FieldPopup(kTextPopupForm, pane);
    return ST_OK;
  }
  if (id == Kel_PZE_DSE::kFieldPosition) {
    // Taken before the helper runs, so that the later test rests on the code that came in.
    const bool choosing = Kel_IsCode(code, {3, 20, 53, 83});
    const std::int16_t status =
        Kel_RefFieldCommand(code, pane, box, {positions, kStatusTable, kPositionTag}, resolve);
    if (choosing && status == ST_OK) {
      // After a successful choice the caller finds 19 in place of its code: 53 goes in and 19
      // comes out. An editing code such as 4, or a choice that does not return ST_OK, is not
      // replaced here.
      code = 19;
    }
    return status;
  }
  if (id == Kel_PZE_DSE::kFieldProcedure) {
    return Kel_RefFieldCommand(code, pane, box, {procedures, kStatusTable, kProcedureTag}, resolve);
  }
  if (Kel_InRange(id, Kel_PZE_DSE::kFieldDpa0, 4)) {
    return Kel_RefFieldCommand(code, pane, box, {dpaTable, kStatusDpa, kDpaTag}, resolve);
  }
  return Kel_PZO::OnFieldCommand(code, pane);
}

// Reference fields return the helper's result. The kind field shows its context pop-up and returns
// false, as do fields that have no dialog.
bool Kel_PZO_DSE::FieldDialog(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* box = Kel_SelectedBox(pane);
  if (box == nullptr) {
    return false;
  }
  const std::int16_t id = box->GetFieldId();
  const auto resolve = [this, box] { FieldRef(box); };
  if (id == kEditFieldKind) {
    ContextPopup(code, 0, 0, pane, kEditKindContext);
    return false;
  }
  if (id == Kel_PZE_DSE::kFieldPosition) {
    return Kel_RefFieldDialog(code, pane, box, {positions, kStatusTable, kPositionTag}, resolve);
  }
  if (id == Kel_PZE_DSE::kFieldProcedure) {
    return Kel_RefFieldDialog(code, pane, box, {procedures, kStatusTable, kProcedureTag}, resolve);
  }
  if (Kel_InRange(id, Kel_PZE_DSE::kFieldDpa0, 4)) {
    return Kel_RefFieldDialog(code, pane, box, {dpaTable, kStatusDpa, kDpaTag}, resolve);
  }
  return false;
}

// A form without boxes is turned away before the base class draws, unlike in the position and
// procedure editors, where the base class is called first in any case.
void Kel_PZO_DSE::DrawCurrent(Kel_MSK* form, Kel_DC* surface) {
  if (form == nullptr || form->Count() == 0) {
    return;
  }
  Kel_PZO::DrawCurrent(form, surface);
  const auto* step = dynamic_cast<const Kel_PZE_DSE*>(Selected());
  if (step == nullptr || surface == nullptr) {
    return;
  }
  Kel_ForEachBox(form, [&](Kel_BOX0* box) {
    const std::int16_t id = box->GetFieldId();
    // Stays null unless the box is a reference field whose reference has a row.
    const Kel_PZE* row = nullptr;
    if (id == kEditFieldKind && box->DisplayType() != kKindTitleDisplay) {
      Kel_DrawTitleBelow(this, KindTitle(step), box, surface);
    } else if (id == Kel_PZE_DSE::kFieldPosition) {
      row = step->position.Row();
    } else if (id == Kel_PZE_DSE::kFieldProcedure) {
      row = step->procedure.Row();
    } else if (Kel_InRange(id, Kel_PZE_DSE::kFieldDpa0, 4)) {
      // The four ids follow one another, so the third field gives index 2 and shows dpa[2].
      row = step->dpa[id - Kel_PZE_DSE::kFieldDpa0].Row();
    }
    // This runs for title boxes and plain fields too, with a null row, so DrawRefCaption has to
    // accept null.
    step->DrawRefCaption(row, box, surface);
  });
}

std::int16_t Kel_PZO_DSE::MenuCommand(Kel_WP_CL* pane) {
  return MenuFromFormFile(this, pane, kStepMenu);
}

// ---- positions

void Kel_PZO_DPO::FormFileName(Kel_FILE* file) {
  Kel_NameFormFile(file, kFormFile);
}

// The step editor also calls this when the selected box belongs to a position. The box is
// therefore looked up from the pane again, and the caller has to pass no field.
std::int16_t Kel_PZO_DPO::OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* box = Kel_SelectedBox(pane);
  if (box == nullptr) {
    return ST_NOT_HANDLED;
  }
  const std::int16_t id = box->GetFieldId();
  if (id == kEditFieldKind || id == kEditFieldTypes) {
    return Kel_PopupOnCodes(code, pane, this, kEditKindPopup, false);
  }
  if (Kel_InRange(id, Kel_PZE_DPO::kFieldOutput0, 4)) {
    if (!Kel_IsCode(code, {4, 20, 22, 54, 84, 115})) {
      return ST_NOT_HANDLED;
    }
    // One sub-form per output word: 20, 50, 80, 110.
    const auto n = static_cast<std::int16_t>(20 + 30 * (id - Kel_PZE_DPO::kFieldOutput0));
    ShowFieldSubForm(code, 0, 0, n, pane);
    return ST_OK;
  }
  if (Kel_InRange(id, Kel_PZE_DPO::kFieldDpa0, 4)) {
    // Table, status field and tag are the same as for a step's DPA fields, so the reference
    // behaves alike from either form.
    return Kel_RefFieldCommand(code, pane, box, {dpaTable, kStatusDpa, kDpaTag},
                               [this, box] { FieldRef(box); });
  }
  return Kel_PZO::OnFieldCommand(code, pane);
}

bool Kel_PZO_DPO::FieldDialog(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* box = Kel_SelectedBox(pane);
  if (box == nullptr) {
    return false;
  }
  const std::int16_t id = box->GetFieldId();
  if (id == kEditFieldKind) {
    ContextPopup(code, 0, 0, pane, kEditKindContext);
    return false;
  }
  if (Kel_InRange(id, Kel_PZE_DPO::kFieldOutput0, 4)) {
    // A dialog on an output word opens one context pop-up shared by all four, whereas a field
    // command opens the sub-form belonging to that word.
    ContextPopup(code, 0, 0, pane, kOutputContext);
    return false;
  }
  if (Kel_InRange(id, Kel_PZE_DPO::kFieldDpa0, 4)) {
    return Kel_RefFieldDialog(code, pane, box, {dpaTable, kStatusDpa, kDpaTag},
                              [this, box] { FieldRef(box); });
  }
  return false;
}

void Kel_PZO_DPO::DrawCurrent(Kel_MSK* form, Kel_DC* surface) {
  Kel_PZO::DrawCurrent(form, surface);
  const auto* position = dynamic_cast<const Kel_PZE_DPO*>(Selected());
  if (form == nullptr || position == nullptr || surface == nullptr) {
    return;
  }
  Kel_ForEachBox(form, [&](Kel_BOX0* box) {
    const std::int16_t id = box->GetFieldId();
    if (id == kEditFieldKind) {
      // Positions take their title from StateTitle, as procedures do; steps use KindTitle.
      Kel_DrawTitleBelow(this, StateTitle(position), box, surface);
    } else if (Kel_InRange(id, Kel_PZE_DPO::kFieldDpa0, 4)) {
      // The distance from the first DPA id is the index, so the first field shows dpa[0] and the
      // fourth dpa[3].
      position->DrawRefCaption(position->dpa[id - Kel_PZE_DPO::kFieldDpa0].Row(), box, surface);
    }
  });
}

// ---- DPA rows

void Kel_PZO_DPA::FormFileName(Kel_FILE* file) {
  Kel_NameFormFile(file, kFormFile);
}

// Only the kind field is handled here and the rest is left to the base class, as no field of this
// form is treated as a reference. The step editor passes codes here for its DPA boxes.
std::int16_t Kel_PZO_DPA::OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* box = Kel_SelectedBox(pane);
  if (box == nullptr) {
    return ST_NOT_HANDLED;
  }
  if (box->GetFieldId() == kEditFieldKind) {
    return Kel_PopupOnCodes(code, pane, this, kEditKindPopup, true);
  }
  return Kel_PZO::OnFieldCommand(code, pane);
}
