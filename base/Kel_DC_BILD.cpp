// The screen surface: painting, scroll bars, scroll messages, the wheel and page turns.
#include "base/Kel_DC_BILD.h"

#include "base/Kel_PAGES.h"

// Shows a cell grid through a scrolling window. Scroll messages load the bar's state into
// m_scroll, change the position there and let MoveTo write it back and shift the window's content.
// The offsets that MoveTo stores are subtracted from cell positions in CellToPixel, so drawing
// follows the bars. Drawing on the window happens between BeginPaint and EndPaint, which set and
// clear m_dc.
Kel_PAGES* g_DokuPages = nullptr;

Kel_DC_BILD::Kel_DC_BILD() {
  m_scroll.cbSize = sizeof(SCROLLINFO);
}

Kel_DC_BILD::~Kel_DC_BILD() = default;

bool Kel_DC_BILD::BeginPaint(HWND hwnd) {
  m_dc = ::BeginPaint(hwnd, &m_paint);
  if (m_dc == nullptr) {
    return false;
  }
  // Font and alignment belong to the device context, so they are set again for each paint.
  SelectFont(0);
  TextAlignLeft();
  return true;
}

void Kel_DC_BILD::EndPaint(HWND hwnd) {
  ::EndPaint(hwnd, &m_paint);
  // The handle is no longer valid after EndPaint; null makes later drawing calls refuse.
  m_dc = nullptr;
}

void Kel_DC_BILD::EndPaintRepaint(HWND hwnd) {
  if (g_DokuPages != nullptr && g_DokuPages->LastPage() == 0) {
    g_DokuPages->SetLastPage(g_DokuPages->CurrentPage());
    // If the last page is still 0 no repaint is asked for, which would otherwise repeat endlessly.
    if (g_DokuPages->LastPage() != 0) {
      InvalidateRect(hwnd, nullptr, TRUE);
    }
  }
  EndPaint(hwnd);
}

void Kel_DC_BILD::SetClientSize(HWND hwnd, LPARAM lParam) {
  // WM_SIZE packs the width into the low word and the height into the high word; 0 asks the window
  // itself.
  if (lParam != 0) {
    m_clientWidth = LOWORD(lParam);
    m_clientHeight = HIWORD(lParam);
    return;
  }
  RECT r{};
  GetClientRect(hwnd, &r);
  m_clientWidth = r.right - r.left;
  m_clientHeight = r.bottom - r.top;
}

void Kel_DC_BILD::UpdateScrollBars(HWND hwnd) {
  // A bar that comes or goes resizes the client area and sends WM_SIZE, which updates the
  // bars again from inside SetScrollInfo: read the sizes afresh for each bar.
  struct Axis {
    int bar;
    std::int32_t max;
    const std::int32_t& client;
    const std::int16_t& unit;
    std::int32_t& offset;
  };
  Axis axes[2] = {{SB_VERT, m_rows - 1, m_clientHeight, m_lineHeight, m_vOffset},
                  {SB_HORZ, m_columns, m_clientWidth, m_cellWidth, m_hOffset}};
  for (Axis& a : axes) {
    if (a.unit > 0) {
      m_scroll.nPage = static_cast<UINT>(a.client / a.unit);
    }
    // Kept in a local because a nested update from SetScrollInfo overwrites m_scroll.
    const std::int32_t page = static_cast<std::int32_t>(m_scroll.nPage);
    m_scroll.cbSize = sizeof(SCROLLINFO);
    m_scroll.fMask = SIF_RANGE | SIF_PAGE;
    m_scroll.nMin = 0;
    m_scroll.nMax = a.max;
    SetScrollInfo(hwnd, a.bar, &m_scroll, TRUE);
    if (page >= a.max) {
      a.offset = 0;
    }
  }
}

bool Kel_DC_BILD::ReadBar(HWND hwnd, int bar) {
  m_scroll.cbSize = sizeof(SCROLLINFO);
  m_scroll.fMask = SIF_ALL;
  return GetScrollInfo(hwnd, bar, &m_scroll) != FALSE;
}

void Kel_DC_BILD::MoveTo(HWND hwnd, int bar, std::int32_t& offset) {
  m_scroll.cbSize = sizeof(SCROLLINFO);
  m_scroll.fMask = SIF_POS;
  // Windows limits the position to the bar's range, so the value read back counts. If 13 is asked
  // from offset 10 but 12 is the limit, the content moves up 2 rows.
  SetScrollInfo(hwnd, bar, &m_scroll, TRUE);
  ReadBar(hwnd, bar);
  const std::int32_t now = m_scroll.nPos;
  if (now == offset) {
    return;
  }
  if (bar == SB_HORZ) {
    ScrollWindow(hwnd, (offset - now) * m_cellWidth, 0, nullptr, nullptr);
  } else {
    ScrollWindow(hwnd, 0, (offset - now) * m_lineHeight, nullptr, nullptr);
  }
  // Must precede UpdateWindow, which paints at once using the new offset.
  offset = now;
  UpdateWindow(hwnd);
}

bool Kel_DC_BILD::HandleScroll(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      ResetScroll();
      return true;
    case WM_SIZE:
      SetClientSize(hwnd, lParam);
      UpdateScrollBars(hwnd);
      return false;
    case WM_MOUSEWHEEL:
      return OnMouseWheel(hwnd, static_cast<std::int16_t>(HIWORD(wParam)));
    case WM_HSCROLL:
    case WM_VSCROLL:
      break;
    default:
      return false;
  }
  const bool vertical = msg == WM_VSCROLL;
  const int bar = vertical ? SB_VERT : SB_HORZ;
  std::int32_t& offset = vertical ? m_vOffset : m_hOffset;
  ReadBar(hwnd, bar);
  offset = m_scroll.nPos;
  const std::int32_t page = static_cast<std::int32_t>(m_scroll.nPage);
  std::int32_t& pos = m_scroll.nPos;
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      pos -= 1;
      break;
    case SB_LINEDOWN:
      pos += 1;
      break;
    case SB_PAGEUP:
      // At the top, paging up turns to the previous page; TurnPage sets the position in m_scroll
      // that MoveTo then applies.
      if (vertical && AtTop()) {
        TurnPage(hwnd, -1);
      } else {
        pos -= page;
      }
      break;
    case SB_PAGEDOWN:
      if (vertical && AtBottom()) {
        TurnPage(hwnd, 1);
      } else {
        pos += page;
      }
      break;
    case SB_THUMBTRACK:
      // nTrackPos has 32 bits, while the position in the message has only 16.
      pos = m_scroll.nTrackPos;
      break;
    case SB_TOP:
      pos = m_scroll.nMin;
      break;
    case SB_BOTTOM:
      pos = vertical ? m_scroll.nMax - page : m_scroll.nMax;
      break;
    default:
      break;
  }
  MoveTo(hwnd, bar, offset);
  return true;
}

bool Kel_DC_BILD::OnMouseWheel(HWND hwnd, std::int16_t delta) {
  ReadBar(hwnd, SB_VERT);
  // A full notch of 120 moves one row, forward meaning up; smaller deltas divide to 0 and move
  // nothing.
  m_scroll.nPos -= delta / WHEEL_DELTA;
  MoveTo(hwnd, SB_VERT, m_vOffset);
  return true;
}

void Kel_DC_BILD::ScrollTo(HWND hwnd, std::int32_t row) {
  // The offset is set first, so if the bar accepts the row, MoveTo sees no change and neither
  // scrolls nor repaints.
  m_vOffset = row;
  ReadBar(hwnd, SB_VERT);
  m_scroll.nPos = row;
  MoveTo(hwnd, SB_VERT, m_vOffset);
}

bool Kel_DC_BILD::TurnPage(HWND hwnd, std::int16_t direction) {
  if (direction > 0) {
    m_scroll.nPos = m_scroll.nMin;
  } else if (direction < 0) {
    // Going back opens the earlier page at its end: a maximum of 57 and 20 visible rows give
    // position 38.
    m_scroll.nPos = m_scroll.nMax - static_cast<std::int32_t>(m_scroll.nPage) + 1;
  }
  InvalidateRgn(hwnd, nullptr, TRUE);
  const std::int32_t next = m_page + direction;
  return SetPage(static_cast<std::int16_t>(next < 1 ? 1 : next));
}

bool Kel_DC_BILD::SetPage(std::int16_t n) {
  m_page = n < 0 ? 0 : n;
  return true;
}

bool Kel_DC_BILD::DocToView(std::int32_t& col, std::int32_t& row) const {
  col -= m_hOffset;
  row -= m_vOffset;
  return true;
}

bool Kel_DC_BILD::ViewToDoc(std::int32_t& col, std::int32_t& row) const {
  col += m_hOffset;
  row += m_vOffset;
  return true;
}

bool Kel_DC_BILD::CellToPixel(std::int32_t& col, std::int32_t& row, bool applyOffsets) {
  // The flag also allows negative columns, so cells scrolled off to the left stay outside the
  // window. With an offset of 5, column 3 lands three cells left of the edge.
  if (applyOffsets) {
    DocToView(col, row);
  }
  return Kel_DC::CellToPixel(col, row, applyOffsets);
}
