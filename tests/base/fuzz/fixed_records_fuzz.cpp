// Fixed records: the first byte sets the record length, the rest is the file. Every record
// reads by number and in sequence without fault, and records written back in sequence to a
// new file give the whole records of the old one byte for byte.
#include "base/Kel_FILE_REL.h"

#include "fuzz/fuzz_input.h"
#include "base/temp_folder.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 14) {
    return 0;
  }
  static TempFolder folder;
  const std::uint16_t length = static_cast<std::uint16_t>(data[0] % 40);
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  TempFolder::WriteBytes(folder / "IN.DAT", bytes);

  Kel_FILE_REL in;
  in.SetPath(folder.Win("IN.DAT").c_str());
  Require(in.SetRecordLength(length));
  const std::uint16_t used = in.RecordLength();
  if (!in.OpenReadWrite(false)) {
    return 0;
  }
  const std::int32_t count = in.RecordCount();
  Require(count == static_cast<std::int32_t>(bytes.size() / used));
  std::vector<std::string> records;
  std::vector<BYTE> record(used);
  for (std::int32_t n = 0; n < count; ++n) {
    Require(in.ReadRecord(n));
    in.GetRecordData(record.data());
    records.emplace_back(reinterpret_cast<const char*>(record.data()), used);
    Kel_BLC_STR field;
    in.GetField(&field, n % (used + 2), 5);
    in.GetIntField(n % (used + 2), 4);
  }
  Require(!in.ReadRecord(count));
  in.Seek(0);
  for (std::int32_t n = 0; n < count; ++n) {
    Require(in.ReadSequential());
    in.GetRecordData(record.data());
    Require(std::string(reinterpret_cast<const char*>(record.data()), used) ==
            records[static_cast<std::size_t>(n)]);
  }
  in.Close();

  Kel_FILE_REL out;
  out.SetPath(folder.Win("OUT.DAT").c_str());
  Require(out.SetRecordLength(length));
  Require(out.CreateReadWrite());
  for (const std::string& r : records) {
    out.SetRecordData(reinterpret_cast<const BYTE*>(r.data()));
    Require(out.WriteSequential());
  }
  Require(out.RecordCount() == count);
  out.Close();
  Require(TempFolder::ReadBytes(folder / "OUT.DAT") ==
          bytes.substr(0, static_cast<std::size_t>(count) * used));
  return 0;
}
