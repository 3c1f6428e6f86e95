// The reference pattern shared by the program-table editors.
#include "testprog/Kel_PZO_REF.h"

#include "base/Kel_BLC.h"
#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "base/Kel_FILE.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_ELO.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_FRM.h"

namespace {

// Title lines are at most one screen row.
constexpr std::int32_t kTitleRoom = 81;

}  // namespace

bool Kel_IsCode(std::int16_t code, std::initializer_list<std::int16_t> codes) {
  for (std::int16_t c : codes) {
    if (c == code) {
      return true;
    }
  }
  return false;
}

bool Kel_InRange(std::int16_t id, std::int16_t first, int n) {
  return id >= first && id < first + n;
}

void Kel_NameFormFile(Kel_FILE* file, const char* name) {
  if (file != nullptr) {
    file->SetNameText(name);
  }
}

// One null answer for no pane, no form in the pane and no selected box; callers test it before
// reading a field id.
Kel_BOX0* Kel_SelectedBox(Kel_WP_CL* pane) {
  Kel_MSK* form = pane != nullptr ? Kel_GetListUI()->PaneForm(pane) : nullptr;
  return form != nullptr ? form->SelectedBox() : nullptr;
}

// A class id below 1 fits any class: a box with 0 matches class 7, a box with 5 does not. `box`
// must not be null.
bool Kel_BoxOfClass(const Kel_BOX0* box, std::int16_t classId) {
  const std::int16_t id = box->Format().classId;
  return id < 1 || id == classId;
}

bool Kel_RefChoose(Kel_WP_CL* pane, const Kel_RefTarget& target,
                   const std::function<void()>& resolve) {
  if (target.table == nullptr || !target.table->ChooseFormForPane(pane)) {
    return false;
  }
  // Runs only after a row was really chosen, so a cancelled choice leaves the reference alone.
  // `resolve` must hold a function, because calling an empty one throws.
  resolve();
  return true;
}

std::int16_t Kel_RefEdit(std::int16_t& code, Kel_BOX0* box, const Kel_RefTarget& target,
                         const std::function<void()>& resolve) {
  if (target.table == nullptr || box == nullptr) {
    return ST_NOT_HANDLED;
  }
  Kel_GetListUI()->EndFormPage();
  // The tag stays in the status field for as long as the edit call lasts and is removed on the one
  // way out below.
  g_Frame.SetStatusText(target.statusField, target.tag);
  target.table->EditReferenced(code, box);
  // The table itself is asked, as EditReferenced gives no result that is used here. ST_REDRAW is
  // returned whether or not anything was modified.
  if (target.table->IsModified()) {
    resolve();
  }
  g_Frame.SetStatusText(target.statusField, "");
  return ST_REDRAW;
}

std::int16_t Kel_RefFieldCommand(std::int16_t& code, Kel_WP_CL* pane, Kel_BOX0* box,
                                 const Kel_RefTarget& target,
                                 const std::function<void()>& resolve) {
  if (target.table == nullptr || box == nullptr) {
    return ST_NOT_HANDLED;
  }
  if (Kel_IsCode(code, {3, 20, 53, 83})) {
    Kel_RefChoose(pane, target, resolve);
    // Handled even when nothing was chosen, so a cancelled choice is not offered to another
    // handler.
    return ST_OK;
  }
  if (!Kel_IsCode(code, {4, 22, 54, 84})) {
    return ST_NOT_HANDLED;
  }
  return Kel_RefEdit(code, box, target, resolve);
}

bool Kel_RefFieldDialog(std::int16_t& code, Kel_WP_CL* pane, Kel_BOX0* box,
                        const Kel_RefTarget& target, const std::function<void()>& resolve) {
  if (target.table == nullptr || box == nullptr) {
    return false;
  }
  if (Kel_IsCode(code, {3, 53, 83, 114})) {
    if (target.table->ChooseListForPane(pane)) {
      resolve();
    }
    // Choosing from the list gives false even after a successful choice; true is kept for the
    // branch that opened the table for the box.
    return false;
  }
  if (!Kel_IsCode(code, {4, 54, 84, 115})) {
    return false;
  }
  Kel_GetListUI()->EndPanePage();
  target.table->ChooseForBox(code, box);
  if (target.table->IsModified()) {
    resolve();
  }
  return true;
}

// `list` must not be null. The popup's own outcome is not passed on: ST_OK says only that the code
// belonged to the group.
std::int16_t Kel_PopupOnCodes(std::int16_t& code, Kel_WP_CL* pane, Kel_ELO* list, std::int16_t n,
                              bool setCode) {
  if (!Kel_IsCode(code, {4, 20, 22, 54, 84})) {
    return ST_NOT_HANDLED;
  }
  if (setCode) {
    // Changes the caller's variable: a 22 that opened the popup reads as 4 afterwards. Codes
    // outside the group have returned before this and stay as they were.
    code = 4;
  }
  list->FieldPopup(n, pane);
  return ST_OK;
}

void Kel_DrawTitleAt(Kel_ELO* list, std::int16_t n, std::int16_t column, std::int16_t row,
                     Kel_DC* surface) {
  Kel_BLC_STR text(kTitleRoom);
  // The surface is tested first, so no title is loaded when there is nothing to draw on; a title
  // that cannot be loaded draws nothing.
  if (surface != nullptr && list->LoadTitle(n, &text)) {
    surface->TextAtCell(&text, column, row);
  }
}

void Kel_DrawTitleBelow(Kel_ELO* list, std::int16_t n, const Kel_BOX0* box, Kel_DC* surface) {
  if (box != nullptr) {
    // Same column, one row down: a box at row 6 gets its title in row 7.
    Kel_DrawTitleAt(list, n, box->Format().column, static_cast<std::int16_t>(box->Format().row + 1),
                    surface);
  }
}
