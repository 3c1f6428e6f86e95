// The base of every pane that shows a form or a list and can be the body of a page.
#ifndef SERANTO_SHELL_KEL_WP_CL_H
#define SERANTO_SHELL_KEL_WP_CL_H

#include <cstdint>

#include "shell/Kel_WP.h"

class Kel_MSK;
class Kel_OLLI;

// Behaviour bits of form panes.
inline constexpr std::int16_t MSK_REPORT_COMMITS = 0x0001;
inline constexpr std::int16_t MSK_NO_REPAINT = 0x0004;
inline constexpr std::int16_t MSK_KEEP_EDITOR = 0x0008;
inline constexpr std::int16_t MSK_EDITOR_ON_CODE = 0x0010;

class Kel_WP_CL : public Kel_WP {
 public:
  Kel_WP_CL() = default;
  ~Kel_WP_CL() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  bool Move(int x, int y, int width, int height) override;
  HWND CreateWindow(HWND parent) override;
  virtual void BeginModal();
  virtual void EndModal() {}

  void SetContent(Kel_MSK* content, bool owned);
  Kel_MSK* Content() const { return m_content; }
  void RepaintIfContent();
  std::uint16_t KeyMask() const { return m_keyMask; }
  void SetKeyMask(std::uint16_t mask) { m_keyMask = mask; }

  // The list a list pane shows its lines from; owned, cleared and deleted with the pane.
  void SetLineList(Kel_OLLI* list);
  Kel_OLLI* LineList() const { return m_lineList; }

 protected:
  std::uint16_t m_keyMask = 0;
  Kel_MSK* m_content = nullptr;
  Kel_OLLI* m_lineList = nullptr;
  bool m_contentOwned = false;
};

#endif
