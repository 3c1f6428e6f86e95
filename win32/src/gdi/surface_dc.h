// How the window system hands its backing surfaces to the drawing layer.
#ifndef SERANTO_WIN32_GDI_SURFACE_DC_H
#define SERANTO_WIN32_GDI_SURFACE_DC_H

#include <cairo.h>

#include "w32/types.h"

namespace w32::gdi {

// A DC drawing onto `surface` (an image surface the caller keeps alive longer than the DC),
// with logical (0, 0) at surface pixel (originX, originY) and every drawing clipped to `clip`
// (surface pixels). The DC starts in Windows' default state.
HDC CreateSurfaceDC(cairo_surface_t* surface, int originX, int originY, const RECT& clip);

// Moves the origin and clip of a surface DC, e.g. when a window DC is reused for a paint.
void SetSurfaceDCArea(HDC dc, int originX, int originY, const RECT& clip);

// Releases a DC made by CreateSurfaceDC; the surface stays with its owner.
void DestroySurfaceDC(HDC dc);

// The surface a DC draws on (memory, surface or printer DC), or nullptr.
cairo_surface_t* SurfaceOf(HDC dc);

// Writes an image surface as PNG; false when it cannot be written.
bool WriteSurfacePng(cairo_surface_t* surface, const char* path);

}  // namespace w32::gdi

#endif
