// List pages of the headless back end that take a picture of the screen at the first wait
// of a page or sub-window, and a fixture that shows an editor so in one language.
#ifndef SERANTO_TESTS_EDITION_PICTURE_PAGES_H
#define SERANTO_TESTS_EDITION_PICTURE_PAGES_H

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/install_cfg.h"
#include "shell/Kel_WP_EL_PAGES.h"
#include "tests/shell/pane_fixture.h"

// Pages that take a picture of the screen at the first wait of a page or sub-window, then
// end it with F10.
class PicturePages : public Kel_WP_EL_PAGES {
 public:
  PicturePages(HWND host, std::string path) : Kel_WP_EL_PAGES(host), m_host(host), m_path(path) {}
  std::int16_t WaitForCode() override {
    Take();
    return Kel_WP_EL_PAGES::WaitForCode();
  }
  std::int16_t WaitSubCode() override {
    Take();
    return Kel_WP_EL_PAGES::WaitSubCode();
  }
  bool taken = false;

 private:
  void Take() {
    if (!taken) {
      w32::test::RunUntilIdle();
      // A sub-window is the active window while it waits; a page lives in the host.
      HWND shown = GetActiveWindow();
      taken = w32::test::DumpWindowPng(shown != nullptr ? shown : m_host, m_path.c_str());
      w32::test::KeyDown(VK_F10);
    }
  }
  HWND m_host;
  std::string m_path;
};

class EditorPictures : public PaneTest {
 protected:
  void Picture(int lang, const std::string& name, const std::function<void()>& show) {
    ASSERT_TRUE(StartOnInstallation(lang));
    const std::string path = ::testing::TempDir() + name + (lang == 0 ? "_de" : "_en") + ".png";
    PicturePages pages(m_host, path);
    Kel_ELO_UI* previous = Kel_SetListUI(&pages);
    show();
    Kel_SetListUI(previous);
    EXPECT_TRUE(pages.taken) << path;
    w32::test::RunUntilIdle();
  }
};

#endif
