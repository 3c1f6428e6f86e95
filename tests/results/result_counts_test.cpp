// Result counts: counting by verdict, the stored text forms of the counts and part counters,
// the report lines with their percentages, and the numbers a run-log block shows.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "base/Kel_BLC_View.h"
#include "results/Kel_SUM.h"

namespace {

// The verdict is held in bits 2 to 4, mask 0x1C: 0x04 is good, 0x0C failed, 0x14 and 0x1C error.
// 0xE5 & 0x1C gives 0x04, so that row counts as good.
TEST(ResultCounts, AddCountsByVerdict) {
  struct Case {
    std::uint8_t result;
    std::int32_t good, failed, error;
  };
  const Case cases[] = {
      {0x04, 2, 0, 0}, {0x0C, 0, 2, 0}, {0x14, 0, 0, 2}, {0x1C, 0, 0, 2}, {0x00, 0, 0, 0},
      {0x08, 0, 0, 0}, {0x10, 0, 0, 0}, {0x18, 0, 0, 0}, {0xE5, 2, 0, 0},  // bits outside 2-4 do
                                                                           // not matter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.result));
    Kel_SUM sum;
    // An amount of 2 shows that Add adds its second argument and does not just step by one.
    sum.Add(c.result, 2);
    // The total rises for a result without a verdict too, so total may exceed good + failed +
    // error.
    EXPECT_EQ(sum.Get(0), 2);
    EXPECT_EQ(sum.Get(1), c.good);
    EXPECT_EQ(sum.Get(2), c.failed);
    EXPECT_EQ(sum.Get(3), c.error);
    // An index outside 0 to 3 gives 0 instead of reading past the counts.
    EXPECT_EQ(sum.Get(4), 0);
    EXPECT_EQ(sum.Get(-1), 0);
  }
}

TEST(ResultCounts, TextFormReadsBack) {
  Kel_SUM sum;
  sum.total = 5;
  sum.good = 3;
  sum.failed = 1;
  sum.error = 1;
  Kel_BLC_STR text;
  sum.WriteText(&text);
  // The order is total, good, failed, error, and the last number has its blank as well.
  EXPECT_EQ(Kel_BLC_String(text), "5 3 1 1 ");
  Kel_SUM back;
  text.SetPos(0);
  back.ReadText(&text);
  EXPECT_EQ(back.total, 5);
  EXPECT_EQ(back.good, 3);
  EXPECT_EQ(back.failed, 1);
  EXPECT_EQ(back.error, 1);
  // A null target must be accepted; the test passes here by not faulting.
  sum.WriteText(nullptr);
}

// Collects the lines through the callback as strings of their own, so they can be checked after
// WriteReport has returned.
std::vector<std::string> Report(const Kel_SUM& sum) {
  std::vector<std::string> lines;
  sum.WriteReport([&lines](const Kel_BLC& line) { lines.push_back(Kel_BLC_String(line)); });
  return lines;
}

TEST(ResultCounts, ReportLinesAndPercentages) {
  // Nothing counted: one line, its label whatever the installation's texts give.
  Kel_SUM none;
  const std::vector<std::string> one = Report(none);
  ASSERT_EQ(one.size(), 1u);
  // With a total of 0 the share is given as 100.00%, so no division by zero shows up in the line.
  EXPECT_TRUE(std::regex_match(one[0], std::regex("^.*: +0 .*= 100\\.00%$"))) << one[0];

  Kel_SUM thirds;
  for (std::uint8_t r : {0x04, 0x0C, 0x14}) {
    thirds.Add(r, 1);
  }
  const std::vector<std::string> lines = Report(thirds);
  ASSERT_EQ(lines.size(), 5u);
  for (int i = 2; i < 5; ++i) {
    EXPECT_EQ(lines[i].substr(lines[i].size() - 7), " 33.33%") << i;
  }
}

TEST(ResultCounts, GoodLine) {
  Kel_SUM sum;
  sum.Add(0x04, 1234);
  std::vector<std::string> lines;
  sum.WriteGoodLine([&lines](const Kel_BLC& line) { lines.push_back(Kel_BLC_String(line)); });
  ASSERT_EQ(lines.size(), 1u);
  // The count is right-aligned in ten columns and followed by a blank: six blanks, 1234, one
  // blank.
  EXPECT_EQ(lines[0].substr(0, 11), "      1234 ");
}

TEST(ResultCounts, PercentagesOfLargeCountsDoNotOverflow) {
  Kel_SUM sum;
  // 25000000 * 100 is 2500000000, above the 32-bit signed limit of 2147483647, so the percentage
  // cannot be worked out in that type. The total is 30000000, giving 83.33% and 16.67%.
  sum.Add(0x04, 25000000);
  sum.Add(0x0C, 5000000);
  EXPECT_NEAR(sum.Percent(sum.good), 83.3333, 1e-3);
  EXPECT_NEAR(sum.Percent(sum.failed), 16.6667, 1e-3);
  const std::vector<std::string> lines = Report(sum);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2].substr(lines[2].size() - 7), " 83.33%");
}

TEST(PartCounters, ClearWriteAndRead) {
  Kel_DEX dex;
  Kel_BLC_STR text;
  dex.Write(&text);
  EXPECT_EQ(Kel_BLC_String(text), "0 0 0 0 0 1 1 1 1 ");

  dex.valueA = 100000;
  dex.valueB = -2;
  dex.valueC = 3;
  dex.valueD = 4;
  dex.valueE = 5;
  dex.counter2.Set(41, true);  // written as committed
  dex.counter4.Set(7, false);
  Kel_BLC_STR stored;
  dex.Write(&stored);
  // The stored order is E, C, D, A, B and then the four counters. Counter 2 was pending at 41 and
  // is stored as 42; counter 4 was not pending and stays 7.
  EXPECT_EQ(Kel_BLC_String(stored), "5 3 4 100000 -2 1 42 1 7 ");
  EXPECT_FALSE(dex.counter2.Pending());

  // The data name follows the last number's blank.
  stored.SetPosEnd();
  // Room for the eight characters of the name is made before they are appended.
  stored.Reserve(8);
  stored.AppendText("TEST0001");
  stored.SetPos(0);
  Kel_DEX back;
  back.Read(&stored);
  EXPECT_EQ(back.valueA, 100000);
  EXPECT_EQ(back.valueB, -2);
  EXPECT_EQ(back.valueC, 3);
  EXPECT_EQ(back.valueD, 4);
  EXPECT_EQ(back.valueE, 5);
  EXPECT_EQ(back.counter2.Get(), 42);
  EXPECT_EQ(back.counter4.Get(), 7);
  // Read must stop right behind the last number's blank, because the name is taken from the
  // position it leaves.
  EXPECT_EQ(Kel_BLC_String(stored).substr(stored.Pos()), "TEST0001");
}

TEST(PartCounters, CommitAndGetNumbersByTheGoodCounterOrTheRun) {
  Kel_DEX dex;
  dex.counter2.Set(10, true);
  dex.counter3.Set(20, true);
  dex.counter4.Set(30, true);
  // The good case returns counter 3, 20 + 1, but counter 4 is committed by the same call, 30 to
  // 31.
  EXPECT_EQ(dex.CommitAndGet(true), 21);
  EXPECT_FALSE(dex.counter4.Pending());
  EXPECT_EQ(dex.counter4.Get(), 31);
  // The other case returns counter 2. It is 11 whichever of the two calls committed it, since a
  // pending step is added once.
  EXPECT_EQ(dex.CommitAndGet(false), 11);
}

TEST(BlockNumbers, SplitAndDisplay) {
  struct Case {
    std::uint8_t result;
    std::int32_t running, good, failed, shown;
  };
  const Case cases[] = {
      {0x04, 9, 9, 0, 9},
      {0x0C, 9, 0, 9, 9},
      {0x00, 9, 0, 9, 9},
  };
  for (const Case& c : cases) {
    Kel_BlockDat block;
    block.result = c.result;
    block.running = c.running;
    // Only the good verdict puts the number in goodPart; a block with no verdict (0x00) is
    // numbered with the failed ones.
    block.SplitNumber();
    EXPECT_EQ(block.goodPart, c.good);
    EXPECT_EQ(block.failedPart, c.failed);
    EXPECT_EQ(block.DisplayNumber(), c.shown);
  }
  Kel_BlockDat block;
  block.running = 5;
  EXPECT_EQ(block.DisplayNumber(), 5);
  // The later assignments show the precedence: failedPart if set, else goodPart, else running.
  block.goodPart = 6;
  EXPECT_EQ(block.DisplayNumber(), 6);
  block.failedPart = 7;
  EXPECT_EQ(block.DisplayNumber(), 7);
  block.Clear();
  EXPECT_EQ(block.DisplayNumber(), 0);
}

}  // namespace
