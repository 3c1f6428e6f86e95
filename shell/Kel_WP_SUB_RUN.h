// Running forms in sub-windows over the page, choosing from lists loaded from files, and the
// frame's one popup display. The frame calls these with its owner window; they keep no
// state of the frame themselves, except the popup slot the frame holds.
#ifndef SERANTO_SHELL_KEL_WP_SUB_RUN_H
#define SERANTO_SHELL_KEL_WP_SUB_RUN_H

#include <windows.h>

#include <cstdint>
#include <functional>

#include "shell/Kel_WP_SUB.h"

class Kel_BLC;
class Kel_FILE;
class Kel_MSK;

namespace Kel_SubWindows {

// Help for a help reference ("FILE.HTM#ANCHOR"); nothing until the help viewer installs it.
using HelpFn = void (*)(const char* reference);
HelpFn SetHelp(HelpFn help);

// A code for 13 or an exit code of the key bar; 0 without a form or window.
std::int16_t RunFormInSubWindow(HWND owner, const char* file, std::int16_t keyBarRecord,
                                std::int16_t titleRecord, Kel_MSK* form, std::int16_t column,
                                std::int16_t row);
bool PrepareSubWindow(HWND owner, Kel_FILE* file, std::int16_t record, Kel_MSK* form,
                      Kel_WP_SUB* sub, std::int16_t column, std::int16_t row);
std::int16_t RunSubWindowForm(HWND owner, Kel_FILE* file, std::int16_t record, Kel_MSK* form,
                              std::int16_t column, std::int16_t row);
// True on 2, 13 or 52; an empty name is "MENU.TSY", none is false.
bool ConfirmInSubWindow(HWND owner, const char* file, std::int16_t record, Kel_MSK* form,
                        std::int16_t column, std::int16_t row);
bool LoadPageIntoPane(Kel_FILE* file, std::int16_t record, Kel_WP_MODU* pane, Kel_MSK* form);
// The chosen field's element number, an ending code (10, 13, 60 or an exit code), or 203.
std::int16_t ChooseFromFile(std::int16_t column, std::int16_t row, Kel_FILE* file,
                            std::int16_t record, Kel_WP* ownerPane);
std::int16_t ChooseFromFileByName(std::int16_t column, std::int16_t row, const char* file,
                                  std::int16_t record, Kel_WP* ownerPane);

}  // namespace Kel_SubWindows

// The frame's popup display: one at a time, hidden between uses, dropped at the end of every
// page; its remembered place outlives it.
class Kel_POPUP {
 public:
  explicit Kel_POPUP(std::function<HWND()> owner) : m_owner(std::move(owner)) {}
  ~Kel_POPUP() { DropPopup(); }
  Kel_POPUP(const Kel_POPUP&) = delete;
  Kel_POPUP& operator=(const Kel_POPUP&) = delete;

  bool CreatePopup();
  void DropPopup();
  bool ShowPopup();
  void HidePopup();
  void ShowPopupRecord(const Kel_BLC* file, std::int16_t record);

  Kel_WP_DSP* Display() const { return m_display; }
  bool Shown() const { return m_shown; }
  std::int16_t X() const { return m_x; }
  std::int16_t Y() const { return m_y; }

 private:
  std::function<HWND()> m_owner;
  Kel_WP_DSP* m_display = nullptr;
  bool m_shown = false;
  std::int16_t m_x = 0;
  std::int16_t m_y = 0;
};

#endif
