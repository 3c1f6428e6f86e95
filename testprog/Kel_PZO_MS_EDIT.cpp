// The measuring-point editor: what a code on a field of the point form does, the same in the
// frame's panes, the captions of the rows a point refers to, and the overall result's boxes.
#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "base/Kel_FILE.h"
#include "base/Kel_REPORT.h"
#include "measure/Kel_DHW.h"
#include "measure/Kel_PZE_DTC.h"
#include "measure/Kel_PZE_MV.h"
#include "measure/Kel_PZE_ZV.h"
#include "measure/Kel_PZO_MV.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_MSK.h"
#include "testprog/Kel_PZE_DPO.h"
#include "testprog/Kel_PZE_DPR.h"
#include "testprog/Kel_PZE_DSE.h"
#include "testprog/Kel_PZO_MS.h"
#include "testprog/Kel_PZO_REF.h"

namespace {

// Status fields that carry a table's tag while it is being edited; Kel_RefEdit empties the same
// field afterwards.
constexpr std::int16_t kStatusStep = 9;
constexpr std::int16_t kStatusTable = 10;
constexpr std::int16_t kStatusTolerance = 11;

constexpr std::int16_t kFieldKind = 11;
constexpr std::int16_t kFieldTypes = 14;
constexpr std::int16_t kFieldProcedure = 25;
// Captions of the position and the step drawn where the form shows them a second time.
constexpr std::int16_t kFieldPositionCaption = 1022;
constexpr std::int16_t kFieldStepCaption = 1023;
constexpr std::int16_t kFieldHistoRange = 5032;
// Tolerances of the procedure's channels, for the range and for the limits.
constexpr std::int16_t kFieldRangeTol0 = 3040;
// Both tolerance groups hold eight ids, one per channel: 3063 less 3060 is channel 3, as 3043 less
// 3040 is.
constexpr std::int16_t kFieldLimitTol0 = 3060;
constexpr std::int16_t kFieldRawFirst = 100;
constexpr std::int16_t kFieldRawLast = 299;

constexpr std::int16_t kKindPopup = 100;
constexpr std::int16_t kFlagsPopup = 180;
constexpr std::int16_t kStatePopup = 150;
constexpr std::int16_t kContextPopup = 110;
constexpr std::int16_t kRawForm = 200;
constexpr const char* kRawFormFile = "ZV.TXF";

constexpr std::int16_t kTitleRoom = 81;

// The upper end is excluded: with first 3040 and n 8, id 3047 is inside and 3048 is not.
bool InRange(std::int16_t id, std::int16_t first, int n) {
  return id >= first && id < first + n;
}

// Key groups of the point form.
bool IsChoose(std::int16_t code) {
  return Kel_IsCode(code, {3, 20, 53, 83});
}
bool IsEdit(std::int16_t code) {
  return Kel_IsCode(code, {4, 22, 54, 84});
}
// Accepts 20 as well as 22, for fields that offer editing but no choosing, so neither code has to
// be told apart.
bool IsOpen(std::int16_t code) {
  return Kel_IsCode(code, {4, 20, 22, 54, 84});
}
// Compared with IsChoose and IsEdit, codes 20 and 22 change sides: here 22 chooses, and in
// IsOpenMore 20 opens.
bool IsChooseMore(std::int16_t code) {
  return Kel_IsCode(code, {3, 22, 53, 83, 114});
}
bool IsOpenMore(std::int16_t code) {
  return Kel_IsCode(code, {4, 20, 54, 84, 115});
}
// Leaves out both 20 and 22. This set and IsDialogChoose have to agree with the two code lists in
// Kel_RefFieldDialog, which tests the code again.
bool IsDialogEdit(std::int16_t code) {
  return Kel_IsCode(code, {4, 54, 84, 115});
}
bool IsDialogChoose(std::int16_t code) {
  return Kel_IsCode(code, {3, 53, 83, 114});
}

// Null stands for a missing procedure, a channel outside 0 to kChannels - 1 or an unbound
// tolerance. The index check matters because callers derive it from field ids in groups of eight,
// independently of kChannels.
const Kel_PZE_DTC* ChannelTolerance(const Kel_PZE_MS& point, int i) {
  const Kel_PZE_DPR* proc = point.Procedure();
  return proc != nullptr && i >= 0 && i < Kel_PZE_DPR::kChannels ? proc->channel[i].Row() : nullptr;
}

}  // namespace

// ---- overall result

void Kel_GES::AddResultBoxes(Kel_MSK* form, std::int16_t kind) {
  if (form == nullptr) {
    return;
  }
  std::int16_t first = 0;
  std::int16_t second = 0;
  // The same colours as ShowInStatus uses, so the boxes and the status line agree on the verdict.
  ResultColors(first, second);
  // The boxes only show the row's strings; binding needs them writable.
  const Kel_PZE* row = ShownRow(kind);
  struct ResultBox {
    std::int16_t type;
    std::int16_t row;
    Kel_BLC_STR* text;
  };
  const ResultBox boxes[] = {
      {27, 2, row != nullptr ? const_cast<Kel_BLC_STR*>(row->Name()) : nullptr},
      {1, 6, row != nullptr ? const_cast<Kel_BLC_STR*>(row->Text()) : nullptr},
  };
  for (const ResultBox& s : boxes) {
    Kel_BOX* box = form->AppendBox();
    // A box appended in an earlier pass stays in the form when the next one cannot be added.
    if (box == nullptr) {
      return;
    }
    Kel_MASKE& f = box->Format();
    f.typeWord = s.type;
    f.column = 2;
    f.row = s.row;
    f.background = first;
    f.textColor = second;
    // The box is already placed and coloured at this point; an empty text only leaves out the
    // width and the binding.
    if (s.text != nullptr && s.text->Length() > 0) {
      f.valueWidth = static_cast<std::int16_t>(s.text->Length());
      box->BindString(s.text);
    }
  }
}

// ---- the point list

void Kel_PZO_MS::DumpList() {
  if (g_Report == nullptr) {
    return;
  }
  constexpr std::int32_t kDumpRoom = 133;
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (const Kel_PZE_MS* point = PointAt(i)) {
      // A new buffer for each point, so nothing of a longer line before it can remain in the
      // report.
      Kel_BLC_STR line(kDumpRoom);
      point->FormatDumpLine(&line);
      line.Terminate();
      g_Report->WriteLine(&line);
    }
  }
}

// ---- the point list's editor

void Kel_PZO_MS::FormFileName(Kel_FILE* file) {
  if (file != nullptr) {
    file->SetNameText(kFormFile);
  }
}

bool Kel_PZO_MS::ShowOutputForm(Kel_PZE_MS* point, std::int16_t column, std::int16_t row,
                                Kel_WP_CL* pane) {
  const Kel_PZE_MV* mv = point != nullptr ? point->mv.Row() : nullptr;
  Kel_MSK form;
  if (mv == nullptr || !BuildOutputMask(*mv, &form)) {
    return false;
  }
  // The form takes its layout from the definition but its values from the procedure, so the two
  // are joined before it is shown. Without a procedure the form still appears, with this binding
  // left out.
  if (Kel_PZE_DPR* proc = point->Procedure()) {
    proc->values.BindMask(&form);
  }
  // A local code, so whatever the form leaves in it does not change the code the caller is still
  // working on.
  std::int16_t code = 0;
  return ShowFormAt(code, column, row, pane, &form);
}

bool Kel_PZO_MS::ShowRawForm(Kel_WP_CL* pane) {
  auto* point = dynamic_cast<Kel_PZE_MS*>(Selected());
  if (point == nullptr) {
    return false;
  }
  Kel_FILE file;
  file.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  // Set first as the fallback: it stands when the point has no definition or the definition has no
  // bound module. Otherwise the module looks for its own file under the same name.
  file.SetPath(kRawFormFile);
  const Kel_PZE_MV* mv = point->MvDefinition();
  if (const Kel_PZE_ZV* module = mv != nullptr ? mv->module.Row() : nullptr) {
    module->FindFile(&file, kRawFormFile);
  }
  Kel_MSK form;
  if (!form.LoadFrom(&file, kRawForm)) {
    return false;
  }
  point->BindMaskDefault(&form);
  // Next to the field it was asked from.
  std::int16_t column = 0;
  std::int16_t row = 0;
  // Without a selected box the form opens at column 0, row 0.
  if (Kel_BOX0* box = Kel_SelectedBox(pane)) {
    box->PopupPosition(column, row);
  }
  std::int16_t code = 0;
  return ShowFormAt(code, column, row, pane, &form);
}

// `box` must not be null; both callers return earlier in that case. The result tells only that a
// point was selected: it is true even when ShowOutputForm had no definition to show.
bool Kel_PZO_MS::OutputAtBox(Kel_BOX0* box, Kel_WP_CL* pane) {
  auto* point = dynamic_cast<Kel_PZE_MS*>(Selected());
  if (point == nullptr) {
    return false;
  }
  std::int16_t column = 0;
  std::int16_t row = 0;
  box->PopupPosition(column, row);
  ShowOutputForm(point, column, row, pane);
  // Follows the form because the form is bound to the procedure's values, which may have been
  // edited there.
  point->PrepareOutput();
  return true;
}

std::int16_t Kel_PZO_MS::ProcedureFieldCommand(std::int16_t& code, Kel_WP_CL* pane, Kel_BOX0* box) {
  // The code is tested before the tables are touched, so a key that does not belong to this field
  // leaves the procedure selection as it was.
  const bool choose = IsChooseMore(code);
  if (!choose && !IsOpenMore(code)) {
    return ST_NOT_HANDLED;
  }
  auto* point = dynamic_cast<Kel_PZE_MS*>(Selected());
  if (procedures == nullptr || point == nullptr) {
    return ST_NOT_HANDLED;
  }
  // The procedure table has to stand on this step's procedure first: the command below acts on
  // that table's selection, and the definition is read back from its selected row.
  ShowStepProcedure();
  // The procedure table's own field 20 chooses the definition (by its module) and shows the
  // module form, on the same codes.
  procedures->OnFieldCommand(code, pane);
  if (choose) {
    FieldRef(box);
  }
  point->PrepareOutput();
  if (const auto* proc = dynamic_cast<const Kel_PZE_DPR*>(procedures->Selected())) {
    // The definition travels from the procedure to the point here, the opposite direction to
    // FieldRef, because the choice was made in the procedure table.
    point->mv.CopyFrom(&proc->mv);
  }
  return ST_OK;
}

// The field id picks the table and the code picks between choosing and editing. Single ids are
// handled in the switch, the channel and raw groups by range tests after it, and what remains goes
// to the base class. ST_NOT_HANDLED means that the field has no use for this code.
std::int16_t Kel_PZO_MS::OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* box = Kel_SelectedBox(pane);
  if (box == nullptr) {
    return ST_NOT_HANDLED;
  }
  const std::int16_t id = box->GetFieldId();
  const auto resolve = [this, box] { FieldRef(box); };
  const auto popup = [&](std::int16_t n) { return Kel_PopupOnCodes(code, pane, this, n, false); };
  const auto edit = [&](Kel_ELO* table, std::int16_t field, const char* tag) {
    // A null table needs no test here, since Kel_RefEdit answers it with ST_NOT_HANDLED.
    return IsOpen(code) ? Kel_RefEdit(code, box, {table, field, tag}, resolve) : ST_NOT_HANDLED;
  };
  // A reference of the point's tables: A chooses (`chosen` the result when a row was
  // chosen, `none` when not), B edits.
  const auto ref = [&](Kel_ELO* table, std::int16_t field, const char* tag, std::int16_t chosen,
                       std::int16_t none) -> std::int16_t {
    // Needed although Kel_RefChoose tests the table too: its false would lead to `none`, which is
    // ST_OK for the procedure field, and the code would pass as handled with no table there.
    if (table == nullptr) {
      return ST_NOT_HANDLED;
    }
    if (IsChoose(code)) {
      return Kel_RefChoose(pane, {table, field, tag}, resolve) ? chosen : none;
    }
    if (IsEdit(code)) {
      return Kel_RefEdit(code, box, {table, field, tag}, resolve);
    }
    return ST_NOT_HANDLED;
  };
  switch (id) {
    case kFieldKind:
    case kFieldTypes:
      return popup(kKindPopup);
    case Kel_PZE_MS::kFieldPointFlags:
      return popup(kFlagsPopup);
    case Kel_PZE_MS::kFieldState:
      return popup(kStatePopup);
    case Kel_PZE_MS::kFieldPosition:
      return edit(positions, kStatusTable, " POStab ");
    case Kel_PZE_MS::kFieldStep:
      return edit(steps, kStatusStep, " PROGtab ");
    case kFieldProcedure:
      return ref(procedures, kStatusTable, " TPRtab ", ST_OK, ST_OK);
    case Kel_PZE_MS::kFieldMv:
      return ProcedureFieldCommand(code, pane, box);
    case Kel_PZE_MS::kFieldMvAlt: {
      const bool choose = IsChooseMore(code);
      if (!choose && !IsOpenMore(code)) {
        return ST_NOT_HANDLED;
      }
      // FieldRef runs before the output form is built, so the form shows the newly chosen
      // definition. After a choice that was given up, the form of the present definition is shown
      // all the same.
      if (choose && hardware != nullptr && hardware->definitions.ChooseFormForPane(pane)) {
        FieldRef(box);
      }
      return OutputAtBox(box, pane) ? ST_OK : ST_NOT_HANDLED;
    }
    case kFieldPositionCaption:
      return ref(positions, kStatusTable, " POStab ", ST_NOT_HANDLED, ST_NOT_HANDLED);
    case kFieldStepCaption:
      return ref(procedures, kStatusTable, " PRtab ", ST_OK, ST_NOT_HANDLED);
    default:
      break;
  }
  // Range and limit fields work on the same tolerance table; only the tag in the status line tells
  // them apart.
  if (InRange(id, kFieldRangeTol0, 8)) {
    return ref(tolerances, kStatusTolerance, " REGtab ", ST_OK, ST_OK);
  }
  if (InRange(id, kFieldLimitTol0, 8)) {
    return ref(tolerances, kStatusTolerance, " TOLtab ", ST_OK, ST_OK);
  }
  // Both ends belong to the group here, unlike in InRange: 100 and 299 are raw fields, 300 is not.
  if (id >= kFieldRawFirst && id <= kFieldRawLast) {
    if (!Kel_IsCode(code, {20, 22})) {
      return ST_NOT_HANDLED;
    }
    ShowRawForm(pane);
    // Reported as handled even if the raw form could not be loaded, so the code does not go on to
    // the base class.
    return ST_OK;
  }
  return Kel_PZO::OnFieldCommand(code, pane);
}

// True comes only from the reference tables, once an edit code has opened one. The popup and
// output branches do their work and still return false.
bool Kel_PZO_MS::FieldDialog(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* box = Kel_SelectedBox(pane);
  if (box == nullptr) {
    return false;
  }
  const std::int16_t id = box->GetFieldId();
  const auto resolve = [this, box] { FieldRef(box); };
  const auto choose = [&](Kel_ELO* table) {
    // Only the edit codes get through, so the choosing half of Kel_RefFieldDialog is not entered
    // from here. The tag is empty because that function does not write to the status line.
    return IsDialogEdit(code) &&
           Kel_RefFieldDialog(code, pane, box, {table, kStatusTable, ""}, resolve);
  };
  switch (id) {
    case Kel_PZE_MS::kFieldPointFlags:
    case Kel_PZE_MS::kFieldState:
      ContextPopup(code, 0, 0, pane, kContextPopup);
      return false;
    case Kel_PZE_MS::kFieldPosition:
      return choose(positions);
    case Kel_PZE_MS::kFieldStep:
      return choose(steps);
    case kFieldProcedure:
      return choose(procedures);
    case Kel_PZE_MS::kFieldMvAlt:
      if (IsDialogChoose(code)) {
        if (hardware != nullptr && hardware->definitions.ChooseListForPane(pane)) {
          FieldRef(box);
        }
      } else if (!IsDialogEdit(code)) {
        // Codes of neither group stop here. An edit code falls through to the output form
        // directly, a choosing code after its list.
        return false;
      }
      OutputAtBox(box, pane);
      return false;
    default:
      return false;
  }
}

void Kel_PZO_MS::DrawCurrent(Kel_MSK* form, Kel_DC* surface) {
  if (form == nullptr || form->Count() == 0) {
    return;
  }
  // The base class draws first, so the captions are added to a finished form; without a point or a
  // surface it stays at that.
  Kel_PZO::DrawCurrent(form, surface);
  const Kel_PZE_MS* point = PointAt(SelectedIndex());
  if (point == nullptr || surface == nullptr) {
    return;
  }
  for (std::int32_t i = 0; i < form->Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX0*>(form->At(i));
    if (box == nullptr) {
      continue;
    }
    const std::int16_t id = box->GetFieldId();
    // Most captions need the free space next to the field, so they are left out where the label
    // stands above it.
    const bool beside = !box->Format().LabelAbove();
    const Kel_PZE* row = nullptr;
    if ((id == Kel_PZE_MS::kFieldMv || id == Kel_PZE_MS::kFieldMvAlt) && beside) {
      row = point->mv.Row();
    } else if (id == Kel_PZE_MS::kFieldPosition && beside) {
      row = point->position.Row();
    } else if (id == Kel_PZE_MS::kFieldStep && beside) {
      row = point->step.Row();
    } else if ((id == kFieldPositionCaption || id == kFieldStepCaption) && beside &&
               point->step.Row() != nullptr) {
      // Both second captions require a bound step, even the one that shows the position.
      row = id == kFieldPositionCaption ? static_cast<const Kel_PZE*>(point->position.Row())
                                        : point->step.Row();
    } else if (id == kFieldHistoRange) {
      // The range text is taken from channel 0 alone and placed two columns past the right edge of
      // the box. `row` stays null in this branch.
      if (auto* tol = const_cast<Kel_PZE_DTC*>(ChannelTolerance(*point, 0)); tol != nullptr) {
        Kel_BLC_STR text(kTitleRoom);
        tol->FormatHistoRange(&text);
        surface->TextAtCell(&text, static_cast<std::int16_t>(box->GetRightEdge() + 2),
                            box->GetRow());
      }
    } else if ((InRange(id, kFieldRangeTol0, 8) || InRange(id, kFieldLimitTol0, 8)) &&
               (box->Format().numberFormat & 0x0F) == 0) {
      // Id 3065 gives k = 5 from the limit base. Only boxes whose number format has a zero low
      // half byte come here: 0x20 does, 0x21 does not.
      const int k = InRange(id, kFieldRangeTol0, 8) ? id - kFieldRangeTol0 : id - kFieldLimitTol0;
      row = ChannelTolerance(*point, k);
    }
    // Called for each box of the form, with a null row where no branch has picked one.
    point->DrawRefCaption(row, box, surface);
  }
}
