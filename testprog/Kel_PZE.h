// The row base of every test-program table: the common fields, the list line and caption
// texts, the state word with its accumulated copy, and the row's record and text lines.
#ifndef SERANTO_TESTPROG_KEL_PZE_H
#define SERANTO_TESTPROG_KEL_PZE_H

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <typeinfo>

#include "base/Kel_BLC.h"
#include "model/Kel_ELLI.h"

class Kel_BLC_ASC;
class Kel_BLC_PZ;
class Kel_BOX0;
class Kel_DC;
class Kel_OLLI;

class Kel_PZE : public Kel_ELE {
 public:
  static constexpr std::int16_t kClassId = 501;
  // Field ids of the common fields.
  static constexpr std::int16_t kFieldAccumulated = 14;
  static constexpr std::int16_t kFieldUsage = 15;
  static constexpr std::int16_t kFieldGroup = 16;
  static constexpr std::int16_t kFieldName = 17;
  static constexpr std::int16_t kFieldText = 18;
  // Longest name and text: with every number at its widest, a row line of both still fits
  // the 255 characters the writers build and the line reader gives back whole.
  static constexpr std::int32_t kNameMax = 40;
  static constexpr std::int32_t kTextMax = 136;
  // Row lines of both forms are built in strings of this room.
  static constexpr std::int32_t kLineRoom = 255;
  // The name a freshly appended row carries.
  static constexpr const char* kNewName = " new ";

  Kel_PZE();
  ~Kel_PZE() override;
  Kel_PZE(const Kel_PZE&) = delete;
  Kel_PZE& operator=(const Kel_PZE&) = delete;

  // Element slots.
  void DrawLine(Kel_BOX0* view, std::int16_t line, Kel_DC* surface, std::int32_t spare) override;
  bool CopyFrom(const Kel_BAS* other) override;
  std::int16_t ClassId() const override;
  std::int16_t AltClassId() const override;
  // ORs the state into the accumulated state and gives the latter's low byte.
  std::int16_t GetKind() const override;
  void InitNew() override;
  // The row's own fields; state, flags, number and sort key stay.
  void Clear() override;
  bool BindBox(Kel_BOX0* field, std::int16_t fieldId) override;
  std::int16_t AddBox(std::int16_t& column, std::int16_t& row, Kel_OLLI* form, std::int32_t spare,
                      std::uint16_t boxKind) override;

  // Record lines and text lines.
  virtual std::int16_t ReadRecord(Kel_BLC_PZ* stream);
  virtual std::int16_t ReadExtraRecord(Kel_BLC_PZ* stream);
  virtual bool WriteRecords(Kel_BLC_PZ* stream);
  virtual std::int16_t TableNumber() const;
  virtual bool FormatListLine(Kel_BLC* text);
  virtual bool WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                              bool strict);
  virtual void ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                            Kel_BLC* line);
  virtual bool ReadFromStream(Kel_BLC_PZ* stream);

  bool IsInUse(bool strict) const;

  // Names never hold ';' or a byte the line reader drops or expands (CR, LF, TAB, ...);
  // texts may hold ';'. A refused text leaves the row unchanged and gives false; a longer
  // one is cut to its maximum. Without a text the string goes (or an empty one is made
  // when the row has none).
  bool SetName(const Kel_BLC* text);
  bool SetNameText(const char* text);
  bool SetText(const Kel_BLC* text);
  bool SetTextText(const char* text);
  static bool IsNameAcceptable(const Kel_BLC* text);
  static bool IsTextAcceptable(const Kel_BLC* text);
  // Whether a text typed into field id 17 or 18 may be taken; other ids take anything.
  static bool AcceptsFieldText(std::int16_t fieldId, const Kel_BLC* text);
  // Name and text as the line writers need them: acceptable and within their maximum.
  bool FieldsFitLine() const;

  bool AppendName(Kel_BLC* text) const;
  bool AppendText(Kel_BLC* text) const;
  bool FormatCaption(Kel_BLC* text) const;
  void DrawRefCaption(const Kel_PZE* row, const Kel_BOX0* box, Kel_DC* surface) const;
  char StateMark() const;
  char RunStateLetter() const;
  bool HasAccumulatedMark() const;

  std::int16_t State() const { return m_kind; }
  std::int16_t Accumulated() const { return m_accumulated; }
  void SetAccumulated(std::int16_t v) { m_accumulated = v; }
  std::int16_t Usage() const { return m_usage; }
  void SetUsage(std::int16_t v) { m_usage = v; }
  std::int16_t Group() const { return m_group; }
  void SetGroup(std::int16_t v) { m_group = v; }
  std::int16_t Further() const { return m_further; }
  void SetFurther(std::int16_t v) { m_further = v; }
  // Null when the row has no such string.
  const Kel_BLC_STR* Name() const { return m_name; }
  const Kel_BLC_STR* Text() const { return m_text; }
  bool NameIs(const char* text) const;
  // Moves the other row's name and text into this row where it has none: what CopyFrom
  // followed by the other's Clear would leave, without copying.
  void TakeStringsOf(Kel_PZE* other);

 protected:
  // Common ids end below this one; the families number their own fields from it.
  static constexpr std::int16_t kFirstFamilyField = 20;
  // The opening of a family's BindBox: no field binds nothing, an id below 1 becomes the
  // field's own, and the common ids go to this row base. A value when that settles the call.
  std::optional<bool> BindCommonBox(Kel_BOX0* field, std::int16_t& fieldId);

  // The numbers of a row line, each followed by a blank, then name, ';' and text; and the
  // reverse of the part after the numbers.
  void AppendFields(Kel_BLC* line, std::initializer_list<std::int32_t> numbers) const;
  void ReadNameAndText(Kel_BLC* line);
  // Prepares a line string for a row line: empty, with the room of one.
  static bool StartLine(Kel_BLC_STR& line);
  bool TakeString(Kel_BLC_STR*& slot, const Kel_BLC* text, std::int32_t max, bool name);
  bool TakeBytes(Kel_BLC_STR*& slot, const unsigned char* p, std::int32_t n, std::int32_t max,
                 bool name);
  // TakeBytes for bytes already found to read back.
  bool TakeCheckedBytes(Kel_BLC_STR*& slot, const unsigned char* p, std::int32_t n,
                        std::int32_t max);
  // The name's or the text's string, made when the row has none (null without memory).
  Kel_BLC_STR* EnsureString(Kel_BLC_STR*& slot);

  mutable std::int16_t m_accumulated = 0;
  std::int16_t m_usage = 0;
  std::int16_t m_group = 0;
  Kel_BLC_STR* m_name = nullptr;
  Kel_BLC_STR* m_text = nullptr;
  std::int16_t m_further = 0;

 private:
  // Releases the string: one of the row's own is kept for the next name or text, one made
  // elsewhere (a field binding a missing string) is deleted.
  void DropString(Kel_BLC_STR*& slot);
  // Puts the bytes, already checked, into the string.
  static bool StoreBytes(Kel_BLC_STR* slot, const unsigned char* p, std::int32_t n);

  // The row's own name and text strings, which the slots point at while in use: a row then
  // needs no string objects of its own on the heap, and with room for a short name and text
  // inside the row, no buffers for most rows either; a row that is cleared and read again
  // and again, as a reader's probe row is, allocates nothing. The content of a store the
  // slot does not point at is no part of the row's state.
  Kel_BLC_STR_IN<16> m_nameStore;
  Kel_BLC_STR_IN<64> m_textStore;
};

// A dynamic_cast for the elements of one list, which are mostly of one class: a class once
// cast is known again by its type alone, without a search of the class tree per element.
template <class Row>
class Kel_RowCast {
 public:
  Kel_RowCast() = default;
  // Knowing the class of a row at hand from the start.
  explicit Kel_RowCast(const Row* like) : m_known(like != nullptr ? &typeid(*like) : nullptr) {}

  Row* operator()(Kel_ELLI* e) {
    if (e == nullptr) {
      return nullptr;
    }
    if (m_known != nullptr && typeid(*e) == *m_known) {
      return static_cast<Row*>(e);
    }
    Row* row = dynamic_cast<Row*>(e);
    if (row != nullptr) {
      m_known = &typeid(*e);
    }
    return row;
  }

 private:
  const std::type_info* m_known = nullptr;
};

#endif
