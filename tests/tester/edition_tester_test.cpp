// The edition's tester against the simulated one, byte for byte: link up and the detection of
// both variants, a tester point through the runner, the simple machine's kinds, and each
// injected fault as the status code it turns into.
#include "link_fixture.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Kel_BLC.h"
#include "tester/Kel_FRM_SEAM.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_MS_Z81.h"
#include "testprog/Kel_PRG.h"
#include "tests/base/recording_message_sink.h"
#include "tests/model/install_cfg.h"
#include "tests/testprog/demo_set.h"

namespace {

// Runs the tester link, the hardware layer and the point runner against a scripted simulator and
// compares the bytes on the line, the codes returned and the states reached. A case starts the
// simulator, lets Connect detect the variant, gives a runner its point with SetCurrent, calls
// PrepareRequest and then calls Run through RunPoint until the point ends. TakeWire empties the
// transcript, so a comparison covers only the traffic since the one before. The Runner cases need
// no line: ScriptedRunner replaces the hardware steps and RecordingHost notes the calls made to
// the host. Two cases run points on a worker thread while the main thread reads the same objects.
Wire HeaderOf(int n, int length, int type) {
  Wire w;
  // The request byte carries the channel in its upper half: channel 1 is asked with 0x15, channel
  // 6 with 0x65.
  Echoed(&w, {n * 16 + 5});
  // Both words go low byte first: length 11 and type 0xB2 arrive as 0B 00 B2 00.
  Sent(&w, {length & 0xFF, length >> 8, type & 0xFF, type >> 8});
  return w;
}

// The tester on COM9 in process; replaced whole to stand for another device on the port.
class EditionTester : public ::testing::Test {
 protected:
  void Start(const std::string& script) {
    // The old simulator must give up the port before the new one is built; assigning alone would
    // construct the second while the first still exists.
    tester_.reset();
    tester_ = std::make_unique<SimulatedTester>();
    ASSERT_TRUE(tester_->Start(script, transport_));
    com_.SetSettings(TestSettings());
  }
  // Started, connected and detected; the wire cleared.
  void Up(const std::string& script) {
    Start(script);
    ASSERT_TRUE(hw_.Connect(1));
    // Removes the link-up and detection bytes, so the cases compare only their own traffic.
    TakeWire();
  }
  Wire TakeWire() {
    // Copied before the transcript is cleared, since the caller gets what was there until now.
    Wire bytes = tester_->Bytes();
    (*tester_)->ClearTranscript();
    return bytes;
  }

  // A derived fixture may change this in its constructor; Start reads it only later, in the test
  // body.
  Transport transport_ = Transport::kInProcess;
  std::unique_ptr<SimulatedTester> tester_;
  // Declared before hw_, which keeps its address: members are built in this order and destroyed in
  // reverse, so the port object outlives its user.
  Kel_COM_Z81 com_;
  Kel_HW_Z81 hw_{&com_};
};

struct Detection {
  const char* name;
  const char* script;
  // Set before connecting. Where detection must switch the mode it is the opposite of the expected
  // one, otherwise the same, so both a change and an unwanted change show up.
  std::int16_t handshakeBefore;
  // The answer of a later DetectVariant(0), and the detected flag right after Connect.
  bool result, detected;
  // Variant 0 means that the row does not check the variant.
  std::int16_t variant, handshake;
  // The traffic expected after the synchronisation, up to and including the header at which
  // detection stops.
  Wire headers;
};

// Detection needs channels 0, 1 and 6 to name the same variant. A known type that belongs to the
// other variant still lets all three headers be read and leaves the handshake off. An unknown type
// on channel 0 or 6, or a header that does not arrive, leaves the handshake as it was.
const Detection kDetections[] = {
    {"variant 3: the three channels agree, measurement commands on", "variant 3", 0, true, true, 3,
     1, HeaderOf(0, 7, 0x24) + HeaderOf(1, 11, 0xB2) + HeaderOf(6, 7, 0xB8)},
    {"variant 2: the three channels agree, handshake off", "variant 2", 1, true, true, 2, 0,
     HeaderOf(0, 7, 0x25) + HeaderOf(1, 11, 0x5A) + HeaderOf(6, 7, 0x5E)},
    {"channel 6 of variant 2 on a variant 3 register", "variant 3\nchannel 6 length 7 type 0x5E", 1,
     false, false, 3, 0, HeaderOf(0, 7, 0x24) + HeaderOf(1, 11, 0xB2) + HeaderOf(6, 7, 0x5E)},
    {"channel 1 of variant 2 on a variant 3 register", "variant 3\nchannel 1 length 11 type 0x5A",
     1, false, false, 3, 0, HeaderOf(0, 7, 0x24) + HeaderOf(1, 11, 0x5A) + HeaderOf(6, 7, 0xB8)},
    {"an unknown register type ends at channel 0, handshake as it was",
     "variant 3\nchannel 0 length 7 type 0x99", 1, false, false, 0, 1, HeaderOf(0, 7, 0x99)},
    {"an unknown channel 6 type, handshake as it was", "variant 2\nchannel 6 length 7 type 0x11", 1,
     false, false, 2, 1, HeaderOf(0, 7, 0x25) + HeaderOf(1, 11, 0x5A) + HeaderOf(6, 7, 0x11)},
    {"a configuration header that does not come: not detected", "variant 3\non 0x15 no-echo", 1,
     false, false, 3, 1, HeaderOf(0, 7, 0x24) + Wire{In(0x15)}},
    {"a register header that does not come",
     "variant 3\non 0x05 no-echo",
     1,
     false,
     false,
     0,
     1,
     {In(0x05)}},
};

TEST_F(EditionTester, LinkUpDetectsTheVariantFromThreeHeaders) {
  for (const Detection& d : kDetections) {
    SCOPED_TRACE(d.name);
    Start(d.script);
    com_.SetHandshakeMode(d.handshakeBefore);
    // Connecting succeeds in every row: a failed detection does not count as a failed link.
    ASSERT_TRUE(hw_.Connect(1));
    EXPECT_EQ(hw_.Detected(), d.detected);
    EXPECT_EQ(hw_.Variant() == d.variant || d.variant == 0, true);
    EXPECT_EQ(com_.HandshakeMode(), d.handshake);
    // Taken before DetectVariant is called again, because that call may put bytes of its own on
    // the line.
    EXPECT_EQ(TakeWire(), kSync + d.headers);
    EXPECT_EQ(hw_.DetectVariant(0), d.result);
    TakeWire();
  }
}

TEST_F(EditionTester, ADetectedTesterIsNotAskedAgainUntilThePortIsReopened) {
  Up("variant 3");
  // With a detected tester even the forced call must answer from what is held, without traffic.
  EXPECT_TRUE(hw_.DetectVariant(1));
  EXPECT_TRUE(TakeWire().empty());
  // Without force the held headers are compared again, still off the line.
  EXPECT_TRUE(hw_.DetectVariant(0));
  EXPECT_TRUE(TakeWire().empty());

  // Another tester on the same port: the reopened link reads its headers and the hardware
  // takes its variant.
  Start("variant 2");
  ASSERT_TRUE(hw_.Connect(1));
  EXPECT_EQ(TakeWire(),
            kSync + HeaderOf(0, 7, 0x25) + HeaderOf(1, 11, 0x5A) + HeaderOf(6, 7, 0x5E));
  EXPECT_TRUE(hw_.Detected());
  EXPECT_EQ(hw_.Variant(), 2);
  // The mode follows the new variant: variant 3 had switched it on, variant 2 switches it off.
  EXPECT_EQ(com_.HandshakeMode(), 0);
}

TEST_F(EditionTester, NoLinkNoDetection) {
  // The simulator withholds the echo of 0x1C, so the link does not come up and detection has
  // nothing to work with.
  Start("variant 3\non 0x1C no-echo");
  EXPECT_FALSE(hw_.Connect(1));
  EXPECT_FALSE(hw_.Detected());
}

// A point of the demo program at POS_A, with the demo station's definitions.
struct DemoPointFixture {
  // Must stay in front of the point, which is made from it and would otherwise be built from an
  // unconstructed program.
  DemoProgram demo;
  std::unique_ptr<Kel_PZE_MS> point = MakePoint(demo, 2, 3, 1);
};

// Runs the point until the runner answers something other than "call again", at most
// `calls` times; the codes in order, repeats of "call again" folded.
std::vector<int> RunPoint(Kel_MS& runner, int calls) {
  std::vector<int> codes;
  for (int i = 0; i < calls; ++i) {
    const int r = runner.Run();
    // Only neighbouring repeats are folded, so alternating ST_REPEAT and ST_CONTINUE stay visible
    // one by one.
    if (codes.empty() || codes.back() != r) {
      codes.push_back(r);
    }
    // When the calls run out first, the last code is still one of these two; the cases with a
    // stuck tester rely on that. With `calls` at 0 the list is empty, so callers that take back()
    // must pass at least 1.
    if (r != ST_CONTINUE && r != ST_REPEAT) {
      break;
    }
  }
  return codes;
}

// The same point over a pseudo terminal as well.
class EditionTesterWire : public EditionTester, public ::testing::WithParamInterface<Transport> {
 protected:
  // gtest makes the parameter available during construction, so the transport is settled before
  // the test body starts the simulator.
  EditionTesterWire() { transport_ = GetParam(); }
};

TEST_P(EditionTesterWire, ATesterPointRunsItsTelegramsInOrder) {
  // "not-ready 1" appears below as one 0x20 answer after the configuration command, "busy 2" as
  // two 0x80 answers. "result 33" holds the bytes for measurement 33, whose trigger is 0x80 | 33 =
  // 0xA1.
  Up("variant 3\nnot-ready 1\nbusy 2\nresult 33 1 2 3 4 5 6 7 8\n");
  DemoPointFixture f;
  // Two different bytes, so that the expected block, which starts with 0x34, shows that the low
  // one is sent.
  f.demo.Position(1)->output[0] = 0x1234;
  Kel_MS_Z81 runner(&hw_);
  runner.SetCurrent(nullptr, f.point.get());
  // Comes after SetCurrent and before the first Run, because it prepares the request for the
  // current point.
  ASSERT_EQ(runner.PrepareRequest(), ST_DONE);
  const std::vector<int> codes = RunPoint(runner, 100);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), ST_END);
  EXPECT_EQ(runner.State(), ST_END);
  // Ready poll, configuration with the low byte of output word 1, its command, the wait
  // until it is taken, the trigger with the measurement number, the busy poll, the result.
  const Wire expected = BlockRead(0, Block(0, 8)) +
                        BlockWrite(1, {0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                        BlockWrite(0, Block(0x20, 8)) + BlockRead(0, Block(0x20, 8)) +
                        BlockRead(0, Block(0, 8)) + BlockWrite(0, Block(0x80 | 33, 8)) +
                        BlockRead(0, Block(0x80, 8)) + BlockRead(0, Block(0x80, 8)) +
                        BlockRead(0, Block(0, 8)) + BlockRead(6, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(TakeWire(), expected);
  // The result bytes must land in the raw block in the order they were sent.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(f.point->raw.Byte(i), i + 1) << i;
  }
  // Only the low three bits are compared; whatever else the state carries is ignored.
  EXPECT_EQ(f.point->state & 7, Kel_PZE_MS::kEvaluated);
}

INSTANTIATE_TEST_SUITE_P(Transports, EditionTesterWire,
                         ::testing::Values(Transport::kInProcess, Transport::kPty), TransportName);

TEST_F(EditionTester, TheDemoProgramMeasuresGoodOnTheDemoTester) {
  std::ifstream in(std::string(SERANTO_INSTALL_DIR) + "/TESTER/DEMO.SIM", std::ios::binary);
  const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Up(script);
  EXPECT_EQ(hw_.Variant(), 3);
  DemoProgram demo;
  Kel_PRG prg;
  // The program's lists are linked to the demo station's definitions before the set is filled and
  // the points are derived from it.
  prg.LinkLists(&demo.dhw);
  FillDemoSet(prg.program, demo);
  // Group 0 gives the start step no waiting time, so the run does not stop there.
  prg.program.steps.RowAt(0)->SetGroup(0);
  ASSERT_TRUE(prg.BuildDerived());
  // Asked before the run, as it refuses measurement numbers that cannot be triggered.
  ASSERT_TRUE(hw_.CheckMvNumbers(prg.points));
  Kel_MS_Z81 runner(&hw_);
  prg.points.ResetRun();
  int measured = 0;
  while (runner.SelectNext(&prg.points)) {
    ASSERT_EQ(runner.PrepareRequest(), ST_DONE);
    const int last = RunPoint(runner, 1000).back();
    // Steps that only wait or show something end on other codes, so only points with a measurement
    // are counted and judged.
    if (runner.Request().measure != 0) {
      ++measured;
      EXPECT_EQ(last, ST_END);
      EXPECT_TRUE(runner.Current()->IsGood()) << runner.Current()->GetNumber();
    }
    // Called before the next selection, so that the point just run becomes the previous one.
    runner.KeepPrevious();
  }
  EXPECT_EQ(measured, 6);
}

TEST_F(EditionTester, ThreadWorkerMeasuresWhileTheInterfaceReadsHardwareAndRunner) {
  Up("variant 3\nbusy 1\nresult default 0xE0 0x2E 0xE8 0x03 0x40 0xF6 0x02 0x00\n");
  DemoProgram demo;
  Kel_PRG prg;
  prg.LinkLists(&demo.dhw);
  FillDemoSet(prg.program, demo);
  prg.program.steps.RowAt(0)->SetGroup(0);
  ASSERT_TRUE(prg.BuildDerived());
  Kel_MS_Z81 runner(&hw_);
  std::atomic<bool> done{false};
  int ended = 0;
  // Captures by reference; the join below is what keeps the locals alive for as long as the worker
  // uses them.
  std::thread worker([&] {
    for (int piece = 0; piece < 3; ++piece) {
      // Points and runner are both reset for each piece, otherwise the next pass would not start
      // again at the first point.
      prg.points.ResetRun();
      runner.Reset();
      while (runner.SelectNext(&prg.points)) {
        runner.PrepareRequest();
        ended += RunPoint(runner, 1000).back() == ST_END ? 1 : 0;
        runner.KeepPrevious();
      }
    }
    // Set last, so the main thread keeps reading until all pieces have been run.
    done.store(true);
  });
  int seen = 0;
  // Reads at least once, even if the worker has already finished.
  do {
    // The sum itself is not checked. It gives the reads a use, and its lowest bit feeds
    // SetServiceMode with 0 or 1 while the worker is measuring.
    seen += runner.State() + hw_.Variant() + (hw_.Detected() ? 1 : 0) + com_.HandshakeMode() +
            com_.Register().status;
    hw_.SetServiceMode(static_cast<std::uint8_t>(seen & 1));
    std::this_thread::yield();
  } while (!done.load());
  worker.join();
  // `ended` is a plain int: the worker writes it and it is read only after the join. Three pieces
  // with six measured points each give 18.
  EXPECT_EQ(ended, 3 * 6);
}

TEST_F(EditionTester, AShortResultBlockLeavesTheRestOfTheRawBlockZero) {
  // A length of 3 stands for four bytes, just as the usual 7 stands for eight.
  Up("variant 3\nchannel 6 length 3 type 0xB8\nbusy 0\nresult 33 9 8 7 6\n");
  DemoPointFixture f;
  // Filled with 0xEE first, so the zeros at the end prove that the unused part is cleared and not
  // merely left alone.
  f.point->raw.FromBytes(std::vector<std::uint8_t>(8, 0xEE).data());
  // Triggers measurement 33 by hand, since no runner takes part here.
  ASSERT_TRUE(com_.SendCommand(0x80 | 33));
  EXPECT_EQ(hw_.ReadResult(f.point.get()), ST_DONE);
  const int expected[8] = {9, 8, 7, 6, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(f.point->raw.Byte(i), expected[i]) << i;
  }
  EXPECT_EQ(hw_.ReadResult(nullptr), ST_NOT_HANDLED);
}

// A fault of the tester and the code the runner gives it, with the state it stays in.
struct Fault {
  const char* name;
  const char* script;
  // Changes the demo data before the point is prepared; empty when the script alone causes the
  // fault.
  std::function<void(DemoPointFixture&)> setup;
  // The limit for RunPoint. In the stuck cases it is what ends the loop, and ST_CONTINUE is then
  // the expected last code.
  int calls;
  int code;
  // Where the runner must stand afterwards; a point that has ended has ST_END as its state.
  std::int16_t state;
};

// Measurement numbers run from 1 to 127, because the trigger is 0x80 | number: 0x80 | 0 and 0x80 |
// 128 both give 0x80, which carries no number. The runner refuses both in state 4, before sending
// the trigger.
const Fault kFaults[] = {
    {"a tester that stays not ready keeps the point waiting in state 1", "stuck not-ready", nullptr,
     20, ST_CONTINUE, 1},
    {"a configuration the tester does not take keeps state 2", "not-ready 1000", nullptr, 20,
     ST_CONTINUE, 2},
    {"a measurement that does not end keeps state 5", "stuck busy\nready-after 0", nullptr, 40,
     ST_CONTINUE, 5},
    {"the device error bit while measuring", "device-error\nbusy 1", nullptr, 100, ST_DEVICE_ERROR,
     5},
    {"the device error bit while the configuration is taken", "status 0x40", nullptr, 100,
     ST_DEVICE_ERROR, 2},
    {"a configuration block that gets no echo", "on 0x94 no-echo", nullptr, 100, ST_LINK_ERROR, 2},
    {"a status read that gets no answer", "on 0x04 no-echo", nullptr, 100, ST_LINK_ERROR, 1},
    {"a result block that does not come", "busy 0\non 0x64 no-echo", nullptr, 100, ST_LINK_ERROR,
     6},
    {"a point without a measured-value definition is not triggered", "",
     [](DemoPointFixture& f) { f.demo.Procedure(1)->mv.Clear(); }, 100, ST_END, ST_END},
    {"measurement number 0 would be the start command", "",
     [](DemoPointFixture& f) { f.point->MvDefinition()->mvNo = 0; }, 100, ST_BAD_ARG, 4},
    {"measurement number 128 would name point 0", "",
     [](DemoPointFixture& f) { f.point->MvDefinition()->mvNo = 128; }, 100, ST_BAD_ARG, 4},
};

TEST_F(EditionTester, EachFaultBecomesItsStatusCode) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    // The variant line comes first, so that detection passes and the fault meets the point, not
    // the link-up.
    Up(std::string("variant 3\n") + fault.script);
    DemoPointFixture f;
    if (fault.setup) {
      // Has to run before PrepareRequest, so that the request is made from the changed data.
      fault.setup(f);
    }
    Kel_MS_Z81 runner(&hw_);
    runner.SetCurrent(nullptr, f.point.get());
    ASSERT_EQ(runner.PrepareRequest(), ST_DONE);
    const std::vector<int> codes = RunPoint(runner, fault.calls);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), fault.code);
    EXPECT_EQ(runner.State(), fault.state);
    // An error leaves the state where it is: the next call meets it again.
    if (fault.code == ST_DEVICE_ERROR) {
      EXPECT_EQ(runner.Run(), ST_DEVICE_ERROR);
      EXPECT_EQ(runner.State(), fault.state);
    }
  }
}

TEST_F(EditionTester, ARunIsRefusedWhileAPointCannotBeTriggered) {
  RecordingMessageSink sink;
  DemoProgram demo;
  Kel_PRG prg;
  prg.LinkLists(&demo.dhw);
  FillDemoSet(prg.program, demo);
  ASSERT_TRUE(prg.BuildDerived());
  // The untouched program passes without a message, so the refusals below come from the changed
  // number alone.
  EXPECT_TRUE(hw_.CheckMvNumbers(prg.points));
  EXPECT_TRUE(sink.messages.empty());
  for (const std::uint16_t bad : {0, 128, 300}) {
    // Empties the sink, so the record checked below belongs to this number.
    sink.Reset(1);
    // Each pass overwrites the same definition, so just one point is wrong at a time.
    prg.points.PointAt(1)->MvDefinition()->mvNo = bad;
    EXPECT_FALSE(hw_.CheckMvNumbers(prg.points));
    ASSERT_EQ(sink.Records(), std::vector<int>{Kel_HW_Z81::kMsgBadMvNo});
    // Points are named from 1, so PointAt(1) is reported as 2; for 300 the text reads "2 (300)".
    EXPECT_EQ(sink.messages[0].replacement, "2 (" + std::to_string(bad) + ")");
  }
}

// The host's calls as the simple machine makes them.
class RecordingHost : public Kel_MS_HOST {
 public:
  std::int16_t MeasureSequence(bool operatorStart, bool testerStart) override {
    calls.push_back(std::string("sequence ") + (operatorStart ? "A" : "-") +
                    (testerStart ? "T" : "-"));
    // With sequenceLeft at 2 the first call leaves 1 and answers ST_CONTINUE, the second reaches 0
    // and answers ST_END. That is why the expected lists hold each sequence call twice.
    return --sequenceLeft <= 0 ? ST_END : ST_CONTINUE;
  }
  void ShowMessageText(const Kel_BLC* text) override {
    // A block without text is recorded as an empty one, because a null pointer must not reach
    // std::string.
    calls.push_back("show " + std::string(text->Text() != nullptr ? text->Text() : ""));
  }
  void HideMessage() override { calls.push_back("hide"); }
  void SetWantedPage(std::int16_t page) override {
    calls.push_back("page " + std::to_string(page));
  }
  // Decides who may start a kind 7 step: with 2 the operator start is left out.
  std::uint8_t RunFlags() override { return runFlags; }
  void PostResult(std::int16_t code) override { calls.push_back("post " + std::to_string(code)); }
  std::int16_t CustomAnnounce() override {
    calls.push_back("announce");
    return ST_DONE;
  }
  std::int16_t CustomMeasure() override {
    calls.push_back("measure");
    return ST_DONE;
  }
  std::int16_t CustomCheck() override {
    calls.push_back("check");
    return ST_DONE;
  }
  void CustomFinish() override { calls.push_back("finish"); }

  std::vector<std::string> calls;
  std::uint8_t runFlags = 0;
  int sequenceLeft = 2;
};

struct SimpleKind {
  const char* name;
  std::int16_t kind;
  std::uint8_t runFlags;
  std::vector<std::string> calls;
  int code;
};

// Page 24 is asked for only where the operator may start; page 13 follows once the sequence has
// ended. A simple step normally finishes with ST_NOT_HANDLED, while the edition's own step ends
// with ST_END.
const SimpleKind kSimpleKinds[] = {
    {"a timed wait shows its text and hides it when the time is up",
     5,
     0,
     {"show wait here: waiting  0 s", "hide"},
     ST_NOT_HANDLED},
    {"an operator start asks for the operator page and waits for the sequence",
     6,
     0,
     {"page 24", "show wait here: press the start key", "sequence A-", "sequence A-", "page 13"},
     ST_NOT_HANDLED},
    {"operator or tester start with both allowed",
     7,
     0,
     {"page 24", "show wait here: start the piece", "sequence AT", "sequence AT", "page 13"},
     ST_NOT_HANDLED},
    {"a tester start alone keeps the page",
     7,
     2,
     {"show wait here: start the piece", "sequence -T", "sequence -T", "page 13"},
     ST_NOT_HANDLED},
    {"the edition's own step goes through the test run's four slots",
     15,
     0,
     {"announce", "measure", "check", "finish"},
     ST_END},
    {"another message kind passes without a word", 8, 0, {}, ST_NOT_HANDLED},
};

TEST_F(EditionTester, TheSimpleMachineKindsStayOffTheLine) {
  // The operator texts of the installation, in English.
  ASSERT_TRUE(StartOnInstallation(1));
  Up("variant 3");
  for (const SimpleKind& k : kSimpleKinds) {
    SCOPED_TRACE(k.name);
    DemoPointFixture f;
    Kel_PZE_DSE* step = f.demo.Step(1);
    step->SetKind(k.kind);
    // Group is the waiting time in seconds for kind 5, so 0 is shown as "waiting  0 s" and the
    // wait ends without delay.
    step->SetGroup(0);
    step->SetTextText("wait here");
    // Made after the step has been changed; the fixture's own point belongs to another step and is
    // not used here.
    auto point = MakePoint(f.demo, 1, 1, 0);
    RecordingHost host;
    host.runFlags = k.runFlags;
    Kel_MS_Z81 runner(&hw_);
    runner.SetHost(&host);
    runner.SetCurrent(nullptr, point.get());
    ASSERT_EQ(runner.PrepareRequest(), ST_DONE);
    EXPECT_EQ(runner.Request().simple, 1);
    EXPECT_EQ(RunPoint(runner, 1000).back(), k.code);
    EXPECT_EQ(host.calls, k.calls);
    // Up has emptied the transcript, so a single byte sent by one of these kinds would show here.
    EXPECT_TRUE(TakeWire().empty());
  }
}

TEST_F(EditionTester, ATimedWaitRepeatsUntilItsTimeIsUp) {
  DemoPointFixture f;
  // One second, which the sand glass must report as its duration below.
  f.demo.Step(1)->SetGroup(1);
  auto point = MakePoint(f.demo, 1, 1, 0);
  RecordingHost host;
  Kel_MS runner;
  runner.SetHost(&host);
  runner.SetCurrent(nullptr, point.get());
  ASSERT_EQ(runner.PrepareRequest(), ST_DONE);
  const std::vector<int> codes = RunPoint(runner, 1000);
  // ST_CONTINUE may come many times in a row and is folded to one entry. The closing
  // ST_NOT_HANDLED is the regular end of a timed wait, not an error.
  EXPECT_EQ(codes,
            (std::vector<int>{ST_REPEAT, ST_CONTINUE, ST_REPEAT, ST_CONTINUE, ST_NOT_HANDLED}));
  EXPECT_EQ(runner.SandGlass().Duration(), 1);
  EXPECT_EQ(host.calls.back(), "hide");
}

TEST(Runner, OperatorTextsComeFromTheInstallationsMessageFile) {
  ASSERT_TRUE(StartOnInstallation(1));
  struct Text {
    std::int16_t kind;
    const char* shown;
  };
  // The number is padded to two places, hence the two blanks in front of the 3.
  for (const Text& t : {Text{5, "NEST A: waiting  3 s"}, Text{6, "NEST A: press the start key"},
                        Text{7, "NEST A: start the piece"}}) {
    DemoProgram demo;
    Kel_PZE_DSE* step = demo.Step(1);
    step->SetKind(t.kind);
    // Only the timed wait shows the group, as its seconds; the two start kinds ignore it in their
    // text.
    step->SetGroup(3);
    step->SetTextText("NEST A");
    auto point = MakePoint(demo, 1, 1, 0);
    RecordingHost host;
    Kel_MS runner;
    runner.SetHost(&host);
    runner.SetCurrent(nullptr, point.get());
    ASSERT_EQ(runner.PrepareRequest(), ST_DONE);
    // Called directly, so only the text is checked and no waiting time passes.
    EXPECT_EQ(runner.Announce(), ST_DONE);
    EXPECT_EQ(host.calls.back(), std::string("show ") + t.shown) << t.kind;
    // A point started with its message.
    EXPECT_EQ(runner.ShowMessage(), ST_DONE);
    EXPECT_EQ(host.calls.back(), "show NEST A: measuring");
  }
}

// Preparing succeeds for kinds without a machine; only Run turns them away, and the point stays
// prepared. With no current point even the preparation is refused.
TEST(Runner, StepsWithoutAMachineAndMissingPointsAreNotHandled) {
  for (const std::int16_t kind : {0, 2, 3, 4}) {
    DemoProgram demo;
    demo.Step(1)->SetKind(kind);
    auto point = MakePoint(demo, 1, 1, 0);
    Kel_MS runner;
    runner.SetCurrent(nullptr, point.get());
    EXPECT_EQ(runner.PrepareRequest(), ST_DONE);
    EXPECT_EQ(runner.Run(), ST_NOT_HANDLED) << kind;
    EXPECT_EQ(point->state, Kel_PZE_MS::kPrepared);
  }
  Kel_MS runner;
  EXPECT_EQ(runner.PrepareRequest(), ST_NOT_HANDLED);
  EXPECT_EQ(runner.Run(), ST_NOT_HANDLED);
}

// The full machine's mapping, with a runner whose slots answer from a script.
class ScriptedRunner : public Kel_MS {
 public:
  std::int16_t PollReady() override { return Next(); }
  std::int16_t StartPoint() override { return Next(); }
  std::int16_t AfterStart() override { return Next(); }
  std::int16_t TriggerMeasurement() override { return Next(); }
  std::int16_t WaitMeasured() override { return Next(); }
  std::int16_t ReadResult() override { return Next(); }
  // Answers by itself, so evaluation neither uses up a scripted answer nor adds a state to the
  // list.
  std::int16_t EvaluatePoint() override { return ST_DONE; }
  std::int16_t Next() {
    // Noted before the answer is given, so the list holds the state in which the slot was called,
    // not the one it leads to.
    states.push_back(State());
    // An exhausted script answers ST_DONE, so a case lists answers only up to the last unusual
    // one.
    if (answers.empty()) {
      return ST_DONE;
    }
    const std::int16_t a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  std::vector<std::int16_t> answers;
  std::vector<std::int16_t> states;
};

struct Mapping {
  const char* name;
  std::vector<std::int16_t> answers;
  std::vector<std::int16_t> states;  // the state of each slot call
};

// Answers are used up in call order. In the second row the fifth one, ST_BACK, is given in state 5
// and leads to 4, after which the empty script carries the point through 5 and 6. ST_RESTART in
// state 2 leads back to 1.
const Mapping kMappings[] = {
    {"straight through", {}, {1, 2, 3, 4, 5, 6}},
    {"back goes to the trigger",
     {ST_DONE, ST_DONE, ST_DONE, ST_DONE, ST_BACK},
     {1, 2, 3, 4, 5, 4, 5, 6}},
    {"restart goes to the ready poll", {ST_DONE, ST_RESTART}, {1, 2, 1, 2, 3, 4, 5, 6}},
    {"stop ends the point", {ST_DONE, ST_STOP}, {1, 2}},
    {"continue and repeat stay", {ST_CONTINUE, ST_REPEAT, ST_DONE}, {1, 1, 1, 2, 3, 4, 5, 6}},
};

TEST(Runner, TheFullMachineMapsEachAnswerToItsNextState) {
  for (const Mapping& m : kMappings) {
    SCOPED_TRACE(m.name);
    DemoProgram demo;
    auto point = MakePoint(demo, 2, 3, 1);
    ScriptedRunner runner;
    runner.answers = m.answers;
    runner.SetCurrent(nullptr, point.get());
    ASSERT_EQ(runner.PrepareRequest(), ST_DONE);
    // Stop ends the point with the same code as a full pass, and back and restart do not reach the
    // caller as codes of their own; RunPoint would break off on them.
    EXPECT_EQ(RunPoint(runner, 100).back(), ST_END);
    EXPECT_EQ(runner.states, m.states);
  }
}

// The status-line cell of the runner's state.
class CellSeam : public Kel_FRM_SEAM {
 public:
  void SetStatusNumber(std::int16_t cell, std::int32_t value, std::int16_t width,
                       char letter) override {
    char text[16];
    // The value is right-aligned in the given width and the letter follows: cell 2, value 4, width
    // 3 and 'M' become "2:  4M".
    std::snprintf(text, sizeof text, "%*d%c", width, value, letter);
    cells.push_back(std::to_string(cell) + ":" + text);
  }
  std::vector<std::string> cells;
};

TEST(Runner, TheStateShowsInStatusCellTwo) {
  CellSeam seam;
  // The seam is global, so the earlier one is kept and put back later.
  Kel_FRM_SEAM* previous = Kel_SetFrameSeam(&seam);
  DemoProgram demo;
  auto point = MakePoint(demo, 2, 3, 1);
  ScriptedRunner runner;
  runner.SetCurrent(nullptr, point.get());
  runner.PrepareRequest();
  RunPoint(runner, 100);
  // Restored before the assertions, since a fatal one leaves the test and the global would then
  // point to a dead local object.
  Kel_SetFrameSeam(previous);
  ASSERT_GE(seam.cells.size(), 4u);
  // The fourth entry belongs to state 4, because a run without scripted answers passes through the
  // states one after the other.
  EXPECT_EQ(seam.cells[3], "2:  4M");
}

TEST(Runner, APointStartedWithItsMessageFlagPostsAndShowsTheMessage) {
  DemoProgram demo;
  auto point = MakePoint(demo, 2, 3, 1);
  point->messageFlag = 1;
  RecordingHost host;
  ScriptedRunner runner;
  runner.SetHost(&host);
  runner.SetCurrent(nullptr, point.get());
  runner.PrepareRequest();
  RunPoint(runner, 100);
  // Exactly two calls: the post comes first, then the message text.
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0], "post " + std::to_string(CMD_POINT_STARTED));
}

TEST(Runner, ThePointsOfADerivationReplacedAreNotUsedAgain) {
  DemoProgram demo;
  Kel_PRG prg;
  prg.LinkLists(&demo.dhw);
  FillDemoSet(prg.program, demo);
  ASSERT_TRUE(prg.BuildDerived());
  ScriptedRunner runner;
  ASSERT_TRUE(runner.SelectNext(&prg.points));
  ASSERT_EQ(runner.PrepareRequest(), ST_DONE);
  // Leaves the runner holding both a previous and a current point, so the check below covers both
  // pointers.
  runner.KeepPrevious();
  ASSERT_TRUE(runner.SelectNext(&prg.points));
  EXPECT_TRUE(runner.HadPoint());
  EXPECT_EQ(runner.Current(), prg.points.PointAt(1));
  ASSERT_EQ(runner.PrepareRequest(), ST_DONE);
  // The program is derived anew: the points the runner held are gone with the old list.
  ASSERT_TRUE(prg.BuildDerived());
  // The runner must notice the replaced list before it touches its point, whose memory went with
  // that list.
  EXPECT_EQ(runner.Run(), ST_NOT_HANDLED);
  EXPECT_EQ(runner.Current(), nullptr);
  EXPECT_EQ(runner.Previous(), nullptr);
  // No slot was called, so nothing was started for the vanished point.
  EXPECT_TRUE(runner.states.empty());
  // The next selection starts at the top of the new list.
  ASSERT_TRUE(runner.SelectNext(&prg.points));
  EXPECT_EQ(runner.Current(), prg.points.PointAt(0));
}

TEST(Runner, ThreadWorkerRunsPointsWhileTheInterfaceReadsTheRunner) {
  DemoProgram demo;
  Kel_PRG prg;
  prg.LinkLists(&demo.dhw);
  FillDemoSet(prg.program, demo);
  // No waiting time at the start step.
  prg.program.steps.RowAt(0)->SetGroup(0);
  ASSERT_TRUE(prg.BuildDerived());
  // Needs no port, because only its service mode is set here, from the main thread.
  Kel_HW_Z81 hw(nullptr);
  ScriptedRunner runner;
  std::atomic<bool> done{false};
  int ended = 0;
  std::thread worker([&] {
    for (int piece = 0; piece < 20; ++piece) {
      // As in the run on the simulated tester, both resets are needed for every piece to begin at
      // the first point.
      prg.points.ResetRun();
      runner.Reset();
      while (runner.SelectNext(&prg.points)) {
        runner.PrepareRequest();
        // Counts only points that end with ST_END; the simple steps end on another code and drop
        // out.
        ended += RunPoint(runner, 100).back() == ST_END ? 1 : 0;
        runner.KeepPrevious();
      }
    }
    done.store(true);
  });
  int seen = 0;
  do {
    seen += runner.State() + runner.SubState() + (runner.HadPoint() ? 1 : 0);
    hw.SetServiceMode(static_cast<std::uint8_t>(seen & 1));
    std::this_thread::yield();
  } while (!done.load());
  worker.join();
  // The six tester points of every piece ended.
  EXPECT_EQ(ended, 20 * 6);
}

}  // namespace
