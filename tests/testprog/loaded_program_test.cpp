// The loaded program: the demo program's points, numbering, use counts and characteristics;
// loops and spreads over positions as a table of small programs; run flags by station
// values; the rows left as stored; and the program files with the characteristics.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Kel_BLC_PZ.h"
#include "base/Kel_FILE.h"
#include "model/install_cfg.h"
#include "model/list_ui_fake.h"
#include "testprog/Kel_PRG.h"
#include "tests/base/block_bytes.h"
#include "tests/base/temp_folder.h"
#include "tests/testprog/demo_set.h"

namespace {

// "S3@P1/0": step number, position number (0 none) and group of every point in list order.
std::vector<std::string> Walked(Kel_PRG& prg) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < prg.points.Count(); ++i) {
    const Kel_PZE_MS* p = prg.points.PointAt(i);
    // The longest result, with both numbers and the group at their negative limits, takes 32
    // characters, so the text is never cut.
    char text[48];
    std::snprintf(text, sizeof text, "S%d@P%d/%d", p->step.Number(), p->position.Number(),
                  p->Group());
    out.push_back(text);
  }
  return out;
}

std::string FileText(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string text;
  // A file that cannot be opened gives an empty text, the same as an empty file. Tests that look
  // for content in the result notice it there.
  if (f != nullptr) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
      text.append(buffer, n);
    }
    std::fclose(f);
  }
  return text;
}

// The demo program as the installation ships it, on the demo station's hardware data.
struct DemoLoaded {
  // Declared before prg because prg is given the address of demo.dhw. Members are destroyed in
  // reverse order, so the hardware data outlives the program linked to it.
  DemoProgram demo;
  Kel_PRG prg;
  DemoLoaded() {
    prg.LinkLists(&demo.dhw);
    Kel_FILE file;
    file.Init(FILE_MODE_NEVER, 0);
    // The ASSERT macros return from the function and cannot be used in a constructor. A failed
    // load is therefore reported, but the test body still runs.
    EXPECT_TRUE(
        file.SetPath(TempFolder::WinOf(SERANTO_INSTALL_DIR "/TestData/PROG/DEMO.DP1").c_str()));
    EXPECT_TRUE(prg.LoadFile(&file));
  }
};

// One expected point of the demo program; kind is compared with the point's State().
struct DemoPoint {
  std::int32_t step, position;
  std::int16_t group, kind;
  std::uint8_t pointFlags, runFlags;
};

TEST(LoadedProgram, TheDemoProgramDerivesItsPointsAsWorkedOut) {
  DemoLoaded d;
  ASSERT_TRUE(d.prg.BuildDerived());
  // START, the loop at every active position of the spread (POS_C is inactive), DONE; the
  // step after the program end gives nothing.
  const DemoPoint expected[] = {
      {1, 0, 0, 2, 0x00, 0x80}, {3, 1, 0, 1, 0xB1, 0xA1}, {3, 1, 1, 1, 0x91, 0xA1},
      {4, 1, 0, 1, 0x91, 0xA2}, {3, 2, 0, 1, 0xB1, 0xA1}, {3, 2, 1, 1, 0x91, 0xA1},
      {4, 2, 0, 1, 0x91, 0xA2}, {6, 0, 0, 2, 0x00, 0x80},
  };
  // Stops the test on a wrong count, since the loop and the checks after it use fixed indexes up
  // to 7.
  ASSERT_EQ(d.prg.points.Count(), 8);
  for (std::int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const Kel_PZE_MS* p = d.prg.points.PointAt(i);
    const DemoPoint& e = expected[i];
    // Numbers run through the whole list from 1, message points included.
    EXPECT_EQ(p->GetNumber(), i + 1);
    EXPECT_EQ(p->step.Number(), e.step);
    EXPECT_EQ(p->position.Number(), e.position);
    EXPECT_EQ(p->Group(), e.group);
    EXPECT_EQ(p->State(), e.kind);
    // 0xB1 and 0x91 differ in bit 0x20, which marks the first repetition of step 3 at each
    // position. The second repetition and step 4 lack it, and message points have no flags at all.
    EXPECT_EQ(p->pointFlags, e.pointFlags);
    EXPECT_EQ(p->runFlags, e.runFlags);
  }
  // Message points carry the step's name; measured points point at their definition.
  EXPECT_EQ(NameOf(*d.prg.points.PointAt(0)), "START");
  EXPECT_EQ(d.prg.points.PointAt(1)->mv.Number(), 1);
  // The output block of P1/S3 and the DPA bits of both positions.
  const Kel_PZE_MS* first = d.prg.points.PointAt(1);
  EXPECT_EQ(first->output.Byte(0), 0x21);
  EXPECT_EQ(first->output.Byte(1), 0x10);
  EXPECT_EQ(first->output.Word(2), 5000);
  // Step 3 adds 0x02 to the bit of its position: 0x01 | 0x02 = 0x03 at P1 and 0x04 | 0x02 = 0x06
  // at P2. Step 4 has the position's bit alone, 0x01 and 0x04.
  EXPECT_EQ(first->output.Byte(12), 0x03);
  EXPECT_EQ(d.prg.points.PointAt(4)->output.Byte(12), 0x06);
  EXPECT_EQ(d.prg.points.PointAt(3)->output.Byte(12), 0x01);
  EXPECT_EQ(d.prg.points.PointAt(6)->output.Byte(12), 0x04);
}

TEST(LoadedProgram, TheDemoProgramCountsEveryRowItsPointsUse) {
  DemoLoaded d;
  ASSERT_TRUE(d.prg.BuildDerived());
  struct Use {
    Kel_PZO* table;
    std::int32_t number;
    std::int16_t usage;
  };
  // The steps are left out of the table below because their Usage is the repetition count the
  // derivation reads, not a count it produces.
  Kel_DPP& s = d.prg.program;
  // The counts follow from the points. Positions 1 and 2 each have step 3 twice and step 4 once,
  // which makes 3. The inactive position 3 stays at 0, and position 4 counts 1 although no point
  // stands on it. DPA row 2 counts 4, one for each of the four points of step 3.
  const Use uses[] = {
      {&s.positions, 1, 3},   {&s.positions, 2, 3},   {&s.positions, 3, 0},
      {&s.positions, 4, 1},   {&s.dpa, 1, 3},         {&s.dpa, 2, 4},
      {&s.dpa, 3, 3},         {&s.procedures, 1, 4},  {&s.procedures, 2, 2},
      {&s.tolerances, 1, 4},  {&s.tolerances, 2, 4},  {&s.tolerances, 3, 4},
      {&s.tolerances, 4, 4},  {&s.tolerances, 5, 4},  {&s.tolerances, 6, 2},
      {&s.diagnoses, 51, 16}, {&s.diagnoses, 52, 16}, {&s.diagnoses, 53, 22},
      {&s.diagnoses, 54, 16}, {&s.diagnoses, 55, 16}, {&s.diagnoses, 56, 16},
      {&s.diagnoses, 57, 2},  {&s.bins, 1, 22},       {&s.bins, 2, 32},
      {&s.bins, 3, 34},       {&s.bins, 4, 34},       {&s.bins, 5, 16},
  };
  for (const Use& u : uses) {
    SCOPED_TRACE(u.number);
    // The search returns the base type, which has to be cast down to reach Usage. The null check
    // comes first because the cast result is used at once.
    const Kel_ELLI* row = u.table->FindByNumber(u.number);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(dynamic_cast<const Kel_PZE*>(row)->Usage(), u.usage);
  }
  // The steps keep their repetition counts.
  EXPECT_EQ(d.prg.program.steps.RowAt(2)->Usage(), 2);
}

TEST(LoadedProgram, TheDemoProgramRebuildsItsCharacteristicsFromThePoints) {
  DemoLoaded d;
  // Removes the rows that came with the file, so the four found afterwards can only be the work of
  // the derivation.
  d.prg.characteristics.Clear();
  ASSERT_TRUE(d.prg.BuildDerived());
  ASSERT_EQ(d.prg.characteristics.Count(), 4);
  // The columns are position, step, repetition and quantity. Step 3 gives a row for each
  // repetition at each position; step 4 gives none.
  const std::int32_t keys[4][4] = {{1, 3, 0, 3}, {1, 3, 1, 3}, {2, 3, 0, 3}, {2, 3, 1, 3}};
  for (std::int32_t i = 0; i < 4; ++i) {
    const Kel_PZE_MRK* row = d.prg.characteristics.CharacteristicAt(i);
    EXPECT_EQ(row->GetNumber(), i + 1);
    EXPECT_EQ(row->positionNumber, keys[i][0]);
    EXPECT_EQ(row->stepNumber, keys[i][1]);
    EXPECT_EQ(row->repetition, keys[i][2]);
    EXPECT_EQ(row->quantity, keys[i][3]);
    // Rows 0 and 1 belong to points 1 and 2, rows 2 and 3 to points 4 and 5. Point 3 is step 4 at
    // P1, which has no characteristic and is skipped.
    EXPECT_EQ(row->point.Element(), d.prg.points.PointAt(i < 2 ? 1 + i : 2 + i));
  }
  // Without the rebuild mode the characteristics are only checked against the points.
  d.prg.program.general.modes[7] = 0;
  // A rebuilt row would lose this name, so it shows whether the row survived the next derivation.
  d.prg.characteristics.CharacteristicAt(0)->SetNameText("KEPT");
  ASSERT_TRUE(d.prg.BuildDerived());
  EXPECT_EQ(NameOf(*d.prg.characteristics.CharacteristicAt(0)), "KEPT");
  // The derivation made new points, so a kept row has to be linked again to the point now in the
  // list.
  EXPECT_EQ(d.prg.characteristics.CharacteristicAt(0)->point.Element(), d.prg.points.PointAt(1));
}

TEST(LoadedProgram, RebuildAndMergeKeepsTheUsersRowsAndAddsTheMissing) {
  DemoLoaded d;
  ASSERT_TRUE(d.prg.BuildDerived());
  // With the rebuild mode off, a plain derivation would leave the user's rows alone. What is added
  // below therefore comes from RebuildAndMerge.
  d.prg.program.general.modes[7] = 0;
  d.prg.characteristics.CharacteristicAt(1)->SetNameText("MINE");
  // The removal acts on the row under the cursor, so the seek has to come first. It takes a
  // different row from the one just renamed.
  ASSERT_TRUE(d.prg.characteristics.Seek(3));
  ASSERT_TRUE(d.prg.characteristics.RemoveAtCursor());
  ASSERT_EQ(d.prg.characteristics.Count(), 3);
  // It answers false whatever it did, as the extras page expects.
  EXPECT_FALSE(d.prg.RebuildAndMerge());
  EXPECT_EQ(d.prg.characteristics.Count(), 4);
  bool kept = false;
  // All rows are searched, so the test does not depend on where the merge puts the user's row.
  for (std::int32_t i = 0; i < 4; ++i) {
    kept = kept || NameOf(*d.prg.characteristics.CharacteristicAt(i)) == "MINE";
  }
  EXPECT_TRUE(kept);
}

// Small programs: positions (state, group) numbered from 1, steps (kind, count, position)
// numbered from 1.
struct MiniPosition {
  // State 3 is an active position and 1 an inactive one. 0x80, 0xC0 and 0x40 are spreads, which
  // send a step to other positions.
  std::int16_t state, group;
};
struct MiniStep {
  // Kinds 1 and 9 measure, 2 starts a loop, 3 ends it and 4 ends the program; 5, 6, 7 and 10 give
  // message points. The count is the number of repetitions, or of passes for a loop start.
  std::int16_t kind, count;
  std::int32_t position;
};
struct Walk {
  const char* name;
  std::vector<MiniPosition> positions;
  std::vector<MiniStep> steps;
  std::vector<std::string> points;
};

void FillMini(Kel_PRG& prg, const std::vector<MiniPosition>& positions,
              const std::vector<MiniStep>& steps) {
  std::int32_t n = 1;
  for (const MiniPosition& p : positions) {
    // The name is built before the call because n is raised among the call's arguments, where the
    // order of evaluation is not fixed.
    const std::string name = "P" + std::to_string(n);
    AddRow<Kel_PZE_DPO>(prg.program.positions, n++, p.state, name.c_str(), p.group);
  }
  n = 1;
  for (const MiniStep& s : steps) {
    const std::string name = "S" + std::to_string(n);
    auto* step = AddRow<Kel_PZE_DSE>(prg.program.steps, n++, s.kind, name.c_str());
    // A step keeps its repetition count in the usage field, the same field that counts references
    // in other tables.
    step->SetUsage(s.count);
    // Rows are numbered from 1 in list order, so the number names the position at that place in
    // the list; 0 leaves the step without one.
    step->position.SetNumber(s.position);
  }
}

// The number after the slash is the repetition within a step, not the loop pass, so a second pass
// shows /0 again. In the 0x40 case the spread at P1 takes P2, passes over P3 with state 1, takes
// P4 and stops at P5 because of bit 7, so P6 is not reached. In the first loop case steps 2 and 3
// run twice at P1, though step 3 names P2, and step 5 then runs at its own P2.
const Walk kWalks[] = {
    {"a step repeated at one active position",
     {{3, 0}},
     {{1, 3, 1}},
     {"S1@P1/0", "S1@P1/1", "S1@P1/2"}},
    {"an inactive position gives no point", {{1, 0}}, {{1, 3, 1}}, {}},
    {"a measuring step without a position gives no point", {}, {{1, 1, 0}}, {}},
    {"a repetition count of 0 gives no point", {{3, 0}}, {{1, 0, 1}}, {}},
    {"a kind 9 step measures like kind 1", {{3, 0}}, {{9, 1, 1}}, {"S1@P1/0"}},
    {"0x80 spreads over every active position in table order",
     {{0x80, 0}, {3, 1}, {1, 1}, {3, 2}},
     {{1, 1, 1}},
     {"S1@P2/0", "S1@P4/0"}},
    {"0xC0 spreads over the active positions of the same group",
     {{0xC0, 2}, {3, 1}, {3, 2}, {3, 2}},
     {{1, 1, 1}},
     {"S1@P3/0", "S1@P4/0"}},
    {"0x40 takes the following positions of state 3 up to one with bit 7",
     {{0x40, 0}, {3, 0}, {1, 0}, {3, 0}, {0x80, 0}, {3, 0}},
     {{1, 1, 1}},
     {"S1@P2/0", "S1@P4/0"}},
    {"a loop repeats its body at its own position and goes on after its end",
     {{3, 0}, {3, 0}},
     {{2, 2, 1}, {1, 1, 2}, {1, 1, 0}, {3, 0, 0}, {1, 1, 2}},
     {"S2@P1/0", "S3@P1/0", "S2@P1/0", "S3@P1/0", "S5@P2/0"}},
    {"a loop at an inactive position leaves the body to its own positions",
     {{1, 0}, {3, 0}},
     {{2, 2, 1}, {1, 1, 2}, {3, 1, 0}},
     {"S2@P2/0"}},
    {"a loop with nothing after it repeats nothing", {{3, 0}}, {{1, 1, 1}, {2, 5, 1}}, {"S1@P1/0"}},
    {"a loop spread over positions repeats its body at each",
     {{0x80, 0}, {3, 0}, {3, 0}},
     {{2, 1, 1}, {1, 2, 0}, {3, 1, 0}},
     {"S2@P2/0", "S2@P2/1", "S2@P3/0", "S2@P3/1"}},
    {"a loop body ends at the program end",
     {{3, 0}},
     {{2, 2, 1}, {1, 1, 0}, {4, 1, 0}, {1, 1, 1}},
     {"S2@P1/0", "S2@P1/0"}},
    {"the program end stops the derivation",
     {{3, 0}},
     {{1, 1, 1}, {4, 1, 0}, {1, 1, 1}},
     {"S1@P1/0"}},
    {"a message step gives its points without a position", {}, {{5, 2, 0}}, {"S1@P0/0", "S1@P0/1"}},
    {"a message step at an inactive position still gives its points",
     {{1, 0}},
     {{6, 1, 1}},
     {"S1@P1/0"}},
    {"a spread message step gives one set for its own position and one per position reached",
     {{0x80, 0}, {3, 0}, {3, 0}},
     {{7, 1, 1}},
     {"S1@P1/0", "S1@P2/0", "S1@P3/0"}},
    {"message steps inside a loop are repeated at the loop's position",
     {{3, 0}},
     {{2, 2, 1}, {10, 1, 0}, {3, 1, 0}},
     {"S2@P1/0", "S2@P1/0"}},
    // A loop start inside a loop range is no nested loop: the outer pass stops the body at
    // it, and the inner loop then repeats the steps up to the first loop end once more.
    {"a loop inside a loop is walked as two loops",
     {{3, 0}, {3, 0}},
     {{2, 2, 1}, {1, 1, 0}, {2, 1, 2}, {1, 1, 0}, {3, 1, 0}, {3, 1, 0}},
     {"S2@P1/0", "S4@P1/0", "S2@P1/0", "S4@P1/0", "S4@P2/0"}},
};

class Derivation : public ::testing::TestWithParam<Walk> {};

TEST_P(Derivation, PointsInListOrder) {
  const Walk& w = GetParam();
  Kel_PRG prg;
  // These programs need no hardware data, so none is linked.
  prg.LinkLists(nullptr);
  FillMini(prg, w.positions, w.steps);
  // Success does not mean that there are points: the cases with an empty list expect true as well.
  // A program without steps is what gives false.
  ASSERT_TRUE(prg.BuildDerived());
  EXPECT_EQ(Walked(prg), w.points);
  for (std::int32_t i = 0; i < prg.points.Count(); ++i) {
    EXPECT_EQ(prg.points.PointAt(i)->GetNumber(), i + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Walks, Derivation, ::testing::ValuesIn(kWalks),
                         [](const ::testing::TestParamInfo<Walk>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             // Test names may not contain spaces or punctuation, so these are
                             // dropped. Two walks whose names differ in nothing else would
                             // collide. The cast is needed because isalnum is undefined for
                             // negative char values.
                             if (std::isalnum(static_cast<unsigned char>(*c)) != 0) {
                               name += *c;
                             }
                           }
                           return name;
                         });

TEST(LoadedProgram, NoStepsNoPoints) {
  Kel_PRG prg;
  prg.LinkLists(nullptr);
  AddRow<Kel_PZE_DPO>(prg.program.positions, 1, 3, "P1");
  // A position alone is not enough: without a step the derivation answers false and leaves the
  // list empty.
  EXPECT_FALSE(prg.BuildDerived());
  EXPECT_EQ(prg.points.Count(), 0);
}

TEST(LoadedProgram, TheDerivationLeavesTheStoredCountsAsTheUserEnteredThem) {
  Kel_PRG prg;
  prg.LinkLists(nullptr);
  // An empty loop (nothing measured after it) and a loop whose end has count 0.
  FillMini(prg, {{3, 0}}, {{2, 4, 1}, {1, 1, 0}, {3, 0, 0}, {2, 3, 1}, {3, 0, 0}});
  // Resolves the references before the first write, so that the two blocks can differ only by what
  // the derivation itself changed.
  prg.program.ResolveAll();
  Kel_BLC_PZ before;
  before.Alloc(Kel_DPP::kBlockRoom);
  ASSERT_TRUE(prg.program.steps.WriteRecords(&before));
  ASSERT_TRUE(prg.BuildDerived());
  // The first loop runs its one step four times. The second has its end right after its start, so
  // its count of 3 gives no points.
  EXPECT_EQ(Walked(prg), (std::vector<std::string>{"S2@P1/0", "S2@P1/0", "S2@P1/0", "S2@P1/0"}));
  const std::int16_t stored[] = {4, 1, 0, 3, 0};
  for (std::int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(prg.program.steps.RowAt(i)->Usage(), stored[i]) << i;
  }
  Kel_BLC_PZ after;
  after.Alloc(Kel_DPP::kBlockRoom);
  ASSERT_TRUE(prg.program.steps.WriteRecords(&after));
  // The written lines are compared as well, which covers the stored fields beyond the counts
  // checked above.
  EXPECT_EQ(Bytes(after), Bytes(before));
}

// The fields from s0 to service are what the derivation is given; the last two are the flags
// expected on the first measured point.
struct RunFlagsCase {
  const char* name;
  std::int16_t s0, s6;
  std::uint8_t f0, f1, service;
  std::uint8_t runFlags;
  std::uint8_t firstPointFlags;
};

TEST(LoadedProgram, RunFlagsFollowTheStationValues) {
  // Worked out: 0xA1 is 0x80 + 0x20 + measurement number 1. With S6 at 1 the chosen flag is joined
  // with 0x10, so 0x41 gives 0x51 and 0x42 gives 0x52, without 0x80. A flag of 0 gives 0x80 + 0x10
  // = 0x90. S6 at 0x22 holds bit 5 besides the 2, which also takes 0x20 out of the point flags:
  // 0xB1 becomes 0x91.
  const RunFlagsCase cases[] = {
      {"S6 0: the measurement number", 0, 0, 0, 0, 0, 0xA1, 0xB1},
      {"S0 3 adds 0x20", 3, 0, 0, 0, 0, 0xA1, 0xB1},
      {"S6 1: F0 outside service mode", 0, 1, 0x41, 0x42, 0, 0x51, 0xB1},
      {"S6 1: F1 in service mode", 0, 1, 0x41, 0x42, 1, 0x52, 0xB1},
      {"S6 1: a flag of 0 keeps 0x80", 0, 1, 0, 0, 1, 0x90, 0xB1},
      {"S6 2: 0x10", 0, 2, 0, 0, 0, 0x90, 0xB1},
      {"S6 bit 5: no first mark and no 0x20", 3, 0x22, 0, 0, 0, 0x90, 0x91},
  };
  for (const RunFlagsCase& c : cases) {
    SCOPED_TRACE(c.name);
    DemoLoaded d;
    // The station values are changed after the program was linked and loaded, but before the
    // derivation, which is when they take effect.
    d.demo.dhw.s[0] = c.s0;
    d.demo.dhw.s[6] = c.s6;
    d.demo.dhw.f[0] = c.f0;
    d.demo.dhw.f[1] = c.f1;
    std::atomic<std::uint8_t> service{c.service};
    d.prg.SetServiceModeSource(&service);
    ASSERT_TRUE(d.prg.BuildDerived());
    // Point 0 is the START message, so index 1 is the first measured point: step 3 at P1, first
    // repetition.
    EXPECT_EQ(d.prg.points.PointAt(1)->runFlags, c.runFlags);
    EXPECT_EQ(d.prg.points.PointAt(1)->pointFlags, c.firstPointFlags);
  }
}

TEST(LoadedProgram, ADerivationDropsThePointsAndCountsAGeneration) {
  DemoLoaded d;
  ASSERT_TRUE(d.prg.BuildDerived());
  const std::uint32_t first = d.prg.points.Generation();
  ASSERT_TRUE(d.prg.BuildDerived());
  // Both derivations give eight points, so the count cannot show that the list was replaced; the
  // generation can. The test asks for a different value, not for a certain step.
  EXPECT_NE(d.prg.points.Generation(), first);
  // Eight and not sixteen: the old points are dropped before the new ones are added.
  EXPECT_EQ(d.prg.points.Count(), 8);
}

TEST(LoadedProgram, FilesKeepTheCharacteristicsWithTheTables) {
  DemoLoaded d;
  ASSERT_TRUE(d.prg.BuildDerived());
  ASSERT_EQ(d.prg.characteristics.Count(), 4);
  TempFolder dir;
  const std::string path = (dir / "SAVED.DP1").string();
  Kel_FILE file;
  // The same file object is saved to, loaded from and saved to again below, so it has to allow
  // overwriting.
  file.Init(FILE_MODE_OVERWRITE, 0);
  ASSERT_TRUE(file.SetPath(dir.Win("SAVED.DP1").c_str()));
  ASSERT_TRUE(d.prg.SaveFile(&file));
  const std::string saved = FileText(path);

  // A program with more characteristics than the file holds takes exactly the file's.
  DemoProgram other;
  Kel_PRG loaded;
  loaded.LinkLists(&other.dhw);
  // Seven empty rows against the four in the file: a load that merely filled existing rows would
  // leave three behind.
  for (int i = 0; i < 7; ++i) {
    loaded.characteristics.AppendNew();
  }
  // Set beforehand so that the check after the load can see it cleared.
  loaded.program.fromResultFile = 1;
  ASSERT_TRUE(loaded.LoadFile(&file));
  EXPECT_EQ(loaded.program.fromResultFile, 0);
  EXPECT_EQ(loaded.characteristics.Count(), 4);
  ASSERT_TRUE(loaded.SaveFile(&file));
  // Writing the loaded program again must give the same bytes, so nothing was lost or reordered on
  // the way through the file.
  EXPECT_EQ(FileText(path), saved);

  // A load with options keeps the result-file mark.
  loaded.program.fromResultFile = 1;
  loaded.loadKind = 0;
  ASSERT_TRUE(loaded.LoadWithOptions(&file));
  EXPECT_EQ(loaded.program.fromResultFile, 1);
  EXPECT_EQ(loaded.characteristics.Count(), 4);

  // The marked tables alone: the steps, without the positions.
  loaded.program.fromResultFile = 0;
  // Bit 1 of the mask stands for the steps table.
  loaded.tableMask = 1 << 1;
  Kel_FILE marked;
  marked.Init(FILE_MODE_OVERWRITE, 0);
  ASSERT_TRUE(marked.SetPath(dir.Win("MARKED.DM0").c_str()));
  ASSERT_TRUE(loaded.SaveWithMarks(&marked));
  const std::string selective = FileText((dir / "MARKED.DM0").string());
  // The leading line break ties the match to the start of a line. Lines of the steps begin with
  // 520, those of the positions with 530.
  EXPECT_NE(selective.find("\n520 1 "), std::string::npos);
  EXPECT_EQ(selective.find("\n530 1 "), std::string::npos);

  // A missing file changes nothing.
  Kel_FILE missing;
  missing.Init(FILE_MODE_NEVER, 0);
  ASSERT_TRUE(missing.SetPath(dir.Win("NONE.DP1").c_str()));
  EXPECT_FALSE(loaded.LoadFile(&missing));
  EXPECT_FALSE(loaded.LoadWithOptions(&missing));
  EXPECT_EQ(loaded.characteristics.Count(), 4);
  // A null file is refused with false.
  EXPECT_FALSE(loaded.SaveFile(nullptr));
}

TEST(LoadedProgram, ALoadDropsThePointsOfTheTablesItReplaced) {
  DemoLoaded d;
  ASSERT_TRUE(d.prg.BuildDerived());
  const std::uint32_t derived = d.prg.points.Generation();
  Kel_FILE file;
  file.Init(FILE_MODE_NEVER, 0);
  ASSERT_TRUE(
      file.SetPath(TempFolder::WinOf(SERANTO_INSTALL_DIR "/TestData/PROG/DEMO.DP1").c_str()));
  ASSERT_TRUE(d.prg.LoadFile(&file));
  // Points refer to rows of the tables, and the load has replaced those rows. The list stays empty
  // until the next BuildDerived.
  EXPECT_EQ(d.prg.points.Count(), 0);
  EXPECT_NE(d.prg.points.Generation(), derived);
}

TEST(LoadedProgram, ATextProgramResetsTheRunModesAndAsksForARebuild) {
  DemoProgram demo;
  Kel_PRG loaded;
  loaded.LinkLists(&demo.dhw);
  // Set beforehand so that the check below can see the text load clear it.
  loaded.program.fromResultFile = 1;
  Kel_FILE file;
  file.Init(FILE_MODE_NEVER, 0);
  ASSERT_TRUE(
      file.SetPath(TempFolder::WinOf(SERANTO_INSTALL_DIR "/TestData/PROG/DEMO.DPP").c_str()));
  ASSERT_TRUE(loaded.LoadTextFile(&file));
  EXPECT_EQ(loaded.program.fromResultFile, 0);
  EXPECT_EQ(loaded.program.general.flags[2], 0);
  EXPECT_EQ(loaded.program.general.modes[3], 0);
  // The rebuild request is checked only when the file brought no characteristics of its own. The
  // derivation below must end with four of them either way.
  if (loaded.characteristics.Count() == 0) {
    EXPECT_EQ(loaded.program.general.modes[7], 1);
  }
  ASSERT_TRUE(loaded.BuildDerived());
  EXPECT_EQ(loaded.points.Count(), 8);
  EXPECT_EQ(loaded.characteristics.Count(), 4);
}

// The program page's positions view derives the points first, then walks the positions.
TEST(LoadedProgram, PositionOverviewDerivesThenShowsThePositions) {
  ASSERT_TRUE(StartOnInstallation(1));
  DemoLoaded d;
  // Starts from an empty list, so the eight points found afterwards must come from the overview's
  // own derivation.
  d.prg.points.DropAll();
  FakeListUI ui;
  ui.Script({KEY_ENTER});
  EXPECT_TRUE(d.prg.PositionOverview());
  EXPECT_EQ(d.prg.points.Count(), 8);
  EXPECT_EQ(d.prg.program.positions.SelectedNumber(), 2);
  EXPECT_EQ(ui.log, (std::vector<std::string>{"pane detail", "frame  10", "end frame page"}));
}

// A load with options clears the tables it selects before reading: a file cut before its
// end line is refused first, and the program stays as it was.
TEST(LoadedProgram, ACutFileLoadedWithOptionsLeavesTheProgram) {
  DemoLoaded d;
  const std::int32_t steps = d.prg.program.steps.Count();
  const std::int32_t positions = d.prg.program.positions.Count();
  // With no steps to lose, the unchanged count at the end would prove nothing.
  ASSERT_GT(steps, 0);
  std::string text = FileText(SERANTO_INSTALL_DIR "/TestData/PROG/DEMO.DP1");
  // Starting at size - 2 passes over the final line break and finds the one before the last line.
  // For "a\nb\nend\n" that is index 3, and keeping 4 characters leaves "a\nb\n": whole lines, with
  // just the end line gone.
  const std::size_t lastLine = text.rfind('\n', text.size() - 2);
  ASSERT_NE(lastLine, std::string::npos);
  text.resize(lastLine + 1);
  TempFolder folder;
  const std::filesystem::path cut = folder.Path() / "CUT.DP1";
  std::FILE* f = std::fopen(cut.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  Kel_FILE file;
  file.Init(FILE_MODE_NEVER, 0);
  ASSERT_TRUE(file.SetPath(TempFolder::WinOf(cut.string()).c_str()));
  d.prg.loadKind = 1;
  // Selects the tables of bits 1 to 15. Bit 1 is the steps, so clearing before the check of the
  // file would show in the counts below.
  d.prg.tableMask = 0xFFFE;
  EXPECT_FALSE(d.prg.LoadWithOptions(&file));
  EXPECT_EQ(d.prg.program.steps.Count(), steps);
  EXPECT_EQ(d.prg.program.positions.Count(), positions);
}

}  // namespace
