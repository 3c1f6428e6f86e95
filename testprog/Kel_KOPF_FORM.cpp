/*
 * Puts the lines of a header block into form fields, for editing on the form page and for printing
 * into the report. Boxes are bound straight to the block's strings, so the block must outlive the
 * binding, and no copy of the old lines is kept. Editing and showing share one path: show the
 * page, bind its form, refresh, run, then unbind and end the page. They differ in the binding
 * step, which either rebuilds the form with one field per line or uses the fields the file's form
 * already has.
 */
#include "testprog/Kel_KOPF_FORM.h"

#include <functional>

#include "base/Kel_KOPF.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"
#include "testprog/Kel_FORM_PAGE.h"

bool Kel_KOPF_FORM::BindBox(Kel_BOX0* box, std::int16_t base) {
  if (box == nullptr) {
    return false;
  }
  const int line = box->GetFieldId() - base - kFirstLineField;
  Kel_BLC_STR* text = m_block.Line(line);
  return text != nullptr && box->BindString(text);
}

std::int32_t Kel_KOPF_FORM::BindBoxes(Kel_MSK* form, std::int16_t firstId) {
  const auto base = static_cast<std::int16_t>(firstId - kFirstLineField);
  return Kel_BindBoxes(form, [&](Kel_BOX0* box) { return BindBox(box, base); });
}

bool Kel_KOPF_FORM::BuildForm(Kel_MSK* form, std::int16_t spacing) {
  if (form == nullptr || !form->ResetTo(Kel_KOPF::kLines) || form->Count() != Kel_KOPF::kLines) {
    return false;
  }
  // Spacing 2 puts the eight fields on rows 2, 4 and so on to 16, spacing 1 on rows 2 to 9.
  const std::int16_t step = spacing > 1 ? 2 : 1;
  for (std::int16_t i = 0; i < Kel_KOPF::kLines; ++i) {
    auto* box = dynamic_cast<Kel_BOX*>(form->At(i));
    if (box == nullptr) {
      return false;
    }
    Kel_MASKE& f = box->Format();
    f.Reset();
    f.typeWord = Kel_BOX0::kShowText;
    f.column = kColumn;
    f.row = static_cast<std::int16_t>(kFirstRow + i * step);
    f.labelWidth = kLabelWidth;
    f.valueWidth = kValueWidth;
    f.unitWidth = kUnitWidth;
    box->SetNumber(i + 1);
    box->SetFlags(1);
  }
  return BindNumberedBoxes(form);
}

bool Kel_KOPF_FORM::BindNumberedBoxes(Kel_MSK* form) {
  bool all = true;
  for (std::int32_t i = 0; i < form->Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX*>(form->At(i));
    Kel_BLC_STR* line = box != nullptr ? m_block.Line(box->GetNumber() - 1) : nullptr;
    if (line == nullptr) {
      all = false;
      continue;
    }
    box->SetFieldId(static_cast<std::int16_t>(box->GetNumber()));
    // BindString stands first so that the remaining lines are still bound after one has failed.
    all = box->BindString(line) && all;
  }
  return all;
}

bool Kel_KOPF_FORM::BuildAndLoad(Kel_MSK* form, std::int16_t spacing, const char* file,
                                 std::int16_t n) {
  if (!BuildForm(form, spacing)) {
    return false;
  }
  // Labels and places come from the file; the fields keep their lines.
  form->Load(file, static_cast<std::int16_t>(n + 2));
  return true;
}

std::int16_t Kel_KOPF_FORM::RunOnPage(const char* file, std::int16_t n,
                                      const std::function<bool(Kel_MSK*)>& bind) {
  Kel_FORM_PAGE* page = Kel_GetFormPage();
  Kel_MSK* form = page != nullptr ? page->Show(file, n) : nullptr;
  if (form == nullptr) {
    return 0;
  }
  std::int16_t code = 0;
  if (bind(form)) {
    page->Refresh();
    code = page->Run();
  }
  // Reached after a failed bind too, since the page is already shown and has to be ended; the code
  // is then 0.
  form->UnbindAll();
  page->End();
  return code;
}

std::int16_t Kel_KOPF_FORM::Edit(const char* file, std::int16_t n) {
  return RunOnPage(file, n, [&](Kel_MSK* form) { return BuildAndLoad(form, 2, file, n); });
}

std::int16_t Kel_KOPF_FORM::ShowForm(const char* file, std::int16_t n) {
  return RunOnPage(file, n, [&](Kel_MSK* form) {
    BindBoxes(form, kFirstLineField);
    return true;
  });
}

bool Kel_KOPF_FORM::PrintForm(const char* file, std::int16_t n) {
  Kel_MSK form;
  if (!BuildAndLoad(&form, 1, file, n)) {
    return false;
  }
  form.PrintToReport();
  return true;
}
