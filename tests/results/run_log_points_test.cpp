// The run log over the demo program's measuring-point list: a piece's points stored as a
// block and read back into the points, which then evaluate to the same result again.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/recording_message_sink.h"
#include "base/temp_folder.h"
#include "results/Kel_DUR_MS.h"
#include "tests/testprog/demo_points.h"

namespace {

// What the log has to restore for one point. The defaulted comparison covers the state and all
// eight raw bytes, so whole lists can be compared with one EXPECT_EQ.
struct PointRecord {
  std::uint8_t state;
  std::array<BYTE, 8> raw;
  bool operator==(const PointRecord&) const = default;
};

// Takes a copy by value, so the snapshot of one piece stays as it was when the next piece
// overwrites the points.
std::vector<PointRecord> Records(Kel_PZO_MS& list) {
  std::vector<PointRecord> out;
  Kel_DUR_MS_POINTS view(&list);
  for (std::int32_t i = 0; i < view.PointCount(); ++i) {
    PointRecord r{view.PointState(i), {}};
    view.GetRaw(i, r.raw.data());
    out.push_back(r);
  }
  return out;
}

TEST(RunLogPoints, TheStructureNamesEachPointsRows) {
  DemoProgram p;
  Kel_PZO_MS list;
  FillDemoPoints(p, list);
  Kel_DUR_MS_POINTS view(&list);
  struct Case {
    std::uint8_t flags;
    std::uint16_t step, position, definition;
  };
  // Between the first and last point, each position has the same three points: step 3 twice with
  // definition 1, then step 4 with definition 2.
  const Case cases[] = {
      {0x00, 1, 0, 0},  // START: no position, no definition
      {0xB1, 3, 1, 1}, {0x91, 3, 1, 1}, {0x91, 4, 1, 2}, {0xB1, 3, 2, 1},
      {0x91, 3, 2, 1}, {0x91, 4, 2, 2}, {0x00, 6, 0, 0},  // DONE
  };
  // Has to stop the test on a mismatch, since the loop below uses a fixed count of eight.
  ASSERT_EQ(view.PointCount(), 8);
  for (std::int32_t i = 0; i < 8; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(view.PointFlags(i), c.flags) << i;
    EXPECT_EQ(view.StepRow(i), c.step) << i;
    EXPECT_EQ(view.PositionRow(i), c.position) << i;
    EXPECT_EQ(view.DefinitionRow(i), c.definition) << i;
  }
  // Outside the list, and without one: nothing, and nothing written.
  BYTE raw[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Index 8 is one past the last point. The buffer's last byte starts as 8, so reading 0 shows
  // that the call clears the buffer instead of leaving old bytes in it.
  view.GetRaw(8, raw);
  EXPECT_EQ(raw[7], 0);
  view.SetPointState(-1, 5);
  Kel_DUR_MS_POINTS none(nullptr);
  EXPECT_EQ(none.PointCount(), 0);
  EXPECT_EQ(none.PointState(0), 0);
}

TEST(RunLogPoints, ABlockWrittenFromThePointsReadsBackIntoThem) {
  TempFolder folder;
  RecordingMessageSink sink;
  DemoProgram p;
  Kel_PZO_MS list;
  FillDemoPoints(p, list);
  Kel_DUR_MS_POINTS view(&list);
  Kel_DUR log;
  log.SetPoints(&view);
  Kel_FILE file;
  file.SetPath(folder.Win("DEMO.DUS").c_str());
  ASSERT_TRUE(log.Create(&file));

  std::vector<std::vector<PointRecord>> stored;
  const std::string kinds = "CAF";
  for (const char kind : kinds) {
    RunDemoPiece(p, list, kind);
    // The result goes into the block before the write, because it is compared with the block read
    // back later.
    log.Block().result = static_cast<std::uint8_t>(list.Result().flags);
    ASSERT_TRUE(log.WriteTestBlock()) << kind;
    stored.push_back(Records(list));
  }
  log.Close();

  Kel_DUR reader;
  reader.SetPoints(&view);
  reader.File().CopyName(&log.File());
  ASSERT_TRUE(reader.Open(false));
  EXPECT_EQ(reader.PointsPerBlock(), 8);
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    // Clears the points first, so matching records can only have come from the file. Tests are
    // numbered from 1, so index 0 seeks test 1.
    list.ResetRun();
    ASSERT_TRUE(reader.SeekTest(static_cast<std::int32_t>(k + 1)));
    ASSERT_TRUE(reader.ReadTestBlock()) << kinds[k];
    EXPECT_EQ(Records(list), stored[k]) << kinds[k];
    // The stored results evaluated again give the piece's result once more.
    p.positions.ResetRunState();
    list.Result().Reset();
    // If a state loses bits here, Evaluate has to put them back: the records must equal the stored
    // ones again after the loop.
    list.MaskStates(0xE7);
    for (std::int32_t i = 0; i < list.Count(); ++i) {
      Kel_PZE_MS* point = list.PointAt(i);
      point->Evaluate();
      point->AddToResult(&list.Result());
    }
    // The loop replaces only the evaluation of a run, so the bit 4 that the stored result carries
    // is added by hand before comparing.
    list.Result().flags |= 4;
    EXPECT_EQ(list.Result().flags, reader.Block().result) << kinds[k];
    EXPECT_EQ(Records(list), stored[k]) << kinds[k];
  }
  // The third block was the last. Reading on returns false and reports no message.
  EXPECT_FALSE(reader.ReadTestBlock());
  EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
