// Module panes in windows of their own: the sub-window (a captioned tool window inside the
// main window), the popup display that shows a few lines of text, and the topmost window;
// and the navigation pane, a pane with nothing of its own.
#ifndef SERANTO_SHELL_KEL_WP_SUB_H
#define SERANTO_SHELL_KEL_WP_SUB_H

#include <windows.h>

#include <cstdint>

#include "model/Kel_MSK.h"
#include "shell/Kel_WP.h"
#include "shell/Kel_WP_MODU.h"

class Kel_BLC;

class Kel_WP_SUB : public Kel_WP_MODU {
 public:
  // The item the sub-window adds to its system menu, and the code choosing it gives.
  static constexpr UINT kOkItem = 2;

  Kel_WP_SUB() = default;
  ~Kel_WP_SUB() override;
  HWND CreateWindow(HWND parent) override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  // Sized to the form's cells (at least 20 x 3) and a margin under the key bar, at (column,
  // row) of the parent or at the remembered place, kept inside the parent.
  void FitToForm(Kel_MSK* form, std::int16_t column, std::int16_t row);

  std::int16_t RememberedX() const { return m_rememberedX; }
  std::int16_t RememberedY() const { return m_rememberedY; }
  void SetRemembered(std::int16_t x, std::int16_t y) {
    m_rememberedX = x;
    m_rememberedY = y;
  }

 protected:
  std::int16_t m_rememberedX = 0;
  std::int16_t m_rememberedY = 0;
};

class Kel_WP_DSP : public Kel_WP_SUB {
 public:
  Kel_WP_DSP() = default;
  ~Kel_WP_DSP() override;
  HWND CreateWindow(HWND parent) override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  void ShowText(const char* file, std::int16_t record);
  void ShowTextOf(const Kel_BLC* file, std::int16_t record);
  // Title, then an optional heading of more than one character, then one value line each.
  void ShowLines(const char* text);
  void SetTitleFromText(const char* file, std::int16_t record);
  void SetTitleWithNumber(const char* file, std::int16_t record, std::int32_t number,
                          std::int16_t width, char terminator);
  void RememberPosition();
  // The same rule on given rectangles (display and parent, both in screen pixels).
  static bool RememberedFrom(const RECT& display, const RECT& parent, std::int16_t& x,
                             std::int16_t& y);

  Kel_MSK& Form() { return m_form; }
  // Empties the form; the body's field editor lets go of its field first.
  void ClearForm();
  // The title ShowLines set last (the window may not exist).
  const char* LastTitle() const { return m_lastTitle; }

 private:
  void Title(const char* text);

  Kel_MSK m_form;
  char m_lastTitle[82] = "";
};

class Kel_WP_EXT : public Kel_WP_SUB {
 public:
  Kel_WP_EXT() = default;
  ~Kel_WP_EXT() override;
  HWND CreateWindow(HWND parent) override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// A pane kind with no behaviour beyond the pane base's; nothing in the program makes one.
class Kel_WP_NAV : public Kel_WP {
 public:
  Kel_WP_NAV() = default;
  ~Kel_WP_NAV() override;
};

#endif
