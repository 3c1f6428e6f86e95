// The byte block's storage, position and length rules and its text operations; the number
// and date text lives in Kel_BLC_Number.cpp.
#include "base/Kel_BLC.h"

#include "base/Kel_Helpers.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Leaves room above the largest count, so adding 1 for the terminator still fits in 32 bits.
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max() - 2;

// A null text counts as empty, and a length beyond kMaxCount is cut to it, so callers can do
// 32-bit sums with the result.
std::int32_t TextLength(const char* text) {
  if (text == nullptr) {
    return 0;
  }
  const std::size_t n = std::strlen(text);
  return n > static_cast<std::size_t>(kMaxCount) ? static_cast<std::int32_t>(kMaxCount)
                                                 : static_cast<std::int32_t>(n);
}

// Saturates instead of wrapping: sizes are summed in 64 bits, and one that is too large becomes a
// huge request that can fail, not a negative number, which Alloc would read as its default size.
std::int32_t Clamp32(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (v < std::numeric_limits<std::int32_t>::min()) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(v);
}

}  // namespace

Kel_BLC::Kel_BLC() = default;

// The member defaults have already run, so the assignment starts from a block without buffer or
// room.
Kel_BLC::Kel_BLC(const Kel_BLC& other) {
  *this = other;
}

Kel_BLC& Kel_BLC::operator=(const Kel_BLC& other) {
  // Without this check Alloc(0) would give back the very buffer that is about to be copied.
  if (this == &other) {
    return *this;
  }
  Alloc(0);
  if (other.m_buf != nullptr) {
    // The copy takes over the capacity of the other block, not just its content, but gets the
    // memory from its own room or the heap. If that fails the block stays empty, and only the mark
    // is taken over.
    m_buf = Obtain(other.m_cap);
    if (m_buf != nullptr) {
      std::memcpy(m_buf, other.m_buf, static_cast<std::size_t>(other.m_cap));
      m_cap = other.m_cap;
      m_len = other.m_len;
      Seal();
      m_pos = other.m_pos;
    }
  }
  m_mark = other.m_mark;
  return *this;
}

Kel_BLC::~Kel_BLC() {
  Release();
}

// The room's size is 0 unless a derived block called UseRoom, so a plain block takes its buffers
// from the heap.
unsigned char* Kel_BLC::Obtain(std::int32_t size) {
  if (size <= m_roomCap) {
    return m_room;
  }
  return static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size)));
}

void Kel_BLC::Release() {
  // The room is part of the derived object and must not reach free. The length, position and
  // capacity are left as they are, so a caller that goes on using the block has to reset them, as
  // Alloc does.
  if (m_buf != m_room) {
    std::free(m_buf);
  }
  m_buf = nullptr;
}

const char* Kel_BLC::Text() const {
  return m_buf != nullptr ? reinterpret_cast<const char*>(m_buf) : "";
}

// Storage and state.

bool Kel_BLC::Alloc(std::int32_t n) {
  // The old content is lost even when the new buffer cannot be had; the block is then empty, with
  // all counts 0.
  Release();
  m_pos = m_len = m_cap = 0;
  Seal();
  // A negative size asks for the default of 255 content bytes, while 0 leaves the block without a
  // buffer and still counts as success.
  if (n < 0) {
    n = 255;
  }
  if (n == 0) {
    return true;
  }
  // Below 65535 a byte is added for the terminator: n = 80 gives 81 bytes and holds 80. From 65535
  // on n is the whole buffer, so 65535 holds only 65534; AllocFor makes up the difference.
  const std::int32_t size = n >= 65535 ? n : n + 1;
  m_buf = Obtain(size);
  if (m_buf == nullptr) {
    return false;
  }
  m_cap = size;
  // Only the first and the last byte are set to 0; what lies between them is uninitialised.
  m_buf[size - 1] = 0;
  Seal();
  return true;
}

// Here n is the full capacity with the terminator, not the content size as in Alloc. A block with
// content keeps it as far as it fits, and a failure leaves buffer and counts as they were.
bool Kel_BLC::Resize(std::int32_t n) {
  if (n == m_cap) {
    return true;
  }
  // With no content to keep, a fresh buffer will do. Alloc then reads n as a content size, so the
  // capacity can end up one byte above n.
  if (m_len < 1 || m_buf == nullptr) {
    return Alloc(n);
  }
  if (n < 1) {
    return false;
  }
  if (m_buf == m_room) {
    // Out of the block's own room onto the heap; within it, only the capacity changes.
    if (n > m_roomCap) {
      auto* moved = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(n)));
      if (moved == nullptr) {
        return false;
      }
      std::memcpy(moved, m_buf, static_cast<std::size_t>(m_cap));
      m_buf = moved;
    }
  } else {
    // The result goes into a separate variable because realloc keeps the old buffer on failure,
    // and m_buf must go on pointing to it. A heap buffer stays on the heap here even if it shrinks
    // to a size the room could hold.
    void* grown = std::realloc(m_buf, static_cast<std::size_t>(n));
    if (grown == nullptr) {
      return false;
    }
    m_buf = static_cast<unsigned char*>(grown);
  }
  m_cap = n;
  // The content keeps room for its terminator, and the position stays within it.
  if (m_len > n - 1) {
    m_len = n - 1;
    Seal();
  }
  if (m_pos > m_len) {
    m_pos = m_len;
  }
  return true;
}

// Makes sure that n bytes can be written from the position with the terminator behind them. With
// capacity 81 and position 70, 10 bytes fit; 11 call for 82 bytes, and Grow takes 121.
bool Kel_BLC::Reserve(std::int32_t n) {
  if (n < m_cap - m_pos) {
    return true;
  }
  return Grow(static_cast<std::int64_t>(m_pos) + n + 1);
}

bool Kel_BLC::Grow(std::int64_t needed) {
  // Growing by half at least keeps a run of appends linear.
  const std::int64_t grown = static_cast<std::int64_t>(m_cap) + m_cap / 2;
  // If the generous size cannot be had, the exact one is tried before giving up.
  if (grown > needed && Resize(Clamp32(grown))) {
    return true;
  }
  return Resize(Clamp32(needed));
}

bool Kel_BLC::AllocFilled(std::int32_t n, unsigned char c) {
  if (!Alloc(n)) {
    return false;
  }
  // For a negative n the buffer has the default size and the content stays empty.
  if (m_buf != nullptr && n > 0) {
    SetLen(n);
    // Uses m_len rather than n, because SetLen may have cut the length to the capacity less one,
    // as it does for n = 65535.
    std::memset(m_buf, c, static_cast<std::size_t>(m_len));
  }
  m_pos = 0;
  return true;
}

// Position and length.

bool Kel_BLC::AddLen(std::int32_t n) {
  // The bytes gained are not initialised; the caller has to write them. A sum beyond the capacity
  // is cut by SetLen, which then gives false.
  return SetLen(Clamp32(static_cast<std::int64_t>(m_len) + n));
}

bool Kel_BLC::EnsureLen(std::int32_t n) {
  return m_len < n ? SetLen(n) : true;
}

bool Kel_BLC::LimitLen(std::int32_t n) {
  return n < m_len ? SetLen(n) : true;
}

// Gives true only if there was something to cut; a negative n empties the content.
bool Kel_BLC::Truncate(std::int32_t n) {
  if (n >= m_len) {
    return false;
  }
  SetLen(n);
  return true;
}

bool Kel_BLC::SetLenFill(std::int32_t n, unsigned char c) {
  if (n == m_len) {
    return true;
  }
  if (n < m_len) {
    return SetLen(n);
  }
  // Grows the buffer when the fill needs it, so the length always reaches n.
  const std::int32_t old = m_len;
  // The fill has to start at the old end. n - old is at least 1 here, so PutChars does not fall
  // into its special case for counts below 1.
  m_pos = old;
  return PutChars(c, n - old);
}

bool Kel_BLC::SetLenGrow(std::int32_t n, bool zero) {
  if (n >= m_cap && !Resize(Clamp32(static_cast<std::int64_t>(n) + 1))) {
    return false;
  }
  const std::int32_t old = m_len;
  if (!SetLen(n)) {
    return false;
  }
  // Only the bytes gained are cleared; without the zero flag they hold whatever the buffer held
  // before.
  if (zero && m_len > old) {
    std::memset(m_buf + old, 0, static_cast<std::size_t>(m_len - old));
  }
  return true;
}

// Writers move the position first and call this afterwards, so overwriting inside the content
// keeps the length and writing past its end extends it.
void Kel_BLC::ExtendLenToPos() {
  if (m_pos > m_len) {
    m_len = m_pos < m_cap ? m_pos : (m_cap > 0 ? m_cap - 1 : 0);
    Seal();
  }
}

bool Kel_BLC::PadToColumn(std::int32_t n) {
  if (n < 2) {
    m_pos = 0;
    return false;
  }
  bool within = true;
  if (n > m_cap) {
    n = m_cap;
    within = false;
  }
  if (n > m_len) {
    PutChars(' ', n - m_len);
  }
  // Columns count from 1: column 10 is position 9.
  m_pos = n - 1;
  if (m_pos > m_len) {
    m_pos = m_len;
  }
  return within;
}

// Character access.

bool Kel_BLC::PeekChar(unsigned char& c) const {
  // Set before the checks, so a caller that ignores the result reads 0 at the end of the content.
  c = 0;
  if (m_buf == nullptr || m_len < 1 || m_pos >= m_len) {
    return false;
  }
  c = m_buf[m_pos];
  return true;
}

// A 0 can mean the end of the content or a stored 0 byte; PeekChar's result tells them apart.
unsigned char Kel_BLC::PeekByte() const {
  unsigned char c = 0;
  PeekChar(c);
  return c;
}

bool Kel_BLC::GetChar(unsigned char& c) {
  const bool got = PeekChar(c);
  Skip(1);
  return got;
}

bool Kel_BLC::StoreChar(unsigned char c) {
  if (m_buf == nullptr || m_cap < 1 || m_pos >= m_cap) {
    return false;
  }
  if (m_pos > m_len) {
    SetLen(m_pos);
  }
  m_buf[m_pos] = c;
  return true;
}

// Grows like PutChars, so a full block never drops the byte.
bool Kel_BLC::PutChar(unsigned char c) {
  return PutBytes(&c, 1);
}

bool Kel_BLC::PutChars(unsigned char c, std::int32_t n) {
  // A count below 1 stands for the current length, so callers that compute a count have to rule
  // out 0 themselves.
  if (n < 1) {
    n = m_len;
  }
  if (n > kMaxCount) {
    n = static_cast<std::int32_t>(kMaxCount);
  }
  if (m_buf == nullptr && !Alloc(n + 1)) {
    return false;
  }
  if (n >= m_cap - m_pos) {
    const std::int64_t want = static_cast<std::int64_t>(m_pos > m_len ? m_pos : m_len) + n + 1;
    // The result is not needed: the room is measured afresh below, and if growing failed, as many
    // bytes as fit are written and the method gives false.
    Grow(want);
  }
  // The last byte of the buffer stays free for the terminator.
  std::int32_t room = m_cap - 1 - m_pos;
  if (room < 0) {
    room = 0;
  }
  const std::int32_t count = n < room ? n : room;
  if (count > 0) {
    std::memset(m_buf + m_pos, c, static_cast<std::size_t>(count));
  }
  m_pos += count;
  ExtendLenToPos();
  return count == n;
}

bool Kel_BLC::PutBytes(const unsigned char* src, std::int32_t n) {
  if (n <= 0) {
    return true;
  }
  if (src == nullptr) {
    return false;
  }
  // The source may lie in this block's own buffer, which a resize moves.
  const bool inside = m_buf != nullptr && src >= m_buf && src < m_buf + m_cap;
  const std::ptrdiff_t offset = inside ? src - m_buf : 0;
  if (m_buf == nullptr && !Alloc(n + 1)) {
    return false;
  }
  if (n >= m_cap - m_pos) {
    const std::int64_t want = static_cast<std::int64_t>(m_pos > m_len ? m_pos : m_len) + n + 1;
    Grow(want);
  }
  // The source is found again by its offset, since the old address may no longer be valid after
  // growing.
  if (inside) {
    src = m_buf + offset;
  }
  std::int32_t room = m_cap - 1 - m_pos;
  if (room < 0) {
    room = 0;
  }
  const std::int32_t count = n < room ? n : room;
  if (count > 0) {
    // memmove, because a source in the same buffer may overlap the target.
    std::memmove(m_buf + m_pos, src, static_cast<std::size_t>(count));
  }
  m_pos += count;
  ExtendLenToPos();
  return count == n;
}

// Also moves the position to i. An index outside the content gives 0 and leaves the position at
// the nearer end; i equal to the length is accepted and reads the byte right after the content.
unsigned char Kel_BLC::CharAt(std::int32_t i) {
  if (!SetPos(i) || m_buf == nullptr) {
    return 0;
  }
  return m_buf[i];
}

// Find, match and cut.

bool Kel_BLC::FindChar(unsigned char c) {
  // The search starts with the byte at the position itself, and the position moves only on a hit.
  // To find the next occurrence, a caller must first step past the current one.
  if (m_buf == nullptr) {
    return false;
  }
  for (std::int32_t i = m_pos < 0 ? 0 : m_pos; i < m_len; ++i) {
    if (m_buf[i] == c) {
      m_pos = i;
      return true;
    }
  }
  return false;
}

bool Kel_BLC::SkipPastChar(unsigned char c) {
  const bool found = FindChar(c);
  // The step is taken without a hit too, so the position then moves on by one byte, at most to the
  // end.
  Skip(1);
  return found;
}

bool Kel_BLC::CutAtChar(unsigned char c) {
  // The search covers the whole content, wherever the position was; the character found is cut off
  // along with all that follows it.
  m_pos = 0;
  const bool found = FindChar(c);
  if (found) {
    m_len = m_pos;
    Seal();
  }
  m_pos = 0;
  return found;
}

bool Kel_BLC::MatchAtPos(const Kel_BLC* other) const {
  if (other == nullptr) {
    return false;
  }
  // An empty text matches at any position, even in a block without buffer; FindText on the other
  // hand never finds an empty one.
  if (other->m_len == 0) {
    return true;
  }
  if (m_buf == nullptr || m_len - m_pos < other->m_len) {
    return false;
  }
  return std::memcmp(m_buf + m_pos, other->m_buf, static_cast<std::size_t>(other->m_len)) == 0;
}

bool Kel_BLC::FindText(const Kel_BLC* other) {
  if (other == nullptr || other->m_len < 1) {
    return false;
  }
  // Kept so that a failed search leaves the position where it was; after a hit it stands on the
  // first byte of the match.
  const std::int32_t start = m_pos;
  for (;;) {
    if (!FindChar(other->m_buf[0])) {
      m_pos = start;
      return false;
    }
    if (MatchAtPos(other)) {
      return true;
    }
    // Moves on by one byte only, so that overlapping candidates are tried: looking for "aab" in
    // "aaab" fails at 0 and matches at 1.
    ++m_pos;
  }
}

bool Kel_BLC::FindTextC(const char* text) {
  Kel_BLC_STR find;
  find.SetText(text);
  return FindText(&find);
}

// Comparison.

std::int16_t Kel_BLC::Compare(const Kel_BLC* other) const {
  if (other == nullptr) {
    return 3;
  }
  // Bytes compare as unsigned values, and if the common part is equal the shorter block is the
  // smaller one: "ab" against "abc" gives -1.
  const std::int32_t common = m_len < other->m_len ? m_len : other->m_len;
  for (std::int32_t i = 0; i < common; ++i) {
    if (m_buf[i] != other->m_buf[i]) {
      return m_buf[i] > other->m_buf[i] ? 1 : -1;
    }
  }
  if (m_len == other->m_len) {
    return 0;
  }
  return m_len > other->m_len ? 1 : -1;
}

bool Kel_BLC::Equals(const Kel_BLC* other) const {
  // A block without buffer equals nothing, not even another one without buffer, although Compare
  // gives 0 for such a pair.
  if (other == nullptr || m_buf == nullptr || other->m_buf == nullptr) {
    return false;
  }
  return m_len == other->m_len &&
         std::memcmp(m_buf, other->m_buf, static_cast<std::size_t>(m_len)) == 0;
}

bool Kel_BLC::EqualsNoCase(const Kel_BLC* other) const {
  if (other == nullptr || m_buf == nullptr || other->m_buf == nullptr) {
    return false;
  }
  if (m_len != other->m_len) {
    return false;
  }
  for (std::int32_t i = 0; i < m_len; ++i) {
    if (ToUpperAscii(m_buf[i]) != ToUpperAscii(other->m_buf[i])) {
      return false;
    }
  }
  return true;
}

bool Kel_BLC::EqualsNoCaseC(const char* text) const {
  if (text == nullptr || m_buf == nullptr) {
    return false;
  }
  // Equal lengths are checked first, so the loop never reads past the end of the text.
  if (TextLength(text) != m_len) {
    return false;
  }
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  for (std::int32_t i = 0; i < m_len; ++i) {
    if (ToUpperAscii(m_buf[i]) != ToUpperAscii(t[i])) {
      return false;
    }
  }
  return true;
}

// Copying into the block. These writers never grow the buffer: what does not fit before
// the last byte is cut off.

bool Kel_BLC::AppendBlock(const Kel_BLC* other) {
  if (other == nullptr) {
    return false;
  }
  const std::int32_t length = other->m_len;  // taken before the length moves, for other == this
  if (m_buf == nullptr && !Alloc(81)) {
    return false;
  }
  std::int32_t n = m_cap - 1 - m_pos;
  if (n < 0) {
    n = 0;
  }
  if (n > length) {
    n = length;
  }
  if (n > 0) {
    // Only ever extends the length, so old content behind the written bytes stays, unlike in
    // AppendText.
    EnsureLen(m_pos + n);
    std::memmove(m_buf + m_pos, other->m_buf, static_cast<std::size_t>(n));
    m_pos += n;
  }
  Terminate();
  return n == length;
}

bool Kel_BLC::Append(const Kel_BLC* other) {
  return other != nullptr && AppendBlock(other);
}

bool Kel_BLC::AppendText(const char* text) {
  if (text == nullptr) {
    return false;
  }
  if (m_buf == nullptr && !Alloc(81)) {
    return false;
  }
  std::int32_t n = m_cap - 1 - m_pos;
  if (n < 0) {
    n = 0;
  }
  const std::int32_t length = TextLength(text);
  if (n > length) {
    n = length;
  }
  if (m_pos <= m_cap - 1) {
    SetLen(m_pos + n);  // content behind the written text goes
    std::memcpy(m_buf + m_pos, text, static_cast<std::size_t>(n));
    m_pos += n;
  }
  Terminate();
  // True even if the text was cut; AppendBlock reports that case as false.
  return true;
}

bool Kel_BLC::CopyFrom(const Kel_BLC* other) {
  if (other == nullptr || other == this) {
    return false;
  }
  m_pos = 0;
  if (other->m_len >= m_cap && !AllocFor(other->m_len)) {
    return false;
  }
  if (m_buf != nullptr) {
    // Sets the length to the source's before copying, because AppendBlock would leave the tail of
    // a longer old content in place. Copying "xy" over "abcdef" would otherwise give "xycdef".
    SetLen(other->m_len);
  }
  return AppendBlock(other);
}

bool Kel_BLC::Assign(const Kel_BLC* other) {
  // Null empties the block and resets its mark but keeps the buffer; CopyFrom leaves the mark
  // alone.
  if (other == nullptr) {
    Clear();
    return true;
  }
  return CopyFrom(other);
}

bool Kel_BLC::AllocFor(std::int32_t n) {
  if (!Alloc(n)) {
    return false;
  }
  // Alloc adds no terminator byte from 65535 on. For n = 65535 it gives 65535 bytes, and the
  // Resize to 65536 makes room for the whole content.
  return m_buf == nullptr || m_cap > n || Resize(n + 1);
}

// Replaces the content and reuses the buffer if it is large enough. The text must not lie in this
// block's buffer, which may be given back before the copy. Null counts as empty, and an empty text
// gives a block without buffer none.
bool Kel_BLC::SetText(const char* text) {
  const std::int32_t length = TextLength(text);
  if (length >= m_cap && !AllocFor(length)) {
    return false;
  }
  if (m_buf != nullptr) {
    if (length > 0) {
      std::memcpy(m_buf, text, static_cast<std::size_t>(length));
    }
    m_len = length;
    Seal();
    Terminate();
  }
  m_pos = 0;
  return true;
}

bool Kel_BLC::SetTextNoNull(const char* text) {
  return SetText(text);
}

bool Kel_BLC::AllocText(const char* text) {
  Alloc(0);  // always a fresh buffer of the text's size
  return SetText(text);
}

bool Kel_BLC::WriteTextPart(const char* text, std::int32_t from, std::int32_t upto) {
  if (text == nullptr) {
    return false;
  }
  const std::int32_t length = TextLength(text);
  if (from <= 0) {
    from = 0;
  }
  // The part runs from `from` up to but not including `upto`; an end of 0 or less, or beyond the
  // text, means the end of the text. "abcdef" with 2 and 4 gives "cd".
  if (upto <= 0 || upto > length) {
    upto = length;
  }
  const std::int32_t wanted = upto > from ? upto - from : 0;
  // No buffer is made or enlarged here: without one there is no room, and the result is false
  // unless the part is empty.
  std::int32_t room = m_buf != nullptr ? m_cap - 1 - m_pos : 0;
  if (room < 0) {
    room = 0;
  }
  const std::int32_t count = wanted < room ? wanted : room;
  if (count > 0) {
    std::memcpy(m_buf + m_pos, text + from, static_cast<std::size_t>(count));
  }
  // The length has to grow before the position moves, because SetPos stops at the length.
  AddLen(count);
  SetPos(m_pos + count);
  Terminate();
  return count == wanted;
}

bool Kel_BLC::WriteTextPartAlt(const char* text, std::int32_t from, std::int32_t upto) {
  return WriteTextPart(text, from, upto);
}

void Kel_BLC::PutFrom(const Kel_BLC* other, std::int32_t n) {
  if (other == nullptr || n <= 0) {
    return;
  }
  PutBytes(other->m_buf, n < other->m_len ? n : other->m_len);
}

void Kel_BLC::PutAtColumn(const Kel_BLC* other, std::int32_t col, std::int32_t n) {
  // Here the column counts from 0. When it lies beyond the content SetPos stops at the end, and
  // blanks fill the gap: with length 3 and column 10, 7 blanks are written and the text starts at
  // position 10.
  if (!SetPos(col) && col > m_len) {
    PutChars(' ', col - m_len);
  }
  PutFrom(other, n);
}

bool Kel_BLC::InsertBlock(const Kel_BLC* other) {
  if (other == nullptr) {
    return false;
  }
  // Opening the gap would shift or move the source while it is still needed, so a block is
  // inserted into itself by way of a copy.
  if (other == this) {
    Kel_BLC_STR copy;
    copy.CopyFrom(other);
    return InsertBlock(&copy);
  }
  const std::int32_t start = m_pos;
  // The gap is opened with blanks and then overwritten. k is the number of bytes really gained,
  // which is less than asked for when the buffer cannot grow, and the position ends behind the
  // inserted text.
  const std::int32_t k = InsertChars(' ', other->m_len);
  m_pos = start;
  if (k > 0) {
    std::memcpy(m_buf + start, other->m_buf, static_cast<std::size_t>(k));
    m_pos = start + k;
  }
  return true;
}

// Copying out of the block.

bool Kel_BLC::ReadInto(Kel_BLC* other, std::int32_t n) {
  if (other == nullptr || other == this) {
    return false;
  }
  if (n < 0) {
    n = 0;
  }
  std::int32_t count = m_len - m_pos;
  if (count > n) {
    count = n;
  }
  if (count < 0) {
    count = 0;
  }
  // The target is sized for the n bytes asked for, not for the count available. If it is large
  // enough already its buffer is reused.
  if ((other->m_buf == nullptr || other->m_cap <= n) && !other->AllocFor(n)) {
    return false;
  }
  if (other->m_buf == nullptr) {
    return count >= n;  // n = 0 into a block without buffer
  }
  other->m_len = count;
  other->Seal();
  if (count > 0) {
    std::memcpy(other->m_buf, m_buf + m_pos, static_cast<std::size_t>(count));
  }
  m_pos += count;
  other->m_pos = count;
  other->Terminate();
  // False means fewer than n bytes were left; those that were there have still been copied and
  // passed over.
  return count >= n;
}

bool Kel_BLC::ReadRest(Kel_BLC* other) {
  return ReadInto(other, m_len - m_pos);
}

bool Kel_BLC::CopyTo(Kel_BLC* other) {
  // Copies from the start whatever the position was, and leaves this block's position at its end
  // if the copy succeeds.
  m_pos = 0;
  return ReadRest(other);
}

bool Kel_BLC::ReadUntil(Kel_BLC* other, unsigned char c) {
  std::int32_t end = m_pos;
  // Stops in front of the separator and leaves it unread; without one the rest is taken. From
  // "ab;cd" the first call with ';' gives "ab" and leaves the position at 2, so the caller must
  // skip the separator before the next call or get an empty field.
  while (end < m_len && m_buf[end] != c) {
    ++end;
  }
  return ReadInto(other, end - m_pos);
}

namespace {

// A block made here stays in *dst even if the read that follows gives false, so the caller has to
// delete it in either case.
bool EnsureTarget(Kel_BLC** dst) {
  if (dst == nullptr) {
    return false;
  }
  if (*dst == nullptr) {
    *dst = new (std::nothrow) Kel_BLC_STR();
  }
  return *dst != nullptr;
}

}  // namespace

bool Kel_BLC::ReadIntoNew(Kel_BLC** dst, std::int32_t n) {
  return EnsureTarget(dst) && ReadInto(*dst, n);
}

bool Kel_BLC::ReadRestNew(Kel_BLC** dst) {
  return EnsureTarget(dst) && ReadRest(*dst);
}

bool Kel_BLC::CopyToNew(Kel_BLC** dst) {
  return EnsureTarget(dst) && CopyTo(*dst);
}

bool Kel_BLC::ReadUntilNew(Kel_BLC** dst, unsigned char c) {
  return EnsureTarget(dst) && ReadUntil(*dst, c);
}

bool Kel_BLC::ReadUntilText(char* buffer, unsigned char c, std::int32_t size) {
  if (buffer == nullptr || size < 1) {
    return false;
  }
  Kel_BLC* temp = nullptr;
  // The whole field is passed over even if the buffer takes only part of it: with size 4 and the
  // field "abcdef" the buffer gets "abc" and the position stands behind the "f".
  const bool read = ReadUntilNew(&temp, c);
  buffer[0] = 0;
  if (temp != nullptr) {
    // At most size - 1 bytes, so the terminator stays inside the caller's buffer.
    const std::int32_t n = temp->m_len < size - 1 ? temp->m_len : size - 1;
    if (n > 0) {
      std::memcpy(buffer, temp->m_buf, static_cast<std::size_t>(n));
    }
    buffer[n > 0 ? n : 0] = 0;
    delete temp;
  }
  return read;
}

void Kel_BLC::ExtractTo(Kel_BLC* other, std::int32_t n) {
  if (other == nullptr || other == this) {
    return;
  }
  // The target gets a fresh buffer and loses its old content even if there is nothing to copy. Its
  // position ends behind the copied bytes, as PutBytes leaves it.
  if (!other->Alloc(n)) {
    return;
  }
  std::int32_t count = m_len - m_pos;
  if (count > n) {
    count = n;
  }
  if (count <= 0) {
    return;
  }
  other->PutBytes(m_buf + m_pos, count);
  m_pos += count;
}

void Kel_BLC::ExtractField(Kel_BLC* other, std::int32_t pos, std::int32_t width) {
  // A start beyond the content stops at its end, which makes the field empty; a field running over
  // the end is shortened.
  SetPos(pos);
  ExtractTo(other, width);
}

bool Kel_BLC::CopyOut(char* buffer, std::int32_t n) const {
  if (buffer == nullptr) {
    return false;
  }
  // Copies from the start of the content, not from the position.
  if (n == 0 || n > m_len) {
    n = m_len;
  }
  // An empty block or a negative count still leaves a valid empty text in the buffer, though the
  // result is false.
  if (m_len < 1 || n < 0) {
    buffer[0] = 0;
    return false;
  }
  std::memcpy(buffer, m_buf, static_cast<std::size_t>(n));
  buffer[n] = 0;
  return true;
}

bool Kel_BLC::CopyOutAlt(char* buffer, std::int32_t n) const {
  return CopyOut(buffer, n);
}

// Editing in place.

bool Kel_BLC::DeleteChars(std::int32_t n) {
  if (n <= 0 || m_pos >= m_len) {
    return true;
  }
  // The tail moves down over the deleted bytes and the position stays: "abcdef" at position 1 with
  // n = 2 becomes "adef". A count reaching the end or beyond simply cuts the content at the
  // position.
  if (n < m_len - m_pos) {
    std::memmove(m_buf + m_pos, m_buf + m_pos + n, static_cast<std::size_t>(m_len - m_pos - n));
    m_len -= n;
    Seal();
  } else {
    m_len = m_pos;
    Seal();
  }
  return true;
}

std::int32_t Kel_BLC::InsertChars(unsigned char c, std::int32_t n) {
  const std::int32_t free = m_cap - m_len - 1;
  if (n > free && !Resize(Clamp32(static_cast<std::int64_t>(m_len) + n + 1))) {
    // If the buffer cannot grow, as many as still fit are inserted; the result tells the caller
    // how many.
    n = free;
  }
  if (n <= 0) {
    return 0;
  }
  if (m_pos >= m_len) {
    PutChars(c, n);
    return n;
  }
  const std::int32_t tail = m_len - m_pos;
  // The length grows first, which puts the terminator behind the new end; then the tail moves up
  // and the gap is filled. "abef" at position 2 with n = 2 becomes "ab  ef", and the position ends
  // at 4, behind the gap.
  AddLen(n);
  std::memmove(m_buf + m_pos + n, m_buf + m_pos, static_cast<std::size_t>(tail));
  std::memset(m_buf + m_pos, c, static_cast<std::size_t>(n));
  m_pos += n;
  return n;
}

void Kel_BLC::ReplaceChar(unsigned char a, unsigned char b) {
  for (std::int32_t i = 0; i < m_len; ++i) {
    if (m_buf[i] == a) {
      m_buf[i] = b;
    }
  }
}

void Kel_BLC::RemoveChar(unsigned char c) {
  std::int32_t out = 0;
  std::int32_t lowest = -1;
  for (std::int32_t i = 0; i < m_len; ++i) {
    if (m_buf[i] == c) {
      if (lowest < 0) {
        lowest = i;
      }
    } else {
      // Kept bytes move down in the same pass; out never passes i, so no unread byte is
      // overwritten. "a-b-c" without '-' becomes "abc" and the position goes to 1, where the first
      // one was. If nothing is removed the position stays.
      m_buf[out++] = m_buf[i];
    }
  }
  if (lowest < 0) {
    return;
  }
  m_len = out;
  Seal();
  m_pos = lowest;
}

void Kel_BLC::RemoveBlanks() {
  RemoveChar(' ');
  Terminate();
}

void Kel_BLC::TrimLeft() {
  std::int32_t count = 0;
  // Only blanks count, not tabs or line ends. The position goes to 0 only if something was
  // removed.
  while (count < m_len && m_buf[count] == ' ') {
    ++count;
  }
  if (count == 0) {
    return;
  }
  m_pos = 0;
  DeleteChars(count);
  Terminate();
}

void Kel_BLC::TrimRight() {
  if (m_len < 1) {
    return;
  }
  std::int32_t end = m_len;
  while (end > 0 && m_buf[end - 1] == ' ') {
    --end;
  }
  m_len = end;
  Seal();
  Terminate();
}

void Kel_BLC::Trim() {
  TrimLeft();
  TrimRight();
}

void Kel_BLC::ToUpper() {
  for (std::int32_t i = 0; i < m_len; ++i) {
    m_buf[i] = ToUpperAscii(m_buf[i]);
  }
}

bool Kel_BLC::AssignBaseName(const Kel_BLC* path) {
  if (path == nullptr) {
    return false;
  }
  // The block may be its own path: the copy is left out and the name is cut down in place.
  if (path != this) {
    if (m_cap <= path->m_len && !Resize(path->m_len + 1)) {
      return false;
    }
    Assign(path);
  }
  std::int32_t slash = -1;
  for (std::int32_t i = 0; i < m_len; ++i) {
    // The last backslash ends the directory part; a forward slash is not taken as a separator.
    if (m_buf[i] == '\\') {
      slash = i;
    }
  }
  if (slash >= 0) {
    m_pos = 0;
    DeleteChars(slash + 1);
  }
  for (std::int32_t i = 0; i < m_len; ++i) {
    // The first dot of the name ends it, not the last: "C:\data.old\report.v2.txt" gives "report".
    // The directory has to be removed before this, or its own dots would cut the name.
    if (m_buf[i] == '.') {
      m_len = i;
      Seal();
      break;
    }
  }
  m_pos = 0;
  Terminate();
  return true;
}

// Search and replace.

bool Kel_BLC::DeleteText(const Kel_BLC* find) {
  if (!FindText(find)) {
    return false;
  }
  // The position stays where the text was, so a further call searches on from there.
  DeleteChars(find->m_len);
  return true;
}

bool Kel_BLC::DeleteTextC(const char* find) {
  Kel_BLC_STR f;
  f.SetText(find);
  return DeleteText(&f);
}

bool Kel_BLC::ReplaceText(const Kel_BLC* find, const Kel_BLC* replacement) {
  if (!FindText(find)) {
    return false;
  }
  DeleteChars(find->m_len);
  // The position ends behind the replacement. A null replacement inserts nothing, so the text
  // found is just deleted and the result is still true.
  InsertBlock(replacement);
  return true;
}

bool Kel_BLC::ReplaceTextC(const char* find, const Kel_BLC* replacement) {
  Kel_BLC_STR f;
  f.SetText(find);
  return ReplaceText(&f, replacement);
}

bool Kel_BLC::ReplaceTextCC(const char* find, const char* replacement) {
  Kel_BLC_STR r;
  r.SetText(replacement);
  return ReplaceTextC(find, &r);
}

bool Kel_BLC::ReplaceAll(const Kel_BLC* find, const Kel_BLC* replacement) {
  m_pos = 0;
  bool any = false;
  // Each round searches on behind the last replacement, so the loop ends even if the replacement
  // contains the text to find: "a" by "aa" turns "aba" into "aabaa". An empty text to find ends it
  // at once.
  while (ReplaceText(find, replacement)) {
    any = true;
  }
  return any;
}

bool Kel_BLC::ReplaceAllC(const char* find, const Kel_BLC* replacement) {
  Kel_BLC_STR f;
  f.SetText(find);
  return ReplaceAll(&f, replacement);
}

bool Kel_BLC::ReplaceAllCC(const char* find, const char* replacement) {
  Kel_BLC_STR r;
  r.SetText(replacement);
  return ReplaceAllC(find, &r);
}

bool Kel_BLC::ReplaceByInt(const Kel_BLC* find, std::int32_t value, std::int32_t width,
                           unsigned char terminator, unsigned char pad) {
  // The number is written into a block of its own first, since its text may differ in length from
  // the text it replaces; only the first match from the position on is replaced.
  Kel_BLC_STR number(21);
  number.AppendIntPad(value, width, terminator, pad);
  return ReplaceText(find, &number);
}

bool Kel_BLC::ReplaceByIntC(const char* find, std::int32_t value, std::int32_t width,
                            unsigned char terminator, unsigned char pad) {
  Kel_BLC_STR f;
  f.SetText(find);
  return ReplaceByInt(&f, value, width, terminator, pad);
}

// The string kind.

Kel_BLC_STR::Kel_BLC_STR() = default;

// The capacity follows Alloc's rules: 0 makes no buffer, and a negative value gives the default
// size.
Kel_BLC_STR::Kel_BLC_STR(std::int32_t capacity) {
  Alloc(capacity);
}

Kel_BLC_STR::Kel_BLC_STR(const char* text) {
  AllocText(text);
}

Kel_BLC_STR::~Kel_BLC_STR() = default;
