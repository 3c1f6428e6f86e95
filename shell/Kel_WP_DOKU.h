// The document panes: a menu page's document written again at every paint through the report
// writer onto the pane's own surface, and the report writer's document list of boxes.
#ifndef SERANTO_SHELL_KEL_WP_DOKU_H
#define SERANTO_SHELL_KEL_WP_DOKU_H

#include <windows.h>

#include "shell/Kel_WP_CL.h"

class Kel_DOKU;

// A page whose whole document the report writer writes on request.
class Kel_DOKU_PAGE {
 public:
  virtual ~Kel_DOKU_PAGE() = default;
  virtual void WriteDocument() = 0;
};

class Kel_WP_DOKU : public Kel_WP_CL {
 public:
  Kel_WP_DOKU() = default;
  ~Kel_WP_DOKU() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  virtual void PaintPage(HWND hwnd);
  virtual void Print();

  void SetPage(Kel_DOKU_PAGE* page) { m_page = page; }
  Kel_DOKU_PAGE* Page() const { return m_page; }
  // The writer that draws on this pane's surface; set and cleared by the writer.
  void SetWriter(Kel_DOKU* writer) { m_writer = writer; }
  // The writer bound to the pane, else the program's.
  Kel_DOKU& Writer() const;

 protected:
  // Keys and the codes of the document page: help, print, screen switch; every other code
  // goes on to the page, so that Esc and the exit keys end it.
  bool HandleCode(HWND hwnd, std::int16_t code, LPARAM lParam);
  // Begins the writer's paint when it draws on this pane; else validates the window.
  bool DrawsHere(HWND hwnd);

  Kel_DOKU_PAGE* m_page = nullptr;
  Kel_DOKU* m_writer = nullptr;
};

// The report writer's document list: commands go to the page, which prints the list itself.
class Kel_WP_DK : public Kel_WP_DOKU {
 public:
  Kel_WP_DK() = default;
  ~Kel_WP_DK() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PaintPage(HWND hwnd) override;
  void Print() override {}
};

// The document help, shown by the application; nothing until it installs its viewer.
using Kel_DocumentHelpFn = void (*)();
Kel_DocumentHelpFn Kel_SetDocumentHelp(Kel_DocumentHelpFn fn);

#endif
