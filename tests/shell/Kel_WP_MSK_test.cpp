// The form pane on a page: forms from the installation, moving between fields with keys and
// the mouse, the codes a click gives, commits and the editor's place over the selected field.
#include "shell/Kel_WP_MSK.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_View.h"
#include "w32/gdi_test.h"
#include "base/Kel_MSG.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "model/install_cfg.h"
#include "pane_fixture.h"
#include "shell/Kel_WP_MODU.h"

namespace {

// Records the messages the panes show and answers them with a scripted button.
class RecordingSink : public Kel_MSG_SINK {
 public:
  struct Shown {
    std::string file;
    std::int16_t record;
    std::string text;
  };
  int ShowErrorWithText(const char* file, std::int16_t record, const char* replacement) override {
    shown.push_back({file, record, replacement ? replacement : ""});
    if (whileShown) {
      whileShown();
    }
    return IDOK;
  }
  // What happens while a box is up (its own message loop may run anything).
  std::function<void()> whileShown;
  int MessageFromCatalogue(const char* file, std::int16_t record, std::uint32_t,
                           const char* replacement) override {
    shown.push_back({file, record, replacement ? replacement : ""});
    return answer;
  }
  std::vector<Shown> shown;
  int answer = IDYES;
};

// The printer: a screen-sized image surface that counts its jobs.
class RecordingPrinter : public Kel_WP_PRINTER {
 public:
  explicit RecordingPrinter(Kel_DC* page) : m_page(page) {}
  Kel_DC* BeginPrint() override {
    ++begun;
    return m_page;
  }
  void EndPrint() override { ++ended; }
  int begun = 0;
  int ended = 0;

 private:
  Kel_DC* m_page;
};

// A form built in code: three number fields on rows 2..4 (values from column 14, width 8,
// labels of width 12 before them), the middle one limited to 5..500.
void BuildNumberForm(Kel_MSK& form, std::int16_t* values) {
  for (std::int16_t i = 0; i < 3; ++i) {
    Kel_BOX* box = form.AppendBox();
    Kel_MASKE& f = box->Format();
    f.typeWord = Kel_BOX0::kShowInt;
    f.fieldId = static_cast<std::int16_t>(i + 1);
    f.column = 14;
    f.row = static_cast<std::int16_t>(i + 2);
    f.labelWidth = 12;
    f.valueWidth = 8;
    f.unitWidth = 3;
    if (i == 0) {
      f.markerBits = 0x2;  // marker 1 in columns 22-23, the unit after it
    }
    if (i == 1) {
      f.min = 5;
      f.max = 500;
    }
    box->BindShort(&values[i]);
    box->SetEditable(true);
  }
}

class FormPaneTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    m_previousSink = Kel_SetMessageSink(&m_sink);
    ASSERT_TRUE(m_page.OpenForm(m_host, 0));
    m_page.Move(0, 0, 700, 400);
  }
  void TearDown() override {
    Kel_WP_MSK::SetPrinter(nullptr);
    m_page.Close();
    Kel_SetMessageSink(m_previousSink);
    PaneTest::TearDown();
  }
  Kel_WP_MSK* Pane() { return static_cast<Kel_WP_MSK*>(m_page.Body()); }
  Kel_MSK* Form() { return Pane()->Content(); }
  // The built form, attached with its editor on the first field.
  void UseNumberForm() {
    BuildNumberForm(*Form(), m_values);
    ASSERT_TRUE(m_page.RefreshBodyForm(false, true));
  }
  void Key(UINT vk) {
    w32::test::KeyDown(vk);
    w32::test::RunUntilIdle();
  }
  std::int32_t Selected() { return Form()->SelectedIndex(); }
  // The page's wait, ended with -1 when no code comes within two seconds.
  std::int16_t Wait() {
    s_watched = m_page.Hwnd();
    SetTimer(m_host, kWatchdogTimer, 2000, nullptr);
    const std::int16_t code = m_page.RunModal();
    KillTimer(m_host, kWatchdogTimer);
    return code;
  }
  // The middle of a cell of the form pane, in its client pixels.
  POINT CellCenter(int column, int row) {
    const int w = Pane()->Surface().CellWidth();
    const int h = Pane()->Surface().LineHeight();
    return {(column - 1) * w + w / 2, (row - 1) * h + h / 2};
  }
  void ClickCell(int column, int row) {
    const POINT p = CellCenter(column, row);
    w32::test::Click(Pane()->Hwnd(), p.x, p.y);
  }

  RecordingSink m_sink;
  Kel_MSG_SINK* m_previousSink = nullptr;
  Kel_WP_MODU m_page;
  std::int16_t m_values[3] = {42, 7, -3};
};

TEST_F(FormPaneTest, LoadsAPageFromTheInstallationInEachLanguage) {
  struct Case {
    int language;
    const char* title;
    const char* label2;
  };
  const Case cases[] = {{0,
                         "Gew\xe4"
                         "hlte Zeile",
                         "\xdc"
                         "bernehmen"},
                        {1, "Selected row", "Accept"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(StartOnInstallation(c.language));
    ASSERT_TRUE(m_page.OpenForm(m_host, 0));
    m_page.Move(0, 0, 700, 400);
    ASSERT_TRUE(m_page.LoadForm("PZ.TXF", 85));
    EXPECT_EQ(w32::test::WindowText(m_page.Hwnd()), c.title);
    ASSERT_NE(m_page.KeyBar(), nullptr);
    ASSERT_NE(m_page.KeyBar()->Button(2), nullptr);
    EXPECT_EQ(m_page.KeyBar()->Button(2)->Label(), c.label2);
    EXPECT_NE(m_page.KeyBar()->LabelWidth(0, 0), 0);
    EXPECT_EQ(m_page.KeyBar()->LabelWidth(1, 0), 0);
    ASSERT_EQ(Form()->Count(), 1);
    std::int16_t row = 4;
    ASSERT_EQ(Form()->BindShortById(&row, 1), 1);
    ASSERT_TRUE(m_page.RefreshBodyForm(true, true));
    ASSERT_NE(Pane()->Editor(), nullptr);
    EXPECT_EQ(Pane()->Editor()->FieldId(), 1);
    EXPECT_EQ(Pane()->Editor()->Text(), "        4");
    EXPECT_EQ(GetFocus(), Pane()->Editor()->Hwnd());
  }
}

TEST_F(FormPaneTest, AMissingFormGivesTheFallbackAndFalse) {
  ASSERT_TRUE(StartOnInstallation(1));
  EXPECT_FALSE(m_page.LoadForm("PZ.TXF", 3000));
  EXPECT_EQ(Form()->Count(), 1);  // the fallback's one text
}

TEST_F(FormPaneTest, WithoutABodyFormNothingLoads) {
  Kel_WP_MODU page;
  ASSERT_NE(page.Attach(m_host), nullptr);
  EXPECT_FALSE(page.LoadForm("PZ.TXF", 85));
  ASSERT_TRUE(page.SetDefaultBody());
  EXPECT_FALSE(page.LoadForm("PZ.TXF", 85));
  EXPECT_FALSE(page.RefreshBodyForm(true, true));
  page.Close();
}

// The road of a key: field editor, form pane, page, and the code the page's wait ends with.
TEST_F(FormPaneTest, KeysInTheEditorEndThePagesWait) {
  struct Case {
    UINT key;
    std::int16_t result;
    std::int32_t selectedAfter;
  };
  const Case cases[] = {
      {VK_F2, 2, 0},         {VK_ESCAPE, KEY_EXIT, 0},   {VK_F9, KEY_EXIT, 0},
      {VK_F12, KEY_EXIT, 0}, {VK_PRIOR, KEY_PAGE_UP, 0}, {VK_NEXT, KEY_PAGE_DOWN, 0},
      {VK_HOME, 0, 0},  // Home stays in the editor: its first column
  };
  UseNumberForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    w32::test::KeyDown(c.key);
    if (c.result == 0) {
      w32::test::RunUntilIdle();
    } else {
      EXPECT_EQ(Wait(), c.result);
    }
    EXPECT_EQ(Selected(), c.selectedAfter);
  }
}

TEST_F(FormPaneTest, HomeOutsideTheEditorEndsTheWaitWithItsCode) {
  UseNumberForm();
  PostMessageA(Pane()->Hwnd(), WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(Wait(), KEY_HOME);
  EXPECT_EQ(Pane()->Result(), KEY_HOME);
}

TEST_F(FormPaneTest, NavigationKeysMoveBetweenFields) {
  struct Case {
    std::vector<UINT> keys;
    bool shift;
    std::int32_t selected;
  };
  const Case cases[] = {
      {{VK_TAB}, false, 1},
      {{VK_TAB, VK_TAB}, false, 2},
      {{VK_TAB, VK_TAB, VK_TAB}, false, 2},  // the last field stays selected
      {{VK_DOWN}, false, 1},
      {{VK_DOWN, VK_UP}, false, 0},
      {{VK_TAB, VK_TAB}, true, 0},  // Shift+Tab goes back; nothing before the first
      {{VK_RETURN}, false, 1},
      {{VK_UP}, false, 0},
  };
  UseNumberForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, shift " << c.shift);
    Form()->SelectFocusable(0);
    Pane()->SelectField(Form()->SelectedBox());
    if (c.shift) {
      w32::test::KeyDown(VK_SHIFT);
    }
    for (UINT key : c.keys) {
      w32::test::KeyDown(key);
    }
    if (c.shift) {
      w32::test::KeyUp(VK_SHIFT);
    }
    w32::test::RunUntilIdle();
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(Pane()->Editor()->FieldId(), c.selected + 1);
  }
}

TEST_F(FormPaneTest, RightAtTheFieldsEndGoesToTheNextField) {
  UseNumberForm();
  // "     42": the caret starts on the 4 in column 6 of 8.
  ASSERT_EQ(Pane()->Editor()->Cursor(), 6);
  for (int i = 0; i < 2; ++i) {
    Key(VK_RIGHT);
  }
  EXPECT_EQ(Pane()->Editor()->Cursor(), 8);
  EXPECT_EQ(Selected(), 0);
  Key(VK_RIGHT);
  EXPECT_EQ(Selected(), 1);
  Key(VK_HOME);
  Key(VK_LEFT);
  EXPECT_EQ(Selected(), 0);
}

TEST_F(FormPaneTest, EnterOnTheLastFieldEndsTheWaitWithEnter) {
  UseNumberForm();
  Key(VK_RETURN);
  EXPECT_TRUE(HostCodes().empty());  // moved on, no code
  EXPECT_EQ(Selected(), 1);
  Key(VK_RETURN);
  ASSERT_EQ(Selected(), 2);
  w32::test::KeyDown(VK_RETURN);
  EXPECT_EQ(Wait(), KEY_ENTER);
  EXPECT_EQ(Selected(), 2);
}

TEST_F(FormPaneTest, TypedValuesAreCommittedWhenTheFocusLeaves) {
  UseNumberForm();
  Key(VK_HOME);
  w32::test::TypeText("123");
  w32::test::RunUntilIdle();
  EXPECT_EQ(m_values[0], 42);  // not before the commit
  Key(VK_TAB);
  EXPECT_EQ(m_values[0], 123);  // "123  42": typing overwrites
  EXPECT_TRUE(m_sink.shown.empty());
}

TEST_F(FormPaneTest, OutOfRangeValuesBecomeTheLimitWithAMessage) {
  struct Case {
    const char* typed;
    std::int16_t stored;
    std::int16_t message;
  };
  const Case cases[] = {{"2", 5, 31}, {"999", 500, 32}, {"77", 77, 0}};
  UseNumberForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_sink.shown.clear();
    Form()->SelectFocusable(1);
    Pane()->SelectField(Form()->SelectedBox());
    for (int i = 0; i < 8; ++i) {
      Key(VK_DELETE);
    }
    Key(VK_HOME);
    w32::test::TypeText(c.typed);
    w32::test::RunUntilIdle();
    Key(VK_TAB);
    EXPECT_EQ(m_values[1], c.stored);
    if (c.message == 0) {
      EXPECT_TRUE(m_sink.shown.empty());
      continue;
    }
    ASSERT_EQ(m_sink.shown.size(), 1u);
    EXPECT_EQ(m_sink.shown[0].file, "SYS.TSY");
    EXPECT_EQ(m_sink.shown[0].record, c.message);
    EXPECT_EQ(m_sink.shown[0].text, "5 ...500");
  }
}

TEST_F(FormPaneTest, CommitsAreReportedWhenAsked) {
  BuildNumberForm(*Form(), m_values);
  Pane()->SetMask(Form(), MSK_REPORT_COMMITS, true);
  ASSERT_TRUE(m_page.RefreshBodyForm(false, true));
  w32::test::KeyDown(VK_TAB);
  EXPECT_EQ(Wait(), CMD_FIELD_COMMITTED);
  EXPECT_EQ(Selected(), 1);
}

// Clicks: the hit code of each part of a field, where it goes, and what stays selected.
TEST_F(FormPaneTest, ClickCodesClimbOrEndTheWait) {
  struct Case {
    int column;
    int row;
    bool reportCommits;
    std::int16_t result;        // the wait's code; 0: the click does not end it
    std::vector<int> pastPage;  // codes the page sent on to its parent
    std::int32_t selected;
  };
  const Case cases[] = {
      {13, 3, false, 0, {KEY_HIT_LABEL}, 1},  // the label's last column
      {16, 4, false, 0, {KEY_HIT_VALUE}, 2},
      {23, 2, false, KEY_MARKER_BASE + 1, {}, 0},
      {23, 3, false, 0, {KEY_HIT_UNIT}, 1},
      {25, 2, false, 0, {KEY_HIT_UNIT}, 0},  // after the marker
      {40, 3, false, 0, {}, 0},              // empty space: nothing, the selection stays
      {5, 3, false, 0, {}, 0},               // inside the label's width, but not its column
      {13, 3, true, KEY_HIT_LABEL, {}, 1},
      {16, 4, true, KEY_HIT_VALUE, {}, 2},
      {23, 3, true, KEY_HIT_UNIT, {}, 1},
      {23, 2, true, KEY_MARKER_BASE + 1, {}, 0},
  };
  BuildNumberForm(*Form(), m_values);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << "," << c.row << " " << c.reportCommits);
    Pane()->SetMask(Form(), c.reportCommits ? MSK_REPORT_COMMITS : 0, true);
    ASSERT_TRUE(m_page.RefreshBodyForm(false, true));
    s_records.clear();
    ClickCell(c.column, c.row);
    if (c.result == 0) {
      w32::test::RunUntilIdle();
    } else {
      EXPECT_EQ(Wait(), c.result);
    }
    EXPECT_EQ(HostCodes(), c.pastPage);
    EXPECT_EQ(Selected(), c.selected);
  }
}

TEST_F(FormPaneTest, AClickPutsTheCaretUnderTheMouse) {
  UseNumberForm();
  ClickCell(19, 4);
  w32::test::RunUntilIdle();
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(Pane()->Editor()->Cursor(), 19 - 14 + 1);
  // Inside the editor itself the column under the mouse counts from the value's start.
  const int w = Pane()->Surface().CellWidth();
  w32::test::Click(Pane()->Editor()->Hwnd(), 2 * w + 1, 3);
  w32::test::RunUntilIdle();
  EXPECT_EQ(Pane()->Editor()->Cursor(), 3);
}

TEST_F(FormPaneTest, DoubleAndRightClicksGiveTheirCodes) {
  struct Case {
    bool onEditor;
    w32::test::Button button;
    std::int16_t result;
  };
  const Case cases[] = {
      {false, w32::test::Button::Left, KEY_DOUBLE_CLICK},
      {true, w32::test::Button::Left, KEY_DOUBLE_CLICK},
      {false, w32::test::Button::Right, KEY_RIGHT_CLICK},
      {true, w32::test::Button::Right, KEY_RIGHT_CLICK},
  };
  UseNumberForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.onEditor << " " << static_cast<int>(c.button));
    if (c.onEditor) {
      w32::test::DoubleClick(Pane()->Editor()->Hwnd(), 3, 3, c.button);
    } else {
      const POINT p = CellCenter(5, 2);
      w32::test::DoubleClick(Pane()->Hwnd(), p.x, p.y, c.button);
    }
    EXPECT_EQ(Wait(), c.result);
  }
}

TEST_F(FormPaneTest, ADoubleClickTogglesACheckFieldWithoutEndingThePage) {
  std::uint8_t check = 0;
  Kel_BOX* box = Form()->AppendBox();
  Kel_MASKE& f = box->Format();
  f.typeWord = Kel_BOX0::kShowBit;
  f.fieldId = 9;
  f.column = 14;
  f.row = 2;
  f.valueWidth = 3;
  box->BindByte(&check);
  box->SetEditable(true);
  ASSERT_TRUE(m_page.RefreshBodyForm(false, true));
  for (std::uint8_t expected : {1, 0, 1}) {
    s_records.clear();
    w32::test::DoubleClick(Pane()->Editor()->Hwnd(), 3, 3);
    w32::test::RunUntilIdle();
    EXPECT_EQ(check, expected);
    EXPECT_TRUE(HostCodes().empty());
  }
}

// The editor takes the focus when it is bound or attached, and not when its window is
// moved, sized or framed (a topmost window over it would lose the focus on each repaint).
TEST_F(FormPaneTest, TheEditorTakesTheFocusOnlyWhenBound) {
  constexpr UINT kNcPaint = 0x0085;  // WM_NCPAINT, which Windows sends when the frame is drawn
  UseNumberForm();
  HWND editor = Pane()->Editor()->Hwnd();
  EXPECT_EQ(GetFocus(), editor);
  SetFocus(m_host);
  for (UINT msg : {static_cast<UINT>(WM_MOVE), static_cast<UINT>(WM_SIZE), kNcPaint}) {
    SendMessageA(editor, msg, 0, 0);
    EXPECT_EQ(GetFocus(), m_host) << msg;
  }
  MoveWindow(editor, 3, 4, 50, 20, TRUE);
  EXPECT_EQ(GetFocus(), m_host);
  Pane()->SelectField(Form()->SelectedBox());
  EXPECT_EQ(GetFocus(), editor);
}

// A surface that keeps what is written on it, as the printer's page.
class RecordingDc : public Kel_DC {
 public:
  RecordingDc() { SetDC(w32::test::CreateImageDC(400, 300, RGB(255, 255, 255))); }
  ~RecordingDc() override { DeleteDC(DC()); }
  bool TextAtCell(const Kel_BLC* text, std::int32_t col, std::int32_t row) override {
    texts.push_back(text ? Kel_BLC_String(*text) : std::string());
    (void)col;
    (void)row;
    return true;
  }
  std::vector<std::string> texts;
};

// F11 prints the form, as a key and as a command alike, after the question.
TEST_F(FormPaneTest, F11PrintsTheFormAsKeyAndAsCommand) {
  struct Case {
    bool command;
    int answer;
    int jobs;
  };
  const Case cases[] = {{false, IDYES, 1}, {true, IDYES, 1}, {false, IDNO, 0}, {true, IDNO, 0}};
  UseNumberForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.answer);
    RecordingDc page;
    RecordingPrinter printer(&page);
    Kel_WP_MSK::SetPrinter(&printer);
    m_sink.shown.clear();
    m_sink.answer = c.answer;
    if (c.command) {
      SendMessageA(Pane()->Hwnd(), WMU_COMMAND, KEY_F11, 0);
    } else {
      Key(VK_F11);
    }
    ASSERT_EQ(m_sink.shown.size(), 1u);
    EXPECT_EQ(m_sink.shown[0].file, "DOKU.TSY");
    EXPECT_EQ(m_sink.shown[0].record, 80);
    EXPECT_EQ(printer.begun, c.jobs);
    EXPECT_EQ(printer.ended, c.jobs);
    // The form reaches the page: its values are written on it.
    const std::vector<std::string> values = {"42", "7", "-3"};
    std::vector<std::string> printed;
    for (const std::string& t : page.texts) {
      if (std::find(values.begin(), values.end(), t) != values.end()) {
        printed.push_back(t);
      }
    }
    EXPECT_EQ(printed, c.jobs ? values : std::vector<std::string>{})
        << testing::PrintToString(page.texts);
    EXPECT_TRUE(HostCodes().empty());
    Kel_WP_MSK::SetPrinter(nullptr);
  }
}

// The page drops its form pane while the Enter that ended the form is still being
// forwarded from the editor through the form pane: both go once their handlers return.
TEST_F(FormPaneTest, ThePageMayDropTheFormWhileItsKeyClimbs) {
  UseNumberForm();
  Form()->SelectFocusable(2);
  Pane()->SelectField(Form()->SelectedBox());
  s_onCommand = [this](std::int16_t code) {
    if (code == KEY_ENTER) {
      m_page.DropBody();
    }
  };
  Key(VK_RETURN);
  EXPECT_EQ(m_page.Body(), nullptr);
  EXPECT_EQ(HostCodes(), std::vector<int>{KEY_ENTER});
  s_onCommand = nullptr;
}

// Typing during a wait and the wait's end: the editor is reloaded at the start and committed
// at the end, unless it is kept; a kept editor follows the pane's own last code when asked.
TEST_F(FormPaneTest, TheWaitReloadsAndCommitsTheEditorUnlessKept) {
  struct Case {
    std::int16_t flags;
    std::int16_t paneCode;
    std::int16_t stored;
  };
  const Case cases[] = {
      {0, 0, 99},
      {MSK_KEEP_EDITOR, 6, 42},
      {MSK_KEEP_EDITOR | MSK_EDITOR_ON_CODE, 6, 99},
      {MSK_KEEP_EDITOR | MSK_EDITOR_ON_CODE, KEY_TIMER, 42},
  };
  BuildNumberForm(*Form(), m_values);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " " << c.paneCode);
    m_values[0] = 42;
    Pane()->SetMask(Form(), c.flags, true);
    ASSERT_TRUE(m_page.RefreshBodyForm(false, true));
    Pane()->OnCommand(c.paneCode);
    w32::test::KeyDown(VK_HOME);
    w32::test::TypeText("99");  // "99   42" in overwrite mode
    w32::test::KeyDown(VK_F2);
    EXPECT_EQ(Wait(), 2);
    EXPECT_EQ(m_values[0], c.stored);
  }
}

// The list database's detail form from the installation as a page shows it: the editor over
// the selected value in its colours. Set SERANTO_PNG_DIR to keep the pictures.
TEST_F(FormPaneTest, ADetailFormIsDrawnWithTheEditorOverItsValue) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(StartOnInstallation(language));
    ASSERT_TRUE(m_page.OpenForm(m_host, 0));
    m_page.Move(0, 0, 700, 300);
    m_page.LoadKeyBarFrom("PZ.TXF", 85);
    m_page.SetTitleFromText("DB.TSY", 12);
    ASSERT_TRUE(Form()->Load("DB.TSY", 60));
    std::int16_t number = 17;
    std::int16_t kind = 3;
    Kel_BLC_STR name("Probe");
    Kel_BLC_STR text("Demo entry");
    Form()->BindShortById(&number, 12);
    Form()->BindShortById(&kind, 11);
    Form()->BindStringById(17, &name);
    Form()->BindStringById(18, &text);
    ASSERT_TRUE(m_page.RefreshBodyForm(true, true));
    Form()->SelectFocusable(2);
    Pane()->SelectField(Form()->SelectedBox());
    w32::test::RunUntilIdle();
    ASSERT_EQ(Pane()->Editor()->FieldId(), 17);
    // The name's value starts in column 14 of row 5, in the editor's yellow.
    const int w = Pane()->Surface().CellWidth();
    const int h = Pane()->Surface().LineHeight();
    POINT p{13 * w + 2 + 4 * w, 4 * h + 3};
    ClientToScreen(Pane()->Hwnd(), &p);
    ScreenToClient(m_host, &p);
    EXPECT_EQ(w32::test::PixelAt(m_host, p.x, p.y), 0xFFFF50u);
    if (const char* dir = std::getenv("SERANTO_PNG_DIR")) {
      const std::string path =
          std::string(dir) + "/form-pane-" + (language == 0 ? "de" : "en") + ".png";
      EXPECT_TRUE(w32::test::DumpWindowPng(m_host, path.c_str()));
    }
  }
}

// A pane that refreshes its data when polled: the editor is committed first, then reloaded
// when the poll changed something or when asked.
class PollingPane : public Kel_WP_MSK {
 public:
  bool PollStep() override {
    if (next == 0) {
      return false;
    }
    *data = next;
    next = 0;
    return true;
  }
  std::int16_t* data = nullptr;
  std::int16_t next = 0;
};

TEST_F(FormPaneTest, APollThatFindsAChangeReloadsTheEditor) {
  auto* pane = new PollingPane();
  m_page.DropBody();
  ASSERT_TRUE(m_page.SetBody(pane, true));
  pane->SetMask(nullptr, 0, true);
  BuildNumberForm(*pane->Content(), m_values);
  ASSERT_TRUE(m_page.RefreshBodyForm(false, true));
  pane->data = &m_values[0];
  pane->Editor()->SetText("77");
  pane->PollAndRefresh(false);
  EXPECT_EQ(m_values[0], 77);  // committed
  EXPECT_EQ(pane->Editor()->Text(), "77");
  pane->next = 1234;
  pane->PollAndRefresh(false);
  EXPECT_EQ(pane->Editor()->Text(), "   1234");
  pane->PollAndRefresh(true);
  EXPECT_EQ(pane->Editor()->Text(), "   1234");
  EXPECT_EQ(pane->Editor()->Cursor(), 4);
}

TEST_F(FormPaneTest, ALineListGoesWithThePane) {
  auto* list = new Kel_OLLI();
  list->AppendNewN(3);
  Pane()->SetLineList(list);
  auto* other = new Kel_OLLI();
  other->AppendNewN(2);
  Pane()->SetLineList(other);  // the first list goes
  EXPECT_EQ(Pane()->LineList(), other);
  m_page.DropBody();  // and the second with the pane (the leak checker sees both)
}

// Loading another form into a page whose editor holds a field of the old one: the editor lets
// go of it, so the wait's end commits nothing into a field that is gone.
TEST_F(FormPaneTest, LoadingAnotherFormReleasesTheEditorsField) {
  UseNumberForm();
  ASSERT_NE(Pane()->Editor()->Field(), nullptr);
  ASSERT_TRUE(StartOnInstallation(1));
  ASSERT_TRUE(m_page.LoadForm("PZ.TXF", 85));
  EXPECT_EQ(Pane()->Editor()->Field(), nullptr);
  EXPECT_FALSE(IsWindowVisible(Pane()->Editor()->Hwnd()));
  w32::test::KeyDown(VK_F2);
  EXPECT_EQ(Wait(), 2);
  Kel_MSK other;
  Pane()->SetMask(&other, 0, false);
  EXPECT_EQ(Pane()->Editor()->Field(), nullptr);
  Pane()->SetMask(nullptr, 0, true);
}

// The road of each input as the panes see it, in order: a hook on every pane of the chain
// records the input and code messages before the pane handles them.
struct Seen {
  char who;  // 'e' editor, 'f' form pane, 'p' page, 'h' host
  UINT msg;
  WPARAM code;
  bool operator==(const Seen&) const = default;
};

class RoadHook : public Kel_WP_HOOK {
 public:
  RoadHook(char who, std::vector<Seen>* road) : m_who(who), m_road(road) {}
  bool HandleMessage(HWND, UINT msg, WPARAM wParam, LPARAM) override {
    switch (msg) {
      case WM_KEYDOWN:
      case WMU_FIELD_KEY:
      case WMU_COMMAND:
      case WMU_RESULT:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
        m_road->push_back(
            {m_who, msg, msg >= WM_LBUTTONDOWN && msg <= WM_RBUTTONDOWN ? 0 : wParam});
        break;
      default:
        break;
    }
    return false;
  }

 private:
  char m_who;
  std::vector<Seen>* m_road;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << s.who << ":" << s.msg << "/" << s.code;
}

TEST_F(FormPaneTest, TheRoadOfEachInput) {
  enum Input { kKey, kClickLabel, kDoubleClickEditor, kRightClickEditor };
  struct Case {
    const char* name;
    Input input;
    UINT key;
    std::int32_t field;   // selected before
    std::int16_t result;  // the wait's code; 0: no wait
    std::vector<Seen> road;
  };
  const UINT K = WM_KEYDOWN;
  const UINT C = WMU_COMMAND;
  const UINT R = WMU_RESULT;
  const Case cases[] = {
      {"F2", kKey, VK_F2, 0, 2, {{'e', K, VK_F2}, {'f', K, VK_F2}, {'p', C, 2}, {'p', R, 2}}},
      {"Esc",
       kKey,
       VK_ESCAPE,
       0,
       10,
       {{'e', K, VK_ESCAPE}, {'f', K, VK_ESCAPE}, {'p', C, 10}, {'p', R, 10}}},
      {"Tab", kKey, VK_TAB, 0, 0, {{'e', K, VK_TAB}, {'f', K, VK_TAB}}},
      {"Enter inside", kKey, VK_RETURN, 0, 0, {{'e', K, VK_RETURN}, {'f', K, VK_RETURN}}},
      {"Enter at the end",
       kKey,
       VK_RETURN,
       2,
       KEY_ENTER,
       {{'e', K, VK_RETURN}, {'f', K, VK_RETURN}, {'f', C, 13}, {'p', C, 13}, {'p', R, 13}}},
      {"PgDn",
       kKey,
       VK_NEXT,
       0,
       KEY_PAGE_DOWN,
       {{'e', K, VK_NEXT}, {'f', K, VK_NEXT}, {'f', R, 34}, {'p', R, 34}}},
      {"Right in the middle", kKey, VK_RIGHT, 0, 0, {{'e', K, VK_RIGHT}}},
      {"label",
       kClickLabel,
       0,
       0,
       0,
       {{'f', WM_LBUTTONDOWN, 0}, {'f', C, 92}, {'p', C, 92}, {'h', C, 92}}},
      {"double click",
       kDoubleClickEditor,
       0,
       0,
       KEY_DOUBLE_CLICK,
       {{'e', WM_LBUTTONDOWN, 0},
        {'e', WM_LBUTTONDBLCLK, 0},
        {'e', C, 22},
        {'f', C, 22},
        {'p', C, 22},
        {'p', R, 22}}},
      {"right click",
       kRightClickEditor,
       0,
       0,
       KEY_RIGHT_CLICK,
       {{'e', WM_RBUTTONDOWN, 0}, {'e', C, 20}, {'f', C, 20}, {'p', C, 20}, {'p', R, 20}}},
  };
  UseNumberForm();
  std::vector<Seen> road;
  RoadHook editorHook('e', &road);
  RoadHook formHook('f', &road);
  RoadHook pageHook('p', &road);
  Pane()->Editor()->SetHook(&editorHook, true);
  Pane()->SetHook(&formHook, true);
  m_page.SetHook(&pageHook, true);
  s_onCommand = [&road](std::int16_t code) {
    road.push_back({'h', WMU_COMMAND, static_cast<WPARAM>(code)});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form()->SelectFocusable(c.field);
    Pane()->SelectField(Form()->SelectedBox());
    road.clear();
    switch (c.input) {
      case kKey:
        w32::test::KeyDown(c.key);
        break;
      case kClickLabel: {
        const POINT p = CellCenter(13, 3);
        w32::test::Click(Pane()->Hwnd(), p.x, p.y);
        break;
      }
      case kDoubleClickEditor:
        w32::test::DoubleClick(Pane()->Editor()->Hwnd(), 3, 3);
        break;
      case kRightClickEditor:
        w32::test::Click(Pane()->Editor()->Hwnd(), 3, 3, w32::test::Button::Right);
        break;
    }
    if (c.result == 0) {
      w32::test::RunUntilIdle();
    } else {
      EXPECT_EQ(Wait(), c.result);
    }
    EXPECT_EQ(road, c.road);
  }
  s_onCommand = nullptr;
  m_page.ReleaseHook();
  Pane()->ReleaseHook();
  Pane()->Editor()->ReleaseHook();
}

// The end of a wait commits a value out of range; while its message is up the page drops
// its form pane, editor and all. The value is stored before the message, nothing is touched
// after it.
TEST_F(FormPaneTest, ThePageMayGoWhileARangeMessageIsUp) {
  UseNumberForm();
  Form()->SelectFocusable(1);
  Pane()->SelectField(Form()->SelectedBox());
  m_sink.whileShown = [this] { m_page.DropBody(); };
  w32::test::KeyDown(VK_HOME);
  w32::test::TypeText("9999");
  w32::test::KeyDown(VK_F2);
  EXPECT_EQ(Wait(), 2);
  EXPECT_EQ(m_values[1], 500);
  ASSERT_EQ(m_sink.shown.size(), 1u);
  EXPECT_EQ(m_sink.shown[0].record, 32);
  EXPECT_EQ(m_page.Body(), nullptr);
  m_sink.whileShown = nullptr;
}

}  // namespace
