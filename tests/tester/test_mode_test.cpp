// The test-mode settings: "BMOD.DTS" byte for byte, short and damaged files, the demo
// installation's file, the queries on the flag bits, and the settings form.
#include "base/Kel_BLC_ASC.h"
#include "base/block_bytes.h"
#include "base/Kel_FILE.h"
#include "base/temp_folder.h"
#include "form_seam.h"
#include "tester/Kel_TMOD.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

// Each call writes through a fresh Kel_TMOD, so the text depends on v alone. EXPECT_TRUE is used
// because the ASSERT macros need a function that returns void; after a failed write the caller
// still gets whatever text there is.
std::string Written(const Kel_TMOD_VALUES& v) {
  Kel_TMOD tmod;
  tmod.SetValues(v);
  Kel_BLC_ASC text;
  EXPECT_TRUE(tmod.Write(&text));
  return Bytes(text);
}

// Five lines, each closed by its own tag and CR LF. The first line holds bare numbers; on the
// others the leading columns are padded to width three, so a 0 becomes two spaces and a digit. The
// three zeros before each tag stay 0 in kFull too.
const std::string kAllZero =
    "0 0 0 0 0 0 0 0 0 0  0 0 0 TMOD\r\n"
    "  0   0   0   0   0  0 0 0 SQL\r\n"
    "  0   0   0 0 0 0 PAL\r\n"
    "  0 0 0 0 USR\r\n"
    "  0   0   0   0   0   0   0   0 0 0 0 TM\r\n";

// The values make a wrong type or a swapped field visible: bytes above 127, negative numbers,
// 65535 and the largest 32-bit integer. The file holds flags in decimal, so 0x0B is written as 11,
// 0x64 as 100 and 0x90 as 144. Elements not set here, such as databaseValues[1], keep their
// initial 0.
Kel_TMOD_VALUES Full() {
  Kel_TMOD_VALUES v;
  v.holdFlags = 0x0B;
  v.outputFlags = 0x64;
  v.runFlags = 3;
  v.recordMode = 2;
  v.spareFlags = 255;
  v.targetMode = 1;
  v.resultDisplay = 135;
  v.numberFlags = 0x90;
  v.pageAfterGood = 4;
  v.pageAfterFailed = -1;
  v.databaseValues[0] = 1;
  v.databaseValues[4] = 65535;
  v.planValue1 = 12;
  v.planValue2 = 1234;
  v.reportKind = 5;
  v.loginMode = 2;
  v.freeValues[0] = -70000;
  v.freeValues[7] = 2147483647;
  return v;
}

// Width three is a minimum, not a limit: 12 gets one leading space, while 1234, 65535 and -70000
// take the room they need and push the rest of the line to the right.
const std::string kFull =
    "11 100 3 2 255 1 135 144 4 -1  0 0 0 TMOD\r\n"
    "  1   0   0   0 65535  0 0 0 SQL\r\n"
    " 12 1234   5 0 0 0 PAL\r\n"
    "  2 0 0 0 USR\r\n"
    "-70000   0   0   0   0   0   0 2147483647 0 0 0 TM\r\n";

TEST(TestModeFile, WritesAndReadsEveryFieldByteForByte) {
  const struct {
    const char* name;
    Kel_TMOD_VALUES values;
    const std::string& bytes;
  } cases[] = {{"all zero", Kel_TMOD_VALUES{}, kAllZero}, {"every field set", Full(), kFull}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Written(c.values), c.bytes);
    // Reading starts from the literal bytes and a new object, not from the text just written, so
    // an error made alike in writing and reading cannot cancel itself out.
    Kel_TMOD tmod;
    Kel_BLC_ASC text;
    Fill(text, c.bytes);
    EXPECT_TRUE(tmod.Read(&text));
    EXPECT_EQ(tmod.Values(), c.values);
  }
}

TEST(TestModeFile, AShortFileFillsWhatItHoldsAndReportsFalse) {
  Kel_TMOD tmod;
  Kel_TMOD_VALUES before;
  // Both fields are set to something other than 0 beforehand; otherwise a kept value and a cleared
  // one would look the same after the read.
  before.loginMode = 7;
  before.freeValues[3] = 9;
  tmod.SetValues(before);
  Kel_BLC_ASC text;
  Fill(text,
       "1 2 3 0 0 0 0 0 0 0  0 0 0 TMOD\r\n  5   0   0   0   0  0 0 0 SQL\r\n  6   7   8 0 0 0 "
       "PAL\r\n");
  // False does not mean untouched here: the three lines present are taken over, for example
  // reportKind becomes 8 from the third number of the PAL line. The USR and TM lines are absent,
  // and their fields behave differently, as the last two checks show.
  EXPECT_FALSE(tmod.Read(&text));
  const Kel_TMOD_VALUES v = tmod.Values();
  EXPECT_EQ(v.holdFlags, 1);
  EXPECT_EQ(v.runFlags, 3);
  EXPECT_EQ(v.databaseValues[0], 5);
  EXPECT_EQ(v.reportKind, 8);
  EXPECT_EQ(v.loginMode, 7) << "not in the file: kept";
  EXPECT_EQ(v.freeValues[3], 0) << "the free values start at 0";
}

TEST(TestModeFile, AMissingFileChangesNothing) {
  TempFolder folder;
  Kel_FILE file;
  file.SetPath(folder.Win("BMOD.DTS").c_str());
  Kel_TMOD tmod;
  tmod.SetValues(Full());
  // Unlike a short file, a file that cannot be loaded leaves even the free values alone:
  // freeValues[0] is still -70000 afterwards, not 0.
  EXPECT_FALSE(tmod.LoadFrom(&file));
  EXPECT_EQ(tmod.Values(), Full());
}

TEST(TestModeFile, TheDemoInstallationsFileSavesBackUnchanged) {
  const auto demo = std::filesystem::path(SERANTO_INSTALL_DIR) / "SYSDAT" / "BMOD.DTS";
  Kel_FILE in;
  in.SetPath(TempFolder::WinOf(demo).c_str());
  Kel_TMOD tmod;
  // The rest compares a saved copy with the source, which means nothing unless the load succeeded,
  // so a failure ends the test here.
  ASSERT_TRUE(tmod.LoadFrom(&in));
  EXPECT_TRUE(tmod.BeepOnGood());
  EXPECT_TRUE(tmod.BeepOnFailed());
  TempFolder folder;
  Kel_FILE out;
  out.SetPath(folder.Win("BMOD.DTS").c_str());
  ASSERT_TRUE(tmod.SaveTo(&out));
  // Binary mode keeps the CR LF pairs as they are on disk; in text mode a difference in line ends
  // could go unnoticed.
  std::ifstream a(demo, std::ios::binary);
  std::ifstream b(folder / "BMOD.DTS", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(b), {}),
            std::string(std::istreambuf_iterator<char>(a), {}));
}

struct Query {
  const char* name;
  std::function<void(Kel_TMOD_VALUES&)> set;
  std::function<bool(const Kel_TMOD&)> ask;
  bool want;
};

// The piece codes share bit 0x04: 0x04 alone counts as good, 0x0C as failed and 0x14 as an error.
// With holdFlags 2 the 0x0C piece holds and the 0x04 piece does not. The recording bit works the
// other way round: outputFlags 0x10 switches the result file off, so untouched values mean
// recording is on.
const Query kQueries[] = {
    {"no tester start", [](auto& v) { v.runFlags = 1; }, [](auto& t) { return t.NoTesterStart(); },
     true},
    {"no key start", [](auto& v) { v.runFlags = 2; }, [](auto& t) { return t.NoKeyStart(); }, true},
    {"no key start is bit 1 only", [](auto& v) { v.runFlags = 1; },
     [](auto& t) { return t.NoKeyStart(); }, false},
    {"numbered by the good counter, bit 5", [](auto& v) { v.holdFlags = 0x20; },
     [](auto& t) { return t.NumberByGoodCounter(); }, true},
    {"numbered by the good counter, bit 6", [](auto& v) { v.holdFlags = 0x40; },
     [](auto& t) { return t.NumberByGoodCounter(); }, true},
    {"ask the number", [](auto& v) { v.numberFlags = 0x20; },
     [](auto& t) { return t.AskNumberBeforeRun(); }, true},
    {"failed apart", [](auto& v) { v.numberFlags = 0x80; },
     [](auto& t) { return t.NumberFailedApart(); }, true},
    {"hold after every piece", [](auto& v) { v.holdFlags = 1; },
     [](auto& t) { return t.HoldAfterResult(0x04); }, true},
    {"hold after failed: a failed piece", [](auto& v) { v.holdFlags = 2; },
     [](auto& t) { return t.HoldAfterResult(0x0C); }, true},
    {"hold after failed: a good piece", [](auto& v) { v.holdFlags = 2; },
     [](auto& t) { return t.HoldAfterResult(0x04); }, false},
    {"hold on bit 4: a failed piece", [](auto& v) { v.holdFlags = 4; },
     [](auto& t) { return t.HoldAfterResult(0x0C); }, false},
    {"hold on bit 4: an error", [](auto& v) { v.holdFlags = 4; },
     [](auto& t) { return t.HoldAfterResult(0x14); }, true},
    {"hold after good", [](auto& v) { v.numberFlags = 0x10; },
     [](auto& t) { return t.HoldAfterGood(0x04); }, true},
    {"hold after good: not good", [](auto& v) { v.numberFlags = 0x10; },
     [](auto& t) { return t.HoldAfterGood(0x0C); }, false},
    {"hold on repeat", [](auto& v) { v.holdFlags = 8; }, [](auto& t) { return t.HoldOnRepeat(); },
     true},
    {"results not recorded", [](auto& v) { v.outputFlags = 0x10; },
     [](auto& t) { return t.IsResultFileOn(); }, false},
    {"results recorded", [](auto&) {}, [](auto& t) { return t.IsResultFileOn(); }, true},
    {"print after every piece", [](auto& v) { v.outputFlags = 4; },
     [](auto& t) { return t.PrintAfterPiece(true); }, true},
    {"print after failed: good", [](auto& v) { v.outputFlags = 8; },
     [](auto& t) { return t.PrintAfterPiece(true); }, false},
    {"print after failed: failed", [](auto& v) { v.outputFlags = 8; },
     [](auto& t) { return t.PrintAfterPiece(false); }, true},
};

TEST(TestModeQueries, EachQueryReadsItsBits) {
  for (const Query& q : kQueries) {
    SCOPED_TRACE(q.name);
    Kel_TMOD tmod;
    // The values start at zero for every row, so the answer can come only from the bits the row
    // sets.
    Kel_TMOD_VALUES v;
    q.set(v);
    tmod.SetValues(v);
    EXPECT_EQ(q.ask(tmod), q.want);
  }
}

TEST(TestModeForm, AConfirmedFormTakesTheEditsAndACancelledOneDropsThem) {
  FormSeam seam;
  Kel_BOX* output = seam.AddField(2);
  Kel_BOX* free7 = seam.AddField(47);
  Kel_BOX* other = seam.AddField(99);
  ASSERT_NE(other, nullptr);
  Kel_TMOD tmod;
  Kel_TMOD_VALUES v;
  v.outputFlags = 0x20;
  tmod.SetValues(v);
  // The bound addresses are looked up when the edit runs, not when it is defined, because the
  // fields have no binding until ShowForm has set one.
  auto edit = [&] {
    *FormSeam::BoundTo<std::uint8_t>(output) = 0x40;
    *FormSeam::BoundTo<std::int32_t>(free7) = -3;
  };
  // Code 10 leaves the form without confirming. The edit writes 0x40 and -3 into the bound
  // storage, yet Values() still gives 0x20 and 0, so the form must work on something other than
  // the live settings.
  seam.codes = {{10, edit}};
  EXPECT_FALSE(tmod.ShowForm("Tmod.TXF", 50));
  EXPECT_EQ(seam.opened, "Tmod.TXF 50");
  EXPECT_EQ(tmod.Values(), v) << "a cancelled form changes nothing";
  EXPECT_EQ(other->Bound(), nullptr);
  // The same edit under code 52 is taken over: outputFlags goes from 0x20 to 0x40 and the last
  // free value becomes -3.
  seam.codes = {{52, edit}};
  EXPECT_TRUE(tmod.ShowForm("Tmod.TXF", 50));
  EXPECT_EQ(tmod.Values().outputFlags, 0x40);
  EXPECT_EQ(tmod.Values().freeValues[7], -3);
  EXPECT_EQ(seam.pages, 0) << "every page ended";
}

}  // namespace
