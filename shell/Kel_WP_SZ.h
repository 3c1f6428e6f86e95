// The status line: numbered fields, each a run of character cells with its colours and font,
// showing its text up to the first ';'. A click shows the whole text or the test data's view.
#ifndef SERANTO_SHELL_KEL_WP_SZ_H
#define SERANTO_SHELL_KEL_WP_SZ_H

#include <cstdint>
#include <functional>
#include <string>

#include "model/Kel_ELLI.h"
#include "model/Kel_OLLI.h"
#include "shell/Kel_WP.h"

class Kel_DC;

class Kel_ELE_SZ : public Kel_ELE {
 public:
  ~Kel_ELE_SZ() override;
  void Clear() override;
  virtual void OnClick();

  void Define(std::int16_t number, std::int16_t sortKey, std::int16_t column, std::int16_t width,
              std::int16_t background, std::int16_t textColor);
  void SetColors(std::int16_t background, std::int16_t textColor);
  // Null deletes the text.
  void SetText(const char* text);
  void SetTextAndFont(const char* text, std::int16_t font);
  void Draw(Kel_DC* surface) const;
  // What Draw writes: the text up to its first ';', cut or filled to the width.
  std::string ShownText() const;

  std::int16_t Column() const { return m_column; }
  std::int16_t FieldWidth() const { return m_width; }
  std::int16_t Background() const { return m_background; }
  std::int16_t TextColor() const { return m_textColor; }
  std::int16_t Font() const { return m_font; }
  const std::string* Text() const { return m_hasText ? &m_text : nullptr; }

 private:
  std::int16_t m_column = 1;
  std::int16_t m_width = 5;
  std::int16_t m_background = 7;
  std::int16_t m_textColor = 1;
  std::int16_t m_font = 1;
  bool m_hasText = false;
  std::string m_text;
};

// Offered a click before the field shows its own text: the field number and the mouse
// message; true when it took the click.
using Kel_SZ_ClickHandler = std::function<bool(std::int16_t field, UINT msg)>;

class Kel_ELO_SZ : public Kel_OLLI {
 public:
  ~Kel_ELO_SZ() override;
  Kel_ELLI* NewElement() override;

  void DefineField(std::int16_t n, std::int16_t sortKey, std::int16_t column, std::int16_t width,
                   std::int16_t background, std::int16_t textColor);
  Kel_ELE_SZ* Field(std::int16_t n);
  void SetFieldTextC(std::int16_t n, const char* text);
  void SetFieldNumber(std::int16_t n, std::int32_t value, std::int16_t width, char pad);
  void SetFieldColors(std::int16_t n, std::int16_t background, std::int16_t textColor);
  void ClearFieldText(std::int16_t n);
  void DrawAll(Kel_DC* surface);
  // The number of the first field whose cells column..column+width hold the column; 0 for
  // none. The row is not looked at.
  virtual std::int16_t HitTest(std::int16_t column, std::int16_t row, UINT msg);

  void SetClickHandler(Kel_SZ_ClickHandler handler) { m_onClick = std::move(handler); }

 private:
  Kel_SZ_ClickHandler m_onClick;
};

// The text of a number as the status fields show it: right-aligned in the width, then the
// pad character (none for 0).
std::string Kel_SZ_NumberText(std::int32_t value, std::int16_t width, char pad);

class Kel_WP_SZ : public Kel_WP {
 public:
  ~Kel_WP_SZ() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  HWND CreateWindow(HWND parent) override;
  std::int16_t OnClick(int x, int y, UINT msg);

  Kel_ELO_SZ& Fields() { return m_fields; }

 private:
  Kel_ELO_SZ m_fields;
};

#endif
