// The installed form page; set on the interface thread only.
#include "testprog/Kel_FORM_PAGE.h"

namespace {

Kel_FORM_PAGE* g_formPage = nullptr;

}  // namespace

Kel_FORM_PAGE::~Kel_FORM_PAGE() = default;

Kel_FORM_PAGE* Kel_GetFormPage() {
  return g_formPage;
}

Kel_FORM_PAGE* Kel_SetFormPage(Kel_FORM_PAGE* page) {
  Kel_FORM_PAGE* previous = g_formPage;
  g_formPage = page;
  return previous;
}
