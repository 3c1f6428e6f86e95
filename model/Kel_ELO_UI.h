// What the editable list asks of the windows layer: panes that show it, the frame's pages,
// sub-windows and their modal waits. The frame installs its implementation at start-up;
// until then every request fails safely (no pane, no page, the wait ends with code 10).
#ifndef SERANTO_MODEL_KEL_ELO_UI_H
#define SERANTO_MODEL_KEL_ELO_UI_H

#include <windows.h>

#include <cstdint>

class Kel_BOX0;
class Kel_ELO;
class Kel_MSK;
class Kel_WP_CL;

// The panes a list is shown in: lines edited in place, one element's form, lines to choose,
// a plain form pane for pop-up forms, and folder entries to choose (moving the cursor tells
// the list, whose chosen name follows it).
enum class Kel_ELO_PANE { kLine, kDetail, kChoose, kForm, kDir };

class Kel_ELO_UI {
 public:
  virtual ~Kel_ELO_UI();

  // A pane of that kind showing the form, the list attached (an empty list gets one element).
  virtual Kel_WP_CL* MakePane(Kel_ELO* list, Kel_ELO_PANE kind, Kel_MSK* form);
  virtual void DropPane(Kel_WP_CL* pane);
  // The key mask the frame gives the page's key bar while it shows the pane.
  virtual void SetPaneKeyMask(Kel_WP_CL* pane, std::uint16_t mask);
  virtual Kel_MSK* PaneForm(Kel_WP_CL* pane);
  virtual HWND PaneWindow(Kel_WP_CL* pane);
  // The pane moves the list's selection by step and shows the current element.
  virtual void MoveCursor(Kel_WP_CL* pane, std::int32_t step);
  // The pane's field editor bound again to the form's selected field, showing its value.
  virtual void RebindEditor(Kel_WP_CL* pane);
  // The pane's field editor attached to the form's selected field, once the form is bound.
  virtual void AttachEditor(Kel_WP_CL* pane);

  // A page of its own with the pane as body: key bar n, title n + 1 and form n + 2 of the
  // table file (located along the text folders); false when no page or no file.
  virtual bool OpenFormPage(Kel_WP_CL* pane, const char* file, std::int16_t n);
  // Editable states, field editor and layout of the top page, the focus kept.
  virtual void RefreshForm();
  // The next code of the top page; 10 when there is none.
  virtual std::int16_t WaitForCode();
  // True when the code's key has a label on the top page's key bar (10 always).
  virtual bool IsExitCode(std::int16_t code);
  virtual void SetKeyMask(std::uint16_t mask);
  virtual void EndFormPage();

  // The pane as the body of the frame's current page, key bar n and title n + 1 of file.
  virtual void ShowPaneInMain(Kel_WP_CL* pane, const char* file, std::int16_t n);
  // The same with a title record of its own; the base takes title n + 1.
  virtual void ShowPaneTitled(Kel_WP_CL* pane, const char* file, std::int16_t keyBar,
                              std::int16_t title);
  // Shows the pane so and waits until an exit code, a code above 9 or 22; 10 without frame.
  virtual std::int16_t RunPaneUntilCommand(Kel_WP_CL* pane, const char* file, std::int16_t n);
  virtual void EndPanePage();

  // A sub-window under owner with the pane as body and page n of file (the pane's form
  // gets form n + 2), placed at the field's value; false when it cannot be made or loaded.
  virtual bool OpenSubWindow(HWND owner, Kel_WP_CL* body, const char* file, std::int16_t n,
                             Kel_BOX0* field);
  // A sub-window under owner with the pane as body, key bar and title from those records of
  // file, the pane's form read from formRecord of file (0: it is loaded already); sized for
  // the form and placed at the cell.
  virtual bool OpenPopup(HWND owner, Kel_WP_CL* body, const char* file, std::int16_t keyBar,
                         std::int16_t title, std::int16_t formRecord, std::int16_t column,
                         std::int16_t row);
  // A sub-window under owner (the frame's owner window when null) with page n of file,
  // moved and sized to the cell rectangle.
  virtual bool OpenSubWindowAt(HWND owner, Kel_WP_CL* body, const char* file, std::int16_t n,
                               std::int16_t column, std::int16_t row, std::int16_t width,
                               std::int16_t height);
  // The next code of the sub-window's modal wait; 10 when it is gone.
  virtual std::int16_t WaitSubCode();
  virtual bool IsSubExitCode(std::int16_t code);
  virtual void CloseSubWindow();

  // The frame's choice list of page n of file over the pane at a cell; the chosen entry's
  // number, ST_NOT_HANDLED when it could not be shown.
  virtual std::int16_t ChooseFromFile(Kel_WP_CL* pane, const char* file, std::int16_t n,
                                      std::int16_t column, std::int16_t row);
};

// The implementation in use; never null.
Kel_ELO_UI* Kel_GetListUI();
// Installs one (null restores the fallback) and gives the previous one back.
Kel_ELO_UI* Kel_SetListUI(Kel_ELO_UI* ui);

#endif
