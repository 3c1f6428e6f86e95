// The editable list: hooks and their defaults, the current element bound to forms, masks and
// titles of the mask file, the edit menu and its row operations, whole-list forms and drawing.
#include "model/Kel_ELO.h"

#include <algorithm>
#include <functional>

#include "base/Kel_BLC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "base/Kel_FILE.h"
#include "base/Kel_MSG.h"
#include "base/Kel_REPORT.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_ELLI.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_MSK.h"

namespace {

// The pop-up forms of "PZ.TXF" that the base opens for a field, by field id.
struct FieldPopupRow {
  std::int16_t fieldId;
  bool onRightClick;  // code 20 opens it as well as a double click
  std::int16_t page;
};

// Each id occurs once. A double click matches any row, while a right click passes over the number
// field: id 12 on a right click ends as ST_NOT_HANDLED.
constexpr FieldPopupRow kFieldPopups[] = {
    {Kel_ELE::kFieldNumber, false, 130},
    {Kel_ELO::kFieldIndex, true, 85},
    {Kel_ELE::kFieldFlags, true, 220},
    {Kel_ELE::kFieldKind, true, 100},
    {15, true, 250},
    {17, true, 160},
    {18, true, 190},
};

constexpr const char* kPopupFile = "PZ.TXF";

Kel_BOX0* SelectedField(Kel_WP_CL* pane) {
  if (pane == nullptr) {
    return nullptr;
  }
  Kel_MSK* form = Kel_GetListUI()->PaneForm(pane);
  return form != nullptr ? form->SelectedBox() : nullptr;
}

}  // namespace

Kel_ELO::Kel_ELO() = default;

Kel_ELO::~Kel_ELO() = default;

// ---- hooks

void Kel_ELO::AttachView(Kel_WP_CL*) {}

std::int16_t Kel_ELO::LineField() {
  return 0;
}

std::int32_t Kel_ELO::GroupMask() {
  return 0;
}

void Kel_ELO::ShowHelp(HWND) {}

void Kel_ELO::FormFileName(Kel_FILE* file) {
  if (file != nullptr) {
    file->SetNameText("PZeEL");
  }
}

// Code 86 comes before the click codes and works on whatever field is selected, listed in
// kFieldPopups or not. ST_OK says that the code was taken, not that the pop-up opened.
std::int16_t Kel_ELO::OpenFieldForm(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* field = SelectedField(pane);
  if (field == nullptr) {
    return ST_NOT_HANDLED;
  }
  if (code == 86) {
    field->ResetValue();
    return ST_OK;
  }
  if (code != KEY_RIGHT_CLICK && code != KEY_DOUBLE_CLICK) {
    return ST_NOT_HANDLED;
  }
  for (const FieldPopupRow& row : kFieldPopups) {
    if (row.fieldId == field->GetFieldId() && (code == KEY_DOUBLE_CLICK || row.onRightClick)) {
      FieldPopupFrom(kPopupFile, row.page, pane);
      return ST_OK;
    }
  }
  return ST_NOT_HANDLED;
}

std::int16_t Kel_ELO::OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) {
  return OpenFieldForm(code, pane);
}

std::int16_t Kel_ELO::DuplicateCurrent() {
  DuplicateRow();
  return ST_OK;
}

std::int16_t Kel_ELO::MenuCommand(Kel_WP_CL* pane) {
  if (pane == nullptr) {
    return ST_NOT_HANDLED;
  }
  const std::int16_t n = Kel_GetListUI()->ChooseFromFile(pane, kPopupFile, kMenuPage, 30, 3);
  if (n == ST_NOT_HANDLED) {
    return ST_NOT_HANDLED;
  }
  return DoMenuCommand(n);
}

bool Kel_ELO::CheckRefs() {
  return true;
}

bool Kel_ELO::LocateMaskFile(Kel_FILE* file, const char* name) {
  if (file == nullptr) {
    return false;
  }
  file->SetPath(name);
  return g_Cfg.LocateTextFile(file);
}

bool Kel_ELO::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, "EL.TSY");
}

bool Kel_ELO::FieldRef(Kel_BOX0* field) {
  if (field != nullptr) {
    FieldRef(field->GetFieldId());
  }
  return false;
}

void Kel_ELO::FieldRef(std::int16_t) {}

void Kel_ELO::OnSelect() {}

std::int16_t Kel_ELO::PrintLines() {
  return 5;
}

// An empty list first gets one row; only a failure to add it gives false.
bool Kel_ELO::EnsureCurrent() {
  if (Count() == 0 && !PrependNewN(1)) {
    return false;
  }
  if (SelectedIndex() < 0) {
    SetSelectedIndexOnly(0);
  }
  // Index 0 is left for 1 as soon as there is a second row. With three rows and no selection the
  // index goes from -1 to 0 and then to 1; with a single row it stays at 0.
  if (SelectedIndex() == 0 && Count() > 1) {
    SetSelectedIndexOnly(1);
  }
  return true;
}

bool Kel_ELO::FieldDialog(std::int16_t&, Kel_WP_CL*) {
  return false;
}

void Kel_ELO::PrepareMask(Kel_MSK*) {}

void Kel_ELO::DrawCurrent(Kel_MSK* form, Kel_DC* surface) {
  ShowInMask(form);
  if (form != nullptr && surface != nullptr) {
    form->Draw(surface);
  }
}

std::uint16_t Kel_ELO::FieldKeyMask(std::int16_t) {
  return 0;
}

bool Kel_ELO::ChooseForBox(std::int16_t& code, Kel_BOX0* field) {
  return EditNumberIn(code, field, [this] { return EditInFrameWith(0, 2, 0); });
}

void Kel_ELO::BindElement(std::int32_t i, Kel_MSK* form, std::int32_t mode) {
  // Lines are bound while the list is painted: the cursor is left alone.
  Kel_ELLI* element = Peek(i);
  if (form == nullptr) {
    return;
  }
  // Everything is detached first, so an index without a Kel_ELE leaves no field on the element
  // bound before. The index fields are bound after this, or it would detach them again.
  form->UnbindAll();
  BindIndexBoxes(form, 0);
  if (auto* e = dynamic_cast<Kel_ELE*>(element)) {
    e->BindMask(form, mode);
  }
}

// ---- binding

void Kel_ELO::TakeIndexField() {
  // Forms write into m_indexField while m_indexShown keeps the value last put there, so a
  // difference means a typed index. With 4 shown and 7 typed, Select(7) runs.
  if (m_indexField != m_indexShown) {
    Select(m_indexField);
  }
}

// A typed index has to be taken first, since the lines below overwrite m_indexField. The group
// mask comes last because GroupMask speaks of the element that has become current.
void Kel_ELO::BindSelectedToMask(Kel_MSK* form, std::int32_t mode) {
  TakeIndexField();
  if (SelectedIndex() < 0) {
    SetSelectedIndexOnly(0);
  }
  // Both copies follow the list again, so a typed index that Select refused is dropped and not
  // tried at the next binding.
  m_indexField = SelectedIndex();
  m_indexShown = m_indexField;
  BindElement(SelectedIndex(), form, mode);
  if (form != nullptr) {
    form->SetGroupMask(GroupMask());
  }
}

// A row of 0 leaves the fields where they are; another value moves every field to it, not just the
// index fields. The result counts all entries of the form, bound or not.
std::int32_t Kel_ELO::BindIndexBoxes(Kel_MSK* form, std::int16_t row) {
  if (form == nullptr) {
    return 0;
  }
  // A typed index reaches the list through Select (see TakeIndexField), never directly.
  m_indexField = SelectedIndex();
  m_indexShown = m_indexField;
  for (std::int32_t i = 0; i < form->Count(); ++i) {
    auto* field = dynamic_cast<Kel_BOX0*>(form->Peek(i));
    if (field == nullptr) {
      continue;
    }
    if (row != 0) {
      field->SetRow(row);
    }
    if (field->GetFieldId() == kFieldIndex) {
      // The field is bound to the address of a member, so the form must not use it after the list
      // is gone.
      field->BindLong(&m_indexField);
    }
  }
  return form->Count();
}

// A subElement of 0 means the selected element; another value is an element number, not an index,
// so 3 finds the element numbered 3 wherever it stands.
bool Kel_ELO::BindBoxToElement(Kel_BOX0* field, std::int32_t) {
  if (field == nullptr) {
    return false;
  }
  const std::int16_t n = field->Format().subElement;
  Kel_ELLI* element =
      n == 0 ? (SelectedIndex() < 0 ? nullptr : Peek(SelectedIndex())) : PeekNumber(n);
  auto* e = dynamic_cast<Kel_ELE*>(element);
  return e != nullptr && e->BindBox(field, 0);
}

// ---- masks and titles

bool Kel_ELO::LoadMask(Kel_MSK* form, std::int16_t n) {
  Kel_FILE file;
  if (form == nullptr || !MaskFile(&file)) {
    return false;
  }
  const bool loaded = form->LoadFrom(&file, n);
  // Done even after a failed load, so index fields the form already has show this list's index.
  BindIndexBoxes(form, 0);
  return loaded;
}

// Numbers below 40 are raised to it: 0, the initial m_listForm, loads mask 40, and 45 stays 45.
bool Kel_ELO::LoadListMask(Kel_MSK* form, std::int16_t n) {
  return LoadMask(form, std::max(n, kListMask));
}

bool Kel_ELO::LoadDetailMask(Kel_MSK* form, std::int16_t n) {
  return LoadMask(form, std::max(n, kDetailMask));
}

bool Kel_ELO::LoadTitle(std::int16_t n, Kel_BLC* text) {
  Kel_FILE file;
  if (text == nullptr || !MaskFile(&file)) {
    return false;
  }
  return g_Cfg.GetTextOf(&file, n, text);
}

// The virtual FormFileName supplies the base name; with the base's own, ".TXF" gives "PZeEL.TXF".
// An empty name yields the extension alone.
std::string Kel_ELO::FormFilePath(const char* extension) {
  Kel_FILE file;
  FormFileName(&file);
  std::string path;
  if (file.Name().Length() > 0 && file.Name().Text() != nullptr) {
    path.assign(file.Name().Text(), static_cast<std::size_t>(file.Name().Length()));
  }
  path += extension;
  return path;
}

// ---- row operations

bool Kel_ELO::RoomForRow() {
  if (Count() < kMaxRows) {
    return true;
  }
  Kel_ShowSysError(kMsgTableFull, "");
  return false;
}

// The highest number is recomputed first, so the new row gets one above the numbers in use now and
// gaps are not filled: after 1, 2 and 7 comes 8.
bool Kel_ELO::AppendNumbered() {
  if (!RoomForRow()) {
    return false;
  }
  RecomputeHighest();
  const std::int32_t n = HighestNumber() + 1;
  Kel_ELLI* e = FindOrAppendNumber(n);
  if (e == nullptr) {
    return false;
  }
  e->InitNew();
  // The new number is the highest now, whatever numbering the list applied on the way.
  SetHighestNumber(n);
  SelectCursor();
  return true;
}

// The new row goes below the selected one, and Next steps onto it so that it can be selected: with
// row 2 selected the new row is 3. An empty list has no row to seek, hence the separate branch.
bool Kel_ELO::InsertRow() {
  if (!RoomForRow()) {
    return false;
  }
  if (Count() == 0) {
    return PrependNewN(1) && Select(0);
  }
  if (!Seek(SelectedIndex()) || !InsertNewAfterCursor() || !Next()) {
    return false;
  }
  return SelectCursor();
}

bool Kel_ELO::DuplicateRow() {
  return RoomForRow() && DuplicateSelected();
}

bool Kel_ELO::PasteRow() {
  return RoomForRow() && PasteAfterSelected();
}

bool Kel_ELO::AppendRowAtEnd() {
  return RoomForRow() && AppendOne() && Select(Count() - 1);
}

// Selection goes by index, so after the swap it must be set to the new place to stay on the moved
// element. Moving row 0 up gives to = -1 and is refused.
bool Kel_ELO::MoveRow(std::int32_t direction) {
  const std::int32_t from = SelectedIndex();
  const std::int32_t to = from + direction;
  if (from < 0 || from >= Count() || to < 0 || to >= Count() || direction == 0) {
    return false;
  }
  Swap(from, to);
  return Select(to);
}

bool Kel_ELO::SelectRowNumber(std::int32_t n) {
  const std::int32_t i = IndexOfNumber(n);
  return i >= 0 && Select(i);
}

// ST_OK means a known entry, whether or not the row operation succeeded; a refusal by RoomForRow
// has already shown its message.
std::int16_t Kel_ELO::DoMenuCommand(std::int16_t n) {
  switch (n) {
    case kMenuDuplicateOwn:
      DuplicateCurrent();
      break;
    case kMenuPaste:
      PasteRow();
      break;
    case kMenuCut:
      CutRow();
      break;
    case kMenuDuplicate:
      DuplicateRow();
      break;
    case kMenuDelete:
      DeleteRow();
      break;
    case kMenuCopy:
      CopyRow();
      break;
    case kMenuAppend:
      AppendNumbered();
      break;
    default:
      return ST_NOT_HANDLED;
  }
  return ST_OK;
}

bool Kel_ELO::EditReferenced(std::int16_t& code, Kel_BOX0* field) {
  return EditNumberIn(code, field, [this] { return EditDefault(2); });
}

// The code is consumed as soon as the field holds a nonzero number, even when no element has it;
// otherwise it is left alone for the caller. True means that the edit ran.
bool Kel_ELO::EditNumberIn(std::int16_t& code, Kel_BOX0* field,
                           const std::function<std::int16_t()>& edit) {
  std::int32_t number = 0;
  if (field == nullptr || !field->GetInt(number) || number == 0) {
    return false;
  }
  code = 0;
  // A number no element has leaves the selection where it was.
  if (!SelectRowNumber(number)) {
    return false;
  }
  const std::int16_t end = edit();
  // An edit left for good ends the caller's page too.
  if (end == 9 || end == KEY_EXIT || end == 120 || end == 121) {
    code = KEY_EXIT;
  }
  return true;
}

std::int32_t Kel_ELO::SelectedNumber() const {
  const Kel_ELLI* e = SelectedIndex() < 0 ? nullptr : Peek(SelectedIndex());
  return e != nullptr ? e->GetNumber() : 0;
}

// ---- whole-list forms and drawing

std::int16_t Kel_ELO::AddBoxesForAll(std::int16_t& column, std::int16_t& row, Kel_MSK* form,
                                     std::uint16_t kind) {
  // Kept because AddBox takes row by reference and can move it. The result is the largest AddBox
  // value, never below this start.
  const std::int16_t start = row;
  if (form == nullptr) {
    return start;
  }
  std::int16_t next = start;
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (auto* e = dynamic_cast<Kel_ELE*>(Peek(i))) {
      next = std::max(next, e->AddBox(column, row, form, i == SelectedIndex() ? 1 : 0, kind));
    }
  }
  return next;
}

std::int16_t Kel_ELO::DrawAllAt(std::int16_t column, std::int16_t row, Kel_DC* surface,
                                std::int32_t option) {
  if (surface == nullptr) {
    return 0;
  }
  // Every element gets the same column and row, so placing them apart is left to DrawAt. The
  // surface is transparent afterwards whatever it was before.
  surface->Opaque();
  std::int16_t widest = 0;
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (auto* e = dynamic_cast<Kel_ELE*>(Peek(i))) {
      widest = std::max(widest, e->DrawAt(column, row, surface, i == SelectedIndex(), option));
    }
  }
  surface->Transparent();
  return widest;
}

std::int16_t Kel_ELO::PrintAllAt(std::int16_t column, std::int16_t row, std::int32_t option) {
  if (g_Report == nullptr) {
    return 0;
  }
  g_Report->SetBackOpaque(true);
  std::int16_t widest = 0;
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (auto* e = dynamic_cast<Kel_ELE*>(Peek(i))) {
      widest = std::max(widest, e->PrintAt(column, row, i == SelectedIndex() ? 1 : 0, option));
    }
  }
  g_Report->SetBackOpaque(false);
  return widest;
}
