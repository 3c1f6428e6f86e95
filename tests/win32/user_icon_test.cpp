// Icons: a named icon shows its PNG from the ICONS folder, else the built-in picture; stock
// icons and cursors have none.
#include <windows.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "w32/kernel_layer.h"
#include "win32/src/user/internal.h"

namespace {

// Size of an icon's picture in pixels. A width and height of 0 mean that the icon has no picture.
struct Picture {
  int width = 0, height = 0;
};

Picture PictureOf(HICON icon) {
  cairo_surface_t* s = w32::user::IconPicture(icon);
  if (!s) {
    return {};
  }
  Picture p{cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
  // The size has been copied out by now, so the surface can be released; each call here gives back
  // the reference it was handed.
  cairo_surface_destroy(s);
  return p;
}

TEST(Icons, TheFolderPictureElseTheBuiltInOne) {
  // A writable array, because mkdtemp puts the real directory name in place of the X characters.
  char pattern[] = "/tmp/seranto-icons-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  // 48 by 40 differs from the built-in 32 by 32 and is not square, so neither the fallback nor
  // swapped sides could pass.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 40);
  ASSERT_EQ(cairo_surface_write_to_png(s, (dir + "/APPICON.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
  std::filesystem::create_directories(dir + "/broken.png");  // unreadable as a picture
  setenv("SERANTO_W32_ICONS", dir.c_str(), 1);
  w32::kernel::ReloadSettings();

  HICON own = LoadIconA(nullptr, "APPICON");
  EXPECT_EQ(LoadIconA(nullptr, "appicon"), own);  // names ignore case, as resources do
  Picture p = PictureOf(own);
  EXPECT_EQ(p.width, 48);
  EXPECT_EQ(p.height, 40);
  for (const char* name : {"NOT_THERE", "broken"}) {
    Picture builtIn = PictureOf(LoadIconA(nullptr, name));
    EXPECT_EQ(builtIn.width, 32) << name;
    EXPECT_EQ(builtIn.height, 32) << name;
  }
  EXPECT_EQ(PictureOf(LoadIconA(nullptr, MAKEINTRESOURCEA(32512))).width, 0);
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  EXPECT_EQ(PictureOf(reinterpret_cast<HICON>(LoadCursorA(nullptr, IDC_ARROW))).width, 0);

  // The variable belongs to the whole process, so it is removed and the settings read again before
  // later tests run.
  unsetenv("SERANTO_W32_ICONS");
  w32::kernel::ReloadSettings();
  std::filesystem::remove_all(dir);
}

}  // namespace
