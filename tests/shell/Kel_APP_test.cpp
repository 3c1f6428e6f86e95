// The application: command identifiers, the command entries of the home table, commands run
// on scripted menu pages with their messages and the command state, the loops' rule for the
// quit request and a failing queue, and help texts sent from another thread.
#include "shell/Kel_APP.h"

#include <thread>

#include "frame_fixture.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"

namespace {

TEST(CommandIds, EncodeAndDecode) {
  struct Case {
    std::int16_t page;
    std::int16_t item;
    std::uint16_t id;
  };
  const Case cases[] = {
      {10, 0, 0x4500},   {10, 5, 0x4505},  {11, 1, 0x4581},  {1, 0, 0x4080},
      {99, 127, 0x71FF}, {100, 1, 0x7201}, {101, 1, 0x7281}, {127, 127, 0x7FFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Kel_APP::EncodeCommandId(c.page, c.item), c.id) << c.page << " " << c.item;
    std::int16_t page = -1;
    std::int16_t item = -1;
    Kel_APP::DecodeCommandId(c.id, &page, &item);
    EXPECT_EQ(page, c.page) << std::hex << c.id;
    EXPECT_EQ(item, c.item) << std::hex << c.id;
  }
}

TEST(CommandIds, OutsideTheCommandRangeDecodeToPageZero) {
  for (std::uint16_t id : {0x0000, 0x0001, 0x3FFF, 0x8000, 0xC000, 0xC581, 0xFFFF}) {
    std::int16_t page = -1;
    std::int16_t item = -1;
    Kel_APP::DecodeCommandId(id, &page, &item);
    EXPECT_EQ(page, 0) << std::hex << id;
    EXPECT_EQ(item, 0) << std::hex << id;
  }
  // Page 0 itself is no command either.
  std::int16_t page = -1;
  std::int16_t item = -1;
  Kel_APP::DecodeCommandId(0x4005, &page, &item);
  EXPECT_EQ(page, 0);
  EXPECT_EQ(item, 5);
}

TEST(CommandEntries, EveryRegistrationMakesTheRowItsOwnKind) {
  struct Step {
    bool help;  // else a checklist
    const char* name;
  };
  struct Case {
    std::vector<Step> steps;
    std::uint8_t kind;
    const char* name;
    std::int16_t form;
    const char* caption;
  };
  const Case cases[] = {
      {{{true, "A.HTM#X"}}, Kel_APP_ENTRY::kHelp, "A.HTM#X", 0, "cap"},
      {{{false, "CHECK.TSY"}}, Kel_APP_ENTRY::kChecklist, "CHECK.TSY", 10, ""},
      // A help entry over a checklist is a help entry, without the checklist's form.
      {{{false, "CHECK.TSY"}, {true, "B.HTM"}}, Kel_APP_ENTRY::kHelp, "B.HTM", 0, "cap"},
      // A checklist over a help entry loses the help entry's caption.
      {{{true, "B.HTM"}, {false, "LIST.TSY"}}, Kel_APP_ENTRY::kChecklist, "LIST.TSY", 10, ""},
      {{{true, "A.HTM"}, {true, "B.HTM"}}, Kel_APP_ENTRY::kHelp, "B.HTM", 0, "cap"},
  };
  for (const Case& c : cases) {
    Kel_APP app;
    for (const Step& s : c.steps) {
      if (s.help) {
        app.AddHelpEntry(0x7201, s.name, "cap");
      } else {
        app.AddCommandEntry(0x7201, 100, 1, 10, s.name);
      }
    }
    const Kel_APP_ENTRY* e = app.FindEntry(0x7201);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, c.kind) << c.name;
    EXPECT_EQ(e->name, c.name);
    EXPECT_EQ(e->form, c.form) << c.name;
    EXPECT_EQ(e->caption, c.caption) << c.name;
  }
}

TEST(CommandEntries, IdentifierZeroAndMissingNamesAreIgnored) {
  Kel_APP app;
  app.AddHelpEntry(0, "A.HTM", "x");
  app.AddHelpEntry(0x7201, nullptr, "x");
  app.AddCommandEntry(0, 100, 1, 10, "CHECK.TSY");
  app.AddCommandEntry(0x7281, 101, 1, 10, nullptr);
  EXPECT_EQ(app.FindEntry(0), nullptr);
  EXPECT_EQ(app.FindEntry(0x7201), nullptr);
  EXPECT_EQ(app.FindEntry(0x7281), nullptr);
  EXPECT_FALSE(app.RunEntry(0));
  EXPECT_FALSE(app.RunEntry(0x7201));
}

class CommandTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(LoadHome());
    ASSERT_TRUE(g_Frame.ShowHomePage());
  }
  static bool HomeState() {
    return g_Frame.InHomeState() && GetMenu(g_Frame.MainWindow()) == g_Frame.MainMenu() &&
           g_Frame.MainMenu() != nullptr && !CloseBoxGreyed() && g_Frame.StatusPane() == nullptr;
  }
};

TEST_F(CommandTest, ACommandRunsInCommandStateAndReportsItsFailures) {
  struct Case {
    const char* what;
    std::uint16_t id;
    bool executes;  // what the page's item answers
    bool handled;
    std::vector<std::string> boxes;
    int executed;
  };
  const std::string m50 = "Menu|The menu page of this command does not exist.";
  const std::string m51 = "Menu|The menu command could not be carried out.";
  const std::string m53 = "Menu|There is no entry for this menu command.";
  const Case cases[] = {
      {"item done", 0x4581, true, true, {}, 1},
      {"item failed", 0x4581, false, false, {m51}, 1},
      {"page not registered", 0x4601, true, false, {m50}, 0},
      {"no entry for page 100..127", 0x7301, true, false, {m53}, 0},
      {"page 0", 0x4005, true, false, {}, 0},
      {"not a command", 0x8581, true, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = Boxes().size();
    g_App.Pages().Clear();
    ScriptedPage* page = AddPage(11);
    bool commandState = false;
    page->run = [&](std::int16_t) {
      commandState = GetMenu(g_Frame.MainWindow()) == nullptr && CloseBoxGreyed() &&
                     g_Frame.StatusPane() != nullptr && g_App.RunningPage() == page &&
                     !g_Frame.InHomeState();
      return c.executes;
    };
    EXPECT_EQ(g_App.OnCommand(c.id), c.handled);
    EXPECT_EQ(static_cast<int>(page->items.size()), c.executed);
    if (c.executed) {
      EXPECT_TRUE(commandState);
      EXPECT_EQ(page->items[0], 1);
    }
    const std::vector<std::string> all = Boxes();
    EXPECT_EQ(
        std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
        c.boxes);
    EXPECT_EQ(g_App.RunningPage(), nullptr);
    EXPECT_TRUE(HomeState());
  }
}

TEST_F(CommandTest, TheCommandStatusLineHasItsThreeFields) {
  ScriptedPage* page = AddPage(11);
  std::vector<int> fields;
  page->run = [&](std::int16_t) {
    Kel_ELO_SZ& list = g_Frame.StatusPane()->Fields();
    for (int i = 0; i < list.Count(); ++i) {
      fields.push_back(list.NumberAt(i));
    }
    return true;
  };
  g_App.OnCommand(0x4581);
  EXPECT_EQ(fields, (std::vector<int>{1, 3, 4}));
}

TEST_F(CommandTest, CommandsAskedForDuringACommandAreDropped) {
  ScriptedPage* page = AddPage(11);
  page->run = [&](std::int16_t item) {
    if (item == 1) {
      // The start command, a menu command and a key-bar start: none may run inside this one.
      PostMessageA(g_Frame.MainWindow(), WM_COMMAND, 0x4582, 0);
      PostMessageA(g_Frame.MainWindow(), WMU_COMMAND, 95, 0);
      SendMessageA(g_Frame.MainWindow(), WMU_COMMAND, KEY_F2, 0);
      while (GetQueueStatus(QS_POSTMESSAGE) != 0 && g_App.PumpOneMessage()) {
      }
    }
    return true;
  };
  PostMessageA(g_Frame.MainWindow(), WM_COMMAND, 0x4581, 0);
  w32::test::RunUntilIdle();
  EXPECT_EQ(page->items, (std::vector<std::int16_t>{1}));
  EXPECT_TRUE(HomeState());
}

TEST_F(CommandTest, HomePageFieldsActOnlyInTheHomeState) {
  ScriptedPage* info = AddPage(11);
  ScriptedPage* other = AddPage(12);
  Kel_MSK* home = g_Frame.HomeForm();
  ASSERT_NE(home, nullptr);
  // A field that runs page 12 item 7, as a home page's field 51 does.
  auto* field = dynamic_cast<Kel_BOX0*>(home->FindByNumber(41));
  ASSERT_NE(field, nullptr);
  field->SetNumber(51);
  field->Format().classId = 12;
  field->Format().subElement = 7;
  home->Select(home->Count() - 1);
  ASSERT_EQ(home->Selected(), field);
  info->run = [&](std::int16_t) {
    // A click on the label of a field of the same number on the running command's page.
    SendMessageA(g_Frame.MainWindow(), WMU_COMMAND, KEY_HIT_LABEL, 0);
    EXPECT_FALSE(g_App.RunMenuItem(12, 7, ""));
    return true;
  };
  g_App.OnCommand(0x4581);
  EXPECT_TRUE(other->items.empty());
  EXPECT_TRUE(Boxes().empty());
  // On the home page the same field runs its item.
  home = g_Frame.HomeForm();
  field = dynamic_cast<Kel_BOX0*>(home->FindByNumber(41));
  field->SetNumber(51);
  field->Format().classId = 12;
  field->Format().subElement = 7;
  home->Select(home->Count() - 1);
  SendMessageA(g_Frame.MainWindow(), WMU_COMMAND, KEY_HIT_VALUE, 0);
  EXPECT_EQ(other->items, (std::vector<std::int16_t>{7}));
  EXPECT_TRUE(HomeState());
}

TEST_F(CommandTest, EntriesShowHelpOrFailWithoutAFormPage) {
  g_App.AddHelpEntry(0x7201, "MANUAL.HTM#START", "Manual");
  EXPECT_TRUE(g_App.OnCommand(0x7201));
  EXPECT_EQ(m_help.shown, (std::vector<std::string>{"MANUAL.HTM#START"}));
  // A checklist with no page to show it on did not run: the command says so.
  g_App.AddCommandEntry(0x7281, 101, 1, 10, "CHECK.TSY");
  g_Frame.MainPane().DestroyWindow();
  EXPECT_FALSE(g_App.OnCommand(0x7281));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Menu|There is no entry for this menu command."}));
}

TEST_F(CommandTest, AChecklistEndsOnItsKeysAndBringsTheHomePageBack) {
  struct Case {
    std::int16_t code;
    std::int16_t result;
  };
  const Case cases[] = {{2, ST_OK},         {52, ST_OK},       {113, ST_OK},
                        {10, ST_CANCELLED}, {9, ST_CANCELLED}, {59, ST_CANCELLED},
                        {120, ST_CANCELLED}};
  for (const Case& c : cases) {
    // Codes the checklist ignores, then the one that ends it; the page's wait takes them.
    g_Frame.MainPane().PostResult(77);
    g_Frame.MainPane().PostResult(1);
    g_Frame.MainPane().PostResult(c.code);
    EXPECT_EQ(g_App.RunChecklist("SYS.TSY", 80), c.result) << c.code;
    EXPECT_FALSE(g_Frame.MainPaneBusy());
    EXPECT_TRUE(HomeState()) << c.code;
  }
}

TEST_F(CommandTest, NoMenuCommandStartsWhileAChecklistIsOpen) {
  ScriptedPage* page = AddPage(11);
  PostMessageA(g_Frame.MainWindow(), WM_COMMAND, 0x4581, 0);
  g_Frame.MainPane().PostResult(KEY_EXIT);
  EXPECT_EQ(g_App.RunChecklist("SYS.TSY", 80), ST_CANCELLED);
  w32::test::RunUntilIdle();
  EXPECT_TRUE(page->items.empty());
}

TEST_F(CommandTest, CloseCommandAndCloseBoxEndTheLoopWithZero) {
  // Any item of page 10, and the close box itself (0 here).
  for (std::uint16_t id : {0x4500, 0x4505, 0x457F, 0}) {
    int closed = 0;
    g_App.SetShutdown([&] { ++closed; });
    if (id) {
      PostMessageA(g_Frame.MainWindow(), WM_COMMAND, id, 0);
    } else {
      PostMessageA(g_Frame.MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    EXPECT_EQ(g_App.RunMessageLoop(), 0);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(g_Frame.MainWindow(), nullptr);
    w32::test::Reset();
    ASSERT_TRUE(g_Frame.CreateMainWindow(nullptr, SW_SHOW));
  }
}

TEST_F(CommandTest, AQuitTakenInsideACommandStillEndsTheLoop) {
  ScriptedPage* page = AddPage(11);
  bool pumpSawQuit = false;
  page->run = [&](std::int16_t) {
    PostQuitMessage(3);
    for (int i = 0; i < 20 && !pumpSawQuit; ++i) {
      pumpSawQuit = !g_App.PumpOneMessage();
    }
    return true;
  };
  PostMessageA(g_Frame.MainWindow(), WM_COMMAND, 0x4581, 0);
  EXPECT_EQ(g_App.RunMessageLoop(), 3);
  EXPECT_TRUE(pumpSawQuit);
}

BOOL WINAPI BrokenQueue(LPMSG, HWND, UINT, UINT) {
  return -1;
}

TEST_F(CommandTest, AFailingQueueEndsTheLoopsInsteadOfSpinning) {
  int closed = 0;
  g_App.SetShutdown([&] { ++closed; });
  Kel_APP::SetMessageSource(&BrokenQueue);
  EXPECT_FALSE(g_App.PumpOneMessage());
  EXPECT_NE(g_App.RunMessageLoop(), 0);
  EXPECT_EQ(closed, 1);
}

TEST_F(CommandTest, TheMenuCommandsHelpLocksThePagesOwnHelp) {
  struct Case {
    const char* reference;
    const char* file;  // F1 during the command
    const char* topic;
    bool locked;
  };
  const Case cases[] = {
      {"TEST.HTM#RUN", "TEST.HTM", "RUN", true},
      {"TEST.HTM", "TEST.HTM", "START", true},
      // A file part under 4 characters leaves the default file; the anchor is still taken.
      {"A.H#RUN", "SERANTO.HTM", "RUN", false},
  };
  for (const Case& c : cases) {
    g_App.Pages().Clear();
    ScriptedPage* page = AddPage(11);
    g_App.AddHelpEntry(0x4581, c.reference, "Info");
    bool locked = false;
    page->run = [&](std::int16_t) {
      locked = page->IsLocked();
      page->SetHelpStr("OWN.HTM", "OWN");  // ignored while locked
      g_App.ShowContextHelp();
      return true;
    };
    m_help.shown.clear();
    g_App.OnCommand(0x4581);
    EXPECT_EQ(locked, c.locked) << c.reference;
    const std::string expected =
        c.locked ? std::string(c.file) + "#" + c.topic : std::string("OWN.HTM#OWN");
    EXPECT_EQ(m_help.shown, (std::vector<std::string>{expected})) << c.reference;
  }
}

TEST_F(CommandTest, HelpTextsFromAnotherThreadReachTheRunningPage) {
  ScriptedPage* page = AddPage(12);
  page->run = [&](std::int16_t) {
    std::thread worker([] { g_App.SetPageHelp("ERROR.HTM", "E17"); });
    worker.join();
    // Only the interface thread writes the page's texts, when it takes the message.
    EXPECT_EQ(page->HelpFile(), "SERANTO.HTM");
    while (GetQueueStatus(QS_POSTMESSAGE) != 0 && g_App.PumpOneMessage()) {
    }
    EXPECT_EQ(page->HelpFile(), "ERROR.HTM");
    EXPECT_EQ(page->HelpTopic(), "E17");
    return true;
  };
  // An item without a help entry of its own: the page's help is not locked.
  g_App.OnCommand(0x4602);
  EXPECT_EQ(page->items.size(), 1u);
  // Texts sent during one command do not reach the page in the next one.
  page->run = [&](std::int16_t item) {
    if (item == 2) {
      std::thread([] { g_App.SetPageHelp("LATE.HTM", "L"); }).join();
    } else {
      while (GetQueueStatus(QS_POSTMESSAGE) != 0 && g_App.PumpOneMessage()) {
      }
      EXPECT_NE(page->HelpFile(), "LATE.HTM");
    }
    return true;
  };
  g_App.OnCommand(0x4602);
  g_App.OnCommand(0x4603);
  EXPECT_EQ(page->items.size(), 3u);
}

}  // namespace
