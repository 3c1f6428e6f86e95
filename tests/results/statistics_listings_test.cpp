// The fixed documents of the test data: statistic tables and the result table on pages, the
// point list and dump, the run-log listing on both writers, the statistics documents and
// pages, the work status of a program and its printed data sheet, with the headings the
// program itself holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "base/Kel_BLC_View.h"
#include "base/Kel_DC_BILD.h"
#include "measure/Kel_DHW.h"
#include "tests/results/report_station.h"
#include "w32/user_test.h"

namespace {

// Records a short series or loads the demo program, has the test data list or print its documents,
// and searches the resulting text. ListingTest builds on ReportStation, whose ListText and
// ListLines give the document list and whose PrintedPage gives the text of a printed page.
// Headings are mostly compared with the program's own report texts, fetched by Stat. The
// statistics pages are also drawn in a real window, through StatPageWindow and PageProc, and
// compared with the printed form. The list keeps its lines between listings, so it is cleared
// before a second one is counted.
std::size_t CountOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search moves on by the length of what was found, so matches do not overlap and the
  // searched text must not be empty.
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + what.size())) {
    ++n;
  }
  return n;
}

class ListingTest : public ReportStation {
 protected:
  // Three runs: good, failed, good. The row counts expected below follow from this.
  void Series() { RecordSeries("LST1", {true, false, true}); }
  std::string Stat(std::int16_t n) {
    Kel_BLC_STR t(256);
    g_Cfg.GetReportText("STAT.TSY", n, &t);
    return Kel_BLC_String(t);
  }
  // Session records appended to the series' run log: a start with its name record, an end.
  void AppendSession(std::int32_t running) {
    // The log is closed first because the records are appended through a separate stream. Binary
    // mode keeps the bytes as they are.
    dat->log.Close();
    std::ofstream out(dir / "DATA" / "LST1.DUR", std::ios::binary | std::ios::app);
    for (int kind : {5, 6, 7}) {
      // The rest of the record is zero, so the time is midnight. Just the low byte of the running
      // number is stored, which limits it to 255.
      unsigned char r[12] = {static_cast<unsigned char>(kind)};
      r[2] = static_cast<unsigned char>(running);
      r[10] = 0x93;  // 19.12.2026
      r[11] = 0x5D;
      out.write(reinterpret_cast<const char*>(r), sizeof r);
    }
  }
};

TEST_F(ListingTest, StatisticTablesBySelection) {
  Series();
  dat->BuildResultTable(0);
  struct Case {
    std::int16_t selection;
    // Selection 0 takes all runs, 1 the two good ones and 2 the failed one. Each row names POS_A
    // once, so counting that name counts the rows.
    std::size_t rows;
  } cases[] = {{0, 3}, {1, 2}, {2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    // The folder is emptied before each printing so that a page from an earlier case cannot be
    // taken for the new one.
    std::filesystem::remove_all(pdfs.Path());
    std::filesystem::create_directories(pdfs.Path());
    const std::string page = PrintedPage([&] { dat->WriteRunTable(c.selection); });
    const std::string title = Stat(static_cast<std::int16_t>(50 + c.selection));
    ASSERT_FALSE(title.empty());
    EXPECT_NE(page.find(title), std::string::npos) << page;
    EXPECT_EQ(CountOf(page, "POS_A"), c.rows) << page;
    EXPECT_NE(page.find("*****"), std::string::npos);
    EXPECT_EQ(Kel_BLC_String(g_Doku.HeaderText()), title);
  }
}

TEST_F(ListingTest, ResultTablePointListAndDump) {
  Series();
  dat->BuildResultTable(0);
  const std::string table = PrintedPage([this] { dat->WriteResultTable(0); });
  EXPECT_NE(table.find(Stat(50)), std::string::npos);
  EXPECT_NE(table.find("MEAS_UIR"), std::string::npos) << table;
  EXPECT_NE(table.find("DEMO"), std::string::npos) << "the program line";
  std::filesystem::remove_all(pdfs.Path());
  std::filesystem::create_directories(pdfs.Path());
  const std::string dump = PrintedPage([this] { dat->WritePointDump(); });
  EXPECT_NE(dump.find(Stat(63)), std::string::npos) << dump;
  EXPECT_NE(dump.find("No:State"), std::string::npos) << dump;
}

TEST_F(ListingTest, RunLogInTheDocumentListAndOnPages) {
  Series();
  AppendSession(3);
  // Text 73 holds three labels separated by semicolons: result, session start and session end. The
  // middle one lies between the first and the last semicolon; in "ab;cd;ef" these are at 2 and 5,
  // so 2 characters are taken from position 3.
  const std::string labels = Stat(73);
  const std::string result = labels.substr(0, labels.find(';'));
  const std::string started =
      labels.substr(labels.find(';') + 1, labels.rfind(';') - labels.find(';') - 1);
  const std::string ended = labels.substr(labels.rfind(';') + 1);
  dat->ListRunLog();
  const std::vector<std::string> lines = ListLines();
  std::size_t results = 0;
  std::string startLine;
  std::string resultLine;
  for (const std::string& l : lines) {
    if (l.find(result) != std::string::npos) {
      ++results;
      resultLine = l;
    }
    if (l.find(started) != std::string::npos) {
      startLine = l;
    }
  }
  EXPECT_EQ(results, 3u) << ListText();
  ASSERT_FALSE(startLine.empty()) << ListText();
  EXPECT_NE(ListText().find(ended), std::string::npos);
  // Date and time in the same column in result and session lines.
  EXPECT_EQ(resultLine.find("19.12.26"), startLine.find("19.12.26")) << resultLine << "\n"
                                                                     << startLine;
  EXPECT_EQ(Kel_BLC_String(g_Doku.Title()), Stat(71));
  EXPECT_NE(lines.back().find("*****"), std::string::npos);

  // The same log goes through the page writer, which must show the same three results and put the
  // series name in front of the title.
  const std::string page = PrintedPage([this] { dat->WriteRunLog(); });
  EXPECT_EQ(CountOf(page, result), 3u) << page;
  EXPECT_NE(page.find(started), std::string::npos) << page;
  EXPECT_EQ(Kel_BLC_String(g_Doku.HeaderText()), "LST1 : " + Stat(71));
}

// An older log lists each result start without reading ahead; a current one whose last
// result start has nothing after it ends with an empty line.
TEST_F(ListingTest, RunLogVersionsAndALastResultStartAlone) {
  Series();
  // Closed before the file is read and rewritten underneath it.
  dat->log.Close();
  const std::filesystem::path path = dir / "DATA" / "LST1.DUR";
  std::string bytes = TempFolder::ReadBytes(path);
  const std::string result = Stat(73).substr(0, Stat(73).find(';'));
  {
    std::string older = bytes;
    older[6] = 10;  // the version word of the structure record
    older[7] = 0;
    TempFolder::WriteBytes(path, older);
    dat->ListRunLog();
    EXPECT_EQ(CountOf(ListText(), result), 3u) << ListText();
  }
  // Without clearing, the three results of the first listing would be counted again with those of
  // the second.
  g_Doku.ClearList(1);
  dat->log.Close();
  std::string alone = bytes;
  // A result start for run 4 with no marking or point records behind it. It must add no fourth
  // result line, and the closing line of stars must still come.
  alone.append(std::string("\x01\x04\x04\0\0\0\0\0\0\0\x93\x5D", 12));
  TempFolder::WriteBytes(path, alone);
  dat->ListRunLog();
  const std::vector<std::string> lines = ListLines();
  EXPECT_EQ(CountOf(ListText(), result), 3u) << ListText();
  // Guards the call of back() below, which needs a line to exist.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines.back().find("*****"), std::string::npos);
}

TEST_F(ListingTest, RunLogMissingEndsAfterTheHeader) {
  LoadDemo();
  Kel_BLC_STR name("NOLOG");
  dat->names.SetDataName(&name);
  // No series is recorded under this name, so there is no file to open. The header is already in
  // the list by then, but the closing stars must be missing.
  dat->log.File().SetPath(Path("DATA\\NOLOG.DUR").c_str());
  dat->ListRunLog();
  const std::string list = ListText();
  EXPECT_NE(list.find(Stat(72).substr(0, 8)), std::string::npos) << list;
  EXPECT_EQ(list.find("*****"), std::string::npos) << list;
}

TEST_F(ListingTest, StatisticsTitleAndDocument) {
  LoadDemo();
  dat->SetStatTitle();
  // The title has to reach both the page header and the configuration's own title.
  EXPECT_EQ(Kel_BLC_String(g_Doku.HeaderText()), Stat(13));
  EXPECT_EQ(Kel_BLC_String(g_Cfg.Title()), Stat(13));
  const std::string page = PrintedPage([this] { dat->WriteStatDocument(); });
  EXPECT_NE(page.find("Demo document"), std::string::npos) << page;
  EXPECT_NE(page.find("POS_A"), std::string::npos) << "the position table\n" << page;
}

TEST_F(ListingTest, WorkStatusListsTheToleranceTableTwice) {
  LoadDemo();
  dat->ListWorkStatus();
  const std::vector<std::string> lines = ListLines();
  const std::string all = ListText();
  EXPECT_NE(all.find("  Stand der Arbeiten am TestProg  DEMO"), std::string::npos) << all;
  EXPECT_NE(all.find("                          davon     davon  "), std::string::npos);
  // 0xE4 is a single byte in the Windows code page; in UTF-8 the letter would be two bytes and the
  // search would fail.
  EXPECT_NE(all.find(" Datens\xE4tze     gesamt    benutzt   unfertig    ID doppelt   / new /"),
            std::string::npos);
  std::string reg;
  std::string tol;
  for (const char* tag : {" MStab      ", " PROGtab    ", " POStab     ", " RELtab     ",
                          " TPRtab     ", " DIAtab     ", " SORtab     "}) {
    EXPECT_NE(all.find(tag), std::string::npos) << tag;
  }
  for (const std::string& l : lines) {
    // The tag is 12 characters long, so what remains is the numbers alone. They can then be
    // compared with the TOLtab line without the differing names.
    if (l.find(" REGtab     ") != std::string::npos) {
      reg = l.substr(l.find(" REGtab     ") + 12);
    }
    if (l.find(" TOLtab     ") != std::string::npos) {
      tol = l.substr(l.find(" TOLtab     ") + 12);
    }
  }
  ASSERT_FALSE(reg.empty()) << all;
  EXPECT_EQ(reg, tol);
  // Five numbers, each in 10 characters and a blank.
  EXPECT_EQ(reg.size(), 55u) << "[" << reg << "]";
}

TEST_F(ListingTest, SpecificationOfTheProgram) {
  LoadDemo();
  // hw.s[0] selects the scanner mode, and in mode 2 the sheet has no line of scanner positions.
  hw.s[0] = 2;
  dat->PrintSpecification();
  const std::string all = ListText();
  EXPECT_NE(all.find("Spezifikation TestProg: DEMO"), std::string::npos) << all;
  // The blank after the number keeps a count of 1 from matching 12.
  EXPECT_NE(all.find("Anzahl Testschritte = " + std::to_string(dat->prg.points.Count()) + " "),
            std::string::npos)
      << all;
  // The column heading comes once for each test point and one more time, hence the added 1.
  EXPECT_EQ(CountOf(all, "  Nr. POS (DPO)     STEP (DSE)     PROC (DPR)     MV   "),
            static_cast<std::size_t>(dat->prg.points.Count()) + 1);
  EXPECT_NE(all.find("  Details:   "), std::string::npos);
  EXPECT_NE(all.find("Messwert  Testkriterium  GUT-limits  "), std::string::npos);
  EXPECT_EQ(all.find("Scannerstellungen: "), std::string::npos) << "scanner mode 2";

  // Scanner mode 1: only the scanners with a positive system value.
  hw.s[0] = 1;
  // Scanners 1 to 4 get 1, 0, 5 and -1, so SC1 and SC3 must appear, and neither zero nor a
  // negative value may.
  hw.s[1] = 1;
  hw.s[2] = 0;
  hw.s[3] = 5;
  hw.s[4] = -1;
  g_Doku.ClearList(1);
  dat->PrintSpecification();
  const std::string scanned = ListText();
  const std::size_t line = scanned.find("Scannerstellungen: ");
  ASSERT_NE(line, std::string::npos) << scanned;
  // Cut down to the one line, so that a scanner name elsewhere on the sheet cannot satisfy or
  // spoil the checks. Without a newline the rest of the text is taken.
  const std::string text = scanned.substr(line, scanned.find('\n', line) - line);
  EXPECT_NE(text.find(" SC1:"), std::string::npos) << text;
  EXPECT_NE(text.find(" SC3:"), std::string::npos) << text;
  EXPECT_EQ(text.find(" SC2:"), std::string::npos) << text;
  EXPECT_EQ(text.find(" SC4:"), std::string::npos) << text;
}

// Statistics pages 0-7 on a window's surface; page 2 without points draws only its heads.
Kel_DAT* g_pageDat = nullptr;
// The window procedure receives no object, so it finds the surface and the test data through these
// two pointers. One StatPageWindow at a time can use them.
Kel_DC_BILD* g_pageSurface = nullptr;

// Painting is taken over just while both pointers are set; other messages, and a paint outside
// that time, get the default handling.
LRESULT CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT && g_pageSurface != nullptr && g_pageDat != nullptr) {
    g_pageSurface->BeginPaint(hwnd);
    g_pageSurface->ClearPage();
    g_pageDat->PrintStatPage(g_pageSurface);
    g_pageSurface->EndPaint(hwnd);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A window whose surface draws the test data's statistics page; gone with the object.
class StatPageWindow {
 public:
  explicit StatPageWindow(Kel_DAT* dat) {
    // The surface takes the settings of the program's own screen, so its cells are measured as
    // they are there.
    m_ok = m_surface.CopySettings(&g_Doku.OwnScreen());
    // Both pointers are set before the window is created, since it is visible at once and may be
    // asked to paint.
    g_pageSurface = &m_surface;
    g_pageDat = dat;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PageProc;
    wc.lpszClassName = "StatPageDraw";
    // The result is not checked. A second window in the same process finds the class already
    // registered, and creation then uses that one with the same procedure.
    RegisterClassExA(&wc);
    m_hwnd = CreateWindowExA(0, "StatPageDraw", "", WS_POPUP | WS_VISIBLE, 0, 0, 900, 500, nullptr,
                             nullptr, nullptr, nullptr);
  }
  ~StatPageWindow() {
    // The window goes first, while the surface it paints with still exists; the pointers are
    // cleared after that.
    DestroyWindow(m_hwnd);
    g_pageSurface = nullptr;
    g_pageDat = nullptr;
  }
  bool Ok() const { return m_ok && m_hwnd != nullptr; }
  HWND Hwnd() const { return m_hwnd; }
  Kel_DC_BILD& Surface() { return m_surface; }
  // The page drawn afresh and dumped.
  bool Dump(const std::string& png) {
    // UpdateWindow sends the paint message directly and returns after it was handled, so the dump
    // shows the page just set and no message loop is needed.
    InvalidateRect(m_hwnd, nullptr, TRUE);
    UpdateWindow(m_hwnd);
    return w32::test::DumpWindowPng(m_hwnd, png.c_str());
  }

 private:
  Kel_DC_BILD m_surface;
  HWND m_hwnd = nullptr;
  bool m_ok = false;
};

TEST_F(ListingTest, StatisticsPagesOnAWindow) {
  Series();
  dat->BuildResultTable(0);
  StatPageWindow window(dat.get());
  ASSERT_TRUE(window.Ok());
  const HWND hwnd = window.Hwnd();
  // With this variable set, the images are written under its value as a prefix instead of into the
  // test's own folder.
  const char* keep = std::getenv("SERANTO_KEEP_PNG");
  for (std::int16_t page = 0; page <= 7; ++page) {
    SCOPED_TRACE(page);
    dat->SetStatPage(page);
    const std::string out = keep != nullptr
                                ? std::string(keep) + "_" + std::to_string(page) + ".png"
                                : (dir / ("page" + std::to_string(page) + ".png")).string();
    ASSERT_TRUE(window.Dump(out));
    // Something beyond the background stands on every page: at least its title.
    bool ink = false;
    for (int y = 0; y < 40 && !ink; y += 2) {
      for (int x = 0; x < 300 && !ink; x += 2) {
        // The bottom right pixel of the 900 by 500 window stands for the background. Every second
        // pixel of the top left corner is compared with it until one differs.
        ink = w32::test::PixelAt(hwnd, x, y) != w32::test::PixelAt(hwnd, 899, 499);
      }
    }
    EXPECT_TRUE(ink);
  }
}

TEST_F(ListingTest, ResultTablePageWithoutPointsHasItsHeadOnly) {
  // No series was recorded, so the table is built from nothing.
  dat->BuildResultTable(0);
  dat->SetStatPage(2);
  const std::string page = PrintedPage([this] { dat->PrintStatPage(&g_Doku.Printer()); });
  EXPECT_NE(page.find(Stat(22).substr(1)), std::string::npos) << page;
  EXPECT_NE(page.find(std::string(80, '-')), std::string::npos) << page;
  EXPECT_EQ(page.find("POS_"), std::string::npos) << page;
}

// The same statistics page printed and on the screen: text on the same cell rows.
TEST_F(ListingTest, StatisticsPagePrintedAsOnTheScreen) {
  Series();
  dat->SetStatPage(7);
  const std::string page = PrintedPage([this] { dat->PrintStatPage(&g_Doku.Printer()); });
  std::vector<bool> printed;
  for (std::size_t at = 0; at < page.size();) {
    std::size_t end = page.find('\n', at);
    end = end == std::string::npos ? page.size() : end;
    // A line counts as text if a character other than a blank comes before its end. In an empty
    // line the search stops at the newline itself, which is not below end, so the row is false.
    // "ab", a line of blanks and "cd" give true, false, true.
    printed.push_back(page.find_first_not_of(' ', at) < end);
    at = end + 1;
  }

  StatPageWindow window(dat.get());
  ASSERT_TRUE(window.Ok());
  const std::string png = (dir / "page7.png").string();
  ASSERT_TRUE(window.Dump(png));
  Kel_DC_BILD& surface = window.Surface();
  // The script's output is used as one character per pixel row, with 1 where the row has ink.
  const std::string ink = testing_pdf::CommandOutput(
      "python3 '" SERANTO_SOURCE_DIR "/tests/results/ink_rows.py' '" + png + "'");
  std::vector<bool> shown;
  for (std::int32_t row = 1;; ++row) {
    std::int32_t x = 1;
    // Row r (from 1) stands between the pixel rows of r - 1 and r line heights.
    std::int32_t top = row - 1;
    std::int32_t x2 = 1;
    std::int32_t bottom = row;
    // CellsToPixels turns the cell positions into pixels in place, so top and bottom then bound
    // the row in the ink string.
    surface.CellsToPixels(x, top);
    surface.CellsToPixels(x2, bottom);
    // Ends at the first row that no longer fits the image. The second condition stops the loop if
    // a row has no height.
    if (bottom > static_cast<std::int32_t>(ink.size()) || bottom <= top) {
      break;
    }
    shown.push_back(
        ink.substr(static_cast<std::size_t>(top), static_cast<std::size_t>(bottom - top))
            .find('1') != std::string::npos);
  }
  // From the first row with text, the rows with text and the empty ones alike.
  const auto from = [](const std::vector<bool>& rows) {
    std::vector<bool> out(rows.begin() + (std::find(rows.begin(), rows.end(), true) - rows.begin()),
                          rows.end());
    // Both sides are cut or filled to 14 rows, so a different top margin or number of trailing
    // empty rows does not matter.
    out.resize(14, false);
    return out;
  };
  // Two empty pages would compare equal, so more than eight rows with text are required first.
  ASSERT_GT(std::count(shown.begin(), shown.end(), true), 8);
  EXPECT_EQ(from(printed), from(shown)) << page << "\n" << ink;
}

}  // namespace
