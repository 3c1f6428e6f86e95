// The procedure editor: field commands and dialogs, the quantity pop-ups labelled by the
// definition, the output-value form, the choice of a definition through its module and the
// module's own form, and the titles and captions drawn into the current row's form.
#include "base/Kel_BLC.h"
#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "base/Kel_FILE.h"
#include "measure/Kel_DHW.h"
#include "measure/Kel_PZE_CAL.h"
#include "measure/Kel_PZE_ZV.h"
#include "measure/Kel_PZO_MV.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_ELO_Pane.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_MSK.h"
#include "testprog/Kel_PZE_DPR.h"
#include "testprog/Kel_PZO_REF.h"

namespace {

// DrawCurrent writes the range text of channel 0's tolerance beside this field; the field takes no
// command of its own here.
constexpr std::int16_t kFieldHistoRange = 1032;
constexpr std::int16_t kMaskPopup = 112;
constexpr std::int16_t kChannelPopup = 132;
constexpr std::int16_t kStatusTolerance = 11;
constexpr const char* kRegTag = " REGtab ";
constexpr const char* kTolTag = " TOLtab ";
// The module's form: key bar 98, title 99 and the form 100 of its file.
constexpr const char* kModuleFile = "ZV.TXF";
constexpr std::int16_t kModuleKeyBar = 98;
constexpr std::int16_t kModuleTitle = 99;
constexpr std::int16_t kModuleForm = 100;
constexpr std::int16_t kSelectorField = 20;
// The output values stand below the module's own fields.
constexpr std::int16_t kOutputShift = 2;
constexpr std::int32_t kCaptionRoom = 81;

// These codes pick another row, while those of OpenCode work on the one already bound. The two
// sets share no code, so the order in which a caller tests them does not matter. Code 20 counts as
// opening here, though the step editor's position field treats it as choosing.
bool ChooseCode(std::int16_t code) {
  return Kel_IsCode(code, {3, 22, 53, 83, 114});
}

bool OpenCode(std::int16_t code) {
  return Kel_IsCode(code, {4, 20, 54, 84, 115});
}

// 0-7 for the tolerance fields 40-47 and 60-67; -1 for others.
int ToleranceChannel(std::int16_t id) {
  if (Kel_InRange(id, Kel_PZE_DPR::kFieldTol0, Kel_PZE_DPR::kChannels)) {
    return id - Kel_PZE_DPR::kFieldTol0;
  }
  // The second group of fields stands for the same channels as the first: 62 - 60 gives channel 2,
  // just as 42 - 40 does.
  if (Kel_InRange(id, Kel_PZE_DPR::kFieldTolAlt0, Kel_PZE_DPR::kChannels)) {
    return id - Kel_PZE_DPR::kFieldTolAlt0;
  }
  return -1;
}

// Ten ids from each start count as tolerance fields, but ToleranceChannel knows only eight. So 48,
// 49, 68 and 69 take the tolerance commands and get no caption in DrawCurrent.
bool ToleranceField(std::int16_t id) {
  return Kel_InRange(id, Kel_PZE_DPR::kFieldTol0, 10) ||
         Kel_InRange(id, Kel_PZE_DPR::kFieldTolAlt0, 10);
}

bool ChannelByteField(std::int16_t id) {
  return Kel_InRange(id, Kel_PZE_DPR::kFieldChannel0, 10) ||
         Kel_InRange(id, Kel_PZE_DPR::kFieldChannelAlt0, 10);
}

// EditModuleForm tests these codes last in its loop, after the definition has been matched to the
// selector, so leaving the form cannot skip that match.
bool ModuleFormEnds(std::int16_t code) {
  return Kel_IsCode(code, {2, 9, 10, 13, 52, 59});
}

}  // namespace

void Kel_PZO_DPR::FormFileName(Kel_FILE* file) {
  Kel_NameFormFile(file, kFormFile);
}

// The names come from the definition bound to the selected procedure and are written into a mask
// loaded anew for each call. Without a definition, a pane or the mask n nothing is shown and the
// result is false. The caller's code is handed on by reference to the pop-up.
bool Kel_PZO_DPR::ShowQuantityPopup(std::int16_t& code, Kel_WP_CL* pane, std::int16_t n) {
  const auto* proc = dynamic_cast<const Kel_PZE_DPR*>(Selected());
  const Kel_PZE_MV* mv = proc != nullptr ? proc->mv.Row() : nullptr;
  if (mv == nullptr || pane == nullptr) {
    return false;
  }
  Kel_MSK form;
  if (!LoadPopupMask(&form, n)) {
    return false;
  }
  for (std::int32_t i = 0; i < form.Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX0*>(form.At(i));
    if (box == nullptr) {
      continue;
    }
    const std::int32_t number = box->GetNumber();
    if (number == 1) {
      // The position in the mask is wanted here, not the box number, hence i.
      form.SelectFocusable(i);
    } else if (number >= 11 && number <= 18) {
      // Box 11 stands for slot 0 and box 18 for slot 7, so box 14 takes the name of slot 3. An
      // empty slot or a nameless quantity leaves the box's text as it was loaded.
      const Kel_PZE_CAL* cal = mv->SlotCal(number - 11);
      if (cal != nullptr && cal->Name() != nullptr) {
        box->SetUnitText(cal->Name()->Text());
      }
    } else if (number == 19 && mv->Name() != nullptr) {
      box->SetUnitText(mv->Name()->Text());
    }
  }
  return ShowPopupMask(code, 0, 0, pane, &form);
}

// The layout comes from the definition, the numbers from the procedure: the mask is built for the
// definition and then bound to the procedure's own values. The binding has to come before the form
// is shown. The form opens at the pop-up position of the selected box.
bool Kel_PZO_DPR::ShowOutputForm(std::int16_t& code, Kel_WP_CL* pane) {
  auto* proc = dynamic_cast<Kel_PZE_DPR*>(Selected());
  const Kel_PZE_MV* mv = proc != nullptr ? proc->mv.Row() : nullptr;
  Kel_BOX0* box = Kel_SelectedBox(pane);
  Kel_MSK form;
  if (mv == nullptr || box == nullptr || !BuildOutputMask(*mv, &form)) {
    return false;
  }
  proc->values.BindMask(&form);
  std::int16_t column = 0;
  std::int16_t row = 0;
  box->PopupPosition(column, row);
  return ShowFormAt(code, column, row, pane, &form);
}

// The choice has two stages, first the module and then a definition belonging to it. The search
// begins at the present definition's module and selector, or at 0 for both when none is bound.
bool Kel_PZO_DPR::ChooseMvByModule(Kel_WP_CL* pane) {
  auto* proc = dynamic_cast<Kel_PZE_DPR*>(Selected());
  Kel_BOX0* box = Kel_SelectedBox(pane);
  if (hardware == nullptr || proc == nullptr || box == nullptr) {
    return false;
  }
  Kel_PZO_ZV& modules = hardware->Modules();
  std::int32_t module = 0;
  std::uint16_t selector = 0;
  if (const Kel_PZE_MV* mv = proc->mv.Row()) {
    module = mv->module.Number();
    selector = mv->hw;
  }
  modules.SelectRowNumber(module);
  if (!modules.ChooseInSubWindow(module, box, Kel_GetListUI()->PaneWindow(pane))) {
    return false;
  }
  // The old selector is kept for the new module. If that pair has a definition it is taken at
  // once; only otherwise does the user have to pick one from the definitions.
  if (hardware->FindMvForModule(module, selector, &proc->mv)) {
    return true;
  }
  return hardware->definitions.ChooseFormForPane(pane);
}

// One form joins the module's own boxes with the output boxes of the bound definition, and its
// selector field decides which definition that is. The loop keeps form, selector and definition in
// step after each code. The result is false if no definition can be had, the window does not open,
// or a selector without a definition ends the loop.
bool Kel_PZO_DPR::EditModuleForm(Kel_WP_CL* pane) {
  auto* proc = dynamic_cast<Kel_PZE_DPR*>(Selected());
  Kel_BOX0* box = Kel_SelectedBox(pane);
  if (hardware == nullptr || proc == nullptr || box == nullptr) {
    return false;
  }
  // A procedure without a definition goes through the choice first. The row is then read and
  // tested again, because it may have been bound only by that choice.
  if (proc->mv.Row() == nullptr && !ChooseMvByModule(pane)) {
    return false;
  }
  const Kel_PZE_MV* mv = proc->mv.Row();
  if (mv == nullptr) {
    return false;
  }
  // The module stays the same for the whole loop; only the selector can change, so a definition is
  // replaced only by another of this module.
  const std::int32_t module = mv->module.Number();
  // The form field is bound to a signed short, so the selector is held as one and cast back for
  // each search. The 16 bits survive both casts: 40000 is held as -25536 and becomes 40000 again.
  auto selector = static_cast<std::int16_t>(mv->hw);
  std::int16_t column = 0;
  std::int16_t row = 0;
  box->PopupPosition(column, row);

  Kel_FILE file;
  const Kel_PZE_ZV* zv = mv->module.Row();
  // If the module has no row or finds no file of its own, the bare file name is used instead.
  if (zv == nullptr || !zv->FindFile(&file, kModuleFile)) {
    file.SetNameText(kModuleFile);
  }
  Kel_MSK form;
  // The form is rebuilt in place, since the open pane holds its address. Clearing comes first so
  // that no output boxes of the former definition remain, and binding comes last so that it also
  // reaches the boxes just appended.
  const auto load = [&]() {
    form.Clear();
    form.LoadFrom(&file, kModuleForm);
    if (const Kel_PZE_MV* bound = proc->mv.Row()) {
      Kel_MSK output;
      if (BuildOutputMask(*bound, &output)) {
        form.AppendBoxesShifted(&output, 0, kOutputShift);
      }
    }
    form.BindShortById(&selector, kSelectorField);
    proc->values.BindMask(&form);
  };
  load();

  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_ELO_PaneScope sub(this, Kel_ELO_PANE::kForm, &form);
  const HWND owner = ui->PaneWindow(pane);
  char path[MAX_PATH] = {};
  file.FullPath(path, MAX_PATH);
  // The form is loaded already: the sub-window takes only its key bar and title.
  if (sub.get() == nullptr ||
      !ui->OpenPopup(owner, sub.get(), path, kModuleKeyBar, kModuleTitle, 0, column, row)) {
    return false;
  }
  ui->AttachEditor(sub.get());
  bool ok = true;
  for (;;) {
    // The form writes to the selector through its bound field, so the value may differ once the
    // wait returns.
    const std::int16_t before = selector;
    const std::int16_t code = ui->WaitSubCode();
    // The module's row is selected first so that the help shown is that of this module. Neither
    // code ends the form, so the loop goes on.
    if (Kel_IsCode(code, {3, 53})) {
      if (hardware->Modules().SelectRowNumber(module)) {
        hardware->Modules().ShowHelp(owner);
      }
    }
    // If the selector goes from 2 to 5 and the module has a definition for 5, that one is bound
    // and the form is rebuilt with its outputs.
    if (selector != before &&
        hardware->FindMvForModule(module, static_cast<std::uint16_t>(selector), &proc->mv)) {
      load();
      // The boxes the editor worked on were replaced by the reload, so it has to be attached
      // again.
      ui->AttachEditor(sub.get());
    }
    // The definition must follow the code: a code the module has no definition for ends it.
    if (!hardware->FindMvForModule(module, static_cast<std::uint16_t>(selector), &proc->mv)) {
      // A break rather than a return, so that the sub-window is still closed.
      ok = false;
      break;
    }
    if (ModuleFormEnds(code)) {
      break;
    }
  }
  ui->CloseSubWindow();
  return ok;
}

// The field id decides which branch takes the code, and ids not named here go to the base class.
// ST_OK means the code was used up, not that a pop-up was shown or a choice made.
std::int16_t Kel_PZO_DPR::OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* box = Kel_SelectedBox(pane);
  if (box == nullptr) {
    return ST_NOT_HANDLED;
  }
  const std::int16_t id = box->GetFieldId();
  if (id == kEditFieldKind || id == kEditFieldTypes) {
    return Kel_PopupOnCodes(code, pane, this, kEditKindPopup, true);
  }
  if (id == Kel_PZE_DPR::kFieldMv) {
    if (ChooseCode(code)) {
      // The result is not tested: a choice that was given up still leads into the form of the
      // definition bound before.
      ChooseMvByModule(pane);
      EditModuleForm(pane);
      return ST_OK;
    }
    if (OpenCode(code)) {
      EditModuleForm(pane);
      return ST_OK;
    }
    return ST_NOT_HANDLED;
  }
  if (id == Kel_PZE_DPR::kFieldMask) {
    if (!Kel_IsCode(code, {4, 20, 22, 54, 84})) {
      return ST_NOT_HANDLED;
    }
    ShowQuantityPopup(code, pane, kMaskPopup);
    return ST_OK;
  }
  if (id == Kel_PZE_DPR::kFieldMvRef) {
    const bool choose = ChooseCode(code);
    if (!choose && !OpenCode(code)) {
      return ST_NOT_HANDLED;
    }
    // Both sets of codes end in the output form. A choosing code asks for a definition first, and
    // the field is resolved only if one was taken.
    if (choose && hardware != nullptr && hardware->definitions.ChooseFormForPane(pane)) {
      FieldRef(box);
    }
    return ShowOutputForm(code, pane) ? ST_OK : ST_NOT_HANDLED;
  }
  if (id == Kel_PZE_DPR::kFieldStatus) {
    if (!Kel_IsCode(code, {4, 20, 22, 54, 84})) {
      return ST_NOT_HANDLED;
    }
    return ShowOutputForm(code, pane) ? ST_OK : ST_NOT_HANDLED;
  }
  if (ToleranceField(id)) {
    if (tolerances == nullptr) {
      return ST_NOT_HANDLED;
    }
    // The further pair of codes acts as F3 and F4 here.
    if (code == 114) {
      // The code is a reference, so the caller sees the replaced value too.
      code = 3;
    } else if (code == 115) {
      code = 4;
    }
    // Id 45 takes the first tag and id 63 the second; table and status field are the same for
    // both.
    const char* tag = id < Kel_PZE_DPR::kFieldTolAlt0 ? kRegTag : kTolTag;
    return Kel_RefFieldCommand(code, pane, box, {tolerances, kStatusTolerance, tag},
                               [this, box] { FieldRef(box); });
  }
  if (ChannelByteField(id)) {
    if (tolerances == nullptr || !Kel_IsCode(code, {3, 4, 20, 22, 53, 54, 83, 84, 114, 115})) {
      return ST_NOT_HANDLED;
    }
    ShowQuantityPopup(code, pane, kChannelPopup);
    return ST_OK;
  }
  return Kel_PZO::OnFieldCommand(code, pane);
}

// Only the tolerance fields return what their helper reports; the other branches return false even
// after showing something. The mask, status and channel fields open their pop-ups on whatever code
// arrives.
bool Kel_PZO_DPR::FieldDialog(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_BOX0* box = Kel_SelectedBox(pane);
  if (box == nullptr) {
    return false;
  }
  const std::int16_t id = box->GetFieldId();
  if (id == kEditFieldKind) {
    ContextPopup(code, 0, 0, pane, kEditKindContext);
    return false;
  }
  if (id == Kel_PZE_DPR::kFieldMask) {
    ShowQuantityPopup(code, pane, kMaskPopup);
    return false;
  }
  if (id == Kel_PZE_DPR::kFieldMvRef) {
    // These sets are narrower than those of OnFieldCommand: 22 and 20 do nothing on this field.
    // The definition is also chosen from the list here, not through the form.
    const bool choose = Kel_IsCode(code, {3, 53, 83, 114});
    if (choose && hardware != nullptr && hardware->definitions.ChooseListForPane(pane)) {
      FieldRef(box);
    }
    if (choose || Kel_IsCode(code, {4, 54, 84, 115})) {
      ShowOutputForm(code, pane);
    }
    return false;
  }
  if (id == Kel_PZE_DPR::kFieldStatus) {
    ShowOutputForm(code, pane);
    return false;
  }
  if (ToleranceField(id)) {
    const char* tag = id < Kel_PZE_DPR::kFieldTolAlt0 ? kRegTag : kTolTag;
    return Kel_RefFieldDialog(code, pane, box, {tolerances, kStatusTolerance, tag},
                              [this, box] { FieldRef(box); });
  }
  if (ChannelByteField(id)) {
    ShowQuantityPopup(code, pane, kChannelPopup);
  }
  return false;
}

// The base class draws first, so titles and captions land on top of the finished form. It is
// called before the null checks, which guard only the additions made here.
void Kel_PZO_DPR::DrawCurrent(Kel_MSK* form, Kel_DC* surface) {
  Kel_PZO::DrawCurrent(form, surface);
  const auto* proc = dynamic_cast<const Kel_PZE_DPR*>(Selected());
  if (form == nullptr || proc == nullptr || surface == nullptr) {
    return;
  }
  Kel_ForEachBox(form, [&](Kel_BOX0* box) {
    const std::int16_t id = box->GetFieldId();
    if (id == kEditFieldKind) {
      Kel_DrawTitleBelow(this, StateTitle(proc), box, surface);
    } else if (id == Kel_PZE_DPR::kFieldMv || id == Kel_PZE_DPR::kFieldMvRef) {
      proc->DrawRefCaption(proc->mv.Row(), box, surface);
    } else if (const int c = ToleranceChannel(id); c >= 0) {
      // Ids 41 and 61 both show the caption of channel 1. An id outside both groups gives -1 and
      // goes on to the next test.
      proc->DrawRefCaption(proc->channel[c].Row(), box, surface);
    } else if (id == kFieldHistoRange) {
      if (Kel_PZE_DTC* tol = proc->channel[0].Row()) {
        Kel_BLC_STR text(kCaptionRoom);
        tol->FormatHistoRange(&text);
        // The text stands two cells past the box on its own row: a right edge of 30 puts it at
        // column 32. Without a tolerance in channel 0 nothing is written.
        surface->TextAtCell(&text, box->GetRightEdge() + 2, box->Format().row);
      }
    }
  });
}
