// Run-log records, little-endian and read and written byte by byte: the 32-bit field at byte 2
// is not aligned.
#include "results/Kel_DUR.h"

#include "base/Kel_MSG.h"
#include "base/Kel_UHR.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"
#include "testprog/Kel_FORM_PAGE.h"

namespace {

constexpr int kLength = Kel_DURset::kLength;
// Records read at a time while the blocks of an opened log are indexed.
constexpr DWORD kIndexChunk = 4096;

// Low byte first: 0x1234 is stored as 34 12. Bits above the sixteenth are cut off, so callers may
// pass wider values.
void Put16(BYTE* r, int at, std::uint32_t v) {
  r[at] = static_cast<BYTE>(v & 0xFF);
  r[at + 1] = static_cast<BYTE>((v >> 8) & 0xFF);
}

void Put32(BYTE* r, int at, std::uint32_t v) {
  Put16(r, at, v & 0xFFFF);
  Put16(r, at + 2, v >> 16);
}

std::uint16_t Get16(const BYTE* r, int at) {
  return static_cast<std::uint16_t>(r[at] | (r[at + 1] << 8));
}

std::uint32_t Get32(const BYTE* r, int at) {
  // Each half is widened to unsigned before the shift. A 16-bit value would otherwise be promoted
  // to int, and a high half from 0x8000 up would shift into the sign bit.
  return static_cast<std::uint32_t>(Get16(r, at)) |
         (static_cast<std::uint32_t>(Get16(r, at + 2)) << 16);
}

// A cleared record of the kind at the end of the bytes; its first byte.
BYTE* NewRecord(std::vector<BYTE>& bytes, std::uint8_t kind) {
  // Growing the vector can move its bytes, so a pointer from an earlier call must not be used
  // after this one. The writers finish each record before they ask for the next.
  bytes.resize(bytes.size() + kLength, 0);
  BYTE* r = bytes.data() + bytes.size() - kLength;
  r[0] = kind;
  return r;
}

// The low word of a stamp is the DOS time and the high word the DOS date.
SYSTEMTIME TimeOfStamp(DWORD stamp) {
  SYSTEMTIME time = {};
  UnpackDosTime(&time, static_cast<WORD>(stamp & 0xFFFF));
  UnpackDosDate(&time, static_cast<WORD>(stamp >> 16));
  return time;
}

}  // namespace

Kel_DUR_POINTS::~Kel_DUR_POINTS() = default;

Kel_DURset::~Kel_DURset() = default;

// A negative number becomes 0, which is what SeekLast gets for an empty file. Clearing the decoded
// mark makes ReadIfMoved read again even if the number is unchanged.
void Kel_DURset::SetIndex(std::int32_t n) {
  number = n < 0 ? 0 : n;
  decoded = 0;
  session = 0;
}

void Kel_DURset::StampToTime(SYSTEMTIME* time) const {
  if (time == nullptr) {
    return;
  }
  // The stamp is the 32-bit field at byte 8, so its time word lies at byte 8 and its date word at
  // byte 10.
  UnpackDosTime(time, Get16(record, 8));
  UnpackDosDate(time, Get16(record, 10));
}

// Only the time half is coarsened, the date half stays whole. 14:37:20 is 0x74AA; precision 1
// makes it 0x74A0, which is 14:37:00, and precision 2 makes it 0x7000, which is 14:00:00.
DWORD Kel_DURset::MaskStamp(DWORD stamp) const {
  // The time word holds hour << 11 | minute << 5 | second / 2: 0xFFE0 drops the seconds,
  // 0xF800 the minutes too.
  switch (precision) {
    case 1:
      return stamp & 0xFFFFFFE0u;
    case 2:
      return stamp & 0xFFFFF800u;
    default:
      return stamp;
  }
}

// Copies bytes 2 to 11 of the record as five words, so words[2] comes from bytes 6 and 7. These
// copies are what BindRecordForm hands to the boxes.
void Kel_DURset::TakeWords() {
  for (int i = 0; i < 5; ++i) {
    words[i] = Get16(record, 2 + 2 * i);
  }
}

Kel_DUR::Kel_DUR() {
  m_file.SetRecordLength(kLength);
  StampStart();
}

Kel_DUR::~Kel_DUR() = default;

void Kel_DUR::SetExtension() {
  m_file.SetExtension(kExtension);
}

std::int32_t Kel_DUR::PointCount() const {
  return m_points != nullptr ? m_points->PointCount() : 0;
}

void Kel_DUR::StampStart() {
  m_block.stamp = CurrentDosDateTime();
}

bool Kel_DUR::WriteBytes(const BYTE* data, DWORD n) {
  return m_file.Write(data, n);
}

// Writes whole records starting at record number at, and is used for both the structure and the
// test blocks. The read window is dropped first, as its bytes may no longer match the file.
bool Kel_DUR::WriteRecordsAt(std::int32_t at, const std::vector<BYTE>& bytes) {
  m_windowCount = 0;
  // The product is formed in 64 bits because the seek takes a signed 32-bit offset; a log that
  // would grow past that limit is refused before anything is written.
  const std::int64_t offset = static_cast<std::int64_t>(at) * kLength;
  if (offset > 0x7FFFFFFF || !m_file.SeekByte(static_cast<std::int32_t>(offset))) {
    return false;
  }
  if (!WriteBytes(bytes.data(), static_cast<DWORD>(bytes.size()))) {
    // Cut back to the block's start: a reader must never meet part of a block.
    if (m_file.SeekByte(static_cast<std::int32_t>(offset))) {
      SetEndOfFile(m_file.Handle());
    }
    m_file.CountRecords();
    return false;
  }
  m_file.CountRecords();
  return true;
}

// Starts a new log over any file of that name and writes the structure at once, since each later
// block depends on it.
bool Kel_DUR::Create(const Kel_FILE* file) {
  m_version = kVersion;
  m_file.Close();
  if (file != nullptr) {
    m_file.CopyName(file);
  }
  SetExtension();
  m_file.SetMode(FILE_MODE_OVERWRITE);
  if (!m_file.CreateReadWrite()) {
    return false;
  }
  // A new file has no blocks, so the empty index is already complete. WriteTestBlock can then
  // extend it without a scan.
  m_blockStarts.clear();
  m_indexed = true;
  m_set.SetIndex(0);
  return WriteStructure();
}

// Writes one start record with the point count, version and stamp, then one record per point. With
// 3 points the structure fills records 0 to 3 and the first test block starts at record 4.
bool Kel_DUR::WriteStructure() {
  if (m_points == nullptr) {
    return false;
  }
  StampStart();
  const std::int32_t n = PointCount();
  std::vector<BYTE> bytes;
  bytes.reserve(static_cast<std::size_t>(n + 1) * kLength);
  BYTE* r = NewRecord(bytes, DUR_STRUCTURE_START);
  r[1] = kLength;
  Put32(r, 2, static_cast<std::uint32_t>(n));
  Put16(r, 6, m_version);
  Put32(r, 8, m_set.MaskStamp(m_block.stamp));
  for (std::int32_t i = 0; i < n; ++i) {
    r = NewRecord(bytes, DUR_STRUCTURE_FOLLOW);
    r[1] = m_points->PointFlags(i);
    // Points are numbered from 1 in the file and from 0 in memory.
    Put16(r, 2, static_cast<std::uint32_t>(i + 1));
    Put16(r, 4, m_points->StepRow(i));
    Put16(r, 6, m_points->PositionRow(i));
    Put16(r, 8, m_points->DefinitionRow(i));
  }
  if (!WriteRecordsAt(0, bytes)) {
    return false;
  }
  // Set only after a successful write: WriteTestBlock compares against this count, and it has to
  // describe what the file holds.
  m_perBlock = static_cast<std::uint16_t>(n);
  return true;
}

// Reads record 0 and takes over point count and version. Both are zeroed first, so after a failure
// no values of an earlier file remain.
bool Kel_DUR::ReadStructure() {
  m_perBlock = 0;
  m_version = 0;
  m_set.SetIndex(0);
  if (!ReadRecord() || m_set.Kind() != DUR_STRUCTURE_START) {
    return false;
  }
  m_perBlock = Get16(m_set.record, 2);
  m_version = Get16(m_set.record, 6);
  return true;
}

void Kel_DUR::MessageWithPath(std::int16_t record) const {
  Kel_BLC_STR path;
  m_file.GetFullPath(&path);
  Kel_ShowSysError(record, path.Text());
}

bool Kel_DUR::Open(bool ask) {
  if (!m_file.OpenReadWrite(ask)) {
    return false;
  }
  // The index is only marked as missing here; EnsureIndex builds it when a block is first sought
  // or counted.
  m_indexed = false;
  m_blockStarts.clear();
  m_windowCount = 0;
  // Reading another program's log, or a file that is no log, would mix foreign bytes into
  // the points, and appending to it would break its blocks.
  if (!ReadStructure()) {
    MessageWithPath(MSG_RUNLOG_NO_STRUCTURE);
    m_file.Close();
    return false;
  }
  // Without attached points there is nothing to compare, and the log opens whatever its point
  // count.
  if (m_points != nullptr && m_perBlock != PointCount()) {
    MessageWithPath(MSG_RUNLOG_OTHER_POINTS);
    m_file.Close();
    return false;
  }
  return true;
}

// A file that is already open counts as success and is not checked against the points again.
bool Kel_DUR::OpenIfClosed(bool ask) {
  return m_file.IsOpen() || Open(ask);
}

// Appends one finished test: a result start, a marking record and one record per point, so 3
// points make 5 records. All are built in memory and written in one go, which lets WriteRecordsAt
// take back the whole block on failure.
bool Kel_DUR::WriteTestBlock() {
  if (m_points == nullptr || !m_file.IsOpen()) {
    return false;
  }
  const std::int32_t n = PointCount();
  // A block of another size than the structure's would shift every block after it.
  if (n != m_perBlock) {
    return false;
  }
  std::vector<BYTE> bytes;
  bytes.reserve(static_cast<std::size_t>(n + 2) * kLength);
  BYTE* r = NewRecord(bytes, DUR_RESULT_START);
  r[1] = m_block.result;
  Put32(r, 2, static_cast<std::uint32_t>(m_block.running));
  Put16(r, 6, m_block.diagnosis);
  Put32(r, 8, m_set.MaskStamp(m_block.stamp));
  r = NewRecord(bytes, DUR_MARKING_START);
  Put32(r, 2, static_cast<std::uint32_t>(m_block.goodPart));
  Put32(r, 8, static_cast<std::uint32_t>(m_block.failedPart));
  for (std::int32_t i = 0; i < n; ++i) {
    r = NewRecord(bytes, DUR_RESULT_FOLLOW);
    r[1] = m_points->PointState(i);
    Put16(r, 2, static_cast<std::uint32_t>(i + 1));
    // The raw value goes straight into the record from byte 4 on, behind kind, state and point
    // number.
    m_points->GetRaw(i, r + 4);
  }
  const std::int32_t at = m_file.RecordCount();
  if (!WriteRecordsAt(at, bytes)) {
    return false;
  }
  // An index not yet built must stay untouched: the later scan finds this block itself, and an
  // entry made now would not be the whole list.
  if (m_indexed) {
    m_blockStarts.push_back(at);
  }
  return true;
}

// Copies one record out of a read-ahead window and refills the window from index on when the
// record lies outside it. Reading forward thus costs few file accesses. The record is not decoded.
bool Kel_DUR::FetchRecord(std::int32_t index, BYTE* out) {
  if (index < m_windowFirst || index >= m_windowFirst + m_windowCount) {
    // The window counts as empty until the read has succeeded, so a failed refill cannot serve old
    // bytes under a new number.
    m_windowCount = 0;
    const std::int32_t count = m_file.RecordCount();
    if (index < 0 || index >= count || !m_file.SeekByte(index * kLength)) {
      return false;
    }
    const std::int32_t want = count - index < static_cast<std::int32_t>(kIndexChunk)
                                  ? count - index
                                  : static_cast<std::int32_t>(kIndexChunk / 16);
    m_window.resize(static_cast<std::size_t>(want) * kLength);
    DWORD done = 0;
    if (ReadFile(m_file.Handle(), m_window.data(), static_cast<DWORD>(m_window.size()), &done,
                 nullptr) == 0) {
      return false;
    }
    m_windowFirst = index;
    // Only whole records count; a torn rest at the end of the file is ignored.
    m_windowCount = static_cast<std::int32_t>(done / kLength);
    if (m_windowCount == 0) {
      return false;
    }
  }
  const BYTE* from = m_window.data() + static_cast<std::size_t>(index - m_windowFirst) * kLength;
  for (int i = 0; i < kLength; ++i) {
    out[i] = from[i];
  }
  return true;
}

// Reads the record at the current number, copies its bytes and decodes them into the block fields.
// On failure the former record stays in place.
bool Kel_DUR::ReadRecord() {
  if (!m_file.ReadRecord(m_set.number)) {
    return false;
  }
  m_file.GetRecordData(m_set.record);
  DecodeRecord();
  return true;
}

bool Kel_DUR::ReadNext() {
  m_set.Step(1);
  return ReadRecord();
}

// True means that a record was read just now. False covers both a failed read and a record that is
// already current, so it cannot be taken as an error by itself.
bool Kel_DUR::ReadIfMoved() {
  if (m_file.RecordNumber() == m_set.number && m_file.Positioned() && m_set.decoded != 0) {
    return false;
  }
  return ReadRecord();
}

// Only positions the file on the last record; its bytes are neither copied into the set nor
// decoded.
bool Kel_DUR::SeekLast() {
  m_set.SetIndex(m_file.RecordCount() - 1);
  return m_file.ReadRecord(m_set.number);
}

bool Kel_DUR::WriteRecord() {
  m_windowCount = 0;
  m_file.SetRecordData(m_set.record);
  return m_file.WriteSequential();
}

// Spreads the record over the block and session fields by its kind. Kinds without a case leave
// those fields alone, so the block gathers its data from several records in turn.
void Kel_DUR::DecodeRecord() {
  m_set.decoded = 1;
  m_set.session = 0;
  m_set.TakeWords();
  const BYTE* r = m_set.record;
  switch (m_set.Kind()) {
    case DUR_RESULT_START:
      m_block.status = r[0];
      m_block.diagnosis = Get16(r, 6);
      m_block.result = r[1];
      m_block.stamp = Get32(r, 8);
      m_block.running = static_cast<std::int32_t>(Get32(r, 2));
      // The version comes from ReadStructure, which therefore has to run before result records are
      // decoded.
      if (!IsCurrentVersion()) {
        m_block.SplitNumber();
      }
      break;
    case DUR_STRUCTURE_START:
      // In a structure start this field is the number of points, so the running number means a
      // test only after a result start has been decoded.
      m_block.running = static_cast<std::int32_t>(Get32(r, 2));
      break;
    case DUR_SESSION_START:
    case DUR_SESSION_END:
      m_block.running = static_cast<std::int32_t>(Get32(r, 2));
      m_sessionNumber = Get16(r, 6);
      (m_set.Kind() == DUR_SESSION_START ? m_sessionStart : m_sessionEnd) = Get32(r, 8);
      break;
    case DUR_MARKING_START:
      m_block.goodPart = static_cast<std::int32_t>(Get32(r, 2));
      m_block.failedPart = static_cast<std::int32_t>(Get32(r, 8));
      break;
    default:
      break;
  }
}

// Scans the log once and notes the record number of each result start. Until a scan has completed
// the index stays marked as missing, and the next call starts over from an empty list.
bool Kel_DUR::EnsureIndex() {
  if (m_indexed) {
    return true;
  }
  if (!m_file.IsOpen()) {
    return false;
  }
  m_blockStarts.clear();
  m_file.CountRecords();
  const std::int32_t count = m_file.RecordCount();
  // Skips the structure: its start record plus one record per point, so with 3 points the scan
  // begins at record 4.
  std::int32_t at = 1 + m_perBlock;
  std::vector<BYTE> chunk(static_cast<std::size_t>(kIndexChunk) * kLength);
  while (at < count) {
    if (!m_file.SeekByte(at * kLength)) {
      return false;
    }
    const std::int32_t want = count - at < static_cast<std::int32_t>(kIndexChunk)
                                  ? count - at
                                  : static_cast<std::int32_t>(kIndexChunk);
    DWORD done = 0;
    if (ReadFile(m_file.Handle(), chunk.data(), static_cast<DWORD>(want * kLength), &done,
                 nullptr) == 0 ||
        done < static_cast<DWORD>(kLength)) {
      return false;
    }
    const std::int32_t got = static_cast<std::int32_t>(done / kLength);
    for (std::int32_t i = 0; i < got; ++i) {
      // The kind is in the low four bits of the first byte; the upper bits are masked off before
      // comparing.
      if ((chunk[static_cast<std::size_t>(i) * kLength] & 0x0F) == DUR_RESULT_START) {
        m_blockStarts.push_back(at + i);
      }
    }
    // Advances by what was really read, so a short read only leads to another round.
    at += got;
  }
  m_indexed = true;
  return true;
}

std::int32_t Kel_DUR::BlockCount() {
  EnsureIndex();
  return static_cast<std::int32_t>(m_blockStarts.size());
}

// Tests count from 1. The number is kept even if the test does not exist, and the read mark is
// cleared so that the next ReadTestBlock stays on this test and does not count up.
bool Kel_DUR::SeekTest(std::int32_t k) {
  m_test = k;
  m_blockRead = false;
  if (!EnsureIndex()) {
    return false;
  }
  if (k < 1 || k > static_cast<std::int32_t>(m_blockStarts.size())) {
    // A number out of range leaves the set just past the last record, not on the block sought
    // before.
    m_set.SetIndex(m_file.RecordCount());
    return false;
  }
  m_set.SetIndex(m_blockStarts[static_cast<std::size_t>(k - 1)]);
  return ReadRecord();
}

bool Kel_DUR::AskAndSeekTest(std::int32_t* k) {
  Kel_FORM_PAGE* page = Kel_GetFormPage();
  Kel_MSK* form = page != nullptr && k != nullptr ? page->Show("STAT.TSY", 250) : nullptr;
  if (form == nullptr) {
    return false;
  }
  // The field with id 1 writes directly into the caller's number, so the boxes are unbound again
  // as soon as the form has run.
  Kel_BindBoxes(form, [k](Kel_BOX0* box) { return box->GetFieldId() == 1 && box->BindLong(k); });
  const std::int16_t code = page->Run();
  form->UnbindAll();
  page->End();
  // Only these two codes accept the number; any other ends without moving in the log.
  if (code != 2 && code != 52) {
    return false;
  }
  return SeekTest(*k) && ReadTestBlock();
}

// Reads the block at or after the current record into the points. Called again without a seek, it
// goes on with the following block, because the reading stops on the record that ends this one.
bool Kel_DUR::ReadTestBlock() {
  if (m_points == nullptr) {
    return false;
  }
  if (m_blockRead) {
    ++m_test;
    m_blockRead = false;
  }
  m_shortBlock = false;
  const std::int32_t n = PointCount();
  // Every point starts the block empty: a point missing from it must not show the bytes of
  // the block before.
  const BYTE zeros[Kel_DUR_POINTS::kRawBytes] = {};
  for (std::int32_t i = 0; i < n; ++i) {
    m_points->SetPointState(i, 0);
    m_points->SetRaw(i, zeros);
  }
  if (!ReadRecord()) {
    return false;
  }
  // Passes over records between blocks, such as session marks, decoding each on the way.
  while (m_set.Kind() != DUR_RESULT_START) {
    if (!ReadNext()) {
      return false;
    }
  }
  m_block.block = m_test;
  std::vector<bool> seen(static_cast<std::size_t>(n), false);
  std::int32_t seenCount = 0;
  for (;;) {
    m_set.Step(1);
    if (!FetchRecord(m_set.number, m_set.record)) {
      break;
    }
    // The fetched bytes are not decoded yet. For point records the mark stays 0, so a later
    // ReadIfMoved reads the record properly.
    m_set.decoded = 0;
    const std::uint8_t kind = m_set.Kind();
    if (kind == DUR_RESULT_START || kind == DUR_SESSION_END) {
      break;
    }
    if (kind != DUR_RESULT_FOLLOW) {
      DecodeRecord();
      continue;
    }
    const std::int32_t p = Get16(m_set.record, 2);
    // The point number is used as an index below, so a number outside 1 to n is skipped.
    if (p < 1 || p > n) {
      continue;
    }
    m_points->SetPointState(p - 1, m_set.record[1]);
    m_points->SetRaw(p - 1, m_set.record + 4);
    // A point that occurs twice keeps its last value but counts once, so a duplicate cannot hide a
    // missing point.
    if (!seen[static_cast<std::size_t>(p - 1)]) {
      seen[static_cast<std::size_t>(p - 1)] = true;
      ++seenCount;
    }
  }
  m_blockRead = true;
  // With 3 points and records for 1 and 3 only, the count is 2: the call returns false, point 2
  // stays zeroed, and the short-block mark tells this case from a failed read.
  if (seenCount < n) {
    m_shortBlock = true;
    return false;
  }
  return true;
}

// Field 1 is the record number, 2 and 3 are the first two bytes, and 10 to 14 are the five words,
// so field 12 shows bytes 6 and 7. The result counts all boxes of the form, not just the bound
// ones.
std::int32_t Kel_DUR::BindRecordForm(Kel_MSK* form) {
  if (form == nullptr) {
    return 0;
  }
  Kel_BindBoxes(form, [this](Kel_BOX0* box) {
    const std::int16_t id = box->GetFieldId();
    if (id == 1) {
      return box->BindLong(&m_set.number);
    }
    if (id == 2 || id == 3) {
      return box->BindByte(&m_set.record[id - 2]);
    }
    // The words are copies: a box must not point at unaligned bytes of the record.
    return id >= 10 && id <= 14 && box->BindUShort(&m_set.words[id - 10]);
  });
  return form->Count();
}

void Kel_DUR::AppendBlockTime(Kel_BLC* text, unsigned char terminator) const {
  if (text == nullptr) {
    return;
  }
  // The stamp is that of the result start decoded last, or of StampStart if that ran later.
  const SYSTEMTIME time = TimeOfStamp(m_block.stamp);
  text->AppendTime(&time, terminator);
}

void Kel_DUR::AppendBlockDate(Kel_BLC* text, unsigned char terminator) const {
  if (text == nullptr) {
    return;
  }
  const SYSTEMTIME time = TimeOfStamp(m_block.stamp);
  text->AppendDate(&time, terminator, true);
}
