// The run log: a file of 12-byte records beside the result data. A structure part describes
// the measuring points; every stored run appends one block of a result start, a product
// marking and one result record per point.
#ifndef SERANTO_RESULTS_KEL_DUR_H
#define SERANTO_RESULTS_KEL_DUR_H

#include <windows.h>

#include <cstdint>
#include <vector>

#include "base/Kel_BLC.h"
#include "base/Kel_FILE_REL.h"
#include "results/Kel_SUM.h"

class Kel_MSK;

// What the run log reads and fills of the loaded program's measuring-point list (0-based
// positions in list order); row numbers are 0 for a reference that is not bound.
class Kel_DUR_POINTS {
 public:
  static constexpr int kRawBytes = 8;

  virtual ~Kel_DUR_POINTS();
  virtual std::int32_t PointCount() const = 0;
  virtual std::uint8_t PointFlags(std::int32_t i) const = 0;
  virtual std::uint16_t StepRow(std::int32_t i) const = 0;
  virtual std::uint16_t PositionRow(std::int32_t i) const = 0;
  virtual std::uint16_t DefinitionRow(std::int32_t i) const = 0;
  virtual std::uint8_t PointState(std::int32_t i) const = 0;
  virtual void SetPointState(std::int32_t i, std::uint8_t state) = 0;
  virtual void GetRaw(std::int32_t i, BYTE* raw) const = 0;
  virtual void SetRaw(std::int32_t i, const BYTE* raw) = 0;
};

// Record kinds.
inline constexpr std::uint8_t DUR_RESULT_START = 1;
inline constexpr std::uint8_t DUR_RESULT_FOLLOW = 2;
inline constexpr std::uint8_t DUR_STRUCTURE_START = 3;
inline constexpr std::uint8_t DUR_STRUCTURE_FOLLOW = 4;
inline constexpr std::uint8_t DUR_SESSION_START = 5;
inline constexpr std::uint8_t DUR_SESSION_FOLLOW = 6;
inline constexpr std::uint8_t DUR_SESSION_END = 7;
inline constexpr std::uint8_t DUR_MARKING_START = 8;
inline constexpr std::uint8_t DUR_MARKING_FOLLOW = 9;

// Message records of "SYS.TSY" (#1 the path): a log without its structure record; a log
// whose points per run differ from the loaded program's.
inline constexpr std::int16_t MSG_RUNLOG_NO_STRUCTURE = 93;
inline constexpr std::int16_t MSG_RUNLOG_OTHER_POINTS = 94;

// The current record.
class Kel_DURset {
 public:
  static constexpr int kLength = 12;

  Kel_DURset() = default;
  virtual ~Kel_DURset();

  void SetIndex(std::int32_t n);
  void Step(std::int32_t n) { number += n; }
  std::uint8_t Kind() const { return static_cast<std::uint8_t>(record[0] & 0x0F); }
  // The record's stamp: time from bytes 8-9, date from bytes 10-11.
  void StampToTime(SYSTEMTIME* time) const;
  // A stamp to be written: precision 1 keeps whole minutes, 2 whole hours.
  DWORD MaskStamp(DWORD stamp) const;
  // The five 16-bit words at bytes 2, 4, 6, 8 and 10 taken from the record, for forms.
  void TakeWords();

  std::uint8_t decoded = 0;
  std::uint8_t session = 0;
  BYTE record[kLength] = {};
  std::int32_t number = 0;
  std::uint8_t precision = 0;
  std::uint16_t words[5] = {};
};

class Kel_DUR {
 public:
  static constexpr std::uint16_t kVersion = 11;
  static constexpr const char* kExtension = "DUR";

  Kel_DUR();
  Kel_DUR(const Kel_DUR&) = delete;
  Kel_DUR& operator=(const Kel_DUR&) = delete;
  virtual ~Kel_DUR();

  bool Init() { return true; }
  void SetExtension();
  void SetPoints(Kel_DUR_POINTS* points) { m_points = points; }

  // A new, empty log with the structure of the point list, replacing the file.
  bool Create(const Kel_FILE* file);
  // An existing log; refused, with a message, when it has no structure record or another
  // number of points per run than the point list.
  bool Open(bool ask);
  bool OpenIfClosed(bool ask);
  void Close() {
    m_file.Close();
    m_windowCount = 0;
  }
  void StampStart();

  bool WriteStructure();
  // True when record 0 is the structure start.
  bool ReadStructure();
  // Appends one block at the end in one write; on failure the log is cut back to where the
  // block began, so that no part of it stays.
  bool WriteTestBlock();
  // The next block into the points. False at the end, and for a block that holds fewer
  // result records than points (ShortBlock() then tells); the next call goes on after it.
  bool ReadTestBlock();
  // The k-th stored block (1 = the first), whatever the running numbers it carries.
  bool SeekTest(std::int32_t k);
  // Asks for k in form 250 of "STAT.TSY" on the form page; on 2 or 52 the block is sought
  // and, when found, read.
  bool AskAndSeekTest(std::int32_t* k);

  bool ReadRecord();
  bool ReadNext();
  bool ReadIfMoved();
  bool SeekLast();
  bool WriteRecord();
  void DecodeRecord();

  bool IsCurrentVersion() const { return m_version == kVersion; }
  std::int32_t BindRecordForm(Kel_MSK* form);
  void AppendBlockTime(Kel_BLC* text, unsigned char terminator) const;
  void AppendBlockDate(Kel_BLC* text, unsigned char terminator) const;

  Kel_DURset& Set() { return m_set; }
  Kel_FILE_REL& File() { return m_file; }
  Kel_BlockDat& Block() { return m_block; }
  std::uint16_t PointsPerBlock() const { return m_perBlock; }
  std::uint16_t Version() const { return m_version; }
  std::int32_t CurrentTest() const { return m_test; }
  bool ShortBlock() const { return m_shortBlock; }
  // The values of the session records decoded last.
  std::int32_t SessionNumber() const { return m_sessionNumber; }
  DWORD SessionStart() const { return m_sessionStart; }
  DWORD SessionEnd() const { return m_sessionEnd; }
  // Blocks stored, as far as the log has been indexed (every block once SeekTest ran).
  std::int32_t BlockCount();

 protected:
  // The bytes at the file's position in one write; a test replaces it to fail part way.
  virtual bool WriteBytes(const BYTE* data, DWORD n);

 private:
  std::int32_t PointCount() const;
  // Writes whole records at record `at`, cutting the file back to `at` on failure.
  bool WriteRecordsAt(std::int32_t at, const std::vector<BYTE>& bytes);
  // The record index of every block, read once from the file and kept up by appends.
  bool EnsureIndex();
  void MessageWithPath(std::int16_t record) const;
  // Record `index` into `out` through a window of records read in one go; a block is then
  // read with one system call instead of one per record. False beyond the last record.
  bool FetchRecord(std::int32_t index, BYTE* out);

  Kel_DURset m_set;
  Kel_FILE_REL m_file;
  Kel_BlockDat m_block;
  Kel_DUR_POINTS* m_points = nullptr;
  std::uint16_t m_perBlock = 0;
  std::int32_t m_test = 0;
  bool m_blockRead = false;
  std::uint16_t m_version = 0;
  std::int32_t m_sessionNumber = 0;
  DWORD m_sessionStart = 0;
  DWORD m_sessionEnd = 0;
  std::vector<std::int32_t> m_blockStarts;
  bool m_indexed = false;
  bool m_shortBlock = false;
  std::vector<BYTE> m_window;
  std::int32_t m_windowFirst = 0;
  std::int32_t m_windowCount = 0;
};

#endif
