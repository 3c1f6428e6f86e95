// Form fields with a shared, reference-counted extension that may take over their faces,
// and the field kinds for string arrays and self-drawing elements; the byte-grid and name
// extensions with the name list they read.
#ifndef SERANTO_MODEL_KEL_BOX_H
#define SERANTO_MODEL_KEL_BOX_H

#include <cstdint>

#include "base/Kel_BLC.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_OLLI.h"

class Kel_BOX;

// The base of every extension does exactly what the plain field does.
class Kel_BEX {
 public:
  Kel_BEX() = default;
  Kel_BEX(const Kel_BEX&) = delete;
  Kel_BEX& operator=(const Kel_BEX&) = delete;
  virtual ~Kel_BEX();

  virtual bool WriteValueToLine(Kel_BOX* field, Kel_BLC* line, std::int16_t row);
  virtual void Draw(Kel_BOX* field, std::int16_t row, Kel_DC* dc, bool focus);
  virtual bool PrintToPage(Kel_BOX* field, std::int16_t columnOffset, std::int16_t rowOffset);
  virtual void FullRect(Kel_BOX* field, RECT* out);
  virtual std::int16_t HandleKey(Kel_BOX* field, std::int16_t column, std::int16_t row);
  virtual bool CursorPos(Kel_BOX* field, std::int16_t& column, std::int16_t& row);

  void AddRef() { ++m_refs; }
  // True when the caller is to delete the extension.
  bool Release();
  std::int16_t RefCount() const { return m_refs; }

 private:
  std::int16_t m_refs = 0;
};

class Kel_BOX : public Kel_BOX0 {
 public:
  Kel_BOX() = default;
  ~Kel_BOX() override;

  bool WriteValueToLine(Kel_BLC* line, std::int16_t row) override;
  std::int16_t HandleKey(std::int16_t column, std::int16_t row) override;
  void FullRect(RECT* out) override;
  bool PrintToPage(std::int16_t columnOffset, std::int16_t rowOffset) override;
  bool CursorPos(std::int16_t& column, std::int16_t& row) override;
  void Draw(std::int16_t row, Kel_DC* dc, bool focus) override;

  // The value into the line at its column, whatever the row.
  virtual bool WriteValueExt(Kel_BLC* line);
  // Blanks up to the field's end in the line, so that the next field starts after it.
  virtual bool PadLine(Kel_BLC* line, std::int16_t row);
  virtual bool PadLineTo(Kel_BLC* line) { return PadLine(line, 0); }

  // Takes a reference to the new extension before it lets go of the old one.
  bool SetExtension(Kel_BEX* extension);
  Kel_BEX* Extension() const { return m_extension; }
  bool MakeNameExtension();

  // The count is kept by the field itself, so a later form load cannot change it.
  bool BindStringArray(Kel_BLC_STR** array, std::int16_t count);
  Kel_BLC_STR* const* StringArray() const;
  std::int16_t StringCount() const { return m_stringCount; }

 private:
  void EnsureNameExtension();

  Kel_BEX* m_extension = nullptr;
  std::int16_t m_stringCount = 0;
};

// A string array, one string per row.
class Kel_BOX_TXT : public Kel_BOX {
 public:
  Kel_BOX_TXT();
  ~Kel_BOX_TXT() override;
  bool PrintToPage(std::int16_t columnOffset, std::int16_t rowOffset) override;
  void Draw(std::int16_t row, Kel_DC* dc, bool focus) override;
  // String i of the array cut to the value width; false past the field's own count, for a
  // binding of another kind and for a missing string.
  bool RowText(std::int16_t i, Kel_BLC* out) const;
};

// A bound list element draws itself.
class Kel_BOX_ELLI : public Kel_BOX {
 public:
  Kel_BOX_ELLI() = default;
  ~Kel_BOX_ELLI() override;
  bool SetElement(Kel_ELLI* element);
  void Draw(std::int16_t row, Kel_DC* dc, bool focus) override;
};

// A byte block as a grid of decimal cells.
class Kel_BEX_DUMP : public Kel_BEX {
 public:
  ~Kel_BEX_DUMP() override;
  void Draw(Kel_BOX* field, std::int16_t row, Kel_DC* dc, bool focus) override;
  bool PrintToPage(Kel_BOX* field, std::int16_t columnOffset, std::int16_t rowOffset) override;
  void FullRect(Kel_BOX* field, RECT* out) override;
  std::int16_t HandleKey(Kel_BOX* field, std::int16_t column, std::int16_t row) override;
  bool CursorPos(Kel_BOX* field, std::int16_t& column, std::int16_t& row) override;

 private:
  static bool Applies(const Kel_BOX* field);
  static std::int32_t CellsPerRow(const Kel_BOX* field);
  static std::int32_t CellWidth(const Kel_BOX* field);
};

class Kel_ELLI_NAME : public Kel_ELLI {
 public:
  ~Kel_ELLI_NAME() override;
  void Clear() override;
  Kel_BLC_STR& Name() { return m_name; }
  Kel_BLC_STR& Text() { return m_text; }

 private:
  Kel_BLC_STR m_name;
  Kel_BLC_STR m_text;
};

class Kel_OLLI_NAME : public Kel_OLLI {
 public:
  ~Kel_OLLI_NAME() override;
  Kel_ELLI* NewElement() override;
  // "11;n;Name;Text;" gives the entry numbered n + 1; any other line is refused.
  bool ReadNameLine(Kel_BLC* line);
};

// A number shown as the name of the entry numbered value + 1 of a name file.
class Kel_BEX_NAME : public Kel_BEX {
 public:
  ~Kel_BEX_NAME() override;
  bool WriteValueToLine(Kel_BOX* field, Kel_BLC* line, std::int16_t row) override;
  void Draw(Kel_BOX* field, std::int16_t row, Kel_DC* dc, bool focus) override;

  // The name file is the field's unit text, read from the line given by its decimals.
  bool ReadNames(Kel_BOX* field);
  Kel_ELLI_NAME* EntryFor(Kel_BOX* field);
  Kel_OLLI_NAME& Names() { return m_names; }

 private:
  Kel_OLLI_NAME m_names;
};

#endif
