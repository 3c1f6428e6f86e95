// A form page that plays the user: every wait, run or confirmation first runs the next step
// on the shown form (looking at it, typing into a field), then answers the step's code.
#ifndef SERANTO_TESTS_TESTPROG_SCRIPTED_FORM_PAGE_H
#define SERANTO_TESTS_TESTPROG_SCRIPTED_FORM_PAGE_H

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/Kel_BLC_View.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "testprog/Kel_FORM_PAGE.h"

class ScriptedPage : public Kel_FORM_PAGE {
 public:
  struct Step {
    std::function<void(Kel_MSK&)> act;
    std::int16_t code;
  };

  // A form of one box per field id; installed for the lifetime of the object.
  explicit ScriptedPage(std::initializer_list<std::int16_t> ids) {
    for (std::int16_t id : ids) {
      auto* box = new Kel_BOX();
      box->SetFieldId(id);
      form.Append(box);
    }
    m_previous = Kel_SetFormPage(this);
  }
  ~ScriptedPage() override { Kel_SetFormPage(m_previous); }

  Kel_MSK* Show(const char* file, std::int16_t n) override {
    shown = std::string(file) + " " + std::to_string(n);
    return showable ? &form : nullptr;
  }
  void Refresh() override {}
  std::int16_t WaitForCode() override {
    if (next >= steps.size()) {
      return 10;
    }
    const Step& step = steps[next++];
    if (step.act) {
      step.act(form);
    }
    return step.code;
  }
  std::int16_t Run() override { return WaitForCode(); }
  bool Confirm() override {
    const std::int16_t code = WaitForCode();
    return code == 2 || code == 13 || code == 52;
  }
  void End() override { ended = true; }

  static Kel_BOX* Box(Kel_MSK& form, std::int16_t id) {
    for (std::int32_t i = 0; i < form.Count(); ++i) {
      auto* box = dynamic_cast<Kel_BOX*>(form.At(i));
      if (box != nullptr && box->GetFieldId() == id) {
        return box;
      }
    }
    return nullptr;
  }
  // The text a box is bound to, "<unbound>" without one.
  static std::string Text(Kel_MSK& form, std::int16_t id) {
    auto* bound = static_cast<Kel_BLC*>(Box(form, id)->Bound());
    return bound != nullptr ? Kel_BLC_String(*bound) : "<unbound>";
  }
  static void Type(Kel_MSK& form, std::int16_t id, const char* text) {
    static_cast<Kel_BLC*>(Box(form, id)->Bound())->SetText(text);
  }

  Kel_MSK form;
  std::vector<Step> steps;
  std::size_t next = 0;
  bool showable = true;
  bool ended = false;
  std::string shown;

 private:
  Kel_FORM_PAGE* m_previous = nullptr;
};

#endif
