// A form field: an element with a format record, bound to one program variable by a
// data-type code; turns the value into text and back by display type, checks ranges,
// decides about the input focus and reads and writes its form lines.
#ifndef SERANTO_MODEL_KEL_BOX0_H
#define SERANTO_MODEL_KEL_BOX0_H

#include <windows.h>

#include <cstdint>
#include <type_traits>

#include "base/Kel_BLC.h"
#include "model/Kel_ELLI.h"
#include "model/Kel_MASKE.h"

class Kel_BIG;
class Kel_DC;
class Kel_DF0;
class Kel_ER;

class Kel_BOX0 : public Kel_ELLI {
 public:
  // Data-type codes: what the bound pointer points to.
  static constexpr std::uint8_t kDataNone = 0;
  static constexpr std::uint8_t kDataString = 1;
  static constexpr std::uint8_t kDataBlock = 4;
  static constexpr std::uint8_t kDataShort = 12;
  static constexpr std::uint8_t kDataLong = 13;
  static constexpr std::uint8_t kDataByte = 14;
  static constexpr std::uint8_t kDataUShort = 18;
  static constexpr std::uint8_t kDataULong = 19;
  static constexpr std::uint8_t kDataDouble = 20;
  static constexpr std::uint8_t kDataBitByte = 23;
  static constexpr std::uint8_t kDataTime = 26;
  static constexpr std::uint8_t kDataCaption = 27;
  static constexpr std::uint8_t kDataStringArray = 32;
  static constexpr std::uint8_t kDataObject = 33;
  static constexpr std::uint8_t kDataElement = 35;

  // Display types (the format's type word & 0x3F, integer kinds read as 15).
  static constexpr std::int16_t kShowText = 1;
  static constexpr std::int16_t kShowStatic = 3;
  static constexpr std::int16_t kShowBlockByte = 4;
  static constexpr std::int16_t kShowHidden = 6;
  static constexpr std::int16_t kShowChar = 7;
  static constexpr std::int16_t kShowInt = 15;
  static constexpr std::int16_t kShowReal = 20;
  static constexpr std::int16_t kShowBit = 23;
  static constexpr std::int16_t kShowBitField = 24;
  static constexpr std::int16_t kShowDateTime = 26;
  static constexpr std::int16_t kShowCaption = 27;
  static constexpr std::int16_t kShowGraphic = 28;
  static constexpr std::int16_t kShowBitRange = 29;
  static constexpr std::int16_t kShowOption = 30;
  static constexpr std::int16_t kShowTextOrReal = 31;
  static constexpr std::int16_t kShowStringArray = 32;
  static constexpr std::int16_t kShowReference = 33;
  static constexpr std::int16_t kShowPageHeader = 34;
  static constexpr std::int16_t kShowElement = 35;
  static constexpr std::int16_t kShowName = 36;
  static constexpr std::int16_t kShowOptionMark = 37;
  static constexpr std::int16_t kShowOptionMarkAlt = 38;

  // Access bits of the format.
  static constexpr std::int16_t kAccessNoInput = 0x01;
  static constexpr std::int16_t kAccessReadOnly = 0x02;
  static constexpr std::int16_t kAccessOwnLook = 0x04;
  static constexpr std::int16_t kAccessOnlyUnbound = 0x08;
  static constexpr std::int16_t kAccessByGroup = 0x20;
  // The access bits that decide about input, and about drawing (which adds the highlight).
  static constexpr std::int16_t kAccessRuleInput = 0x2A;
  static constexpr std::int16_t kAccessRuleDraw = 0x3A;

  // What the access bits do to a field against a group mask.
  struct AccessEffect {
    bool blocked = false;  // no input, and not drawn
    bool highlight = false;
  };

  // The type a data-type code binds, for the operations that differ only by it.
  template <typename T>
  struct DataTag {
    using Type = T;
  };
  // fn(DataTag<T>{}) for the code's type; false for a code that binds no known type. Strings
  // and blocks are Kel_BLC, bytes and bit bytes std::uint8_t.
  template <typename Fn>
  static bool WithDataType(std::uint8_t code, Fn&& fn);
  // The types of variable a field can create and own (BindNew); it never owns a byte.
  template <typename T>
  static constexpr bool kOwnableType = !std::is_same_v<T, std::uint8_t> &&
                                       !std::is_same_v<T, Kel_ER> && !std::is_same_v<T, Kel_ELLI>;

  // The marker whose click toggles a bit field's bit or chooses an option (caption "A").
  static constexpr std::int16_t kMarkerToggle = 2;

  static constexpr unsigned char kBullet = 149;
  static constexpr char kHiddenInLine = '*';

  // Resolves text-table references in label and unit texts; none until the text table
  // plugs itself in.
  using TextResolver = void (*)(Kel_BLC* text);
  static TextResolver SetTextResolver(TextResolver resolver);

  Kel_BOX0();
  ~Kel_BOX0() override;

  // Copies format, binding and the editable flag; the copy never owns the data.
  bool CopyFrom(const Kel_BAS* other) override;
  void Clear() override;

  // Faces of the field on text lines, the screen, reports and clicks. The text-line writers
  // never give a hidden text in clear; the screen and report faces come with the drawing.
  virtual bool WriteValueToLine(Kel_BLC* line, std::int16_t row);
  virtual bool WriteTextAtValue(Kel_BLC* text, Kel_BLC* line, std::int16_t row);
  bool WriteValueToLineAll(Kel_BLC* line) { return WriteValueToLine(line, 0); }
  bool WriteLabelToLine(Kel_BLC* line) const;
  bool WriteUnitToLine(Kel_BLC* line) const;
  // KEY_HIT_LABEL, KEY_HIT_VALUE, KEY_HIT_UNIT, KEY_MARKER_BASE + n marker n, 0 nothing.
  virtual std::int16_t HitTest(std::int16_t column, std::int16_t row);
  // The hit code; the toggle marker also toggles a bit field's bit or chooses an option.
  virtual std::int16_t HandleKey(std::int16_t column, std::int16_t row);
  // HandleKey with label and unit hits answered as none.
  std::int16_t FormHit(std::int16_t column, std::int16_t row);
  // Grows the rectangle by the field's full rectangle.
  void ExtendRect(RECT* inout, const RECT& own);
  void ExtendRect(RECT* inout);
  virtual void ValueRect(RECT* out);
  virtual void FullRect(RECT* out);
  virtual bool PrintToPage(std::int16_t columnOffset, std::int16_t rowOffset);
  virtual bool CursorPos(std::int16_t& column, std::int16_t& row);
  virtual void Draw(std::int16_t row, Kel_DC* dc, bool focus);
  virtual void DrawValueLeft(Kel_BLC* text, std::int16_t row, Kel_DC* dc, bool focus);
  virtual void DrawValueRight(Kel_BLC* text, std::int16_t row, Kel_DC* dc, bool focus);
  virtual void DrawCheckMark(std::int16_t row, Kel_DC* dc, bool focus);
  virtual void DrawLabelUnit(std::int16_t row, Kel_DC* dc);
  virtual void DrawTextObject(std::int16_t row, Kel_DC* dc);
  virtual void DrawLabelFrame(std::int16_t row, Kel_DC* dc);
  // Two characters: a blank and the marker's letter.
  virtual void MarkerCaption(std::int16_t bit, Kel_BLC* out);
  virtual void DrawGraphic(std::int16_t row, Kel_DC* dc);
  virtual void DrawViaElement(std::int16_t row, Kel_DC* dc, bool focus);
  virtual void DrawRawText(std::int16_t row, Kel_DC* dc);
  // The field's cells as a frame: the whole field, the value cells, the marker cells.
  void DrawBackground(Kel_DC* dc);
  // The current field of a list pane, framed by a thick pen.
  void DrawInputFrame(Kel_DC* dc);

  // Column headers from a row form: the field becomes a static text of its label or of its
  // unit text, or is only moved, dx columns right and into the row.
  void MakeLabelText(std::int16_t dx, std::int16_t row);
  void MakeUnitText(std::int16_t dx, std::int16_t row);
  void MoveToRow(std::int16_t dx, std::int16_t row);

  // Geometry on the character grid.
  std::int16_t LabelWidth() const { return m_format.LabelWidth(); }
  std::int16_t GetLeftEdge() const;
  std::int16_t GetRightEdge() const;
  // The cell for a pop-up next to the field; a column or row <= 0 is taken from the field.
  void PopupPosition(std::int16_t& column, std::int16_t& row) const;

  Kel_MASKE& Format() { return m_format; }
  const Kel_MASKE& Format() const { return m_format; }
  bool SetFormat(const Kel_MASKE* record);
  void CopyBinding(const Kel_BOX0* other);
  std::int16_t GetFieldId() const { return m_format.fieldId; }
  void SetFieldId(std::int16_t id) { m_format.fieldId = id; }
  std::int16_t GetRow() const { return m_format.row; }
  void SetRow(std::int16_t row) { m_format.row = row; }
  std::int16_t DisplayType() const { return m_format.DisplayType(); }
  std::uint8_t DataType() const { return m_dataType; }
  void* Bound() const { return m_bound; }
  bool IsBound() const { return m_bound != nullptr; }
  bool OwnsData() const { return IsMarked(); }
  bool IsHighlighted() const { return m_highlight; }
  void SetHighlight(bool on) { m_highlight = on; }
  bool IsInputBlocked() const { return m_inputBlocked; }
  void SetInputBlocked(bool on) { m_inputBlocked = on; }
  bool IsEditable() const { return m_editable; }

  // What the owner of a bound text lets be typed into it (a file line that a separator or a
  // line break would split); the rule goes with the binding.
  using TextRule = bool (*)(const Kel_BLC* text);
  void SetTextRule(TextRule rule) { m_textRule = rule; }
  bool TakesText(const Kel_BLC* text) const { return m_textRule == nullptr || m_textRule(text); }

  bool BindString(Kel_BLC* s);
  bool BindBlock(Kel_BLC* b);
  bool BindShort(std::int16_t* v);
  bool BindLong(std::int32_t* v);
  bool BindByte(std::uint8_t* v);
  bool BindUShort(std::uint16_t* v);
  bool BindULong(std::uint32_t* v);
  bool BindDouble(double* v);
  bool BindBitByte(std::uint8_t* v);
  bool BindTime(SYSTEMTIME* t);
  bool BindCaption(Kel_BIG* caption);
  bool BindObject(Kel_ER* reference);
  bool BindElement(Kel_ELLI* element);
  // Makes an empty string through the pointer when it holds none and create is set; the
  // caller owns it.
  bool BindOrMakeString(Kel_BLC_STR** s, bool create);
  void Unbind();
  // A variable of the code, owned by the field.
  bool BindNew(std::uint8_t code);

  bool GetInt(std::int32_t& out) const;
  bool SetInt(std::int32_t value);
  bool FormatValue(Kel_BLC* block);
  bool ParseValue(Kel_BLC* text);
  // The value text as it may be shown: a hidden text with every character replaced.
  bool FormatShownValue(Kel_BLC* block, char mask);
  bool GetFieldBits(std::int32_t& value) const;
  bool PutFieldBits(std::int32_t fieldValue, std::int32_t& value) const;
  bool ResetValue();

  // 0 inside the range, 1 below min, 2 above max (the text then holds the bound).
  std::int16_t CheckRange(Kel_BLC* text);
  bool RangeText(Kel_BLC* block);

  void SetLabelText(const char* text);
  void SetUnitText(const char* text);
  void SetLabelFit(const char* text);
  void SetUnitTextFit(const char* text);
  void SetUnitTextPlus(const char* text, std::int16_t n);
  bool SetBlankUnit(std::int16_t n);
  void DeleteLabelText();
  void DeleteUnitText();

  bool ApplyNumberFormatBy(const Kel_DF0* format, std::int16_t mode);
  bool ApplyNumberFormat(const Kel_DF0* format) { return ApplyNumberFormatBy(format, 0); }

  void SetEditable(bool flag);
  void UpdateInputBlock(std::int32_t groupMask);
  // The access bits under rule (kAccessRuleInput or kAccessRuleDraw) against the group mask.
  AccessEffect Access(std::int16_t rule, std::int32_t groupMask) const;
  bool CanTakeFocus(bool mode, bool unblock);

  bool ReadLayout(Kel_BLC* block);
  bool ReadTexts(Kel_BLC* block) { return m_format.ReadTexts(block); }
  bool ReadUnitRest(Kel_BLC* block);
  bool ReadFormatText(Kel_BLC* block) { return m_format.ReadText(block); }
  void UpgradeFormat() { m_format.Upgrade(); }
  bool WriteFormatLine(Kel_BLC* block) const;

 protected:
  // The row to draw on (0 = the field's own); false when the field is not drawn there.
  bool DrawnRow(Kel_DC* dc, std::int16_t& row) const;
  void DrawValueText(Kel_BLC* text, std::int16_t row, Kel_DC* dc, bool focus, bool right);
  // The integer view as a 64-bit value, so that unsigned 32-bit data keeps its sign.
  bool GetWide(std::int64_t& out) const;
  bool FormatReal(double v, Kel_BLC* block) const;
  bool OptionRange(std::int32_t& first, std::int32_t& count) const;
  bool BitRange(std::int32_t& first, std::int32_t& count) const;
  bool FormatOption(Kel_BLC* block) const;
  bool ParseOption();
  bool BlockByteIndex(Kel_BLC*& b, std::int32_t& index) const;
  void SetText(Kel_BLC_STR*& slot, const char* text);
  bool Bind(std::uint8_t code, void* p);
  void DeleteOwned();

  Kel_MASKE m_format;
  std::uint8_t m_dataType = kDataNone;
  void* m_bound = nullptr;
  TextRule m_textRule = nullptr;
  bool m_highlight = false;
  bool m_inputBlocked = false;
  bool m_editable = false;
};

template <typename Fn>
bool Kel_BOX0::WithDataType(std::uint8_t code, Fn&& fn) {
  switch (code) {
    case kDataString:
    case kDataBlock:
      return fn(DataTag<Kel_BLC>{});
    case kDataShort:
      return fn(DataTag<std::int16_t>{});
    case kDataLong:
      return fn(DataTag<std::int32_t>{});
    case kDataByte:
    case kDataBitByte:
      return fn(DataTag<std::uint8_t>{});
    case kDataUShort:
      return fn(DataTag<std::uint16_t>{});
    case kDataULong:
      return fn(DataTag<std::uint32_t>{});
    case kDataDouble:
      return fn(DataTag<double>{});
    case kDataTime:
      return fn(DataTag<SYSTEMTIME>{});
    case kDataCaption:
      return fn(DataTag<Kel_BIG>{});
    case kDataObject:
      return fn(DataTag<Kel_ER>{});
    case kDataElement:
      return fn(DataTag<Kel_ELLI>{});
    default:
      return false;
  }
}

#endif
