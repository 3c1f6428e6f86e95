// The serial-link page's items through the frame's menu command path against the simulated
// tester: which service page each opens, what goes over the line, and whether the port is
// left open; and the settings forms, which end without saving leaves the stored settings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/recording_message_sink.h"
#include "edition/Kel_EDITION.h"
#include "edition/Kel_PAGE_COM.h"
#include "shell/Kel_WP_MODU.h"
#include "shell/frame_fixture.h"
#include "shell/page_steps.h"
#include "tester/Kel_HW_Z81.h"
#include "tester/Kel_WP_COM.h"
#include "tester/link_fixture.h"
#include "w32/user_test.h"

namespace {

using page_steps::Check;
using page_steps::Key;

class SerialLinkPage : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The link's settings forms come through the frame the edition installs.
    EditionInstall();
    Kel_SetMessageSink(&m_sink);
    w32::test::UseVirtualClock(true);
    g_Com.ClosePort();
    g_Com.SetSettings(TestSettings());
    ASSERT_TRUE(m_tester.Start("variant 3\n", Transport::kInProcess));
    ASSERT_TRUE(g_App.AddPage(new Kel_UVT_COM(), Kel_UVT_COM::kPage));
  }
  void TearDown() override {
    g_Com.ClosePort();
    g_Com.LoadSettings();
    FrameTest::TearDown();
  }
  // Runs the item with the steps in its page's waits; false when the frame reported it.
  bool Command(std::int16_t item, std::vector<page_steps::Step> steps) {
    m_script.Set(std::move(steps));
    const std::size_t boxes = w32::test::ShownMessageBoxes().size();
    g_App.OnCommand(Kel_APP::EncodeCommandId(Kel_UVT_COM::kPage, item));
    EXPECT_TRUE(m_script.AllRan()) << "item " << item;
    return w32::test::ShownMessageBoxes().size() == boxes;
  }
  std::string BodyType() const {
    Kel_WP_CL* body = g_Frame.MainPane().Body();
    return body != nullptr ? typeid(*body).name() : "";
  }

  RecordingMessageSink m_sink{1};
  SimulatedTester m_tester;
  page_steps::Script m_script;
};

TEST_F(SerialLinkPage, EachServiceItemOpensItsPageAndLeavesThePortAsItShould) {
  struct Case {
    std::int16_t item;
    const char* pane;
    bool connects;   // the page opens the link for itself and closes it when it ends
    bool openAfter;  // with the port open before the item
  } cases[] = {
      {51, typeid(Kel_WP_KAN).name(), true, false}, {52, typeid(Kel_WP_DBL).name(), true, false},
      {54, typeid(Kel_WP_CTL).name(), true, false}, {55, typeid(Kel_WP_ADA).name(), true, false},
      {59, typeid(Kel_WP_V24).name(), false, true},
  };
  for (const Case& c : cases) {
    for (bool openBefore : {false, true}) {
      SCOPED_TRACE(std::to_string(c.item) + (openBefore ? " open before" : " closed before"));
      g_Com.ClosePort();
      if (openBefore) {
        ASSERT_TRUE(g_Com.Connect(1));
      }
      m_tester->ClearTranscript();
      std::string shown;
      bool portDuringPage = false;
      Wire wire;
      EXPECT_TRUE(Command(c.item, {Check([&] {
                                     shown = BodyType();
                                     portDuringPage = g_Com.HasPort();
                                     wire = m_tester.Bytes();
                                   }),
                                   Key(VK_F10)}));
      EXPECT_EQ(shown, c.pane);
      EXPECT_EQ(portDuringPage, c.connects || openBefore);
      // The link is brought up afresh: the sync bytes come first.
      const bool synced =
          wire.size() >= kSync.size() && Wire(wire.begin(), wire.begin() + kSync.size()) == kSync;
      EXPECT_EQ(synced, c.connects);
      if (!c.connects) {
        EXPECT_TRUE(wire.empty()) << "the terminal sends nothing of its own";
      }
      EXPECT_EQ(g_Com.HasPort(), c.connects ? false : openBefore);
      EXPECT_NE(BodyType(), c.pane) << "the page ended";
    }
  }
}

TEST_F(SerialLinkPage, TheChannelPageReadsTheHeadersOfTheEditionsLink) {
  Wire wire;
  EXPECT_TRUE(Command(51, {Check([this] { m_tester->ClearTranscript(); }), Key(VK_NEXT),
                           Key(VK_NEXT), Check([&] { wire = m_tester.Bytes(); }), Key(VK_F10)}));
  EXPECT_EQ(wire, HeaderRead(0) + HeaderRead(1));
  // The data page starts on the channel the list selects and hands it back.
  g_Com.SetSelectedChannel(2);
  EXPECT_TRUE(Command(52, {Check([] {
                             auto* pane = dynamic_cast<Kel_WP_DBL*>(g_Frame.MainPane().Body());
                             ASSERT_NE(pane, nullptr);
                             EXPECT_EQ(pane->Channel(), 2);
                           }),
                           Key(VK_F10)}));
  EXPECT_EQ(g_Com.SelectedChannel(), 2);
}

TEST_F(SerialLinkPage, SettingsFormsLeftWithoutSavingReloadTheStoredSettings) {
  Kel_COM stored;
  ASSERT_TRUE(stored.LoadSettings());
  ASSERT_NE(g_Com.Settings(), stored.Settings()) << "the test's settings are not the stored ones";
  for (std::int16_t item : {36, 37}) {
    SCOPED_TRACE(item);
    g_Com.SetSettings(TestSettings());
    std::string title;
    std::int32_t fields = 0;
    std::int32_t selected = -1;
    EXPECT_TRUE(Command(item, {Check([&] {
                                 char text[128] = {};
                                 GetWindowTextA(g_Frame.MainPane().Hwnd(), text, sizeof text);
                                 title = text;
                                 Kel_MSK* form = g_Frame.CurrentForm();
                                 fields = form != nullptr ? form->Count() : 0;
                                 selected = form != nullptr ? form->SelectedIndex() : -1;
                               }),
                               Key(VK_F10)}))
        << "answered as carried out";
    EXPECT_EQ(title, item == 36 ? "Serial port settings" : "Serial port");
    EXPECT_GE(fields, item == 36 ? 7 : 3);
    EXPECT_EQ(selected, 0) << "the port's field takes the keys";
    EXPECT_EQ(g_Com.Settings(), stored.Settings());
  }
}

// Keys typed into the terminal's field reach it, and what it sends is shown as sent.
TEST_F(SerialLinkPage, TheTerminalSendsWhatIsTypedIntoIt) {
  ASSERT_TRUE(g_Com.Connect(1));
  m_tester->ClearTranscript();
  std::string typed;
  EXPECT_TRUE(Command(59, {page_steps::Step([] {
                             w32::test::TypeText("5 21");
                             return true;
                           }),
                           Key(VK_F3), Check([&] {
                             auto* pane = dynamic_cast<Kel_WP_V24*>(g_Frame.MainPane().Body());
                             ASSERT_NE(pane, nullptr);
                             typed = pane->Typed().Text() != nullptr ? pane->Typed().Text() : "";
                           }),
                           Key(VK_F10)}));
  EXPECT_EQ(typed, "5 21 ") << "written back in normal form once sent";
  Wire sent;
  for (const std::string& b : m_tester.Bytes()) {
    if (b.rfind("in ", 0) == 0) {
      sent.push_back(b);
    }
  }
  EXPECT_EQ(sent, (Wire{In(5), In(21)}));
}

}  // namespace
