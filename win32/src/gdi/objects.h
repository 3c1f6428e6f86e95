// The GDI object table: every pen, brush, font and DC handle the layer gives out, shared by
// all threads.
#ifndef SERANTO_WIN32_GDI_OBJECTS_H
#define SERANTO_WIN32_GDI_OBJECTS_H

#include <memory>

#include <windows.h>

namespace w32::gdi {

enum class Kind { Pen, Brush, Font, Dc };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const Kind kind;
  bool stock = false;  // never deleted
};

struct Pen : Object {
  static constexpr Kind kKind = Kind::Pen;
  Pen(int s, int w, COLORREF c) : Object(kKind), style(s), width(w), color(c) {}
  int style;
  int width;
  COLORREF color;
};

struct Brush : Object {
  static constexpr Kind kKind = Kind::Brush;
  Brush(bool h, COLORREF c) : Object(kKind), hollow(h), color(c) {}
  bool hollow;
  COLORREF color;
};

HGDIOBJ AddObject(std::shared_ptr<Object> object);
std::shared_ptr<Object> FindObject(HGDIOBJ handle);
// Takes the handle out of the table; DCs still holding the object keep it alive.
std::shared_ptr<Object> RemoveObject(HGDIOBJ handle);

template <class T>
std::shared_ptr<T> Find(HGDIOBJ handle) {
  std::shared_ptr<Object> o = FindObject(handle);
  if (!o || o->kind != T::kKind) {
    return nullptr;
  }
  return std::static_pointer_cast<T>(o);
}

// The objects a fresh DC has selected.
struct StockSet {
  HGDIOBJ whiteBrush;
  HGDIOBJ blackPen;
  HGDIOBJ systemFont;
};
const StockSet& Stock();

// Live objects in the table, stock objects excluded.
std::size_t LiveObjects();

}  // namespace w32::gdi

#endif
