// The document panes and the text-editor pane: painting a page's document through the
// report writer, their keys and codes, and the editor's texts, limits and files.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/Kel_FILE.h"
#include "base/recording_message_sink.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_WP_ASC.h"
#include "shell/Kel_WP_DOKU.h"
#include "shell/Kel_WP_MODU.h"
#include "shell/doku_fixture.h"
#include "w32/user_test.h"

namespace {

// A menu page whose document is a title block and numbered lines, counting its writings.
class TestPage : public Kel_DOKU_PAGE {
 public:
  explicit TestPage(Kel_DOKU& doku) : m_doku(doku) {}
  // With a null title the report writer puts in its own, which the painting test relies on. The
  // count goes up once per call, so a test can tell that a paint really asked for the document.
  void WriteDocument() override {
    ++writings;
    m_doku.WriteTitleBlock(title);
    m_doku.Underline(0);
    for (int i = 1; i <= lines; ++i) {
      Kel_BLC_STR text(("Document line " + std::to_string(i)).c_str());
      m_doku.WriteLine(&text);
    }
  }
  int writings = 0;
  // Ten lines fit on one page; the printing test raises this to 70 to get a second one.
  int lines = 10;
  const char* title = "Pane document";

 private:
  Kel_DOKU& m_doku;
};

// Counts help requests by way of a hook set for the length of one test. The hook is a lambda
// without captures, so the counter has to be static, and SetUp puts it back to 0 because it
// outlives the fixture object.
class DocumentPaneTest : public DokuTest {
 protected:
  void SetUp() override {
    DokuTest::SetUp();
    s_helps = 0;
    Kel_SetDocumentHelp([] { ++s_helps; });
  }
  void TearDown() override {
    Kel_SetDocumentHelp(nullptr);
    DokuTest::TearDown();
  }
  static inline int s_helps = 0;
};

// Sends one message to a fresh pane per case and compares the codes that arrive at the host.
// Escape, F9, F10 and F12 all come out as 10, F4 and F11 as their own numbers, and command 59
// unchanged. An empty list means that the pane dealt with the key and passed nothing on.
TEST_F(DocumentPaneTest, ExitKeysGoOnToThePage) {
  struct Case {
    UINT msg;
    WPARAM key;
    std::vector<int> codes;  // what reaches the page
  } cases[] = {
      {WM_KEYDOWN, VK_ESCAPE, {10}},
      {WM_KEYDOWN, VK_F9, {10}},
      {WM_KEYDOWN, VK_F10, {10}},
      {WM_KEYDOWN, VK_F12, {10}},
      {WMU_FIELD_KEY, VK_ESCAPE, {10}},
      {WM_KEYDOWN, VK_F4, {4}},
      {WM_KEYDOWN, VK_F11, {11}},
      {WMU_COMMAND, 59, {59}},
      // Taken by the pane itself: help, print, screen switch.
      {WM_KEYDOWN, VK_F1, {}},
      {WM_KEYDOWN, VK_F2, {}},
      {WM_KEYDOWN, VK_F3, {}},
      {WMU_COMMAND, 52, {}},
  };
  m_app.answer = KEY_EXIT;  // the print form is cancelled
  for (const Case& c : cases) {
    Kel_WP_DOKU pane;
    ASSERT_NE(pane.Attach(m_host), nullptr);
    ASSERT_TRUE(m_doku->BeginScreen(1, &pane));
    // Attaching and beginning the screen may leave records of their own, so the list is emptied
    // right before the message under test.
    s_records.clear();
    SendMessageA(pane.Hwnd(), c.msg, c.key, 0);
    EXPECT_EQ(HostCodes(), c.codes) << c.msg << " " << c.key;
  }
  // Counted over the whole table: F1 is the one case that asks for help.
  EXPECT_EQ(s_helps, 1);
  EXPECT_EQ(m_app.forms, 2);  // F2 and the button of key 2 asked for a print
}

// The plain pane handles F3 itself, while the list pane hands its keys to the host. This pane has
// not been given to m_doku with BeginScreen, and the switch shows up on the global g_Doku.
TEST_F(DocumentPaneTest, ScreenKeySwitchesTheOutputAndTheListPanePassesEveryCode) {
  Kel_WP_DOKU pane;
  ASSERT_NE(pane.Attach(m_host), nullptr);
  const bool before = g_Doku.ScreenOutput();
  SendMessageA(pane.Hwnd(), WM_KEYDOWN, VK_F3, 0);
  EXPECT_NE(g_Doku.ScreenOutput(), before);
  // g_Doku outlives the test, so the switch is turned back for the tests that follow.
  g_Doku.ToggleScreen();
  Kel_WP_DK list;
  ASSERT_NE(list.Attach(m_host), nullptr);
  s_records.clear();
  for (WPARAM key : {VK_F2, VK_F3, VK_ESCAPE}) {
    SendMessageA(list.Hwnd(), WM_KEYDOWN, key, 0);
  }
  SendMessageA(list.Hwnd(), WMU_COMMAND, 53, 0);
  // F2, F3 and Escape arrive as 2, 3 and 10; command 53 keeps its number.
  EXPECT_EQ(HostCodes(), (std::vector<int>{2, 3, 10, 53}));
}

// Paints the same page in both languages and looks for ink where the title belongs.
TEST_F(DocumentPaneTest, PaintingWritesThePageDocumentOntoThePane) {
  struct Case {
    int language;
    const char* title;
  } cases[] = {{0, "SERANTO Bericht"}, {1, "SERANTO report"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(StartOnInstallation(c.language));
    // SetUp built the writer while language 1 was running, so its texts are read again after the
    // installation is started in the case's language.
    m_doku->LoadTexts();
    EXPECT_STREQ(m_doku->Title().Text(), c.title);
    TestPage page(*m_doku);
    page.title = nullptr;  // the writer's own title, in the language
    Kel_WP_DOKU pane;
    ASSERT_NE(pane.Attach(m_host), nullptr);
    pane.Move(0, 0, 1000, 560);
    pane.SetPage(&page);
    ASSERT_TRUE(m_doku->BeginScreen(1, &pane));
    // Sets the page count to 0, so that the 1 expected below can come from nothing but the paint.
    m_doku->SetLastPage(0);
    pane.Repaint(true);
    // The repaint is worked off in the message loop; before that neither the count of writings nor
    // the pixels can be relied on.
    w32::test::RunUntilIdle();
    EXPECT_GE(page.writings, 1);
    EXPECT_EQ(m_doku->LastPage(), 1);  // learned from the first paint
    // The title sits right-aligned at the right column of line 1: dark pixels there.
    const int cell = pane.Surface().CellWidth();
    const int line = pane.Surface().LineHeight();
    bool inked = false;
    // Scans the cells from 60 up to 76 within the first text line and stops at the first pixel
    // whose low byte is below 0x80. One dark pixel is enough, so the test does not depend on the
    // shapes of the font.
    for (int x = 60 * cell; x < 76 * cell && !inked; ++x) {
      for (int y = 2; y < line && !inked; ++y) {
        inked = (w32::test::PixelAt(pane.Hwnd(), x, y) & 0xFF) < 0x80;
      }
    }
    EXPECT_TRUE(inked) << c.language;
    const std::string png = (m_pdfFolder.Path() / "document-pane.png").string();
    EXPECT_TRUE(w32::test::DumpWindowPng(pane.Hwnd(), png.c_str()));
    // With this variable set, the picture is copied out of the temporary folder under a name with
    // the language number, so that the two cases do not overwrite each other.
    if (const char* keep = std::getenv("SERANTO_KEEP_PNG")) {
      std::filesystem::copy_file(
          png, std::string(keep) + "/document-pane-" + std::to_string(c.language) + ".png",
          std::filesystem::copy_options::overwrite_existing);
    }
    m_doku->EndScreen();
  }
}

// Prints through the pane's own command. The host's answer is left at KEY_ENTER, so the print form
// is accepted, and SendMessageA returns after the pane has handled the command, so the PDF can be
// read straight away.
TEST_F(DocumentPaneTest, PrintingAPaneWritesItsDocumentOntoThePrinter) {
  TestPage page(*m_doku);
  page.lines = 70;
  Kel_WP_DOKU pane;
  ASSERT_NE(pane.Attach(m_host), nullptr);
  pane.SetPage(&page);
  ASSERT_TRUE(m_doku->BeginScreen(1, &pane));
  SendMessageA(pane.Hwnd(), WMU_COMMAND, KEY_F2, 0);
  m_doku->EndScreen();
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("Pane document"), std::string::npos);
  EXPECT_NE(pages[1].find("Document line 70"), std::string::npos);
  EXPECT_FALSE(m_doku->Printing());
}

// Gives each test an editor already attached to the host window, with the report writer's fixture
// beneath for the installation and the temporary folder.
class TextEditorTest : public DokuTest {
 protected:
  void SetUp() override {
    DokuTest::SetUp();
    ASSERT_NE(m_editor.Attach(m_host), nullptr);
  }
  Kel_WP_ASC m_editor;
};

// The limit is 32767 characters: that length goes in and comes back whole, while 32768 is refused
// with one message and leaves the old text standing.
TEST_F(TextEditorTest, TextsGoInAndComeBack) {
  RecordingMessageSink sink;
  struct Case {
    std::string text;
    bool set;
    std::vector<int> messages;
  } cases[] = {
      {"abc", true, {}},
      {"", true, {}},  // an empty text empties the control
      {"line 1\r\nline 2\r\n", true, {}},
      {std::string(32000, 'x'), true, {}},
      {std::string(32767, 'y'), true, {}},
      {std::string(32768, 'z'), false, {Kel_WP_ASC::kMsgTooLong}},
  };
  for (const Case& c : cases) {
    sink.Reset(1);
    // A known text goes in first, so an empty text must really clear the control and a refused one
    // must really leave it alone.
    Kel_BLC_STR before("previous");
    ASSERT_TRUE(m_editor.SetText(&before));
    Kel_BLC_STR text;
    text.SetText(c.text.c_str());
    EXPECT_EQ(m_editor.SetText(&text), c.set) << c.text.size();
    EXPECT_EQ(sink.Records(), c.messages) << c.text.size();
    Kel_BLC_STR back("sentinel");
    ASSERT_TRUE(m_editor.GetText(&back)) << c.text.size();
    EXPECT_EQ(std::string(back.Text(), back.Length()), c.set ? c.text : "previous")
        << c.text.size();
    // The 8 is the length of "previous", which stays in place when the new text is refused.
    EXPECT_EQ(back.Length(), static_cast<std::int32_t>(c.set ? c.text.size() : 8));
  }
  EXPECT_FALSE(m_editor.PutText(nullptr));
  EXPECT_FALSE(m_editor.GetText(nullptr));
}

// A refused file gives exactly one message and leaves the text in the editor untouched.
TEST_F(TextEditorTest, FilesTheControlCannotHoldAreRefusedAndKept) {
  RecordingMessageSink sink;
  // The strings with a 0 byte are built with an explicit length, 12 and 5, because a plain literal
  // would end at the 0 and the case would test nothing.
  struct Case {
    const char* what;
    std::string bytes;
    int message;
  } cases[] = {
      {"a 0 byte inside", std::string("before\0after", 12), 68},
      {"a 0 byte at the end", std::string("text\0", 5), 68},
      {"longer than the limit", std::string(32768, 'l'), Kel_WP_ASC::kMsgTooLong},
  };
  const std::filesystem::path path = m_pdfFolder.Path() / "BINARY.TXT";
  for (const Case& c : cases) {
    sink.Reset(1);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << c.bytes;
    }
    Kel_BLC_STR kept("kept");
    ASSERT_TRUE(m_editor.SetText(&kept));
    Kel_FILE file;
    file.SetPath(TempFolder::WinOf(path).c_str());
    EXPECT_FALSE(m_editor.LoadFile(&file)) << c.what;
    EXPECT_EQ(sink.Records(), (std::vector<int>{c.message})) << c.what;
    Kel_BLC_STR back;
    ASSERT_TRUE(m_editor.GetText(&back));
    EXPECT_STREQ(back.Text(), "kept") << c.what;
  }
}

TEST_F(TextEditorTest, ATooLongWindowTextIsRefusedOnReadingBack) {
  RecordingMessageSink sink;
  const std::string big(40000, 'w');
  // Setting the window text directly goes round the length check in SetText, which is how the
  // control comes to hold 40000 characters. GetText then has to refuse and leave its output string
  // as it was.
  SetWindowTextA(m_editor.Hwnd(), big.c_str());
  Kel_BLC_STR back("kept");
  EXPECT_FALSE(m_editor.GetText(&back));
  EXPECT_STREQ(back.Text(), "kept");
  EXPECT_EQ(sink.Records(), (std::vector<int>{Kel_WP_ASC::kMsgTooLong}));
}

// Typing has a lower limit than SetText: at 32000 characters further keys add nothing, although
// SetText takes up to 32767.
TEST_F(TextEditorTest, TypingStopsAtTheLimit) {
  Kel_BLC_STR text(std::string(32000, 'a').c_str());
  ASSERT_TRUE(m_editor.SetText(&text));
  SetFocus(m_editor.Hwnd());
  // Moves the caret to the end, so that the two letters would be appended if the limit let them
  // in.
  SendMessageA(m_editor.Hwnd(), WM_KEYDOWN, VK_END, 0);
  w32::test::TypeText("bc");
  w32::test::RunUntilIdle();
  EXPECT_EQ(GetWindowTextLengthA(m_editor.Hwnd()), 32000);
}

TEST_F(TextEditorTest, PageKeysGoToTheParentAndStillReachTheControl) {
  Kel_BLC_STR text("one\r\ntwo");
  ASSERT_TRUE(m_editor.SetText(&text));
  SetFocus(m_editor.Hwnd());
  w32::test::RunUntilIdle();
  // The messages caused by the text and the focus change have been worked off by now and are
  // dropped, so that the records hold the keys alone.
  s_records.clear();
  for (UINT key : {VK_F2, VK_RETURN, VK_ESCAPE, VK_TAB, VK_LEFT}) {
    w32::test::PressKey(key);
    w32::test::RunUntilIdle();
  }
  std::vector<WPARAM> forwarded;
  for (const HostRecord& r : s_records) {
    if (r.msg == WMU_FIELD_KEY) {
      forwarded.push_back(r.wParam);
    }
  }
  // The left arrow is missing on purpose: it belongs to the control and is not reported to the
  // parent.
  EXPECT_EQ(forwarded, (std::vector<WPARAM>{VK_F2, VK_RETURN, VK_ESCAPE, VK_TAB}));
  // The control took Enter and Tab itself as well.
  Kel_BLC_STR back;
  ASSERT_TRUE(m_editor.GetText(&back));
  // Enter and Tab insert characters, so the text must have grown beyond its 8 characters.
  EXPECT_GT(back.Length(), text.Length());
}

TEST_F(TextEditorTest, AFileLoadedAndSavedUnchangedKeepsItsBytes) {
  // The umlaut literal is split after \xFC because a hex escape takes in all hex digits that
  // follow, and the f of the next part would be read as one.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"lines", "first line\r\nsecond line\r\n"},
      {"no last line end", "first\r\nlast"},
      {"empty file", ""},
      {"bare line ends", "a\nb\rc\n\rd\r\n"},
      {"umlauts",
       "Pr\xFC"
       "fstation \xE4\xF6\xDF\r\n"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = m_pdfFolder.Path() / "TEXT.TXT";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << c.bytes;
    }
    Kel_FILE file;
    file.SetPath(TempFolder::WinOf(path).c_str());
    // Saving goes to the file that was just loaded, so the mode has to allow replacing it.
    file.SetMode(FILE_MODE_OVERWRITE);
    ASSERT_TRUE(m_editor.LoadFile(&file)) << c.what;
    ASSERT_TRUE(m_editor.SaveFile(&file)) << c.what;
    std::ifstream in(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared byte for byte: lone carriage returns and line feeds must not be turned into pairs,
    // and no line end may be added at the end.
    EXPECT_EQ(saved, c.bytes) << c.what;
  }
}

}  // namespace

namespace {

// The document window: a window whose every message the report writer sees first.
class DocumentWindowTest : public DokuTest {
 protected:
  // s_doku is set before the window is created, because CreateWindowExA already sends messages to
  // Proc.
  void SetUp() override {
    DokuTest::SetUp();
    s_doku = m_doku.get();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = "DOKU_TEST_WIN";
    // The result is not looked at: if the name is still registered from an earlier test, that
    // class serves, and it has the same Proc.
    RegisterClassExA(&wc);
    m_window = CreateWindowExA(0, "DOKU_TEST_WIN", "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300,
                               m_host, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
  }
  // The window goes first, while the writer can still receive its last messages. The pointer is
  // cleared before the base class destroys the writer.
  void TearDown() override {
    DestroyWindow(m_window);
    s_doku = nullptr;
    DokuTest::TearDown();
  }
  // A window procedure has no object, hence the static pointer. A message the writer takes ends
  // here with 0; the rest gets the system's default handling.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (s_doku != nullptr && s_doku->OnMessage(hwnd, msg, wParam, lParam)) {
      return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  static inline Kel_DOKU* s_doku = nullptr;
  HWND m_window = nullptr;
};

// The same action is reached by key, by command and by field key: 113 is the key F2 and prints,
// just as codes 2 and 52 do, while 114, 3 and 53 switch the output. Code 4 does nothing. Unlike
// the pane, this window ends on F11 (122) and on command 59.
TEST_F(DocumentWindowTest, CodesPrintSwitchOrEndTheWindow) {
  struct Case {
    UINT msg;
    WPARAM code;
    int forms;      // print forms asked
    bool switched;  // screen output flipped
    bool ends;
  } cases[] = {
      {WM_KEYDOWN, 113, 1, false, false}, {WM_COMMAND, 2, 1, false, false},
      {WMU_COMMAND, 52, 1, false, false}, {WM_KEYDOWN, 114, 0, true, false},
      {WMU_FIELD_KEY, 3, 0, true, false}, {WM_COMMAND, 53, 0, true, false},
      {WM_KEYDOWN, 27, 0, false, true},   {WM_KEYDOWN, 120, 0, false, true},
      {WM_KEYDOWN, 122, 0, false, true},  {WMU_COMMAND, 9, 0, false, true},
      {WMU_COMMAND, 59, 0, false, true},  {WM_COMMAND, 10, 0, false, true},
      {WMU_COMMAND, 4, 0, false, false},
  };
  m_app.answer = KEY_EXIT;
  for (const Case& c : cases) {
    m_app.forms = 0;
    const bool screen = m_doku->ScreenOutput();
    // Posted, not sent: the message has to wait in the queue until RunDocumentWindow runs its
    // loop.
    PostMessageA(m_window, c.msg, c.code, 0);
    if (!c.ends) {
      // Without a second message that ends the window, the loop would go on waiting after the
      // codes that keep it open.
      PostMessageA(m_window, WM_COMMAND, 10, 0);  // ends the window after the case's code
    }
    EXPECT_EQ(m_doku->RunDocumentWindow(), KEY_EXIT) << c.msg << " " << c.code;
    EXPECT_EQ(m_app.forms, c.forms) << c.msg << " " << c.code;
    EXPECT_EQ(m_doku->ScreenOutput() != screen, c.switched) << c.msg << " " << c.code;
    // Turned back so that the next case starts from the same setting.
    if (m_doku->ScreenOutput() != screen) {
      m_doku->ToggleScreen();
    }
  }
}

// A nested loop that swallowed the quit would keep the program running. The window ends with the
// exit code, and the quit with its value 3 must still be there for the loop outside.
TEST_F(DocumentWindowTest, AQuitEndsTheWindowAndGoesOnOutward) {
  PostQuitMessage(3);
  EXPECT_EQ(m_doku->RunDocumentWindow(), KEY_EXIT);
  EXPECT_FALSE(m_doku->WindowRunning());
  int code = 0;
  EXPECT_FALSE(w32::test::RunUntilIdle(&code));
  EXPECT_EQ(code, 3);
}

// PostMessageA puts the command into the queue of the thread that owns the window. After the join
// it has been posted but not handled, so the folder is still empty; the PDF appears when this
// thread runs its loop.
TEST_F(DocumentPaneTest, AWorkerHandsItsPrintToTheInterfaceThread) {
  TestPage page(*m_doku);
  Kel_WP_DOKU pane;
  ASSERT_NE(pane.Attach(m_host), nullptr);
  pane.SetPage(&page);
  ASSERT_TRUE(m_doku->BeginScreen(1, &pane));
  // The handle is fetched on this thread, so the worker does not touch the pane object.
  HWND target = pane.Hwnd();
  std::thread worker([target] { PostMessageA(target, WMU_COMMAND, KEY_F2, 0); });
  worker.join();
  EXPECT_EQ(PdfCount(), 0u);  // nothing printed on the worker
  w32::test::RunUntilIdle();
  EXPECT_EQ(PdfCount(), 1u);
  m_doku->EndScreen();
}

}  // namespace

namespace {

// The text-editor page: the editor as the body of a page whose key bar labels F2.
TEST_F(TextEditorTest, TheEditorPageEndsOnItsKeysAndSavesThroughTheReplace) {
  // The page itself saves nothing: it returns a code, and the caller saves on F2 alone. The typed
  // X therefore reaches the file in the first case and is lost in the two others.
  struct Case {
    UINT key;
    std::int16_t code;
    std::string saved;
  } cases[] = {
      {VK_F2, KEY_F2, "Xfirst\r\nsecond\r\n"},
      {VK_ESCAPE, KEY_EXIT, "first\r\nsecond\r\n"},  // left without saving
      {VK_F9, KEY_EXIT, "first\r\nsecond\r\n"},
  };
  const std::filesystem::path path = m_pdfFolder.Path() / "EDIT.TXT";
  for (const Case& c : cases) {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << "first\r\nsecond\r\n";
    }
    Kel_FILE file;
    file.SetPath(TempFolder::WinOf(path).c_str());
    file.SetMode(FILE_MODE_OVERWRITE);
    Kel_WP_MODU page;
    ASSERT_NE(page.Attach(m_host), nullptr);
    page.Move(0, 0, 700, 500);
    ASSERT_TRUE(page.LoadKeyBarFrom("RMU.TSY", 2));
    auto* editor = new Kel_WP_ASC();
    // The page takes over the editor made with new; DropBody below destroys its window, and there
    // is no delete here.
    ASSERT_TRUE(page.SetBody(editor, true));
    HWND edit = editor->Hwnd();
    ASSERT_TRUE(editor->LoadFile(&file));
    SetFocus(edit);
    // After loading, the caret stands at the start, so the letter goes in front of "first".
    w32::test::TypeText("X");
    // Pressed before the page runs, so that RunModal finds the key waiting and returns.
    w32::test::PressKey(c.key);
    const std::int16_t code = page.RunModal();
    EXPECT_EQ(code, c.code) << c.key;
    if (code == KEY_F2) {
      // Saving needs the living editor, so it comes before DropBody.
      EXPECT_TRUE(editor->SaveFile(&file));
    }
    page.DropBody();
    EXPECT_FALSE(IsWindow(edit));
    std::ifstream in(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, c.saved) << c.key;
  }
}

}  // namespace

namespace {

// The document pages: a document pane as the body of a page with the document key bar.
TEST_F(DocumentPaneTest, DocumentPagesEndOnTheExitKeys) {
  // In the plain pane, printing and switching keep the page open, so that case needs an Escape at
  // its end; its two F3 presses also leave the output setting as it was. In the list pane F2 and
  // F3 end the page and ask for no print form.
  struct Case {
    bool list;  // the document-list pane
    std::vector<UINT> keys;
    std::int16_t code;
    int forms;
  } cases[] = {
      {false, {VK_ESCAPE}, KEY_EXIT, 0},
      {false, {VK_F9}, KEY_EXIT, 0},
      {false, {VK_F10}, KEY_EXIT, 0},
      {false, {VK_F12}, KEY_EXIT, 0},
      {false, {VK_F2, VK_F3, VK_F3, VK_ESCAPE}, KEY_EXIT, 1},  // print and switch stay
      {true, {VK_F2}, KEY_F2, 0},                              // the page prints the list itself
      {true, {VK_F3}, KEY_F3, 0},
      {true, {VK_ESCAPE}, KEY_EXIT, 0},
  };
  m_app.answer = KEY_EXIT;
  for (const Case& c : cases) {
    // The host lives through the whole table, so the count starts again with each case.
    m_app.forms = 0;
    Kel_WP_MODU page;
    ASSERT_NE(page.Attach(m_host), nullptr);
    page.Move(0, 0, 700, 500);
    ASSERT_TRUE(page.LoadKeyBarFrom("RMU.TSY", c.list ? 4 : 5));
    Kel_WP_DOKU* body = c.list ? new Kel_WP_DK() : new Kel_WP_DOKU();
    ASSERT_TRUE(page.SetBody(body, true));
    ASSERT_TRUE(m_doku->BeginScreen(1, body));
    // Kept because body may not be used after DropBody, while the handle can still be tested.
    HWND window = body->Hwnd();
    SetFocus(window);
    for (UINT key : c.keys) {
      w32::test::PressKey(key);
    }
    EXPECT_EQ(page.RunModal(), c.code) << c.list << " " << c.keys.size();
    EXPECT_EQ(m_app.forms, c.forms) << c.list << " " << c.keys.size();
    page.DropBody();
    EXPECT_FALSE(IsWindow(window));
    // Dropping the body while its screen was begun must put the writer back on its own screen, not
    // leave it pointing to a pane that is gone.
    EXPECT_EQ(m_doku->ActiveScreen(), &m_doku->OwnScreen());  // the page ended early
    m_doku->EndScreen();
  }
}

}  // namespace
