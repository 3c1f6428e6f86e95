// The field commands, dialogs and key masks of the hardware-data tables' edit forms: the
// calibration table, the module table and the definition table with its output-value form.
#include <windows.h>

#include <algorithm>
#include <initializer_list>

#include "base/Kel_BLC.h"
#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "base/Kel_FILE.h"
#include "measure/Kel_PZO_MV.h"
#include "measure/Kel_ROW_PRINT.h"
#include "measure/Kel_TABLE_EDIT.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_MSK.h"

namespace {

using Codes = std::initializer_list<std::int16_t>;

// F4, a right click, a double click, its key-bar button and its marker: open the field's form.
constexpr Codes kOpenCodes = {4, 20, 22, 54, 84};
// F3, a right click, its button and marker: choose the referenced row.
constexpr Codes kChooseCodes = {3, 20, 53, 83};
// F4, a double click, its button and marker: edit the referenced row.
constexpr Codes kEditRefCodes = {4, 22, 54, 84};

// Compares the code with each entry of the list in turn. The lists are short, and one field
// command may come from a key, a mouse click, a button or a marker, so the handlers test for
// membership instead of a single key.
bool In(std::int16_t code, Codes codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

Kel_BOX0* SelectedBox(Kel_WP_CL* pane) {
  // A null pane, a pane without a form and a form without a selected field all end as null, so the
  // handlers need only one test.
  Kel_MSK* form = pane != nullptr ? Kel_GetListUI()->PaneForm(pane) : nullptr;
  return form != nullptr ? form->SelectedBox() : nullptr;
}

// Choosing over a table the editor is not on leaves that table's selection where it was.
bool ChooseKeepingSelection(Kel_ELO& table, Kel_WP_CL* pane, bool nearBox) {
  // The index is put back whether or not something was chosen. The calibration table passes itself
  // here, and without the restore its edited row could lose the selection to the picked one.
  const std::int32_t before = table.SelectedIndex();
  const bool chosen = nearBox ? table.ChooseListForPane(pane) : table.ChooseFormForPane(pane);
  table.Select(before);
  return chosen;
}

// A pop-up form of the list's own ".TXF" file, the code turned into F4 first.
std::int16_t OpenPopup(Kel_ELO& table, std::int16_t& code, std::int16_t n, Kel_WP_CL* pane) {
  // The code is a reference, so the caller sees F4 after the return too. The result is ST_OK
  // whatever the popup did, because the command has been used up.
  code = KEY_F4;
  table.FieldPopup(n, pane);
  return ST_OK;
}

// Room for one drawn line of a detail view.
constexpr std::int32_t kDrawRoom = 255;

// Beside every field with an id in [first, first + count), the caption of the row that
// captionOf gives for its offset.
template <typename CaptionOf>
void DrawCaptions(Kel_MSK* form, const Kel_PZE& holder, std::int16_t first, int count,
                  Kel_DC* surface, CaptionOf captionOf) {
  for (std::int32_t i = 0; i < form->Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX*>(form->Peek(i));
    // Fields that are not a Kel_BOX get -1 and ids below first give a negative offset, so one
    // range test drops both. With first 60 and count 8, id 62 gives offset 2.
    const int k = box != nullptr ? box->GetFieldId() - first : -1;
    if (k >= 0 && k < count) {
      holder.DrawRefCaption(captionOf(k), box, surface);
    }
  }
}

}  // namespace

// Calibration table.

void Kel_PZO_CAL::FormFileName(Kel_FILE* file) {
  NameFormFile(file, kFormName);
}

std::int16_t Kel_PZO_CAL::OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* field = SelectedBox(pane);
  if (field == nullptr) {
    return ST_NOT_HANDLED;
  }
  switch (field->GetFieldId()) {
    case kFieldRowKind:
      return In(code, kOpenCodes) ? OpenPopup(*this, code, 100, pane) : ST_NOT_HANDLED;
    case Kel_PZE_CAL::kFieldChain:
      if (!In(code, {4, 20, 22, 54, 83, 84})) {
        return ST_NOT_HANDLED;
      }
      // The reference is resolved again only after a real choice. A cancelled one still returns
      // ST_OK, since the key was meant for this field.
      if (ChooseKeepingSelection(*this, pane, false)) {
        FieldRef(Kel_PZE_CAL::kFieldChain);
      }
      return ST_OK;
    case Kel_PZE_CAL::kFieldKind:
      return In(code, {3, 20, 22, 53, 83, 84}) ? OpenPopup(*this, code, 160, pane) : ST_NOT_HANDLED;
    default:
      return Kel_PZO::OnFieldCommand(code, pane);
  }
}

bool Kel_PZO_CAL::FieldDialog(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* field = SelectedBox(pane);
  if (field == nullptr) {
    return false;
  }
  if (field->GetFieldId() == Kel_PZE_CAL::kFieldChain) {
    // Passing true takes the list chooser, where OnFieldCommand takes the form chooser for the
    // same field. The dialog counts as handled even if nothing was picked.
    if (ChooseKeepingSelection(*this, pane, true)) {
      FieldRef(Kel_PZE_CAL::kFieldChain);
    }
    return true;
  }
  if (field->GetFieldId() == Kel_PZE_CAL::kFieldKind) {
    return ContextPopup(code, 0, 0, pane, 120);
  }
  return false;
}

std::uint16_t Kel_PZO_CAL::FieldKeyMask(std::int16_t fieldId) {
  // The results are bit sets: 24 is 16 and 8 together, the chain field keeps only the 16 and the
  // kind field only the 8.
  switch (fieldId) {
    case Kel_PZE_CAL::kFieldChain:
      return 16;
    case Kel_PZE_CAL::kFieldKind:
      return 8;
    case 99:
      return 0;
    default:
      return 24;
  }
}

void Kel_PZO_CAL::DrawCurrent(Kel_MSK* form, Kel_DC* surface) {
  // The base draws first, even when one of the tests below then stops the additional lines.
  Kel_PZO::DrawCurrent(form, surface);
  auto* row = dynamic_cast<Kel_PZE_CAL*>(Selected());
  if (form == nullptr || form->Count() == 0 || row == nullptr || surface == nullptr) {
    return;
  }
  // The count is 1, so the only possible offset is 0 and the lambda can ignore its argument.
  DrawCaptions(form, *row, Kel_PZE_CAL::kFieldChain, 1, surface,
               [row](int) { return row->chain.Row(); });
  Kel_BLC_STR text(kDrawRoom);
  row->FormatRangeResolution(&text);
  surface->TextAtCell(&text, 1, 18);
  // One buffer serves all three lines; without clearing it, each line would be appended to the one
  // before.
  text.Clear();
  LoadDetailTitle(&text);
  surface->TextAtCell(&text, 1, 20);
  text.Clear();
  row->FormatSummary(&text, 0);
  surface->TextAtCell(&text, 1, 21);
}

void Kel_PZO_CAL::PrintRow(std::int32_t index, Kel_BLC* text) {
  if (!PrintRowHeading(*this, index, text)) {
    return;
  }
  PrintDetailTitle(*this, text);
  // If the row is not a calibration, the summary is left out but the closing blank line is still
  // printed. The caller's text is used as work space and does not keep its content.
  if (Kel_PZE_CAL* row = CalAt(index)) {
    text->Clear();
    row->FormatSummary(text, 0);
    PrintIndentedLine(text);
  }
  g_Report->NewLine();
}

// Module table.

void Kel_PZO_ZV::FormFileName(Kel_FILE* file) {
  NameFormFile(file, kFormName);
}

std::int16_t Kel_PZO_ZV::OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* field = SelectedBox(pane);
  if (field == nullptr) {
    return ST_NOT_HANDLED;
  }
  const std::int16_t id = field->GetFieldId();
  if (id == 11 || id == 14) {
    return In(code, kOpenCodes) ? OpenPopup(*this, code, 100, pane) : ST_NOT_HANDLED;
  }
  if (id == kFieldHelp) {
    // F4 is not in this list. At this field it is returned as not handled and is not offered to
    // the base class either.
    if (!In(code, {20, 22, 81})) {
      return ST_NOT_HANDLED;
    }
    ShowHelp(Kel_GetListUI()->PaneWindow(pane));
    return ST_OK;
  }
  return Kel_PZO::OnFieldCommand(code, pane);
}

// Definition table.

void Kel_PZO_MV::FormFileName(Kel_FILE* file) {
  NameFormFile(file, kFormName);
}

bool Kel_PZO_MV::ShowOutputForm(std::int16_t& code, std::int16_t column, std::int16_t row,
                                Kel_WP_CL* pane) {
  const auto* mv = dynamic_cast<const Kel_PZE_MV*>(Selected());
  Kel_MSK form;
  // The row is tested before it is dereferenced for the build. A failed build ends here, before
  // anything is bound or shown.
  if (mv == nullptr || !BuildOutputMask(*mv, &form)) {
    return false;
  }
  // Binding works on fields that already exist, so it has to follow the build and come before the
  // form is shown.
  m_values.BindMask(&form);
  return ShowFormAt(code, column, row, pane, &form);
}

bool Kel_PZO_MV::SlotDialog(std::int16_t k, Kel_WP_CL* pane) {
  auto* mv = dynamic_cast<Kel_PZE_MV*>(Selected());
  // Without a selected definition, or with a slot number out of range, there is no slot to edit
  // and the general popup opens instead.
  if (mv == nullptr || k < 0 || k >= Kel_PZE_MV::kSlots) {
    return FieldPopup(160, pane);
  }
  Kel_MSK slotForm;
  if (!slotForm.Load(kSlotFormFile, kSlotForm)) {
    return false;
  }
  // The slot is connected to its boxes before they are appended to the final form below, so the
  // appended boxes already stand for slot k.
  mv->slots[k].ToBoxes(&slotForm);
  // The field the dialog was opened from goes in front, on the dialog's first line.
  Kel_MSK form;
  if (Kel_BOX0* from = SelectedBox(pane); from != nullptr) {
    Kel_BOX* copy = form.AppendBox();
    // CopyFrom brings the original's position along, so column and row are set after it. The
    // binding is copied separately and ties the front field to the same target as the original.
    if (copy != nullptr && copy->CopyFrom(from)) {
      copy->CopyBinding(from);
      copy->Format().column = 20;
      copy->Format().row = 1;
    }
  }
  form.AppendBoxesOf(&slotForm);
  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_WP_CL* body = ui->MakePane(this, Kel_ELO_PANE::kForm, &form);
  if (body == nullptr) {
    return false;
  }
  const bool opened =
      ui->OpenPopup(ui->PaneWindow(pane), body, kSlotFormFile, kSlotKeyBar, 0, 0, 30, 10);
  if (opened) {
    ui->AttachEditor(body);
    for (;;) {
      // Codes other than Enter and the exit codes are taken and ignored, which keeps the dialog
      // open until one of those arrives.
      const std::int16_t code = ui->WaitSubCode();
      if (code == KEY_ENTER || ui->IsSubExitCode(code)) {
        break;
      }
    }
    ui->CloseSubWindow();
    // The editor is still attached to the dialog's pane here and has to return to the calling pane
    // before that pane is dropped below.
    ui->RebindEditor(pane);
  }
  // Reached whether or not the window opened, so the pane made above is released on both paths.
  ui->DropPane(body);
  return opened;
}

std::int16_t Kel_PZO_MV::OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* field = SelectedBox(pane);
  if (field == nullptr) {
    return ST_NOT_HANDLED;
  }
  const std::int16_t id = field->GetFieldId();
  // Worked out once because most cases share it. The module and calibration references ignore it
  // and test their own lists in ReferenceCommand.
  const bool open = In(code, kOpenCodes);
  switch (id) {
    case 11:
    case 14:
      return open ? OpenPopup(*this, code, 100, pane) : ST_NOT_HANDLED;
    case kFieldOutputForm:
      if (!open) {
        return ST_NOT_HANDLED;
      }
      // A form that could not be built or shown leaves the command unhandled, unlike the popups
      // below, which return ST_OK regardless.
      return ShowOutputForm(code, 38, 4, pane) ? ST_OK : ST_NOT_HANDLED;
    case 21:
    case 22:
      if (!open) {
        return ST_NOT_HANDLED;
      }
      ShowFieldSubForm(code, 0, 0, id == 21 ? 20 : 50, pane);
      return ST_OK;
    case 23:
      if (!open) {
        return ST_NOT_HANDLED;
      }
      FieldPopup(130, pane);
      return ST_OK;
    case kFieldHelp:
      if (!open) {
        return ST_NOT_HANDLED;
      }
      ShowHelp(Kel_GetListUI()->PaneWindow(pane));
      return ST_OK;
    case Kel_PZE_MV::kFieldModule:
      return ReferenceCommand(m_modules, code, field, pane);
    default:
      break;
  }
  if (id >= 40 && id <= 47) {
    if (!open) {
      return ST_NOT_HANDLED;
    }
    FieldPopup(190, pane);
    return ST_OK;
  }
  if (id >= 50 && id <= 57) {
    if (!open) {
      return ST_NOT_HANDLED;
    }
    // The id gives the slot directly: 50 is slot 0 and 53 is slot 3. The dialog's own result is
    // not passed on.
    SlotDialog(static_cast<std::int16_t>(id - 50), pane);
    return ST_OK;
  }
  if (id >= Kel_PZE_MV::kFieldCal0 && id < Kel_PZE_MV::kFieldCal0 + Kel_PZE_MV::kSlots) {
    return ReferenceCommand(m_calibrations, code, field, pane);
  }
  return Kel_PZO::OnFieldCommand(code, pane);
}

std::int16_t Kel_PZO_MV::ReferenceCommand(Kel_ELO& table, std::int16_t& code, Kel_BOX0* field,
                                          Kel_WP_CL* pane) {
  if (In(code, kChooseCodes)) {
    if (ChooseKeepingSelection(table, pane, false)) {
      // Ties the edited definition to the new choice. The selection of the referenced table has
      // already been put back by then.
      FieldRef(field->GetFieldId());
    }
    return ST_OK;
  }
  if (In(code, kEditRefCodes)) {
    // The form page is ended before the other table's editor takes over, so ST_REDRAW is returned
    // even when the row was not edited.
    Kel_GetListUI()->EndFormPage();
    if (table.EditReferenced(code, field)) {
      FieldRef(field->GetFieldId());
    }
    return ST_REDRAW;
  }
  return ST_NOT_HANDLED;
}

bool Kel_PZO_MV::FieldDialog(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* field = SelectedBox(pane);
  if (field == nullptr) {
    return false;
  }
  const std::int16_t id = field->GetFieldId();
  if (id == kFieldOutputForm) {
    return ShowOutputForm(code, 5, 6, pane);
  }
  if (id >= 21 && id <= 23) {
    // The three ids step by 20: 21 opens popup 110, 22 opens 130 and 23 opens 150.
    return ContextPopup(code, 0, 0, pane, static_cast<std::int16_t>(110 + (id - 21) * 20));
  }
  if (id >= 40 && id <= 47) {
    return ContextPopup(code, 40, 5, pane, 190);
  }
  if (id >= 50 && id <= 57) {
    return ContextPopup(code, 40, 5, pane, 170);
  }
  if (id < Kel_PZE_MV::kFieldCal0 || id >= Kel_PZE_MV::kFieldCal0 + Kel_PZE_MV::kSlots) {
    return false;
  }
  if (In(code, {3, 53, 83, 114})) {
    if (ChooseKeepingSelection(m_calibrations, pane, true)) {
      FieldRef(id);
    }
    return true;
  }
  if (!In(code, {4, 54, 84, 115})) {
    return false;
  }
  Kel_GetListUI()->EndPanePage();
  std::int32_t number = 0;
  // The tests run in this order so that the editor opens only on a row that exists: the field must
  // hold a number, it must not be 0, and the table must find it. SelectNumber moves the
  // calibration table's selection, and unlike after choosing it is not put back.
  if (field->GetInt(number) && number != 0 && m_calibrations.SelectNumber(number)) {
    const std::int16_t end = m_calibrations.EditInFrameWith(0, 2, 0);
    // Leaving the inner editor with one of these codes is turned into an exit for the caller as
    // well, through the code reference.
    if (end == 9 || end == KEY_EXIT || end == 120 || end == 121) {
      code = KEY_EXIT;
    }
  }
  return true;
}

void Kel_PZO_MV::DrawCurrent(Kel_MSK* form, Kel_DC* surface) {
  // Unlike in the calibration table, a missing or empty form also suppresses the base drawing.
  if (form == nullptr || form->Count() == 0) {
    return;
  }
  Kel_PZO::DrawCurrent(form, surface);
  const auto* row = dynamic_cast<const Kel_PZE_MV*>(Selected());
  if (row == nullptr || surface == nullptr) {
    return;
  }
  Kel_BLC_STR text(kDrawRoom);
  // The same value text closes the output form, so a change in FormatValues shows in both places.
  row->FormatValues(nullptr, &text);
  surface->TextAtCell(&text, 2, 20);
  DrawCaptions(form, *row, Kel_PZE_MV::kFieldCal0, Kel_PZE_MV::kSlots, surface,
               [row](int k) { return row->SlotCal(k); });
}

void Kel_PZO_MV::PrintRow(std::int32_t index, Kel_BLC* text) {
  if (!PrintRowHeading(*this, index, text)) {
    return;
  }
  if (const Kel_PZE_MV* row = DefinitionAt(index)) {
    text->Clear();
    row->FormatWords(text);
    PrintIndentedLine(text);
    PrintDetailTitle(*this, text);
    for (int k = 0; k < Kel_PZE_MV::kSlots; ++k) {
      text->Clear();
      // A slot for which no line is formatted is skipped without leaving an empty line in the
      // report.
      if (row->FormatSlotLine(text, k)) {
        PrintIndentedLine(text);
      }
    }
  }
  g_Report->NewLine();
}

std::uint16_t Kel_PZO_MV::FieldKeyMask(std::int16_t fieldId) {
  // Fields that open a popup or form keep only the 8 of the usual 24, and the calibration
  // references get neither bit. The ranges have to follow the ids used in OnFieldCommand and
  // FieldDialog.
  if (fieldId == kFieldOutputForm || (fieldId >= 21 && fieldId <= 23) ||
      (fieldId >= 40 && fieldId <= 47) || (fieldId >= 50 && fieldId <= 57)) {
    return 8;
  }
  if (fieldId >= Kel_PZE_MV::kFieldCal0 && fieldId < Kel_PZE_MV::kFieldCal0 + Kel_PZE_MV::kSlots) {
    return 0;
  }
  return 24;
}
