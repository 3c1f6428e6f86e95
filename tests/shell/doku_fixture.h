// The report writer on the demo installation, printing to the file printer in a folder of
// its own, with pages read back from the PDFs it leaves.
#ifndef SERANTO_TESTS_SHELL_DOKU_FIXTURE_H
#define SERANTO_TESTS_SHELL_DOKU_FIXTURE_H

#include <cstdlib>
#include <functional>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Kel_CFG.h"
#include "base/temp_folder.h"
#include "model/install_cfg.h"
#include "pdf_text.h"
#include "shell/Kel_DOKU.h"
#include "shell/pane_fixture.h"

// The printable area's corner on a page rendered at 300 dpi.
inline constexpr int kPrintableOffset = 59;

class DokuTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    setenv("SERANTO_W32_PDF_DIR", m_pdfFolder.Path().c_str(), 1);
    ASSERT_TRUE(StartOnInstallation(1));
    g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1)->SetText("SERANTO PDF");
    g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_2)->SetText("");
    m_doku = std::make_unique<Kel_DOKU>();
    ASSERT_TRUE(m_doku->Setup(1));
    m_doku->SetHost(&m_app);
  }
  void TearDown() override {
    m_doku.reset();
    unsetenv("SERANTO_W32_PDF_DIR");
    PaneTest::TearDown();
  }

  // The one PDF printed so far, page by page (layout kept).
  std::vector<std::string> PrintedPages() const {
    std::vector<std::string> pages = testing_pdf::PagesOfOnlyPdf(m_pdfFolder.Path());
    if (pages.empty()) {
      ADD_FAILURE() << "no single PDF printed";
    }
    return pages;
  }
  std::filesystem::path OnlyPdf() const {
    for (const auto& e : std::filesystem::directory_iterator(m_pdfFolder.Path())) {
      return e.path();
    }
    return {};
  }
  std::size_t PdfCount() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(m_pdfFolder.Path())) {
      ++n;
    }
    return n;
  }

  // A host whose print form ends with a scripted code.
  struct Host : Kel_DOKU_HOST {
    std::int16_t RunPrintForm(Kel_MSK* form, const char*, std::int16_t, std::int16_t,
                              std::int16_t) override {
      ++forms;
      lastForm = form;
      return answer;
    }
    void Heading(Kel_BLC* out) override { out->SetText("DEMO STATION"); }
    void WriteCurrentDocument() override {
      if (document) {
        document();
      }
    }
    std::int16_t answer = KEY_ENTER;
    int forms = 0;
    Kel_MSK* lastForm = nullptr;
    std::function<void()> document;
  };

  TempFolder m_pdfFolder;
  std::unique_ptr<Kel_DOKU> m_doku;
  Host m_app;
};

#endif
