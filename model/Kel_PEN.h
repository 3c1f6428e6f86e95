// A pen selected into a surface for one drawing step: the old pen comes back and the new one
// is deleted when the step ends, so repaints leave no GDI objects behind.
#ifndef SERANTO_MODEL_KEL_PEN_H
#define SERANTO_MODEL_KEL_PEN_H

#include <windows.h>

#include "base/Kel_DC.h"

class Kel_PEN {
 public:
  Kel_PEN(Kel_DC* dc, int width, COLORREF colour)
      : m_dc(dc != nullptr ? dc->DC() : nullptr),
        m_pen(m_dc != nullptr ? CreatePen(PS_SOLID, width, colour) : nullptr),
        m_old(m_pen != nullptr ? SelectObject(m_dc, m_pen) : nullptr) {}
  ~Kel_PEN() {
    if (m_pen != nullptr) {
      SelectObject(m_dc, m_old);
      DeleteObject(m_pen);
    }
  }
  Kel_PEN(const Kel_PEN&) = delete;
  Kel_PEN& operator=(const Kel_PEN&) = delete;

 private:
  HDC m_dc;
  HPEN m_pen;
  HGDIOBJ m_old;
};

#endif
