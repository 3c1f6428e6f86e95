// The header block: its eight lines, the time stamp and the number lines.
#include "base/Kel_KOPF.h"

#include "base/block_bytes.h"
#include "base/Kel_UHR.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The index must be 0 to 7, since Line returns null outside that range and the result is
// dereferenced unchecked.
std::string Line(const Kel_KOPF& header, int i) {
  return Bytes(*header.Line(i));
}

// The clock source is a pair of plain function pointers without a context argument, so the test
// passes its time through this variable.
SYSTEMTIME g_now{};
void FixedLocal(SYSTEMTIME* out) {
  *out = g_now;
}
DWORD NoTicks() {
  return 0;
}

}  // namespace

TEST(HeaderBlock, FreshLinesAreEmptyWithRoom) {
  Kel_KOPF header;
  for (int i = 0; i < Kel_KOPF::kLines; ++i) {
    EXPECT_EQ(header.Line(i)->Length(), 0) << i;
    EXPECT_GE(header.Line(i)->Capacity(), Kel_KOPF::kLineRoom) << i;
  }
  EXPECT_EQ(header.Line(8), nullptr);
  EXPECT_EQ(header.Line(-1), nullptr);

  header.SetLineText("old", 2);
  EXPECT_TRUE(header.AllocLines());
  EXPECT_EQ(Line(header, 2), "") << "fresh buffers discard the content";
}

TEST(HeaderBlock, SetLineOnlyForIndexesZeroToSeven) {
  struct Case {
    int index;
    bool changes;
  };
  const Case cases[] = {{0, true}, {7, true}, {8, false}, {-1, false}, {100, false}};
  for (const Case& c : cases) {
    Kel_KOPF header;
    // Every line gets a known text first, so a write that lands on a wrong line, or on several,
    // changes the count below.
    for (int i = 0; i < Kel_KOPF::kLines; ++i) {
      header.SetLineText("keep", i);
    }
    Kel_BLC_STR text("new");
    header.SetLine(&text, c.index);
    int changed = 0;
    for (int i = 0; i < Kel_KOPF::kLines; ++i) {
      changed += Line(header, i) == "new" ? 1 : 0;
    }
    EXPECT_EQ(changed, c.changes ? 1 : 0) << c.index;
  }
}

TEST(HeaderBlock, NumberLines) {
  Kel_KOPF header;
  // Each number is right-aligned to four places on a line of its own.
  header.SetNumbers(5, 17, 123);
  EXPECT_EQ(Line(header, 4), "   5");
  EXPECT_EQ(Line(header, 5), "  17");
  EXPECT_EQ(Line(header, 6), " 123");

  header.SetSlashedNumbers(1, 2, 3);
  EXPECT_EQ(Line(header, 4), "   1/     2/   3/");

  struct Case {
    const char* what;
    const char* line4;
    const char* line5;
    const char* line6;
    bool result;
    std::int32_t a, b, c;
  };
  const Case cases[] = {
      {"three slashed numbers", "  12/   345/   6/", "9", "9", true, 12, 345, 6},
      {"one number takes lines 5 and 6", "  12", " 40", " -7", true, 12, 40, -7},
      {"two numbers are not enough", "1/2/", "8", "", true, 1, 8, 0},
      {"empty line 4", "", "1", "2", false, 0, 0, 0},
      {"line 4 without a number", "none", "1", "2", false, 0, 0, 0},
      {"the test-program form", " 11 01   06 02 18", "", "", true, 11, 1, 6},
  };
  for (const Case& c : cases) {
    Kel_KOPF h;
    h.SetLineText(c.line4, 4);
    h.SetLineText(c.line5, 5);
    h.SetLineText(c.line6, 6);
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t cc = 0;
    EXPECT_EQ(h.ParseNumbers(&a, &b, &cc), c.result) << c.what;
    // The outputs are compared only on success; what they hold after a false result is left open.
    if (c.result) {
      EXPECT_EQ(a, c.a) << c.what;
      EXPECT_EQ(b, c.b) << c.what;
      EXPECT_EQ(cc, c.c) << c.what;
    }
  }
}

TEST(HeaderBlock, TimeStampAndCopy) {
  g_now = {};
  g_now.wYear = 2024;
  g_now.wMonth = 3;
  g_now.wDay = 5;
  g_now.wHour = 7;
  g_now.wMinute = 8;
  g_now.wSecond = 9;
  const Kel_CLOCK_SOURCE fixed{&FixedLocal, &NoTicks};
  // The source is shared by all clocks and points to a local object, so the previous one goes back
  // right after the stamp, before anything else can read the time.
  const Kel_CLOCK_SOURCE* previous = Kel_UHR::SetClockSource(&fixed);
  Kel_KOPF header;
  // A longer old text shows that the stamp replaces the whole line and leaves no tail behind.
  header.SetLineText("an old stamp that is longer than the new one", 3);
  header.StampTime();
  Kel_UHR::SetClockSource(previous);
  EXPECT_EQ(Line(header, 3), "05.03.2024 @ 07:08:09");

  Kel_KOPF copy;
  header.SetLineText("first", 0);
  EXPECT_TRUE(copy.CopyFrom(&header));
  EXPECT_EQ(Line(copy, 0), "first");
  EXPECT_EQ(Line(copy, 3), "05.03.2024 @ 07:08:09");
  EXPECT_FALSE(copy.CopyFrom(nullptr));
  copy.Clear();
  EXPECT_EQ(Line(copy, 0), "");
}
