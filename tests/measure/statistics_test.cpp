// Statistics: accumulators and histograms over value sequences with known results, linear
// and logarithmic scales, and the sets of a tolerance row through its file lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "measure/Kel_KX.h"
#include "measure/Kel_PZE_DTC.h"
#include "tests/measure/hw_rows.h"

namespace {

// The deviation divides by n - 1. For 2 4 4 4 5 5 7 9 the mean is 40 / 8 = 5 and the squared
// distances add up to 32, which gives the root of 32 / 7. With no value or a single one the result
// must be 0, not a division by zero.
TEST(Accumulator, SequencesWithKnownResults) {
  struct Case {
    const char* what;
    std::vector<double> values;
    double mean, sd, min, max;
  };
  const std::vector<Case> cases = {
      {"none", {}, 0, 0, 0, 0},
      {"one value", {5.0}, 5, 0, 5, 5},
      {"1 2 3", {1, 2, 3}, 2, 1, 1, 3},
      {"2 4 4 4 5 5 7 9", {2, 4, 4, 4, 5, 5, 7, 9}, 5, std::sqrt(32.0 / 7.0), 2, 9},
      {"negative", {-3, -1}, -2, std::sqrt(2.0), -3, -1},
  };
  for (const Case& c : cases) {
    Kel_KX kx;
    for (const double v : c.values) {
      kx.Add(v);
    }
    EXPECT_EQ(kx.count, static_cast<std::int32_t>(c.values.size())) << c.what;
    EXPECT_DOUBLE_EQ(kx.Mean(), c.mean) << c.what;
    EXPECT_NEAR(kx.StdDev(), c.sd, 1e-12) << c.what;
    // Minimum and maximum are compared once there is a value; the zeros listed for the empty
    // sequence are not checked.
    if (kx.HasValues()) {
      EXPECT_EQ(kx.minimum, c.min) << c.what;
      EXPECT_EQ(kx.maximum, c.max) << c.what;
    }
  }
}

// The deviation comes from the stored sums: pinned where they cancel.
TEST(Accumulator, TheStoredSumsFormula) {
  Kel_KX big;
  for (const double v : {1e8 + 0.1, 1e8 + 0.2, 1e8 + 0.3}) {
    big.Add(v);
  }
  // The same formula is worked out here from the accumulator's own sums, so exact equality is
  // expected and another order of operations in StdDev could break it. The squares add up to about
  // 3e16, where neighbouring doubles lie 4 apart, while the true squared distances come to 0.02.
  // The difference can thus be pure rounding and even negative, and then the deviation is 0.
  const double m = big.sum / 3;
  const double v = (big.sumSquares - m * m * 3) / 2;
  EXPECT_EQ(big.StdDev(), v > 0 ? std::sqrt(v) : 0.0);
  // The true deviation is 0.1; the wide bound allows for the digits lost above.
  EXPECT_LT(std::fabs(big.StdDev() - 0.1), 1.0);
}

TEST(Accumulator, MergeAndTextLine) {
  Kel_KX a;
  Kel_KX b;
  Kel_KX none;
  a.Add(1);
  a.Add(2);
  b.Add(3);
  b.Add(-4);
  Kel_KX merged;
  // Merging an empty accumulator must leave the target empty, or its unset minimum and maximum
  // would leak into later merges. After a and b the sum is 1 + 2 + 3 - 4 = 2 and the squares give
  // 1 + 4 + 9 + 16 = 30.
  merged.Merge(&none);
  EXPECT_FALSE(merged.HasValues());
  merged.Merge(&a);
  merged.Merge(&b);
  EXPECT_EQ(merged.count, 4);
  EXPECT_EQ(merged.minimum, -4);
  EXPECT_EQ(merged.maximum, 3);
  EXPECT_EQ(merged.sum, 2);
  EXPECT_EQ(merged.sumSquares, 30);

  Kel_BLC_STR line;
  line.Alloc(200);
  ASSERT_TRUE(merged.WriteText(&line));
  Kel_BLC_STR in(Bytes(line).c_str());
  Kel_KX back;
  back.ReadText(&in);
  EXPECT_EQ(back.count, 4);
  EXPECT_EQ(back.minimum, -4);
  EXPECT_EQ(back.sumSquares, 30);
}

// 30000000 times 100 is 3000000000, above the largest signed 32 bit number 2147483647, so the
// product needs a wider type. A whole of 0 gives 0 instead of a division by zero.
TEST(Percentages, AboveTheRangeOfA32BitProduct) {
  EXPECT_DOUBLE_EQ(Percentage(30000000, 60000000), 50.0);
  EXPECT_DOUBLE_EQ(Percentage(2000000000, 2000000000), 100.0);
  EXPECT_EQ(Percentage(5, 0), 0.0);
}

// Class 0 takes what lies below the scale, 1 to 10 are the regular classes and 11 takes the rest.
// A value on a bound belongs to the class above it: with start 0 and step 1, the value 1 falls in
// class 2 and 10 in class 11. On the logarithmic scale dx counts classes per decade, so 100 lies
// two decades above 1 and lands in 2 * 2 + 1 = 5. NaN goes to class 0, and 1e300 must reach class
// 11 without overflowing an integer on the way.
TEST(Histogram, ClassesOfValues) {
  struct Case {
    const char* scale;
    double x0, dx;
    std::int32_t mode;
    double v;
    int cls;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {"linear 0+1", 0, 1, 0, 0, 1},
      {"linear 0+1", 0, 1, 0, 0.999, 1},
      {"linear 0+1", 0, 1, 0, 1, 2},
      {"linear 0+1", 0, 1, 0, 9.5, 10},
      {"linear 0+1", 0, 1, 0, 10, 11},
      {"linear 0+1", 0, 1, 0, -0.1, 0},
      {"linear 0+1", 0, 1, 0, nan, 0},
      {"linear 0+1", 0, 1, 0, 1e300, 11},
      {"log 1, 2/decade", 1, 2, 1, 1, 1},
      {"log 1, 2/decade", 1, 2, 1, 10, 3},
      {"log 1, 2/decade", 1, 2, 1, 100, 5},
      {"log 1, 2/decade", 1, 2, 1, 0.5, 0},
      {"log 1, 2/decade", 1, 2, 1, -3, 0},
      {"log 1, 2/decade", 1, 2, 1, nan, 0},
      {"step 0", 2, 0, 0, 3, 11},
      {"step 0", 2, 0, 0, 2, 0},
      // A negative start is no logarithmic scale, in counting as in the bounds.
      {"log -1", -1, 1, 1, 0.5, 2},
  };
  for (const Case& c : cases) {
    Kel_HISTO h;
    h.SetScale(c.x0, c.dx, c.mode);
    h.Add(c.v);
    EXPECT_EQ(h.counts[c.cls], 1) << c.scale << " v=" << c.v;
    // The total shows that the value was not counted in a second class as well.
    EXPECT_EQ(h.Total(), 1) << c.scale << " v=" << c.v;
  }
}

TEST(Histogram, BoundsMatchTheCounting) {
  struct Case {
    double x0, dx;
    std::int32_t mode;
  };
  // Class k reaches from ClassBound(k - 1) to ClassBound(k). The middle is tested because rounding
  // could push a value on the bound to either side. For start -5 and step 0.5, class 3 runs from
  // -4 to -3.5 and its middle -3.75 must come back as 3.
  for (const Case& c : std::vector<Case>{{0, 1, 0}, {1, 2, 1}, {-1, 1, 1}, {-5, 0.5, 0}}) {
    Kel_HISTO h;
    h.SetScale(c.x0, c.dx, c.mode);
    for (int k = 1; k <= 10; ++k) {
      const double lo = h.ClassBound(k - 1);
      const double hi = h.ClassBound(k);
      EXPECT_EQ(h.ClassOf(lo + (hi - lo) * 0.5), k) << c.x0 << " " << c.dx << " k=" << k;
    }
    // An index outside 0 to 10 is held at the nearest end of the scale.
    EXPECT_EQ(h.ClassBound(-1), c.x0);
    EXPECT_EQ(h.ClassBound(12), h.ClassBound(10));
  }
}

TEST(ToleranceStatistics, SetsAddAndSurviveTheFileLines) {
  Kel_PZO_DTC table;
  auto* t = dynamic_cast<Kel_PZE_DTC*>(table.AppendNew());
  t->InitNew();
  t->SetNumber(1);
  t->x0 = 0;
  t->dx = 1;
  table.CheckRefs();
  for (const double v : {0.5, 1.5, 2.5}) {
    t->AddValue(v, 1);
  }
  t->AddValue(12, 2);
  // Sets are numbered from 1 here but stored from 0. There is no third set, so this value must be
  // dropped: the counts below stay at 3 and 1.
  t->AddValue(7, 3);
  EXPECT_EQ(t->stats[0].count, 3);
  EXPECT_EQ(t->stats[1].count, 1);
  EXPECT_EQ(t->histo[0].counts[2], 1);
  EXPECT_EQ(t->histo[1].counts[11], 1);

  // The twelve numbers in each line are the classes 0 to 11. The first set has one value each in
  // classes 1, 2 and 3, and the second has its 12 in class 11.
  const std::string records = RecordBytes(table);
  EXPECT_NE(records.find(
                "541 13 0 1 1 1 0 0 0 0 0 0 0 0 HISTO\r\n541 14 0 0 0 0 0 0 0 0 0 0 0 1 HISTO\r\n"),
            std::string::npos)
      << records;
  Kel_PZO_DTC back;
  ReadRecordBytes(back, records);
  EXPECT_EQ(RecordBytes(back), records);
  const std::string text = TextBytes(table);
  Kel_PZO_DTC fromText;
  ReadTextBytes(fromText, text, 0);
  EXPECT_EQ(TextBytes(fromText), text);
  // The last row is taken, since CheckRefs can put a cleared row 0 in front.
  const Kel_PZE_DTC* r = fromText.ToleranceAt(fromText.Count() - 1);
  EXPECT_EQ(r->stats[0].count, 3);
  EXPECT_EQ(r->histo[1].counts[11], 1);

  // The reset empties the counts but must keep the scale, or values added later would fall into
  // other classes.
  table.ResetStatistics();
  EXPECT_FALSE(t->stats[0].HasValues());
  EXPECT_EQ(t->histo[0].Total(), 0);
  EXPECT_EQ(t->histo[0].dx, 1);

  // With this kind the row keeps no statistics, so AddValue must leave the emptied set alone.
  t->SetKind(Kel_PZE_DTC::kByLimits);
  t->AddValue(1, 1);
  EXPECT_FALSE(t->stats[0].HasValues());
}

}  // namespace
