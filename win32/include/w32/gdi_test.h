// Layer-private helpers for tests and for looking at what the program draws: DCs over fresh
// image surfaces, pixel reads and PNG dumps. Not Win32 names; never used by the program.
#ifndef SERANTO_WIN32_GDI_TEST_H
#define SERANTO_WIN32_GDI_TEST_H

#include <cstddef>

#include "w32/types.h"

namespace w32::test {

// A DC over a new width x height image surface filled with `fill`; DeleteDC frees both.
HDC CreateImageDC(int width, int height, COLORREF fill);

// The colour of surface pixel (x, y) of a DC's surface, or CLR_INVALID outside it.
COLORREF PixelAt(HDC dc, int x, int y);

// Writes the surface a DC draws on (a window's, an image's, a printer's open page) as PNG.
bool WriteDcPng(HDC dc, const char* path);

// GDI objects and DCs alive in the layer, stock objects not counted.
std::size_t LiveGdiObjects();

}  // namespace w32::test

#endif
