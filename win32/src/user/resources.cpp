// Icons and cursors. A named icon resource is a PNG picture in the ICONS folder (the
// resource name with ".png"), shown by a display as the window's icon; a name without such
// a picture shows the layer's built-in one. Stock icons and cursors are handles with nothing
// to show (a display uses its own arrow).
#include <cairo.h>

#include <map>
#include <mutex>
#include <string>

#include "user/internal.h"
#include "w32/kernel_layer.h"

namespace w32::user {

namespace {

struct Icons {
  std::mutex mutex;
  std::map<std::string, HICON> byName;
  std::map<HICON, std::string> files;  // "" when there is no picture
  uintptr_t next = 0x7F10;
};

Icons& I() {
  static auto* icons = new Icons;
  return *icons;
}

// The built-in program icon: a blue tile with a white test trace, 32 x 32.
cairo_surface_t* BuiltInIcon() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.04, 0.14, 0.42);
  cairo_rectangle(cr, 2, 2, 28, 28);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, 6, 22);
  cairo_line_to(cr, 12, 22);
  cairo_line_to(cr, 16, 9);
  cairo_line_to(cr, 20, 22);
  cairo_line_to(cr, 26, 22);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

bool IsIntResource(LPCSTR name) {
  return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}

}  // namespace

cairo_surface_t* IconPicture(HICON icon) {
  std::string file;
  {
    std::lock_guard<std::mutex> lock(I().mutex);
    auto it = I().files.find(icon);
    if (it == I().files.end()) {
      return nullptr;
    }
    file = it->second;
  }
  if (file.empty()) {
    return BuiltInIcon();
  }
  cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return BuiltInIcon();
  }
  return s;
}

}  // namespace w32::user

using namespace w32::user;

extern "C" {

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR name) {
  if (!name || IsIntResource(name)) {
    return reinterpret_cast<HICON>(0x7F01);
  }
  std::string key = UpperName(name);
  std::lock_guard<std::mutex> lock(I().mutex);
  auto it = I().byName.find(key);
  if (it != I().byName.end()) {
    return it->second;
  }
  HICON icon = reinterpret_cast<HICON>(I().next);
  I().next += 4;
  std::string file;
  if (std::optional<std::string> dir = w32::kernel::Setting("ICONS"); dir && !dir->empty()) {
    file = *dir + "/" + name + ".png";
  }
  I().byName[key] = icon;
  I().files[icon] = file;
  return icon;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR) {
  return reinterpret_cast<HCURSOR>(0x7F02);  // every cursor is the display's arrow
}

}  // extern "C"
