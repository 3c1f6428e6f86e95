// The function-key bar across the top of a page and its key buttons, filled from one record
// of a text file ("$FT text$F1 Help$F0End;comment").
#ifndef SERANTO_SHELL_KEL_WP_RMU_H
#define SERANTO_SHELL_KEL_WP_RMU_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/Kel_WP.h"

// One key button. The bar creates and deletes it, and a click is reported to the parent window
// with the key number.
class Kel_WP_FT : public Kel_WP {
 public:
  ~Kel_WP_FT() override = default;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  HWND CreateWindow(HWND parent) override;

  bool SetLabel(std::int16_t key, std::string_view label);
  void SetHidden(bool hidden);
  bool Hidden() const { return m_hidden; }
  std::int16_t Key() const { return m_key; }
  std::int16_t LabelWidth() const { return m_labelWidth; }
  const std::string& Label() const { return m_label; }

 private:
  std::string m_label;
  // 1 to 10 once labelled; F10 is 10 here but slot 0 in the bar.
  std::int16_t m_key = 0;
  // In cells, from SetLabel; not the width of the window.
  std::int16_t m_labelWidth = 0;
  bool m_hidden = false;
};

class Kel_WP_RMU : public Kel_WP {
 public:
  Kel_WP_RMU() = default;
  ~Kel_WP_RMU() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  bool Move(int x, int y, int width, int height) override;
  HWND CreateWindow(HWND parent) override;

  bool SetFromRecord(std::string_view record);
  bool SetButton(int slot, std::string_view label);
  void DropButton(int slot);
  std::int16_t LabelWidth(int slot, int cap) const;
  int TotalLabelWidth(int cap) const;
  void SetKeyMask(std::uint16_t mask);
  void LayoutButtons(int width, int height);

  Kel_WP_FT* Button(int slot) const { return slot >= 0 && slot <= 9 ? m_buttons[slot] : nullptr; }
  const std::string& BarText() const { return m_text; }
  std::int16_t Style() const { return m_style; }
  std::int16_t TextWidth() const { return m_textWidth; }
  std::uint16_t KeyMask() const { return m_mask; }

 private:
  // Owned by the bar and deleted in its destructor; null where no button was set. Index 0 is F10,
  // 1 to 9 are F1 to F9.
  std::array<Kel_WP_FT*, 10> m_buttons{};
  std::string m_text;
  std::uint16_t m_mask = 0;
  // 0, 1 or 2 for a text given with $FT, $FD or $FE; Paint picks font and colours by it.
  std::int16_t m_style = 0;
  // In pixels; kept until Move gets a height above 1.
  std::int16_t m_barHeight = 26;
  // Cells the last layout left for the text; Paint draws no more than that.
  std::int16_t m_textWidth = 0;
};

#endif
