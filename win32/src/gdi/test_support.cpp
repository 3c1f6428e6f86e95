// Image DCs, pixel reads and PNG dumps for tests.
#include "w32/gdi_test.h"

#include "gdi/dc.h"
#include "gdi/surface_dc.h"

namespace w32::test {

// Gives tests something to draw on and a way to look at the result. CreateImageDC makes an image
// already filled with one colour and wraps it in a surface DC; after drawing through that DC, a
// test reads pixels back with PixelAt or saves the whole image with WriteDcPng. Both find the
// image through the DC, so no separate surface handle has to be kept.
HDC CreateImageDC(int width, int height, COLORREF fill) {
  if (width <= 0 || height <= 0) {
    return nullptr;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  gdi::SetSourceColor(cr, fill);
  cairo_paint(cr);
  cairo_destroy(cr);
  HDC dc = gdi::CreateSurfaceDC(surface, 0, 0, RECT{0, 0, width, height});
  cairo_surface_destroy(surface);  // the DC holds its own reference
  return dc;
}

COLORREF PixelAt(HDC hdc, int x, int y) {
  cairo_surface_t* surface = gdi::SurfaceOf(hdc);
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
    return CLR_INVALID;
  }
  // Drawing still pending in cairo must reach the image memory before it is read directly.
  cairo_surface_flush(surface);
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
      y >= cairo_image_surface_get_height(surface)) {
    return CLR_INVALID;
  }
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  // Native-endian 32-bit pixels: 0xXXRRGGBB.
  const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
  // Swaps the channel order: pixel 0x00112233 has red 0x11, green 0x22 and blue 0x33, while a
  // COLORREF keeps red in the low byte.
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

bool WriteDcPng(HDC hdc, const char* path) {
  return gdi::WriteSurfacePng(gdi::SurfaceOf(hdc), path);
}

std::size_t LiveGdiObjects() {
  return gdi::LiveObjects();
}

}  // namespace w32::test
