// The frame's modal pages: each runner started, fed a script of codes while it waits, and
// ended; the log holds the windows alive at each wait, and the end must leave exactly the
// windows, key bar and title there were before.
#include <string>
#include <utility>
#include <vector>

#include "base/Kel_BLC.h"
#include "base/Kel_FILE.h"
#include "base/temp_folder.h"
#include "frame_fixture.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_LDBO.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM_EL_PAGES.h"
#include "shell/Kel_HLP.h"
#include "shell/Kel_WP_ASC.h"
#include "shell/Kel_WP_DOKU.h"
#include "shell/Kel_WP_MSK.h"

namespace {

// Codes handed to the main pane, one per wait, when nothing else is queued.
struct Script {
  // A script lives on the stack of its test and is reached through g_script, so the pointer has to
  // be cleared before the script goes out of scope.
  explicit Script(std::vector<std::int16_t> list) : codes(std::move(list)) {}
  std::vector<std::int16_t> codes;
  // Index of the code to hand out next. It carries on across several runs under one script, so a
  // second page run starts with the code after the one that ended the first.
  std::size_t next = 0;
  // One entry for each scripted wait, so its size is also the number of codes handed out, the
  // fallback included.
  std::vector<int> windowsAtWait;
  std::vector<std::string> titleAtWait;
  // Set when a page waits again after the last code. Without it, a page that missed its ending
  // code and was ended by the fallback KEY_EXIT could pass for one that ended properly.
  bool exhausted = false;
};
Script* g_script = nullptr;
// In a script: the application is asked to close while the page waits.
constexpr std::int16_t kQuit = -1;

// Stands in for the message source of the waiting windows. When the main pane waits and no posted
// message is pending, it notes the window count and title and posts the next code, then fetches a
// message as usual. The page therefore gets its code through the queue, the same way as any other
// result.
BOOL WINAPI ScriptedGetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  Kel_WP_MODU& pane = g_Frame.MainPane();
  // The high word of GetQueueStatus tells what is in the queue now, the low word just what has
  // arrived since the last call. Holding back while a posted message is pending keeps a second
  // code from being handed out before the first is taken.
  if (g_script != nullptr && pane.Waiting() &&
      (HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) == 0) {
    g_script->windowsAtWait.push_back(w32::test::WindowCount());
    g_script->titleAtWait.push_back(w32::test::WindowText(g_Frame.MainWindow()));
    // The fallback once the script has run out: it ends a page that would otherwise wait forever
    // and hang the test.
    std::int16_t code = KEY_EXIT;
    if (g_script->next < g_script->codes.size()) {
      code = g_script->codes[g_script->next++];
    } else {
      g_script->exhausted = true;
    }
    if (code == kQuit) {
      // The 4 is an arbitrary mark that the tests look for when they take the quit out of the
      // queue afterwards.
      PostQuitMessage(4);
    } else {
      PostMessageA(pane.Hwnd(), WMU_RESULT, static_cast<WPARAM>(code), 0);
    }
  }
  return GetMessageA(msg, hwnd, first, last);
}

// Notes the title and the window count before a page opens and compares with them after it has
// ended. The baseline is taken once per test, so a window left behind by one case of a loop also
// fails the cases after it.
class FramePagesTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    Kel_WP_MODU::SetMessageSource(&ScriptedGetMessage);
    // The frame is a global that outlives the single test, so its title is reset before it is
    // noted as the baseline.
    g_Frame.ResetTitle();
    m_titleBefore = w32::test::WindowText(g_Frame.MainWindow());
    m_windowsBefore = w32::test::WindowCount();
    // A page record of a table file: key bar 2, title 3, one field in the form at 4.
    TempFolder::WriteBytes(m_folder / "PAGE.TSY",
                           "Pages\r\n$F2 Save$F9 Cancel\r\nDocument\r\n"
                           "27 1 0 0 0 3 0 10 2 0 0 7 40 15 0 ;A field of the page.;\r\n");
    m_pageFile = m_folder.Win("PAGE.TSY");
  }
  void TearDown() override {
    // A failed ASSERT leaves the test body early with g_script still pointing to a dead local. It
    // is cleared first because the base TearDown runs the message queue until idle.
    g_script = nullptr;
    Kel_WP_MODU::SetMessageSource(nullptr);
    FrameTest::TearDown();
  }

  // The page is gone without a trace.
  void ExpectPageGone() {
    EXPECT_EQ(g_Frame.MainPane().Body(), nullptr);
    EXPECT_EQ(g_Frame.MainPane().KeyBar(), nullptr);
    EXPECT_EQ(w32::test::WindowCount(), m_windowsBefore);
    EXPECT_EQ(w32::test::WindowText(g_Frame.MainWindow()), m_titleBefore);
    // A frame that stayed busy would go on dropping menu commands after the page.
    EXPECT_FALSE(g_Frame.MainPaneBusy());
  }

  std::string m_titleBefore;
  int m_windowsBefore = 0;
  TempFolder m_folder;
  std::string m_pageFile;
};

// Selects which of the frame's blocking calls a case goes through; the same code can end one and
// not another, as 13 ends a form page but not a pane page.
enum class Runner { Form, Pane, UntilCommand, TextEditor };

struct EndingCase {
  const char* what;
  Runner runner;
  std::vector<std::int16_t> codes;
  std::int16_t result;
  // Counts the codes consumed, the ending one included: {3, 4, 10} on a form page makes 3 waits,
  // since 3 and 4 have no button and 10 ends it.
  std::size_t waits;
};

// Key bar 2 of "RMU.TSY" labels F2 and F9; nothing else has a button.
const EndingCase kEndings[] = {
    {"form page ends on Enter without a button for it", Runner::Form, {13}, 13, 1},
    {"form page keeps waiting on an unlabelled key", Runner::Form, {3, 4, 10}, 10, 3},
    {"form page ends on a labelled key", Runner::Form, {2}, 2, 1},
    {"form page ends on a labelled key's button", Runner::Form, {52}, 52, 1},
    {"form page ends on the other labelled key", Runner::Form, {11, 9}, 9, 2},
    {"pane page does not end on Enter", Runner::Pane, {13, 10}, 10, 2},
    {"pane page ends on a labelled key", Runner::Pane, {5, 59}, 59, 2},
    {"until command ends on F11", Runner::UntilCommand, {11}, 11, 1},
    {"until command ends on a double click", Runner::UntilCommand, {22}, 22, 1},
    {"until command waits on unlabelled keys 1..9", Runner::UntilCommand, {3, 5, 2}, 2, 3},
    {"until command ends on Enter", Runner::UntilCommand, {13}, 13, 1},
    {"text editor ends on Esc", Runner::TextEditor, {3, 10}, 10, 2},
    {"text editor ends on F2", Runner::TextEditor, {2}, 2, 1},
    {"a quit ends a form page", Runner::Form, {3, kQuit}, 10, 2},
    {"a quit ends a pane page", Runner::Pane, {kQuit}, 10, 1},
    {"a quit ends a page waiting for a command", Runner::UntilCommand, {kQuit}, 10, 1},
};

// Form, pane and script are built anew for each case, so nothing carries over but the frame
// itself, which is what the checks at the end of the round look at.
TEST_F(FramePagesTest, RunnersEndOnTheirCodesAndLeaveNothingBehind) {
  for (const EndingCase& c : kEndings) {
    SCOPED_TRACE(c.what);
    Script script(c.codes);
    g_script = &script;
    Kel_MSK form;
    Kel_WP_MSK pane;
    ASSERT_TRUE(pane.SetMask(&form, 0, false));
    Kel_BLC_STR text("line one\r\nline two");
    // No case expects -1, so a case whose runner was not called cannot match by chance.
    std::int16_t code = -1;
    switch (c.runner) {
      case Runner::Form:
        code = g_Frame.RunFormPage("RMU.TSY", 2, 3, &form);
        break;
      case Runner::Pane:
        code = g_Frame.RunPanePage("RMU.TSY", 2, 3, &pane);
        break;
      case Runner::UntilCommand:
        code = g_Frame.RunPaneUntilCommand("RMU.TSY", 2, 3, &pane);
        break;
      case Runner::TextEditor:
        code = g_Frame.RunTextEditorPage(&text);
        break;
    }
    // Cleared before the queue is run below, so that no further code can come from this script.
    g_script = nullptr;
    EXPECT_EQ(code, c.result);
    // Needed beside the result: for a case that expects 10, the fallback code would give the same
    // result as the scripted one.
    EXPECT_FALSE(script.exhausted);
    // The quit outlives the page and its drain, for the loop outside.
    const bool quitAsked = !c.codes.empty() && c.codes.back() == kQuit;
    int quitCode = 0;
    // RunUntilIdle answers false when it meets a quit. Taking the quit out here also keeps it from
    // ending the page of the next case at its first wait.
    EXPECT_EQ(w32::test::RunUntilIdle(&quitCode), !quitAsked);
    if (quitAsked) {
      EXPECT_EQ(quitCode, 4);
    }
    // An ASSERT, because a wrong count means the page ended on another code than meant, and the
    // checks per wait would then say little.
    ASSERT_EQ(script.windowsAtWait.size(), c.waits);
    for (std::size_t i = 0; i < script.windowsAtWait.size(); ++i) {
      // The body and the key bar are there while the page waits.
      EXPECT_GE(script.windowsAtWait[i], m_windowsBefore + 1) << "wait " << i;
      // The text editor is started without a table file or a title number, so there is no expected
      // page title to compare.
      if (c.runner != Runner::TextEditor) {
        EXPECT_EQ(script.titleAtWait[i], m_titleBefore + ":  Document") << "wait " << i;
      }
    }
    ExpectPageGone();
    // A lent pane stays the caller's and keeps its form.
    EXPECT_EQ(pane.Content(), &form);
    // For the editor ending on F2 this also shows that reading the text back from the control
    // keeps the line break as it was.
    EXPECT_STREQ(text.Text(), "line one\r\nline two");
  }
}

// Each runner must answer 0, which is no key code, before it opens or waits for anything. The
// script is there to prove this: had a page waited, windowsAtWait would have an entry.
TEST_F(FramePagesTest, RunnersWithoutTheirObjectShowNothing) {
  Script script({2});
  g_script = &script;
  // A pane object without SetMask, so it exists but has no form; that counts as missing just like
  // a null pane.
  Kel_WP_MSK formless;
  EXPECT_EQ(g_Frame.RunFormPage("RMU.TSY", 2, 3, nullptr), 0);
  EXPECT_EQ(g_Frame.RunPanePage("RMU.TSY", 2, 3, nullptr), 0);
  EXPECT_EQ(g_Frame.RunPanePage("RMU.TSY", 2, 3, &formless), 0);
  EXPECT_EQ(g_Frame.RunPaneUntilCommand("RMU.TSY", 2, 3, nullptr), 0);
  EXPECT_EQ(g_Frame.RunTextEditorPage(nullptr), 0);
  EXPECT_FALSE(g_Frame.ShowPaneInMain("RMU.TSY", 2, 3, nullptr));
  EXPECT_FALSE(g_Frame.ShowMaskPage("RMU.TSY", 2, &formless));
  g_Frame.ShowPageDocument(nullptr);
  EXPECT_TRUE(script.windowsAtWait.empty());
  // With no page open the answer is KEY_EXIT, although the script still holds its unused 2.
  EXPECT_EQ(g_Frame.WaitForCode(), KEY_EXIT);
  ExpectPageGone();
}

// A button sends its key plus 50, so 52 is the button of F2 and 59 that of F9. F9 is labelled on
// this page and ends it, yet it does not confirm: ending and confirming are separate questions.
TEST_F(FramePagesTest, ConfirmAcceptsOnlySaveEnterAndTheSaveButton) {
  const struct {
    std::int16_t code;
    bool confirmed;
  } kCases[] = {{2, true}, {13, true}, {52, true}, {10, false}, {9, false}, {59, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    Script script({c.code});
    g_script = &script;
    ASSERT_TRUE(g_Frame.ShowFormPage(m_pageFile.c_str(), 2, 0));
    EXPECT_EQ(g_Frame.ConfirmCurrentForm(true), c.confirmed);
    g_script = nullptr;
    // The refused codes end the page at the first wait too; they are not ignored until a
    // confirming one comes.
    EXPECT_EQ(script.windowsAtWait.size(), 1u);
    ExpectPageGone();
  }
}

// The key bar's buttons as "key label", joined by '|'; "none" without a bar.
std::string BarButtons() {
  // Walks the slots in order and skips the empty ones. Slot 0 comes first, and a key 10 stands
  // there, which is why an expected text can begin with "10 Exit" before "1 Help".
  Kel_WP_RMU* bar = g_Frame.MainPane().KeyBar();
  if (bar == nullptr) {
    return "none";
  }
  std::string out;
  for (int slot = 0; slot <= 9; ++slot) {
    if (Kel_WP_FT* button = bar->Button(slot)) {
      out += (out.empty() ? "" : "|") + std::to_string(button->Key()) + " " + button->Label();
    }
  }
  return out;
}

// The ways to open a form page without waiting. The first three give an empty page, the others
// also load a record from the page file.
enum class Open { Flags, LentPane, NoPane, FromFile, ByName, Coloured };

// Describes the state right after opening, while the page is still up. A null for the buttons
// marks an opening that failed and cleaned up after itself.
struct OpenCase {
  const char* what;
  Open how;
  std::int16_t record;  // 2 the page record of the file; 5 holds no form
  bool result;
  const char* title;    // after the title before; null: the title before
  const char* buttons;  // null: the page was ended again
  // An empty page adds 1; the loaded record 2, with its key bar of two buttons, adds 4.
  int windows;          // more than before while the page is open
};

const OpenCase kOpenings[] = {
    {"an empty form page", Open::Flags, 0, true, nullptr, "none", 1},
    {"an empty form page on a lent pane", Open::LentPane, 0, true, nullptr, "none", 1},
    {"without a pane one of the page's own", Open::NoPane, 0, true, nullptr, "none", 1},
    {"from a file object", Open::FromFile, 2, true, ":  Document", "2 Save|9 Cancel", 4},
    {"from a file object without the form", Open::FromFile, 5, false, nullptr, nullptr, 0},
    {"by name", Open::ByName, 2, true, ":  Document", "2 Save|9 Cancel", 4},
    {"by name without the form", Open::ByName, 5, false, nullptr, nullptr, 0},
    {"coloured", Open::Coloured, 2, true, ":  Document", "2 Save|9 Cancel", 4},
    {"coloured without the form", Open::Coloured, 5, false, nullptr, nullptr, 0},
};

// Opens the page in each way, checks what stands, then ends it. The flags 14 are passed each time
// and read back from the pane, which shows that every way hands them on.
TEST_F(FramePagesTest, FormPagesOpenLoadAndEndCleanly) {
  for (const OpenCase& c : kOpenings) {
    SCOPED_TRACE(c.what);
    Kel_MSK lentForm;
    Kel_WP_MSK lent;
    ASSERT_TRUE(lent.SetMask(&lentForm, 0, false));
    Kel_FILE file;
    file.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
    file.SetPath(m_pageFile.c_str());
    bool result = false;
    switch (c.how) {
      case Open::Flags:
        result = g_Frame.OpenFormPage(std::int16_t{14});
        break;
      case Open::LentPane:
        result = g_Frame.OpenFormPageWith(&lent, 14);
        break;
      case Open::NoPane:
        result = g_Frame.OpenFormPageWith(nullptr, 14);
        break;
      case Open::FromFile:
        result = g_Frame.OpenFormFromFile(&file, c.record, 14);
        break;
      case Open::ByName:
        result = g_Frame.ShowFormPage(m_pageFile.c_str(), c.record, 14);
        break;
      case Open::Coloured:
        result = g_Frame.ShowColouredFormPage(m_pageFile.c_str(), c.record, 14, 5);
        break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(w32::test::WindowCount(), m_windowsBefore + c.windows);
    EXPECT_EQ(w32::test::WindowText(g_Frame.MainWindow()),
              m_titleBefore + (c.title != nullptr ? c.title : ""));
    // After a failed opening there is no page to end, so the case must not reach the calls below,
    // which need a body pane.
    if (c.buttons == nullptr) {
      ExpectPageGone();
      continue;
    }
    EXPECT_EQ(BarButtons(), c.buttons);
    Kel_WP_MSK* body = g_Frame.CurrentFormPane();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->Content(), nullptr);
    EXPECT_EQ(body->Flags(), 14);
    // Compares two truth values: the body is the lent pane in the LentPane case and must be
    // another pane in all the other cases.
    EXPECT_EQ(body == &lent, c.how == Open::LentPane);
    // The page has a form of its own, empty until one is loaded.
    EXPECT_NE(body->Content(), &lentForm);
    EXPECT_EQ(body->Content()->Count(), c.record == 2 ? 1 : 0);
    if (c.how == Open::Coloured) {
      // The background brush belongs to the window class, so it is read from there and compared
      // with the pane's own brush for colour 5, the number given on opening.
      EXPECT_EQ(GetClassLongPtrA(body->Hwnd(), GCLP_HBRBACKGROUND),
                reinterpret_cast<LONG_PTR>(body->Surface().PaletteBrush(5)));
    }
    g_Frame.EndFormPage();
    ExpectPageGone();
    // A lent pane outlives its page.
    EXPECT_EQ(lent.Hwnd(), nullptr);
    EXPECT_NE(lent.Content(), nullptr);
  }
}

// Loading works on a page that is already open. Unlike opening with a missing form, a failed load
// keeps the page and fills it with a fallback form, so the page still has to be ended.
TEST_F(FramePagesTest, LoadingAFormIntoThePageSetsItsKeyBarAndTitle) {
  const struct {
    const char* what;
    const char* file;  // null: the page file of the test
    std::int16_t record;
    bool loaded;
    const char* title;
    const char* buttons;
    int fields;
  } kCases[] = {
      {"the page's form", nullptr, 2, true, "Document", "2 Save|9 Cancel", 1},
      {"a form found along the text folders", "PzDSE.TXF", 50, true, "Edit test step",
       "10 Exit|1 Help|2 OK|3 Choose|4 Edit|7 Short form|8 List", 13},
      // The fallback form says itself that the form is missing, and only ends.
      {"no form there", nullptr, 5, false, "Form not found", "10 End", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(g_Frame.OpenFormPage(std::int16_t{0}));
    EXPECT_EQ(g_Frame.LoadFormByName(c.file != nullptr ? c.file : m_pageFile.c_str(), c.record),
              c.loaded);
    EXPECT_EQ(w32::test::WindowText(g_Frame.MainWindow()), m_titleBefore + ":  " + c.title);
    // The page title stands in two places: bare in the main pane's own text and behind the program
    // title in the main window.
    EXPECT_EQ(w32::test::WindowText(g_Frame.MainPane().Hwnd()), c.title);
    EXPECT_EQ(BarButtons(), c.buttons);
    ASSERT_NE(g_Frame.CurrentForm(), nullptr);
    EXPECT_EQ(g_Frame.CurrentForm()->Count(), c.fields);
    g_Frame.EndFormPage();
    ExpectPageGone();
  }
  // Nothing to load into, or nothing to load.
  Kel_FILE file;
  file.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  file.SetPath(m_pageFile.c_str());
  // No page is open at this point, so an existing file and record are not enough. The two calls
  // after the next opening turn this round: a page is there but the source is null.
  EXPECT_FALSE(g_Frame.LoadFormPage(&file, 2));
  EXPECT_FALSE(g_Frame.LoadFormByName(m_pageFile.c_str(), 2));
  ASSERT_TRUE(g_Frame.OpenFormPage(std::int16_t{0}));
  EXPECT_FALSE(g_Frame.LoadFormPage(nullptr, 2));
  EXPECT_FALSE(g_Frame.LoadFormByName(nullptr, 2));
  g_Frame.EndFormPage();
  ExpectPageGone();
}

// Three waits for three codes show that neither 3 nor 53 ended the page, and that 10 did.
TEST_F(FramePagesTest, DocumentListPageStaysOnItsOwnKeysAndEndsOnEsc) {
  // F3 and button 3 switch the screen and keep the page although the bar labels F3.
  Script script({3, 53, 10});
  g_script = &script;
  g_Frame.RunDocumentPage();
  g_script = nullptr;
  EXPECT_EQ(script.windowsAtWait.size(), 3u);
  EXPECT_FALSE(script.exhausted);
  ExpectPageGone();
  // The writer must not stay attached to the surface of a pane that is gone.
  EXPECT_EQ(g_Doku.ActiveScreen(), &g_Doku.OwnScreen());
}

// Stands for a menu page's document and writes nothing, so the test sees just whether the frame
// asked for it.
class CountingDocument : public Kel_DOKU_PAGE {
 public:
  void WriteDocument() override { ++writes; }
  int writes = 0;
};

TEST_F(FramePagesTest, MenuPageDocumentIsWrittenAndTheWriterLetGo) {
  CountingDocument document;
  Script script({3, 10});
  g_script = &script;
  g_Frame.ShowPageDocument(&document);
  g_script = nullptr;
  // A lower bound, because how often the document is written while the page is up is not part of
  // what is tested.
  EXPECT_GE(document.writes, 1);
  EXPECT_EQ(script.windowsAtWait.size(), 2u);
  ExpectPageGone();
  // The pane's surface went with the page: the writer is back on its own.
  EXPECT_EQ(g_Doku.ActiveScreen(), &g_Doku.OwnScreen());
}

// Changes the text behind the page's back, so the caller's string can differ afterwards only if
// the page read the control. 2 and 52 do so; 10 and 9 end the page and leave "before".
TEST_F(FramePagesTest, EditedTextIsReadBackOnlyOnSave) {
  const struct {
    std::int16_t code;
    const char* after;
  } kCases[] = {{2, "typed"}, {52, "typed"}, {10, "before"}, {9, "before"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    Kel_BLC_STR text("before");
    Script script({c.code});
    g_script = &script;
    // The text is replaced in the control before the page waits for the code.
    Kel_WP_MODU::SetMessageSource([](LPMSG msg, HWND hwnd, UINT first, UINT last) -> BOOL {
      // The cast fails for any other kind of body, so the text is set just when the editor is the
      // waiting page. Setting it again at a later fetch does no harm.
      if (auto* body = dynamic_cast<Kel_WP_ASC*>(g_Frame.MainPane().Body());
          body != nullptr && g_Frame.MainPane().Waiting()) {
        SetWindowTextA(body->Hwnd(), "typed");
      }
      return ScriptedGetMessage(msg, hwnd, first, last);
    });
    EXPECT_EQ(g_Frame.RunTextEditorPage(&text), c.code);
    // The plain source is put back at once, so that the replaced text does not reach beyond the
    // run that needs it.
    Kel_WP_MODU::SetMessageSource(&ScriptedGetMessage);
    g_script = nullptr;
    EXPECT_STREQ(text.Text(), c.after);
    ExpectPageGone();
  }
}

TEST_F(FramePagesTest, OpeningAPageClearsTheOneBefore) {
  Kel_MSK form;
  Kel_WP_MSK first;
  Kel_WP_MSK second;
  ASSERT_TRUE(first.SetMask(&form, 0, false));
  ASSERT_TRUE(second.SetMask(&form, 0, false));
  ASSERT_TRUE(g_Frame.ShowPaneInMain("RMU.TSY", 2, 3, &first));
  // Taken with the first page open, so the later comparison shows that the second page replaced
  // the first one's windows instead of adding to them.
  const int withOne = w32::test::WindowCount();
  EXPECT_NE(first.Hwnd(), nullptr);
  ASSERT_TRUE(g_Frame.ShowPaneInMain("RMU.TSY", 2, 3, &second));
  // One page at a time: the first pane's window went, the title holds one page title.
  EXPECT_EQ(first.Hwnd(), nullptr);
  EXPECT_EQ(g_Frame.MainPane().Body(), &second);
  EXPECT_EQ(w32::test::WindowCount(), withOne);
  EXPECT_EQ(w32::test::WindowText(g_Frame.MainWindow()), m_titleBefore + ":  Document");
  // The frame's body points to a local pane here, so the page has to end before the test returns.
  g_Frame.EndPanePage();
  ExpectPageGone();
}

// A window that counts what reaches it and can post itself again.
struct Counter {
  int received = 0;
  // Starts true and is and-ed with each message, so a single one arriving while the frame is not
  // busy turns it false for good. With no message at all it stays true, which the empty queue case
  // relies on.
  bool busySeen = true;
  bool repost = false;
};
Counter* g_counter = nullptr;

// Counts the test's own message and lets everything else take the default way. With repost set,
// each message queues its successor, so the queue does not run empty by itself.
LRESULT CALLBACK CounterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_APP + 40 && g_counter != nullptr) {
    ++g_counter->received;
    g_counter->busySeen = g_counter->busySeen && g_Frame.MainPaneBusy();
    if (g_counter->repost) {
      PostMessageA(hwnd, WM_APP + 40, 0, 0);
    }
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// DrainPosted returns the number of messages it dispatched, at most the given rounds. With 8
// posted and 5 rounds it takes 5 and leaves 3 in the queue; with 2 posted and a quit behind them
// it stops at 2 of 10 rounds.
TEST_F(FramePagesTest, DrainTakesWhatIsQueuedBoundedAndKeepsTheQuit) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = CounterProc;
  wc.lpszClassName = "PagesDrainCounter";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND target = CreateWindowExA(0, "PagesDrainCounter", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(target, nullptr);
  const struct {
    const char* what;
    int posted;
    bool repost;
    bool quitAfter;
    int rounds;
    int taken;
  } kCases[] = {
      {"empty queue", 0, false, false, 5, 0},
      {"everything queued is taken", 3, false, false, 5, 3},
      {"no more than the rounds", 8, false, false, 5, 5},
      {"a message that posts itself again ends at the bound", 1, true, false, 7, 7},
      {"a quit ends the drain and stays queued", 2, false, true, 10, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Counter counter;
    counter.repost = c.repost;
    g_counter = &counter;
    for (int i = 0; i < c.posted; ++i) {
      PostMessageA(target, WM_APP + 40, 0, 0);
    }
    if (c.quitAfter) {
      PostQuitMessage(3);
    }
    EXPECT_EQ(Kel_FRM::DrainPosted(c.rounds, 0), c.taken);
    EXPECT_EQ(counter.received, c.taken);
    // Menu commands that come meanwhile are dropped, as during the page.
    EXPECT_TRUE(counter.busySeen);
    EXPECT_FALSE(g_Frame.MainPaneBusy());
    // Without this the message that posts itself again would keep RunUntilIdle from ever finding
    // the queue idle.
    counter.repost = false;
    int quitCode = -1;
    // Also takes the messages the bound left over, so the next case starts with an empty queue.
    // They still raise the counter, which is why it was compared before.
    EXPECT_EQ(w32::test::RunUntilIdle(&quitCode), !c.quitAfter);
    if (c.quitAfter) {
      EXPECT_EQ(quitCode, 3);
    }
    // The counter is a local of this round, and the window procedure must not reach it later.
    g_counter = nullptr;
  }
  DestroyWindow(target);
}

TEST_F(FramePagesTest, ListLoopsRunTheirPagesInTheMainPane) {
  Kel_ELO_UI* ui = Kel_GetListUI();
  ASSERT_NE(dynamic_cast<Kel_FRM_EL_PAGES*>(ui), nullptr);
  Kel_MSK form;
  Kel_WP_MSK pane;
  ASSERT_TRUE(pane.SetMask(&form, 0, false));
  // One script serves both rounds: the first skips 4 and ends on 11, the second goes on with 3,
  // skips it and ends on 22.
  Script script({4, 11, 3, 22});
  g_script = &script;
  // The loop's rounds keep one page: the pane stays the body between them.
  EXPECT_EQ(ui->RunPaneUntilCommand(&pane, "RMU.TSY", 2), 11);
  EXPECT_EQ(g_Frame.MainPane().Body(), &pane);
  const int during = w32::test::WindowCount();
  EXPECT_EQ(ui->RunPaneUntilCommand(&pane, "RMU.TSY", 2), 22);
  EXPECT_EQ(w32::test::WindowCount(), during);
  // Asked while the key bar is still up: 2 has a label there, 3 has none.
  EXPECT_TRUE(ui->IsExitCode(2));
  EXPECT_FALSE(ui->IsExitCode(3));
  g_script = nullptr;
  EXPECT_EQ(w32::test::WindowText(g_Frame.MainWindow()), m_titleBefore + ":  Document");
  // The rounds leave the page open on purpose, so the one who runs the loop has to end it.
  ui->EndPanePage();
  ExpectPageGone();
  EXPECT_EQ(ui->WaitForCode(), KEY_EXIT);
}

// One field of the home form is renumbered for each case and then activated. A few numbers open a
// fixed help file, 50 opens the reference in its own label, and 49 with the same label opens
// nothing, so the number decides and not the label.
TEST_F(FramePagesTest, HomePageFieldsOpenTheirHelp) {
  ASSERT_TRUE(g_Frame.ShowHomePage());
  const struct {
    std::int32_t number;
    const char* label;
    std::vector<std::string> shown;
  } kCases[] = {
      {10, "", {"MANUAL.HTM#START"}},
      {11, "", {"MANUAL.HTM#START"}},
      {12, "", {"MANUAL.HTM#START"}},
      {41, "", {"SERANTO.HTM#START"}},
      {50, "F7.HTM#TOLERANCE", {"F7.HTM#TOLERANCE"}},
      {49, "F7.HTM#TOLERANCE", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.number);
    m_help.shown.clear();
    Kel_MSK* home = g_Frame.HomeForm();
    ASSERT_NE(home, nullptr);
    auto* field = dynamic_cast<Kel_BOX0*>(home->FindByNumber(41));
    ASSERT_NE(field, nullptr);
    field->SetNumber(c.number);
    field->SetLabelText(c.label);
    // Select takes an index, and the field is known by its pointer, so the indices are tried in
    // turn until the selection is the field.
    for (std::int32_t i = 0; i < home->Count() && home->Selected() != field; ++i) {
      home->Select(i);
    }
    ASSERT_EQ(home->Selected(), field);
    // Sent, not posted: the command has been handled on return, and the recorded help can be
    // compared at once.
    SendMessageA(g_Frame.MainWindow(), WMU_COMMAND, KEY_HIT_VALUE, 0);
    EXPECT_EQ(m_help.shown, c.shown);
    // The next round looks the field up by 41 again and would not find it under the number of this
    // case.
    field->SetNumber(41);
  }
}

// The help marker (80) of a checklist field opens that field's help and the page goes on;
// on another field nothing opens, and 80 is judged as any other code.
TEST_F(FramePagesTest, HelpMarkerOfAFieldOpensItsHelpAndThePageGoesOn) {
  const struct {
    std::int16_t typeWord;
    bool helpShown;
  } kCases[] = {{37, true}, {3, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typeWord);
    Kel_HLP& viewer = Kel_TheHelpViewer();
    // The viewer is shared by the whole program, so it is closed first; a window left open would
    // make the case without help look as if it had opened one.
    viewer.Close();
    Script script({KEY_MARKER_BASE, KEY_EXIT});
    g_script = &script;
    ASSERT_TRUE(g_Frame.ShowFormPage(m_pageFile.c_str(), 2, 0));
    Kel_MSK* form = g_Frame.CurrentForm();
    ASSERT_NE(form, nullptr);
    Kel_BOX* field = form->AddTextBox("Checklist", 2, 2, 0, 0, 12);
    ASSERT_NE(field, nullptr);
    field->Format().typeWord = c.typeWord;
    // The marker is clicked on this field: it is the selected one when the code comes.
    Kel_WP_MODU::SetMessageSource([](LPMSG msg, HWND hwnd, UINT first, UINT last) -> BOOL {
      if (Kel_MSK* shown = g_Frame.CurrentForm();
          shown != nullptr && g_Frame.MainPane().Waiting()) {
        // The checklist field was appended last, so it is found at Count() - 1. It is selected at
        // each fetch while the page waits, in case the selection has moved.
        shown->Select(shown->Count() - 1);
      }
      return ScriptedGetMessage(msg, hwnd, first, last);
    });
    EXPECT_EQ(g_Frame.RunCurrentForm(false), KEY_EXIT);
    Kel_WP_MODU::SetMessageSource(&ScriptedGetMessage);
    g_script = nullptr;
    // Two waits in both cases: on type 37 the marker is used up by the help, on type 3 it is a
    // code without a button and the page waits on.
    EXPECT_EQ(script.windowsAtWait.size(), 2u) << "the marker did not end the page";
    EXPECT_EQ(viewer.Window() != nullptr && viewer.Window()->Hwnd() != nullptr, c.helpShown);
    if (c.helpShown) {
      EXPECT_EQ(viewer.Anchor(), "CKL_SUB");
    }
    // Before ExpectPageGone, because the help window would count among the windows left over.
    viewer.Close();
    ExpectPageGone();
  }
}

TEST_F(FramePagesTest, FormPageAsShown) {
  // The picture of a page while it waits: the key bar over the form, the title.
  Script script({10});
  g_script = &script;
  Kel_WP_MODU::SetMessageSource([](LPMSG msg, HWND hwnd, UINT first, UINT last) -> BOOL {
    // The source is called for every message, but one picture is enough. The flag is static
    // because a lambda used as a plain function pointer can capture nothing.
    static bool dumped = false;
    if (!dumped && g_Frame.MainPane().Waiting()) {
      dumped = true;
      const std::string path = ::testing::TempDir() + "frame_form_page.png";
      EXPECT_TRUE(w32::test::DumpWindowPng(g_Frame.MainWindow(), path.c_str()));
    }
    return ScriptedGetMessage(msg, hwnd, first, last);
  });
  EXPECT_TRUE(g_Frame.ShowFormPage(m_pageFile.c_str(), 2, 0));
  EXPECT_EQ(w32::test::WindowText(g_Frame.MainWindow()), m_titleBefore + ":  Document");
  EXPECT_EQ(g_Frame.RunCurrentForm(true), KEY_EXIT);
  g_script = nullptr;
  ExpectPageGone();
}

// Runs a whole list edit from real key presses instead of posted codes, so the source here watches
// and passes the messages on without a script.
TEST_F(FramePagesTest, AListEditedInTheFrameRunsInTheMainPane) {
  static bool g_listInMainPane;
  // Set apart from the declaration, since a static would keep the value of an earlier run when the
  // test is repeated in one process.
  g_listInMainPane = false;
  Kel_WP_MODU::SetMessageSource([](LPMSG msg, HWND hwnd, UINT first, UINT last) -> BOOL {
    if (g_Frame.MainPane().Waiting() && g_Frame.MainPane().Body() != nullptr) {
      g_listInMainPane = true;
    }
    return GetMessageA(msg, hwnd, first, last);
  });
  Kel_LDBO list;
  for (int i = 1; i <= 3; ++i) {
    auto* e = static_cast<Kel_LDBE*>(list.AppendNew());
    e->Name().SetText(("Entry " + std::to_string(i)).c_str());
  }
  list.Select(0);
  list.SetView(0);
  // F5 duplicates the current entry, F2 accepts.
  w32::test::KeyDown(VK_F5);
  w32::test::KeyDown(VK_F2);
  EXPECT_EQ(list.EditInFrameWith(0, 1, 0), KEY_F2);
  // Three entries plus the duplicate made by F5; F2 keeps the change.
  EXPECT_EQ(list.Count(), 4);
  EXPECT_TRUE(g_listInMainPane);
  ExpectPageGone();
}

}  // namespace
