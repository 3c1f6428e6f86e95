// The page: a function-key bar over a body pane, and the modal wait that gives the code that
// shows the page one UI code at a time.
#ifndef SERANTO_SHELL_KEL_WP_MODU_H
#define SERANTO_SHELL_KEL_WP_MODU_H

#include <cstdint>
#include <optional>

#include "shell/Kel_WP.h"
#include "shell/Kel_WP_CL.h"
#include "shell/Kel_WP_RMU.h"

class Kel_MSK;

// What taking one message gave.
enum class Kel_Pumped { Message, Quit, Failed };

// The one rule for every loop of the interface thread: one message from the queue,
// translated and dispatched. A quit request ends the loop; an inner loop posts it again so
// that every enclosing loop, up to the application's, ends too. A failing queue (-1) ends
// the loop as well instead of spinning.
Kel_Pumped Kel_PumpOne(bool repostQuit, int* quitCode);

class Kel_WP_MODU : public Kel_WP {
 public:
  Kel_WP_MODU();
  ~Kel_WP_MODU() override;
  bool Reset() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool Move(int x, int y, int width, int height) override;
  HWND GetHwnd() override;
  virtual std::int16_t RunModal();
  // The last wait ended because the application is closing: a caller's loop must end too.
  bool QuitTaken() const { return m_quitTaken; }
  virtual void LayoutChildren();

  bool IsExitCode(std::int16_t code) const;

  bool SetBody(Kel_WP_CL* body, bool owned);
  bool SetDefaultBody();
  void DropBody();
  Kel_WP_CL* Body() const { return m_body; }

  // A form page under `parent`: a new owned form pane as body with an empty owned form.
  bool OpenForm(HWND parent, std::int16_t flags);
  // The form of section record + 2, the title of text record + 1 and the key bar of record
  // of the file. False without a body form, and when the section could not be read (the
  // fallback form is then shown).
  bool LoadForm(const char* file, std::int16_t record);
  void Close();
  bool RefreshBodyForm(bool updateEditable, bool selectFirst);
  void FitToBodyForm(int column, int row);
  void FitToForm(Kel_MSK* form, int column, int row);
  void SetGridFromForm(Kel_MSK* form, int extraRows);
  // A position the page keeps across fits (a moved popup display), in parent pixels.
  void KeepPosition(std::optional<POINT> position) { m_keptPosition = position; }

  bool LoadKeyBar(const char* file, std::int16_t record);
  bool LoadKeyBarFrom(const char* file, std::int16_t record);
  bool LoadKeyBarAndTitle(const char* file, std::int16_t record);
  // Fills a new key bar from a record text (what LoadKeyBarFrom does once it has the text).
  bool SetKeyBarRecord(const char* record);
  void DropKeyBar();
  void SetKeyMask(std::uint16_t mask);
  void SetKeyBarHeight();
  Kel_WP_RMU* KeyBar() const { return m_keyBar; }
  std::int16_t KeyBarHeight() const { return m_keyBarHeight; }

  // How the wait takes its messages; tests replace it to make the queue fail.
  using GetMessageFn = BOOL(WINAPI*)(LPMSG, HWND, UINT, UINT);
  static void SetMessageSource(GetMessageFn source);
  // The exit code a wait passes on after it took the quit request (which it posts again).
  static constexpr std::int16_t kQuitResult = KEY_EXIT;

  // What the application does for the help codes: close the help window (27) and show the
  // context help (1 and 51). Nothing happens until it installs them.
  using HelpAction = void (*)();
  static void SetHelpActions(HelpAction closeHelp, HelpAction showContextHelp);

 private:
  Kel_WP_RMU* m_keyBar = nullptr;
  Kel_WP_CL* m_body = nullptr;
  bool m_bodyOwned = false;
  bool m_quitTaken = false;
  std::int16_t m_keyBarHeight = 20;
  std::optional<POINT> m_keptPosition;
};

#endif
