/*
 * Shows a form on the pane's surface and gives the surface first chance to scroll before the
 * common pane handling sees a message. Content may be owned or borrowed, while the line list is
 * always owned; both are released with the pane.
 */
#include "shell/Kel_WP_CL.h"

#include "model/Kel_MSK.h"
#include "model/Kel_OLLI.h"

Kel_WP_CL::~Kel_WP_CL() {
  if (m_contentOwned) {
    delete m_content;
  }
  m_content = nullptr;
  SetLineList(nullptr);
}

void Kel_WP_CL::SetLineList(Kel_OLLI* list) {
  if (m_lineList && m_lineList != list) {
    m_lineList->Clear();
    delete m_lineList;
  }
  m_lineList = list;
}

void Kel_WP_CL::SetContent(Kel_MSK* content, bool owned) {
  // The old flag decides about the old content. Passing the same pointer again changes only its
  // ownership.
  if (m_contentOwned && m_content != content) {
    delete m_content;
  }
  m_content = content;
  m_contentOwned = owned;
}

HWND Kel_WP_CL::CreateWindow(HWND parent) {
  HWND hwnd = CreatePaneWindow(parent, "KORVAT_WP_CL_WIN", WS_CHILD | WS_VISIBLE | WS_BORDER, 1);
  SetClassBrush(hwnd, 37);
  return hwnd;
}

void Kel_WP_CL::BeginModal() {
  if (!(m_flags & MSK_NO_REPAINT)) {
    Repaint(true);
  }
}

void Kel_WP_CL::Paint() {
  if (m_content) {
    m_content->Draw(&m_surface);
  }
}

void Kel_WP_CL::RepaintIfContent() {
  if (m_content) {
    Repaint(true);
  }
}

bool Kel_WP_CL::Move(int x, int y, int width, int height) {
  if (!MoveWindow(m_hwnd, x, y, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height),
                  TRUE)) {
    return false;
  }
  Repaint(true);
  m_height = height;
  m_width = width;
  // Posted, not sent, so whoever lays out on WM_SIZE runs after this move has returned.
  PostToWindow(WM_SIZE, 0, MAKELPARAM(width, height));
  return true;
}

bool Kel_WP_CL::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
    case WM_PAINT:
      return DefaultHandling(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
    // The click only takes the focus here and still goes on to the handling below.
    case WM_RBUTTONDOWN:
      SetFocus();
      break;
    default:
      break;
  }
  if (m_surface.HandleScroll(hwnd, msg, wParam, lParam)) {
    return true;
  }
  return DefaultHandling(hwnd, msg, wParam, lParam);
}
