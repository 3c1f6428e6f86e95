// The run-log page: each record kind laid out with its labels, and the page on a stored log
// in the main frame on the headless back end, stepped record by record with PgUp and PgDn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/recording_message_sink.h"
#include "base/temp_folder.h"
#include "results/Kel_WP_DUR.h"
#include "shell/frame_fixture.h"
#include "shell/page_steps.h"
#include "tests/results/run_points.h"

namespace {

using page_steps::Check;
using page_steps::Key;

// 2026-12-19 14:37:52 as the record's date and time words.
constexpr std::uint16_t kDate = (46u << 9) | (12u << 5) | 19u;
// The seconds are stored in steps of two, so 26 stands for 52 and an odd second cannot be
// expressed. The cases split the word into low byte and high byte, in that order.
constexpr std::uint16_t kTime = (14u << 11) | (37u << 5) | 26u;

// Flattens the layout to one string per line. A line with a value always gets the "=", even when
// its label is empty, as in "=19.12.26 14:37:52"; a line with neither comes out as "".
std::vector<std::string> Lines(Kel_DUR& log) {
  std::vector<std::string> out;
  for (const Kel_DUR_LINE& line : Kel_DUR_DumpLines(log)) {
    out.push_back(line.hasValue ? line.label + "=" + line.value : line.label);
  }
  return out;
}

TEST(RunLogLayout, EachKindShowsItsFieldsUnderTheirLabels) {
  // Numbers in a record are stored low byte first: 0x34, 0x12 is 0x1234 = 4660, and 0xEF, 0xBE is
  // 48879. The kind is the low four bits of byte 0, so 0x52 is laid out as kind 2. A name ends at
  // a zero byte or after ten characters, so "XY" drops the Z behind its zero.
  struct Case {
    const char* what;
    std::vector<BYTE> record;
    std::vector<std::string> lines;
  } cases[] = {
      {"result start",
       {0x01, 5, 0x34, 0x12, 0, 0, 7, 0, kTime & 0xFF, kTime >> 8, kDate & 0xFF, kDate >> 8},
       {"Startzeile/Ergebnisse ", "Gesamt Status=5", "SerNo oder TestNo=4660", "",
        "Gesamt Befund ID=7", "Zeit Marke=123456", "=19.12.26 14:37:52"}},
      {"result follow, the high bits of byte 0 aside",
       {0x52, 3, 9, 0},
       {"Folgezeile/Ergebnisse ", "Stand der Messung=3", "Messung Nr.=9"}},
      {"structure start",
       {0x03, 12, 3, 0, 0, 0, 11, 0, kTime & 0xFF, kTime >> 8, kDate & 0xFF, kDate >> 8},
       {"Startzeile/Strukturdaten ", "Record Laenge=12", "Records pro TestBlock=3", "",
        "Version=11", "Zeit Marke=123456", "=19.12.26 14:37:52"}},
      {"structure follow",
       {0x04, 0, 2, 0, 10, 0, 20, 0, 0xEF, 0xBE},
       {"Folgezeile/Strukturdaten ", "", "Messung Nr.=2", "ID PROG=10", "ID POS=20",
        "ID DHW=48879"}},
      {"session follow with a ten-character name",
       {0x06, 1, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'},
       {"Folgezeile/Session ", "Zeile nr=1", "", "Name =ABCDEFGHIJ"}},
      {"session follow with a short name",
       {0x06, 2, 'X', 'Y', 0, 'Z'},
       {"Folgezeile/Session ", "Zeile nr=2", "", "Name =XY"}},
      {"session end",
       {0x07, 4, 8, 0, 0, 0, 3, 0},
       {"Endzeile/Session ", "Anzahl Folgezeilen=4", "next TestNo=8", "", "Session No=3",
        "Zeit Marke=123456", "=00.00.80 00:00:00"}},
      {"product marking by the low 16 bits of the part numbers",
       {0x08, 0},
       {"Startzeile/Produktkennzeichnung ", "Anzahl Folgezeilen=0", "", "SerNo=4464",
        "FehlerNo=7"}},
      {"marking follow", {0x09}, {"Folgezeile/Produktkennzeichnung "}},
      {"kind 0", {0x00, 1, 2}, {}},
      {"kind 10", {0x0A, 1, 2}, {}},
      {"kind 15", {0xFF}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a new log because only the listed bytes are copied in. With a reused one, a
    // short record would show the tail of the longer one before it. The session end case relies on
    // this: its date and time bytes are not given and read as zero.
    Kel_DUR log;
    std::copy(c.record.begin(), c.record.end(), log.Set().record);
    // These values come from the block and not from the record bytes. The part number 70000 does
    // not fit 16 bits, so the marking shows 70000 - 65536 = 4464.
    log.Block().stamp = 123456;
    log.Block().goodPart = 70000;
    log.Block().failedPart = 7;
    EXPECT_EQ(Lines(log), c.lines);
  }
}

class RunLogPage : public FrameTest, public ::testing::WithParamInterface<int> {
 protected:
  int Language() const override { return GetParam(); }
  // Writes a small log, closes it and opens it again, so the page reads stored records. The points
  // are set before Create because the file begins with their structure, and the block's fields are
  // filled before WriteTestBlock stores them.
  void SetUp() override {
    FrameTest::SetUp();
    points.points[0] = {0x21, 10, 20, 30, 0, {}};
    points.points[1] = {0x00, 11, 0, 31, 0, {}};
    log.SetPoints(&points);
    file.SetPath(folder.Win("RUN.DUS").c_str());
    ASSERT_TRUE(log.Create(&file));
    for (int k = 1; k <= 2; ++k) {
      log.Block().running = k;
      log.Block().result = 4;
      log.Block().goodPart = k;
      points.Measure(static_cast<std::uint32_t>(k));
      ASSERT_TRUE(log.WriteTestBlock());
    }
    log.Close();
    ASSERT_TRUE(log.Open(false));
  }
  std::string Lang() const { return GetParam() == 0 ? "de" : "en"; }
  // Copies the twelve bytes, so a record can still be compared after the page has loaded another
  // one over it. The two pointers select the vector's iterator range constructor.
  std::vector<BYTE> Record() { return {log.Set().record, log.Set().record + 12}; }

  // The folder is declared first and so destroyed last, after the log that may still have a file
  // open in it.
  TempFolder folder;
  RecordingMessageSink sink;
  RunPoints points{2};
  Kel_DUR log;
  Kel_FILE file;
  page_steps::Script script;
  std::vector<std::string> dumped;
};

TEST_P(RunLogPage, PageKeysStepRecordByRecordAndStopAtTheFirst) {
  const std::int32_t last = log.File().RecordCount() - 1;
  // Three structure records and two blocks of four make 11 records, so the last one is number 10.
  ASSERT_EQ(last, 3 + 2 * 4 - 1) << "the structure of 2 points, two blocks of 4 records";
  std::vector<BYTE> lastRecord;
  // The steps run later, inside Kel_RunRunLogPage. The lambdas capture by reference, so the locals
  // they use must live until that call returns.
  script.Set({
      Check([&] {
        EXPECT_EQ(log.Set().number, last) << "the page opens on the last record";
        EXPECT_EQ(log.Set().Kind(), DUR_RESULT_FOLLOW);
        lastRecord = Record();
      }),
      page_steps::Dump("run_log_last_" + Lang(), &dumped),
      Key(VK_NEXT),
      Key(VK_NEXT),
      Check([&] {
        // PgDn past the end still raises the number, here from 10 to 12, while the record shown
        // stays. That is why two PgUp are needed to get back to 10 before a third one moves the
        // display.
        EXPECT_EQ(log.Set().number, last + 2) << "the number counts on";
        EXPECT_EQ(Record(), lastRecord) << "the display stays";
      }),
      Key(VK_PRIOR),
      Key(VK_PRIOR),
      Check([&] { EXPECT_EQ(log.Set().number, last); }),
      Key(VK_PRIOR),
      Check([&] {
        EXPECT_EQ(log.Set().number, last - 1);
        EXPECT_NE(Record(), lastRecord);
      }),
      Key(VK_NEXT),
      Check([&] { EXPECT_EQ(Record(), lastRecord) << "the last record again"; }),
  });
  // Twelve PgUp from record 10: ten reach record 0 and the last two try to go beyond it.
  for (int k = 0; k < last + 2; ++k) {
    script.Add(Key(VK_PRIOR));
  }
  script.Add(Check([&] {
    EXPECT_EQ(log.Set().number, 0) << "PgUp on record 0 stays there";
    EXPECT_EQ(log.Set().Kind(), DUR_STRUCTURE_START);
  }));
  script.Add(page_steps::Dump("run_log_first_" + Lang(), &dumped));
  script.Add(Key(VK_RETURN));
  script.Add(Check([&] { EXPECT_NE(g_Frame.MainPane().Body(), nullptr) << "Enter keeps it"; }));
  // Enter leaves the page open, so the script needs F10 to end it; the call then returns KEY_EXIT.
  script.Add(Key(VK_F10));
  const int before = w32::test::WindowCount();
  EXPECT_EQ(Kel_RunRunLogPage(&g_Frame, &log), KEY_EXIT);
  // The checks sit in the script, so a page that closed early would skip them without failing.
  // AllRan catches that, and the window count catches a window left behind.
  EXPECT_TRUE(script.AllRan());
  EXPECT_EQ(w32::test::WindowCount(), before);
  EXPECT_EQ(dumped.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, RunLogPage, ::testing::Values(0, 1));

}  // namespace
