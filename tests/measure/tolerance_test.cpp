// Tolerances: classification over every limit layout, the raw class, the diagnosis offered
// and the substituted limit, and the rows' record and text lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "measure/Kel_PZE_DTC.h"
#include "tests/measure/hw_rows.h"

namespace {

// Every ordered comparison with NaN is false, so a plain chain of limit checks would let it pass
// as good.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Class 1 is below L0, 2 between L0 and L1, 3 good, 4 above L2 and 5 above L3; 0 means that no
// limit is set. A limit of 0 counts as not set. A value on a limit has not crossed it: with L2 = 8
// and L3 = 10, 8 is still class 3 and 10 still class 4. NaN must not come out as good once there
// is a limit: it is class 5 if an upper limit is set, otherwise class 1.
TEST(Tolerance, ClassesOverEveryLimitLayout) {
  struct Case {
    const char* layout;
    double l0, l1, l2, l3;
    double v;
    std::int16_t cls;
  };
  const std::vector<Case> cases = {
      {"none", 0, 0, 0, 0, 5, 0},
      {"none", 0, 0, 0, 0, kNaN, 0},
      {"upper outer", 0, 0, 0, 10, 10, 3},
      {"upper outer", 0, 0, 0, 10, 10.001, 5},
      {"upper outer", 0, 0, 0, 10, -100, 3},
      {"upper outer", 0, 0, 0, 10, kNaN, 5},
      {"upper pair", 0, 0, 8, 10, 8, 3},
      {"upper pair", 0, 0, 8, 10, 9, 4},
      {"upper pair", 0, 0, 8, 10, 10, 4},
      {"upper pair", 0, 0, 8, 10, 11, 5},
      {"upper inner", 0, 0, 8, 0, kNaN, 5},
      {"lower pair", 1, 2, 0, 0, 0.5, 1},
      {"lower pair", 1, 2, 0, 0, 1, 2},
      {"lower pair", 1, 2, 0, 0, 1.5, 2},
      {"lower pair", 1, 2, 0, 0, 2, 3},
      {"lower pair", 1, 2, 0, 0, 1e9, 3},
      {"lower pair", 1, 2, 0, 0, kNaN, 1},
      {"lower outer", 1, 0, 0, 0, 1, 3},
      {"lower outer", 1, 0, 0, 0, 0.99, 1},
      {"lower inner", 0, 2, 0, 0, kNaN, 1},
      {"both pairs", 1, 2, 8, 10, 0.5, 1},
      {"both pairs", 1, 2, 8, 10, 1.5, 2},
      {"both pairs", 1, 2, 8, 10, 5, 3},
      {"both pairs", 1, 2, 8, 10, 9, 4},
      {"both pairs", 1, 2, 8, 10, 12, 5},
      {"both pairs", 1, 2, 8, 10, kNaN, 5},
      {"both pairs", 1, 2, 8, 10, std::numeric_limits<double>::infinity(), 5},
      {"both pairs", 1, 2, 8, 10, -std::numeric_limits<double>::infinity(), 1},
      {"below L0 and above L3", 5, 0, 0, 1, 0, 1},
      {"negative limits", -10, -5, -2, -1, -7, 2},
  };
  for (const Case& c : cases) {
    Kel_Tols t;
    t.limit[0] = c.l0;
    t.limit[1] = c.l1;
    t.limit[2] = c.l2;
    t.limit[3] = c.l3;
    EXPECT_EQ(t.Classify(c.v), c.cls) << c.layout << " v=" << c.v;
  }
}

// A tolerance row with its five class diagnoses, resolved as a loaded program is.
class Channel : public ::testing::Test {
 protected:
  // The tables are linked before CheckRefs, which looks the numbers up through these pointers, and
  // the diagnoses are checked before the tolerances that refer to them.
  void SetUp() override {
    dias.bins = &bins;
    tols.diagnoses = &dias;
    for (int k = 1; k <= 5; ++k) {
      auto* d = dynamic_cast<Kel_PZE_DIA*>(dias.AppendNew());
      // The numbers 51 to 55 are those InitNew gives a new tolerance row for its five classes, so
      // the row below needs no diagnosis numbers of its own.
      d->SetNumber(50 + k);
      d->SetKind(k == 3 ? 4 : 12);
      d->SetGroup(static_cast<std::int16_t>(k == 3 ? 1 : 10 * k));
      class_[k] = d;
    }
    tol = dynamic_cast<Kel_PZE_DTC*>(tols.AppendNew());
    tol->InitNew();
    tol->SetNumber(1);
    tol->SetKind(Kel_PZE_DTC::kByLimits);
    tol->limits.limit[0] = 1;
    tol->limits.limit[1] = 2;
    tol->limits.limit[2] = 8;
    tol->limits.limit[3] = 10;
    ASSERT_TRUE(dias.CheckRefs());
    ASSERT_TRUE(tols.CheckRefs());
  }
  // Members are destroyed in reverse order, so each table goes before the one it points to.
  Kel_PZO_DSO bins;
  Kel_PZO_DIA dias;
  Kel_PZO_DTC tols;
  // Indexed by class number; entry 0 stays null.
  Kel_PZE_DIA* class_[6] = {};
  Kel_PZE_DTC* tol = nullptr;
};

// With substitution on, the value is replaced by the limit it crossed: 1.5 becomes L1 = 2, 9
// becomes L2 = 8 and 12 becomes L3 = 10. In the raw cases the class comes from the status and not
// from the value, so 5 gets class 5 although it lies within the limits. The three raw cases fit
// the low three bits plus 1: 0x0C gives 4 + 1 = 5 and 0x07 gives 8.
TEST_F(Channel, OffersTheClassDiagnosisAndSubstitutesTheCrossedLimit) {
  struct Case {
    const char* what;
    std::int16_t state;
    std::uint8_t status;
    double v;
    bool substitute;
    std::int16_t cls;
    double after;
  };
  const std::vector<Case> cases = {
      {"inside", 0x40, 0, 5, true, 3, 5},
      {"below L0", 0x40, 0, 0.5, true, 1, 1},
      {"between L0 and L1", 0x40, 0, 1.5, true, 2, 2},
      {"between L2 and L3", 0x40, 0, 9, true, 4, 8},
      {"above L3", 0x40, 0, 12, true, 5, 10},
      {"above L3 kept", 0x40, 0, 12, false, 5, 12},
      {"not a number", 0x40, 0, kNaN, true, 5, 10},
      {"raw class from the status", 0xC0, 0x0C, 5, false, 5, 5},
      {"raw class 1", 0x80, 0x08, 5, false, 1, 5},
      {"raw class 8 has no diagnosis", 0x80, 0x07, 5, true, 8, 5},
      {"no classification", 0x01, 0, 12, true, 0, 12},
  };
  for (const Case& c : cases) {
    tol->SetKind(c.state);
    for (int k = 1; k <= 5; ++k) {
      // Bit 0x80 of the diagnosis kind asks for the substitution. It is set anew for all five in
      // each case because the rows are shared by the whole loop.
      class_[k]->SetKind(static_cast<std::int16_t>((k == 3 ? 4 : 12) | (c.substitute ? 0x80 : 0)));
    }
    // Classify changes the value it is given, so it works on a copy.
    double v = c.v;
    Kel_ER_DIA h;
    EXPECT_EQ(tol->Classify(c.status, v, h), c.cls) << c.what;
    // Five classes have a diagnosis; for class 0 and the raw class 8 the holder must stay empty.
    if (c.cls >= 1 && c.cls <= 5) {
      EXPECT_EQ(h.Row(), class_[c.cls]) << c.what;
    } else {
      EXPECT_EQ(h.Row(), nullptr) << c.what;
    }
    EXPECT_EQ(v, c.after) << c.what;
    EXPECT_FALSE(std::isnan(v) && c.cls != 0) << c.what;
  }
}

// The substitution follows the diagnosis of the value's own class, 4, and not the one that ends up
// in the holder. The held diagnosis of class 5 does not have the bit, yet 9 still becomes L2 = 8.
TEST_F(Channel, SubstitutesAlsoWhenTheHolderKeepsAHigherDiagnosis) {
  class_[4]->SetKind(12 | 0x80);
  Kel_ER_DIA holder;
  holder.Hold(class_[5]);
  double v = 9;
  EXPECT_EQ(tol->Classify(0, v, holder), 4);
  EXPECT_EQ(holder.Row(), class_[5]);
  EXPECT_EQ(v, 8);
}

TEST_F(Channel, AnUnresolvedClassOffersNothingAndMarksTheRow) {
  // No diagnosis has number 99. CheckRefs still succeeds and just marks the row, and Classify goes
  // on returning the class.
  tol->diagnosis[4].SetNumber(99);
  ASSERT_TRUE(tols.CheckRefs());
  EXPECT_TRUE(tol->IsUnresolved());
  Kel_ER_DIA holder;
  double v = 12;
  EXPECT_EQ(tol->Classify(0, v, holder), 5);
  EXPECT_EQ(holder.Row(), nullptr);
  // The check put a cleared row 0 in front.
  ASSERT_EQ(tols.Count(), 2);
  EXPECT_EQ(tols.RowAt(0)->GetNumber(), 0);
  EXPECT_EQ(tols.RowAt(0)->Name(), nullptr);
  EXPECT_EQ(tols.ToleranceAt(0)->diagnosis[0].Number(), 0);
}

// Gives the written fields values that differ from each other, so that a swapped or lost one shows
// up. The fractions, such as 10.5 and 14.25, are exact in binary and can be compared with == after
// a trip through text. The table keeps the row; the pointer is good as long as the table stands.
Kel_PZE_DTC* FullRow(Kel_PZO_DTC& table) {
  auto* t = dynamic_cast<Kel_PZE_DTC*>(table.AppendNew());
  t->InitNew();
  t->SetNumber(7);
  t->SetNameText("Ubat");
  t->SetKind(0x47);
  t->limits.limit[0] = 10.5;
  t->limits.limit[1] = 11;
  t->limits.limit[2] = 14.25;
  t->limits.limit[3] = 15;
  t->extra = 2.5;
  t->firstPair = 4;
  t->secondPair = 6;
  t->x0 = 1;
  t->dx = 5;
  t->format.Set(8, 3, "V");
  t->format.prefix = '*';
  return t;
}

// The name, the second limit set and the statistics are not compared, so a loss there passes
// unnoticed here.
void ExpectSameRow(const Kel_PZE_DTC& a, const Kel_PZE_DTC& b, const char* what) {
  EXPECT_EQ(a.State(), b.State()) << what;
  EXPECT_EQ(a.GetNumber(), b.GetNumber()) << what;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.limits.limit[i], b.limits.limit[i]) << what << " L" << i;
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(a.diagnosis[i].Number(), b.diagnosis[i].Number()) << what << " D" << i + 1;
  }
  EXPECT_EQ(a.extra, b.extra) << what;
  EXPECT_EQ(a.firstPair, b.firstPair) << what;
  EXPECT_EQ(a.secondPair, b.secondPair) << what;
  EXPECT_EQ(a.x0, b.x0) << what;
  EXPECT_EQ(a.dx, b.dx) << what;
  EXPECT_EQ(a.format.width, b.format.width) << what;
  EXPECT_EQ(a.format.decimals, b.format.decimals) << what;
  EXPECT_EQ(a.format.prefix, b.format.prefix) << what;
  EXPECT_EQ(std::string(a.format.unit.Text()), std::string(b.format.unit.Text())) << what;
}

TEST(ToleranceLines, RecordLinesRoundTrip) {
  Kel_PZO_DTC table;
  const Kel_PZE_DTC* t = FullRow(table);
  table.CheckRefs();
  const std::string records = RecordBytes(table);
  EXPECT_NE(records.find("541 3 1:2.5s 1.05E+1 1.1E+1 1.425E+1 1.5E+1 4:6  0 0 11 Tols\r\n"),
            std::string::npos)
      << records;
  EXPECT_NE(records.find("541 10 1:1.0 5.0  0 0 11 X0 dX\r\n"), std::string::npos) << records;
  Kel_PZO_DTC back;
  ReadRecordBytes(back, records);
  // Equal bytes alone would not reveal a field that is missing from the lines in both directions;
  // the comparison of the rows that follows does.
  EXPECT_EQ(RecordBytes(back), records);
  ExpectSameRow(*t, *back.ToleranceAt(back.Count() - 1), "records");
}

TEST(ToleranceLines, TextLinesRestoreTheRow) {
  Kel_PZO_DTC table;
  const Kel_PZE_DTC* t = FullRow(table);
  table.CheckRefs();
  const std::string text = TextBytes(table);
  // 51 to 55 are the class diagnoses preset by InitNew. At the end stand width 8, decimals 3, the
  // fill character and the unit, with nothing between the last three.
  EXPECT_NE(text.find("133 1 51 52 53 54 55 0 8 3*V\r\n"), std::string::npos) << text;
  Kel_PZO_DTC back;
  ReadTextBytes(back, text, 0);
  EXPECT_EQ(TextBytes(back), text);
  ExpectSameRow(*t, *back.ToleranceAt(back.Count() - 1), "text");
}

// The fill character is written straight after the decimals, so a digit would be read as part of
// that number: 3 followed by 7 would become 37.
TEST(ToleranceLines, DigitFillCharactersAreRefused) {
  Kel_PZE_DTC row;
  row.format.prefix = ' ';
  for (const char c : {'0', '7', '9'}) {
    EXPECT_FALSE(row.SetFill(c)) << c;
  }
  EXPECT_EQ(row.format.prefix, ' ');
  EXPECT_TRUE(row.SetFill('_'));

  Kel_PZO_DTC table;
  Kel_PZE_DTC* t = FullRow(table);
  // Set directly, since SetFill would refuse it. The writer must then put a blank in its place, so
  // that the decimals are read back as 3.
  t->format.prefix = '0';
  table.CheckRefs();
  const std::string text = TextBytes(table);
  EXPECT_NE(text.find(" 0 8 3 V\r\n"), std::string::npos) << text;
  Kel_PZO_DTC back;
  ReadTextBytes(back, text, 0);
  const Kel_PZE_DTC* r = back.ToleranceAt(back.Count() - 1);
  EXPECT_EQ(r->format.decimals, 3);
  EXPECT_EQ(std::string(r->format.unit.Text()), "V");
}

// In format 71 the state is converted: 67 becomes 0x50 and 131 becomes 0x80, while in format 0 the
// same 67 is kept as 0x43. A row from a 141 line gets 5000 added to its number, so 3 turns into
// 5003.
TEST(ToleranceLines, OlderTextForms) {
  struct Case {
    const char* what;
    std::int16_t format;
    const char* lines;
    std::int16_t state;
    std::int32_t number;
  };
  const std::vector<Case> cases = {
      {"older state with statistics", 71, "130 0 67 8 3 0 0 0 0 0 0 0 0 0\r\n131 0 3 T\r\n", 0x50,
       0},
      {"older raw state", 71, "130 0 131 8 3 0 0 0 0 0 0 0 0 0\r\n131 0 3 T\r\n", 0x80, 0},
      {"today's state stays", 0, "131 0 67 3 0 0 T;\r\n", 0x43, 3},
      {"older statistics row", 0, "141 0 1 3 0 0 T;\r\n", 1, 5003},
  };
  for (const Case& c : cases) {
    Kel_PZO_DTC table;
    ReadTextBytes(table, c.lines, c.format);
    ASSERT_GE(table.Count(), 1) << c.what;
    const Kel_PZE_DTC* t = table.ToleranceAt(table.Count() - 1);
    EXPECT_EQ(t->State(), c.state) << c.what;
    EXPECT_EQ(t->GetNumber(), c.number) << c.what;
  }
  Kel_PZO_DTC older;
  // In this 134 line the second and third values, 2 and 3, go to the pair fields, the fourth to L3
  // and the 9 to the extra value.
  ReadTextBytes(older, "131 0 64 1 0 0 T;\r\n134 0 1 2 3 4 9  C DTO\r\n", 0);
  const Kel_PZE_DTC* t = older.ToleranceAt(older.Count() - 1);
  EXPECT_EQ(t->firstPair, 2);
  EXPECT_EQ(t->secondPair, 3);
  EXPECT_EQ(t->limits.limit[3], 4);
  EXPECT_EQ(t->extra, 9);
}

TEST(ToleranceRow, RenumberAndCopy) {
  Kel_PZO_DTC table;
  Kel_PZE_DTC* t = FullRow(table);
  t->diagnosis[1].SetNumber(0);
  // The second argument is a mask with one bit per table, here that of the diagnoses. The row's
  // own 7 becomes 107 and its reference 51 becomes 151, but a reference of 0 means none and must
  // stay 0, or it would point to row 100.
  t->Renumber(100, 1 << Kel_PZE_DIA::kTable);
  EXPECT_EQ(t->GetNumber(), 107);
  EXPECT_EQ(t->diagnosis[0].Number(), 151);
  EXPECT_EQ(t->diagnosis[1].Number(), 0);
  // The second limit set stands apart from the rest of the row: CopyFrom does not carry it over,
  // and Clear leaves it in place while it empties the first set.
  t->secondLimits.limit[0] = 3;
  Kel_PZE_DTC copy;
  ASSERT_TRUE(copy.CopyFrom(t));
  ExpectSameRow(*t, copy, "copy");
  EXPECT_EQ(copy.secondLimits.limit[0], 0);
  t->Clear();
  EXPECT_EQ(t->secondLimits.limit[0], 3);
  EXPECT_FALSE(t->limits.AnySet());
}

}  // namespace
