// The program's byte block: a growable buffer with content length, capacity and a read/write
// position at which every operation works, with number and date text; and its string kind.
#ifndef SERANTO_BASE_KEL_BLC_H
#define SERANTO_BASE_KEL_BLC_H

#include <windows.h>

#include <cstdint>

// Invariants: without a buffer position, length and capacity are 0; with one,
// 0 <= position <= length <= capacity - 1, so a terminating 0 always fits. Counts are kept
// in 32 bits; the room of one operation is not limited to 16 bits.
class Kel_BLC {
 public:
  Kel_BLC();
  Kel_BLC(const Kel_BLC& other);
  Kel_BLC& operator=(const Kel_BLC& other);
  virtual ~Kel_BLC();

  // Storage and state.
  bool Alloc(std::int32_t n);
  bool Resize(std::int32_t n);
  bool Reserve(std::int32_t n);
  bool AllocFilled(std::int32_t n, unsigned char c);
  void Clear() {
    m_len = 0;
    Seal();
    m_pos = 0;
    m_mark = -1;
  }
  std::int32_t Capacity() const { return m_cap; }
  std::int32_t Length() const { return m_len; }
  std::int32_t Pos() const { return m_pos; }
  std::int32_t Remaining() const { return m_len - m_pos; }
  std::int32_t Mark() const { return m_mark; }
  void SetMark(std::int32_t mark) { m_mark = mark; }

  // Raw access: the buffer as bytes (null without buffer) and as a C text ("" without
  // buffer; it ends at the first 0, at the latest right after the content).
  unsigned char* Data() { return m_buf; }
  const unsigned char* Data() const { return m_buf; }
  const char* Text() const;

  // Position and length.
  // The small position and length operations run for every field of every line read, and
  // stay inline.
  bool SetPos(std::int32_t n) {
    if (n > m_len) {
      m_pos = m_len;
      return false;
    }
    if (n < 0) {
      m_pos = 0;
      return false;
    }
    m_pos = n;
    return true;
  }
  bool Skip(std::int32_t n) {
    // Past the end is the end; the sum is never below the 32-bit range.
    const std::int64_t to = std::int64_t{m_pos} + n;
    return SetPos(to > m_len ? m_len + 1 : static_cast<std::int32_t>(to));
  }
  void SetPosEnd() { m_pos = m_len; }
  bool AtEnd() const { return m_pos >= m_len; }
  bool SetLen(std::int32_t n) {
    if (m_buf == nullptr) {
      m_cap = m_len = m_pos = 0;
      return false;
    }
    if (n >= m_cap) {
      m_len = m_cap - 1;
      Seal();
      return false;
    }
    if (n < 0) {
      m_len = 0;
      Seal();
      return false;
    }
    m_len = n;
    Seal();
    return true;
  }
  bool AddLen(std::int32_t n);
  bool EnsureLen(std::int32_t n);
  bool LimitLen(std::int32_t n);
  bool Truncate(std::int32_t n);
  bool SetLenFill(std::int32_t n, unsigned char c);
  bool SetLenGrow(std::int32_t n, bool zero);
  void ExtendLenToPos();
  bool PadToColumn(std::int32_t n);
  bool Terminate(unsigned char c = 0) {
    if (m_buf == nullptr || m_len >= m_cap) {
      return false;
    }
    m_buf[m_len] = c;
    return true;
  }

  // Character access.
  bool PeekChar(unsigned char& c) const;
  unsigned char PeekByte() const;
  bool GetChar(unsigned char& c);
  bool StoreChar(unsigned char c);
  bool PutChar(unsigned char c);
  bool PutChars(unsigned char c, std::int32_t n);
  unsigned char CharAt(std::int32_t i);

  // Find, match and cut.
  bool FindChar(unsigned char c);
  bool SkipPastChar(unsigned char c);
  bool CutAtChar(unsigned char c);
  bool MatchAtPos(const Kel_BLC* other) const;
  bool FindText(const Kel_BLC* other);
  bool FindTextC(const char* text);

  // Comparison; Compare gives -1, 0, 1, or 3 for a null other.
  std::int16_t Compare(const Kel_BLC* other) const;
  bool Equals(const Kel_BLC* other) const;
  bool EqualsNoCase(const Kel_BLC* other) const;
  bool EqualsNoCaseC(const char* text) const;

  // Copying into the block at its position. The other block is only read.
  bool AppendBlock(const Kel_BLC* other);
  bool Append(const Kel_BLC* other);
  bool AppendText(const char* text);
  bool CopyFrom(const Kel_BLC* other);
  bool Assign(const Kel_BLC* other);
  bool SetText(const char* text);
  bool SetTextNoNull(const char* text);
  bool AllocText(const char* text);
  bool WriteTextPart(const char* text, std::int32_t from, std::int32_t upto);
  bool WriteTextPartAlt(const char* text, std::int32_t from, std::int32_t upto);
  void PutFrom(const Kel_BLC* other, std::int32_t n);
  void PutAtColumn(const Kel_BLC* other, std::int32_t col, std::int32_t n);
  bool InsertBlock(const Kel_BLC* other);

  // Copying out of the block from its position. The New forms create a heap Kel_BLC_STR in
  // *dst when it is null; the caller owns it.
  bool ReadInto(Kel_BLC* other, std::int32_t n);
  bool ReadRest(Kel_BLC* other);
  bool CopyTo(Kel_BLC* other);
  bool ReadUntil(Kel_BLC* other, unsigned char c);
  bool ReadIntoNew(Kel_BLC** dst, std::int32_t n);
  bool ReadRestNew(Kel_BLC** dst);
  bool CopyToNew(Kel_BLC** dst);
  bool ReadUntilNew(Kel_BLC** dst, unsigned char c);
  bool ReadUntilText(char* buffer, unsigned char c, std::int32_t size);
  void ExtractTo(Kel_BLC* other, std::int32_t n);
  void ExtractField(Kel_BLC* other, std::int32_t pos, std::int32_t width);
  // The buffer must hold n + 1 bytes (n = 0 or beyond the length: the length).
  bool CopyOut(char* buffer, std::int32_t n) const;
  bool CopyOutAlt(char* buffer, std::int32_t n) const;

  // Editing in place.
  bool DeleteChars(std::int32_t n);
  std::int32_t InsertChars(unsigned char c, std::int32_t n);
  void ReplaceChar(unsigned char a, unsigned char b);
  void RemoveChar(unsigned char c);
  void RemoveBlanks();
  void TrimLeft();
  void TrimRight();
  void Trim();
  void ToUpper();
  bool AssignBaseName(const Kel_BLC* path);

  // Search and replace; C takes the text to find as a C text, CC both texts.
  bool DeleteText(const Kel_BLC* find);
  bool DeleteTextC(const char* find);
  bool ReplaceText(const Kel_BLC* find, const Kel_BLC* replacement);
  bool ReplaceTextC(const char* find, const Kel_BLC* replacement);
  bool ReplaceTextCC(const char* find, const char* replacement);
  bool ReplaceAll(const Kel_BLC* find, const Kel_BLC* replacement);
  bool ReplaceAllC(const char* find, const Kel_BLC* replacement);
  bool ReplaceAllCC(const char* find, const char* replacement);
  bool ReplaceByInt(const Kel_BLC* find, std::int32_t value, std::int32_t width,
                    unsigned char terminator, unsigned char pad);
  bool ReplaceByIntC(const char* find, std::int32_t value, std::int32_t width,
                     unsigned char terminator, unsigned char pad);

  // Reading numbers at the position; the position ends after what was read. Integers that
  // do not fit saturate at the type's limits.
  bool TryReadInt(std::int32_t& value);
  std::int32_t ReadInt();
  // n numbers as n ReadInt calls read them (0 for each one missing); the count found.
  std::int32_t ReadInts(std::int32_t* values, std::int32_t n);
  bool TryReadUInt(std::uint32_t& value);
  std::uint32_t ReadUInt();
  double ReadReal();
  std::uint32_t ReadHexAt(std::int32_t pos, std::int32_t n);

  // Writing integers and bytes at the position. A terminator of 0 writes nothing; a pad
  // below blank (as a signed byte) means blank.
  bool AppendIntPad(std::int32_t value, std::int32_t width, unsigned char terminator,
                    unsigned char pad);
  bool AppendInt(std::int32_t value, std::int32_t width = 0, unsigned char terminator = 0);
  bool AppendUInt(std::uint32_t value, std::int32_t width = 0, unsigned char terminator = 0,
                  unsigned char pad = ' ');
  bool Append2Digits(unsigned char byte, std::int32_t mode);
  bool AppendHexByte(unsigned char byte, std::int32_t mode);

  // Writing reals; width is masked to 0..31, decimals to 0..15, code to its low 3 bits:
  // 0 fixed, 1/6/7 scientific, 2 general, 3 significant, 4 engineering, 5 unit prefix.
  // Digits are cut, not rounded. NaN and infinities are written as "NaN", "Inf", "-Inf".
  bool AppendReal(double value, std::int32_t width, std::int32_t decimals, std::int32_t code,
                  unsigned char terminator = 0);
  bool AppendFixed(double value, std::int32_t width, std::int32_t decimals,
                   unsigned char terminator = 0);
  bool AppendScientific(double value, std::int32_t width, std::int32_t decimals,
                        unsigned char terminator = 0);
  bool AppendGeneral(double value, std::int32_t decimals, unsigned char terminator = 0);
  bool AppendSignificant(double value, std::int32_t width, std::int32_t digits,
                         unsigned char terminator = 0);
  bool AppendEngineering(double value, std::int32_t decimals, unsigned char terminator = 0);
  bool AppendPrefixed(double value, std::int32_t decimals, unsigned char terminator = 0);

  // Dates and times as dd.mm.yy hh:mm:ss; null time writes nothing and gives false.
  bool AppendDateTime(const SYSTEMTIME* time, unsigned char terminator = 0);
  bool AppendNow();
  bool AppendDate(const SYSTEMTIME* time, unsigned char terminator, bool twoDigitYear);
  bool AppendToday(bool twoDigitYear);
  bool AppendTime(const SYSTEMTIME* time, unsigned char terminator = 0);
  bool AppendTimeNow();

  // Aligned writing.
  bool AppendRightAligned(const Kel_BLC* other, std::int32_t width, unsigned char terminator = 0);
  bool AppendLeftAligned(const Kel_BLC* other, std::int32_t width, unsigned char terminator = 0);
  bool AlignRight(std::int32_t n);
  bool AlignLeft(std::int32_t n);

  // Fixed-width fields of a line.
  std::int32_t GetIntField(std::int32_t pos, std::int32_t width);
  std::uint32_t GetUIntField(std::int32_t pos, std::int32_t width);
  double GetRealField(std::int32_t pos, std::int32_t width);
  void ExtractFieldTrimmed(Kel_BLC* other, std::int32_t pos, std::int32_t width);
  void PutIntField(std::int32_t value, std::int32_t pos, std::int32_t width);
  void PutUIntField(std::uint32_t value, std::int32_t pos, std::int32_t width);
  void PutRealField(double value, std::int32_t pos, std::int32_t width, std::int32_t decimals,
                    std::int32_t code);
  void PutFixedField(double value, std::int32_t pos, std::int32_t width, std::int32_t decimals);
  bool AppendRange(double a, double b, const Kel_BLC* unit, std::int32_t width,
                   std::int32_t decimals, std::int32_t code);

 protected:
  // Copies n bytes from src to the position, growing as PutChars does; the length grows to
  // the position reached. src may lie inside this block's own buffer.
  bool PutBytes(const unsigned char* src, std::int32_t n);
  // Resize to at least `needed` bytes, by half the capacity at least.
  bool Grow(std::int64_t needed);
  // Alloc(n), with room for n content bytes and the terminator also beyond 65534.
  bool AllocFor(std::int32_t n);
  // Width blanks with the other block's first width bytes at their start or end.
  bool AppendField(const Kel_BLC* other, std::int32_t width, unsigned char terminator, bool right);
  // Cuts the content to n or fills it to n with blanks in front or behind.
  bool AlignTo(std::int32_t n, bool right);
  // Every change of the length writes the 0 after the content, so Text() never runs past
  // the buffer, whatever was left behind a shortened content.
  void Seal() {
    if (m_buf != nullptr) {
      m_buf[m_len] = 0;
    }
  }

  // A derived block's own room: every buffer of up to m_roomCap bytes is taken from it
  // instead of the heap. It is never copied with the block.
  void UseRoom(unsigned char* room, std::int32_t size) {
    m_room = room;
    m_roomCap = size;
  }

  std::int32_t m_mark = -1;
  std::int32_t m_pos = 0;
  std::int32_t m_len = 0;
  std::int32_t m_cap = 0;
  unsigned char* m_buf = nullptr;

 private:
  // A buffer of the size, from the room when it fits; and the buffer given back.
  unsigned char* Obtain(std::int32_t size);
  void Release();

  unsigned char* m_room = nullptr;
  std::int32_t m_roomCap = 0;
};

// The everyday string.
class Kel_BLC_STR : public Kel_BLC {
 public:
  Kel_BLC_STR();
  explicit Kel_BLC_STR(std::int32_t capacity);
  explicit Kel_BLC_STR(const char* text);
  Kel_BLC_STR(const Kel_BLC_STR& other) = default;
  Kel_BLC_STR& operator=(const Kel_BLC_STR& other) = default;
  ~Kel_BLC_STR() override;
};

// A string with room for N bytes of its own (the terminator included): contents that fit
// need no heap buffer; a longer one moves to the heap as any string's would.
template <std::int32_t N>
class Kel_BLC_STR_IN : public Kel_BLC_STR {
 public:
  Kel_BLC_STR_IN() { UseRoom(m_bytes, N); }
  Kel_BLC_STR_IN(const Kel_BLC_STR_IN&) = delete;
  Kel_BLC_STR_IN& operator=(const Kel_BLC_STR_IN&) = delete;
  ~Kel_BLC_STR_IN() override = default;

 private:
  unsigned char m_bytes[N];
};

#endif
