// The editable list's pages in the main frame: its loops' panes become the main pane's body
// with the table file's key bar and title, and wait on the main pane; dialogs keep their
// sub-windows over the main window.
#ifndef SERANTO_SHELL_KEL_FRM_EL_PAGES_H
#define SERANTO_SHELL_KEL_FRM_EL_PAGES_H

#include "shell/Kel_WP_EL_PAGES.h"

class Kel_FRM;

class Kel_FRM_EL_PAGES : public Kel_WP_EL_PAGES {
 public:
  explicit Kel_FRM_EL_PAGES(Kel_FRM& frame);

  bool OpenFormPage(Kel_WP_CL* pane, const char* file, std::int16_t n) override;
  void RefreshForm() override;
  std::int16_t WaitForCode() override;
  bool IsExitCode(std::int16_t code) override;
  void SetKeyMask(std::uint16_t mask) override;
  void EndFormPage() override;
  void ShowPaneInMain(Kel_WP_CL* pane, const char* file, std::int16_t n) override;
  void ShowPaneTitled(Kel_WP_CL* pane, const char* file, std::int16_t keyBar,
                      std::int16_t title) override;
  std::int16_t RunPaneUntilCommand(Kel_WP_CL* pane, const char* file, std::int16_t n) override;
  void EndPanePage() override;
  void DropPane(Kel_WP_CL* pane) override;

 private:
  Kel_FRM& m_frame;
};

// The frame's pages become the list's windows layer (once the main window exists), and
// the fallback again when the frame closes.
void Kel_InstallFramePages(Kel_FRM& frame);
void Kel_RemoveFramePages();

#endif
