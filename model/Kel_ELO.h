// The editable list: an owning list with the generic list and detail editing on top. Every
// table derives from it and adds its own field commands, references, help and drawing through
// the hooks below; the pages, panes and sub-windows it needs are reached through Kel_ELO_UI.
#ifndef SERANTO_MODEL_KEL_ELO_H
#define SERANTO_MODEL_KEL_ELO_H

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "model/Kel_OLLI.h"

class Kel_BLC;
class Kel_BOX0;
class Kel_DC;
class Kel_FILE;
class Kel_MSK;
class Kel_WP_CL;

class Kel_ELO : public Kel_OLLI {
 public:
  // A table holds at most this many rows; adding beyond it is refused with a message.
  static constexpr std::int32_t kMaxRows = 999;
  // Message record of "SYS.TSY" shown when a row is refused for that reason.
  static constexpr std::int16_t kMsgTableFull = 76;

  // Field ids with a meaning of their own in the list's forms.
  static constexpr std::int16_t kFieldIndex = 1;
  static constexpr std::int16_t kFieldNumber = 12;

  // Pages and records of the table files.
  static constexpr std::int16_t kListPage = 10;
  static constexpr std::int16_t kDetailPage = 50;
  static constexpr std::int16_t kAltDetailPage = 300;
  static constexpr std::int16_t kChoosePage = 30;
  static constexpr std::int16_t kMenuPage = 65;
  static constexpr std::int16_t kListMask = 40;
  static constexpr std::int16_t kDetailMask = 60;
  static constexpr std::int16_t kTextListTitle = 10;
  static constexpr std::int16_t kTextHeader = 11;
  static constexpr std::int16_t kTextDetailTitle = 12;

  // Edit-menu entries.
  static constexpr std::int16_t kMenuDuplicateOwn = 100;
  static constexpr std::int16_t kMenuPaste = 101;
  static constexpr std::int16_t kMenuCut = 102;
  static constexpr std::int16_t kMenuDuplicate = 103;
  static constexpr std::int16_t kMenuDelete = 104;
  static constexpr std::int16_t kMenuCopy = 105;
  static constexpr std::int16_t kMenuAppend = 106;

  Kel_ELO();
  ~Kel_ELO() override;

  // Hooks, with what the base does.
  // Called once each time the modal list page has been built; nothing.
  virtual void AttachView(Kel_WP_CL* pane);
  // The form field that stands for the current element in a line view; 0.
  virtual std::int16_t LineField();
  // Field-group mask of the current element; 0 (all groups).
  virtual std::int32_t GroupMask();
  // Help for the current element over the window; nothing.
  virtual void ShowHelp(HWND owner);
  // Sets the base name of the form file; "PZeEL".
  virtual void FormFileName(Kel_FILE* file);
  // Pop-up forms of "PZ.TXF" for the selected field of the pane's form.
  virtual std::int16_t OpenFieldForm(std::int16_t& code, Kel_WP_CL* pane);
  // A table's handling of a code on the selected field; the base opens the field's form.
  virtual std::int16_t OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane);
  virtual std::int16_t ListCommand(std::int16_t& code, Kel_WP_CL* pane);
  virtual std::int16_t DetailCommand(std::int16_t& code, Kel_WP_CL* pane);
  // Edit-menu entry 100; DuplicateSelected.
  virtual std::int16_t DuplicateCurrent();
  // The edit menu shown over the pane.
  virtual std::int16_t MenuCommand(Kel_WP_CL* pane);
  // Re-resolves the rows' references into linked tables; true.
  virtual bool CheckRefs();
  // Sets and locates the mask file; "EL.TSY".
  virtual bool MaskFile(Kel_FILE* file);
  // After a field of the current element was committed or the current element changed,
  // with the field the editor is on; the base hands its field id on and gives false.
  virtual bool FieldRef(Kel_BOX0* field);
  // The same by field id, for tables that re-resolve the reference a field id stands for.
  virtual void FieldRef(std::int16_t fieldId);
  // After the cursor of a choose pane moved; nothing.
  virtual void OnSelect();
  // Report lines one element needs; 5.
  virtual std::int16_t PrintLines();
  // Makes sure there is a current element.
  virtual bool EnsureCurrent();
  // A table's dialog for a code on the selected field in the in-frame detail views; false.
  virtual bool FieldDialog(std::int16_t& code, Kel_WP_CL* pane);
  // Before the in-frame detail form is first shown; nothing.
  virtual void PrepareMask(Kel_MSK* form);
  // Binds the current element and draws the whole form.
  virtual void DrawCurrent(Kel_MSK* form, Kel_DC* surface);
  // Key mask while the field with that id has the focus in a detail pane; 0.
  virtual std::uint16_t FieldKeyMask(std::int16_t fieldId);
  // Edits the element the field refers to inside the frame's current page.
  virtual bool ChooseForBox(std::int16_t& code, Kel_BOX0* field);
  virtual void BindElement(std::int32_t i, Kel_MSK* form, std::int32_t mode);

  // Binding of the current element.
  void ShowInMask(Kel_MSK* form) { BindSelectedToMask(form, 0); }
  void BindSelectedToMask(Kel_MSK* form, std::int32_t mode);
  std::int32_t BindIndexBoxes(Kel_MSK* form, std::int16_t row);
  bool BindBoxToElement(Kel_BOX0* field, std::int32_t mode);

  // Masks and titles of the mask file.
  bool LoadMask(Kel_MSK* form, std::int16_t n);
  bool LoadListMask(Kel_MSK* form, std::int16_t n);
  bool LoadListMaskDefault(Kel_MSK* form) { return LoadListMask(form, m_listForm); }
  bool LoadDetailMask(Kel_MSK* form, std::int16_t n);
  bool LoadDetailMaskDefault(Kel_MSK* form) { return LoadDetailMask(form, m_detailForm); }
  bool LoadPopupMask(Kel_MSK* form, std::int16_t n) { return LoadDetailMask(form, n); }
  bool LoadTitle(std::int16_t n, Kel_BLC* text);
  bool LoadListTitle(Kel_BLC* text) { return LoadTitle(kTextListTitle, text); }
  bool LoadHeaderTitle(Kel_BLC* text) { return LoadTitle(kTextHeader, text); }
  bool LoadDetailTitle(Kel_BLC* text) { return LoadTitle(kTextDetailTitle, text); }
  // The form file's name with the extension (".TXF" pages, ".TXS" sub-forms).
  std::string FormFilePath(const char* extension);

  // Edit operations. Those that add a row refuse, with a message, at kMaxRows.
  bool AppendNumbered();
  std::int16_t DoMenuCommand(std::int16_t n);
  bool InsertRow();
  bool DuplicateRow();
  bool PasteRow();
  bool CutRow() { return CutSelected(); }
  bool CopyRow() { return CopySelected(); }
  bool DeleteRow() { return DeleteSelected(); }
  // Swaps the selected row with its neighbour (-1 up, +1 down) and keeps it selected.
  bool MoveRow(std::int32_t direction);
  // Selects the row with that number; false, selection unchanged, when there is none.
  bool SelectRowNumber(std::int32_t n);
  // The new row at the end that Enter on the last line or detail asks for.
  bool AppendRowAtEnd();
  // True when one more row fits; otherwise shows the table-full message and gives false.
  bool RoomForRow();

  bool EditReferenced(std::int16_t& code, Kel_BOX0* field);
  // The number of the selected element; 0 when none is selected.
  std::int32_t SelectedNumber() const;

  // Whole-list forms and drawing.
  std::int16_t AddBoxesForAll(std::int16_t& column, std::int16_t& row, Kel_MSK* form,
                              std::uint16_t kind);
  std::int16_t DrawAllAt(std::int16_t column, std::int16_t row, Kel_DC* surface,
                         std::int32_t option);
  // The same onto the report page; nothing without the report writer.
  std::int16_t PrintAllAt(std::int16_t column, std::int16_t row, std::int32_t option);

  // The edit loops (Kel_ELO_Edit.cpp).
  std::int16_t Edit(std::int16_t mode, std::int16_t listForm, std::int16_t detailForm);
  std::int16_t EditDefault(std::int16_t mode) { return Edit(mode, 0, 0); }
  // Virtual so that a caller can stand in for the frame's page in tests and tools.
  virtual std::int16_t EditInFrameWith(std::int16_t detailForm, std::int16_t mode,
                                       std::int16_t keyMask);
  std::int16_t EditInFrame(std::int16_t mode);
  // The in-frame detail view on page n of a table file: key bar n, title n + 1, form n + 2.
  void EditInFrameForm(const char* file, std::int16_t n);

  // Key tests of the loops; each may change the code.
  bool ListViewKey(std::int16_t& code, bool labelled);
  bool FrameListKey(std::int16_t& code, bool allowed);
  bool DetailViewKey(std::int16_t& code, Kel_MSK* form);
  bool HandleNavKey(std::int16_t& code);
  // True when the in-frame edit ends; 8, 26 and 58 switch the view.
  bool FrameEditEnds(std::int16_t& code);
  bool ChooseKey(std::int16_t& code);

  // Choose dialogs (Kel_ELO_Choose.cpp): number in (the element to start on when above 0),
  // chosen number out (0: none); true when the dialog was accepted.
  bool ChooseInSubWindow(std::int32_t& number, Kel_BOX0* field, HWND owner);
  bool ChooseListNearBox(std::int32_t& number, Kel_BOX0* field, HWND owner);
  bool ChooseInFrame(std::int32_t& number);
  bool ChooseInSubWindowAt(std::int32_t& number, const char* file, std::int16_t n, HWND owner,
                           std::int16_t column, std::int16_t row, std::int16_t width,
                           std::int16_t height);
  bool ChooseBelowBoxFrom(std::int32_t& number, const char* file, std::int16_t n, HWND owner,
                          Kel_BOX0* field);
  // On the list the pane's selected field refers to: the field's number is the start and
  // takes the choice.
  bool ChooseFormForPane(Kel_WP_CL* pane);
  bool ChooseListForPane(Kel_WP_CL* pane);

  // Pop-up forms for the pane's selected field: their field-id-1 fields edit its value.
  // Page n of a ".TXF" file (the list's own form file when none).
  bool FieldPopupFrom(const char* file, std::int16_t n, Kel_WP_CL* pane);
  bool FieldPopup(std::int16_t n, Kel_WP_CL* pane) { return FieldPopupFrom(nullptr, n, pane); }
  // Page n of the list's sub-form file (".TXS"); the codes go to the caller.
  bool ShowFieldSubForm(std::int16_t& code, std::int16_t column, std::int16_t row, std::int16_t n,
                        Kel_WP_CL* pane);
  // Pop-up mask n (at least 60) of the mask file, for codes 4, 54, 84 and 115 only.
  bool ContextPopup(std::int16_t& code, std::int16_t column, std::int16_t row, Kel_WP_CL* pane,
                    std::int16_t n);
  bool ShowPopupMask(std::int16_t& code, std::int16_t column, std::int16_t row, Kel_WP_CL* pane,
                     Kel_MSK* form);
  // A form already bound, in the pop-up sub-window at that cell over the pane, until Enter or
  // an exit code (the codes go to the caller).
  bool ShowFormAt(std::int16_t& code, std::int16_t column, std::int16_t row, Kel_WP_CL* pane,
                  Kel_MSK* form);

  // Which codes act in a choose dialog before its wait decides: all of them (help, append,
  // no element, double click), help on a right click and the double click, or the double
  // click alone.
  enum class ChooseWait : std::uint8_t { kAll, kHelpAndDoubleClick, kDoubleClick };

  // The list's edit state.
  bool AltForm() const { return m_altForm != 0; }
  void SetAltForm(bool on) { m_altForm = on ? 1 : 0; }
  std::int16_t ListFocus() const { return m_listFocus; }
  std::int16_t DetailFocus() const { return m_detailFocus; }
  void SetDetailFocus(std::int16_t i) { m_detailFocus = i; }
  std::uint16_t ListKeyMask() const { return m_listKeyMask; }
  void SetListKeyMask(std::uint16_t mask) { m_listKeyMask = mask; }
  std::int16_t View() const { return m_view; }
  void SetView(std::int16_t view) { m_view = view; }
  std::int16_t ListFormNumber() const { return m_listForm; }
  std::int16_t DetailFormNumber() const { return m_detailForm; }

 protected:
  // A mask file of that name, located along the text folders.
  static bool LocateMaskFile(Kel_FILE* file, const char* name);

 private:
  std::int16_t EditListView();
  std::int16_t EditDetailView();
  std::int16_t EditListInFrame();
  std::int16_t EditDetailInFrame();
  std::int16_t DetailInFrame(const char* file, std::int16_t n);
  bool LoadEditPage(Kel_WP_CL* pane, Kel_MSK* form, std::int16_t n);
  // Selects the element whose number the field holds and runs the edit on it.
  bool EditNumberIn(std::int16_t& code, Kel_BOX0* field, const std::function<std::int16_t()>& edit);
  bool RunFieldPopup(Kel_WP_CL* pane, const std::string& file, std::int16_t n, std::int16_t column,
                     std::int16_t row, std::int16_t* code);
  bool ChooseForPane(Kel_WP_CL* pane, bool nearBox);
  // A choose dialog in a sub-window that open makes (false: none) for the pane and form.
  bool RunChooser(std::int32_t& number, ChooseWait codes,
                  const std::function<bool(Kel_WP_CL*, Kel_MSK&)>& open);
  // The number of the chosen element (0 for none, the selection then back where it was).
  bool TakeChoice(std::int32_t& number, Kel_MSK* form, std::int16_t code, bool none,
                  std::int32_t before);
  // The index a form's field-id-1 fields show; a typed value is taken through Select.
  void TakeIndexField();

  std::uint8_t m_altForm = 0;
  std::int16_t m_listFocus = 1;
  std::int16_t m_detailFocus = 1;
  std::uint16_t m_listKeyMask = 0;
  std::int16_t m_view = 0;
  std::int16_t m_listForm = 0;
  std::int16_t m_detailForm = 0;
  std::int32_t m_indexField = 0;
  std::int32_t m_indexShown = 0;
};

#endif
