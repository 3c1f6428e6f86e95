// What each injected fault turns into: the transfer error, the status code and the state the
// connect machine ends in, with the bytes on the wire.
#include "base/recording_message_sink.h"
#include "link_fixture.h"

#include <functional>
#include <optional>
#include <thread>

namespace {

// One injected fault and where it leaves the link. With connectFirst the link is brought up before
// run and those bytes are dropped; without it, run does the connecting and the wire starts at the
// first sync byte. A row without a wire leaves the traffic unchecked.
struct Fault {
  const char* name;
  const char* script;
  bool connectFirst;
  std::function<int(Kel_COM_ZV0&)> run;
  int result;
  std::int16_t transferError;
  std::uint8_t connectState;
  std::optional<Wire> wire = std::nullopt;  // checked when given
};

// Joins n copies of w in order; n = 0 gives an empty wire.
Wire Repeat(const Wire& w, int n) {
  Wire all;
  for (int i = 0; i < n; ++i) {
    all = all + w;
  }
  return all;
}

int Connected(Kel_COM_ZV0& c) {
  return c.Connect(1) ? 1 : 0;
}

// After a fresh connect no register is held, so this query must read the tester and runs into the
// faults set on 0x04.
int StatusQuery(Kel_COM_ZV0& c) {
  return c.QueryStatus(0x80, 1);
}

// The scripts hook onto command bytes, with the channel in the high digit: 0x04 and 0x64 read the
// blocks of channels 0 and 6, 0x05 and 0x65 their headers, and 0x84 writes the block of channel 0.
// The connect state ends at 3 when the line check fails, 4 when the sync fails, 5 when the link
// stays up and 0 when a write was refused.
const Fault kFaults[] = {
    {"a silent line fails the sync at the fourth byte", "on 0x1C no-echo\n", false, Connected, 0,
     COM_NO_ANSWER, 4, Repeat({In(0x1C)}, 4)},
    {"a wrong echo fails the sync at the third byte", "on 0x1C wrong-echo 0x1D\n", false, Connected,
     0, COM_WRONG_ECHO, 4, Repeat({In(0x1C), Out(0x1D)}, 3)},
    {"CTS off fails the line check", "lines cts=0 rlsd=1\n", false, Connected, 0, COM_OK, 3,
     Wire{}},
    {"DSR on fails the line check", "lines cts=1 rlsd=1 dsr=1\n", false, Connected, 0, COM_OK, 3,
     Wire{}},
    {"a tester that is not there", "on 0x1C unplug 0\n", false,
     [](Kel_COM_ZV0& c) {
       c.Connect(1);
       // The outcome of the first Connect, which meets the unplugging, is dropped; the row checks
       // a second attempt after the device has gone.
       return c.Connect(1) ? 1 : 0;
     },
     0, COM_WRITE_REFUSED, 0},
    {"bytes before the echo are skipped and counted", "on 0x04 garbage 0x11 0x22\n", true,
     [](Kel_COM_ZV0& c) { return c.ReadStatus() ? static_cast<int>(c.LineErrors()) : -1; }, 1,
     COM_OK, 5,
     HeaderRead(0) + Wire{In(0x04), Out(0x11), Out(0x22), Out(0x04)} + Repeat({Out(0)}, 8)},
    {"too many bytes before the echo fail it",
     "on 0x04 garbage 0x11 0x12 0x13 0x14 0x15 0x16 0x17 0x18 0x19\n", true,
     [](Kel_COM_ZV0& c) {
       Kel_BLC_STR b;
       c.EnsureHeader(0);
       // Nine foreign bytes before the echo are too many. The two in the row before are skipped,
       // and they raise the line error count by one, not by two.
       return c.ReadBlock(0, &b) ? 1 : 0;
     },
     0, COM_WRONG_ECHO, 5},
    {"a wrong echo, then silence", "on 0x05 wrong-echo 0x06\n", true,
     [](Kel_COM_ZV0& c) { return c.ReadHeader(0) ? 1 : 0; }, 0, COM_WRONG_ECHO, 5},
    {"a partial header keeps what came", "on 0x65 partial-header 1\n", true,
     [](Kel_COM_ZV0& c) {
       // The start values would give 9009 if GetHeader left them alone. One header byte arrives,
       // so the length is 7 and the type 0, giving 7000: the header is invalid, yet what came can
       // be read.
       std::uint16_t type = 9;
       std::uint16_t length = 9;
       const bool valid = c.ReadHeader(6);
       c.GetHeader(6, &type, &length);
       return valid ? -1 : length * 1000 + type;
     },
     7000, COM_OK, 5},
    {"an echo later than the read window", "on 0x05 late-echo 300\n", true,
     [](Kel_COM_ZV0& c) { return c.EnsureHeader(0) ? 1 : 0; }, 0, COM_NO_ANSWER, 5},
    {"a status read lost twice: a reconnect, then read again",
     "on 0x04#1 no-echo\non 0x04#2 no-echo\n", true, StatusQuery, ST_DONE, COM_OK, 5,
     HeaderRead(0) + Wire{In(0x04), In(0x04)} + kSync + BlockRead(0, Block(0, 8))},
    {"a status read that never answers", "on 0x04 no-echo\n", true, StatusQuery, ST_LINK_ERROR,
     COM_NO_ANSWER, 5, HeaderRead(0) + Wire{In(0x04), In(0x04)} + kSync + Wire{In(0x04)}},
    {"a command lost once is sent again", "on 0x84#1 no-echo\n", true,
     [](Kel_COM_ZV0& c) { return c.SendCommand(0x20) ? c.CurrentStatus() : -1; }, 0x20, COM_OK, 5,
     HeaderRead(0) + Wire{In(0x84)} + BlockWrite(0, Block(0x20, 8))},
    {"a block missing bytes", "on 0x64 missing 3\n", true,
     [](Kel_COM_ZV0& c) {
       Kel_BLC_STR b;
       // The echo did arrive, so the transfer error stays COM_OK. A short block shows in the
       // return value alone, and callers must test that.
       return c.ReadBlock(6, &b) ? 1 : 0;
     },
     0, COM_OK, 5},
    {"the device unplugged: the write is refused", "on 0x04 unplug 0\n", true, StatusQuery,
     ST_LINK_ERROR, COM_WRITE_REFUSED, 0, HeaderRead(0) + Wire{In(0x04)}},
    {"a stuck busy tester stays busy", "stuck busy\n", true,
     [](Kel_COM_ZV0& c) {
       c.SetHandshakeMode(1);
       c.StartMeasurement();
       // Being busy is no link error: the poll returns ST_CONTINUE and the link stays connected.
       return c.PollMeasurement();
     },
     ST_CONTINUE, COM_OK, 5},
};

TEST_P(LinkTest, EachFaultEndsInItsErrorAndState) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.name);
    SimulatedTester tester;
    ASSERT_TRUE(tester.Start(std::string("variant 3\n") + f.script, GetParam()));
    Kel_COM_ZV0 com;
    com.SetSettings(TestSettings());
    if (f.connectFirst) {
      ASSERT_TRUE(com.Connect(1));
      tester->ClearTranscript();
    }
    EXPECT_EQ(f.run(com), f.result);
    // The transfer error is that of the latest transfer. The status read lost twice ends with
    // COM_OK because the read after the reconnect succeeded.
    EXPECT_EQ(com.TransferError(), f.transferError);
    EXPECT_EQ(com.ConnectState(), f.connectState);
    if (f.wire) {
      EXPECT_EQ(tester.Bytes(), *f.wire);
    }
  }
}

TEST_P(LinkTest, AStaleByteIsNotTakenForTheNextEcho) {
  // The tester sends one byte too many after a block: the next telegram's command byte.
  StartAndConnect("on 0x64 extra 0x04\n");
  Kel_BLC_STR block;
  ASSERT_TRUE(com_.ReadBlock(6, &block));
  // Gives the extra byte time to be sent. The outcome is not checked, since the byte may already
  // be in the transcript.
  tester_->WaitForEntries(tester_->Transcript().size() + 1, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Kel_BLC_STR reg;
  ASSERT_TRUE(com_.ReadBlock(0, &reg));
  // If the stale 0x04 passed for the echo, the real echo would become the first data byte and this
  // would be 4.
  EXPECT_EQ(reg.Data()[0], 0) << "the echo was read as the status";
  // The stale byte is dropped before the telegram starts, so it does not count as a line error.
  EXPECT_EQ(com_.LineErrors(), 0u);
}

TEST_P(LinkTest, AReopenedPortReadsItsHeadersAgain) {
  StartAndConnect("");
  ASSERT_TRUE(com_.EnsureHeader(6));
  // Connect(0) keeps the open port and its headers; Connect(1) further down reopens the port and
  // discards them.
  ASSERT_TRUE(com_.Connect(0));
  TakeWire();
  EXPECT_TRUE(com_.EnsureHeader(6));
  EXPECT_TRUE(TakeWire().empty()) << "a reconnect on the open port keeps them";
  ASSERT_TRUE(com_.Connect(1));
  TakeWire();
  EXPECT_TRUE(com_.EnsureHeader(6));
  // Six entries are one header read: the command, its echo and four bytes of type and length.
  EXPECT_EQ(TakeWire().size(), 6u) << "a reopened port may lead to another tester";
}

TEST_P(LinkTest, ASyncAfterAFailedOneStartsAfresh) {
  // A tester switched off fails the first sync; after power-up it loses one byte.
  StartAndConnect(
      "on 0x1C#1 no-echo\non 0x1C#2 no-echo\non 0x1C#3 no-echo\non 0x1C#4 no-echo\n"
      "on 0x1C#5 no-echo\n",
      false);
  // Four unanswered sync bytes use up the first four faults and end this attempt.
  EXPECT_FALSE(com_.Connect(1));
  EXPECT_EQ(com_.SyncState(), 2);
  EXPECT_TRUE(com_.SyncFailed());
  // The fifth fault hits the first byte of this attempt. Had the count of lost bytes carried over
  // from the failed sync, that byte would end it at once.
  EXPECT_TRUE(com_.Connect(1));
  EXPECT_FALSE(com_.SyncFailed());
  EXPECT_EQ(com_.ConnectState(), COM_CONNECTED);
}

TEST_P(LinkTest, AWriteWithoutAPortIsRefused) {
  StartAndConnect("");
  com_.ClosePort();
  EXPECT_FALSE(com_.WriteByte(0x1C));
  EXPECT_EQ(com_.TransferError(), COM_WRITE_REFUSED);
  EXPECT_TRUE(TakeWire().empty());
}

TEST_P(LinkTest, TestLinkShowsTheStateReached) {
  // The sink has to exist before TestLink runs, so that the message is recorded in it.
  RecordingMessageSink sink;
  StartAndConnect("lines cts=0 rlsd=1\n", false);
  EXPECT_FALSE(com_.TestLink());
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].file, "COM.TSY");
  EXPECT_EQ(sink.messages[0].record, 43);
}

TEST_P(LinkTest, NoReadAttemptsStillReadsOnce) {
  StartAndConnect("");
  Kel_COM_SETTINGS s = com_.Settings();
  // Zero attempts must still mean one read, or no header could be fetched and block transfers
  // would have no length. The new settings apply to the open link without a reconnect.
  s.attempts = 0;
  com_.SetSettings(s);
  EXPECT_TRUE(com_.ReadHeader(6));
  EXPECT_EQ(com_.BlockLength(6), 7);
  EXPECT_EQ(TakeWire(), HeaderRead(6));
}

}  // namespace
