// A test station with the report writer on the demo installation: printing to the file
// printer, text files found in the installation's text folders and, as a further text
// folder, one of the test's own for its templates.
#ifndef SERANTO_TESTS_RESULTS_REPORT_STATION_H
#define SERANTO_TESTS_RESULTS_REPORT_STATION_H

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/temp_folder.h"
#include "model/Kel_BOX.h"
#include "model/install_cfg.h"
#include "pdf_text.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "tests/results/test_data_station.h"

class ReportStation : public TestStation {
 protected:
  void SetUp() override {
    setenv("SERANTO_W32_PDF_DIR", pdfs.Path().c_str(), 1);
    // The text folders as they were before: the suites after this one find what they did.
    for (int i = 0; i < 3; ++i) {
      savedFolders[i] = Kel_BLC_String(*g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_TEXT, i));
    }
    ASSERT_TRUE(StartOnInstallation(1));
    for (int p : {Kel_CFG_USR::SET_PRINTER_1, Kel_CFG_USR::SET_PRINTER_2}) {
      g_Cfg.Usr().Setting(p)->SetText("SERANTO PDF");
    }
    TestStation::SetUp();
    std::filesystem::create_directories(dir / "TXT");
    // The station's folder is the current one: the installation's text folders by their
    // whole paths, and one more of the test's own.
    const std::filesystem::path install = SERANTO_INSTALL_DIR;
    const std::string folders[3] = {TempFolder::WinOf(install / "TXT" / "DE"),
                                    TempFolder::WinOf(install / "TXT" / "EN"), dir.Win("TXT")};
    for (int i = 0; i < 3; ++i) {
      g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_TEXT, i)->SetText(folders[i].c_str());
    }
    ASSERT_TRUE(g_Doku.Setup(1));
    g_Doku.ClearList(1);
  }
  void TearDown() override {
    g_Frame.DropInterfaceCalls(dat.get());
    for (int i = 0; i < 3; ++i) {
      g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_TEXT, i)->SetText(savedFolders[i].c_str());
    }
    TestStation::TearDown();
    unsetenv("SERANTO_W32_PDF_DIR");
  }

  // A template of the test's own, lines ended by CR LF.
  void Template(const char* name, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines) {
      bytes += l + "\r\n";
    }
    TempFolder::WriteBytes(dir / "TXT" / name, bytes);
  }

  // The document list as lines: each box's text at its column, rows in order.
  std::vector<std::string> ListLines() {
    std::map<int, std::string> rows;
    Kel_MSK* list = g_Doku.DocumentList();
    for (std::int32_t i = 0; list != nullptr && i < list->Count(); ++i) {
      auto* box = dynamic_cast<Kel_BOX*>(list->At(i));
      if (box == nullptr) {
        continue;
      }
      const Kel_MASKE& f = box->Format();
      // A label ends at its column, a text starts there.
      const bool label = f.unit == nullptr && f.label != nullptr;
      const std::string text = label ? f.label->Text() : f.unit != nullptr ? f.unit->Text() : "";
      const int column = f.column - (label ? static_cast<int>(text.size()) : 0);
      const std::size_t at = column > 0 ? static_cast<std::size_t>(column) : 0;
      std::string& row = rows[box->GetRow()];
      if (row.size() < at + text.size()) {
        row.resize(at + text.size(), ' ');
      }
      row.replace(at, text.size(), text);
    }
    std::vector<std::string> lines;
    for (const auto& [row, text] : rows) {
      lines.push_back(text);
    }
    return lines;
  }
  std::string ListText() {
    std::string all;
    for (const std::string& l : ListLines()) {
      all += l + "\n";
    }
    return all;
  }
  // The pages of the one PDF printed so far.
  std::vector<std::string> PrintedPages() const {
    std::vector<std::string> pages = testing_pdf::PagesOfOnlyPdf(pdfs.Path());
    if (pages.empty()) {
      ADD_FAILURE() << "no single PDF printed";
    }
    return pages;
  }
  std::filesystem::path OnlyPdf() const {
    for (const auto& e : std::filesystem::directory_iterator(pdfs.Path())) {
      return e.path();
    }
    return {};
  }
  // The page writer's output printed, the pages read back.
  template <class Write>
  std::string PrintedPage(Write write) {
    if (!g_Doku.BeginPrint(1)) {
      ADD_FAILURE() << "no print";
      return {};
    }
    write();
    g_Doku.EndPrint();
    std::string all;
    for (const std::string& p : PrintedPages()) {
      all += p;
    }
    return all;
  }
  // The document list printed, the pages read back.
  std::string PrintedList() {
    return PrintedPage([] { g_Doku.PrintList(); });
  }

  TempFolder pdfs;
  std::string savedFolders[3];
};

#endif
