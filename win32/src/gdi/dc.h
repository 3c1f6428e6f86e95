// Device contexts: the drawing state GDI keeps per DC, and the cairo context a drawing call
// works in.
#ifndef SERANTO_WIN32_GDI_DC_H
#define SERANTO_WIN32_GDI_DC_H

#include <memory>

#include <cairo.h>

#include "gdi/font.h"
#include "gdi/objects.h"

namespace w32::gdi {

// A printer's geometry in device pixels.
struct PageGeometry {
  int dpi = 0;
  int physicalWidth = 0;
  int physicalHeight = 0;
  int offsetX = 0;  // printable area from the paper's corner
  int offsetY = 0;
  int printableWidth = 0;
  int printableHeight = 0;
};

// What a printer DC carries besides the GDI state; defined by the print back end.
struct PrinterPart {
  virtual ~PrinterPart() = default;
};

struct Dc : Object {
  static constexpr Kind kKind = Kind::Dc;
  enum class Type { Surface, Printer };

  explicit Dc(Type t);
  ~Dc() override;

  // The cairo context of the current target, or null when there is nothing to draw on.
  cairo_t* Target() const { return type == Type::Surface ? surfaceCr : pageCr; }

  const Type type;
  // Surface DCs: the surface (referenced), its context, origin and clip in surface pixels.
  cairo_surface_t* surface = nullptr;
  cairo_t* surfaceCr = nullptr;
  int originX = 0;
  int originY = 0;
  RECT clip{};
  // Printer DCs: the open page's context in device pixels (owned by the printer part).
  cairo_t* pageCr = nullptr;
  cairo_surface_t* pageSurface = nullptr;
  PageGeometry page;
  std::unique_ptr<PrinterPart> printer;

  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
  POINT position{0, 0};
  HGDIOBJ penHandle = nullptr;
  HGDIOBJ brushHandle = nullptr;
  HGDIOBJ fontHandle = nullptr;
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
};

std::shared_ptr<Dc> FindDc(HDC hdc);

// One drawing call's cairo state: logical coordinates, the DC's clip, no antialiasing so that
// shapes land on whole pixels. `cr` is null when the DC has nothing to draw on.
class Paint {
 public:
  explicit Paint(const Dc& dc);
  ~Paint();
  Paint(const Paint&) = delete;
  Paint& operator=(const Paint&) = delete;
  cairo_t* const cr;
};

void SetSourceColor(cairo_t* cr, COLORREF color);
// Fills [left, right) x [top, bottom) in logical pixels; nothing when empty.
void FillBox(cairo_t* cr, int left, int top, int right, int bottom, COLORREF color);

}  // namespace w32::gdi

#endif
