// Each fault the script injects, seen on the program's side as the port reports it.
#include "tester_fixture.h"

#include <chrono>
#include <thread>

namespace {

using testlink::kNoAnswer;
using testlink::kOk;
using testlink::kWrongEcho;

// One row of the fault table. The check is a plain function pointer, so its lambda cannot capture
// and gets all it needs through the arguments.
struct FaultCase {
  const char* what;
  const char* script;  // lines after the common ones
  // Runs the exchange; checks what the program sees.
  void (*check)(testlink::Link& link, SimulatedTester& tester);
};

// A trigger such as 0x1C#2 counts occurrences: the second 0x1C sets it off, the first and third do
// not.
const FaultCase kFaults[] = {
    {"no echo", "on 0x1C no-echo",
     [](testlink::Link& link, SimulatedTester&) { EXPECT_EQ(link.Echo(0x1C), kNoAnswer); }},
    {"no echo the second time only", "on 0x1C#2 no-echo",
     [](testlink::Link& link, SimulatedTester&) {
       EXPECT_EQ(link.Echo(0x1C), kOk);
       EXPECT_EQ(link.Echo(0x1C), kNoAnswer);
       EXPECT_EQ(link.Echo(0x1C), kOk);
     }},
    {"wrong echo", "on 0x1C wrong-echo 0x55",
     [](testlink::Link& link, SimulatedTester&) { EXPECT_EQ(link.Echo(0x1C), kWrongEcho); }},
    {"wrong echo of a data byte", "on data#2 wrong-echo 0x00",
     [](testlink::Link& link, SimulatedTester&) {
       int result = -1;
       // The second data byte returns as 0x00. Echo skips it and reads on until its attempts run
       // out, which makes this a wrong echo and not silence; one byte was echoed by then.
       EXPECT_EQ(link.Write(0x94, std::vector<std::uint8_t>(12, 0x11), &result), 1u);
       EXPECT_EQ(result, kWrongEcho);
     }},
    {"late echo", "on 0x1C late-echo 1500",
     [](testlink::Link& link, SimulatedTester&) {
       // Ten attempts of a 20 ms read and a 20 ms pause give up after about 400 ms, well before
       // 1500.
       EXPECT_EQ(link.Echo(0x1C), kNoAnswer) << "later than the attempts wait";
       std::uint8_t late = 0;
       DWORD n = 0;
       // One read now waits up to 5 seconds for a first byte and returns as soon as it comes. The
       // setting stays on the port until the link closes.
       COMMTIMEOUTS t{MAXDWORD, MAXDWORD, 5000, 0, 0};
       SetCommTimeouts(link.Handle(), &t);
       EXPECT_TRUE(ReadFile(link.Handle(), &late, 1, &n, nullptr));
       EXPECT_EQ(n, 1u);
       EXPECT_EQ(late, 0x1C) << "it comes after all";
     }},
    {"garbage before the echo", "on 0x1C garbage 0x7F 0x7E",
     [](testlink::Link& link, SimulatedTester&) {
       int skipped = 0;
       // Echo reads 0x7F and 0x7E, counts both, and then meets 0x1C.
       EXPECT_EQ(link.Echo(0x1C, &skipped), kOk);
       EXPECT_EQ(skipped, 2);
     }},
    {"missing block bytes", "on 0x64 missing 3",
     [](testlink::Link& link, SimulatedTester&) {
       int result = -1;
       // 8 less 3 leaves 5. Read ends when ReadByte runs out of attempts, and the result stays kOk
       // because it tells of the command's echo alone.
       EXPECT_EQ(link.Read(0x64, 8, &result).size(), 5u);
     }},
    {"extra block bytes", "on 0x64 extra 0xAA 0xBB",
     [](testlink::Link& link, SimulatedTester&) {
       int result = -1;
       // Read stops at the count it was given, so 0xAA and 0xBB stay in the port's queue.
       EXPECT_EQ(link.Read(0x64, 8, &result).size(), 8u);
       std::uint8_t b = 0;
       ASSERT_TRUE(link.ReadByte(&b));
       EXPECT_EQ(b, 0xAA) << "left waiting for the next read";
     }},
    {"a partial header", "on 0x05 partial-header 2",
     [](testlink::Link& link, SimulatedTester&) {
       int result = -1;
       // What arrives is the length field, 7 in low-high order; the two type bytes are cut off.
       EXPECT_EQ(link.Read(0x05, 4, &result), (std::vector<std::uint8_t>{7, 0}));
       EXPECT_EQ(result, kOk);
     }},
    {"modem lines off", "on 0x1C lines cts=0 rlsd=0",
     [](testlink::Link& link, SimulatedTester&) {
       EXPECT_EQ(link.ModemStatus(), static_cast<DWORD>(MS_CTS_ON | MS_RLSD_ON));
       EXPECT_EQ(link.Echo(0x1C), kOk);
       // DSR and ring were off before, so dropping CTS and RLSD leaves no bit set.
       EXPECT_EQ(link.ModemStatus(), 0u);
     }},
    {"modem lines from the start", "lines cts=1 dsr=1 ring=1 rlsd=0",
     [](testlink::Link& link, SimulatedTester&) {
       EXPECT_EQ(link.ModemStatus(), static_cast<DWORD>(MS_CTS_ON | MS_DSR_ON | MS_RING_ON));
     }},
    {"unknown bytes ignored", "unknown ignore",
     [](testlink::Link& link, SimulatedTester&) {
       // Without this script line the tester echoes 0x33 like any byte that is no command.
       EXPECT_EQ(link.Echo(0x33), kNoAnswer);
       EXPECT_EQ(link.Echo(0x1C), kOk);
     }},
};

class TesterFaults : public ::testing::TestWithParam<Transport> {};

TEST_P(TesterFaults, EachFaultAsTheProgramSeesIt) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.what);
    // Declared before the link, so at the end of each row the port closes first and COM9 is free
    // for the next row.
    SimulatedTester tester;
    ASSERT_TRUE(tester.Start(std::string("baud 115200\n") + c.script + "\n", GetParam()));
    testlink::Link link("COM9");
    ASSERT_TRUE(link.IsOpen()) << link.OpenError();
    c.check(link, tester);
  }
}

// The device goes while the program waits for a block: the read fails as a removed port,
// opening fails while it is away, and once it is back the port opens and works again.
TEST_P(TesterFaults, UnplugDuringAReadAndRePlug) {
  SimulatedTester tester;
  ASSERT_TRUE(tester.Start("baud 115200\non 0x04#2 unplug 300\n", GetParam()));
  // Held by pointer so that the dead handle can be closed in mid-test, before the port is opened
  // again.
  auto link = std::make_unique<testlink::Link>("COM9");
  ASSERT_TRUE(link->IsOpen());
  int result = -1;
  EXPECT_EQ(link->Read(0x04, 8, &result).size(), 8u);
  EXPECT_EQ(link->Read(0x04, 8, &result).size(), 0u);
  // ReadByte gives up at the first failed ReadFile, and Echo reports that just like silence;
  // LastError is what tells a removed port from a quiet one.
  EXPECT_EQ(result, kNoAnswer);
  EXPECT_EQ(link->LastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  DWORD errors = 0;
  // Cleared so that the code checked below can only come from ClearCommError.
  SetLastError(0);
  EXPECT_FALSE(ClearCommError(link->Handle(), &errors, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_COMMAND));
  link.reset();

  // Each temporary is an opening of its own, and both must fall within the time the device is
  // away.
  EXPECT_FALSE(testlink::Link("COM9").IsOpen());
  EXPECT_EQ(testlink::Link("COM9").OpenError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Waits at most 5 seconds, 500 rounds of 10 ms, and stops early once the event is in the
  // transcript.
  for (int i = 0; i < 500 && !tester.HasEvent("re-plugged"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(tester.HasEvent("re-plugged"));
  testlink::Link again("COM9");
  ASSERT_TRUE(again.IsOpen()) << again.OpenError();
  EXPECT_EQ(again.Echo(0x1C), kOk);
}

INSTANTIATE_TEST_SUITE_P(Transports, TesterFaults,
                         ::testing::Values(Transport::kInProcess, Transport::kPty), TransportName);

}  // namespace
