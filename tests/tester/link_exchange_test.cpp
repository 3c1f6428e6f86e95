// Every exchange of the link, byte for byte against the simulated tester's transcript, in
// process and over a pty: link up, headers and blocks on every channel, the register, and
// measurement start and poll in both handshake modes.
#include "link_fixture.h"

#include <functional>

namespace {

// One row of the table below. The script extends the simulated tester's set-up, run makes its
// calls on a link that is already connected and folds their outcome into one int, and wire holds
// the bytes that must pass in both directions meanwhile. A lambda that gives -1 or a negated code
// reports that the sequence went another way than expected.
struct Exchange {
  const char* name;
  const char* script;
  std::function<int(Kel_COM_ZV0&)> run;
  int result;
  Wire wire;
};

// The block length comes from the channel's header, so the first block transfer on a channel is
// preceded by one HeaderRead, and later transfers on it are not.
const Exchange kExchanges[] = {
    {"reconnect: reopen, settings, line check, two syncs", "",
     [](Kel_COM_ZV0& c) { return c.Connect(1) ? 1 : 0; }, 1, kSync},
    {"connected again: line check and syncs only", "",
     [](Kel_COM_ZV0& c) { return c.Connect(0) ? 1 : 0; }, 1, kSync},
    {"the three header reads of a link up", "",
     [](Kel_COM_ZV0& c) {
       return c.EnsureHeader(0) && c.EnsureHeader(1) && c.EnsureHeader(6) &&
                      !c.Header(6).name.Length()
                  ? 1
                  : 0;
     },
     1, HeaderRead(0) + HeaderRead(1) + HeaderRead(6)},
    {"a held header is not read again", "",
     [](Kel_COM_ZV0& c) { return c.EnsureHeader(6) && c.EnsureHeader(6) ? 1 : 0; }, 1,
     HeaderRead(6)},
    {"a short block written is padded with zeros", "",
     [](Kel_COM_ZV0& c) {
       // Three bytes go in and the block has twelve afterwards: WriteBlock fetches the header of
       // channel 1 itself and extends the caller's block with zeros to the full length before
       // sending.
       Kel_BLC_STR b;
       b.PutChar(0x34);
       b.PutChar(0x12);
       b.PutChar(0x56);
       return c.WriteBlock(1, &b) && b.Length() == 12 ? 1 : 0;
     },
     1, HeaderRead(1) + BlockWrite(1, {0x34, 0x12, 0x56, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
    {"a block read", "result default 9 8 7\n",
     [](Kel_COM_ZV0& c) {
       Kel_BLC_STR b;
       c.EnsureHeader(0);
       // The three status reads after this command see 0x80, 0x80 and 0, so the register is at
       // rest again before the result block on channel 6 is read.
       c.SendCommand(0x81);
       c.ReadStatus();
       c.ReadStatus();
       c.ReadStatus();
       return c.ReadBlock(6, &b) && b.Length() == 8 && b.Data()[0] == 9 && b.Data()[2] == 7 ? 1 : 0;
     },
     1,
     HeaderRead(0) + BlockWrite(0, Block(0x81, 8)) + BlockRead(0, Block(0x80, 8)) +
         BlockRead(0, Block(0x80, 8)) + BlockRead(0, Block(0, 8)) + HeaderRead(6) +
         BlockRead(6, {9, 8, 7, 0, 0, 0, 0, 0})},
    {"a status read takes the register's first byte", "status 0x04\n",
     [](Kel_COM_ZV0& c) { return c.ReadStatus() ? c.Register().status : -1; }, 0x04,
     HeaderRead(0) + BlockRead(0, Block(0x04, 8))},
    {"a command is the register block with the command first", "",
     [](Kel_COM_ZV0& c) { return c.SendCommand(0x20) ? c.CurrentStatus() : -1; }, 0x20,
     HeaderRead(0) + BlockWrite(0, Block(0x20, 8))},
    {"a query with a valid idle register stays off the line", "",
     [](Kel_COM_ZV0& c) {
       // This read makes the held register valid with status 0. The query that follows is answered
       // from it, which is why the wire shows a single block read.
       c.ReadStatus();
       return c.QueryStatus(0x80, 0x40);
     },
     ST_DONE, HeaderRead(0) + BlockRead(0, Block(0, 8))},
    {"after command 0x80 a busy query reads the tester", "busy 1\n",
     [](Kel_COM_ZV0& c) {
       // Sending 0x80 leaves the held register busy, so both queries go to the line: the first
       // reads 0x80 and continues, the second reads 0 and is done.
       c.SendCommand(0x80);
       const int first = c.QueryStatus(0x80, 0);
       return first == ST_CONTINUE ? c.QueryStatus(0x80, 0) : -first;
     },
     ST_DONE,
     HeaderRead(0) + BlockWrite(0, Block(0x80, 8)) + BlockRead(0, Block(0x80, 8)) +
         BlockRead(0, Block(0, 8))},
    {"handshake 1: start reads the status, then sends 0x80", "",
     [](Kel_COM_ZV0& c) {
       c.SetHandshakeMode(1);
       return c.StartMeasurement();
     },
     ST_DONE, HeaderRead(0) + BlockRead(0, Block(0, 8)) + BlockWrite(0, Block(0x80, 8))},
    {"handshake 1: start while not ready sends nothing", "status 0x20\n",
     [](Kel_COM_ZV0& c) {
       // Status 0x20 counts as not ready. The start returns ST_CONTINUE after the status read and
       // the 0x80 command is held back, so the caller has to start again later.
       c.SetHandshakeMode(1);
       return c.StartMeasurement();
     },
     ST_CONTINUE, HeaderRead(0) + BlockRead(0, Block(0x20, 8))},
    {"handshake 1: run steps start, poll busy, end", "busy 1\n",
     [](Kel_COM_ZV0& c) {
       c.SetHandshakeMode(1);
       const int a = c.HardwareStep(1);  // start: continue, measuring
       const int b = c.HardwareStep(3);  // busy
       const int d = c.HardwareStep(3);  // done
       // Both earlier codes and the step word are checked too, so a sequence that reaches ST_DONE
       // by another path still fails.
       return a == ST_CONTINUE && b == ST_CONTINUE && c.StepWord() == 2 ? d : -1;
     },
     ST_DONE,
     HeaderRead(0) + BlockRead(0, Block(0, 8)) + BlockWrite(0, Block(0x80, 8)) +
         BlockRead(0, Block(0x80, 8)) + BlockRead(0, Block(0, 8))},
    {"handshake 1: a device error ends the poll", "device-error\n",
     [](Kel_COM_ZV0& c) {
       c.SetHandshakeMode(1);
       c.StartMeasurement();
       // The tester answers 0xC0, which is the busy value 0x80 with 0x40 added. The poll must
       // report the device error although the busy bit is set, or the caller would go on waiting.
       return c.PollMeasurement();
     },
     ST_DEVICE_ERROR,
     HeaderRead(0) + BlockRead(0, Block(0, 8)) + BlockWrite(0, Block(0x80, 8)) +
         BlockRead(0, Block(0xC0, 8))},
    {"handshake 1: step 6 on an idle register sends nothing",
     "",
     [](Kel_COM_ZV0& c) {
       c.SetHandshakeMode(1);
       // The register has not been read since the link up, and the empty wire shows that this step
       // does not even fetch the header of channel 0.
       return c.RunStep(6);
     },
     ST_END,
     {}},
    {"handshake 0: a measurement only checks the link", "",
     [](Kel_COM_ZV0& c) {
       // No handshake mode is set here. Start and poll each make one link check, hence the two
       // syncs, and both return ST_NOT_HANDLED.
       const int a = c.StartMeasurement();
       return a == ST_NOT_HANDLED ? c.PollMeasurement() : -a;
     },
     ST_NOT_HANDLED, kSync + kSync},
    {"channels above 7 are refused before anything is sent",
     "",
     [](Kel_COM_ZV0& c) {
       Kel_BLC_STR b(4);
       // The calls are joined with ||, so the next one runs only if the one before was refused;
       // the result 0 means that all three were.
       return c.ReadHeader(8) || c.ReadBlock(8, &b) || c.WriteBlock(9, &b) ? 1 : 0;
     },
     0,
     {}},
};

TEST_P(LinkTest, ExchangesMatchTheTranscriptByteForByte) {
  for (const Exchange& e : kExchanges) {
    SCOPED_TRACE(e.name);
    // Tester and link are new for each row, so held headers, the handshake mode and used-up script
    // faults cannot leak into the next one.
    SimulatedTester tester;
    ASSERT_TRUE(tester.Start(std::string("variant 3\n") + e.script, GetParam()));
    Kel_COM_ZV0 com;
    com.SetSettings(TestSettings());
    ASSERT_TRUE(com.Connect(1));
    // The bytes of the link up are dropped here, after Connect and before run; otherwise each
    // expected wire would have to begin with them.
    tester->ClearTranscript();
    EXPECT_EQ(e.run(com), e.result);
    EXPECT_EQ(tester.Bytes(), e.wire);
    EXPECT_EQ(com.LineErrors(), 0u);
  }
}

TEST_P(LinkTest, HeadersBlocksAndWritesOnEveryChannel) {
  StartAndConnect("");
  const auto headers = testersim::Script::Preset(3);
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE("channel " + std::to_string(n));
    std::uint16_t type = 0;
    std::uint16_t length = 0;
    ASSERT_TRUE(com_.ReadHeader(n));
    ASSERT_TRUE(com_.GetHeader(n, &type, &length));
    EXPECT_EQ(type, headers[n].type);
    EXPECT_EQ(length, headers[n].length);
    EXPECT_EQ(TakeWire(), HeaderRead(n));

    // The length field is one less than the number of bytes in the block: a length of 7 means 8
    // bytes.
    const int count = length + 1;
    std::vector<int> bytes(static_cast<std::size_t>(count));
    Kel_BLC_STR block(count);
    // The pattern n * 16 + i + 1 gives channel 2, byte 3 the value 36. Up to 16 bytes per block,
    // no two channels share a value, so a block that lands on the wrong channel is noticed.
    for (int i = 0; i < count; ++i) {
      // The register's first byte is a command; 0 leaves it at rest.
      bytes[static_cast<std::size_t>(i)] = n == 0 && i == 0 ? 0 : n * 16 + i + 1;
      block.PutChar(static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]));
    }
    ASSERT_TRUE(com_.WriteBlock(n, &block));
    // ReadHeader above has already stored the header, so the write puts nothing but its own
    // telegram on the wire.
    EXPECT_EQ(TakeWire(), BlockWrite(n, bytes));

    Kel_BLC_STR back;
    ASSERT_TRUE(com_.ReadBlock(n, &back));
    ASSERT_EQ(back.Length(), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(back.Data()[i], bytes[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(TakeWire(), BlockRead(n, bytes));
  }
}

// Each LinkTest case runs once per transport. The cases in link_faults_test.cpp have no
// instantiation of their own, so in the same program they depend on this one.
INSTANTIATE_TEST_SUITE_P(Transports, LinkTest,
                         ::testing::Values(Transport::kInProcess, Transport::kPty), TransportName);

}  // namespace
