// The form page of the main frame as the program's records and counters edit themselves in
// it: they bind the form's boxes and wait for the user's codes. The edition installs the
// frame's page at start-up; until then editing shows nothing and answers 0.
#ifndef SERANTO_TESTPROG_KEL_FORM_PAGE_H
#define SERANTO_TESTPROG_KEL_FORM_PAGE_H

#include <cstdint>

class Kel_MSK;

class Kel_FORM_PAGE {
 public:
  virtual ~Kel_FORM_PAGE();
  // Shows form n of the file as a page; the form to bind, null when it cannot be shown.
  virtual Kel_MSK* Show(const char* file, std::int16_t n) = 0;
  virtual void Refresh() = 0;
  // The next code of the page.
  virtual std::int16_t WaitForCode() = 0;
  // Runs the form until Enter or an exit code; that code.
  virtual std::int16_t Run() = 0;
  // Runs the form; true when it was confirmed (2, 13 or 52).
  virtual bool Confirm() = 0;
  virtual void End() = 0;
};

// Every box of the form offered to `bind` (a callable taking a Kel_BOX0*); the number it
// bound.
template <class Bind>
std::int32_t Kel_BindBoxes(Kel_MSK* form, Bind&& bind);

// The page in use, null when none is installed.
Kel_FORM_PAGE* Kel_GetFormPage();
// Installs a page (null: none) and gives the previous one back.
Kel_FORM_PAGE* Kel_SetFormPage(Kel_FORM_PAGE* page);

#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"

template <class Bind>
std::int32_t Kel_BindBoxes(Kel_MSK* form, Bind&& bind) {
  if (form == nullptr) {
    return 0;
  }
  std::int32_t bound = 0;
  for (std::int32_t i = 0; i < form->Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX0*>(form->At(i));
    if (box != nullptr && bind(box)) {
      ++bound;
    }
  }
  return bound;
}

#endif
