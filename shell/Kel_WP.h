// The pane: one child window of the program with its own screen surface. Panes turn keys and
// clicks into UI codes and send them up the chain of parent windows.
#ifndef SERANTO_SHELL_KEL_WP_H
#define SERANTO_SHELL_KEL_WP_H

#include <windows.h>

#include <cstdint>

#include "base/Kel_Codes.h"
#include "base/Kel_DC_BILD.h"

// The panes' own operation of this name; windows are made with CreateWindowExA.
#ifdef CreateWindow
#undef CreateWindow
#endif

// An object offered every message of a pane's window before the pane.
class Kel_FILE;

class Kel_WP_HOOK {
 public:
  virtual ~Kel_WP_HOOK() = default;
  virtual bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

class Kel_WP {
 public:
  Kel_WP();
  Kel_WP(const Kel_WP&) = delete;
  Kel_WP& operator=(const Kel_WP&) = delete;

  virtual bool SetFocus();
  virtual ~Kel_WP();
  virtual bool Reset();
  virtual bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  virtual void DestroyWindow();
  virtual void Hide();
  virtual void Show();
  virtual void SetWindow(HWND hwnd);
  virtual void Paint() {}
  virtual void FillParent();
  virtual bool Move(int x, int y, int width, int height);
  virtual void PaintBackground() {}
  virtual HWND CreateWindow(HWND parent);
  virtual HWND GetHwnd() { return m_hwnd; }

  HWND Attach(HWND parent);
  void Repaint(bool erase);
  void RepaintParent(bool erase);
  void StartTimer(std::uint16_t id, UINT milliseconds);
  void StopTimer(std::uint16_t id);
  void RestartTimer(std::uint16_t id, UINT milliseconds);
  void PostResult(std::int16_t code);
  void SendResult(std::int16_t code);
  void PostToWindow(UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT SendKeyCode(HWND hwnd, UINT key);
  static LRESULT SendKeyCodeToParent(HWND hwnd, UINT key);
  static void PostToParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Virtual keys F1..F12 (and 124) become 1..13; other values stay.
  static std::int16_t KeyToCode(UINT key);
  // The function key a key stands for as a command (Esc, F9, F10, F12: F10), or 0.
  static UINT CommandKey(WPARAM key);
  void SetTitle(const char* text);
  // Text `record` of a table file as the title; nothing when it cannot be read.
  void SetTitleFromText(const char* file, std::int16_t record);
  void SetTitleFromFile(Kel_FILE* file, std::int16_t record);
  // The window class's background: brush n of the surface's palette.
  void SetBackground(int n);
  void MoveInCells(int column, int row, int columns, int rows);
  void MoveToRect(const RECT& pixels);
  // Over the parent's full width, above or below a cell rectangle, where there is more room.
  void MoveInsideParent(const RECT& cells);
  void ResetScroll() { m_surface.ResetScroll(); }
  static void SetScrollRanges(HWND hwnd, int horizontalPage, int verticalPage, int horizontalMax,
                              int verticalMax);
  void SetVScrollPos(int n);
  static int VScrollTrackDelta(HWND hwnd);
  // A scroll-bar request (SB_...) through the surface; the rows or columns scrolled, down or
  // right positive. The vertical one turns the page at either end as the surface does.
  std::int32_t OnVScroll(HWND hwnd, WPARAM request);
  std::int32_t OnHScroll(HWND hwnd, WPARAM request);
  // Opens the link selected on the help viewer's page; its result, 0 when none is selected.
  static std::int16_t OpenSelectedHelpLink();
  void SetHook(Kel_WP_HOOK* hook, bool borrowed);
  void ReleaseHook();

  HWND Hwnd() const { return m_hwnd; }
  std::int16_t Result() const { return m_result; }
  bool Waiting() const { return m_waiting; }
  std::int16_t Flags() const { return m_flags; }
  int Height() const { return m_height; }
  int Width() const { return m_width; }
  Kel_DC_BILD& Surface() { return m_surface; }

  // Deletes the pane now, or, while one of its handlers is still running further down the
  // stack, as soon as the outermost of them has returned. Its window goes at once.
  static void Delete(Kel_WP* pane);

  // The screen surface whose fonts, palette and grid every new or reset pane copies.
  static void SetTemplate(const Kel_DC* surface);
  static const Kel_DC* Template();

  // The procedure of every pane window: the hook first, then the pane.
  static LRESULT CALLBACK PaneWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static Kel_WP* FromWindow(HWND hwnd);

 protected:
  // Creates a child window of a pane class (registered on first use).
  void SetClassBrush(HWND hwnd, int n);
  HWND CreatePaneWindow(HWND parent, const char* className, DWORD style, int controlId,
                        DWORD exStyle = 0);
  // Registers a pane window class on first use.
  static void EnsurePaneClass(const char* className);
  bool DefaultHandling(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT SendToParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  std::int32_t Scroll(HWND hwnd, UINT msg, WPARAM request);

  Kel_DC_BILD m_surface;
  Kel_WP_HOOK* m_hook = nullptr;
  bool m_hookBorrowed = false;
  HWND m_hwnd = nullptr;
  std::int16_t m_result = 0;
  std::int16_t m_flags = 0;
  bool m_waiting = false;
  int m_height = 0;
  int m_width = 0;

 private:
  int m_running = 0;  // handlers of this pane on the stack
  bool m_deletePending = false;
};

#endif
