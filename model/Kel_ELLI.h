// Element bases: the root object, the list element with kind, flags, number and sort key,
// and the element that binds its own fields to form fields by class id and field id.
#ifndef SERANTO_MODEL_KEL_ELLI_H
#define SERANTO_MODEL_KEL_ELLI_H

#include <cstdint>

class Kel_BOX0;
class Kel_DC;
class Kel_OLLI;

class Kel_BAS {
 public:
  virtual ~Kel_BAS();
  // Draws the object's one-line list text; the root draws nothing.
  virtual void DrawLine(Kel_BOX0* lineField, std::int16_t row, Kel_DC* surface, std::int32_t spare);
  virtual bool CopyFrom(const Kel_BAS* other);
};

class Kel_ELLI : public Kel_BAS {
 public:
  static constexpr std::uint8_t kFlagNew = 0x01;
  static constexpr std::uint8_t kFlagSelected = 0x10;
  static constexpr std::uint8_t kFlagUnresolved = 0x20;
  static constexpr std::uint8_t kFlagMarked = 0x40;
  static constexpr std::uint8_t kFlagLocked = 0x80;
  static constexpr std::int16_t kClassId = 500;

  Kel_ELLI() = default;
  ~Kel_ELLI() override;

  // An exact twin, number included; a source that is no element counts as none.
  bool CopyFrom(const Kel_BAS* other) override;

  virtual std::int16_t ClassId() const;
  virtual bool AcceptsId(std::int16_t id) const;
  virtual std::int16_t AltClassId() const;
  virtual void SetKind(std::int16_t kind);
  virtual std::int16_t GetKind() const;
  virtual void InitNew();
  virtual void Clear();
  // Takes the data but keeps the element's own number (and its flags unless it has none).
  virtual bool AssignFrom(const Kel_ELLI* other);
  virtual void Renumber(std::int32_t offset, std::int32_t spare);
  virtual void Reset();
  virtual std::int16_t Init();
  virtual bool SortsAfter(const Kel_ELLI* other) const;
  // The element's first data word, which list panes show for a field; 0 for a plain element.
  virtual std::int32_t DataWord() const;

  // True when id < 1, the element's class id < 1, or both are equal.
  bool AcceptsClassId(std::int16_t id) const;

  std::int32_t GetNumber() const { return m_number; }
  void SetNumber(std::int32_t n) { m_number = n; }
  std::int32_t GetSortKey() const { return m_sortKey; }
  void SetSortKey(std::int32_t k) { m_sortKey = k; }
  std::uint8_t GetFlags() const { return m_flags; }
  void SetFlags(std::uint8_t f) { m_flags = f; }
  // Bit n of the flag byte; n <= 0 means bit 0.
  bool TestFlag(std::int16_t n) const;

  bool IsSelected() const { return (m_flags & kFlagSelected) != 0; }
  void SetSelected() { m_flags |= kFlagSelected; }
  void ClearSelected() { m_flags &= static_cast<std::uint8_t>(~kFlagSelected); }
  bool IsUnresolved() const { return (m_flags & kFlagUnresolved) != 0; }
  void MarkUnresolved() { m_flags |= kFlagUnresolved; }
  void ClearUnresolved() { m_flags &= static_cast<std::uint8_t>(~kFlagUnresolved); }
  bool IsMarked() const { return (m_flags & kFlagMarked) != 0; }
  void SetMarked() { m_flags |= kFlagMarked; }
  void ClearMarked() { m_flags &= static_cast<std::uint8_t>(~kFlagMarked); }
  bool IsLocked() const { return (m_flags & kFlagLocked) != 0; }
  void SetLocked() { m_flags |= kFlagLocked; }
  void ClearLocked() { m_flags &= static_cast<std::uint8_t>(~kFlagLocked); }

  // A marked element is never found by number, and no element has a number below 1.
  bool HasNumber(std::int32_t n) const { return n >= 1 && !IsMarked() && m_number == n; }

 protected:
  std::int16_t m_kind = 0;
  std::uint8_t m_flags = kFlagNew;
  std::int32_t m_number = 0;
  std::int32_t m_sortKey = 0;
};

class Kel_ELE : public Kel_ELLI {
 public:
  // Field ids that every element answers.
  static constexpr std::int16_t kFieldSelf = 9;
  static constexpr std::int16_t kFieldFlags = 10;
  static constexpr std::int16_t kFieldKind = 11;
  static constexpr std::int16_t kFieldNumber = 12;
  static constexpr std::int16_t kFieldSortKey = 13;

  Kel_ELE() = default;
  ~Kel_ELE() override;

  // Binds one of the element's fields to a form field; id < 1 takes the field's own id.
  // Derived classes test their own ids first and hand the others down.
  virtual bool BindBox(Kel_BOX0* field, std::int16_t fieldId);
  // Draws the element at a cell of a graphic view; the width used.
  virtual std::int16_t DrawAt(std::int16_t x, std::int16_t y, Kel_DC* surface, bool highlight,
                              std::int32_t spare);
  virtual void AfterBindBox(Kel_BOX0* field);
  virtual std::int16_t PrintAt(std::int16_t column, std::int16_t row, std::int32_t mode,
                               std::int32_t spare);
  // Appends a new field to the form (a list of fields) and makes it show this element.
  virtual bool BindIntoBox(std::int16_t column, std::int16_t row, Kel_OLLI* form,
                           std::uint16_t graphicKind);
  virtual std::int16_t AddBox(std::int16_t& column, std::int16_t& row, Kel_OLLI* form,
                              std::int32_t spare, std::uint16_t graphicKind);

  // BindBox (field, 0) then AfterBindBox for every field of the form; the field count.
  std::int32_t BindMask(Kel_OLLI* form, std::int32_t spare);
  std::int32_t BindMaskDefault(Kel_OLLI* form) { return BindMask(form, 0); }
};

#endif
