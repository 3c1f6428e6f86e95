// The link's service pages in the main frame on the headless back end, against the
// simulated tester: what goes over the line for each key, tick and click, and what the
// pages show. Ticks come from a virtual clock, so a page polls only when a test says so.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/recording_message_sink.h"
#include "link_fixture.h"
#include "shell/Kel_WP_MODU.h"
#include "shell/frame_fixture.h"
#include "shell/page_steps.h"
#include "tester/Kel_WP_COM.h"
#include "w32/user_test.h"

namespace {

// ---- the data block and the terminal's input

TEST(ServiceDataBlock, BytesAndWordsOutsideTheDataReadAsZero) {
  // A fresh block has no buffer at all, so both readers must check for one before they look at an
  // index.
  Kel_DBL block;
  EXPECT_EQ(block.ByteAt(0), 0) << "no buffer";
  EXPECT_EQ(block.WordAt(0), 0);
  // Five bytes, 34 12 00 FE 7F: the odd length leaves a last byte that has no partner to form a
  // word with.
  block.SetZeros(5);
  block.data.Data()[0] = 0x34;
  block.data.Data()[1] = 0x12;
  block.data.Data()[3] = 0xFE;
  block.data.Data()[4] = 0x7F;
  // The same i is a byte index for ByteAt and a word index for WordAt, where word i is bytes 2i
  // and 2i+1, low byte first. Word 1 is 00 FE, so 0xFE00; word 2 would need bytes 4 and 5, and
  // with only byte 4 there it reads 0. A negative index gives the first byte, but 0 as a word.
  // 0x40000001 doubled no longer fits 32 signed bits and must still read 0.
  struct Case {
    std::int32_t i;
    int byte;
    int word;
  } cases[] = {
      {-3, 0x34, 0}, {0, 0x34, 0x1234}, {1, 0x12, 0xFE00},  {2, 0, 0},
      {4, 0x7F, 0},  {5, 0, 0},         {0x40000001, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.i);
    EXPECT_EQ(block.ByteAt(c.i), c.byte);
    EXPECT_EQ(block.WordAt(c.i), c.word);
  }
  // Reset only takes the length back to zero; the pointer stays valid, so a check for null does
  // not tell whether the block holds data.
  block.Reset();
  EXPECT_EQ(block.data.Length(), 0);
  EXPECT_NE(block.data.Data(), nullptr) << "the buffer stays";
}

TEST(ServiceDataBlock, AWordFieldBindsInsideTheDataOnly) {
  Kel_DBL block;
  Kel_BOX box;
  EXPECT_FALSE(block.BindWordField(0, &box)) << "no buffer";
  block.SetZeros(8);
  // The id is a byte offset into the eight bytes, and a word needs the byte after it too: 6 covers
  // bytes 6 and 7, while 7 would run past the end. 3 lies inside the data but is odd, and is
  // refused as well.
  struct Case {
    std::int16_t id;
    bool bound;
  } cases[] = {{0, true}, {6, true}, {7, false}, {8, false}, {3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(block.BindWordField(c.id, &box), c.bound);
  }
  // With -1 the offset comes from the box. The bound box works on the block's own bytes: 0x0201
  // set in the box shows up as 01 in byte 2 and 02 in byte 3, without a step that copies it back.
  box.SetFieldId(2);
  ASSERT_TRUE(block.BindWordField(-1, &box)) << "the box's own id";
  EXPECT_TRUE(box.SetInt(0x0201));
  EXPECT_EQ(block.ByteAt(2), 0x01);
  EXPECT_EQ(block.ByteAt(3), 0x02);
}

TEST(ServiceTerminalInput, NumbersBecomeBytesAndOutOfRangeValuesAreRefused) {
  // Commas, semicolons, blanks and letters only separate numbers, so "a5b6" gives 5 and 6, but a
  // minus sign belongs to its number. One value outside 0 to 255 refuses the whole text: "1;2;300"
  // returns no bytes, not 1 and 2, and reports 300.
  struct Case {
    const char* typed;
    bool taken;
    std::vector<std::uint8_t> bytes;
    std::int32_t refused;
  } cases[] = {
      {"1, 2 3", true, {1, 2, 3}, 0}, {"", true, {}, 0},       {"0 255", true, {0, 255}, 0},
      {"1;2;300", false, {}, 300},    {"7 -1", false, {}, -1}, {"256", false, {}, 256},
      {"a5b6", true, {5, 6}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Kel_BLC_STR text(64);
    text.SetText(c.typed);
    // The 9 is there to be removed: the parser must replace what the list held, also for an empty
    // or a refused text.
    std::vector<std::uint8_t> bytes{9};
    std::int32_t refused = 0;
    EXPECT_EQ(Kel_ParseTerminalBytes(&text, &bytes, &refused), c.taken);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(refused, c.refused);
  }
}

TEST(ServiceControlRows, AClickedCellRowIsTheControlRowDrawnThere) {
  // Drawing uses RowCell and clicks use CellRow, so the two must stay exact inverses for the rows
  // of the page.
  for (int row = 0; row < Kel_WP_CTL::kRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Kel_WP_CTL::CellRow(Kel_WP_CTL::RowCell(row)), row);
  }
  // Rows 0 to 7 are drawn in cells 4 to 11 and rows 8 to 15 in cells 13 to 20. Cell 12 is the gap
  // between the two groups; it gives -1, as do the cells above and below the rows.
  struct Case {
    int cell;
    int row;
  } cases[] = {{3, -1}, {4, 0}, {11, 7}, {12, -1}, {13, 8}, {20, 15}, {21, -1}, {0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(Kel_WP_CTL::CellRow(c.cell), c.row);
  }
}

// ---- the pages

using page_steps::Check;
using page_steps::Key;
using page_steps::Step;

// A test first queues its steps in m_script and then calls one of the Run...Page methods, which
// returns only when the page is left. The steps run inside that call, so what they capture by
// reference must live until it returns, and AllRan afterwards shows that the page did not end
// early.
class ServicePages : public FrameTest, public ::testing::WithParamInterface<int> {
 protected:
  int Language() const override { return GetParam(); }
  void SetUp() override {
    FrameTest::SetUp();
    Kel_SetMessageSink(&m_sink);
    w32::test::UseVirtualClock(true);
    m_link.SetSettings(TestSettings());
  }
  void TearDown() override {
    // The terminal page leaves the port open, so it is closed here, before the frame goes.
    m_link.ClosePort();
    FrameTest::TearDown();
  }
  // The tester with the channel data of `blocks` ("block n bytes..." lines).
  void StartTester(const std::string& blocks = "") {
    // The tester's set-up is read as lines, so `blocks` must bring the newline at the end of its
    // own lines.
    ASSERT_TRUE(m_tester.Start("variant 3\n" + blocks, Transport::kInProcess));
  }
  std::string Lang() const { return GetParam() == 0 ? "de" : "en"; }

  // Step helpers.
  // Over the text of the field being edited.
  static Step Typed(const char* text) {
    // Only the pointer is captured and the step runs later, so the text has to outlive the script,
    // as a string literal does.
    return [text] {
      // Home and twelve deletes empty the field first; a field with more than twelve characters
      // would keep its tail behind the typed text.
      w32::test::KeyDown(VK_HOME);
      for (int k = 0; k < 12; ++k) {
        w32::test::KeyDown(VK_DELETE);
      }
      w32::test::TypeText(text);
      return true;
    };
  }
  static Step Tick() {
    return [] {
      // Moves the clock by one timer period, which makes one tick of the page due.
      w32::test::AdvanceClock(kServiceTimerMs);
      return true;
    };
  }
  Step ClearWire() {
    return [this] {
      // Later comparisons of Line() are for the whole transcript, so traffic from connecting or
      // from an earlier step has to go first.
      m_tester->ClearTranscript();
      return false;
    };
  }
  // The language in the name keeps the two parameter runs from overwriting each other's pictures.
  Step Dump(const std::string& name) { return page_steps::Dump(name + "_" + Lang(), &m_dumped); }
  template <typename Pane>
  static Pane* Body() {
    // Null when no page is open or when the body is a pane of another type.
    return dynamic_cast<Pane*>(g_Frame.MainPane().Body());
  }
  // A left click on cell (column, row) of the body, 1-based as the pages draw.
  template <typename Pane>
  static Step ClickCell(int column, int row) {
    return [column, row] {
      Pane* pane = Body<Pane>();
      EXPECT_NE(pane, nullptr);
      if (pane == nullptr) {
        return false;
      }
      // The surface counts cells from 0 and CellsToPixels converts x and y in place. The two extra
      // pixels move the click off the cell's edge into its inside.
      std::int32_t x = column - 1;
      std::int32_t y = row - 1;
      pane->Surface().CellsToPixels(x, y);
      w32::test::Click(pane->Hwnd(), x + 2, y + 2);
      return true;
    };
  }
  std::vector<std::string> Line() { return m_tester.Bytes(); }
  std::string TitleShown() const { return g_Frame.TitleText(); }

  // Members are destroyed in reverse order, so the link goes before the tester it talks to; keep
  // m_tester declared ahead of m_link.
  RecordingMessageSink m_sink{1};
  SimulatedTester m_tester;
  Kel_COM_ZV0 m_link;
  std::vector<std::string> m_dumped;
  page_steps::Script m_script;
};

TEST_P(ServicePages, TheChannelPageReadsOneHeaderPerPageKey) {
  StartTester();
  Kel_COM_SERVICE pages(&g_Frame, &m_link);
  int windows = 0;
  m_script.Set({ClearWire()});
  // Both page keys step forward: after key n+1 the counter is n+1 and channel n has been read,
  // whether the key was Page Down or Page Up.
  for (int n = 0; n < 8; ++n) {
    m_script.Add(Key(n % 2 == 0 ? VK_NEXT : VK_PRIOR));
    m_script.Add(Check([this, n] {
      EXPECT_EQ(Body<Kel_WP_KAN>()->PassCounter(), n + 1);
      EXPECT_EQ(Line(), HeaderRead(n)) << "channel " << n;
      m_tester->ClearTranscript();
    }));
  }
  // The ninth key and the tick after it put nothing on the line, since the pass is over and
  // automatic passes are still off.
  m_script.Add(Key(VK_NEXT));
  m_script.Add(Tick());
  m_script.Add(Check([this, &windows] {
    EXPECT_TRUE(Line().empty()) << "a pass ends after channel 7";
    EXPECT_EQ(Body<Kel_WP_KAN>()->Running(), 0);
    // Counted while the page is open, because its windows are gone by the time RunChannelPage
    // returns.
    windows = w32::test::WindowCount();
  }));
  m_script.Add(Dump("service_channels"));
  // F3 reaches the pane: automatic passes from now on, one header per tick.
  m_script.Add(Key(VK_F3));
  m_script.Add(Tick());
  m_script.Add(Tick());
  // The automatic pass starts again at channel 0, so two ticks read the headers of channels 0 and
  // 1.
  m_script.Add(Check([this] {
    EXPECT_EQ(Body<Kel_WP_KAN>()->Auto(), 1);
    EXPECT_EQ(Line(), HeaderRead(0) + HeaderRead(1));
  }));
  m_script.Add(Key(VK_F10));
  const int before = w32::test::WindowCount();
  EXPECT_EQ(pages.RunChannelPage(), KEY_EXIT);
  EXPECT_TRUE(m_script.AllRan()) << "every step ran";
  EXPECT_EQ(windows, before + 5) << "the pane, the key bar and its three keys";
  EXPECT_EQ(w32::test::WindowCount(), before) << "nothing of the page stays";
  EXPECT_FALSE(m_link.HasPort()) << "the port closes with the page";
  EXPECT_EQ(g_Frame.MainPane().Body(), nullptr);
}

TEST_P(ServicePages, TheControlPageReadsChannelOneAndMovesItsCursorByClicks) {
  Kel_COM_SERVICE pages(&g_Frame, &m_link);
  // Nine bytes are given, but the page reads twelve; the last three are expected as zeros.
  StartTester("block 1 0x81 2 0 0 0 0 0 0 0xFF\n");
  m_script.Set({
      ClearWire(),
      Tick(),
      Check([this] {
        EXPECT_EQ(Line(),
                  HeaderRead(1) + BlockRead(1, {0x81, 0x02, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0}))
            << "the read the page asks for at its start";
        EXPECT_EQ(Body<Kel_WP_CTL>()->Reads(), 1);
        m_tester->ClearTranscript();
      }),
      Tick(),
      Check([this] { EXPECT_TRUE(Line().empty()) << "no request, no read"; }),
      Key(VK_F2),
      Tick(),
      Check([this] {
        // Only the length is compared, which does not depend on the data bytes. It also shows that
        // the second read goes out without a header read before it.
        EXPECT_EQ(Line().size(), BlockRead(1, std::vector<int>(12, 0)).size());
        EXPECT_EQ(Body<Kel_WP_CTL>()->Reads(), 2);
      }),
      // Bit 3 of row 5, bit 6 of row 8 below the gap; the gap itself moves nothing.
      ClickCell<Kel_WP_CTL>(10 + 2 * 3 + 1, Kel_WP_CTL::RowCell(5)),
      Check([] {
        // A bit is two cells wide, starting at column 10. Bit 3 covers columns 16 and 17 and the
        // click hits the second of them; the next click, at column 22, hits the first cell of bit
        // 6.
        EXPECT_EQ(Body<Kel_WP_CTL>()->CursorRow(), 5);
        EXPECT_EQ(Body<Kel_WP_CTL>()->CursorColumn(), 3);
      }),
      ClickCell<Kel_WP_CTL>(10 + 2 * 6, Kel_WP_CTL::RowCell(8)),
      Check([] {
        EXPECT_EQ(Body<Kel_WP_CTL>()->CursorRow(), 8);
        EXPECT_EQ(Body<Kel_WP_CTL>()->CursorColumn(), 6);
      }),
      ClickCell<Kel_WP_CTL>(14, 12),
      Check([] { EXPECT_EQ(Body<Kel_WP_CTL>()->CursorRow(), 8) << "the gap row"; }),
      Key(VK_NEXT),
      Key(VK_RIGHT),
      Key(VK_RIGHT),
      Check([] {
        EXPECT_EQ(Body<Kel_WP_CTL>()->CursorRow(), 15) << "kept inside the 16 rows";
        // From column 6 two steps to the right would give 8; the cursor stops at 7.
        EXPECT_EQ(Body<Kel_WP_CTL>()->CursorColumn(), 7) << "and the 8 bits";
      }),
      Key(VK_UP),
      Dump("service_control"),
      Key(VK_F10),
  });
  EXPECT_EQ(pages.RunControlPage(), KEY_EXIT);
  EXPECT_TRUE(m_script.AllRan());
}

TEST_P(ServicePages, TheDataPageReadsAndWritesTheChosenChannel) {
  Kel_COM_SERVICE pages(&g_Frame, &m_link);
  // The data page works on the link's selected channel, so it is chosen before the page opens.
  m_link.SetSelectedChannel(2);
  StartTester("block 2 1 2 3 4 5 6 7 8\n");
  m_script.Set({
      ClearWire(),
      Key(VK_NEXT),
      Check([this] {
        EXPECT_EQ(Line(), HeaderRead(2) + BlockRead(2, {1, 2, 3, 4, 5, 6, 7, 8}));
        m_tester->ClearTranscript();
      }),
      // Byte 5 (second row of four), then one beyond the data, which changes nothing.
      ClickCell<Kel_WP_DBL>(4 * 5 + 2, 3),
      Check([] { EXPECT_EQ(Body<Kel_WP_DBL>()->SelectedByte(), 5); }),
      ClickCell<Kel_WP_DBL>(4 * 9 + 2, 3),
      Check([] {
        EXPECT_EQ(Body<Kel_WP_DBL>()->SelectedByte(), 5) << "beyond the data";
        // Changes the pane's buffer directly, without the editor; F5 then sends the whole block
        // from that buffer, so 66 appears as byte 5 among the unchanged ones.
        Body<Kel_WP_DBL>()->Block().data.Data()[5] = 66;
      }),
      Dump("service_data"),
      Key(VK_F5),
      Check([this] {
        EXPECT_EQ(Line(), BlockWrite(2, {1, 2, 3, 4, 5, 66, 7, 8}));
      }),
      ClickCell<Kel_WP_DBL>(3, 1),
      Check([] { EXPECT_EQ(Body<Kel_WP_DBL>()->SelectedByte(), -1) << "the channel box"; }),
      Key(VK_F10),
  });
  EXPECT_EQ(pages.RunDataPage(), KEY_EXIT);
  EXPECT_TRUE(m_script.AllRan());
  EXPECT_EQ(m_link.SelectedChannel(), 2);
}

TEST_P(ServicePages, TheAnaloguePageReadsChannelSevenAndWritesChannelTwo) {
  Kel_COM_SERVICE pages(&g_Frame, &m_link);
  // Sixteen bytes are the eight words U0 to U7, low byte first: 10 27 is 0x2710, or 10000.
  std::vector<int> input(16, 0);
  input[0] = 0x10;
  input[1] = 0x27;  // U0 = 10000
  input[14] = 0xFF;
  input[15] = 0xFF;  // U7 = 65535
  StartTester("block 7 0x10 0x27 0 0 0 0 0 0 0 0 0 0 0 0 0xFF 0xFF\n");
  m_script.Set({
      ClearWire(),
      Key(VK_PRIOR),
      Check([this, input] {
        EXPECT_EQ(Line(), HeaderRead(7) + BlockRead(7, input)) << "a header first after connecting";
        Kel_BLC_STR text(64);
        Body<Kel_WP_ADA>()->ValueLine(0, &text);
        EXPECT_STREQ(text.Text(), "   U0:   10000 ");
        text.SetText("");
        Body<Kel_WP_ADA>()->ValueLine(7, &text);
        EXPECT_STREQ(text.Text(), "   U7:   65535 ");
        EXPECT_EQ(Body<Kel_WP_ADA>()->Reads(), 1);
        // The typed number goes into the selected box, so its field is checked before the typing
        // step.
        Kel_BOX* box = Body<Kel_WP_ADA>()->Content()->SelectedBox();
        ASSERT_NE(box, nullptr);
        // A box with field id 0 only shows its value: the first word typed in is word 1.
        EXPECT_EQ(box->GetFieldId(), 2);
        m_tester->ClearTranscript();
      }),
      Typed("4660"),
      Dump("service_analogue"),
      Key(VK_F5),
      Check([this] {
        // 4660 is 0x1234 and goes to field id 2, so it leaves as 34 12 in bytes 2 and 3. The
        // values read from channel 7 are not sent back: the other six bytes are zero.
        EXPECT_EQ(Line(), HeaderRead(2) + BlockWrite(2, {0, 0, 0x34, 0x12, 0, 0, 0, 0}));
      }),
      Key(VK_F10),
  });
  EXPECT_EQ(pages.RunAnalogPage(), KEY_EXIT);
  EXPECT_TRUE(m_script.AllRan());
}

TEST_P(ServicePages, TheTerminalSendsTypedBytesRawAndRefusesValuesOutsideAByte) {
  StartTester();
  Kel_COM_SERVICE pages(&g_Frame, &m_link);
  // The link is connected before the page opens, so that the check at the end can tell a port left
  // open from one the page closed.
  ASSERT_TRUE(m_link.Connect(1));
  // Unlike the fixture's Typed, this sets the pane's text without key strokes and then binds the
  // editor to it again.
  auto typed = [](const char* text) {
    return [text] {
      Body<Kel_WP_V24>()->Typed().SetText(text);
      Body<Kel_WP_V24>()->RebindEditor();
      return false;
    };
  };
  m_script.Set({
      ClearWire(),
      typed("5 300"),
      Key(VK_F3),
      Check([this] {
        // The 5 in front of the 300 is valid but must not go out either, as a refused text yields
        // no bytes at all.
        EXPECT_TRUE(Line().empty()) << "nothing of a refused text goes out";
        ASSERT_EQ(m_sink.messages.size(), 1u);
        EXPECT_EQ(m_sink.messages[0].record, MSG_TERMINAL_BAD_BYTE);
        EXPECT_EQ(m_sink.messages[0].replacement, "300");
      }),
      typed("5,,21"),
      Key(VK_F3),
      Check([this] {
        // 0x05 asks for channel 0's header, 0x15 for channel 1's: both answered. The
        // terminal writes without waiting, so the tester's answers come in their own time.
        const Wire raw = {In(5),    Out(5),    Out(7),  Out(0), Out(0x24), Out(0),
                          In(0x15), Out(0x15), Out(11), Out(0), Out(0xB2), Out(0)};
        // Waits in real time, at most 500 times 10 ms, because the virtual clock does not drive
        // the tester's answers; it ends as soon as the twelve expected bytes are there.
        for (int i = 0; i < 500 && Line().size() < raw.size(); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(Line(), raw);
        // The text is written back from the parsed bytes, so the double comma of "5,,21" turns
        // into single blanks.
        EXPECT_STREQ(Body<Kel_WP_V24>()->Typed().Text(), "5 21 ");
      }),
      Tick(),
      Check([] {
        // What the tick did not find yet arrives with later polls.
        for (int i = 0; i < 500 && Body<Kel_WP_V24>()->Received().Length() < 10; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          Body<Kel_WP_V24>()->PollStep();
        }
        const Kel_BLC& got = Body<Kel_WP_V24>()->Received();
        EXPECT_EQ(std::vector<int>(got.Data(), got.Data() + got.Length()),
                  (std::vector<int>{5, 7, 0, 0x24, 0, 0x15, 11, 0, 0xB2, 0}));
      }),
      Dump("service_terminal"),
      Key(VK_F10),
  });
  EXPECT_EQ(pages.RunTerminalPage(), KEY_EXIT);
  EXPECT_TRUE(m_script.AllRan());
  EXPECT_TRUE(m_link.HasPort()) << "the terminal leaves the link as it found it";
}

// Parameter 0 runs the pages in German and 1 in English.
INSTANTIATE_TEST_SUITE_P(BothLanguages, ServicePages, ::testing::Values(0, 1));

}  // namespace
