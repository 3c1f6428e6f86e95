// Pages of their own for the editable list's loops under one parent window: each page is a
// key bar over the loop's pane, its wait gives the codes; dialogs get a sub-window of the
// same kind over their owner. The frame's pages (Kel_FRM_EL_PAGES) derive from it and show
// the loops inside the main window; tools and tests use it as is.
#ifndef SERANTO_SHELL_KEL_WP_EL_PAGES_H
#define SERANTO_SHELL_KEL_WP_EL_PAGES_H

#include <windows.h>

#include "shell/Kel_WP_EL_VIEWS.h"

class Kel_WP_MODU;

class Kel_WP_EL_PAGES : public Kel_WP_EL_VIEWS {
 public:
  explicit Kel_WP_EL_PAGES(HWND parent) : m_parent(parent) {}
  ~Kel_WP_EL_PAGES() override;

  bool OpenFormPage(Kel_WP_CL* pane, const char* file, std::int16_t n) override;
  void RefreshForm() override;
  std::int16_t WaitForCode() override;
  bool IsExitCode(std::int16_t code) override;
  void SetKeyMask(std::uint16_t mask) override;
  void EndFormPage() override;
  void ShowPaneInMain(Kel_WP_CL* pane, const char* file, std::int16_t n) override;
  std::int16_t RunPaneUntilCommand(Kel_WP_CL* pane, const char* file, std::int16_t n) override;
  void EndPanePage() override;
  void DropPane(Kel_WP_CL* pane) override;

  bool OpenSubWindow(HWND owner, Kel_WP_CL* body, const char* file, std::int16_t n,
                     Kel_BOX0* field) override;
  bool OpenPopup(HWND owner, Kel_WP_CL* body, const char* file, std::int16_t keyBar,
                 std::int16_t title, std::int16_t formRecord, std::int16_t column,
                 std::int16_t row) override;
  bool OpenSubWindowAt(HWND owner, Kel_WP_CL* body, const char* file, std::int16_t n,
                       std::int16_t column, std::int16_t row, std::int16_t width,
                       std::int16_t height) override;
  std::int16_t WaitSubCode() override;
  bool IsSubExitCode(std::int16_t code) override;
  void CloseSubWindow() override;
  std::int16_t ChooseFromFile(Kel_WP_CL* pane, const char* file, std::int16_t n,
                              std::int16_t column, std::int16_t row) override;

  Kel_WP_MODU* Page() const { return m_page; }
  Kel_WP_MODU* SubWindow() const { return m_sub; }

 protected:
  // The table file is found along the text folders.
  static bool FileFound(const char* name);

 private:
  // A page under the parent with the pane as body, filling the parent; false without one.
  bool Open(Kel_WP_CL* pane);
  void Close() { CloseOne(m_page); }
  // A sub-window under owner (the parent when none) with the pane as body.
  bool OpenSub(HWND owner, Kel_WP_CL* body);
  static void CloseOne(Kel_WP_MODU*& page);

  HWND m_parent;
  Kel_WP_MODU* m_page = nullptr;
  Kel_WP_MODU* m_sub = nullptr;
};

#endif
