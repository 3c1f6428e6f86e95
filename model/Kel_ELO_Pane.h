// The pane an edit loop or dialog of the editable list shows, made through the windows layer
// for the time of the call and dropped with it; an empty list first gets one element.
#ifndef SERANTO_MODEL_KEL_ELO_PANE_H
#define SERANTO_MODEL_KEL_ELO_PANE_H

#include "model/Kel_ELO.h"
#include "model/Kel_ELO_UI.h"

class Kel_ELO_PaneScope {
 public:
  Kel_ELO_PaneScope(Kel_ELO* list, Kel_ELO_PANE kind, Kel_MSK* form)
      : m_pane(Kel_GetListUI()->MakePane(list, kind, form)) {
    if (m_pane != nullptr && kind != Kel_ELO_PANE::kForm && list->Count() == 0) {
      list->PrependNewN(1);
    }
  }
  ~Kel_ELO_PaneScope() {
    if (m_pane != nullptr) {
      Kel_GetListUI()->DropPane(m_pane);
    }
  }
  Kel_ELO_PaneScope(const Kel_ELO_PaneScope&) = delete;
  Kel_ELO_PaneScope& operator=(const Kel_ELO_PaneScope&) = delete;
  Kel_WP_CL* get() const { return m_pane; }

 private:
  Kel_WP_CL* m_pane;
};

#endif
