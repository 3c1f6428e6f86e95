// The run log: record bytes written and read back, blocks found by their place in the log,
// stamps, short and foreign logs, and a block write that fails part way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/Kel_BLC_View.h"
#include "base/Kel_UHR.h"
#include "base/recording_message_sink.h"
#include "base/temp_folder.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "tests/results/run_points.h"
#include "tests/testprog/scripted_form_page.h"

namespace {

// Writes run logs through Kel_DUR into a temporary folder and checks both the raw bytes and what a
// log object reads back from them. The RunLog fixture owns the log, the file name it is created
// from and a RunPoints list, which serves as the source of a stored block and the target of a read
// one. Store fills block and points and appends; SeekTest finds a block by its place, and
// ReadTestBlock then reads it and moves on to the next. Many tests close the log, edit the file's
// bytes and open it again, relying on 12-byte records: a structure record, one record per point,
// then the blocks.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) {
      // A bar stands at each 12-byte record boundary, so the expected strings read one record per
      // piece. The count starts at the string passed in, so a substring has to begin at a record
      // start for the bars to fall right.
      out += (i % 12 == 0) ? '|' : ' ';
    }
    const auto b = static_cast<unsigned char>(bytes[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// 2026-12-19 14:37:52: date (46 << 9 | 12 << 5 | 19) = 0x5D93, time (14 << 11 | 37 << 5 | 26).
constexpr DWORD kDate = (46u << 9) | (12u << 5) | 19u;
// The date fills the high word, the time the low one, with seconds stored in steps of two.
// Stamp(14, 37, 52) gives 0x5D93 over 0x74BA, as 0x7000 | 0x04A0 | 0x1A. An odd second is rounded
// down, so tests that compare stamps use even ones.
constexpr DWORD Stamp(DWORD h, DWORD m, DWORD s) {
  return kDate << 16 | h << 11 | m << 5 | s / 2;
}

// Members are destroyed in reverse order, so the log goes before the points it was given by
// address, and the folder outlives both the log and the file name. SetUp hands the points over
// before any Create, because a log without points refuses to be created.
class RunLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The three points differ in flags and row numbers, and the third uses values above 255, so
    // that swapped bytes or fields show in the record bytes.
    points.points[0] = {0x21, 10, 20, 30, 0, {}};
    points.points[1] = {0x00, 11, 0, 31, 0, {}};
    points.points[2] = {0x80, 0x1234, 0xBEEF, 0, 0, {}};
    log.SetPoints(&points);
    // The name given ends in DUS, but the log is written to RUN.DUR: Create takes the name and
    // sets its own extension.
    file.SetPath(folder.Win("RUN.DUS").c_str());
  }
  std::string Bytes() const { return TempFolder::ReadBytes(folder / "RUN.DUR"); }
  // Fills the block numbers and the points for a run and stores it.
  bool Store(std::int32_t running, std::uint8_t result, std::uint32_t seed) {
    // The part numbers are multiples of the running number, so a mix-up of the three is visible.
    // running * 100 has to fit in 32 bits; the largest value used here, 0x01020304, gives
    // 0x64C92D90, which does.
    log.Block().running = running;
    log.Block().result = result;
    log.Block().diagnosis = static_cast<std::uint16_t>(seed);
    log.Block().goodPart = running * 10;
    log.Block().failedPart = running * 100;
    // A fixed stamp keeps the block's bytes independent of the clock.
    log.Block().stamp = Stamp(14, 37, 52);
    // The points must be measured before the write, since the log takes their states and raw bytes
    // from the list at that moment.
    points.Measure(seed);
    return log.WriteTestBlock();
  }

  // A new log with runs 1 to n (run 2 failed, the others good), closed.
  bool CreateWithRuns(int n) {
    if (!log.Create(&file)) {
      return false;
    }
    // With three points the structure takes records 0 to 3 and each block five more: start,
    // product marking and three results. Block k therefore starts at record 4 + 5 * (k - 1), and
    // three runs make 19 records.
    for (int k = 1; k <= n; ++k) {
      if (!Store(k, k == 2 ? 12 : 4, static_cast<std::uint32_t>(k))) {
        return false;
      }
    }
    // Closed so that another log object can open the file, or a test can rewrite its bytes.
    log.Close();
    return true;
  }

  TempFolder folder;
  RecordingMessageSink sink;
  RunPoints points{3};
  Kel_DUR log;
  Kel_FILE file;
};

TEST_F(RunLog, RecordBytesOfTheStructureAndOneBlock) {
  ASSERT_TRUE(log.Create(&file));
  // The structure's stamp is the time of creation; bytes 8-11 are left out.
  std::string bytes = Bytes();
  ASSERT_EQ(bytes.size(), 4u * 12);
  // Read low byte first: kind 3, the point count 3 in bytes 2-3 and the version 11 in bytes 6-7.
  EXPECT_EQ(Hex(bytes.substr(0, 8)), "03 0C 03 00 00 00 0B 00");
  // One kind 4 record per point: flags, the point number counted from 1, then step, position and
  // definition row, each low byte first. 0x1234 therefore appears as 34 12.
  EXPECT_EQ(Hex(bytes.substr(12)),
            "04 21 01 00 0A 00 14 00 1E 00 00 00|"
            "04 00 02 00 0B 00 00 00 1F 00 00 00|"
            "04 80 03 00 34 12 EF BE 00 00 00 00");
  ASSERT_TRUE(Store(0x01020304, 0x0D, 0xABCD));
  bytes = Bytes();
  ASSERT_EQ(bytes.size(), 9u * 12);
  // The stamp also stands low byte first, BA 74 93 5D. Casting to char keeps the lowest byte of
  // each shifted value.
  const std::string stamp = Hex(std::string(
      {static_cast<char>(Stamp(14, 37, 52) & 0xFF), static_cast<char>(Stamp(14, 37, 52) >> 8),
       static_cast<char>(kDate & 0xFF), static_cast<char>(kDate >> 8)}));
  // The start record holds the result, the running number and the diagnosis. The product marking
  // holds the good part in bytes 2-5 and the failed part in bytes 8-11: 0x01020304 * 10 is
  // 0x0A141E28, written 28 1E 14 0A.
  EXPECT_EQ(Hex(bytes.substr(48, 24)), "01 0D 04 03 02 01 CD AB " + stamp +
                                           "|"
                                           "08 00 28 1E 14 0A 00 00 90 2D C9 64");
  // Point 1 (state 9), raw bytes seed * 31 + i * 7 + k.
  const BYTE first = static_cast<BYTE>(0xABCD * 31);
  std::string raw;
  for (int k = 0; k < 8; ++k) {
    raw += static_cast<char>(static_cast<BYTE>(first + k));
  }
  EXPECT_EQ(Hex(bytes.substr(72, 12)), "02 05 01 00 " + Hex(raw));
  // The second point has an odd index, for which Measure sets state 13, hence 0D between two
  // points with 05.
  EXPECT_EQ(Hex(bytes.substr(84, 4)), "02 0D 02 00");
  EXPECT_EQ(Hex(bytes.substr(96, 4)), "02 05 03 00");
}

TEST_F(RunLog, BlocksReadBackIntoThePoints) {
  ASSERT_TRUE(CreateWithRuns(3));
  RunPoints expected{3};
  expected.Measure(2);

  RunPoints read{3};
  Kel_DUR reader;
  reader.SetPoints(&read);
  // The reader gets only the name and its own point list, so what it reports has to come from the
  // file.
  reader.File().CopyName(&log.File());
  ASSERT_TRUE(reader.Open(false));
  EXPECT_EQ(reader.PointsPerBlock(), 3);
  EXPECT_TRUE(reader.IsCurrentVersion());
  ASSERT_TRUE(reader.SeekTest(2));
  ASSERT_TRUE(reader.ReadTestBlock());
  EXPECT_EQ(reader.Block().block, 2);
  EXPECT_EQ(reader.Block().running, 2);
  EXPECT_EQ(reader.Block().result, 12);
  EXPECT_EQ(reader.Block().goodPart, 20);
  EXPECT_EQ(reader.Block().failedPart, 200);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(read.points[i].state, expected.points[i].state) << i;
    EXPECT_EQ(read.points[i].raw, expected.points[i].raw) << i;
  }
  // The next blocks follow without a new search, then the end.
  ASSERT_TRUE(reader.ReadTestBlock());
  EXPECT_EQ(reader.Block().block, 3);
  EXPECT_EQ(reader.Block().running, 3);
  // ReadTestBlock returns false both at the end and for an incomplete block; ShortBlock tells the
  // two apart.
  EXPECT_FALSE(reader.ReadTestBlock());
  EXPECT_FALSE(reader.ShortBlock());
  EXPECT_FALSE(reader.SeekTest(4)) << "never stored";
  EXPECT_FALSE(reader.SeekTest(0));
}

TEST_F(RunLog, ABlockStoredAfterAReadIsReadWhole) {
  ASSERT_TRUE(log.Create(&file));
  ASSERT_TRUE(Store(1, 4, 1));
  ASSERT_TRUE(log.SeekTest(1));
  ASSERT_TRUE(log.ReadTestBlock());
  ASSERT_TRUE(Store(2, 12, 2));
  RunPoints expected{3};
  expected.Measure(2);
  // No SeekTest comes before this read: appending block 2 must leave the log reading on after
  // block 1.
  ASSERT_TRUE(log.ReadTestBlock());
  EXPECT_EQ(log.Block().running, 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(points.points[i].raw, expected.points[i].raw) << i;
  }
}

TEST_F(RunLog, BlocksAreFoundByTheirPlaceNotByTheirRunningNumber) {
  // Counters carried over from an earlier series: the first block is run 500.
  ASSERT_TRUE(log.Create(&file));
  ASSERT_TRUE(Store(500, 4, 1));
  ASSERT_TRUE(Store(7, 4, 2));
  // SeekTest(1) has to find run 500 and SeekTest(2) run 7. A search by running number would find
  // neither.
  ASSERT_TRUE(log.SeekTest(1));
  EXPECT_EQ(log.Set().number, 4) << "3 points: structure in records 0-3, run 1 from record 4";
  EXPECT_EQ(log.Block().running, 500);
  ASSERT_TRUE(log.SeekTest(2));
  EXPECT_EQ(log.Set().number, 9);
  EXPECT_EQ(log.Block().running, 7);
  EXPECT_EQ(log.BlockCount(), 2);
}

TEST_F(RunLog, StampPrecision) {
  struct Case {
    std::uint8_t precision;
    DWORD stamp;
    DWORD written;
  };
  // Precision 1 clears the seconds, the low 5 bits, and 2 also the minutes, the low 11 bits; 0 and
  // 3 keep the whole stamp. For 14:37:52 the time word 0x74BA becomes 0x74A0 or 0x7000.
  const Case cases[] = {
      {0, Stamp(14, 37, 52), Stamp(14, 37, 52)}, {3, Stamp(14, 37, 52), Stamp(14, 37, 52)},
      {1, Stamp(14, 37, 52), Stamp(14, 37, 0)},  {2, Stamp(14, 37, 52), Stamp(14, 0, 0)},
      {2, Stamp(15, 37, 52), Stamp(15, 0, 0)},   {1, Stamp(23, 59, 58), Stamp(23, 59, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.precision));
    Kel_DURset set;
    set.precision = c.precision;
    EXPECT_EQ(set.MaskStamp(c.stamp), c.written);
  }
  // Set before Create and Store, because the stamp is masked on its way into the file. The block
  // read back then has lost its seconds, and so have the texts made from it.
  log.Set().precision = 1;
  ASSERT_TRUE(log.Create(&file));
  ASSERT_TRUE(Store(1, 4, 1));
  ASSERT_TRUE(log.SeekTest(1));
  EXPECT_EQ(log.Block().stamp, Stamp(14, 37, 0));
  SYSTEMTIME time = {};
  log.Set().StampToTime(&time);
  EXPECT_EQ(time.wHour, 14);
  EXPECT_EQ(time.wMinute, 37);
  EXPECT_EQ(time.wDay, 19);
  Kel_BLC_STR text;
  log.AppendBlockDate(&text, ';');
  log.AppendBlockTime(&text, ';');
  EXPECT_EQ(Kel_BLC_String(text), "19.12.26;14:37:00;");
}

// Fails the n-th write after writing half of its bytes, as a full disk does.
class FailingLog : public Kel_DUR {
 public:
  // Writes are counted from 0, so -1 matches none and the log works as usual.
  int failAt = -1;
  int writes = 0;

 protected:
  bool WriteBytes(const BYTE* data, DWORD n) override {
    // The count goes up for the failing write too, so exactly one write fails and later ones go
    // through again.
    if (writes++ == failAt) {
      Kel_DUR::WriteBytes(data, n / 2);
      return false;
    }
    return Kel_DUR::WriteBytes(data, n);
  }
};

TEST_F(RunLog, AFailedBlockWriteLeavesNothingOfTheBlock) {
  FailingLog failing;
  failing.SetPoints(&points);
  ASSERT_TRUE(failing.Create(&file));
  failing.Block().running = 1;
  points.Measure(1);
  ASSERT_TRUE(failing.WriteTestBlock());
  const std::string before = TempFolder::ReadBytes(folder / "RUN.DUR");
  // Set to the number of writes made so far, which makes the very next write fail.
  failing.failAt = failing.writes;
  failing.Block().running = 2;
  EXPECT_FALSE(failing.WriteTestBlock());
  // The half-written bytes must be cut off again. Left in place, they would shift the following
  // records off their 12-byte places.
  EXPECT_EQ(TempFolder::ReadBytes(folder / "RUN.DUR"), before);
  // The next run is stored where the failed one would have been.
  failing.Block().running = 3;
  ASSERT_TRUE(failing.WriteTestBlock());
  ASSERT_TRUE(failing.SeekTest(2));
  EXPECT_EQ(failing.Block().running, 3);
  EXPECT_EQ(failing.BlockCount(), 2);
}

TEST_F(RunLog, ShortBlocksAreRejectedAndClearThePoints) {
  ASSERT_TRUE(CreateWithRuns(3));
  // Block 2 loses its last point record: records 9 to 13, point 3 at 13.
  std::string bytes = Bytes();
  // Block 3 moves up one record and now starts at record 13. Cutting 20 bytes then takes its third
  // point record and 8 bytes of the second, which leaves 196 bytes: 16 whole records and 4 bytes.
  bytes.erase(13 * 12, 12);
  // Block 3 ends the file half-written.
  bytes.resize(bytes.size() - 20);
  TempFolder::WriteBytes(folder / "RUN.DUR", bytes);

  RunPoints read{3};
  Kel_DUR reader;
  reader.SetPoints(&read);
  reader.File().CopyName(&log.File());
  ASSERT_TRUE(reader.Open(false));
  ASSERT_TRUE(reader.SeekTest(1));
  ASSERT_TRUE(reader.ReadTestBlock());
  // Block 2 ends early because the start record of block 3 comes where its third point should be.
  // That start record must not be lost, since the next read has to report block 3.
  EXPECT_FALSE(reader.ReadTestBlock());
  EXPECT_TRUE(reader.ShortBlock());
  EXPECT_EQ(reader.Block().block, 2);
  EXPECT_EQ(read.points[2].state, 0) << "not left from block 1";
  EXPECT_EQ(read.points[2].raw, (std::array<BYTE, 8>{})) << "not left from block 1";
  EXPECT_FALSE(reader.ReadTestBlock());
  EXPECT_TRUE(reader.ShortBlock());
  EXPECT_EQ(reader.Block().block, 3);
  EXPECT_FALSE(reader.ReadTestBlock());
  EXPECT_FALSE(reader.ShortBlock()) << "the end of the log";
}

TEST_F(RunLog, ResultRecordsThatNameNoPointChangeNothing) {
  ASSERT_TRUE(log.Create(&file));
  ASSERT_TRUE(Store(1, 4, 1));
  log.Close();
  std::string bytes = Bytes();
  // A point number 0 and one beyond the list, inserted after the product marking.
  const std::string zero("\x02\x77\x00\x00\x55\x55\x55\x55\x55\x55\x55\x55", 12);
  const std::string beyond("\x02\x77\x09\x00\x55\x55\x55\x55\x55\x55\x55\x55", 12);
  // Record 4 is the start and 5 the marking, so the two records land ahead of the first real
  // result. The reader must skip them without writing outside the list, as RunPoints checks no
  // index.
  bytes.insert(6 * 12, zero + beyond);
  TempFolder::WriteBytes(folder / "RUN.DUR", bytes);
  RunPoints read{3};
  RunPoints expected{3};
  expected.Measure(1);
  Kel_DUR reader;
  reader.SetPoints(&read);
  reader.File().CopyName(&log.File());
  ASSERT_TRUE(reader.Open(false));
  ASSERT_TRUE(reader.SeekTest(1));
  ASSERT_TRUE(reader.ReadTestBlock());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(read.points[i].raw, expected.points[i].raw) << i;
  }
}

TEST_F(RunLog, SessionRecordsBetweenBlocks) {
  ASSERT_TRUE(log.Create(&file));
  ASSERT_TRUE(Store(1, 4, 1));
  log.Close();
  std::string bytes = Bytes();
  // Kinds 5, 6 and 7 are a session's start, name and end. They take records 9 to 11, so the next
  // block starts at record 12 instead of 9. Bytes 6-7 carry the session number 9.
  bytes += std::string("\x05\x01\x02\x00\x00\x00\x09\x00\x00\x00\x00\x00", 12);
  bytes += std::string("\x06\x01NAME\0\0\0\0\0\0", 12);
  bytes += std::string("\x07\x00\x02\x00\x00\x00\x09\x00\x00\x00\x00\x00", 12);
  TempFolder::WriteBytes(folder / "RUN.DUR", bytes);
  ASSERT_TRUE(log.Open(false));
  ASSERT_TRUE(Store(2, 4, 2));
  ASSERT_TRUE(log.SeekTest(2));
  EXPECT_EQ(log.Set().number, 12);
  EXPECT_EQ(log.Block().running, 2);
  ASSERT_TRUE(log.SeekTest(1));
  EXPECT_TRUE(log.ReadTestBlock()) << "the session end closes block 1";
  EXPECT_TRUE(log.ReadTestBlock()) << "the session records before block 2 are passed over";
  EXPECT_EQ(log.Block().running, 2);
  EXPECT_EQ(log.SessionNumber(), 9);
}

TEST_F(RunLog, LogsThatAreNotTheProgramsAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    std::int16_t message;
  };
  // A structure record of the current version 11 whose only mismatch is its count of five points.
  std::string otherPoints(12, '\0');
  otherPoints[0] = 3;
  otherPoints[2] = 5;
  otherPoints[6] = 11;
  const Case cases[] = {
      {"empty file", "", MSG_RUNLOG_NO_STRUCTURE},
      {"no structure record first", std::string("\x01\x04\x01\0\0\0\0\0\0\0\0\0", 12),
       MSG_RUNLOG_NO_STRUCTURE},
      {"five points per run against three", otherPoints, MSG_RUNLOG_OTHER_POINTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each case, because the check below demands a list of exactly one message.
    sink.Reset(1);
    TempFolder::WriteBytes(folder / "RUN.DUR", c.bytes);
    Kel_DUR reader;
    reader.SetPoints(&points);
    reader.File().SetPath(folder.Win("RUN.DUR").c_str());
    EXPECT_FALSE(reader.Open(false));
    // A refused log must not stay open.
    EXPECT_FALSE(reader.File().IsOpen());
    ASSERT_EQ(sink.Records(), std::vector<int>{c.message});
    EXPECT_NE(sink.messages[0].replacement.find("RUN.DUR"), std::string::npos);
  }
}

TEST_F(RunLog, OlderVersionsDeriveThePartNumbers) {
  struct Case {
    std::uint8_t result;
    std::int32_t good;
    std::int32_t failed;
  };
  // Of these results only 0x04 counts as good. 0x0C and 0x14 contain that bit as well and still
  // count as failed, so testing the bit alone would not do.
  const Case cases[] = {{0x04, 42, 0}, {0x0C, 0, 42}, {0x14, 0, 42}, {0x00, 0, 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.result));
    // Version 10 with no points: the structure is a single record and the block just its start
    // record. Without a product marking the part number can come only from the running number,
    // 0x2A or 42.
    std::string bytes("\x03\x0C\x00\x00\x00\x00\x0A\x00\x00\x00\x00\x00", 12);
    std::string start("\x01\x00\x2A\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12);
    start[1] = static_cast<char>(c.result);
    TempFolder::WriteBytes(folder / "OLD.DUR", bytes + start);
    RunPoints none{0};
    Kel_DUR reader;
    reader.SetPoints(&none);
    reader.File().SetPath(folder.Win("OLD.DUR").c_str());
    ASSERT_TRUE(reader.Open(false));
    EXPECT_FALSE(reader.IsCurrentVersion());
    ASSERT_TRUE(reader.SeekTest(1));
    EXPECT_EQ(reader.Block().goodPart, c.good);
    EXPECT_EQ(reader.Block().failedPart, c.failed);
    EXPECT_EQ(reader.Block().DisplayNumber(), 42);
  }
}

TEST_F(RunLog, WithoutPointsNothingIsWrittenOrRead) {
  Kel_DUR bare;
  bare.File().SetPath(folder.Win("BARE.DUR").c_str());
  EXPECT_FALSE(bare.Create(&bare.File()));
  EXPECT_FALSE(bare.WriteTestBlock());
  EXPECT_FALSE(bare.ReadTestBlock());
}

TEST_F(RunLog, ABlockOfAnotherSizeIsNotAppended) {
  ASSERT_TRUE(log.Create(&file));
  RunPoints more{4};
  // The file's structure says three points. A block of four would break the fixed block size by
  // which blocks are found, so nothing may be written.
  log.SetPoints(&more);
  EXPECT_FALSE(log.WriteTestBlock());
  EXPECT_EQ(Bytes().size(), 4u * 12);
}

TEST_F(RunLog, AskedForARunByItsNumber) {
  ASSERT_TRUE(CreateWithRuns(3));
  ASSERT_TRUE(log.Open(false));
  struct Case {
    std::int16_t code;
    std::int32_t typed;
    bool found;
  };
  // Codes 2 and 52 start the search. Code 10 gives false although run 2 exists, and with code 2
  // the number 9 fails because there is no such run.
  const Case cases[] = {{2, 2, true}, {52, 3, true}, {10, 2, false}, {2, 9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code * 100 + c.typed);
    ScriptedPage page({1});
    // The step plays the user: it writes the number straight into the variable bound to field 1,
    // which has to be a 32-bit integer, and then ends the form with the code.
    page.steps = {{[&c](Kel_MSK& form) {
                     *static_cast<std::int32_t*>(ScriptedPage::Box(form, 1)->Bound()) = c.typed;
                   },
                   c.code}};
    std::int32_t k = 1;
    EXPECT_EQ(log.AskAndSeekTest(&k), c.found);
    EXPECT_EQ(page.shown, "STAT.TSY 250");
    // The typed number comes back in k even when no run is found.
    EXPECT_EQ(k, c.typed);
    if (c.found) {
      EXPECT_EQ(log.Block().running, c.typed);
    }
  }
}

TEST_F(RunLog, RecordFormAndStepping) {
  ASSERT_TRUE(log.Create(&file));
  ASSERT_TRUE(Store(0x00050006, 4, 1));
  Kel_MSK form;
  for (std::int16_t id : {1, 2, 3, 10, 11, 14, 99}) {
    auto* box = new Kel_BOX();
    box->SetFieldId(id);
    form.Append(box);
  }
  EXPECT_EQ(log.BindRecordForm(&form), 7);
  ASSERT_TRUE(log.SeekLast());
  // The last record of one block with three points: 4 + 5 - 1.
  EXPECT_EQ(log.Set().number, 8);
  log.Set().SetIndex(4);
  EXPECT_TRUE(log.ReadIfMoved());
  // ReadIfMoved reads only when the index differs from the record last read.
  EXPECT_FALSE(log.ReadIfMoved()) << "already read";
  EXPECT_EQ(log.Set().Kind(), DUR_RESULT_START);
  // The running number is seen as two words, the low one first.
  EXPECT_EQ(log.Set().words[0], 0x0006);
  EXPECT_EQ(log.Set().words[1], 0x0005);
  // Ten back from record 4 would be -6; the position has to end at 0.
  log.Set().Step(-10);
  log.Set().SetIndex(log.Set().number);
  EXPECT_EQ(log.Set().number, 0);
}

}  // namespace
