// The list panes behind the editable list's windows layer: the panes its loops and dialogs
// ask for are made, bound to their form and list, moved and dropped here. The frame derives
// from this and adds its pages and sub-windows.
#ifndef SERANTO_SHELL_KEL_WP_EL_VIEWS_H
#define SERANTO_SHELL_KEL_WP_EL_VIEWS_H

#include "model/Kel_ELO_UI.h"

class Kel_WP_EL_VIEWS : public Kel_ELO_UI {
 public:
  ~Kel_WP_EL_VIEWS() override;
  Kel_WP_CL* MakePane(Kel_ELO* list, Kel_ELO_PANE kind, Kel_MSK* form) override;
  void DropPane(Kel_WP_CL* pane) override;
  void SetPaneKeyMask(Kel_WP_CL* pane, std::uint16_t mask) override;
  Kel_MSK* PaneForm(Kel_WP_CL* pane) override;
  HWND PaneWindow(Kel_WP_CL* pane) override;
  void MoveCursor(Kel_WP_CL* pane, std::int32_t step) override;
  void RebindEditor(Kel_WP_CL* pane) override;
  void AttachEditor(Kel_WP_CL* pane) override;
};

#endif
