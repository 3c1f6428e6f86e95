// The list loops' pages in the main pane: one page at a time, kept while the loop shows the
// same pane, so that its rounds do not rebuild the page.
#include "shell/Kel_FRM_EL_PAGES.h"

#include <memory>

#include "base/Kel_Codes.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_WP_CL.h"

namespace {

std::unique_ptr<Kel_FRM_EL_PAGES> g_framePages;

}  // namespace

Kel_FRM_EL_PAGES::Kel_FRM_EL_PAGES(Kel_FRM& frame)
    : Kel_WP_EL_PAGES(frame.MainWindow()), m_frame(frame) {}

bool Kel_FRM_EL_PAGES::OpenFormPage(Kel_WP_CL* pane, const char* file, std::int16_t n) {
  // A form record that cannot be read gives the fallback form; only a missing file is no page.
  if (pane == nullptr || file == nullptr || !FileFound(file) || !m_frame.MainPane().Hwnd()) {
    return false;
  }
  m_frame.ClearPage();
  if (!m_frame.MainPane().SetBody(pane, false)) {
    m_frame.EndPage();
    return false;
  }
  m_frame.MainPane().LoadForm(file, n);
  m_frame.ShowPageTitle(file, static_cast<std::int16_t>(n + 1));
  m_frame.Layout();
  return true;
}

void Kel_FRM_EL_PAGES::RefreshForm() {
  if (m_frame.MainPane().RefreshBodyForm(true, false)) {
    m_frame.Layout();
  }
}

std::int16_t Kel_FRM_EL_PAGES::WaitForCode() {
  Kel_FRM::BusyScope busy(m_frame);
  return m_frame.WaitForCode();
}

bool Kel_FRM_EL_PAGES::IsExitCode(std::int16_t code) {
  return m_frame.MainPane().IsExitCode(code);
}

void Kel_FRM_EL_PAGES::SetKeyMask(std::uint16_t mask) {
  m_frame.MainPane().SetKeyMask(mask);
}

void Kel_FRM_EL_PAGES::EndFormPage() {
  m_frame.EndFormPage();
}

void Kel_FRM_EL_PAGES::ShowPaneInMain(Kel_WP_CL* pane, const char* file, std::int16_t n) {
  ShowPaneTitled(pane, file, n, static_cast<std::int16_t>(n + 1));
}

void Kel_FRM_EL_PAGES::ShowPaneTitled(Kel_WP_CL* pane, const char* file, std::int16_t keyBar,
                                      std::int16_t title) {
  if (pane == nullptr) {
    return;
  }
  if (m_frame.MainPane().Body() != pane) {
    m_frame.ShowPaneInMain(file, keyBar, title, pane);
    return;
  }
  // The same pane again (a loop's next round): only its key bar and title change.
  Kel_WP_MODU& page = m_frame.MainPane();
  m_frame.ShowPageHeading(file, keyBar, title);
  page.SetKeyMask(pane->KeyMask());
  page.LayoutChildren();
  pane->Repaint(true);
}

std::int16_t Kel_FRM_EL_PAGES::RunPaneUntilCommand(Kel_WP_CL* pane, const char* file,
                                                   std::int16_t n) {
  ShowPaneInMain(pane, file, n);
  if (pane == nullptr || m_frame.MainPane().Body() != pane) {
    return KEY_EXIT;
  }
  for (;;) {
    const std::int16_t code = WaitForCode();
    // Codes 1 to 9 count only when their key is labelled.
    if (IsExitCode(code) || code > 9 || m_frame.MainPane().Body() != pane) {
      return code;
    }
  }
}

void Kel_FRM_EL_PAGES::EndPanePage() {
  m_frame.EndPanePage();
}

void Kel_FRM_EL_PAGES::DropPane(Kel_WP_CL* pane) {
  // The pane is the loop's: it leaves the main pane before it goes.
  if (pane != nullptr && m_frame.MainPane().Body() == pane) {
    m_frame.EndPanePage();
  }
  Kel_WP_EL_PAGES::DropPane(pane);
}

void Kel_InstallFramePages(Kel_FRM& frame) {
  auto pages = std::make_unique<Kel_FRM_EL_PAGES>(frame);
  Kel_SetListUI(pages.get());
  g_framePages = std::move(pages);
}

void Kel_RemoveFramePages() {
  if (g_framePages != nullptr) {
    if (Kel_GetListUI() == g_framePages.get()) {
      Kel_SetListUI(nullptr);
    }
    g_framePages.reset();
  }
}
