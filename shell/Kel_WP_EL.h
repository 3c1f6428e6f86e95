// List panes: form panes that also hold an editable list. The form is bound to the list's
// current element, and moving the pane's cursor moves the list's selection. The line view
// shows one text line per element; its in-place kind edits the current line; the detail
// view shows the current element's form.
#ifndef SERANTO_SHELL_KEL_WP_EL_H
#define SERANTO_SHELL_KEL_WP_EL_H

#include <cstdint>

#include "shell/Kel_WP_MSK.h"

class Kel_BOX0;
class Kel_DC;
class Kel_ELO;
class Kel_MSK;

// The lines a line view shows: elements first..last, the current one at cursor row (rows
// count from 1; row 1 holds the caption, row 2 the header, lines start at row 3).
struct Kel_LineWindow {
  std::int32_t first = 0;
  std::int32_t last = -1;  // below first: nothing to draw
  std::int16_t cursorRow = 3;
  std::int32_t current = 0;
};
// For visible rows, the selected index and the element count; a list emptied under the pane
// (a cut of its last row) or a selection beyond the end gives a window that draws nothing
// or the nearest element.
Kel_LineWindow Kel_ComputeLineWindow(std::int16_t visibleRows, std::int32_t selected,
                                     std::int32_t count);

class Kel_WP_EL : public Kel_WP_MSK {
 public:
  Kel_WP_EL() = default;
  ~Kel_WP_EL() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  // The pane shows the list (not owned); an empty list gets one new element.
  void AttachList(Kel_ELO* list);
  Kel_ELO* List() const { return m_list; }
  Kel_MSK* Form() const { return m_content; }
  void SetPaneKeyMask(std::uint16_t mask) { m_keyMask = mask; }

  // The field being edited is taken into the element, and the list is told.
  bool CommitField() override;
  virtual bool SelectAt(int x, int y);
  // One wheel notch (120) away from the user moves one element back.
  virtual bool OnWheel(int distance);
  // Moves the list's selection by step (clamped) and shows the new current element.
  virtual bool MoveCursor(std::int32_t step);

 protected:
  Kel_ELO* m_list = nullptr;
};

class Kel_WP_EL_CHS : public Kel_WP_EL {
 public:
  Kel_WP_EL_CHS() = default;
  ~Kel_WP_EL_CHS() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  bool Move(int x, int y, int width, int height) override;
  bool SelectAt(int x, int y) override;

  virtual bool LineFieldData(std::int32_t& out);
  virtual bool FirstFieldData(std::int32_t& out);

  void UpdateRows(HWND hwnd);
  void PaintList(Kel_MSK* form) { DrawList(form, &m_surface); }
  // The line view onto a surface (the pane's own, or a printer's).
  void DrawList(Kel_MSK* form, Kel_DC* surface);
  // Asks, then prints the whole list as line view on the report writer's printer.
  void PrintList();

  std::int16_t VisibleRows() const { return m_visibleRows; }
  void SetVisibleRows(std::int16_t rows) { m_visibleRows = rows; }
  std::int16_t CursorRow() const { return m_cursorRow; }

 protected:
  std::int16_t m_visibleRows = 22;
  std::int16_t m_cursorRow = 10;
};

class Kel_WP_EL_LINE : public Kel_WP_EL_CHS {
 public:
  Kel_WP_EL_LINE() = default;
  ~Kel_WP_EL_LINE() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  bool SelectAt(int x, int y) override;
  bool MoveCursor(std::int32_t step) override;
};

class Kel_WP_EL_DET : public Kel_WP_EL {
 public:
  Kel_WP_EL_DET() = default;
  ~Kel_WP_EL_DET() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  bool MoveCursor(std::int32_t step) override;
  // The field gets the focus; the parent is told the key mask the list asks for it.
  void SelectField(Kel_BOX0* field) override;
};

#endif
