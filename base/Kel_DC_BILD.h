// The screen surface: character cells drawn into a window that scrolls by whole rows and
// columns and turns the pages of a paged document when the user pages past either end.
#ifndef SERANTO_BASE_KEL_DC_BILD_H
#define SERANTO_BASE_KEL_DC_BILD_H

#include <windows.h>

#include <cstdint>

#include "base/Kel_DC.h"

class Kel_DC_BILD : public Kel_DC {
 public:
  Kel_DC_BILD();
  ~Kel_DC_BILD() override;

  bool BeginPaint(HWND hwnd);
  void EndPaint(HWND hwnd);
  // Learns the document's last page from a first paint that wrote it all.
  void EndPaintRepaint(HWND hwnd);

  bool HandleScroll(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool OnMouseWheel(HWND hwnd, std::int16_t delta);
  void SetClientSize(HWND hwnd, LPARAM lParam);
  void UpdateScrollBars(HWND hwnd);
  void ScrollTo(HWND hwnd, std::int32_t row);

  bool TurnPage(HWND hwnd, std::int16_t direction);
  bool SetPage(std::int16_t n);
  bool AtTop() const { return m_scroll.nMin >= m_scroll.nPos; }
  bool AtBottom() const {
    return m_scroll.nMax - static_cast<std::int32_t>(m_scroll.nPage) < m_scroll.nPos;
  }
  void ResetScroll() { m_vOffset = m_hOffset = 0; }
  void SetGrid(std::int16_t columns, std::int32_t rows) {
    m_columns = columns;
    m_rows = rows;
  }
  bool DocToView(std::int32_t& col, std::int32_t& row) const;
  bool ViewToDoc(std::int32_t& col, std::int32_t& row) const;

  bool CellToPixel(std::int32_t& col, std::int32_t& row, bool applyOffsets) override;

  std::int16_t Page() const { return m_page; }
  std::int32_t VerticalOffset() const { return m_vOffset; }
  std::int32_t HorizontalOffset() const { return m_hOffset; }
  std::int32_t ClientWidth() const { return m_clientWidth; }
  std::int32_t ClientHeight() const { return m_clientHeight; }
  const SCROLLINFO& ScrollState() const { return m_scroll; }

 private:
  bool ReadBar(HWND hwnd, int bar);
  // Writes the stored position to the bar, reads back what it kept and moves the content
  // from the offset to it.
  void MoveTo(HWND hwnd, int bar, std::int32_t& offset);

  std::int16_t m_page = 1;
  std::int32_t m_vOffset = 0;
  std::int32_t m_hOffset = 0;
  PAINTSTRUCT m_paint{};
  std::int32_t m_clientWidth = 100;
  std::int32_t m_clientHeight = 100;
  SCROLLINFO m_scroll{};
};

#endif
