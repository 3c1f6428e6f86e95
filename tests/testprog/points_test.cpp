// Measuring points: the demo program's raw blocks evaluated to values, classes, diagnoses
// and states, the pieces of a run with their deciding diagnoses and verdicts, the output
// block sent before a measurement, and the rules for points without a verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/Kel_BLC.h"
#include "model/Kel_BOX0.h"
#include "tests/testprog/demo_program.h"

namespace {

// Feeds raw measuring blocks through points and compares what comes out, first for single points
// and then for whole pieces. Load writes four raw words, prepares the output block and puts the
// point in the read state; Evaluate then works out values, classes, diagnosis and state.
// AddToResult folds a point into the piece's deciding diagnosis and flags, so it has to follow
// Evaluate. States and piece flags share bits under the mask 0x1C: 4 alone is good, 0x08 adds a
// failure and 0x10 an error, which gives the states 5, 13 and 21.
struct Block {
  const char* name;
  std::uint16_t words[4];
  double u, i, r, t;
  std::uint8_t status;
  std::uint8_t classes[5];  // U, I, R, the status byte, T
  const char* diagnosis;
  std::uint8_t state;
};

// The measured blocks of a U/I/R point, with the values and classes worked out by hand.
const Block kGood = {"good", {12000, 1000, 0xF640, 2}, 1200.0, 5.0, 240.0, 60.0,
                     2,      {3, 3, 3, 3, 3},          "OK",   5};
// Word 0 counts tenths, so 9500 is 950.0, and divided by 5.0 that gives 190.0. Class 2 has its own
// diagnosis, yet the state stays 5: a marginal value is still good.
const Block kMargU = {"margU", {9500, 1000, 0xF640, 2}, 950.0,     5.0, 190.0, 60.0,
                      2,       {2, 3, 3, 3, 3},         "MARG_LO", 5};
// Word 1 carries an offset: (1150 - 500) / 100 is 6.5, just as 1000 gives 5.0 and 500 gives 0.0.
// Class 5 adds the failed bit, 5 + 8 = 13.
const Block kHighI = {"highI", {12000, 1150, 0xF640, 2}, 1200.0,    6.5, 1200.0 / 6.5, 60.0,
                      2,       {3, 5, 3, 3, 3},          "FAIL_HI", 13};
const Block kDev = {"dev", {12000, 1000, 0xF640, 4}, 1200.0,    5.0, 240.0, 60.0,
                    4,     {3, 3, 3, 5, 3},          "DEV_ERR", 21};
// No current: the ratio divides by the calibration's floor; the lower class comes first
// among the two equal priorities.
const Block kZeroI = {"zeroI", {12000, 500, 0xF640, 2}, 1200.0,    0.0, 2.4e6, 60.0,
                      2,       {3, 1, 5, 3, 3},         "FAIL_LO", 13};

// The read state is set by hand because no device takes part. It is a state that asks for
// evaluation, so the same point can be loaded and evaluated again for piece after piece.
void Load(Kel_PZE_MS& point, const std::uint16_t (&words)[4]) {
  for (int i = 0; i < 4; ++i) {
    point.raw.SetWord(i, words[i]);
  }
  // As the runner does it: the output block is prepared before the measurement, and the
  // definition reads its output values back from it.
  point.PrepareOutput();
  point.state = Kel_PZE_MS::kRead;
}

std::string DiagnosisName(const Kel_ER_DIA& ref) {
  const Kel_PZE_DIA* row = ref.Row();
  return row != nullptr ? NameOf(*row) : "";
}

TEST(PointEvaluation, TheDemoBlocksGiveTheValuesClassesAndDiagnosesWorkedOutByHand) {
  DemoProgram p;
  for (const Block* b : {&kGood, &kMargU, &kHighI, &kDev, &kZeroI}) {
    auto point = MakePoint(p, 2, 3, 1);
    Load(*point, b->words);
    point->Evaluate();
    const double* v = point->record.value;
    EXPECT_DOUBLE_EQ(v[0], b->u) << b->name;
    EXPECT_NEAR(v[1], b->i, 1e-9) << b->name;
    // The allowed error scales with the value, since the ratios run from about 185 to 2.4e6. The
    // large one is 1200.0 divided by a floor of 0.0005.
    EXPECT_NEAR(v[2], b->r, 1e-6 * b->r) << b->name;
    EXPECT_EQ(point->record.bytes[3], b->status) << b->name;
    EXPECT_DOUBLE_EQ(v[4], 5.0) << b->name << ": the output voltage";
    EXPECT_DOUBLE_EQ(v[5], b->t) << b->name << ": the temperature, on its upper limit";
    // Kinds count from 1 and values from 0, so kind 6 is value[5], the temperature. Kind 5, the
    // output voltage, is left out; kind 4 is the status byte.
    const int kinds[5] = {1, 2, 3, 4, 6};
    for (int c = 0; c < 5; ++c) {
      EXPECT_EQ(point->ChannelClass(kinds[c]), b->classes[c])
          << b->name << " quantity " << kinds[c];
    }
    EXPECT_EQ(DiagnosisName(point->diagnosis), b->diagnosis) << b->name;
    EXPECT_EQ(point->state, b->state) << b->name;
  }
}

// 3000 reads as 300.0, falls into class 1 and is then replaced by 500.0, while 9000 stays 900.0 in
// class 3. The class therefore has to be taken from the measured value, before the replacement.
TEST(PointEvaluation, TheInsulationFailureReplacesTheValueByTheLimit) {
  DemoProgram p;
  struct Case {
    std::uint16_t w0;
    double value;
    std::uint8_t cls;
    const char* diagnosis;
    std::uint8_t state;
  };
  for (const Case& c : {Case{9000, 900.0, 3, "OK", 5}, Case{3000, 500.0, 1, "INS_FAIL", 13}}) {
    auto point = MakePoint(p, 4, 4, 1);
    Load(*point, {c.w0, 0, 0, 0});
    point->Evaluate();
    EXPECT_DOUBLE_EQ(point->record.value[0], c.value) << c.w0;
    EXPECT_EQ(point->ChannelClass(1), c.cls) << c.w0;
    EXPECT_EQ(DiagnosisName(point->record.diagnosis[0]), c.diagnosis) << c.w0;
    EXPECT_EQ(point->state, c.state) << c.w0;
  }
}

TEST(PointEvaluation, EvaluatingAgainGivesTheSameClassesAndValues) {
  DemoProgram p;
  auto point = MakePoint(p, 4, 4, 1);
  Load(*point, {3000, 0, 0, 0});
  point->Evaluate();
  // Classifying the substituted value again would move it into the next class.
  point->ClassifyChannels();
  EXPECT_EQ(point->ChannelClass(1), 1);
  EXPECT_DOUBLE_EQ(point->record.value[0], 500.0);
  // Stored results are evaluated again after the verdict bits are masked off.
  point->state &= 0xE7;
  // The mask 0xE7 takes out 0x08 and 0x10, so 13 has become 5, a state that still asks for
  // evaluation. The second pass has to arrive at 13 again.
  point->Evaluate();
  EXPECT_EQ(point->ChannelClass(1), 1);
  EXPECT_EQ(point->state, 13);

  auto dev = MakePoint(p, 2, 3, 1);
  Load(*dev, kDev.words);
  dev->Evaluate();
  dev->ClassifyChannels();
  EXPECT_EQ(dev->ChannelClass(4), 5) << "the status byte is not overwritten by the class";
}

TEST(PointEvaluation, TheClassFieldsShowTheClassComputed) {
  DemoProgram p;
  auto point = MakePoint(p, 2, 3, 1);
  Load(*point, kZeroI.words);
  point->Evaluate();
  for (int k = 1; k <= 8; ++k) {
    Kel_BOX0 box;
    box.SetFieldId(static_cast<std::int16_t>(349 + k));
    ASSERT_TRUE(point->BindBox(&box, 0)) << k;
    EXPECT_EQ(*static_cast<std::uint8_t*>(box.Bound()), point->ChannelClass(k)) << k;
  }
  EXPECT_EQ(point->ChannelClass(3), 5);
}

// Verdicts: every point that measured must have given one before its piece can be good.
TEST(PointVerdicts, StatesTheirTestsAndWhatTheyGiveThePiece) {
  DemoProgram p;
  struct Case {
    const char* what;
    std::uint8_t state;
    bool hasValue, good, failed, needsEvaluation;
    std::uint8_t pieceBits;
  };
  // A good point adds no bits, because the end of the piece sets 4 itself. States 2, 3 and 6 add
  // 0x10, so a measurement that began without reaching a verdict cannot pass as good. State 31 has
  // both 0x08 and 0x10 set and counts as failed, yet it has no value and adds nothing.
  const Case cases[] = {
      {"good", 5, true, true, false, true, 0},
      {"failed", 13, true, false, true, true, 0x08},
      {"error", 21, true, false, true, true, 0x10},
      {"result read, not evaluated", 3, false, false, false, true, 0x10},
      {"measurement started", 2, false, false, false, false, 0x10},
      {"device error", 6, false, false, false, false, 0x10},
      {"skipped", 31, false, false, true, false, 0},
  };
  for (const Case& c : cases) {
    auto point = MakePoint(p, 2, 3, 1);
    point->state = c.state;
    EXPECT_EQ(point->HasValue(), c.hasValue) << c.what;
    EXPECT_EQ(point->IsGood(), c.good) << c.what;
    EXPECT_EQ(point->IsFailed(), c.failed) << c.what;
    EXPECT_EQ(point->NeedsEvaluation(), c.needsEvaluation) << c.what;
    EXPECT_EQ(point->PieceBits(), c.pieceBits) << c.what;
  }
  auto message = MakePoint(p, 1, 1, 0);
  message->state = 0;
  EXPECT_EQ(message->PieceBits(), 0) << "a message point measures nothing";
}

// The procedure's two channels have the kinds 0 and 9, neither of which is a quantity, so nothing
// judges the result. The point has a value but must end as an error, or an unjudged piece could
// come out good.
TEST(PointVerdicts, APointNoChannelJudgedErrsAndIsNotGood) {
  DemoProgram p;
  Kel_PZE_DPR* bare = p.AddProcedure(9, "BARE", 1, 0, {{0, 1}, {9, 2}});
  Kel_PZE_DSE* step = p.AddStep(9, "BARE", 1, 1, 0, 9, 0);
  ASSERT_TRUE(p.CheckAll());
  ASSERT_EQ(step->procedure.Row(), bare);
  auto point = MakePoint(p, 9, 9, 1);
  Load(*point, kGood.words);
  point->Evaluate();
  EXPECT_EQ(point->diagnosis.Row(), nullptr);
  EXPECT_EQ(point->ChannelClass(1), 0) << "kind 0 takes no quantity";
  // 9 & 7 is 1, the quantity that a kind cut to its low three bits would land in. Its class must
  // stay 0.
  EXPECT_EQ(point->ChannelClass(9 & 7), 0) << "nor does kind 9";
  EXPECT_TRUE(point->HasValue());
  EXPECT_FALSE(point->IsGood());
  EXPECT_EQ(point->state & 0x1C, Kel_PZE_MS::kError);
  EXPECT_EQ(p.Position(1)->RunStateLetter(), 'F');
}

// Good raw words are present on purpose: a device error must survive Evaluate, or old data would
// be judged as a new measurement. The point brings no diagnosis, just the bit 0x10.
TEST(PointVerdicts, APointInADeviceErrorIsNotEvaluated) {
  DemoProgram p;
  auto point = MakePoint(p, 2, 3, 1);
  Load(*point, kGood.words);
  point->state = Kel_PZE_MS::kDeviceError;
  point->Evaluate();
  EXPECT_EQ(point->state, Kel_PZE_MS::kDeviceError);
  Kel_PZE_DIA* deciding = nullptr;
  std::uint16_t flags = 0;
  point->AddToResult(deciding, flags);
  EXPECT_EQ(deciding, nullptr);
  EXPECT_EQ(flags, 0x10);
}

struct Piece {
  char kind;
  const char* diagnosis;
  std::uint16_t verdict;
};

// The demo run of twelve pieces: all points good or ok, except the one each kind names.
class DemoRun : public ::testing::Test {
 protected:
  // RunPiece relies on these indexes: 0 is START, 1 to 3 belong to position 1, 4 to 6 to position
  // 2, and 7 is DONE. Point numbers run one ahead, so points[4] is number 5.
  void SetUp() override {
    // START, then per position two U/I/R points and one insulation point, then DONE.
    points.push_back(MakePoint(p, 1, 1, 0));
    std::int32_t n = 2;
    for (const std::int32_t pos : {1, 2}) {
      points.push_back(MakePoint(p, n++, 3, pos));
      points.back()->pointFlags = 0xB1;
      points.push_back(MakePoint(p, n++, 3, pos));
      points.push_back(MakePoint(p, n++, 4, pos));
    }
    points.push_back(MakePoint(p, n, 6, 0));
  }

  // Every point measured and evaluated; the deciding diagnosis and the verdict bits of the
  // piece after its end (which adds the good bit).
  void RunPiece(char kind, Kel_PZE_DIA*& deciding, std::uint16_t& flags) {
    // The points and positions serve for piece after piece, so the run state of the last piece has
    // to go before new verdicts arrive; Load then overwrites the measuring points' words and
    // states.
    p.positions.ResetRunState();
    const Block* s3[4] = {&kGood, &kGood, &kGood, &kGood};  // P1 g0, P1 g1, P2 g0, P2 g1
    std::uint16_t insP2 = 9000;
    switch (kind) {
      case 'B':
        s3[3] = &kMargU;
        break;
      case 'C':
        s3[0] = &kHighI;
        break;
      case 'D':
        s3[1] = &kDev;
        break;
      case 'E':
        s3[2] = &kZeroI;
        break;
      case 'F':
        insP2 = 3000;
        break;
      default:
        break;
    }
    const std::uint16_t ins[4] = {9000, 0, 0, 0};
    Load(*points[1], s3[0]->words);
    Load(*points[2], s3[1]->words);
    Load(*points[3], ins);
    Load(*points[4], s3[2]->words);
    Load(*points[5], s3[3]->words);
    Load(*points[6], {insP2, 0, 0, 0});
    deciding = nullptr;
    flags = 0;
    // The order inside the loop matters: a point that is read but not evaluated adds 0x10, so
    // collecting before evaluating would make each piece err.
    for (auto& point : points) {
      point->Evaluate();
      point->AddToResult(deciding, flags);
    }
    // The good bit goes in even beside a failure or an error. A good piece is therefore one whose
    // masked flags equal 4, not one that merely has bit 4 set.
    flags |= 4;
  }

  // Declared before the points and so destroyed after them, since they refer to its rows.
  DemoProgram p;
  std::vector<std::unique_ptr<Kel_PZE_MS>> points;
};

TEST_F(DemoRun, EachPieceGetsItsDecidingDiagnosisAndVerdict) {
  const Piece pieces[] = {
      {'A', "OK", 4},       {'A', "OK", 4},       {'B', "MARG_LO", 4},  {'C', "FAIL_HI", 12},
      {'D', "DEV_ERR", 20}, {'E', "FAIL_LO", 12}, {'C', "FAIL_HI", 12}, {'F', "INS_FAIL", 12},
      {'C', "FAIL_HI", 12}, {'A', "OK", 4},       {'E', "FAIL_LO", 12}, {'A', "OK", 4},
  };
  int n = 0;
  for (const Piece& piece : pieces) {
    ++n;
    Kel_PZE_DIA* deciding = nullptr;
    std::uint16_t flags = 0;
    RunPiece(piece.kind, deciding, flags);
    ASSERT_NE(deciding, nullptr) << "piece " << n;
    EXPECT_EQ(NameOf(*deciding), piece.diagnosis) << "piece " << n;
    EXPECT_EQ(flags & 0x1C, piece.verdict) << "piece " << n;
  }
}

// Each piece's values go into statistics set 1 when it came out good and into set 2 when it
// failed; an erring piece adds none. The substituted insulation value counts as 500.
TEST_F(DemoRun, TheTwelvePiecesStatistics) {
  int n = 0;
  for (const char kind : std::string("AABCDECFCAEA")) {
    ++n;
    Kel_PZE_DIA* deciding = nullptr;
    std::uint16_t flags = 0;
    RunPiece(kind, deciding, flags);
    // Four A and one B come out as 4 and go to set 1; three C, two E and one F come out as 12 and
    // go to set 2. D gives 20, hence set 0.
    const int set = (flags & 0x1C) == 4 ? 1 : (flags & 0x1C) == 12 ? 2 : 0;
    for (auto& point : points) {
      if (point->HasValue()) {
        point->AddToStatistics(set);
      }
    }
  }
  struct Case {
    std::int32_t tolerance;
    int set;
    std::int32_t count;
    double mean, sd, min, max;
  };
  // Five good pieces with four U/I/R points each give 20 values, six failed ones 24; insulation
  // has half as many. For T1 set 1 the mean is (19 * 1200 + 950) / 20 = 1187.5, and the deviation
  // divides by n - 1: sqrt(59375 / 19) = 55.9017. T6 set 2 is (11 * 900 + 500) / 12 = 866.67.
  const Case cases[] = {
      {1, 1, 20, 1187.5, 55.901699, 950, 1200},
      {1, 2, 24, 1200, 0, 1200, 1200},
      {2, 1, 20, 5.0, 0, 5.0, 5.0},
      {2, 2, 24, 4.770833, 1.553252, 0.0, 6.5},
      {3, 1, 20, 237.5, 11.18034, 190, 240},
      {3, 2, 24, 200213.08, 677526.0, 184.615385, 2.4e6},
      {4, 1, 0, 0, 0, 0, 0},
      {4, 2, 0, 0, 0, 0, 0},
      {5, 1, 20, 60, 0, 60, 60},
      {5, 2, 24, 60, 0, 60, 60},
      {6, 1, 10, 900, 0, 900, 900},
      {6, 2, 12, 866.666667, 115.470054, 500, 900},
  };
  for (const Case& c : cases) {
    const Kel_KX& kx = p.Tolerance(c.tolerance)->stats[c.set - 1];
    std::string what = "T";
    what += std::to_string(c.tolerance);
    what += " set ";
    what += std::to_string(c.set);
    ASSERT_EQ(kx.count, c.count) << what;
    if (c.count == 0) {
      continue;
    }
    // The tolerance is relative above 1 and absolute below, so an expected 0 still leaves some
    // room.
    EXPECT_NEAR(kx.Mean(), c.mean, 1e-6 * std::max(1.0, c.mean)) << what;
    EXPECT_NEAR(kx.StdDev(), c.sd, 1e-6 * std::max(1.0, c.sd)) << what;
    EXPECT_NEAR(kx.minimum, c.min, 1e-6 * std::max(1.0, c.min)) << what;
    EXPECT_NEAR(kx.maximum, c.max, 1e-6 * std::max(1.0, c.max)) << what;
  }
}

TEST_F(DemoRun, ThePositionsShowTheirPointsVerdicts) {
  Kel_PZE_DIA* deciding = nullptr;
  std::uint16_t flags = 0;
  RunPiece('C', deciding, flags);
  EXPECT_EQ(p.Position(1)->RunStateLetter(), 'f');
  EXPECT_EQ(p.Position(2)->RunStateLetter(), '+');
  Kel_BLC_STR text(16);
  ASSERT_TRUE(p.Position(1)->FormatGridText(2, &text));
  EXPECT_EQ(Bytes(text), "FAIL_HI ");
  RunPiece('A', deciding, flags);
  EXPECT_EQ(p.Position(1)->RunStateLetter(), '+') << "the run reset clears the last verdict";
}

TEST_F(DemoRun, ADeviceErrorOfAPointErrsThePieceAlthoughItHasNoDiagnosis) {
  Kel_PZE_DIA* deciding = nullptr;
  std::uint16_t flags = 0;
  RunPiece('A', deciding, flags);
  ASSERT_EQ(flags & 0x1C, 4);
  // One point of a finished good piece is changed by hand. The flags are then collected again
  // without Evaluate, while deciding keeps its diagnosis, so the error reaches the piece through
  // 0x10 alone: 16 + 4 = 20.
  points[2]->state = Kel_PZE_MS::kDeviceError;
  flags = 0;
  for (auto& point : points) {
    point->AddToResult(deciding, flags);
  }
  flags |= 4;
  EXPECT_EQ(flags & 0x1C, 20);
}

TEST_F(DemoRun, TheOutputBlocksCarryDefinitionPositionAndPatterns) {
  struct Case {
    std::size_t point;
    std::uint8_t position, pattern;
  };
  // P1 names K1 (0x01), P2 K3 (0x104, of which 0x04 counts); the U/I/R step adds K2.
  for (const Case& c :
       {Case{1, 1, 0x03}, Case{2, 1, 0x03}, Case{3, 1, 0x01}, Case{4, 2, 0x06}, Case{6, 2, 0x04}}) {
    Kel_PZE_MS& point = *points[c.point];
    point.PrepareOutput();
    const bool uir = point.step.Row() == p.Step(3);
    EXPECT_EQ(point.output.Byte(0), uir ? 0x21 : 0x22) << c.point << ": the measurement number";
    EXPECT_EQ(point.output.Byte(1), uir ? 0x10 : 0x20) << c.point;
    EXPECT_EQ(point.output.Word(2), uir ? 5000 : 0) << c.point << ": 5.0 V at 1 mV a count";
    EXPECT_EQ(point.output.Byte(8), c.position) << c.point;
    EXPECT_EQ(point.output.Byte(9), 0) << c.point;
    // The position's bits are joined with the step's: 0x01 | 0x02 = 0x03 at position 1 and 0x04 |
    // 0x02 = 0x06 at position 2. Points 3 and 6 belong to the insulation step and show the
    // position's bits alone.
    EXPECT_EQ(point.output.Byte(12), c.pattern) << c.point;
  }
  Kel_PZE_MS& message = *points[0];
  message.PrepareOutput();
  EXPECT_EQ(message.output.Word(0), 1) << "no definition: measurement 1, never 0";
}

TEST_F(DemoRun, PointsTakeNamesFromTheirStepAndPosition) {
  Kel_PZE_MS& point = *points[4];
  EXPECT_EQ(NameOf(point), "MEAS_UIR");
  EXPECT_EQ(Bytes(*point.Text()), "POS_B");
  EXPECT_EQ(point.Usage(), 1);
  EXPECT_FALSE(point.IsUnresolved());
  EXPECT_EQ(point.mv.Number(), 1);
  EXPECT_EQ(point.MvDefinition(), point.mv.Row());
  EXPECT_TRUE(points[0]->IsUnresolved()) << "a point without position or procedure";

  // Renumbered rows: the links take the numbers again; a gap in them marks the point.
  p.Position(2)->SetNumber(12);
  point.ResolveLinks();
  EXPECT_EQ(point.position.Number(), 12);
  EXPECT_FALSE(point.IsUnresolved());
  // Procedure 1 is the one step 3 uses. A single broken link is enough to mark the point, although
  // its position still resolves.
  p.Procedure(1)->MarkUnresolved();
  point.ResolveLinks();
  EXPECT_TRUE(point.IsUnresolved());
}

TEST(PointTexts, LettersValuesAndTheDumpLine) {
  DemoProgram p;
  auto point = MakePoint(p, 7, 3, 1);
  struct Case {
    std::uint8_t state;
    const char* text;
  };
  for (const Case& c :
       {Case{0, ".."}, Case{1, "xx"}, Case{2, "mm"}, Case{3, "EE"}, Case{6, "mm"}}) {
    point->state = c.state;
    Kel_BLC_STR text(32);
    point->ValueText(1, &text);
    EXPECT_EQ(Bytes(text), c.text) << int{c.state};
  }
  Load(*point, kGood.words);
  point->Evaluate();
  Kel_BLC_STR value(32);
  ASSERT_TRUE(point->ValueText(1, &value));
  EXPECT_EQ(Bytes(value), "  1200.0");
  Kel_BLC_STR dia(32);
  ASSERT_TRUE(point->ChannelDiagnosisText(2, &dia));
  EXPECT_EQ(Bytes(dia), "OK");

  auto bare = MakePoint(p, 1, 1, 0);
  Kel_BLC_STR none(32);
  bare->ValueText(3, &none);
  EXPECT_EQ(Bytes(none), "??");

  point->pointFlags = 0x91;
  point->state = 5;
  Kel_BLC_STR dump(133);
  // The line holds the number, the state, the four raw words as unsigned numbers (0xF640 is 63040)
  // and the flags, first as 145 and then split into bits: 1 + 16 + 128 is 0x91.
  ASSERT_TRUE(point->FormatDumpLine(&dump));
  EXPECT_EQ(Bytes(dump),
            "     7:    5     12000      1000     63040         2 145= 1+16+ 0+ 0+128 ");
}

TEST(PointFields, BindingsReachTheRightRows) {
  DemoProgram p;
  auto point = MakePoint(p, 2, 3, 1);
  struct Case {
    std::int16_t id;
    const void* expected;
  };
  Kel_PZE_DSE* step = p.Step(3);
  Kel_PZE_DPR* proc = p.Procedure(1);
  // The thousands of a field id choose the row and the rest the field in it: 21 is the point's
  // own, 1021 the step's, 2021 the position's and 3021 the procedure's field 21.
  const Case cases[] = {
      {21, &point->pointFlags}, {31, &point->state},
      {29, &point->runFlags},   {3017, nullptr},  // checked below: the procedure row's name
      {1021, &step->option},    {2021, &p.Position(1)->spare},
      {3021, &proc->mask},      {330, &point->record.value[0]},
  };
  for (const Case& c : cases) {
    Kel_BOX0 box;
    box.SetFieldId(c.id);
    ASSERT_TRUE(point->BindBox(&box, 0)) << c.id;
    if (c.expected != nullptr) {
      EXPECT_EQ(box.Bound(), c.expected) << c.id;
    }
  }
  Kel_BOX0 a;
  Kel_BOX0 b;
  ASSERT_TRUE(point->BindBox(&a, 3017));
  ASSERT_TRUE(proc->BindBox(&b, 17));
  EXPECT_EQ(a.Bound(), b.Bound());
  // Raw words and bytes share their storage: byte 1 is the high byte of word 0.
  point->raw.SetWord(0, 0x1234);
  Kel_BOX0 byte1;
  ASSERT_TRUE(point->BindBox(&byte1, 141));
  EXPECT_EQ(*static_cast<std::uint8_t*>(byte1.Bound()), 0x12);
  Kel_BOX0 none;
  EXPECT_FALSE(point->BindBox(&none, 134)) << "the measured block has four words";
}

TEST(RawBlocks, LoadStoreAndCopy) {
  Kel_BLC_STR bytes(32);
  // Ten bytes are too many for the 8-byte block and too few for the 16-byte one, so one load shows
  // the cut and the other the zero fill. Words take the low byte first.
  bytes.AllocFilled(10, 0);
  for (int i = 0; i < 10; ++i) {
    bytes.Data()[i] = static_cast<unsigned char>(i + 1);
  }
  RawBlock8 raw;
  ASSERT_TRUE(raw.LoadFromBlock(&bytes));
  EXPECT_EQ(raw.Word(0), 0x0201);
  EXPECT_EQ(raw.Byte(7), 8);
  Kel_BLC_STR out;
  ASSERT_TRUE(raw.StoreToBlock(&out));
  EXPECT_EQ(out.Length(), 8);
  EXPECT_EQ(out.Data()[3], 4);
  RawBlock16 wide;
  ASSERT_TRUE(wide.LoadFromBlock(&bytes));
  EXPECT_EQ(wide.Byte(9), 10);
  EXPECT_EQ(wide.Byte(10), 0) << "past the block loaded";
  Kel_BLC_STR empty;
  EXPECT_FALSE(raw.LoadFromBlock(&empty));
  EXPECT_EQ(raw.Word(0), 0x0201) << "an empty block leaves the block as it was";
  // Unlike the refused load above, a refused copy does change the block.
  EXPECT_FALSE(raw.CopyFrom(nullptr));
  EXPECT_EQ(raw.Word(0), 0) << "a copy from nothing clears";
}

}  // namespace
