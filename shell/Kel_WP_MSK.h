// The form pane: shows one form, moves between its fields with keys and the mouse, and
// edits the selected field in place through its field editor.
#ifndef SERANTO_SHELL_KEL_WP_MSK_H
#define SERANTO_SHELL_KEL_WP_MSK_H

#include <cstdint>

#include "shell/Kel_WP_CL.h"
#include "shell/Kel_WP_EDIT.h"

class Kel_BOX;
class Kel_BOX0;
class Kel_DC;

// The report writer's printer as a form pane needs it: a surface to draw a page on, or null
// when printing did not start, and the end of the job. Installed by the report writer.
class Kel_WP_PRINTER {
 public:
  virtual ~Kel_WP_PRINTER() = default;
  virtual Kel_DC* BeginPrint() = 0;
  virtual void EndPrint() = 0;
};

class Kel_WP_MSK : public Kel_WP_CL {
 public:
  // The question asked before a form is printed.
  static constexpr const char* kPrintQuestionFile = "DOKU.TSY";
  static constexpr std::int16_t kPrintQuestion = 80;

  Kel_WP_MSK() = default;
  ~Kel_WP_MSK() override;
  bool SetFocus() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void BeginModal() override;
  void EndModal() override;
  virtual std::int16_t OnClick(int x, int y);
  virtual bool CommitField();
  virtual void SelectField(Kel_BOX0* field);
  virtual bool PollStep() { return false; }

  bool SetMask(Kel_MSK* form, std::int16_t flags, bool owned);
  // Before the form's fields go (cleared, reloaded, replaced): the editor lets go of its field.
  void ReleaseField();
  bool AttachFieldEditor();
  bool FocusFieldEditor();
  bool CommitIfEditor();
  void PollAndRefresh(bool force);
  bool NextField();
  bool PreviousField();
  bool EnterField();
  std::int16_t HitTestCell(int column, int row);
  bool OnCommand(std::int16_t code);
  void CommitEditor();
  void RebindEditor();
  // Asks, then prints the form as a report page with field frames.
  void PrintForm();

  Kel_WP_EDIT* Editor() const { return m_editor; }

  static Kel_WP_PRINTER* SetPrinter(Kel_WP_PRINTER* printer);
  // The printer installed, or null.
  static Kel_WP_PRINTER* Printer();

 private:
  // Commits, then selects the field the form's selector gives; false without an editor.
  bool StepField(Kel_BOX* (Kel_MSK::*select)());

  Kel_WP_EDIT* m_editor = nullptr;
};

#endif
