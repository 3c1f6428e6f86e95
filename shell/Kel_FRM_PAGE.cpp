// The frame's modal pages: a key bar, a title and a body pane in the main pane, the main
// pane's wait for the code that ends the page, and the clean end that leaves nothing behind.
#include <string>

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_View.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "base/Kel_FILE.h"
#include "base/Kel_MSG.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_HLP.h"
#include "shell/Kel_WP_ASC.h"
#include "shell/Kel_WP_DOKU.h"
#include "shell/Kel_WP_MSK.h"

namespace {

// Runs pages in the main pane, one at a time. A page clears the previous one, sets key bar, title
// and body, lays out the frame and then waits in WaitUntil until its own rule accepts a code;
// EndPage finally drains the queue and drops the body. Some methods do all this in one call, while
// others only open the page and leave the running and ending to a later call. A body set with true
// belongs to the main pane, one set with false stays the caller's.
constexpr const char* kPaneTexts = "RMU.TSY";
constexpr std::int16_t kEditorKeyBar = 2;
constexpr std::int16_t kDocumentTitle = 3;
constexpr std::int16_t kListKeyBar = 4;
constexpr std::int16_t kDocumentKeyBar = 5;

constexpr std::int16_t kFallbackKeyBar = 80;
constexpr std::int16_t kFallbackTitle = 81;

// A missing file name or record gives an empty text, so a page without a title still opens.
std::string TextOf(const char* file, std::int16_t record) {
  if (file == nullptr || *file == '\0') {
    return {};
  }
  Kel_BLC_STR text(256);
  if (!g_Cfg.GetText(file, record, &text)) {
    return {};
  }
  return Kel_BLC_String(text);
}

std::string TextOfFile(Kel_FILE* file, std::int16_t record) {
  Kel_BLC_STR text(256);
  if (file == nullptr || !g_Cfg.GetTextOf(file, record, &text)) {
    return {};
  }
  return Kel_BLC_String(text);
}

bool IsPrintCode(std::int16_t code) {
  return code == KEY_F2 || code == KEY_BUTTON_BASE + 2;
}

// The document pages stay open on this key even if the key bar counts it as an exit.
bool IsKeptCode(std::int16_t code) {
  return code == KEY_F3 || code == KEY_BUTTON_BASE + 3;
}

}  // namespace

// Takes at most one message a round and stops at the first round that finds none. The sleep before
// each look gives late messages time to arrive; the result is the number taken.
int Kel_FRM::DrainPosted(int rounds, DWORD pause) {
  // Commands that arrive while the page ends are dropped like any during a page.
  BusyScope busy(g_Frame);
  int taken = 0;
  for (int round = 0; round < rounds; ++round) {
    Sleep(pause);
    // The high word tells what is in the queue now. The low word holds only what came since the
    // last look and would miss messages left from an earlier round.
    if ((HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) == 0) {
      break;
    }
    // A quit is posted again for the loop outside and ends the drain.
    if (Kel_PumpOne(true, nullptr) != Kel_Pumped::Message) {
      break;
    }
    ++taken;
  }
  return taken;
}

// The order matters: the drain runs while the page's windows still exist, and only then do the
// title, key bar and body go.
void Kel_FRM::EndPage() {
  // What was queued for this page (a second key, a tick, a worker's result) must not end
  // the next page's wait.
  DrainPosted(kDrainRounds, kDrainPause);
  ResetTitle();
  DropPage();
}

void Kel_FRM::DropPage() {
  // The popup display may be a child of the page's window, which goes now.
  m_popup.DropPopup();
  m_mainPane.DropKeyBar();
  m_mainPane.DropBody();
}

// Without a body there is nothing to run, so the answer is an immediate exit code instead of a
// wait that no key could end.
std::int16_t Kel_FRM::WaitForCode() {
  return m_mainPane.Body() != nullptr ? m_mainPane.RunModal() : KEY_EXIT;
}

template <typename Ends>
std::int16_t Kel_FRM::WaitUntil(Ends ends) {
  // Stays in force over all rounds of the wait, including the work a rule does between two codes,
  // such as printing.
  BusyScope busy(*this);
  for (;;) {
    const std::int16_t code = WaitForCode();
    // A page whose body went (its window destroyed, the quit taken) has nothing to wait for.
    if (m_mainPane.Body() == nullptr || !m_mainPane.Hwnd() || ends(code)) {
      return code;
    }
  }
}

// Gives null both without a body and with a body of another kind, so callers can use it as a test
// for a form page.
Kel_WP_MSK* Kel_FRM::CurrentFormPane() const {
  return dynamic_cast<Kel_WP_MSK*>(m_mainPane.Body());
}

Kel_MSK* Kel_FRM::CurrentForm() const {
  return m_mainPane.Body() != nullptr ? m_mainPane.Body()->Content() : nullptr;
}

void Kel_FRM::RepaintBody(bool erase) {
  if (Kel_WP_CL* body = m_mainPane.Body()) {
    body->Repaint(erase);
  }
}

bool Kel_FRM::RefreshForm(bool updateEditable, bool selectFirst) {
  if (!m_mainPane.RefreshBodyForm(updateEditable, selectFirst)) {
    return false;
  }
  Layout();
  return true;
}

void Kel_FRM::ShowPageTitle(const char* file, std::int16_t title) {
  ShowPageTitleText(TextOf(file, title));
}

void Kel_FRM::ShowPageTitleText(const std::string& text) {
  // The title is reset first, because the text is appended and would otherwise follow the previous
  // page's title.
  ResetTitle();
  AppendToTitle(text.c_str());
  m_mainPane.SetTitle(text.c_str());
}

void Kel_FRM::ShowPageHeading(const char* file, std::int16_t keyBar, std::int16_t title) {
  m_mainPane.LoadKeyBar(file != nullptr ? file : "", keyBar);
  ShowPageTitle(file, title);
}

// Shows the caller's form in a pane made for this page and returns the code that ended it, or 0
// when the page could not be shown. Enter ends it even when the key bar does not offer it as an
// exit.
std::int16_t Kel_FRM::RunFormPage(const char* file, std::int16_t keyBar, std::int16_t title,
                                  Kel_MSK* form) {
  if (form == nullptr || !m_mainPane.Hwnd()) {
    return 0;
  }
  ClearPage();
  ShowPageHeading(file, keyBar, title);
  form->UpdateEditable(0);
  form->SelectFocusable(0);
  auto* body = new Kel_WP_MSK();
  // The new pane is handed over with true, so it is not deleted here; EndPage drops it on both the
  // failing and the normal way out.
  if (!m_mainPane.SetBody(body, true) || !body->SetMask(form, 0, false)) {
    EndPage();
    return 0;
  }
  body->AttachFieldEditor();
  m_mainPane.LayoutChildren();
  Layout();
  const std::int16_t code =
      WaitUntil([this](std::int16_t c) { return c == KEY_ENTER || m_mainPane.IsExitCode(c); });
  EndPage();
  return code;
}

std::int16_t Kel_FRM::RunPanePage(const char* file, std::int16_t keyBar, std::int16_t title,
                                  Kel_WP_MSK* pane) {
  // Checked before ClearPage, so a refused call leaves the page on show untouched.
  if (pane == nullptr || pane->Content() == nullptr || !m_mainPane.Hwnd()) {
    return 0;
  }
  ClearPage();
  ShowPageHeading(file, keyBar, title);
  // The pane stays the caller's and can be used again after the page has ended.
  if (!m_mainPane.SetBody(pane, false)) {
    EndPage();
    return 0;
  }
  m_mainPane.RefreshBodyForm(true, true);
  m_mainPane.LayoutChildren();
  Layout();
  const std::int16_t code = WaitUntil([this](std::int16_t c) { return m_mainPane.IsExitCode(c); });
  EndPage();
  return code;
}

// Opens the page and returns at once; the caller does the waiting and must end the page, as
// RunPaneUntilCommand does with EndPanePage.
bool Kel_FRM::ShowPaneInMain(const char* file, std::int16_t keyBar, std::int16_t title,
                             Kel_WP_CL* pane) {
  if (pane == nullptr || !m_mainPane.Hwnd()) {
    return false;
  }
  ClearPage();
  ShowPageHeading(file, keyBar, title);
  if (Kel_WP_RMU* bar = m_mainPane.KeyBar()) {
    bar->SetKeyMask(pane->KeyMask());
  }
  if (!m_mainPane.SetBody(pane, false)) {
    EndPage();
    return false;
  }
  if (Kel_WP_MSK* form = CurrentFormPane()) {
    form->AttachFieldEditor();
  }
  m_mainPane.LayoutChildren();
  Layout();
  return true;
}

// A result of 0 means that the pane was not shown. While it is shown, code 12 ends the wait in any
// case, but code 4 only if the key bar counts it as an exit.
std::int16_t Kel_FRM::RunPaneUntilCommand(const char* file, std::int16_t keyBar, std::int16_t title,
                                          Kel_WP_CL* pane) {
  if (!ShowPaneInMain(file, keyBar, title, pane)) {
    return 0;
  }
  // 1 to 9 count only when their key is labelled; every other code above 9 is a command.
  const std::int16_t code =
      WaitUntil([this](std::int16_t c) { return m_mainPane.IsExitCode(c) || c > 9; });
  EndPanePage();
  return code;
}

bool Kel_FRM::ShowMaskPage(const char* file, std::int16_t record, Kel_WP_MSK* pane) {
  if (pane == nullptr || pane->Content() == nullptr || !m_mainPane.Hwnd()) {
    return false;
  }
  ClearPage();
  if (!m_mainPane.SetBody(pane, false)) {
    EndPage();
    return false;
  }
  m_mainPane.LoadForm(file, record);
  // The title is the record right after the form's: a form in record 20 has its title in record
  // 21.
  ShowPageTitle(file, static_cast<std::int16_t>(record + 1));
  if (Kel_WP_RMU* bar = m_mainPane.KeyBar()) {
    bar->SetKeyMask(pane->KeyMask());
  }
  pane->AttachFieldEditor();
  m_mainPane.LayoutChildren();
  Layout();
  return true;
}

void Kel_FRM::RunDocumentPage() {
  if (!m_mainPane.Hwnd()) {
    return;
  }
  ClearPage();
  m_mainPane.LoadKeyBarFrom(kPaneTexts, kListKeyBar);
  m_mainPane.SetTitle(TextOf(kPaneTexts, kDocumentTitle).c_str());
  auto* pane = new Kel_WP_DK();
  if (!m_mainPane.SetBody(pane, true)) {
    EndPage();
    return;
  }
  pane->ResetScroll();
  g_Doku.BeginScreen(1, pane);
  g_Doku.SetViewExtent(&pane->Surface());
  m_mainPane.LayoutChildren();
  Layout();
  WaitUntil([this](std::int16_t c) {
    if (IsPrintCode(c)) {
      // Printing does not end the page: the rule answers false and the wait goes on. EndPrint
      // follows whether or not the dialog was accepted.
      if (g_Doku.PrintWithDialog()) {
        g_Doku.PrintList();
      }
      g_Doku.EndPrint();
      return false;
    }
    return !IsKeptCode(c) && m_mainPane.IsExitCode(c);
  });
  // The screen output ends before the page does, because EndPage drops the pane that BeginScreen
  // was given.
  g_Doku.EndScreen();
  EndPage();
}

void Kel_FRM::ShowPageDocument(Kel_DOKU_PAGE* page) {
  if (page == nullptr || !m_mainPane.Hwnd()) {
    return;
  }
  ClearPage();
  m_mainPane.LoadKeyBarFrom(kPaneTexts, kDocumentKeyBar);
  m_mainPane.SetTitle(TextOf(kPaneTexts, kDocumentTitle).c_str());
  auto* pane = new Kel_WP_DOKU();
  pane->SetPage(page);
  // The pane takes its surface settings as it is made; the writer starts on it before it
  // becomes the body, so that the first paint already draws the document.
  g_Doku.BeginScreen(1, pane);
  if (!m_mainPane.SetBody(pane, true)) {
    // The writer has already started on the pane, so this way out has to end it as well.
    g_Doku.EndScreen();
    EndPage();
    return;
  }
  pane->ResetScroll();
  m_mainPane.LayoutChildren();
  Layout();
  // The document is written before the last page is marked and the extent is taken, and the scroll
  // bars come last because they depend on that extent.
  page->WriteDocument();
  g_Doku.MarkLastPage();
  g_Doku.SetViewExtent(&pane->Surface());
  pane->Surface().UpdateScrollBars(pane->Hwnd());
  WaitUntil([this, pane](std::int16_t c) {
    if (IsPrintCode(c)) {
      // The pane's own Paint does the printing work here, where the list page calls PrintList.
      if (g_Doku.PrintWithDialog()) {
        pane->Paint();
      }
      g_Doku.EndPrint();
      return false;
    }
    return !IsKeptCode(c) && m_mainPane.IsExitCode(c);
  });
  g_Doku.EndScreen();
  EndPage();
}

std::int16_t Kel_FRM::RunTextEditorPage(Kel_BLC* text) {
  if (text == nullptr || !m_mainPane.Hwnd()) {
    return 0;
  }
  ClearPage();
  m_mainPane.LoadKeyBarFrom(kPaneTexts, kEditorKeyBar);
  auto* pane = new Kel_WP_ASC();
  if (!m_mainPane.SetBody(pane, true) || !pane->SetText(text)) {
    EndPage();
    return 0;
  }
  pane->ResetScroll();
  m_mainPane.LayoutChildren();
  Layout();
  std::int16_t code = WaitUntil([this](std::int16_t c) { return m_mainPane.IsExitCode(c); });
  // An accepting code whose text cannot be read back must not let the caller store it.
  if (IsPrintCode(code) && m_mainPane.Body() == pane && !pane->GetText(text)) {
    code = KEY_EXIT;
  }
  EndPage();
  return code;
}

bool Kel_FRM::OpenFormPage(std::int16_t flags) {
  return OpenFormPageWith(nullptr, flags);
}

bool Kel_FRM::OpenFormPageWith(Kel_WP_MSK* pane, std::int16_t flags) {
  ClearPage();
  if (!m_mainPane.Hwnd()) {
    return false;
  }
  // Without a pane from the caller a new one is made and handed to the main pane; a given one
  // stays the caller's.
  const bool owned = pane == nullptr;
  Kel_WP_MSK* body = owned ? new Kel_WP_MSK() : pane;
  // The pane starts without a form from the caller; LoadFormPage later fills the one it finds as
  // the pane's content.
  if (!m_mainPane.SetBody(body, owned) || !body->SetMask(nullptr, flags, true)) {
    m_mainPane.DropBody();
    return false;
  }
  return true;
}

// Three parts follow each other in the file: for record 10 the key bar is record 10, the title 11,
// and the form starts at 12. False can still mean that the fallback form is on show, so the caller
// decides whether to keep or end the page.
bool Kel_FRM::LoadFormPage(Kel_FILE* file, std::int16_t record) {
  Kel_WP_MSK* pane = CurrentFormPane();
  Kel_MSK* form = pane != nullptr ? pane->Content() : nullptr;
  if (file == nullptr || form == nullptr) {
    return false;
  }
  const bool loaded = form->LoadFrom(file, static_cast<std::int16_t>(record + 2));
  std::string keys;
  std::string title;
  if (loaded) {
    keys = TextOfFile(file, record);
    title = TextOfFile(file, static_cast<std::int16_t>(record + 1));
  } else {
    // The fallback form says itself that the form is missing, with a bar that only ends.
    keys = TextOf(kSysMessageFile, kFallbackKeyBar);
    title = TextOf(kSysMessageFile, kFallbackTitle);
  }
  m_mainPane.SetKeyBarRecord(keys.empty() ? nullptr : keys.c_str());
  ShowPageTitleText(title);
  m_mainPane.LayoutChildren();
  return loaded;
}

bool Kel_FRM::LoadFormByName(const char* file, std::int16_t record) {
  if (file == nullptr) {
    return false;
  }
  Kel_FILE named;
  named.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  named.SetPath(file);
  // Located for its full path; the form reader locates it again.
  g_Cfg.LocateTextFile(&named);
  return LoadFormPage(&named, record);
}

// Opens and loads in one step. Unlike LoadFormPage it does not leave the fallback form standing: a
// failed load ends the page.
bool Kel_FRM::OpenFormFromFile(Kel_FILE* file, std::int16_t record, std::int16_t flags) {
  if (!OpenFormPage(flags)) {
    return false;
  }
  if (!LoadFormPage(file, record)) {
    EndFormPage();
    return false;
  }
  return true;
}

bool Kel_FRM::ShowFormPage(const char* file, std::int16_t record, std::int16_t flags) {
  if (!OpenFormPage(flags)) {
    return false;
  }
  if (!LoadFormByName(file, record)) {
    EndFormPage();
    return false;
  }
  return true;
}

bool Kel_FRM::ShowColouredFormPage(const char* file, std::int16_t record, std::int16_t flags,
                                   std::int16_t colour) {
  if (!ShowFormPage(file, record, flags)) {
    return false;
  }
  // The body needs no check, since ShowFormPage succeeds only with a form pane in place.
  m_mainPane.Body()->SetBackground(colour);
  return true;
}

// Runs the form opened before by one of the opening methods and then ends its page, so each run
// needs a new opening.
std::int16_t Kel_FRM::RunCurrentForm(bool updateEditable) {
  RefreshForm(updateEditable, true);
  const std::int16_t code = WaitUntil([this](std::int16_t c) {
    // A field's help marker asks for that field's own help first; the page goes on over it.
    if (c == KEY_MARKER_BASE && CurrentForm() != nullptr &&
        Kel_TheHelpViewer().ShowFieldHelp(CurrentForm()->SelectedBox())) {
      return false;
    }
    return c == KEY_ENTER || m_mainPane.IsExitCode(c);
  });
  EndFormPage();
  return code;
}

// F2, its button and Enter mean yes. Any other code means no, including the exit code that comes
// back when no page is open.
bool Kel_FRM::ConfirmCurrentForm(bool updateEditable) {
  const std::int16_t code = RunCurrentForm(updateEditable);
  return code == KEY_F2 || code == KEY_ENTER || code == KEY_BUTTON_BASE + 2;
}
