// Fixed-record files: record n lies at bytes n * length to (n + 1) * length - 1, with no
// header; the count covers whole records only.
#include "base/Kel_FILE_REL.h"

#include "base/Kel_BLC_View.h"

#include "base/Kel_MSG.h"

Kel_FILE_REL::Kel_FILE_REL() = default;

Kel_FILE_REL::~Kel_FILE_REL() = default;

// Call this before opening the file, because the record count is worked out on opening from the
// length set by then. A length of 0 becomes 128, and m_length changes only once the buffer has
// room.
bool Kel_FILE_REL::SetRecordLength(std::uint16_t n) {
  const std::uint16_t length = n == 0 ? 128 : n;
  // The block keeps one byte after its content, so it is allocated one longer.
  if (!m_record.Alloc(static_cast<std::int32_t>(length) + 1) ||
      m_record.Capacity() <= static_cast<std::int32_t>(length)) {
    m_record.Alloc(0);
    return false;
  }
  m_record.SetLen(length);
  m_length = length;
  return true;
}

bool Kel_FILE_REL::OpenReadWrite(bool message) {
  if (!OpenHandle(GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_ARCHIVE,
                  message ? MSG_RECFILE_NOT_OPENED : 0)) {
    return false;
  }
  CountRecords();
  return true;
}

bool Kel_FILE_REL::CreateReadWrite() {
  if (!OpenHandle(GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE,
                  MSG_RECFILE_NOT_CREATED)) {
    return false;
  }
  m_number = 0;
  // A count of -1 means that no record length is set, as in CountRecords.
  m_count = m_length == 0 ? -1 : 0;
  return true;
}

bool Kel_FILE_REL::EnsureOpen(bool message) {
  return IsOpen() || OpenReadWrite(message);
}

void Kel_FILE_REL::CountRecords() {
  if (m_length == 0) {
    m_count = -1;
    return;
  }
  DWORD size = 0;
  // The division drops an incomplete record at the end: 250 bytes at length 100 count as 2.
  m_count = QuerySize(&size) ? static_cast<std::int32_t>(size / m_length) : 0;
}

// A number past the end is pulled back to m_count, the place just after the last record, so a
// write there appends without a gap. With 5 records, Seek(9) goes to 5 and returns 5; the result
// tells which record was reached. On failure m_number stays as it was.
std::int32_t Kel_FILE_REL::Seek(std::int32_t n) {
  if (m_length == 0 || n < 0) {
    return -1;
  }
  if (n > m_count) {
    n = m_count;
  }
  // Worked out in 64 bits, since 40000 records of 65535 bytes already exceed the signed 32 bits
  // that SeekByte takes.
  const std::int64_t offset = static_cast<std::int64_t>(n) * m_length;
  if (offset > 0x7FFFFFFF || !SeekByte(static_cast<std::int32_t>(offset))) {
    return -1;
  }
  m_number = n;
  return n;
}

std::int32_t Kel_FILE_REL::SeekCurrent() {
  return Seek(m_number);
}

// Stops behind the last record, so the next write appends. An empty file gives -1; its first
// record can be written with WriteRecord(0).
std::int32_t Kel_FILE_REL::SeekEnd() {
  if (m_count <= 0) {
    return -1;
  }
  return Seek(m_count) < 0 ? -1 : m_number;
}

bool Kel_FILE_REL::SeekByte(std::int32_t offset) {
  // m_positioned means that the last transfer moved record m_number and the file pointer stands
  // behind it. A seek ends that state, even a failed one.
  m_positioned = false;
  if (!IsOpen() || offset < 0) {
    return false;
  }
  const DWORD landed = SetFilePointer(Handle(), offset, nullptr, FILE_BEGIN);
  return landed == static_cast<DWORD>(offset);
}

std::int32_t Kel_FILE_REL::FilePos() const {
  if (!IsOpen()) {
    return -1;
  }
  const DWORD at = SetFilePointer(Handle(), 0, nullptr, FILE_CURRENT);
  return at == INVALID_SET_FILE_POINTER ? -1 : static_cast<std::int32_t>(at);
}

// Follows the file pointer, not m_number: after record 3 has been read, the pointer stands at
// record 4 and the result is 4.
std::int32_t Kel_FILE_REL::CurrentRecord() const {
  const std::int32_t at = FilePos();
  if (at < 0 || m_length == 0) {
    return -1;
  }
  return at / m_length;
}

// Reads at the file pointer and leaves m_number alone; setting the two to match is up to the
// caller, mostly through Seek.
bool Kel_FILE_REL::ReadBuffer() {
  if (!IsOpen() || m_length == 0 || m_record.Capacity() <= m_length) {
    return false;
  }
  if (!Read(m_record.Data(), m_length)) {
    return false;
  }
  m_positioned = true;
  m_changed = false;
  return true;
}

bool Kel_FILE_REL::WriteBuffer() {
  if (!IsOpen() || m_length == 0 || m_record.Capacity() <= m_length) {
    return false;
  }
  if (!Write(m_record.Data(), m_length)) {
    return false;
  }
  m_positioned = true;
  m_changed = false;
  // Only a write at or behind the old end can add a record, so the file size is not asked for
  // otherwise.
  if (m_number >= m_count) {
    CountRecords();
  }
  return true;
}

bool Kel_FILE_REL::ReadRecord(std::int32_t n) {
  return Seek(n) >= 0 && ReadBuffer();
}

bool Kel_FILE_REL::WriteRecord(std::int32_t n) {
  return Seek(n) >= 0 && WriteBuffer();
}

bool Kel_FILE_REL::ReadCurrent() {
  return SeekCurrent() >= 0 && ReadBuffer();
}

bool Kel_FILE_REL::WriteCurrent() {
  return SeekCurrent() >= 0 && WriteBuffer();
}

// The first read after a seek takes record m_number itself, and later ones move on: after Seek(3)
// come 3, 4 and 5. The old flag is saved because ReadBuffer sets it, and the number rises only
// after success, so at the end it stays on the last record read.
bool Kel_FILE_REL::ReadSequential() {
  const bool wasPositioned = m_positioned;
  if (!ReadBuffer()) {
    return false;
  }
  if (wasPositioned) {
    ++m_number;
  }
  return true;
}

bool Kel_FILE_REL::WriteSequential() {
  // Here the number rises before the transfer, because WriteBuffer compares it with m_count.
  // Clearing the flag keeps a repeated attempt after a failed write from raising it twice.
  if (m_positioned) {
    ++m_number;
    m_positioned = false;
  }
  return WriteBuffer();
}

std::int32_t Kel_FILE_REL::ReadNext(BYTE* out) {
  if (!ReadSequential()) {
    return -1;
  }
  GetRecordData(out);
  return m_number;
}

std::int32_t Kel_FILE_REL::GetCurrent(BYTE* out) {
  // The file is read only when the buffer does not already hold the record; otherwise changes made
  // in the buffer are returned too.
  if (!m_positioned && !ReadBuffer()) {
    return -1;
  }
  GetRecordData(out);
  return m_number;
}

// Fills the buffer only; a write call must follow to reach the file. The caller must supply
// m_length bytes.
void Kel_FILE_REL::SetRecordData(const BYTE* bytes) {
  if (bytes == nullptr || m_record.Capacity() <= m_length) {
    return;
  }
  for (std::int32_t i = 0; i < m_length; ++i) {
    m_record.Data()[i] = bytes[i];
  }
  m_changed = true;
}

void Kel_FILE_REL::GetRecordData(BYTE* bytes) const {
  if (bytes == nullptr || m_record.Capacity() <= m_length) {
    return;
  }
  for (std::int32_t i = 0; i < m_length; ++i) {
    bytes[i] = m_record.Data()[i];
  }
}

// Positions count from 0, and a width of 0 or less means the rest of the record. At length 100,
// position 90 and width 20 give 10 bytes.
bool Kel_FILE_REL::FieldRange(std::int32_t pos, std::int32_t width, std::int32_t* from,
                              std::int32_t* count) const {
  const std::int32_t length = m_record.Capacity() > m_length ? m_length : 0;
  if (pos < 0 || pos >= length) {
    return false;
  }
  const std::int32_t room = length - pos;
  *from = pos;
  *count = (width <= 0 || width > room) ? room : width;
  return true;
}

void Kel_FILE_REL::FillField(char c, std::int32_t pos, std::int32_t width) {
  std::int32_t from = 0;
  std::int32_t count = 0;
  if (!FieldRange(pos, width, &from, &count)) {
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    m_record.Data()[from + i] = static_cast<BYTE>(c);
  }
  m_changed = true;
}

void Kel_FILE_REL::PutField(const Kel_BLC* block, std::int32_t pos, std::int32_t width) {
  std::int32_t from = 0;
  std::int32_t count = 0;
  if (block == nullptr || !FieldRange(pos, width, &from, &count)) {
    return;
  }
  const std::string_view bytes = BlockView(*block);
  // A text shorter than the field leaves the remaining bytes as they were, so clear the field with
  // FillField first where that matters.
  if (count > static_cast<std::int32_t>(bytes.size())) {
    count = static_cast<std::int32_t>(bytes.size());
  }
  for (std::int32_t i = 0; i < count; ++i) {
    m_record.Data()[from + i] = static_cast<BYTE>(bytes[i]);
  }
  m_changed = true;
}

void Kel_FILE_REL::GetField(Kel_BLC* block, std::int32_t pos, std::int32_t width) const {
  if (block == nullptr) {
    return;
  }
  std::int32_t from = 0;
  std::int32_t count = 0;
  // A position outside the record gives an empty block, not an error.
  if (!FieldRange(pos, width, &from, &count)) {
    count = 0;
  }
  block->Alloc(count > 0 ? count : 1);
  for (std::int32_t i = 0; i < count; ++i) {
    block->Data()[i] = m_record.Data()[from + i];
  }
  block->SetLen(count);
  block->SetPos(0);
  block->Terminate();
}

void Kel_FILE_REL::PutIntField(std::int32_t value, std::int32_t pos, std::int32_t width) {
  Kel_BLC_STR text;
  text.AppendInt(value, static_cast<std::int16_t>(width));
  // PutField cuts digits that go beyond the field at the right end.
  PutField(&text, pos, width);
}

std::int32_t Kel_FILE_REL::GetIntField(std::int32_t pos, std::int32_t width) const {
  Kel_BLC_STR text;
  GetField(&text, pos, width);
  return text.ReadInt();
}
