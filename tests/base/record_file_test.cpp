// Fixed-record files over temporary files: counting, seeking to the append point,
// sequential numbering, field bounds, and files that shrink or are missing.
#include "base/Kel_FILE_REL.h"

#include "base/block_bytes.h"
#include "base/recording_message_sink.h"
#include "base/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test a folder and a recording sink of its own, so files do not carry over and error
// messages are collected instead of shown.
class RecordFile : public ::testing::Test {
 protected:
  // Sets the path only; opening or creating is left to the test, which can choose the record
  // length first.
  void Name(Kel_FILE_REL& file, const std::string& name) { file.SetPath(m_dir.Win(name).c_str()); }
  // n records of 12 bytes, record i filled with the letter 'a' + i.
  void WriteRecords(const std::string& name, int n, const std::string& tail = "") {
    std::string bytes;
    for (int i = 0; i < n; ++i) {
      bytes += std::string(12, static_cast<char>('a' + i));
    }
    // The tail is written behind the whole records, which lets a test end the file in the middle
    // of one.
    TempFolder::WriteBytes(m_dir / name, bytes + tail);
  }
  // Shows the record in memory, not the one on disk, so a read has to come first when the file is
  // to be checked.
  static std::string Record(const Kel_FILE_REL& file) {
    return std::string(reinterpret_cast<const char*>(file.RecordBuffer().Data()),
                       file.RecordLength());
  }

  TempFolder m_dir;
  RecordingMessageSink m_sink;
};

}  // namespace

TEST_F(RecordFile, NewFileAppendsAtItsEnd) {
  Kel_FILE_REL log;
  ASSERT_TRUE(log.SetRecordLength(12));
  Name(log, "RUN.DUR");
  ASSERT_TRUE(log.CreateReadWrite());
  EXPECT_EQ(log.RecordCount(), 0);
  // An empty file has no end to seek to and gives -1, so the first record needs Seek(0). Once
  // there are records, SeekEnd returns the number the next one will get, as the loop below shows.
  EXPECT_EQ(log.SeekEnd(), -1);
  EXPECT_EQ(log.Seek(0), 0);
  const BYTE first[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  log.SetRecordData(first);
  // Setting the data marks the buffer as changed, and the successful write clears the mark.
  EXPECT_TRUE(log.Changed());
  ASSERT_TRUE(log.WriteSequential());
  EXPECT_FALSE(log.Changed());
  EXPECT_EQ(log.RecordCount(), 1);
  EXPECT_EQ(log.RecordNumber(), 0);

  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(log.SeekEnd(), i);
    // Record i is filled with 0x40 + i, so the last one holds 0x42, the byte looked for after
    // reopening.
    const std::vector<BYTE> record(12, static_cast<BYTE>(0x40 + i));
    log.SetRecordData(record.data());
    ASSERT_TRUE(log.WriteSequential());
    EXPECT_EQ(log.RecordCount(), i + 1);
  }
  log.Close();
  EXPECT_EQ(fs::file_size(m_dir / "RUN.DUR"), 36u);

  // A second object has no state from the first, so count and contents must come from the file: 36
  // bytes at 12 each make 3 records.
  Kel_FILE_REL again;
  again.SetRecordLength(12);
  Name(again, "RUN.DUR");
  ASSERT_TRUE(again.OpenReadWrite(true));
  EXPECT_EQ(again.RecordCount(), 3);
  ASSERT_TRUE(again.ReadRecord(0));
  BYTE out[12] = {};
  again.GetRecordData(out);
  EXPECT_EQ(std::vector<BYTE>(out, out + 12), std::vector<BYTE>(first, first + 12));
  ASSERT_TRUE(again.ReadRecord(2));
  EXPECT_EQ(Record(again), std::string(12, '\x42'));
}

TEST_F(RecordFile, CountsSeeksAndSequentialNumbers) {
  WriteRecords("R.DUR", 3);
  Kel_FILE_REL file;
  file.SetRecordLength(12);
  Name(file, "R.DUR");
  ASSERT_TRUE(file.OpenReadWrite(false));

  struct Case {
    std::int32_t seek;
    std::int32_t result;
  };
  // A number past the end is brought back to the append point: 5 becomes 3, which is byte 36. A
  // negative number is refused with -1.
  const Case cases[] = {{0, 0}, {2, 2}, {3, 3}, {5, 3}, {-1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(file.Seek(c.seek), c.result) << c.seek;
    if (c.result >= 0) {
      EXPECT_EQ(file.FilePos(), c.result * 12) << c.seek;
      EXPECT_EQ(file.CurrentRecord(), c.result) << c.seek;
    }
  }

  // Reading in sequence takes the record at the position and moves on, while RecordNumber stays
  // with the one just read.
  EXPECT_EQ(file.Seek(0), 0);
  ASSERT_TRUE(file.ReadSequential());
  EXPECT_EQ(Record(file), std::string(12, 'a'));
  EXPECT_EQ(file.RecordNumber(), 0);
  ASSERT_TRUE(file.ReadSequential());
  EXPECT_EQ(Record(file), std::string(12, 'b'));
  EXPECT_EQ(file.RecordNumber(), 1);
  BYTE out[12];
  EXPECT_EQ(file.ReadNext(out), 2);
  EXPECT_EQ(out[0], 'c');
  // The failed read leaves the number at 2 and the buffer usable, so the last record can still be
  // fetched.
  EXPECT_EQ(file.ReadNext(out), -1) << "past the last record";
  EXPECT_EQ(file.RecordNumber(), 2);
  EXPECT_EQ(file.GetCurrent(out), 2) << "the buffer is still positioned";

  // Overwriting record 1 in place leaves the count alone.
  file.Seek(1);
  // A width of 0 reaches to the end of the record, so all 12 bytes become 'Z'.
  file.FillField('Z', 0, 0);
  ASSERT_TRUE(file.WriteCurrent());
  EXPECT_EQ(file.RecordCount(), 3);
  ASSERT_TRUE(file.ReadRecord(1));
  EXPECT_EQ(Record(file), std::string(12, 'Z'));
}

TEST_F(RecordFile, PartialRecordsAreNotCounted) {
  WriteRecords("P.DUR", 2, "x");  // 25 bytes
  Kel_FILE_REL file;
  file.SetRecordLength(12);
  Name(file, "P.DUR");
  ASSERT_TRUE(file.OpenReadWrite(false));
  // 25 bytes hold two whole records and one byte over; the count drops the rest, and the append
  // point is 2.
  EXPECT_EQ(file.RecordCount(), 2);
  EXPECT_EQ(file.SeekEnd(), 2);

  Kel_FILE_REL defaults;
  // Without a call the length is 1; asking for 0 selects 128 and sizes the buffer to match.
  EXPECT_EQ(defaults.RecordLength(), 1);
  EXPECT_TRUE(defaults.SetRecordLength(0));
  EXPECT_EQ(defaults.RecordLength(), 128);
  EXPECT_EQ(defaults.RecordBuffer().Length(), 128);
}

TEST_F(RecordFile, ShrunkFileGivesShortReadsNotOldBytes) {
  WriteRecords("S.DUR", 3);
  Kel_FILE_REL file;
  file.SetRecordLength(12);
  Name(file, "S.DUR");
  ASSERT_TRUE(file.OpenReadWrite(false));
  ASSERT_EQ(file.RecordCount(), 3);
  // Leaves two whole records and half of the third, though the file was opened with three. Reading
  // record 2 must therefore fail, while record 1, ending at byte 24, is still complete.
  fs::resize_file(m_dir / "S.DUR", 30);  // another program cuts the file
  const BYTE marker[12] = {'m', 'm', 'm', 'm', 'm', 'm', 'm', 'm', 'm', 'm', 'm', 'm'};
  file.SetRecordData(marker);
  EXPECT_FALSE(file.ReadRecord(2)) << "6 of 12 bytes";
  EXPECT_FALSE(file.Positioned());
  EXPECT_TRUE(file.ReadRecord(1));
}

TEST_F(RecordFile, OpenAndCreateFailures) {
  TempFolder::WriteBytes(m_dir / "plain.txt", "x");
  // The message flag is used only for opening. Creating has no quiet form, so its rows expect a
  // message in any case.
  struct Case {
    const char* what;
    std::string name;
    bool create;
    bool message;
    std::vector<int> records;
  };
  const std::string tooLong = std::string(1300, 'n') + ".DUR";
  const Case cases[] = {
      {"missing, quiet", "NONE.DUR", false, false, {}},
      {"missing, with message", "NONE.DUR", false, true, {MSG_RECFILE_NOT_OPENED}},
      {"create below a regular file", "plain.txt\\N.DUR", true, true, {MSG_RECFILE_NOT_CREATED}},
      {"create in a missing folder", "gone\\N.DUR", true, true, {MSG_RECFILE_NOT_CREATED}},
      {"open a path that does not fit", tooLong, false, true, {MSG_RECFILE_NOT_OPENED}},
      {"create a path that does not fit", tooLong, true, true, {MSG_RECFILE_NOT_CREATED}},
  };
  for (const Case& c : cases) {
    // The sink is shared by all rows, so earlier messages have to go before the list is compared.
    m_sink.messages.clear();
    Kel_FILE_REL file;
    file.SetRecordLength(12);
    Name(file, c.name);
    EXPECT_FALSE(c.create ? file.CreateReadWrite() : file.OpenReadWrite(c.message)) << c.what;
    EXPECT_FALSE(file.IsOpen()) << c.what;
    EXPECT_EQ(m_sink.Records(), c.records) << c.what;
    // An object that failed to open must turn down further calls: positions give -1, and buffer
    // reads and writes give false.
    EXPECT_EQ(file.Seek(0), -1) << c.what;
    EXPECT_FALSE(file.ReadBuffer()) << c.what;
    EXPECT_FALSE(file.WriteBuffer()) << c.what;
    EXPECT_EQ(file.FilePos(), -1) << c.what;
  }
  // Trying to create a file below this one must not have touched its contents.
  EXPECT_EQ(TempFolder::ReadBytes(m_dir / "plain.txt"), "x");
}

TEST_F(RecordFile, FieldsStayInsideTheRecord) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each gets the file
    // object as its argument.
    void (*edit)(Kel_FILE_REL&);
    std::string record;
  };
  // The arguments after the block are offset and width. A width of 0, or one too large, ends at
  // the record's end: offset 8 of 12 leaves room for four letters. An offset of 12 or more, or
  // below 0, changes nothing.
  const Case cases[] = {
      {"field in the middle",
       [](Kel_FILE_REL& f) {
         Kel_BLC_STR v("ABCD");
         f.PutField(&v, 2, 3);
       },
       "..ABC......."},
      {"field to the end of the record",
       [](Kel_FILE_REL& f) {
         Kel_BLC_STR v("ABCDEFGHIJKLMNOP");
         f.PutField(&v, 8, 0);
       },
       "........ABCD"},
      {"width past the end is cut",
       [](Kel_FILE_REL& f) {
         Kel_BLC_STR v("ABCDEFGHIJKLMNOP");
         f.PutField(&v, 10, 50);
       },
       "..........AB"},
      {"short block gives only its bytes",
       [](Kel_FILE_REL& f) {
         Kel_BLC_STR v("AB");
         f.PutField(&v, 0, 6);
       },
       "AB.........."},
      {"position past the end does nothing",
       [](Kel_FILE_REL& f) {
         Kel_BLC_STR v("AB");
         f.PutField(&v, 12, 2);
         f.PutField(&v, -1, 2);
         f.FillField('#', 40, 3);
       },
       "............"},
      {"fill cut at the end", [](Kel_FILE_REL& f) { f.FillField('#', 9, 10); }, ".........###"},
      {"integer right-aligned", [](Kel_FILE_REL& f) { f.PutIntField(42, 1, 5); }, ".   42......"},
  };
  for (const Case& c : cases) {
    Kel_FILE_REL file;
    ASSERT_TRUE(file.SetRecordLength(12));
    // No file is opened here; only the buffer is used. The dots make any byte outside the intended
    // field show up.
    file.FillField('.', 0, 0);
    c.edit(file);
    EXPECT_EQ(Record(file), c.record) << c.what;
    EXPECT_EQ(file.RecordBuffer().Length(), 12) << c.what;
  }

  Kel_FILE_REL file;
  file.SetRecordLength(12);
  const BYTE bytes[12] = {'0', '1', '2', '3', ' ', ' ', '-', '7', '8', '9', 'a', 'b'};
  file.SetRecordData(bytes);
  Kel_BLC_STR field;
  file.GetField(&field, 2, 3);
  EXPECT_EQ(Bytes(field), "23 ");
  EXPECT_EQ(field.Pos(), 0);
  // Three bytes are left from offset 9, so a width of 20 gives "9ab". A start beyond the record
  // empties the field instead of keeping its old text.
  file.GetField(&field, 9, 20);
  EXPECT_EQ(Bytes(field), "9ab");
  file.GetField(&field, 20, 2);
  EXPECT_EQ(field.Length(), 0);
  // Offsets 4 to 8 hold "  -78"; the 9 right behind them lies outside the width and must not join
  // the number.
  EXPECT_EQ(file.GetIntField(4, 5), -78);
  EXPECT_EQ(file.GetIntField(0, 2), 1);
}
