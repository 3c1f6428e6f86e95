// The form: a list of form fields read from a numbered section of a table file, bound to
// program variables, walked with the keyboard and the mouse, written into text lines.
#ifndef SERANTO_MODEL_KEL_MSK_H
#define SERANTO_MODEL_KEL_MSK_H

#include <windows.h>

#include <cstdint>

#include "model/Kel_OLLI.h"

class Kel_BEX;
class Kel_BLC;
class Kel_BLC_ASC;
class Kel_BLC_STR;
class Kel_BOX;
class Kel_BOX0;
class Kel_DC;
class Kel_FILE;

class Kel_MSK : public Kel_OLLI {
 public:
  // Indices of fields addressed by position stay below this bound.
  static constexpr std::int32_t kMaxIndex = 999;
  // Types 26 at or above this index append a field instead.
  static constexpr std::int32_t kAppendIndex = 99;
  static constexpr std::int16_t kFallbackSection = 82;

  Kel_MSK();
  ~Kel_MSK() override;

  Kel_ELLI* NewElement() override;

  // Loading: true only when the section was read; otherwise the fallback form is read into
  // this form and the result is false.
  bool Load(const char* fileName, std::int16_t n);
  bool LoadFrom(Kel_FILE* file, std::int16_t n);
  std::int16_t ReadSection(Kel_FILE* file, std::int16_t n);
  std::int16_t ReadSectionText(Kel_BLC_ASC* text, std::int16_t n);
  bool ParseFormLine(Kel_BLC* line);

  // Building.
  Kel_BOX* AppendBox();
  Kel_BOX* AddTextBox(const char* text, std::int16_t column, std::int16_t row, std::int16_t font,
                      std::int16_t textColor, std::int16_t background);
  bool AddValueBox(const char* text, std::int16_t column, std::int16_t row, std::int16_t background,
                   std::int16_t textColor, std::int16_t font);
  bool AppendBoxesShifted(Kel_MSK* source, std::int16_t dx, std::int16_t dy);
  bool AppendBoxesOf(Kel_MSK* source) { return AppendBoxesShifted(source, 0, 0); }
  // As AppendBoxesShifted, but each copy holds its own copy of the bound value, so that
  // it outlives the variables of the source (the report writer's document list).
  bool AppendBoxesFrozen(Kel_MSK* source, std::int16_t dx, std::int16_t dy);
  void MoveToLine(std::int16_t row);
  void MakeLabelRow(std::int16_t dx, std::int16_t row);
  void MakeUnitRow(std::int16_t dx, std::int16_t row);
  void MoveToRow(std::int16_t dx, std::int16_t row);

  // Binding.
  bool FindNextFieldId(std::int16_t id);
  bool BindStringById(std::int16_t id, Kel_BLC* string);
  std::int32_t BindShortById(std::int16_t* variable, std::int16_t id);
  bool BindLongByKeys(std::int32_t* variable, std::int16_t classId, std::int16_t subElement,
                      std::int16_t fieldId);
  void BindOnlyValueField(const Kel_BOX0* source);
  void UnbindRow(std::int16_t row);
  void UnbindAll() { UnbindRow(0); }
  void UpdateEditable(std::int16_t fieldId);
  std::int16_t AttachExtension(Kel_BEX* extension, std::int16_t fieldId);

  // Focus.
  Kel_BOX* SelectedBox();
  bool NextFocusable();
  Kel_BOX* SelectNextFocusable();
  Kel_BOX* SelectPrevFocusable();
  Kel_BOX* FocusSelectedOrNext();
  bool SelectFocusable(std::int32_t i);

  // Mouse.
  std::int16_t HitTest(std::int16_t column, std::int16_t row);
  std::int16_t ClickFirst(std::int16_t column, std::int16_t row);

  // Extent and drawing.
  bool GetExtent(RECT* out);
  // Clears the field's highlight and block and applies its access bits against the group
  // mask; false when the field is not to be drawn.
  bool PrepareForDraw(Kel_BOX0* field);
  void DrawBoxes(std::int16_t row, Kel_DC* dc, bool focus);
  // The surface's columns and rows set to the form's extent.
  void FitDc(Kel_DC* dc);
  void Draw(Kel_DC* dc) { DrawRange(dc, 0, 0); }
  // Fields in the row range (0 = open), by their access bits, backgrounds first.
  void DrawRange(Kel_DC* dc, std::int16_t fromRow, std::int16_t toRow);
  void DrawAll(Kel_DC* dc);
  // One page of a report document: page marks begin new pages and shift the rows after them.
  void DrawPage(Kel_DC* dc, bool frames);
  // The form onto the report below its current line, on a new page when it does not fit.
  void PrintToReport();

  // Text lines.
  void WriteRowText(Kel_BLC* line, std::int16_t fromRow, std::int16_t toRow);
  void WriteLabelsToLine(Kel_BLC* line, std::int16_t fromRow, std::int16_t toRow);

  bool FocusMode() const { return m_focusMode != 0; }
  void SetFocusMode(bool on) { m_focusMode = on ? 1 : 0; }
  std::int32_t GroupMask() const { return m_groupMask; }
  void SetGroupMask(std::int32_t mask) { m_groupMask = mask; }

 private:
  Kel_BOX* BoxAt(std::int32_t i);
  Kel_BOX* FieldAt(std::int32_t k);
  Kel_BOX* FieldNumbered(std::int32_t k);
  // The field a form line's k addresses by the line type's addressing.
  Kel_BOX* AddressedField(std::uint8_t addressing, std::int32_t k);
  bool InRows(const Kel_BOX0* field, std::int16_t fromRow, std::int16_t toRow) const;
  bool AppendCopies(Kel_MSK* source, std::int16_t dx, std::int16_t dy, bool freeze);
  void ReadFallback();

  std::uint8_t m_focusMode = 0;
  std::int32_t m_groupMask = 0;
  std::int16_t m_firstLineType = 20;
};

#endif
