// Rectangles, polygons and lines with Windows' pixel rules: right and bottom edges exclusive,
// a pen of width w centred on the outline, width 0 drawing one pixel.
#include <algorithm>
#include <cmath>
#include <utility>

#include "gdi/dc.h"
#include "gdi/syscolor.h"

namespace w32::gdi {
namespace {

// Draws shapes by turning them into whole-pixel boxes wherever edges are horizontal or vertical,
// and leaves slanted lines and polygon interiors to cairo. Each call looks up the DC, sets up a
// Paint, fills with the brush and then strokes with the pen, so the outline lies over the fill. A
// valid DC without a drawing target still counts as success. MoveToEx and LineTo share the DC's
// current position; the other shapes neither read nor change it.
int PenWidth(const Pen& pen) {
  return std::max(1, pen.width);
}

bool DrawsOutline(const Dc& dc) {
  return dc.pen && dc.pen->style != PS_NULL;
}
bool Fills(const Dc& dc) {
  return dc.brush && !dc.brush->hollow;
}

// One pen stroke from a to b, leaving out the end point as LineTo does.
void Segment(cairo_t* cr, const Pen& pen, POINT a, POINT b) {
  const int w = PenWidth(pen);
  // Width 3 at y = 10 covers rows 9 to 11; an even width puts the extra pixel above or to the
  // left, so width 2 covers rows 9 and 10.
  const int lo = w / 2;
  if (a.y == b.y) {
    // FillBox needs its edges in ascending order, so a leftward stroke is turned round while still
    // leaving out its end: from x = 10 to 4 it fills 5 to 10. Equal points give an empty box.
    int from = a.x < b.x ? a.x : b.x + 1;
    int to = a.x < b.x ? b.x : a.x + 1;
    FillBox(cr, from, a.y - lo, to, a.y - lo + w, pen.color);
    return;
  }
  if (a.x == b.x) {
    int from = a.y < b.y ? a.y : b.y + 1;
    int to = a.y < b.y ? b.y : a.y + 1;
    FillBox(cr, a.x - lo, from, a.x - lo + w, to, pen.color);
    return;
  }
  SetSourceColor(cr, pen.color);
  cairo_set_line_width(cr, w);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  // The half pixel moves the line from pixel corners to pixel centres.
  cairo_move_to(cr, a.x + 0.5, a.y + 0.5);
  cairo_line_to(cr, b.x + 0.5, b.y + 0.5);
  cairo_stroke(cr);
}

}  // namespace
}  // namespace w32::gdi

using namespace w32::gdi;

extern "C" {

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  if (!dc) {
    return FALSE;
  }
  if (left > right) {
    std::swap(left, right);
  }
  if (top > bottom) {
    std::swap(top, bottom);
  }
  Paint paint(*dc);
  if (!paint.cr) {
    return TRUE;
  }
  if (!DrawsOutline(*dc)) {
    // Without a pen the filled area is one pixel smaller each way.
    if (Fills(*dc)) {
      FillBox(paint.cr, left, top, right - 1, bottom - 1, dc->brush->color);
    }
    return TRUE;
  }
  if (Fills(*dc)) {
    FillBox(paint.cr, left, top, right, bottom, dc->brush->color);
  }
  const Pen& pen = *dc->pen;
  const int w = PenWidth(pen);
  // The pen is centred on the edge pixels, the last of which are right - 1 and bottom - 1. With
  // left 10, right 20 and width 3 the frame runs from 9 to 21, covering columns 9-11 and 18-20.
  int outerLeft = left - w / 2;
  int outerTop = top - w / 2;
  int outerRight = right - 1 - w / 2 + w;
  int outerBottom = bottom - 1 - w / 2 + w;
  // This style keeps the whole pen width within the given rectangle.
  if (pen.style == PS_INSIDEFRAME) {
    outerLeft = left;
    outerTop = top;
    outerRight = right;
    outerBottom = bottom;
  }
  cairo_t* cr = paint.cr;
  FillBox(cr, outerLeft, outerTop, outerRight, outerTop + w, pen.color);
  FillBox(cr, outerLeft, outerBottom - w, outerRight, outerBottom, pen.color);
  FillBox(cr, outerLeft, outerTop, outerLeft + w, outerBottom, pen.color);
  FillBox(cr, outerRight - w, outerTop, outerRight, outerBottom, pen.color);
  return TRUE;
}

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  std::shared_ptr<Dc> dc = FindDc(hDC);
  if (!dc || !lprc) {
    return 0;
  }
  COLORREF color = 0;
  const auto value = reinterpret_cast<std::uintptr_t>(hbr);
  // Small values are not handles but a system colour index plus one, so 1 means colour 0. Table
  // handles start above 0x10000.
  if (value >= 1 && value <= kSysColorCount) {
    color = GetSysColor(static_cast<int>(value - 1));
  } else if (std::shared_ptr<Brush> brush = Find<Brush>(hbr)) {
    if (brush->hollow) {
      // A hollow brush paints nothing but is still a valid brush, so this is a success.
      return 1;
    }
    color = brush->color;
  } else {
    return 0;
  }
  Paint paint(*dc);
  if (paint.cr) {
    FillBox(paint.cr, lprc->left, lprc->top, lprc->right, lprc->bottom, color);
  }
  return 1;
}

BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  if (!dc || !apt || cpt < 2) {
    return FALSE;
  }
  Paint paint(*dc);
  if (!paint.cr) {
    return TRUE;
  }
  cairo_t* cr = paint.cr;
  if (Fills(*dc)) {
    // Vertices on pixel corners: a pixel is inside when its centre is, so the right and bottom
    // edges stay out as in GDI.
    for (int i = 0; i < cpt; ++i) {
      // Paint begins with an empty path, so the first cairo_line_to only sets the starting point.
      cairo_line_to(cr, apt[i].x, apt[i].y);
    }
    cairo_close_path(cr);
    // Areas enclosed an even number of times stay unfilled, such as the middle of a five-pointed
    // star drawn in one stroke.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetSourceColor(cr, dc->brush->color);
    cairo_fill(cr);
  }
  if (DrawsOutline(*dc)) {
    for (int i = 0; i < cpt; ++i) {
      // The modulo joins the last point to the first: three points give 0-1, 1-2 and 2-0. The end
      // point each segment leaves out is the next one's start.
      Segment(cr, *dc->pen, apt[i], apt[(i + 1) % cpt]);
    }
  }
  return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  if (!dc || !apt || cpt < 2) {
    return FALSE;
  }
  Paint paint(*dc);
  if (paint.cr && DrawsOutline(*dc)) {
    // The figure is not closed, so the last point itself is left out.
    for (int i = 0; i + 1 < cpt; ++i) {
      Segment(paint.cr, *dc->pen, apt[i], apt[i + 1]);
    }
  }
  return TRUE;
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  if (!dc) {
    return FALSE;
  }
  if (lppt) {
    *lppt = dc->position;
  }
  dc->position = POINT{x, y};
  return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  if (!dc) {
    return FALSE;
  }
  POINT to{x, y};
  {
    Paint paint(*dc);
    if (paint.cr && DrawsOutline(*dc)) {
      Segment(paint.cr, *dc->pen, dc->position, to);
    }
  }
  // The position moves even when there is no pen or target, so later lines start in the right
  // place.
  dc->position = to;
  return TRUE;
}

}  // extern "C"
