// The list loops' own pages: a page per view, key bar and title from the table files, the
// page's modal wait for the codes.
#include "shell/Kel_WP_EL_PAGES.h"

#include <new>

#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "base/Kel_FILE.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_WP_CL.h"
#include "shell/Kel_WP_MODU.h"
#include "shell/Kel_WP_SUB_RUN.h"

// Only locates the file; whether its records can be read is not tested.
bool Kel_WP_EL_PAGES::FileFound(const char* name) {
  Kel_FILE file;
  file.SetPath(name);
  return g_Cfg.LocateTextFile(&file);
}

// The sub-window is closed ahead of the page.
Kel_WP_EL_PAGES::~Kel_WP_EL_PAGES() {
  CloseOne(m_sub);
  Close();
}

// The former page goes first, so there is one page at a time. Each step needs the one before it:
// the object, its window, then the body. If one fails, the half-built page is closed again. The
// finished page fills the parent's client area.
bool Kel_WP_EL_PAGES::Open(Kel_WP_CL* pane) {
  Close();
  if (pane == nullptr) {
    return false;
  }
  m_page = new (std::nothrow) Kel_WP_MODU();
  if (m_page == nullptr || m_page->Attach(m_parent) == nullptr || !m_page->SetBody(pane, false)) {
    Close();
    return false;
  }
  RECT rc{};
  GetClientRect(m_parent, &rc);
  m_page->Move(0, 0, rc.right - rc.left, rc.bottom - rc.top);
  return true;
}

// Takes the pointer by reference, so the member passed in is null afterwards and a second call
// does nothing.
void Kel_WP_EL_PAGES::CloseOne(Kel_WP_MODU*& page) {
  if (page != nullptr) {
    // The loop's pane is the loop's: it leaves the page before the page goes.
    if (Kel_WP_CL* body = page->Body()) {
      // Only the pane's window is destroyed here; the object is not deleted and can be put into
      // another page.
      body->DestroyWindow();
    }
    page->DropKeyBar();
    page->DestroyWindow();
    Kel_WP::Delete(page);
    page = nullptr;
  }
}

bool Kel_WP_EL_PAGES::OpenFormPage(Kel_WP_CL* pane, const char* file, std::int16_t n) {
  // A form record that cannot be read gives the fallback form, on which the view works;
  // only a file that is not there is no page.
  if (file == nullptr || !FileFound(file) || !Open(pane)) {
    return false;
  }
  m_page->LoadForm(file, n);
  return true;
}

void Kel_WP_EL_PAGES::RefreshForm() {
  if (m_page != nullptr) {
    m_page->RefreshBodyForm(true, false);
  }
}

std::int16_t Kel_WP_EL_PAGES::WaitForCode() {
  // Without a page or a body there is nothing to wait for, and KEY_EXIT lets the calling loop end.
  return m_page != nullptr && m_page->Body() != nullptr ? m_page->RunModal() : KEY_EXIT;
}

bool Kel_WP_EL_PAGES::IsExitCode(std::int16_t code) {
  return m_page != nullptr ? m_page->IsExitCode(code) : code == KEY_EXIT;
}

void Kel_WP_EL_PAGES::SetKeyMask(std::uint16_t mask) {
  if (m_page != nullptr) {
    m_page->SetKeyMask(mask);
  }
}

void Kel_WP_EL_PAGES::EndFormPage() {
  Close();
}

// A page that already holds this pane is kept and only gets a new key bar and title. The key mask
// follows the loading because it applies to the bar just loaded.
void Kel_WP_EL_PAGES::ShowPaneInMain(Kel_WP_CL* pane, const char* file, std::int16_t n) {
  if (m_page == nullptr || m_page->Body() != pane) {
    if (!Open(pane)) {
      return;
    }
  }
  m_page->LoadKeyBarAndTitle(file, n);
  m_page->SetKeyMask(pane->KeyMask());
  m_page->LayoutChildren();
  pane->Repaint(true);
}

std::int16_t Kel_WP_EL_PAGES::RunPaneUntilCommand(Kel_WP_CL* pane, const char* file,
                                                  std::int16_t n) {
  ShowPaneInMain(pane, file, n);
  // ShowPaneInMain returns nothing, so a page that could not be opened is noticed here.
  if (m_page == nullptr) {
    return KEY_EXIT;
  }
  for (;;) {
    const std::int16_t code = WaitForCode();
    // Codes 1 to 9 count only when their key is labelled.
    if (IsExitCode(code) || code > 9 || code == KEY_DOUBLE_CLICK || m_page->Body() == nullptr) {
      return code;
    }
  }
}

void Kel_WP_EL_PAGES::EndPanePage() {
  Close();
}

// Pages holding the pane are closed while it still exists, because CloseOne calls into the body.
void Kel_WP_EL_PAGES::DropPane(Kel_WP_CL* pane) {
  if (m_sub != nullptr && m_sub->Body() == pane) {
    CloseOne(m_sub);
  }
  if (m_page != nullptr && m_page->Body() == pane) {
    Close();
  }
  Kel_WP_EL_VIEWS::DropPane(pane);
}

// One sub-window exists at a time, and the old one is closed even when no body is given. Without
// an owner the new one belongs to the parent window.
bool Kel_WP_EL_PAGES::OpenSub(HWND owner, Kel_WP_CL* body) {
  CloseOne(m_sub);
  if (body == nullptr) {
    return false;
  }
  m_sub = new (std::nothrow) Kel_WP_MODU();
  if (m_sub == nullptr || m_sub->Attach(owner != nullptr ? owner : m_parent) == nullptr ||
      !m_sub->SetBody(body, false)) {
    CloseOne(m_sub);
    return false;
  }
  return true;
}

bool Kel_WP_EL_PAGES::OpenSubWindow(HWND owner, Kel_WP_CL* body, const char* file, std::int16_t n,
                                    Kel_BOX0* field) {
  if (file == nullptr || !FileFound(file) || !OpenSub(owner, body)) {
    return false;
  }
  m_sub->LoadForm(file, n);
  std::int16_t column = 0;
  std::int16_t row = 0;
  if (field != nullptr) {
    field->PopupPosition(column, row);
  }
  // Comes after LoadForm, since the window takes its size from the body's form. Without a field
  // the position stays 0, 0.
  m_sub->FitToBodyForm(column, row);
  return true;
}

bool Kel_WP_EL_PAGES::OpenPopup(HWND owner, Kel_WP_CL* body, const char* file, std::int16_t keyBar,
                                std::int16_t title, std::int16_t formRecord, std::int16_t column,
                                std::int16_t row) {
  if (file == nullptr || !FileFound(file) || !OpenSub(owner, body)) {
    return false;
  }
  // Record 0 means that the body keeps the form it already has. Another record is loaded before
  // the window is fitted to it.
  if (formRecord != 0 && body->Content() != nullptr) {
    body->Content()->Load(file, formRecord);
  }
  m_sub->LoadKeyBarFrom(file, keyBar);
  // The body's hidden keys stay hidden in a sub-window as on a page.
  if (Kel_WP_RMU* bar = m_sub->KeyBar()) {
    bar->SetKeyMask(body->KeyMask());
  }
  m_sub->SetTitleFromText(file, title);
  m_sub->FitToBodyForm(column, row);
  return true;
}

bool Kel_WP_EL_PAGES::OpenSubWindowAt(HWND owner, Kel_WP_CL* body, const char* file, std::int16_t n,
                                      std::int16_t column, std::int16_t row, std::int16_t width,
                                      std::int16_t height) {
  if (file == nullptr || !FileFound(file) || !OpenSub(owner, body)) {
    return false;
  }
  m_sub->LoadForm(file, n);
  // The caller gives place and size in cells here, so nothing is fitted to the form; the children
  // are laid out once the size is known.
  m_sub->MoveInCells(column, row, width, height);
  m_sub->LayoutChildren();
  return true;
}

// Runs its own sub-window through Kel_SubWindows and leaves m_sub alone.
std::int16_t Kel_WP_EL_PAGES::ChooseFromFile(Kel_WP_CL* pane, const char* file, std::int16_t n,
                                             std::int16_t column, std::int16_t row) {
  return Kel_SubWindows::ChooseFromFileByName(column, row, file, n, pane);
}

// Gives KEY_EXIT when the sub-window or its body is gone, as WaitForCode does for the page, so a
// waiting loop can end.
std::int16_t Kel_WP_EL_PAGES::WaitSubCode() {
  return m_sub != nullptr && m_sub->Body() != nullptr ? m_sub->RunModal() : KEY_EXIT;
}

bool Kel_WP_EL_PAGES::IsSubExitCode(std::int16_t code) {
  return m_sub != nullptr ? m_sub->IsExitCode(code) : code == KEY_EXIT;
}

void Kel_WP_EL_PAGES::CloseSubWindow() {
  CloseOne(m_sub);
}
