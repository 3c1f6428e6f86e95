// The measuring-point list: the next point by the run rules, the overall result of a piece
// over the demo program's pieces, its colours and status text, and the lookups by keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Kel_BLC.h"
#include "tests/testprog/demo_points.h"

namespace {

// Plays a whole run without measuring: it asks for points until the list has no more, and the
// last, refused call also ends the run. The points' states are changed on the way, so a second
// call on the same list does not start from the same state.
std::vector<std::int32_t> SelectedNumbers(Kel_PZO_MS& list) {
  std::vector<std::int32_t> numbers;
  Kel_PZE_MS* point = nullptr;
  while (list.SelectNext(point)) {
    numbers.push_back(point->GetNumber());
    // As the evaluation leaves it: a point is taken once.
    point->state = Kel_PZE_MS::kEvaluated | Kel_PZE_MS::kGood;
  }
  return numbers;
}

TEST(OverallResult, EndsOnlyARunThatStarted) {
  Kel_GES ges;
  ges.EndRun();
  EXPECT_EQ(ges.flags, 0) << "no run, no result";
  EXPECT_FALSE(ges.IsGood());
  EXPECT_FALSE(ges.IsFailed());
  ges.StartRun();
  // Starting a run that is already running must leave the flags as they are.
  ges.StartRun();
  EXPECT_EQ(ges.flags, Kel_GES::kRunning);
  ges.EndRun();
  // The running bit is gone and 4 marks the ended run; with no failure bits beside it, the result
  // counts as good.
  EXPECT_EQ(ges.flags, 4);
  EXPECT_TRUE(ges.IsGood());
  ges.EndRun();
  EXPECT_EQ(ges.flags, 4) << "a second end changes nothing";
}

TEST(OverallResult, APointAddsItsDiagnosisAndVerdictBits) {
  DemoProgram p;
  auto point = MakePoint(p, 2, 3, 1);
  // A null result is accepted and ignored.
  point->AddToResult(nullptr);
  MeasureDemoPoint(*point, {12000, 1150, 0xF640, 2});
  Kel_GES ges;
  // The result already holds another diagnosis, so the point's own has to win by priority and not
  // merely fill an empty place.
  ges.deciding = p.Diagnosis(52);
  ges.flags = Kel_GES::kRunning;
  point->AddToResult(&ges);
  ASSERT_NE(ges.deciding, nullptr);
  EXPECT_EQ(NameOf(*ges.deciding), "FAIL_HI") << "the higher priority takes over";
  // The verdict bit 8 is added while the run goes on. The 4 comes only with EndRun, which makes
  // the 12 seen for failed pieces.
  EXPECT_EQ(ges.flags, Kel_GES::kRunning | 0x08);
}

TEST(OverallResult, ColoursByVerdict) {
  struct Case {
    std::uint16_t flags;
    std::int16_t first, second;
  };
  // The error bit outranks the failure colours: 20 is 4 + 16 and gives 12/15, as 0x10 alone does.
  // No result and a failed one share 4/15, so the colours alone cannot tell them apart. In 0x84
  // the 4 of the ended run still decides.
  const Case cases[] = {
      {0, 4, 15},      // no result yet
      {4, 2, 14},      // good
      {12, 4, 15},     // failed
      {20, 12, 15},    // error
      {0x10, 12, 15},  // error bits without the end of the run
      {0x84, 2, 14},   // good while a next run is already running
  };
  for (const Case& c : cases) {
    Kel_GES ges;
    ges.flags = c.flags;
    // Starting from -1, a colour that is not written shows up as a mismatch.
    std::int16_t first = -1;
    std::int16_t second = -1;
    ges.ResultColors(first, second);
    EXPECT_EQ(first, c.first) << c.flags;
    EXPECT_EQ(second, c.second) << c.flags;
  }
}

TEST(PointList, AnEmptyListGivesNoPointAndNoResult) {
  Kel_PZO_MS list;
  Kel_PZE_MS* point = nullptr;
  // With no points the very first call is refused and leaves the pointer null.
  EXPECT_FALSE(list.SelectNext(point));
  EXPECT_EQ(point, nullptr);
  EXPECT_FALSE(list.Result().IsGood());
  EXPECT_FALSE(list.Result().IsFailed());
  EXPECT_FALSE(list.HasTestableRows());
}

TEST(PointList, OneGoodPointReadsGoodAfterTheSecondCall) {
  DemoProgram p;
  Kel_PZO_MS list;
  // release() gives up the smart pointer's ownership, so the point is not deleted here while the
  // list still uses it.
  list.Append(MakePoint(p, 1, 3, 1).release());
  Kel_PZE_MS* point = nullptr;
  ASSERT_TRUE(list.SelectNext(point));
  ASSERT_NE(point, nullptr);
  EXPECT_FALSE(list.Result().IsGood()) << "still running";
  MeasureDemoPoint(*point, kWordsGood);
  // Must come before the next SelectNext: that call finds no further point and ends the run, and
  // the verdict is formed from what has been added by then.
  point->AddToResult(&list.Result());
  EXPECT_FALSE(list.SelectNext(point));
  EXPECT_TRUE(list.Result().IsGood());
  ASSERT_NE(list.Result().deciding, nullptr);
  EXPECT_EQ(NameOf(*list.Result().deciding), "OK");
}

// The demo piece: the message points have no position and are never taken; every measured
// point of both positions is taken once, in list order.
TEST(PointList, TakesTheDemoPointsInOrder) {
  DemoProgram p;
  Kel_PZO_MS list;
  FillDemoPoints(p, list);
  EXPECT_TRUE(list.HasTestableRows());
  EXPECT_EQ(SelectedNumbers(list), (std::vector<std::int32_t>{2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(list.Result().IsGood());
  // Indexes count from 0, so 6 is point 7. The refused call that ended the run did not move the
  // selection.
  EXPECT_EQ(list.SelectedIndex(), 6) << "the last point taken stays selected";
}

// What the selection does with the points of a position whose diagnosis ends it, and of a
// position that is not tested.
TEST(PointList, SkipsByPositionRules) {
  struct Case {
    const char* what;
    // What counts is the bit inside the value: 0x54 contains 0x40 and 0x2C contains 0x20, while 20
    // is 0x14 and contains neither.
    std::int16_t diagnosisState;  // of the diagnosis P1 holds before the run (0: none)
    std::int16_t accumulated;
    std::int16_t positionState;  // of P1
    std::vector<std::int32_t> taken;
    std::uint8_t state3;  // state of point 3 (P1, second of its position) after
  };
  // Points 2, 3 and 4 belong to P1. When its diagnosis ends the position, point 2 is still taken
  // as the first one, 3 and 4 are passed over, and the run goes on with 5. State 5 is what
  // SelectedNumbers leaves on a taken point, 31 marks one passed over. With position state 1 even
  // point 2 is left out, and point 3 keeps state 0.
  const std::vector<Case> cases = {
      {"nothing held", 0, 0, 3, {2, 3, 4, 5, 6, 7}, 5 | 4},
      {"an error diagnosis ends nothing", 20, 0, 3, {2, 3, 4, 5, 6, 7}, 5 | 4},
      {"0x40 ends the position", 0x54, 0, 3, {2, 5, 6, 7}, 31},
      {"0x20 ends the position", 0x2C, 0, 3, {2, 5, 6, 7}, 31},
      {"an accumulated 0x40 counts", 20, 0x40, 3, {2, 5, 6, 7}, 31},
      {"a position without bit 1 is left untouched", 0, 0, 1, {5, 6, 7}, 0},
  };
  for (const Case& c : cases) {
    // Program and list are made anew for each case, since a run changes the states of the points
    // and the case changes its position and diagnosis.
    DemoProgram p;
    Kel_PZO_MS list;
    FillDemoPoints(p, list);
    Kel_PZE_DPO* p1 = p.Position(1);
    p1->SetKind(c.positionState);
    if (c.diagnosisState != 0) {
      Kel_PZE_DIA* dia = p.Diagnosis(56);
      dia->SetKind(c.diagnosisState);
      dia->SetAccumulated(c.accumulated);
      // Put on the position before the run, as if an earlier measurement had left it there.
      p1->diagnosis.Hold(dia);
    }
    // The run happens inside this call, so the state of point 3 can only be checked after it.
    EXPECT_EQ(SelectedNumbers(list), c.taken) << c.what;
    EXPECT_EQ(list.PointAt(2)->state, c.state3) << c.what;
  }
}

// The first point of a position is measured whatever its position's diagnosis says.
TEST(PointList, TheFirstPointOfAPositionIsNeverSkipped) {
  DemoProgram p;
  Kel_PZO_MS list;
  FillDemoPoints(p, list);
  Kel_PZE_DIA* dia = p.Diagnosis(56);
  dia->SetKind(0x54);
  p.Position(2)->diagnosis.Hold(dia);
  // Point 5 is the first of position 2 and is taken despite the diagnosis; 6 and 7 follow it there
  // and are skipped. Position 1 is not affected.
  EXPECT_EQ(SelectedNumbers(list), (std::vector<std::int32_t>{2, 3, 4, 5}));
  EXPECT_EQ(list.PointAt(5)->state, Kel_PZE_MS::kSkipped);
  EXPECT_EQ(list.PointAt(6)->state, Kel_PZE_MS::kSkipped);
}

TEST(PointList, SkipsEvaluatedUnresolvedAndStepless) {
  DemoProgram p;
  Kel_PZO_MS list;
  FillDemoPoints(p, list);
  list.PointAt(1)->state = 5 | 12;                // point 2 evaluated
  list.PointAt(2)->MarkUnresolved();              // point 3
  list.PointAt(3)->step.Clear();                  // point 4
  list.PointAt(4)->state = Kel_PZE_MS::kStarted;  // point 5: in progress, taken
  // With 2, 3 and 4 out for three different reasons, nothing of position 1 is left, and the run
  // starts at position 2.
  EXPECT_EQ(SelectedNumbers(list), (std::vector<std::int32_t>{5, 6, 7}));
}

TEST(PointList, ResetAndMaskStates) {
  DemoProgram p;
  Kel_PZO_MS list;
  FillDemoPoints(p, list);
  RunDemoPiece(p, list, 'C');
  ASSERT_TRUE(list.Result().IsFailed());
  // 0xE7 clears the bits 8 and 16. Point 2 had 5 | 12 = 13, so 5 remains.
  list.MaskStates(0xE7);
  EXPECT_EQ(list.PointAt(1)->state, (5 | 12) & 0xE7) << "evaluated stays, the verdict goes";
  // Goes further than the mask: the overall result is emptied, and each point loses its state, raw
  // words, values and channel classes.
  list.ResetRun();
  EXPECT_EQ(list.Result().flags, 0);
  EXPECT_EQ(list.Result().deciding, nullptr);
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list.PointAt(i)->state, 0) << i;
    EXPECT_EQ(list.PointAt(i)->raw.Word(0), 0) << i;
    EXPECT_EQ(list.PointAt(i)->record.value[0], 0.0) << i;
    EXPECT_EQ(list.PointAt(i)->ChannelClass(1), 0) << i;
  }
}

// The demo run of twelve pieces through the list, with the results worked out by hand.
TEST(PointList, TheTwelveDemoPieces) {
  struct Piece {
    char kind;
    const char* diagnosis;
    // The exact flags after the run: 4 good, 12 = 4 + 8 failed, 20 = 4 + 16 error.
    std::uint16_t verdict;
    const char* bin;  // the first sort bin of the deciding diagnosis
    std::int16_t first, second;
  };
  // Good and bad pieces alternate on purpose for the check: a good 'A' after a failed 'C' or 'E'
  // passes only if nothing of the previous piece stays behind. 'B' shows that a marginal piece
  // still has verdict 4 but goes to a bin of its own.
  const Piece pieces[] = {
      {'A', "OK", 4, "GOOD", 2, 14},         {'A', "OK", 4, "GOOD", 2, 14},
      {'B', "MARG_LO", 4, "MARGIN", 2, 14},  {'C', "FAIL_HI", 12, "REJ_A", 4, 15},
      {'D', "DEV_ERR", 20, "ERROR", 12, 15}, {'E', "FAIL_LO", 12, "REJ_A", 4, 15},
      {'C', "FAIL_HI", 12, "REJ_A", 4, 15},  {'F', "INS_FAIL", 12, "REJ_A", 4, 15},
      {'C', "FAIL_HI", 12, "REJ_A", 4, 15},  {'A', "OK", 4, "GOOD", 2, 14},
      {'E', "FAIL_LO", 12, "REJ_A", 4, 15},  {'A', "OK", 4, "GOOD", 2, 14},
  };
  DemoProgram p;
  Kel_PZO_MS list;
  FillDemoPoints(p, list);
  int n = 0;
  for (const Piece& piece : pieces) {
    ++n;
    // All pieces run through the same list, so it has to be ready for a new run each time.
    RunDemoPiece(p, list, piece.kind);
    const Kel_GES& ges = list.Result();
    ASSERT_NE(ges.deciding, nullptr) << "piece " << n;
    EXPECT_EQ(NameOf(*ges.deciding), piece.diagnosis) << "piece " << n;
    EXPECT_EQ(ges.flags, piece.verdict) << "piece " << n << ": the run ended";
    EXPECT_EQ(ges.IsGood(), piece.verdict == 4) << "piece " << n;
    // Works as a comparison because a failed or error verdict adds its bit to the 4.
    EXPECT_EQ(ges.IsFailed(), piece.verdict > 4) << "piece " << n;
    std::int16_t first = 0;
    std::int16_t second = 0;
    ges.ResultColors(first, second);
    EXPECT_EQ(first, piece.first) << "piece " << n;
    EXPECT_EQ(second, piece.second) << "piece " << n;
    Kel_BLC_STR text;
    // The status text is the name, a semicolon and the diagnosis text. The expected strings end at
    // the semicolon, since these diagnoses add no text here; kind 1 puts the bin's name in front
    // instead.
    ges.FormatStatus(0, &text);
    EXPECT_EQ(std::string(text.Text()), std::string(piece.diagnosis) + ";") << "piece " << n;
    ges.FormatStatus(1, &text);
    EXPECT_EQ(std::string(text.Text()), std::string(piece.bin) + ";") << "piece " << n;
  }
}

// Takes the place of the program's status sink for as long as it lives and puts the previous one
// back when destroyed. Two of them must therefore be destroyed in the reverse order of their
// creation, as locals are.
class RecordingStatus : public Kel_STATUS_SINK {
 public:
  RecordingStatus() { m_previous = Kel_SetStatusSink(this); }
  ~RecordingStatus() override { Kel_SetStatusSink(m_previous); }
  void SetStatusColors(std::int16_t field, std::int16_t first, std::int16_t second) override {
    log.push_back("colors " + std::to_string(field) + " " + std::to_string(first) + " " +
                  std::to_string(second));
  }
  void SetStatusString(std::int16_t field, const Kel_BLC* text) override {
    // The length is asked first, so an empty block is logged as '' without its text being read.
    log.push_back("text " + std::to_string(field) + " '" +
                  std::string(text->Length() > 0 ? text->Text() : "") + "'");
  }
  std::vector<std::string> log;

 private:
  Kel_STATUS_SINK* m_previous = nullptr;
};

TEST(OverallResult, ShowsAndClearsStatusField5) {
  DemoProgram p;
  p.Diagnosis(55)->SetTextText("current too high");
  RecordingStatus status;
  Kel_GES ges;
  // Nothing decides yet, but the field is still written: the colours for flags 0 and an empty
  // text, which replaces whatever stood there.
  ges.ShowInStatus(0);
  ges.deciding = p.Diagnosis(55);
  ges.flags = 12;
  ges.ShowInStatus(0);
  ges.ShowInStatus(1);
  // Logs only an empty text and no colours, hence seven entries for three shows and one clear.
  ges.ClearStatus();
  const std::vector<std::string> expected = {
      "colors 5 4 15", "text 5 ''",       "colors 5 4 15", "text 5 'FAIL_HI;current too high'",
      "colors 5 4 15", "text 5 'REJ_A;'", "text 5 ''",
  };
  EXPECT_EQ(status.log, expected);
}

TEST(PointList, FindsPointsByTheirKeys) {
  DemoProgram p;
  Kel_PZO_MS list;
  FillDemoPoints(p, list);
  // The first point gets position number 0, so the key 0/1/0 below checks that a zero key finds
  // nothing even when a point carries that number.
  list.PointAt(0)->position.SetNumber(0);
  struct Case {
    std::int32_t position, step;
    std::int16_t group;
    std::int32_t number;  // 0: none
  };
  // The group tells apart points with the same position and step: 1/3 is point 2 in group 0 and
  // point 3 in group 1. Step 4 of position 2 has no group 1, and zero or negative keys find
  // nothing.
  const Case cases[] = {
      {1, 3, 0, 2}, {1, 3, 1, 3}, {1, 4, 0, 4}, {2, 3, 1, 6}, {2, 4, 0, 7},
      {2, 4, 1, 0}, {3, 3, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {-1, 3, 0, 0},
  };
  for (const Case& c : cases) {
    const Kel_PZE_MS* point = list.FindPoint(c.position, c.step, c.group);
    EXPECT_EQ(point != nullptr ? point->GetNumber() : 0, c.number)
        << c.position << "/" << c.step << "/" << c.group;
  }
}

TEST(PointList, SelectedPointsContextInItsTables) {
  DemoProgram p;
  Kel_PZO_MS list;
  FillDemoPoints(p, list);
  ASSERT_TRUE(list.Select(6));  // P2/S4
  // Follows the references of the selected point and selects the row in each table: position 2,
  // step 4, then procedure 2 and definition 2.
  EXPECT_TRUE(list.SelectContext());
  EXPECT_EQ(p.positions.Selected()->GetNumber(), 2);
  EXPECT_EQ(p.steps.Selected()->GetNumber(), 4);
  EXPECT_EQ(p.procedures.Selected()->GetNumber(), 2);
  EXPECT_EQ(p.dhw.definitions.Selected()->GetNumber(), 2);
  ASSERT_TRUE(list.Select(1));
  // Starts from point 2 this time, so the selections left by point 7 must be replaced: step 3
  // instead of 4, procedure 1 instead of 2.
  EXPECT_TRUE(list.ShowStepProcedure());
  EXPECT_EQ(p.steps.Selected()->GetNumber(), 3);
  EXPECT_EQ(p.procedures.Selected()->GetNumber(), 1);
}

TEST(PointList, KeyMasksOfItsFields) {
  Kel_PZO_MS list;
  // The masks are sums of bits: 24 is 8 + 16, so fields 20, 25 and 1022 allow what the fields with
  // 8 do and one thing more. Field 24 gives 0.
  const std::pair<std::int16_t, std::uint16_t> cases[] = {{21, 8}, {22, 8},  {23, 8},  {31, 8},
                                                          {24, 0}, {20, 24}, {25, 24}, {1022, 24}};
  // The edit loops ask through the editable list.
  Kel_ELO& editable = list;
  // Asking through the base reference as well shows that the list's answer is reached by a virtual
  // call and does not merely hide the base method.
  for (const auto& [id, mask] : cases) {
    EXPECT_EQ(list.FieldKeyMask(id), mask) << id;
    EXPECT_EQ(editable.FieldKeyMask(id), mask) << id;
  }
}

}  // namespace
