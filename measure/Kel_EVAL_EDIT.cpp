// The field commands and dialogs of the evaluation tables' edit forms: tolerances with their
// class diagnoses, diagnoses with their two bins, and sort bins; and the tolerance row print.
#include <windows.h>

#include "base/Kel_BLC.h"
#include "base/Kel_Codes.h"
#include "base/Kel_FILE.h"
#include "base/Kel_REPORT.h"
#include "measure/Kel_PZE_DIA.h"
#include "measure/Kel_PZE_DSO.h"
#include "measure/Kel_PZE_DTC.h"
#include "measure/Kel_ROW_PRINT.h"
#include "measure/Kel_TABLE_EDIT.h"
#include "model/Kel_BOX0.h"
#include "testprog/Kel_PZO_REF.h"

namespace {

// The list field and the accumulated state open the table's own pop-up form.
constexpr std::int16_t kFieldPopupForm = 100;
constexpr std::int16_t kContextForm = 110;
// The edit menu's choose and edit entries, which these tables take on reference fields too.
constexpr std::int16_t kMenuChoose = 114;
constexpr std::int16_t kMenuEdit = 115;

// The reference pattern with the menu's two entries taken as F3 and F4.
std::int16_t ReferenceCommand(std::int16_t& code, Kel_WP_CL* pane, Kel_BOX0* box,
                              const Kel_RefTarget& target, const std::function<void()>& resolve) {
  if (code != kMenuChoose && code != kMenuEdit) {
    return Kel_RefFieldCommand(code, pane, box, target, resolve);
  }
  std::int16_t as = code == kMenuChoose ? KEY_F3 : KEY_F4;
  const std::int16_t result = Kel_RefFieldCommand(as, pane, box, target, resolve);
  // The edit may end the page with a code of its own; a plain F4 stays the menu's code.
  if (as != KEY_F3 && as != KEY_F4) {
    code = as;
  }
  return result;
}

// What the three tables share; refs is null for the sort bins, which reference nothing.
struct References {
  std::int16_t first;
  int count;
  Kel_RefTarget target;
};

std::int16_t EvaluationFieldCommand(Kel_PZO& list, std::int16_t& code, Kel_WP_CL* pane,
                                    const References* refs) {
  Kel_BOX0* box = Kel_SelectedBox(pane);
  if (box == nullptr) {
    return ST_NOT_HANDLED;
  }
  const std::int16_t id = box->GetFieldId();
  if (id == Kel_PZE::kFieldKind || id == Kel_PZE::kFieldAccumulated) {
    return Kel_PopupOnCodes(code, pane, &list, kFieldPopupForm, true);
  }
  if (refs != nullptr && InRange(id, refs->first, refs->count)) {
    return ReferenceCommand(code, pane, box, refs->target, [&list, id] { list.FieldRef(id); });
  }
  return list.Kel_PZO::OnFieldCommand(code, pane);
}

bool EvaluationFieldDialog(Kel_PZO& list, std::int16_t& code, Kel_WP_CL* pane,
                           const References* refs) {
  Kel_BOX0* box = Kel_SelectedBox(pane);
  if (box == nullptr) {
    return false;
  }
  const std::int16_t id = box->GetFieldId();
  if (id == Kel_PZE::kFieldKind) {
    return list.ContextPopup(code, 0, 0, pane, kContextForm);
  }
  if (refs != nullptr && InRange(id, refs->first, refs->count)) {
    return Kel_RefFieldDialog(code, pane, box, refs->target, [&list, id] { list.FieldRef(id); });
  }
  return false;
}

}  // namespace

// ---- tolerances

void Kel_PZO_DTC::FormFileName(Kel_FILE* file) {
  NameFormFile(file, kFormName);
}

std::int16_t Kel_PZO_DTC::OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) {
  const References refs{Kel_PZE_DTC::kFieldDiagnosis0, 5, {diagnoses, kStatusField, kStatusTag}};
  return EvaluationFieldCommand(*this, code, pane, &refs);
}

bool Kel_PZO_DTC::FieldDialog(std::int16_t& code, Kel_WP_CL* pane) {
  const References refs{Kel_PZE_DTC::kFieldDiagnosis0, 5, {diagnoses, kStatusField, kStatusTag}};
  return EvaluationFieldDialog(*this, code, pane, &refs);
}

void Kel_PZO_DTC::FieldRef(std::int16_t fieldId) {
  auto* row = dynamic_cast<Kel_PZE_DTC*>(Selected());
  if (row == nullptr || diagnoses == nullptr ||
      !InRange(fieldId, Kel_PZE_DTC::kFieldDiagnosis0, 5)) {
    return;
  }
  row->diagnosis[fieldId - Kel_PZE_DTC::kFieldDiagnosis0].ResolveIn(diagnoses, row, false);
}

void Kel_PZO_DTC::PrintRow(std::int32_t index, Kel_BLC* text) {
  if (!PrintRowHeading(*this, index, text)) {
    return;
  }
  PrintDetailTitle(*this, text);
  if (Kel_PZE_DTC* row = ToleranceAt(index)) {
    text->Clear();
    text->AppendInt(row->GetNumber(), 5);
    text->AppendText(" : ");
    row->format.FormatWithUnit(row->x0, text, 0);
    text->AppendText(" + ");
    if ((row->GetKind() & Kel_PZE_DTC::kLogScale) != 0) {
      text->AppendFixed(row->dx, 5, 0, ' ');
      text->AppendText("per Decade");
    } else {
      row->format.FormatWithUnit(row->dx, text, 0);
    }
    PrintIndentedLine(text);
  }
  g_Report->NewLine();
}

// ---- diagnoses

void Kel_PZO_DIA::FormFileName(Kel_FILE* file) {
  NameFormFile(file, kFormName);
}

std::int16_t Kel_PZO_DIA::OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) {
  const References refs{Kel_PZE_DIA::kFieldBin, 2, {bins, kStatusField, kStatusTag}};
  return EvaluationFieldCommand(*this, code, pane, &refs);
}

bool Kel_PZO_DIA::FieldDialog(std::int16_t& code, Kel_WP_CL* pane) {
  const References refs{Kel_PZE_DIA::kFieldBin, 2, {bins, kStatusField, kStatusTag}};
  return EvaluationFieldDialog(*this, code, pane, &refs);
}

void Kel_PZO_DIA::FieldRef(std::int16_t fieldId) {
  auto* row = dynamic_cast<Kel_PZE_DIA*>(Selected());
  if (row == nullptr || bins == nullptr) {
    return;
  }
  // As in the table's check: a bin that is not there stays unbound, the row unmarked.
  if (fieldId == Kel_PZE_DIA::kFieldBin) {
    bins->Resolve(&row->bin, false);
  } else if (fieldId == Kel_PZE_DIA::kFieldAltBin) {
    bins->Resolve(&row->altBin, false);
  }
}

// ---- sort bins

void Kel_PZO_DSO::FormFileName(Kel_FILE* file) {
  NameFormFile(file, kFormName);
}

std::int16_t Kel_PZO_DSO::OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) {
  return EvaluationFieldCommand(*this, code, pane, nullptr);
}

bool Kel_PZO_DSO::FieldDialog(std::int16_t& code, Kel_WP_CL* pane) {
  return EvaluationFieldDialog(*this, code, pane, nullptr);
}
