// Device contexts over cairo surfaces: Windows' default state, object selection, the state
// setters, device capabilities, and the window system's surface DCs.
#include "gdi/dc.h"

#include "gdi/surface_dc.h"

namespace w32::gdi {

// Keeps the state of each device context and turns it into cairo state for one drawing call at a
// time. A new DC starts with the stock pen, brush and font, held both as handles, which
// SelectObject gives back, and as shared pointers, which drawing uses. Surface DCs draw on a
// surface passed in by the window system, while printer DCs draw on the page that is open at the
// moment. Drawing code builds a Paint from the DC, which sets up origin and clip and undoes them
// when it goes out of scope.
Dc::Dc(Type t) : Object(kKind), type(t) {
  const StockSet& stock = Stock();
  penHandle = stock.blackPen;
  brushHandle = stock.whiteBrush;
  fontHandle = stock.systemFont;
  pen = Find<Pen>(penHandle);
  brush = Find<Brush>(brushHandle);
  font = Find<Font>(fontHandle);
}

Dc::~Dc() {
  // A running print job goes first: it may still draw through the page context.
  printer.reset();
  // CreateSurfaceDC took one reference to the surface and made the context, so both are released
  // here. pageCr and pageSurface are left alone because the printer part owns them.
  if (surfaceCr) {
    cairo_destroy(surfaceCr);
  }
  if (surface) {
    cairo_surface_destroy(surface);
  }
}

std::shared_ptr<Dc> FindDc(HDC hdc) {
  return Find<Dc>(hdc);
}

Paint::Paint(const Dc& dc) : cr(dc.Target()) {
  if (!cr) {
    return;
  }
  cairo_save(cr);
  // Whatever transform, clip or half-built path the context carries is dropped first. The path
  // needs its own reset because cairo_save does not cover it, and a leftover one would join the
  // next shape.
  cairo_identity_matrix(cr);
  cairo_reset_clip(cr);
  cairo_new_path(cr);
  if (dc.type == Dc::Type::Surface) {
    // The clip is in surface pixels, so it has to be set before the origin is translated;
    // afterwards it would be shifted by the origin as well.
    cairo_rectangle(cr, dc.clip.left, dc.clip.top, dc.clip.right - dc.clip.left,
                    dc.clip.bottom - dc.clip.top);
    cairo_clip(cr);
    cairo_translate(cr, dc.originX, dc.originY);
  } else {
    cairo_translate(cr, dc.page.offsetX, dc.page.offsetY);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

Paint::~Paint() {
  // Balances the cairo_save of the constructor, which was skipped for a null context.
  if (cr) {
    cairo_restore(cr);
  }
}

void SetSourceColor(cairo_t* cr, COLORREF color) {
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0,
                       GetBValue(color) / 255.0);
}

void FillBox(cairo_t* cr, int left, int top, int right, int bottom, COLORREF color) {
  if (right <= left || bottom <= top) {
    return;
  }
  SetSourceColor(cr, color);
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_fill(cr);
}

HDC CreateSurfaceDC(cairo_surface_t* surface, int originX, int originY, const RECT& clip) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    return nullptr;
  }
  auto dc = std::make_shared<Dc>(Dc::Type::Surface);
  // The DC holds its own reference, so the caller may release the surface while the DC still
  // exists.
  dc->surface = cairo_surface_reference(surface);
  dc->surfaceCr = cairo_create(surface);
  dc->originX = originX;
  dc->originY = originY;
  dc->clip = clip;
  return static_cast<HDC>(AddObject(std::move(dc)));
}

void SetSurfaceDCArea(HDC hdc, int originX, int originY, const RECT& clip) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  // Printer handles and unknown handles are ignored, as their geometry does not come from the
  // window system.
  if (dc && dc->type == Dc::Type::Surface) {
    dc->originX = originX;
    dc->originY = originY;
    dc->clip = clip;
  }
}

void DestroySurfaceDC(HDC hdc) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  if (dc && dc->type == Dc::Type::Surface) {
    RemoveObject(hdc);
  }
}

cairo_surface_t* SurfaceOf(HDC hdc) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  if (!dc) {
    return nullptr;
  }
  // The pointer is borrowed: no reference is added. A printer DC gives null while it has no page
  // surface.
  return dc->type == Dc::Type::Surface ? dc->surface : dc->pageSurface;
}

bool WriteSurfacePng(cairo_surface_t* surface, const char* path) {
  if (!surface || !path) {
    return false;
  }
  if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    cairo_surface_flush(surface);
    return cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
  }
  // Recorded pages are rendered over white at their own size first.
  cairo_rectangle_t extents;
  // An unbounded recording has no extents and so no image size to render at; it is reported as a
  // failure.
  if (!cairo_recording_surface_get_extents(surface, &extents)) {
    return false;
  }
  cairo_surface_t* image = cairo_image_surface_create(
      CAIRO_FORMAT_RGB24, static_cast<int>(extents.width), static_cast<int>(extents.height));
  cairo_t* cr = cairo_create(image);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Moves the recording's top left corner to the image's origin: with extents.x at 20, content at
  // x = 25 lands in column 5.
  cairo_set_source_surface(cr, surface, -extents.x, -extents.y);
  cairo_paint(cr);
  cairo_destroy(cr);
  bool ok = cairo_surface_write_to_png(image, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(image);
  return ok;
}

}  // namespace w32::gdi

using namespace w32::gdi;

namespace {

// The setters' common form: store a new value, give back the old one.
template <class T>
T ExchangeState(HDC hdc, T Dc::*member, T value, T failure) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  if (!dc) {
    return failure;
  }
  // The old value is read before the store; `failure` is passed in because 0 is a valid colour and
  // cannot signal a bad handle for every setter.
  T previous = (*dc).*member;
  (*dc).*member = value;
  return previous;
}

}  // namespace

extern "C" {

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  std::shared_ptr<Object> object = FindObject(h);
  if (!dc || !object) {
    return nullptr;
  }
  // The object's kind picks the slot, so one call serves pens, brushes and fonts. Storing the
  // shared pointer beside the handle keeps the object usable by this DC even after DeleteObject
  // has taken its handle out of the table.
  HGDIOBJ previous = nullptr;
  switch (object->kind) {
    case Kind::Pen:
      previous = dc->penHandle;
      dc->pen = std::static_pointer_cast<Pen>(object);
      dc->penHandle = h;
      break;
    case Kind::Brush:
      previous = dc->brushHandle;
      dc->brush = std::static_pointer_cast<Brush>(object);
      dc->brushHandle = h;
      break;
    case Kind::Font:
      previous = dc->fontHandle;
      dc->font = std::static_pointer_cast<Font>(object);
      dc->fontHandle = h;
      break;
    case Kind::Dc:
      return nullptr;
  }
  return previous;
}

UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  return ExchangeState(hdc, &Dc::textAlign, align, static_cast<UINT>(GDI_ERROR));
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  // Only the 24 colour bits are kept, so a colour stored here can never be mistaken for
  // CLR_INVALID when a later call returns it.
  return ExchangeState(hdc, &Dc::textColor, color & 0xFFFFFF, CLR_INVALID);
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  return ExchangeState(hdc, &Dc::bkColor, color & 0xFFFFFF, CLR_INVALID);
}

int WINAPI SetBkMode(HDC hdc, int mode) {
  // An unknown mode leaves the current one in place.
  if (mode != TRANSPARENT && mode != OPAQUE) {
    return 0;
  }
  return ExchangeState(hdc, &Dc::bkMode, mode, 0);
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  if (!dc) {
    return 0;
  }
  // A surface DC reports its surface as the whole device, at 96 dpi.
  PageGeometry g = dc->page;
  int technology = DT_RASPRINTER;
  int bits = 24;
  if (dc->type == Dc::Type::Surface) {
    technology = DT_RASDISPLAY;
    bits = 32;
    // Starting from an empty geometry makes the physical size and offsets read as 0 for a surface
    // DC.
    g = PageGeometry{};
    g.dpi = 96;
    g.printableWidth = dc->clip.right - dc->clip.left;
    g.printableHeight = dc->clip.bottom - dc->clip.top;
    // An image surface knows its full size; for other surface types the clip's size stands in.
    if (cairo_surface_get_type(dc->surface) == CAIRO_SURFACE_TYPE_IMAGE) {
      g.printableWidth = cairo_image_surface_get_width(dc->surface);
      g.printableHeight = cairo_image_surface_get_height(dc->surface);
    }
  }
  switch (index) {
    case TECHNOLOGY:
      return technology;
    case HORZSIZE:
      // Pixels to millimetres in integers, 25.4 mm per inch scaled by ten: 960 pixels at 96 dpi
      // give 960 * 254 / 960 = 254. The fraction is cut off, not rounded.
      return g.printableWidth * 254 / (g.dpi * 10);
    case VERTSIZE:
      return g.printableHeight * 254 / (g.dpi * 10);
    case HORZRES:
      return g.printableWidth;
    case VERTRES:
      return g.printableHeight;
    case BITSPIXEL:
      return bits;
    case PLANES:
      return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return g.dpi;
    case PHYSICALWIDTH:
      return g.physicalWidth;
    case PHYSICALHEIGHT:
      return g.physicalHeight;
    case PHYSICALOFFSETX:
      return g.offsetX;
    case PHYSICALOFFSETY:
      return g.offsetY;
    default:
      return 0;
  }
}

BOOL WINAPI DeleteDC(HDC hdc) {
  // FindDc also rejects handles of pens, brushes and fonts, which DeleteObject handles.
  if (!FindDc(hdc)) {
    return FALSE;
  }
  RemoveObject(hdc);
  return TRUE;
}

}  // extern "C"
