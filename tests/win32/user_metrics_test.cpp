// The virtual screen: its size from the SCREEN setting, and maximised windows filling it.
#include <windows.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "user_log.h"
#include "w32/kernel_layer.h"

namespace {

// The cases leave the screen setting changed in the process environment, so TearDown removes the
// variable and reloads the settings before the base fixture cleans up.
class UserScreen : public userlog::Fixture {
 protected:
  void TearDown() override {
    unsetenv("SERANTO_W32_SCREEN");
    w32::kernel::ReloadSettings();
    userlog::Fixture::TearDown();
  }
};

TEST_F(UserScreen, SizeComesFromTheSettingWhenItIsSound) {
  struct Case {
    const char* value;
    int width;
    int height;
  };
  // A value that is not exactly width x height gives the default 1280 x 1024. "100x100" is well
  // formed and still refused.
  const Case cases[] = {
      {"1024x768", 1024, 768}, {"1920x1080", 1920, 1080}, {"banana", 1280, 1024},
      {"100x100", 1280, 1024}, {"1024x768x", 1280, 1024}, {"", 1280, 1024},
  };
  for (const Case& c : cases) {
    setenv("SERANTO_W32_SCREEN", c.value, 1);
    // ReloadSettings takes in the new environment value first, and Reset then applies it to the
    // screen.
    w32::kernel::ReloadSettings();
    w32::test::Reset();  // the screen is read again
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.width) << c.value;
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.height) << c.value;
  }
}

TEST_F(UserScreen, MaximisedWindowCoversTheScreenWithItsClientBelowTheCaption) {
  w32::test::SetScreenSize(800, 600);
  HWND main = userlog::Top("main");
  ShowWindow(main, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(main));
  RECT client;
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 800);
  // A maximised window shows no side or bottom frame: with a 19-pixel caption the client is 800 x
  // 581 at (0, 19).
  EXPECT_EQ(client.bottom, 600 - GetSystemMetrics(SM_CYCAPTION));
  POINT origin{0, 0};
  ClientToScreen(main, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, GetSystemMetrics(SM_CYCAPTION));
}

}  // namespace
