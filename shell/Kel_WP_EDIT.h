// The field editor: a one-line child pane placed over the value of a form's selected field.
// It keeps the field's value as text while it is edited and writes it back on commit.
#ifndef SERANTO_SHELL_KEL_WP_EDIT_H
#define SERANTO_SHELL_KEL_WP_EDIT_H

#include <cstdint>
#include <string>

#include "shell/Kel_WP.h"

class Kel_BLC;
class Kel_BOX0;

class Kel_WP_EDIT : public Kel_WP {
 public:
  Kel_WP_EDIT() = default;
  ~Kel_WP_EDIT() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;

  // A given field replaces the bound one; the editor then loads, places and shows it and
  // takes the focus. `pane` is the form pane whose surface the field is drawn on.
  void Bind(Kel_BOX0* field, Kel_WP* pane);
  // Forgets the field (its form is about to lose it) and hides the editor.
  void Release();
  void LoadField();
  void Place(Kel_WP* pane);
  void Commit();
  bool ToggleCheck();
  bool TakeChoice();
  void TypeChar(unsigned char c);
  bool MoveCursor(int delta);
  bool SetCursor(int column);
  void ClickAt(int x);
  void OnChar(unsigned char c);
  void ToggleInsert();
  void UpdateCaret();
  std::int16_t FieldId() const;

  // Whether a form in focus mode lets unbound fields take the focus.
  void SetFocusMode(bool on) { m_focusMode = on; }

  Kel_BOX0* Field() const { return m_field; }
  const std::string& Text() const { return m_text; }
  void SetText(const std::string& text) { m_text = text; }
  std::int16_t Cursor() const { return m_cursor; }
  std::int16_t FieldWidth() const { return m_fieldWidth; }
  bool InsertMode() const { return m_insert; }
  bool IsHidden() const { return m_hidden; }

  // A check of typed text by the owner of the bound data (a row refusing bytes its files
  // cannot hold): false refuses the text. None until the owner installs one.
  using TextCheck = bool (*)(std::int16_t fieldId, const Kel_BLC* text);
  static TextCheck SetTextCheck(TextCheck check);

 private:
  bool CanEdit() const;
  // Empties the text, overwriting it first when the field is hidden.
  void ForgetText();
  bool Accepts(const std::string& text) const;
  void DeleteAtCursor();
  void RefreshParent();

  Kel_BOX0* m_field = nullptr;
  std::string m_text;
  std::int16_t m_cursor = 0;
  std::int16_t m_fieldWidth = 0;
  bool m_insert = false;
  bool m_hidden = false;
  bool m_focusMode = false;
};

#endif
