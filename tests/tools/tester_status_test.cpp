// The status register: how its bits change after each command and each status read, and
// the result block of a measuring point.
#include "tester_fixture.h"

namespace {

// A step: the program writes a command (the register block with it first), or reads the
// status and expects a byte.
struct Step {
  enum { kCommand, kStatus } kind;
  std::uint8_t byte;
};

struct StatusCase {
  const char* what;
  const char* script;
  std::vector<Step> steps;
};

Step Command(std::uint8_t c) {
  return {Step::kCommand, c};
}
Step Status(std::uint8_t s) {
  return {Step::kStatus, s};
}

const StatusCase kCases[] = {
    {"at rest", "", {Status(0x00), Status(0x00)}},
    {"rest bits of the script", "status 0x10", {Status(0x10)}},
    {"not ready after 0x20",
     "not-ready 2",
     {Command(0x20), Status(0x20), Status(0x20), Status(0x00)}},
    {"not ready from the start until the reads are used up",
     "ready-after 2",
     {Status(0x20), Status(0x20), Status(0x00)}},
    {"a command ends the start's not-ready", "ready-after 5", {Command(0x00), Status(0x00)}},
    {"busy after a start",
     "busy 3",
     {Command(0x85), Status(0x80), Status(0x80), Status(0x80), Status(0x00)}},
    {"start command 0x80 alone", "busy 1", {Command(0x80), Status(0x80), Status(0x00)}},
    {"busy 0: done at once", "busy 0", {Command(0x81), Status(0x00)}},
    {"0 clears busy and not ready",
     "busy 5\nnot-ready 5",
     {Command(0x20), Status(0x20), Command(0x81), Status(0xA0), Command(0x00), Status(0x00)}},
    {"device error with a measurement",
     "busy 1\ndevice-error",
     {Status(0x00), Command(0x81), Status(0xC0), Status(0x40), Command(0x00), Status(0x00)}},
    {"stuck busy",
     "busy 1\nstuck busy",
     {Status(0x80), Command(0x81), Status(0x80), Status(0x80), Command(0x00), Status(0x80)}},
    {"stuck not ready",
     "stuck not-ready",
     {Status(0x20), Command(0x20), Status(0x20), Command(0x00), Status(0x20)}},
    {"start and tester flag after rest reads",
     "start-after 2\nflag-after 3",
     {Status(0x00), Status(0x01), Status(0x05), Status(0x05), Command(0x00), Status(0x00),
      Status(0x01)}},
    {"no start while busy",
     "busy 2\nstart-after 1",
     {Command(0x81), Status(0x80), Status(0x80), Status(0x01)}},
};

class TesterStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(TesterStatus, BitsAfterEachCommandAndRead) {
  const StatusCase& c = GetParam();
  SimulatedTester tester;
  ASSERT_TRUE(tester.Start(std::string("baud 115200\n") + c.script + "\n", Transport::kInProcess));
  // No case here waits for silence: a loaded machine gets all the time it needs.
  testlink::Link link("COM9", CBR_4800, 20, 100);
  ASSERT_TRUE(link.IsOpen());
  int i = 0;
  for (const Step& step : c.steps) {
    SCOPED_TRACE("step " + std::to_string(i++));
    int result = -1;
    if (step.kind == Step::kCommand) {
      std::vector<std::uint8_t> block(8, 0);
      block[0] = step.byte;
      EXPECT_EQ(link.Write(0x84, block, &result), 8u);
    } else {
      std::vector<std::uint8_t> block = link.Read(0x04, 8, &result);
      ASSERT_EQ(block.size(), 8u);
      EXPECT_EQ(block[0], step.byte);
    }
    EXPECT_EQ(result, testlink::kOk);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TesterStatus, ::testing::ValuesIn(kCases));

TEST(TesterResults, TheScriptedBytesOfEachPointOnceTheMeasurementIsDone) {
  SimulatedTester tester;
  ASSERT_TRUE(
      tester.Start("baud 115200\nbusy 1\n"
                   "result 5 1 2 3 4 5 6 7 8 9 10\n"  // cut to the block
                   "result 0x7F 0xEE\n"               // padded with zeros
                   "result default 0xDD 0xDD\n",
                   Transport::kInProcess));
  // No case here waits for silence: a loaded machine gets all the time it needs.
  testlink::Link link("COM9", CBR_4800, 20, 100);
  ASSERT_TRUE(link.IsOpen());
  struct Point {
    std::uint8_t command;
    std::vector<std::uint8_t> result;
  };
  const Point points[] = {
      {0x85, {1, 2, 3, 4, 5, 6, 7, 8}},
      {0xFF, {0xEE, 0, 0, 0, 0, 0, 0, 0}},
      {0x86, {0xDD, 0xDD, 0, 0, 0, 0, 0, 0}},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(static_cast<int>(p.command));
    int result = -1;
    std::vector<std::uint8_t> command(8, 0);
    command[0] = p.command;
    link.Write(0x84, command, &result);
    EXPECT_EQ(link.Read(0x04, 8, &result)[0], 0x80);
    EXPECT_EQ(link.Read(0x04, 8, &result)[0], 0x00);
    EXPECT_EQ(link.Read(0x64, 8, &result), p.result);
  }
}

}  // namespace
