// A frame for the settings forms: shows a form built in code, lets the test edit the bound
// values while the page waits, and ends the page with queued codes.
#ifndef SERANTO_TESTS_TESTER_FORM_SEAM_H
#define SERANTO_TESTS_TESTER_FORM_SEAM_H

#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "tester/Kel_FRM_SEAM.h"

#include <deque>
#include <functional>
#include <string>

class FormSeam : public Kel_FRM_SEAM {
 public:
  FormSeam() { m_previous = Kel_SetFrameSeam(this); }
  ~FormSeam() override { Kel_SetFrameSeam(m_previous); }

  Kel_MSK* OpenFormPage(const char* file, std::int16_t n) override {
    opened = std::string(file) + " " + std::to_string(n);
    ++pages;
    return &form;
  }
  void EndPage() override { --pages; }
  std::int16_t WaitForCode() override {
    if (codes.empty()) {
      return 10;
    }
    const Step step = codes.front();
    codes.pop_front();
    if (step.edit) {
      step.edit();
    }
    return step.code;
  }

  // A field of the form with the given id.
  Kel_BOX* AddField(std::int16_t id) {
    Kel_BOX* box = form.AppendBox();
    if (box != nullptr) {
      box->SetFieldId(id);
    }
    return box;
  }

  template <class T>
  static T* BoundTo(Kel_BOX* box) {
    return static_cast<T*>(box->Bound());
  }

  struct Step {
    std::int16_t code;
    std::function<void()> edit;
  };
  Kel_MSK form;
  std::deque<Step> codes;
  std::string opened;
  int pages = 0;

 private:
  Kel_FRM_SEAM* m_previous = nullptr;
};

#endif
