// A file of raw fixed-length records, read and written by number or in sequence through a
// record buffer of that length.
#ifndef SERANTO_BASE_KEL_FILE_REL_H
#define SERANTO_BASE_KEL_FILE_REL_H

#include "base/Kel_FILE.h"

#include <cstdint>

class Kel_FILE_REL : public Kel_FILE {
 public:
  Kel_FILE_REL();
  ~Kel_FILE_REL() override;

  bool SetRecordLength(std::uint16_t n);
  bool OpenReadWrite(bool message);
  bool CreateReadWrite();
  bool EnsureOpen(bool message);
  void CountRecords();

  std::int32_t Seek(std::int32_t n);
  std::int32_t SeekCurrent();
  std::int32_t SeekEnd();
  bool SeekByte(std::int32_t offset);
  std::int32_t FilePos() const;
  std::int32_t CurrentRecord() const;

  bool ReadBuffer();
  bool WriteBuffer();
  bool ReadRecord(std::int32_t n);
  bool WriteRecord(std::int32_t n);
  bool ReadCurrent();
  bool WriteCurrent();
  bool ReadSequential();
  bool WriteSequential();
  std::int32_t ReadNext(BYTE* out);
  std::int32_t GetCurrent(BYTE* out);

  // Record data; `bytes` holds the record length. Field operations stay inside the record:
  // pos and width are cut to it, and a block shorter than the width gives only its bytes.
  void SetRecordData(const BYTE* bytes);
  void GetRecordData(BYTE* bytes) const;
  void FillField(char c, std::int32_t pos, std::int32_t width);
  void PutField(const Kel_BLC* block, std::int32_t pos, std::int32_t width);
  void GetField(Kel_BLC* block, std::int32_t pos, std::int32_t width) const;
  void PutIntField(std::int32_t value, std::int32_t pos, std::int32_t width);
  std::int32_t GetIntField(std::int32_t pos, std::int32_t width) const;

  std::int32_t RecordNumber() const { return m_number; }
  std::int32_t RecordCount() const { return m_count; }
  std::uint16_t RecordLength() const { return m_length; }
  bool Positioned() const { return m_positioned; }
  bool Changed() const { return m_changed; }
  const Kel_BLC_STR& RecordBuffer() const { return m_record; }

 private:
  // The part [pos, pos + width) of the record that a field operation may touch.
  bool FieldRange(std::int32_t pos, std::int32_t width, std::int32_t* from,
                  std::int32_t* count) const;

  Kel_BLC_STR m_record;
  std::int32_t m_number = 0;
  std::int32_t m_count = 0;
  std::uint16_t m_length = 1;
  bool m_positioned = false;
  bool m_changed = false;
};

#endif
