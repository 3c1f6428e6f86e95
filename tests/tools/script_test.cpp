// Reading simulator scripts: what each line sets, which lines are refused, and that a
// written script reads back as the same one.
#include "tools/tester-sim/script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

using testersim::FaultKind;
using testersim::Script;

// One script text and the change it should make. Everything the function does not touch must keep
// its default, because whole scripts are compared.
struct LineCase {
  const char* text;
  std::function<void(Script&)> expect;  // turns the default script into the expected one
};

const LineCase kLines[] = {
    {"variant 2",
     [](Script& s) {
       s.variant = 2;
       s.channels = Script::Preset(2);
     }},
    {"channel 6 length 15 type 0x1234",
     [](Script& s) {
       s.channels[6] = {15, 0x1234};
     }},
    {"variant 2\nchannel 0 length 3 type 9",
     [](Script& s) {
       s.variant = 2;
       // Choosing a variant brings in its complete channel preset; a channel line then replaces
       // just one entry of it.
       s.channels = Script::Preset(2);
       s.channels[0] = {3, 9};
     }},
    {"baud 1200", [](Script& s) { s.baud = 1200; }},
    {"baud 1200\nbaud port", [](Script&) {}},
    {"turnaround-us 500\t# a comment", [](Script& s) { s.turnaroundUs = 500; }},
    {"idle 80\r", [](Script& s) { s.idleMs = 80; }},
    {"unknown ignore", [](Script& s) { s.echoUnknown = false; }},
    {"status 0x14", [](Script& s) { s.status = 0x14; }},
    {"busy 0\nnot-ready 9",
     [](Script& s) {
       s.busyReads = 0;
       s.notReadyReads = 9;
     }},
    {"ready-after 3", [](Script& s) { s.readyAfter = 3; }},
    {"start-after 4\nflag-after 5",
     [](Script& s) {
       s.startAfter = 4;
       s.flagAfter = 5;
     }},
    {"stuck busy\nstuck not-ready\ndevice-error",
     [](Script& s) {
       s.stuckBusy = true;
       s.stuckNotReady = true;
       s.deviceError = true;
     }},
    {"lines dsr=1 cts=0", [](Script& s) { s.lines = testersim::kRlsd | testersim::kDsr; }},
    {"result 127 1 0x02 255",
     [](Script& s) {
       s.results[127] = {1, 2, 255};
     }},
    {"result default 9", [](Script& s) { s.defaultResult = {9}; }},
    {"result 34#3 1 2\nresult 34 5",
     [](Script& s) {
       // A result with "#3" is stored under number and count, apart from the plain result for 34,
       // so both can exist side by side.
       s.nthResults[{34, 3}] = {1, 2};
       s.results[34] = {5};
     }},
    {"block 7 0x10 0x27",
     [](Script& s) {
       s.blocks[7] = {0x10, 0x27};
     }},
    {"on 0x1C no-echo",
     [](Script& s) {
       // Without "#" the count is stored as 0. That is why "#0" is among the refused lines below.
       s.faults.push_back({{0x1C, 0}, FaultKind::kNoEcho, 0, {}});
     }},
    {"on 0x05#3 partial-header 2",
     [](Script& s) {
       s.faults.push_back({{0x05, 3}, FaultKind::kPartialHeader, 2, {}});
     }},
    {"on data#12 wrong-echo 0x7F",
     [](Script& s) {
       // "data" is stored as -1, which no command byte from 0 to 255 can equal.
       s.faults.push_back({{-1, 12}, FaultKind::kWrongEcho, 0x7F, {}});
     }},
    {"on 0x64 garbage 1 2\non 0x64 extra 3",
     [](Script& s) {
       // Garbage and extra bytes fill the list at the end, while the other faults use the single
       // number before it. Several faults for one command are all kept, in script order.
       s.faults.push_back({{0x64, 0}, FaultKind::kGarbage, 0, {1, 2}});
       s.faults.push_back({{0x64, 0}, FaultKind::kExtra, 0, {3}});
     }},
    {"on 0x04 late-echo 30\non 0x04 missing 2\non 0x04#2 unplug 0",
     [](Script& s) {
       s.faults.push_back({{0x04, 0}, FaultKind::kLateEcho, 30, {}});
       s.faults.push_back({{0x04, 0}, FaultKind::kMissing, 2, {}});
       s.faults.push_back({{0x04, 2}, FaultKind::kUnplug, 0, {}});
     }},
    {"on 0x1C lines cts=0 rlsd=0 ring=1",
     [](Script& s) {
       // The fault stores one complete line state: with cts and rlsd switched off, only the ring
       // bit is left.
       s.faults.push_back({{0x1C, 0}, FaultKind::kLines, testersim::kRing, {}});
     }},
    {"# only a comment\n\n   \n", [](Script&) {}},
};

TEST(TesterScript, EachLineSetsItsPart) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.text);
    std::string error;
    auto script = testersim::ParseScript(c.text, &error);
    ASSERT_TRUE(script.has_value()) << error;
    Script expected;
    // Starts from a default script, so a comment-only text must give exactly that.
    c.expect(expected);
    EXPECT_TRUE(*script == expected);
    // Writing and reading again must lose nothing, so a new script field also has to be covered by
    // FormatScript and by the comparison.
    auto again = testersim::ParseScript(testersim::FormatScript(*script), &error);
    ASSERT_TRUE(again.has_value()) << error;
    EXPECT_TRUE(*again == *script) << testersim::FormatScript(*script);
  }
}

TEST(TesterScript, RefusedLinesNameTheirLine) {
  // Many entries sit just past a limit: channels end at 7, measurement numbers at 127, byte values
  // at 255, and counts after "#" start at 1. Others have a missing or surplus argument, a prefix
  // without digits, or a number too large to hold.
  const char* kRefused[] = {
      "variant 4",
      "variant",
      "channel 8 length 7 type 0",
      "channel 0 length 65535 type 0",  // a block of 65536 bytes is more than a tester has
      "channel 0 length 7",
      "channel 0 size 7 type 0",
      "baud 0",
      "baud fast",
      "idle 0",
      "status 256",
      "status -1",
      "status 0x",
      "busy 99999999999999999999",
      "unknown maybe",
      "stuck forever",
      "device-error now",
      "lines cts",
      "lines cts=2",
      "lines",
      "result 128 1",
      "result 1 256",
      "result 1#0 1",
      "result 128#2 1",
      "result 1# 1",
      "result",
      "block 8 1",
      "block 1 256",
      "block",
      "on 0x1C",
      "on 0x1C#0 no-echo",
      "on 0x100 no-echo",
      "on 0x1C no-echo 3",
      "on 0x1C wrong-echo",
      "on 0x1C garbage",
      "on 0x05 partial-header 4",
      "on 0x1C explode",
      "what",
  };
  for (const char* line : kRefused) {
    SCOPED_TRACE(line);
    std::string error;
    // The valid line and the blank one put the bad line third, which shows that blank lines are
    // counted too.
    EXPECT_FALSE(testersim::ParseScript(std::string("busy 1\n\n") + line + "\n", &error));
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // prefix.
    EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
  }
}

TEST(TesterScript, TheDemoScriptReadsAndReadsBack) {
  // Binary mode passes the line ends on unchanged, so the parser sees any carriage returns in the
  // file.
  std::ifstream in(std::string(SERANTO_INSTALL_DIR) + "/TESTER/DEMO.SIM", std::ios::binary);
  // The extra parentheses keep this from being parsed as the declaration of a function.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  auto script = testersim::ParseScript(text, &error);
  ASSERT_TRUE(script.has_value()) << error;
  EXPECT_EQ(script->variant, 3);
  EXPECT_EQ(script->channels[0].type, 0x24);
  // One result per measurement number of the demo program.
  EXPECT_EQ(script->results.size(), 2u);
  // Uses count, because indexing would insert a missing entry and hide the failure.
  EXPECT_EQ(script->results.count(33), 1u);
  EXPECT_EQ(script->results.count(34), 1u);
  auto again = testersim::ParseScript(testersim::FormatScript(*script), &error);
  ASSERT_TRUE(again.has_value()) << error;
  EXPECT_TRUE(*again == *script);
}

TEST(TesterScript, PresetsOfTheTwoVariants) {
  struct Case {
    int variant;
    std::uint16_t types[3];  // channels 0, 1, 6
  };
  for (const Case& c : {Case{2, {0x25, 0x5A, 0x5E}}, Case{3, {0x24, 0xB2, 0xB8}}}) {
    // The types depend on the variant, but both variants share the lengths checked below. A length
    // is one less than the number of bytes: 7 stands for 8 bytes and 11 for 12.
    auto channels = Script::Preset(c.variant);
    EXPECT_EQ(channels[0].type, c.types[0]);
    EXPECT_EQ(channels[1].type, c.types[1]);
    EXPECT_EQ(channels[6].type, c.types[2]);
    EXPECT_EQ(channels[1].length, 11) << "a configuration byte and 11 zeros";
    EXPECT_EQ(channels[6].length, 7) << "8 raw result bytes";
  }
}

}  // namespace
