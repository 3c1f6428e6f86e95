// The test data on a station: the bookkeeping of every stored piece, the result data file
// and its text form, the result file sets and the program saves around them.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "base/Kel_Codes.h"
#include "measure/Kel_PZE_DIA.h"
#include "model/Kel_BOX0.h"
#include "tester/Kel_TMOD.h"
#include "tests/results/test_data_station.h"

namespace fs = std::filesystem;

namespace {

// The tolerance table in its record form: what the pieces accumulated in it.
std::string ToleranceRecords(Kel_DAT& d) {
  // WriteRecords fills a block given kBlockRoom bytes up front. The result is built from the
  // block's data and length rather than as a C string, so zero bytes would not cut it short. The
  // tests use it as a fingerprint: equal strings mean equal tolerance records.
  Kel_BLC_PZ block;
  block.Alloc(Kel_DAT::kBlockRoom);
  d.prg.program.tolerances.WriteRecords(&block);
  return std::string(reinterpret_cast<const char*>(block.Data()),
                     static_cast<std::size_t>(block.Length()));
}

std::string Line(const std::string& text, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n && at != std::string::npos; ++i) {
    at = text.find("\r\n", at);
    // The end mark has to be passed on untouched: npos + 2 would wrap round to 1, and the search
    // would go on near the start of the text instead of stopping.
    at = at == std::string::npos ? at : at + 2;
  }
  if (at == std::string::npos) {
    return "<none>";
  }
  return text.substr(at, text.find("\r\n", at) - at);
}

// Gives the first line that begins with head. The search includes the line end before it, so a
// match inside a line does not count, and neither does the very first line of the text.
std::string LineStarting(const std::string& text, const std::string& head) {
  const std::size_t at = text.find("\r\n" + head);
  if (at == std::string::npos) {
    return "<none>";
  }
  // The hit is on the CR before the line, so the line itself starts 2 further on, and the length
  // is the distance between the two line ends less those 2 characters.
  return text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
}

// The four fixtures add nothing to the station; they only group the tests by name. Each test still
// gets its own fresh folder, hardware data and test data object from SetUp.
class TestData : public TestStation {};
class ResultDataFile : public TestStation {};
class ResultSets : public TestStation {};
class ProgramSaving : public TestStation {};

}  // namespace

TEST_F(TestData, StoredPiecesCountPiecesPartsCountersAndTheRunLog) {
  LoadDemo();
  CreateSeries("SER1");
  Piece(true);
  // A good piece leaves failedPart at 0 in the current block, so a value above 0 after the next
  // piece can only come from that failed piece.
  EXPECT_EQ(dat->log.Block().failedPart, 0);
  Piece(false);
  const std::int32_t failedNumber = dat->log.Block().failedPart;
  EXPECT_GT(failedNumber, 0);
  Piece(true);
  EXPECT_EQ(dat->pieces.total, 3);
  EXPECT_EQ(dat->pieces.good, 2);
  EXPECT_EQ(dat->pieces.failed, 1);
  // With the demo's own settings each piece counts as one part, so 3 pieces give 3 parts. The test
  // with modes[0] set to 1 shows the two counts moving apart.
  EXPECT_EQ(dat->parts.total, 3);
  EXPECT_TRUE(dat->ResultsPending());
  EXPECT_EQ(dat->log.BlockCount(), 3);
  EXPECT_NE(dat->names.SecondStamp(), 0u);
}

TEST_F(TestData, RepeatedDiagnosisRaisesTheFlagOnlyPastItsLimit) {
  LoadDemo();
  Kel_PZE_DIA* a = dat->prg.program.diagnoses.DiagnosisAt(0);
  Kel_PZE_DIA* b = dat->prg.program.diagnoses.DiagnosisAt(1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  struct Case {
    std::int16_t limit;
    int pieces;
    bool raised;
  };
  // Limit 3: the fifth piece in a row (count 4) raises it, the fourth does not; 0 never.
  const Case cases[] = {{3, 4, false}, {3, 5, true}, {0, 12, false}, {1, 3, true}};
  for (const Case& c : cases) {
    // The run of equal diagnoses lives in the test data, not in the diagnosis, and every case uses
    // the same one. Without this reset the 5 pieces of the second case would continue the 4 of the
    // first.
    dat->ResetRun();
    // The limit is taken from the field spare of the diagnosis counted.
    a->spare = c.limit;
    bool flag = false;
    for (int i = 0; i < c.pieces; ++i) {
      // Only the answer for the last piece is kept. The first piece in a row has count 0, so piece
      // n has count n - 1 and raises the flag once that exceeds the limit: with limit 1 the third
      // piece has count 2.
      flag = dat->CountRepeatedDiagnosis(a);
    }
    EXPECT_EQ(flag, c.raised) << c.limit << " " << c.pieces;
  }
  // Another diagnosis in between starts again at 0.
  dat->ResetRun();
  // With limit 1 the calls run a 0, a 1, b 0, a 0, a 1, a 2. Only the last exceeds the limit. Had
  // b not broken the row, the first a after it would already have been past it.
  a->spare = 1;
  dat->CountRepeatedDiagnosis(a);
  dat->CountRepeatedDiagnosis(a);
  dat->CountRepeatedDiagnosis(b);
  EXPECT_FALSE(dat->CountRepeatedDiagnosis(a));
  EXPECT_FALSE(dat->CountRepeatedDiagnosis(a));
  EXPECT_TRUE(dat->CountRepeatedDiagnosis(a));
}

// The two pieces are stored once and only the target changes between the cases, so each row is
// judged against the same counts: 1 good piece and 2 pieces altogether.
TEST_F(TestData, TargetIsReachedByGoodPiecesOrByAllPieces) {
  LoadDemo();
  CreateSeries("SER1");
  Piece(true);
  Piece(false);
  struct Case {
    std::int32_t target;
    std::int16_t mode;
    bool reached;
  };
  // Mode 1 compares the good pieces and mode 2 all pieces; being equal to the target is enough.
  // Target 2 is therefore missed in mode 1 and reached in mode 2. Mode 6 also reaches 2, which the
  // single good piece could not do. A target of 0 is not reached, and modes 0 and 3 do not reach
  // even a target of 1.
  const Case cases[] = {{0, 1, false}, {1, 1, true},  {2, 1, false}, {2, 2, true},
                        {3, 2, false}, {1, 3, false}, {1, 0, false}, {2, 6, true}};
  for (const Case& c : cases) {
    dat->prg.program.general.number1 = c.target;
    EXPECT_EQ(dat->TargetReached(c.mode), c.reached) << c.target << " mode " << c.mode;
  }
}

// Pages run from 0 to 9. A number below 0 gives 9 and 10 gives 0, which is not a remainder: 0x8000
// as a signed 16-bit value is -32768, whose remainder by 10 is -8, yet the page is 9.
TEST_F(TestData, StatisticsPageWrapsAroundTen) {
  const std::int16_t cases[][2] = {
      {static_cast<std::int16_t>(0x8000), 9}, {10, 0}, {7, 7}, {-1, 9}};
  for (const auto& c : cases) {
    dat->SetStatPage(c[0]);
    EXPECT_EQ(dat->StatPage(), c[1]) << c[0];
  }
  dat->SetStatPage(0);
  // A step goes through the same wrapping: 0 - 1 is -1 and gives page 9, then 9 + 1 is 10 and
  // gives page 0.
  dat->StepStatPage(-1);
  EXPECT_EQ(dat->StatPage(), 9);
  dat->StepStatPage(1);
  EXPECT_EQ(dat->StatPage(), 0);
}

TEST_F(ResultDataFile, LaysOutItsHeaderAndGroupTwoRecords) {
  RecordSeries("SER1", {true, false});
  const std::string bytes = ResultBytes("SER1");
  EXPECT_EQ(Line(bytes, 0), "DUS");
  EXPECT_EQ(Line(bytes, 1), "DEMO");
  EXPECT_EQ(Line(bytes, 2), "SER1");
  EXPECT_NE(Line(bytes, 3).find(" @ "), std::string::npos);
  EXPECT_EQ(Line(bytes, 4), "  11");
  EXPECT_EQ(Line(bytes, 5), "   1");
  EXPECT_EQ(Line(bytes, 6), "   2");
  EXPECT_EQ(Line(bytes, 7), "CALMV");
  EXPECT_EQ(Line(bytes, 8).substr(0, 6), "02 03 ");
  EXPECT_EQ(Line(bytes, 8).substr(Line(bytes, 8).size() - 5), " DEMO");
  // The first three numbers are pieces total, good and failed: one good and one failed piece give
  // 2 1 1.
  EXPECT_EQ(LineStarting(bytes, "02 14 "), "02 14 2 1 1 0  SUM_Z");
  const std::string counters = LineStarting(bytes, "02 13 ");
  EXPECT_EQ(counters.substr(counters.size() - 5), " SER1");
  // The hardware-data copy lies beside it.
  EXPECT_TRUE(fs::exists(dir / "DATA" / "CALMV.DH1"));
}

// The series goes from memory to a file, into a second test data object and out to another file.
// Comparing the two files byte for byte catches a field that is written but not read back, which
// single checks of counts could miss.
TEST_F(ResultDataFile, ReadBackAndWrittenAgainGivesTheSameBytes) {
  RecordSeries("SER1", {true, false, true});
  const std::string tolerances = ToleranceRecords(*dat);
  auto read = Station();
  Kel_DAT& other = *read;
  ASSERT_TRUE(Read(other, "DATA\\SER1.DUS"));
  EXPECT_EQ(other.pieces.total, 3);
  EXPECT_EQ(other.pieces.good, 2);
  EXPECT_EQ(Kel_BLC_String(other.names.DataName()), "SER1");
  EXPECT_EQ(ToleranceRecords(other), tolerances);
  EXPECT_EQ(other.prg.program.fromResultFile, 1);
  Kel_FILE again;
  again.Init(FILE_MODE_OVERWRITE, 0);
  ASSERT_TRUE(again.SetPath(Path("AGAIN.DUS").c_str()));
  // The block is written to the file handed in, while the header still comes from the data read.
  // AGAIN.DUS therefore carries the name SER1 inside, otherwise the bytes could not be equal.
  ASSERT_TRUE(other.WriteResultBlock(&again));
  EXPECT_EQ(TempFolder::ReadBytes(dir / "AGAIN.DUS"), ResultBytes("SER1"));
}

TEST_F(ResultDataFile, ADamagedFileIsRefusedAndChangesNothing) {
  RecordSeries("SER1", {true});
  const std::string whole = ResultBytes("SER1");
  // The last " 255 " marks the line that closes the last table and "520" the start of the first
  // one. Both are looked up in a sound file, so the cuts below follow the layout if its size
  // changes.
  const std::size_t lastEnd = whole.rfind(" 255 ");
  ASSERT_NE(lastEnd, std::string::npos);
  const std::size_t firstTable = whole.find("\r\n520 ");
  ASSERT_NE(firstTable, std::string::npos);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The first cut falls on a line end and loses only the closing line and what follows, so each
  // line left is complete. The second stops 40 bytes after the line end before the first table.
  // The third keeps the rest of the file intact and changes just the first three characters, so
  // the mark alone has to cause the refusal.
  const Case cases[] = {
      {"cut inside the last table", whole.substr(0, whole.rfind("\r\n", lastEnd) + 2)},
      {"cut inside the first table", whole.substr(0, firstTable + 40)},
      {"no result mark", "DUP" + whole.substr(3)},
      {"the header only", whole.substr(0, whole.find("02 03"))},
      {"empty", ""},
      {"header cut", "DUS\r\nDEMO\r\n"},
  };
  for (const Case& c : cases) {
    TempFolder::WriteBytes(dir / "BAD.DUS", c.bytes);
    ui.messages.clear();
    auto read = Station();
    Kel_DAT& other = *read;
    // A sound series is read first, so that there is something to lose: the checks below compare
    // against its 1 piece and its tolerances, not against an empty object.
    ASSERT_TRUE(Read(other, "DATA\\SER1.DUS"));
    const std::string before = ToleranceRecords(other);
    Kel_FILE bad;
    ASSERT_TRUE(bad.SetPath(Path("BAD.DUS").c_str()));
    EXPECT_FALSE(other.ReadResultFile(&bad)) << c.what;
    EXPECT_EQ(other.pieces.total, 1) << c.what;
    EXPECT_EQ(ToleranceRecords(other), before) << c.what;
    // For an empty file only the refusal and the unchanged data are checked; the message and the
    // block on recording are expected of files that have content.
    if (!c.bytes.empty()) {
      EXPECT_EQ(ui.messages, std::vector<std::int16_t>{MSG_RESULTS_DAMAGED}) << c.what;
      // Recording into it is refused: the next save would write the damage over a file.
      EXPECT_TRUE(other.RecordingRefused()) << c.what;
      EXPECT_FALSE(other.SaveResults(FILE_MODE_OVERWRITE)) << c.what;
    }
  }
  // The object still carries the data name SER1 from the sound read, so a save that was not
  // refused would have gone to this file.
  EXPECT_EQ(ResultBytes("SER1"), whole);
}

// The heading belongs to the hardware data that dat shares with the fixture, so changing
// hw.heading changes what the next save writes. These saves succeed although no piece was stored.
TEST_F(ResultDataFile, AnEmptyHardwareHeadingWritesNoHeadingRecord) {
  LoadDemo();
  CreateSeries("SER1");
  hw.heading.SetText("Station 4");
  ASSERT_TRUE(dat->SaveResults(FILE_MODE_OVERWRITE));
  EXPECT_EQ(LineStarting(ResultBytes("SER1"), "02 11 "), "02 11 Station 4");
  hw.heading.Clear();
  ASSERT_TRUE(dat->SaveResults(FILE_MODE_OVERWRITE));
  EXPECT_EQ(LineStarting(ResultBytes("SER1"), "02 11 "), "<none>");
  // The file now has no heading record. Reading it must leave the heading in the hardware data
  // alone; a reader that cleared it first would lose "kept".
  hw.heading.SetText("kept");
  Kel_FILE file;
  ASSERT_TRUE(file.SetPath(Path("DATA\\SER1.DUS").c_str()));
  ASSERT_TRUE(dat->ReadResultFile(&file));
  EXPECT_EQ(Kel_BLC_String(hw.heading), "kept");
}

// The data set is the same information as editable text. Unlike the result file it names the
// program in a "02 02 " record and has no "02 03 " record.
TEST_F(ResultDataFile, TheDataSetReadsBackAndABadEditChangesNothing) {
  LoadDemo();
  CreateSeries("SER1");
  Piece(true);
  Piece(false);
  Kel_BLC_ASC set;
  ASSERT_TRUE(dat->WriteDataSet(&set));
  const std::string text = set.Text();
  EXPECT_EQ(LineStarting(text, "02 02 "), "02 02 DEMO");
  EXPECT_EQ(LineStarting(text, "02 03 "), "<none>");
  EXPECT_EQ(LineStarting(text, "02 14 "), "02 14 2 1 1 0  SUM_Z");
  const std::string tolerances = ToleranceRecords(*dat);

  Kel_BLC_ASC back;
  back.AllocText(text.c_str());
  // Reading the set back into the object it came from replaces the counts and statistics instead
  // of adding to them: 2 pieces stay 2 and do not become 4.
  ASSERT_TRUE(dat->ReadRecords(&back));
  EXPECT_EQ(dat->pieces.total, 2);
  EXPECT_EQ(ToleranceRecords(*dat), tolerances);
  Kel_BLC_ASC again;
  ASSERT_TRUE(dat->WriteDataSet(&again));
  EXPECT_EQ(std::string(again.Text()), text);

  // A typed line nobody understands: refused, the tables and counts stay.
  const std::size_t at = text.find("\r\n02 14 ");
  // The line end before the "02 14 " record stays with the first part, and the foreign line brings
  // its own, so the records on both sides remain whole and only the inserted line can be the cause
  // of the refusal.
  const std::string edited = text.substr(0, at + 2) + "this is no record\r\n" + text.substr(at + 2);
  Kel_BLC_ASC bad;
  bad.AllocText(edited.c_str());
  ui.messages.clear();
  // The records before the foreign line are readable, yet nothing of them may show afterwards. The
  // read is all or nothing, which the counts, tolerances and steps below confirm.
  EXPECT_FALSE(dat->ReadRecords(&bad));
  EXPECT_EQ(ui.messages, std::vector<std::int16_t>{MSG_DATASET_REFUSED});
  EXPECT_EQ(dat->pieces.total, 2);
  EXPECT_EQ(ToleranceRecords(*dat), tolerances);
  EXPECT_GT(dat->prg.program.steps.Count(), 0);
}

TEST_F(ResultDataFile, AStopLineFirstLeavesTheTablesEmpty) {
  LoadDemo();
  Kel_BLC_ASC set;
  ASSERT_TRUE(dat->WriteDataSet(&set));
  std::string text = set.Text();
  std::size_t at = 0;
  // Steps over the header lines, leaving at on the first character of the first record, where the
  // stop line goes in.
  for (int i = 0; i < Kel_KOPF::kLines; ++i) {
    at = text.find("\r\n", at) + 2;
  }
  text = text.substr(0, at) + " 254 1 1 1 Full Stop \r\n" + text.substr(at);
  Kel_BLC_ASC edited;
  edited.AllocText(text.c_str());
  // The stop line ends the reading without being an error: the call succeeds, and the records
  // behind it are ignored. The old tables do not survive either, so the program ends up empty
  // rather than unchanged.
  ASSERT_TRUE(dat->ReadRecords(&edited));
  EXPECT_EQ(dat->prg.program.steps.Count(), 0);
  // Re-linking leaves at most an empty row in the referenced tables.
  EXPECT_LE(dat->prg.program.positions.Count(), 1);
  EXPECT_LE(dat->prg.program.diagnoses.Count(), 1);
  EXPECT_EQ(dat->prg.program.general.text1.Length(), 0);
}

// The same five pieces are followed through a second object, a rebuild from the run log and an
// export. Pieces 0, 2 and 4 are good, 1 and 3 failed, so each stage must show 5, 3 and 2, with the
// tolerance records from the first save.
TEST_F(ResultSets, ASeriesSurvivesReopenRebuildAndExport) {
  LoadDemo();
  CreateSeries("SER1");
  for (int i = 0; i < 5; ++i) {
    Piece(i % 2 == 0);
  }
  ASSERT_TRUE(dat->SaveResults(FILE_MODE_OVERWRITE));
  const std::string tolerances = ToleranceRecords(*dat);
  // The first object lets go of the run log here, because the second one opens the same file
  // further down.
  dat->log.Close();

  Kel_DAT reopened;
  reopened.Init(&hw, nullptr);
  Kel_BLC_STR name("SER1");
  // The file to load is derived from the data name and the configured result folder, so the name
  // has to be set before GetResultFile.
  reopened.names.SetDataName(&name);
  Kel_FILE file;
  ASSERT_TRUE(reopened.names.GetResultFile(&file));
  ASSERT_TRUE(reopened.LoadResults(&file));
  EXPECT_EQ(reopened.resultsOpen, 1);
  EXPECT_EQ(reopened.resultsLoaded, 1);
  EXPECT_EQ(reopened.pieces.total, 5);
  EXPECT_EQ(reopened.pieces.good, 3);
  EXPECT_EQ(reopened.parts.total, 5);
  EXPECT_EQ(ToleranceRecords(reopened), tolerances);

  // Rebuilt from the run log: the same counts and statistics, whatever memory held.
  ASSERT_TRUE(reopened.OpenResultLog(false));
  // A deliberately wrong count: a rebuild that added to what is in memory would end at 104 instead
  // of 5.
  reopened.pieces.total = 99;
  reopened.RebuildStatistics();
  EXPECT_EQ(reopened.pieces.total, 5);
  EXPECT_EQ(reopened.pieces.good, 3);
  EXPECT_EQ(reopened.pieces.failed, 2);
  EXPECT_EQ(ToleranceRecords(reopened), tolerances);
  reopened.log.Close();

  // Exported elsewhere and taken back from there.
  fs::create_directories(dir / "EXCHANGE");
  Kel_FILE source;
  ASSERT_TRUE(source.SetPath(Path("DATA\\SER1.DUS").c_str()));
  Kel_FILE target;
  target.Init(FILE_MODE_ASK, 0);
  ASSERT_TRUE(target.SetPath(Path("EXCHANGE\\SER1.DUS").c_str()));
  // The copy takes the run log along with the result file. Only with both can the importing object
  // rebuild its statistics from the new folder.
  ASSERT_TRUE(reopened.CopyResultFiles(&source, &target));
  EXPECT_EQ(TempFolder::ReadBytes(dir / "EXCHANGE" / "SER1.DUS"), ResultBytes("SER1"));
  EXPECT_EQ(TempFolder::ReadBytes(dir / "EXCHANGE" / "SER1.DUR"),
            TempFolder::ReadBytes(dir / "DATA" / "SER1.DUR"));
  auto taken = Station();
  Kel_DAT& imported = *taken;
  ASSERT_TRUE(Read(imported, "EXCHANGE\\SER1.DUS", true));
  EXPECT_EQ(imported.pieces.total, 5);
  EXPECT_EQ(ToleranceRecords(imported), tolerances);
  // RebuildStatistics reads the blocks of the run log, so the log must be open first. Either way
  // of opening it will do here.
  ASSERT_TRUE(imported.OpenResultLog(false) || imported.log.Open(false));
  imported.RebuildStatistics();
  EXPECT_EQ(imported.pieces.total, 5);
  EXPECT_EQ(ToleranceRecords(imported), tolerances);
}

TEST_F(ResultSets, AnExportCopiesTheHardwareDataBesideTheResult) {
  RecordSeries("SER1", {true});
  // The station's hardware data changed since the series was recorded.
  const std::string recorded = TempFolder::ReadBytes(dir / "DATA" / "CALMV.DH1");
  // From here the station's hardware data and the copy stored with the series differ, so the check
  // after the export shows which one was taken: the copy beside the series.
  TempFolder::WriteBytes(dir / "SYSDAT" / "CALMV.DH1", "changed since");
  fs::create_directories(dir / "EXCHANGE");
  Kel_FILE source;
  ASSERT_TRUE(source.SetPath(Path("DATA\\SER1.DUS").c_str()));
  Kel_FILE target;
  ASSERT_TRUE(target.SetPath(Path("EXCHANGE\\SER1.DUS").c_str()));
  ASSERT_TRUE(dat->CopyResultFiles(&source, &target));
  EXPECT_EQ(TempFolder::ReadBytes(dir / "EXCHANGE" / "CALMV.DH1"), recorded);
  // A second export finds the copy there and refuses to replace it.
  Kel_FILE again;
  ASSERT_TRUE(again.SetPath(Path("EXCHANGE\\SER1.DUS").c_str()));
  sink.Reset(6);
  EXPECT_FALSE(dat->CopyResultFiles(&source, &again));
}

TEST_F(ResultSets, AMissingResultFileIsToldOnceAndTheResultsStayForSaveAs) {
  LoadDemo();
  CreateSeries("SER1");
  Piece(true);
  Piece(true);
  // The file disappears behind the program's back. Saving must not quietly create it again; the
  // pieces stay pending in memory until a file is chosen.
  fs::remove(dir / "DATA" / "SER1.DUS");
  ui.messages.clear();
  EXPECT_FALSE(dat->SaveResults(FILE_MODE_OVERWRITE));
  // The second failed save adds no further message: the list compared below holds exactly one
  // entry after two attempts.
  EXPECT_FALSE(dat->SaveResults(FILE_MODE_OVERWRITE));
  EXPECT_EQ(ui.messages, std::vector<std::int16_t>{MSG_RESULTS_NOT_SAVED});
  EXPECT_FALSE(fs::exists(dir / "DATA" / "SER1.DUS"));
  EXPECT_TRUE(dat->ResultsPending());
  EXPECT_EQ(dat->pieces.total, 2);

  ui.choices = {Path("DATA\\SAVED.DUS")};
  ASSERT_TRUE(dat->SaveResultsAs());
  // Saving under another file also switches the data name, so the next piece and the next plain
  // save go to SAVED. The counts run on from 2 to 3.
  EXPECT_EQ(Kel_BLC_String(dat->names.DataName()), "SAVED");
  EXPECT_FALSE(dat->ResultsPending());
  Piece(true);
  ASSERT_TRUE(dat->SaveResults(FILE_MODE_OVERWRITE));
  EXPECT_EQ(LineStarting(ResultBytes("SAVED"), "02 14 "), "02 14 3 3 0 0  SUM_Z");
}

TEST_F(ResultSets, OpeningASeriesWithoutItsRunLogStartsAnEmptyOne) {
  RecordSeries("SER1", {true});
  // The log is closed before its file is deleted, since Windows refuses to delete a file held open
  // without delete sharing.
  dat->log.Close();
  fs::remove(dir / "DATA" / "SER1.DUR");
  ui.choices = {Path("DATA\\SER1.DUS")};
  ASSERT_TRUE(dat->OpenOrCreateResults());
  EXPECT_TRUE(fs::exists(dir / "DATA" / "SER1.DUR"));
  // The two sources differ from here on: the new log has no blocks, while the count of 1 comes
  // from the result file.
  EXPECT_EQ(dat->log.BlockCount(), 0);
  EXPECT_EQ(dat->pieces.total, 1);
  EXPECT_EQ(dat->resultsOpen, 1);
  // Cancelled: nothing opened.
  ui.choices = {""};
  EXPECT_FALSE(dat->OpenOrCreateResults());
}

// The file chosen does not exist, so both the result file and its run log are made. The program is
// loaded on the way, which is why there are points without LoadDemo. resultsOpen stays 0 here,
// whereas opening an existing series sets it to 1.
TEST_F(ResultSets, ANewNameCreatesTheSeriesAndCancelChangesNothing) {
  ui.choices = {Path("DATA\\NEW1.DUS")};
  ASSERT_TRUE(dat->OpenOrCreateResults());
  EXPECT_TRUE(fs::exists(dir / "DATA" / "NEW1.DUS"));
  EXPECT_TRUE(fs::exists(dir / "DATA" / "NEW1.DUR"));
  EXPECT_EQ(dat->resultsOpen, 0);
  EXPECT_GT(dat->prg.points.Count(), 0);
}

// One thread stores 40 pieces while this one keeps saving the same object. The saves may fall
// between any two pieces, so the loop can only check what holds at each moment; the exact counts
// are checked after the worker has ended.
TEST_F(ResultSets, ThreadWorkerStoresWhileTheInterfaceSaves) {
  LoadDemo();
  CreateSeries("SER1");
  constexpr int kPieces = 40;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < kPieces; ++i) {
      Piece(*dat, i % 3 != 0);
    }
    done = true;
  });
  while (!done) {
    // Nothing pending, or a save that did not succeed, just leads to another round. The file is
    // read back only after a successful save.
    if (dat->ResultsPending() && dat->SaveResults(FILE_MODE_OVERWRITE)) {
      // Every save is one whole snapshot: counts that add up, read back as a whole file.
      auto check = Reader();
      ASSERT_TRUE(Read(*check, "DATA\\SER1.DUS"));
      // A save that caught a piece half counted would show a total that differs from the sum of
      // its parts.
      EXPECT_EQ(check->pieces.total,
                check->pieces.good + check->pieces.failed + check->pieces.error);
    }
  }
  // After the join no further piece can arrive, so one last save is enough to leave nothing
  // pending, and Station may set up the shared hardware data again.
  worker.join();
  // The pieces stored after the last save are pending and none is lost.
  if (dat->ResultsPending()) {
    ASSERT_TRUE(dat->SaveResults(FILE_MODE_OVERWRITE));
  }
  EXPECT_FALSE(dat->ResultsPending());
  auto check = Station();
  ASSERT_TRUE(Read(*check, "DATA\\SER1.DUS"));
  EXPECT_EQ(check->pieces.total, kPieces);
  // Pieces 0, 3, 6 and so on up to 39 fail. That is 40 / 3 rounded up, here 42 / 3 = 14.
  EXPECT_EQ(check->pieces.failed, (kPieces + 2) / 3);
}

TEST_F(ProgramSaving, SavingTheProgramKeepsTheStatisticsInMemory) {
  LoadDemo();
  const std::string none = ToleranceRecords(*dat);
  CreateSeries("SER1");
  Piece(true);
  Piece(false);
  const std::string gathered = ToleranceRecords(*dat);
  // Makes sure the two pieces did change the tolerance records; otherwise the comparisons with
  // gathered and none would prove nothing.
  ASSERT_NE(gathered, none);
  ASSERT_TRUE(dat->SaveProgram(FILE_MODE_OVERWRITE));
  EXPECT_EQ(ToleranceRecords(*dat), gathered);
  EXPECT_EQ(dat->pieces.total, 2);
  // The file carries none.
  Kel_DAT fresh;
  fresh.Init(&hw, nullptr);
  Kel_BLC_STR name("DEMO");
  fresh.names.SetProgramName(&name);
  // A second object loads the program just saved. Its tolerances equal those from before the first
  // piece, so the statistics stayed out of the file although the saving object still holds them.
  ASSERT_TRUE(fresh.LoadCurrentProgram());
  EXPECT_EQ(ToleranceRecords(fresh), none);
  EXPECT_TRUE(fs::exists(dir / "PROG" / "CALMV.DH1"));
}

TEST_F(ProgramSaving, TheSaveDialogsHeaderEditsGoOnlyIntoTheFile) {
  LoadDemo();
  Kel_KOPF before;
  before.CopyFrom(&dat->prg.program.header);
  struct Case {
    std::int16_t key;
    bool saved;
  };
  const Case cases[] = {{2, true}, {52, true}, {0, false}, {27, false}};
  for (const Case& c : cases) {
    // Removed before each case, so that a file left by an earlier one cannot pass for a save.
    // Removing a file that is not there is no error.
    fs::remove(dir / "PROG" / "OTHER.DP1");
    ui.choices = {Path("PROG\\OTHER.DP1")};
    ui.headerKey = c.key;
    ui.editLine = 5;
    ui.editText = "edited";
    EXPECT_EQ(dat->SaveProgramBlock(0), c.saved) << c.key;
    EXPECT_EQ(fs::exists(dir / "PROG" / "OTHER.DP1"), c.saved) << c.key;
    for (int i = 0; i < Kel_KOPF::kLines; ++i) {
      EXPECT_EQ(Kel_BLC_String(*dat->prg.program.header.Line(i)), Kel_BLC_String(*before.Line(i)))
          << c.key << " line " << i;
    }
    if (c.saved) {
      const std::string bytes = TempFolder::ReadBytes(dir / "PROG" / "OTHER.DP1");
      EXPECT_EQ(Line(bytes, 2), "OTHER");
      EXPECT_EQ(Line(bytes, 5), "edited");
    }
  }
}

TEST_F(ProgramSaving, NumberedFilesAndFileKinds) {
  LoadDemo();
  ui.choices = {Path("PROG\\DEMO.DP3")};
  ui.headerKey = 2;
  ASSERT_TRUE(dat->SaveNumberedProgram(0, 3));
  EXPECT_TRUE(fs::exists(dir / "PROG" / "DEMO.DP3"));
  ui.choices = {Path("PROG\\DEMO.DP3")};
  ASSERT_TRUE(dat->OpenNumberedProgram(0, 3));
  EXPECT_EQ(dat->names.FileKind(), DAF_KIND_RECORD_LINES);
  EXPECT_GT(dat->prg.points.Count(), 0);
  // A kind that is no program form loads nothing and leaves the program as it was.
  const std::int32_t steps = dat->prg.program.steps.Count();
  // The file itself is a sound program that loads elsewhere, so only the kind can cause the
  // refusal. The unchanged number of steps shows that the old program was not cleared before the
  // kind was judged.
  dat->names.SetFileKind(7);
  Kel_FILE file;
  ASSERT_TRUE(file.SetPath(Path("PROG\\DEMO.DP1").c_str()));
  EXPECT_FALSE(dat->LoadProgramFile(&file));
  EXPECT_EQ(dat->prg.program.steps.Count(), steps);
}

TEST_F(TestData, TheOrganisationLoadsAndNamesTheProgramThroughTheTestData) {
  Kel_DAT_ORGA orga(dat.get());
  // The name is given in lower case and comes back as "DEMO".
  Kel_BLC_STR name("demo");
  ASSERT_TRUE(orga.LoadProgram(&name));
  EXPECT_GT(dat->prg.points.Count(), 0);
  Kel_BLC_STR got;
  ASSERT_TRUE(orga.ProgramName(&got));
  EXPECT_EQ(Kel_BLC_String(got), "DEMO");
  Kel_BLC_STR title;
  Kel_BLC_STR header;
  ASSERT_TRUE(orga.ProgramTexts(&title, &header));
  EXPECT_EQ(Kel_BLC_String(title), "DEMO");
  // A program that is not there loads nothing.
  Kel_BLC_STR missing("NOPROG");
  EXPECT_FALSE(orga.LoadProgram(&missing));
}

TEST_F(TestData, FormBoxesBindToTheirFieldsByFieldAndClassId) {
  LoadDemo();
  struct Case {
    std::int16_t fieldId;
    const void* bound;
  };
  const Case byField[] = {
      {20, &dat->names.ProgramName()},
      {21, &dat->names.DataName()},
      {22, &dat->names.NameText3()},
      {23, &dat->names.NameText4()},
      {31, &hw.heading},
      {32, &hw.dataFileName},
      {101, &dat->prg.program.general.text1},
  };
  // A new box for each id, so that a binding left from the id before cannot hide a missing one.
  // Addresses are compared, not texts: the box has to point at the field itself.
  for (const Case& c : byField) {
    Kel_BOX0 box;
    box.SetFieldId(c.fieldId);
    ASSERT_TRUE(dat->BindField(&box, 0)) << c.fieldId;
    EXPECT_EQ(box.Bound(), c.bound) << c.fieldId;
  }
  // The counters bind as numbers; ids outside the table stay unbound.
  for (std::int16_t id : {1, 2, 3, 4}) {
    Kel_BOX0 box;
    box.SetFieldId(id);
    EXPECT_TRUE(dat->BindField(&box, 0)) << id;
  }
  // These ids lie just outside the ones that bind: 0 and 5 around 1 to 4, 19 and 24 around 20 to
  // 23, 33 after 32 and 100 before 101. An off-by-one in a range would bind one of them.
  for (std::int16_t id : {0, 5, 19, 24, 33, 100}) {
    Kel_BOX0 box;
    box.SetFieldId(id);
    EXPECT_FALSE(dat->BindField(&box, 0)) << id;
    EXPECT_FALSE(box.IsBound()) << id;
  }
  for (std::int16_t classId : {13, 19, 29}) {
    Kel_BOX0 box;
    box.Format().classId = classId;
    EXPECT_FALSE(dat->BindFormBox(&box)) << classId;
  }
}

TEST_F(ResultSets, TheTextFormExchangeSetLoadsWithItsOwnRunLog) {
  RecordSeries("SER1", {true, false});
  dat->log.Close();
  fs::create_directories(dir / "IN");
  // The contents are those of the recorded series; only the extensions change. The result file
  // becomes DUP and its run log DUK, the pair that LoadDupResults works with.
  fs::copy_file(dir / "DATA" / "SER1.DUS", dir / "IN" / "SER2.DUP");
  fs::copy_file(dir / "DATA" / "SER1.DUR", dir / "IN" / "SER2.DUK");
  fs::copy_file(fs::path(SERANTO_INSTALL_DIR) / "SYSDAT" / "CALMV.DHW", dir / "IN" / "CALMV.DHW");
  auto other = Station();
  ui.choices = {Path("IN\\SER2.DUP")};
  ASSERT_TRUE(other->LoadDupResults());
  EXPECT_EQ(other->pieces.total, 2);
  EXPECT_EQ(other->resultsLoaded, 1);
  // The run log must follow the form of the result file. Rebuilding from the DUK file then gives
  // the same 2 pieces, 1 of them failed.
  EXPECT_EQ(Kel_BLC_String(other->log.File().Extension()), "DUK");
  ASSERT_TRUE(other->log.Open(false));
  other->RebuildStatistics();
  EXPECT_EQ(other->pieces.total, 2);
  EXPECT_EQ(other->pieces.failed, 1);
  other->log.Close();
  // Cancelled: nothing read.
  ui.choices = {""};
  EXPECT_FALSE(other->LoadDupResults());
}

TEST_F(ResultSets, ASeriesGoesToTheExchangeFolderAndComesBackFromThere) {
  RecordSeries("SER1", {true, false, true});
  fs::create_directories(dir / "EXCHANGE");
  // The exchange folder is an entry of the global configuration, which outlives this test. The
  // station's Close restores only the program and result folders, so the old text is kept here and
  // put back at the end.
  Kel_BLC_STR* entry = g_Cfg.Usr().UserEntry(Kel_DAT::kExchangeEntry);
  ASSERT_NE(entry, nullptr);
  const std::string kept = Kel_BLC_String(*entry);
  entry->SetText(dir.Win("EXCHANGE").c_str());
  // The new sub-folder is made once the user agrees.
  ui.choices = {Path("DATA\\SER1.DUS"), Path("EXCHANGE\\LINE2\\x")};
  sink.Reset(6);
  EXPECT_TRUE(dat->ExportResultsTo());
  EXPECT_EQ(TempFolder::ReadBytes(dir / "EXCHANGE" / "LINE2" / "SER1.DUS"), ResultBytes("SER1"));
  EXPECT_TRUE(fs::exists(dir / "EXCHANGE" / "LINE2" / "CALMV.DH1"));

  auto other = Station();
  // The import asks in the opposite order: the folder first, then the file in it.
  ui.choices = {Path("EXCHANGE\\LINE2\\x"), Path("EXCHANGE\\LINE2\\SER1.DUS")};
  EXPECT_TRUE(other->ImportResults());
  EXPECT_EQ(other->pieces.total, 3);
  EXPECT_EQ(other->pieces.good, 2);
  // Cancelling the folder choice imports nothing.
  ui.choices = {""};
  EXPECT_FALSE(other->ImportResults());
  entry->SetText(kept.c_str());
}

TEST_F(TestData, WithRecordingOffAPieceCountsButLeavesTheRunLogAndItsTime) {
  LoadDemo();
  CreateSeries("SER1");
  Piece(true);
  const DWORD stamp = dat->names.SecondStamp();
  Kel_TMOD mode;
  Kel_TMOD_VALUES values = mode.Values();
  // This output flag is what makes IsResultFileOn false, which the assertion below confirms before
  // the piece is measured.
  values.outputFlags = 0x10;
  mode.SetValues(values);
  ASSERT_FALSE(mode.IsResultFileOn());
  dat->testMode = &mode;
  // The time is set to 1, a value no real clock would give, so that a stamp by the next piece
  // would show even within the same second.
  dat->names.SetStamps(dat->names.FirstStamp(), 1);
  Piece(false);
  EXPECT_EQ(dat->pieces.total, 2);
  EXPECT_EQ(dat->pieces.failed, 1);
  EXPECT_EQ(dat->log.BlockCount(), 1);
  EXPECT_EQ(dat->names.SecondStamp(), 1u);
  // The mode is a local variable and dat outlives it until TearDown, so the pointer is taken back
  // before the test ends.
  dat->testMode = nullptr;
  EXPECT_NE(stamp, 0u);
}

// A piece whose block cannot be written: the run hears of it, and the time of the last
// stored piece stays that of the one before.
TEST_F(TestData, APieceTheRunLogDidNotTakeIsToldAndNotStamped) {
  LoadDemo();
  CreateSeries("SER1");
  EXPECT_TRUE(Piece(true));
  dat->names.SetStamps(dat->names.FirstStamp(), 1);
  dat->log.Close();
  const std::filesystem::path log = dir.Path() / "DATA" / "SER1.DUR";
  ASSERT_TRUE(std::filesystem::remove(log));
  // A folder now bears the name of the run log, so the file can neither be opened nor created and
  // the block has nowhere to go.
  ASSERT_TRUE(std::filesystem::create_directory(log));
  EXPECT_FALSE(Piece(false));
  // The piece still counts although its block was lost: counting does not depend on the run log,
  // only the return value and the time do.
  EXPECT_EQ(dat->pieces.total, 2);
  EXPECT_EQ(dat->names.SecondStamp(), 1u);
}

TEST_F(TestData, SeparatePositionsCountOnePartPerPositionAndOnePiecePerPiece) {
  LoadDemo();
  CreateSeries("SER1");
  // With this mode set, one piece of the demo program adds 2 parts instead of 1.
  dat->prg.program.general.modes[0] = 1;
  Piece(true);
  EXPECT_EQ(dat->pieces.total, 1);
  EXPECT_EQ(dat->parts.total, 2);
}

TEST_F(ProgramSaving, MergingTakesOnlyTheChosenTablesFromTheFile) {
  struct Case {
    bool steps;
    const char* stepName;
    const char* positionName;
  };
  // The step merge replaces the steps and leaves the positions, the position merge the other
  // way round.
  const Case cases[] = {{true, "START", "EDITED_P"}, {false, "EDITED_S", "POS_A"}};
  for (const Case& c : cases) {
    // Loaded again in each case, so that the names edited or merged in the case before are gone.
    // Both tables are then edited, and a name from the file shows which of them was replaced.
    LoadDemo();
    dat->prg.program.steps.RowAt(0)->SetNameText("EDITED_S");
    dat->prg.program.positions.RowAt(1)->SetNameText("EDITED_P");
    ui.choices = {Path("PROG\\DEMO.DP1")};
    ASSERT_TRUE(c.steps ? dat->MergeStepTables(0, nullptr) : dat->MergePositionTables(0, nullptr));
    Kel_BLC_STR step(c.stepName);
    Kel_BLC_STR position(c.positionName);
    EXPECT_TRUE(dat->prg.program.steps.NameEquals(0, &step)) << c.stepName;
    EXPECT_TRUE(dat->prg.program.positions.NameEquals(1, &position)) << c.positionName;
  }
}

TEST_F(ProgramSaving, AProgramFolderGivesItsNameAndItsProgramInEitherForm) {
  struct Case {
    bool legacy;
    const char* file;
    const char* from;
  };
  // OpenProgram gets the same file name with the contents of both forms, so it cannot tell them
  // apart by the extension. The third case goes through the legacy import.
  const Case cases[] = {
      {false, "TestProg.DPP", "DEMO.DP1"},
      {false, "TestProg.DPP", "DEMO.DPP"},
      {true, "TESTPROG.DPP", "DEMO.DPP"},
  };
  Kel_BLC_STR* entry = g_Cfg.Usr().UserEntry(Kel_DAT::kProgramFoldersEntry);
  ASSERT_NE(entry, nullptr);
  const std::string kept = Kel_BLC_String(*entry);
  entry->SetText(dir.Win("PROGS").c_str());
  for (const Case& c : cases) {
    // The folder is emptied for each case, so that only the one program file under test can be
    // found in it.
    fs::remove_all(dir / "PROGS");
    fs::create_directories(dir / "PROGS" / "LINE7");
    fs::copy_file(fs::path(SERANTO_INSTALL_DIR) / "TestData" / "PROG" / c.from,
                  dir / "PROGS" / "LINE7" / c.file);
    ui.choices = {Path("PROGS\\LINE7\\x")};
    ASSERT_TRUE(c.legacy ? dat->ImportLegacyProgram() : dat->OpenProgram()) << c.from;
    // The name comes from the folder LINE7, neither from the file name nor from the header in it.
    EXPECT_EQ(Kel_BLC_String(dat->names.ProgramName()), "LINE7") << c.from;
    EXPECT_EQ(dat->prg.program.steps.Count(), 8) << c.from;
    EXPECT_EQ(dat->pieces.total, 0) << c.from;
    if (c.legacy) {
      EXPECT_EQ(Kel_BLC_String(*dat->prg.program.header.Line(2)), "LINE7");
      EXPECT_EQ(dat->prg.program.general.modes[7], 1);
    }
  }
  // From a sibling folder: the text form read, the program named by the folder.
  fs::create_directories(dir / "PROGS" / "LINE8");
  fs::copy_file(fs::path(SERANTO_INSTALL_DIR) / "TestData" / "PROG" / "DEMO.DPP",
                dir / "PROGS" / "LINE8" / "TESTPROG.DPP");
  ui.choices = {Path("PROGS\\LINE8\\x")};
  dat->ImportTestprogFiles();
  EXPECT_EQ(Kel_BLC_String(dat->names.ProgramName()), "LINE8");
  EXPECT_EQ(Kel_BLC_String(*dat->prg.program.header.Line(2)), "LINE8");
  EXPECT_EQ(dat->prg.program.steps.Count(), 8);
  // Without the older table files nothing is read.
  ui.choices = {Path("PROGS\\LINE8\\x")};
  dat->ImportTableFile();
  // The import does not keep the program loaded before: with no table files to read, the 8 steps
  // are gone.
  EXPECT_EQ(dat->prg.program.steps.Count(), 0);
  ui.choices = {""};
  EXPECT_FALSE(dat->OpenProgram());
  entry->SetText(kept.c_str());
}

TEST_F(TestData, TheResultTableIsBuiltFromTheStepsAndThePoints) {
  LoadDemo();
  ASSERT_TRUE(dat->BuildResultTable(1));
  EXPECT_GT(dat->table.heads.Count(), 0);
  EXPECT_GT(dat->table.cells.Count(), 0);
  // The table refers to the points of the program and holds no copy of its own, which is why it
  // has to be emptied when the program is replaced.
  EXPECT_EQ(dat->table.pointList, &dat->prg.points);
  // The statistics page of the table builds it afresh.
  dat->table.cells.Clear();
  dat->SetStatPage(2);
  EXPECT_GT(dat->table.cells.Count(), 0);
}

// The table points into the program's steps and points: a program loaded again or the test
// data reset leaves no table on the rows that went.
TEST_F(TestData, TheResultTableGoesWithTheProgramItWasBuiltOn) {
  const std::function<void()> replacements[] = {[this] { LoadDemo(); }, [this] { dat->Reset(); }};
  for (const auto& replace : replacements) {
    LoadDemo();
    dat->SetStatPage(2);
    // The table must have content before the replacement, or the empty lists afterwards would show
    // nothing.
    ASSERT_GT(dat->table.heads.Count(), 0);
    replace();
    EXPECT_EQ(dat->table.heads.Count(), 0);
    EXPECT_EQ(dat->table.positions.Count(), 0);
    EXPECT_EQ(dat->table.cells.Count(), 0);
  }
}

TEST_F(ProgramSaving, SaveAsWritesTheTablesTheOptionsSelect) {
  LoadDemo();
  const std::string line5 = Kel_BLC_String(*dat->prg.program.header.Line(5));
  // Bit 1 the test steps, bit 2 the positions.
  struct Case {
    std::uint16_t mask;
    bool steps, positions;
  };
  // Mask 2 has only bit 1, mask 4 only bit 2, and 6 is 2 + 4 with both. The scripted dialog hands
  // the mask to the program, and a table's presence is seen from its line start: 520 for the
  // steps, 530 for the positions.
  const Case cases[] = {{2, true, false}, {4, false, true}, {6, true, true}};
  for (const Case& c : cases) {
    fs::remove(dir / "PROG" / "PART.DP1");
    ui.choices = {Path("PROG\\PART.DP1")};
    ui.saveMask = c.mask;
    ui.editLine = 5;
    ui.editText = "edited";
    ASSERT_TRUE(dat->SaveProgramAs(0)) << c.mask;
    const std::string bytes = TempFolder::ReadBytes(dir / "PROG" / "PART.DP1");
    EXPECT_EQ(bytes.find("\r\n520 ") != std::string::npos, c.steps) << c.mask;
    EXPECT_EQ(bytes.find("\r\n530 ") != std::string::npos, c.positions) << c.mask;
    EXPECT_EQ(Line(bytes, 2), "PART");
    EXPECT_EQ(Line(bytes, 5), "edited");
    // The edited line is in the file, but the header in memory still has its old text.
    EXPECT_EQ(Kel_BLC_String(*dat->prg.program.header.Line(5)), line5);
  }
  ui.choices = {Path("PROG\\NOT.DP1")};
  ui.headerKey = 0;
  EXPECT_FALSE(dat->SaveProgramAs(0));
  EXPECT_FALSE(fs::exists(dir / "PROG" / "NOT.DP1"));
}

TEST_F(TestData, TheGoodPartCounterStartsFromTheProgramsSerialCounter) {
  LoadDemo();
  Kel_CTR& serial = dat->prg.program.general.serial;
  struct Case {
    std::int32_t serial, counter3;
    std::int32_t counter3After, serialAfter;
  };
  // A serial counter above 0 sets a counter 3 that is not yet above 0; asked (no form page
  // here), a serial counter below 1 takes counter 3's value.
  const Case cases[] = {{50, 0, 50, 50}, {50, 7, 7, 50}, {0, 9, 9, 9}};
  for (const Case& c : cases) {
    serial.Set(c.serial, false);
    dat->counters.counter3.Set(c.counter3, false);
    dat->EditTestCounter(true);
    EXPECT_EQ(dat->counters.counter3.Get(), c.counter3After) << c.serial << " " << c.counter3;
    EXPECT_EQ(serial.Get(), c.serialAfter) << c.serial << " " << c.counter3;
  }
}

TEST_F(ResultSets, ANewSeriesUnderTheCurrentNameStartsFromNothing) {
  RecordSeries("SER1", {true, false, true});
  dat->resultsOpen = 1;
  // The name already has a file and a run log with 3 pieces. Both are started anew: the counts in
  // memory and in the file are 0, and the log has no blocks, so the next piece is its first.
  ASSERT_TRUE(dat->CreateResultFile());
  EXPECT_EQ(dat->pieces.total, 0);
  EXPECT_EQ(dat->parts.total, 0);
  EXPECT_EQ(LineStarting(ResultBytes("SER1"), "02 14 "), "02 14 0 0 0 0  SUM_Z");
  EXPECT_EQ(dat->log.BlockCount(), 0);
  Piece(true);
  EXPECT_EQ(dat->log.BlockCount(), 1);
  // No result file of the data name: the run log is not opened, and without permission
  // nothing is chosen.
  dat->log.Close();
  Kel_BLC_STR other("NONE");
  dat->names.SetDataName(&other);
  EXPECT_FALSE(dat->OpenResultLog(false));
  // The scripted interface notes each file choice in asked. The empty list covers the whole test,
  // so creating the series anew did not ask for a file either.
  EXPECT_TRUE(ui.asked.empty());
}

TEST_F(ResultSets, ASaveThatCannotBeWrittenKeepsTheOldFileAndTheResultsPending) {
  RecordSeries("SER1", {true, true});
  const std::string saved = ResultBytes("SER1");
  Piece(false);
  // The new content cannot be written beside the old file.
  fs::create_directories(dir / "DATA" / "SER1.DUS.~sv");
  EXPECT_FALSE(dat->SaveResults(FILE_MODE_OVERWRITE));
  EXPECT_EQ(ResultBytes("SER1"), saved);
  EXPECT_TRUE(dat->ResultsPending());
  fs::remove_all(dir / "DATA" / "SER1.DUS.~sv");
  ASSERT_TRUE(dat->SaveResults(FILE_MODE_OVERWRITE));
  EXPECT_FALSE(dat->ResultsPending());
  // The failed attempt lost nothing: the piece stored before it is in this save, 3 pieces with 2
  // good and 1 failed.
  EXPECT_EQ(LineStarting(ResultBytes("SER1"), "02 14 "), "02 14 3 2 1 0  SUM_Z");
}
