// Printing: the printer list with its two-call size protocol, printer DCs for A4, and print
// jobs read back from the PDF files the file printer writes.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pdf_text.h"

#include "w32/gdi_test.h"

namespace {

namespace fs = std::filesystem;

// The name is used to open the printer and to find it in the list, where it is expected as the
// last local entry.
constexpr const char* kPdfPrinter = "SERANTO PDF";

// The first call has no buffer and serves to learn the size, the second fills a buffer of that
// size. An empty list needs 0 bytes and gives an empty vector, while "<failed>" keeps an error
// apart from that.
std::vector<std::string> PrinterNames(DWORD flags) {
  DWORD needed = 0, returned = 0;
  EnumPrintersA(flags, nullptr, 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersA(flags, nullptr, 1, buffer.data(), needed, &needed, &returned)) {
    return {"<failed>"};
  }
  std::vector<std::string> names;
  auto* infos = reinterpret_cast<PRINTER_INFO_1A*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i) {
    // The names are copied because pName points into the buffer, which is gone after the return.
    names.emplace_back(infos[i].pName);
  }
  return names;
}

TEST(PrintEnum, TwoCallsGiveTheListWithStringsInTheBuffer) {
  // The 99 makes it visible that the failing call resets the count to 0.
  DWORD needed = 0, returned = 99;
  SetLastError(0);
  EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(returned, 0u);
  // The size has to cover the strings as well as the structures, so it is more than one bare
  // structure.
  ASSERT_GT(needed, sizeof(PRINTER_INFO_1A));

  // One byte short still fails; the exact size succeeds and writes nothing beyond it.
  std::vector<BYTE> buffer(needed + 16, 0xCC);
  EXPECT_FALSE(
      EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, buffer.data(), needed - 1, &needed, &returned));
  // The failed call before must have left the full size in needed, since this call passes that
  // value on.
  ASSERT_TRUE(
      EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, buffer.data(), needed, &needed, &returned));
  ASSERT_GE(returned, 1u);
  for (std::size_t i = needed; i < buffer.size(); ++i) {
    EXPECT_EQ(buffer[i], 0xCC) << "byte " << i;
  }
  auto* infos = reinterpret_cast<PRINTER_INFO_1A*>(buffer.data());
  const BYTE* end = buffer.data() + needed;
  bool foundPdf = false;
  for (DWORD i = 0; i < returned; ++i) {
    for (const char* s : {infos[i].pName, infos[i].pDescription, infos[i].pComment}) {
      ASSERT_NE(s, nullptr);
      EXPECT_GE(reinterpret_cast<const BYTE*>(s), buffer.data());
      // The address tested is that of the terminating zero, so the strict comparison requires the
      // whole string, end included, to lie in the buffer.
      EXPECT_LT(reinterpret_cast<const BYTE*>(s) + std::strlen(s), end);
    }
    foundPdf = foundPdf || std::string(infos[i].pName) == kPdfPrinter;
  }
  EXPECT_TRUE(foundPdf);
  EXPECT_EQ(std::string(infos[returned - 1].pName), kPdfPrinter);
  // A search backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  EXPECT_EQ(std::string(infos[returned - 1].pDescription).rfind("SERANTO PDF,", 0), 0u);
}

TEST(PrintEnum, FlagsAndBadArguments) {
  EXPECT_EQ(PrinterNames(PRINTER_ENUM_NETWORK), std::vector<std::string>{});
  EXPECT_EQ(PrinterNames(PRINTER_ENUM_CONNECTIONS), std::vector<std::string>{});
  EXPECT_EQ(PrinterNames(PRINTER_ENUM_DEFAULT).size(), 1u);
  // The default printer is the first of the local list.
  EXPECT_EQ(PrinterNames(PRINTER_ENUM_DEFAULT).front(), PrinterNames(PRINTER_ENUM_LOCAL).front());

  DWORD needed = 7, returned = 7;
  // An empty list fits into no buffer at all, so even the size query succeeds and sets both counts
  // to 0.
  EXPECT_TRUE(EnumPrintersA(PRINTER_ENUM_NETWORK, nullptr, 1, nullptr, 0, &needed, &returned));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(returned, 0u);
  EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));
  // A wrong level must not look like a short buffer, or a caller would answer it by asking again
  // with more space.
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, nullptr, &returned));
}

TEST(PrintDc, OpensByNameIgnoringCaseAndReportsA4) {
  // An unknown name and no name at all both give a null DC; there is no fallback to a default
  // printer.
  EXPECT_EQ(CreateDCA(nullptr, "no such printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateDCA(nullptr, nullptr, nullptr, nullptr), nullptr);
  HDC dc = CreateDCA(nullptr, "seranto pdf", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  struct Cap {
    int index;
    int value;
  };
  // A4 at 300 dpi: 210 mm / 25.4 * 300 is 2480 dots and 297 mm is 3508. A margin of 59 dots on
  // each side leaves 2480 - 118 = 2362 by 3508 - 118 = 3390. In millimetres that is 199.99 by
  // 287.02, cut to 199 and 287.
  const Cap caps[] = {{LOGPIXELSX, 300},      {LOGPIXELSY, 300},     {PHYSICALWIDTH, 2480},
                      {PHYSICALHEIGHT, 3508}, {PHYSICALOFFSETX, 59}, {PHYSICALOFFSETY, 59},
                      {HORZRES, 2362},        {VERTRES, 3390},       {TECHNOLOGY, DT_RASPRINTER},
                      {HORZSIZE, 199},        {VERTSIZE, 287}};
  for (const Cap& c : caps) {
    EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << "index " << c.index;
  }
  // No job yet: drawing does nothing and fails nowhere; pages need a document.
  EXPECT_TRUE(TextOutA(dc, 0, 0, "x", 1));
  EXPECT_TRUE(Rectangle(dc, 0, 0, 10, 10));
  // These calls report failure as zero or a negative number, so the tests compare with 0 and not
  // with one code.
  EXPECT_LE(StartPage(dc), 0);
  EXPECT_LE(EndPage(dc), 0);
  EXPECT_LE(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

// Each test prints into its own empty folder.
class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::path(::testing::TempDir()) / "seranto-print" / info->name();
    // Files of an earlier run would upset the counts. The folder is not made again here, so it can
    // be absent until a job writes a file.
    fs::remove_all(folder_);
    setenv("SERANTO_W32_PDF_DIR", folder_.c_str(), 1);
    LOGFONTA lf{};
    lf.lfHeight = 40;
    lf.lfWidth = 24;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "Courier New");
    font_ = CreateFontIndirectA(&lf);
  }
  void TearDown() override {
    // The tests delete their DCs before they end, so the font is no longer selected anywhere when
    // it goes.
    DeleteObject(font_);
    unsetenv("SERANTO_W32_PDF_DIR");
    fs::remove_all(folder_);
  }

  std::vector<fs::path> Files() const {
    std::vector<fs::path> files;
    // Iterating over a folder that does not exist throws, and a test without output may have none.
    // The order of the entries is unspecified, so tests with several files must not rely on it.
    if (fs::exists(folder_)) {
      for (const auto& entry : fs::directory_iterator(folder_)) {
        files.push_back(entry.path());
      }
    }
    return files;
  }

  static std::vector<std::string> PagesOf(const fs::path& pdf) {
    return testing_pdf::PagesOf(pdf, false);
  }

  static void Write(HDC dc, int row, const char* text) {
    // Rows are 42 units apart, just over the font height of 40, so lines do not overlap: row 2
    // starts at 84.
    TextOutA(dc, 0, row * 42, text, static_cast<int>(std::strlen(text)));
  }

  // Returns a DC with an open job that the caller has to end or abort and then delete. The start
  // is checked with EXPECT because the ASSERT macros work only in functions returning void.
  HDC StartJob(const char* name) {
    HDC dc = CreateDCA(nullptr, kPdfPrinter, nullptr, nullptr);
    SelectObject(dc, font_);
    DOCINFOA info{sizeof(DOCINFOA), name, nullptr, nullptr, 0};
    EXPECT_GT(StartDocA(dc, &info), 0);
    return dc;
  }

  fs::path folder_;
  HFONT font_ = nullptr;
};

TEST_F(PrintJob, PagesComeOutInOrderWithTheirText) {
  HDC dc = StartJob("QB_DOKU");
  const char* pages[] = {"FIRST PAGE", "SECOND PAGE", "THIRD PAGE"};
  for (const char* page : pages) {
    ASSERT_GT(StartPage(dc), 0);
    Write(dc, 1, page);
    // The bytes are CP1252: FC and DF are letters, 95 is a bullet, 80 the euro sign. The literal
    // is split after DF because the following e would otherwise be read as part of the hex escape.
    Write(dc, 2,
          "Gr\xFC\xDF"
          "e \x95 \x80");
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);

  std::vector<fs::path> files = Files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".pdf");
  // The file name starts with the document name and a hyphen; what follows is left open.
  EXPECT_EQ(files[0].filename().string().rfind("QB_DOKU-", 0), 0u);
  std::vector<std::string> text = PagesOf(files[0]);
  ASSERT_EQ(text.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NE(text[i].find(pages[i]), std::string::npos) << text[i];
    // The text read back is compared as Unicode, so this fails if the code page is lost on the way
    // into the PDF.
    EXPECT_NE(text[i].find("Gr\u00FC\u00DFe \u2022 \u20AC"), std::string::npos) << text[i];
  }
}

TEST_F(PrintJob, PageStartedAgainDropsWhatWasDrawnOnIt) {
  // The program draws skipped pages onto one page area and only ends the ones it prints.
  HDC dc = StartJob("range");
  StartPage(dc);
  Write(dc, 1, "SKIPPED ONE");
  // Starting a page while one is open begins it afresh, and the earlier drawing must not reach the
  // file.
  StartPage(dc);
  Write(dc, 1, "SKIPPED TWO");
  RECT page{0, 0, 2362, 3390};
  // A system colour index plus one is accepted in place of a brush. The rectangle is the full
  // printable area.
  FillRect(dc, &page, (HBRUSH)(COLOR_WINDOW + 1));
  StartPage(dc);
  Write(dc, 1, "PRINTED");
  EndPage(dc);
  StartPage(dc);
  Write(dc, 1, "NEVER ENDED");
  // The page still open here was never ended, so ending the document drops it and one page
  // remains.
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);

  std::vector<fs::path> files = Files();
  ASSERT_EQ(files.size(), 1u);
  std::vector<std::string> text = PagesOf(files[0]);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_NE(text[0].find("PRINTED"), std::string::npos);
  EXPECT_EQ(text[0].find("SKIPPED"), std::string::npos) << text[0];
  EXPECT_EQ(text[0].find("NEVER"), std::string::npos) << text[0];
}

TEST_F(PrintJob, JobsWithoutOutputLeaveNoFile) {
  HDC aborted = StartJob("aborted");
  StartPage(aborted);
  Write(aborted, 1, "x");
  EndPage(aborted);
  EXPECT_GT(AbortDoc(aborted), 0);
  // The abort closed the job, so there is nothing left to end.
  EXPECT_LE(EndDoc(aborted), 0);
  DeleteDC(aborted);

  HDC empty = StartJob("empty");
  // Ending a job without pages is a success, yet it must not produce an empty PDF.
  EXPECT_GT(EndDoc(empty), 0);
  DeleteDC(empty);

  HDC dropped = StartJob("dropped");
  StartPage(dropped);
  Write(dropped, 1, "x");
  EndPage(dropped);
  DeleteDC(dropped);  // while the job is open

  EXPECT_TRUE(Files().empty());
}

TEST_F(PrintJob, DocumentNamesStayInsideTheFolderAndNeverOverwrite) {
  // The first name comes twice, so its second job must get a file of its own: three jobs, three
  // files. The other name has a blank and a colon, and blanks may not appear in the file names.
  for (const char* name : {"../../escape/x", "../../escape/x", "a b:c"}) {
    HDC dc = StartJob(name);
    StartPage(dc);
    Write(dc, 1, name);
    EndPage(dc);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
  }
  std::vector<fs::path> files = Files();
  EXPECT_EQ(files.size(), 3u);
  for (const fs::path& f : files) {
    // The separators in the names must not lead to another folder or make a subfolder.
    EXPECT_EQ(f.parent_path(), folder_);
    EXPECT_EQ(f.filename().string().find(' '), std::string::npos);
  }
  // From the test's folder, two steps up is the temporary folder, where "escape" would have
  // appeared had the name been used as a path.
  EXPECT_FALSE(fs::exists(folder_.parent_path().parent_path() / "escape"));
}

TEST_F(PrintJob, WholeJobOnAWorkerThreadWithAFontFromThisOne) {
  int jobId = 0;
  // The job id is written by the worker and read only after join, so it needs no lock. The font
  // was made on the main thread, which shows that its handle works in a DC of another thread.
  std::thread worker([this, &jobId] {
    HDC dc = CreateDCA(nullptr, kPdfPrinter, nullptr, nullptr);
    SelectObject(dc, font_);
    DOCINFOA info{sizeof(DOCINFOA), "worker", nullptr, nullptr, 0};
    jobId = StartDocA(dc, &info);
    for (int page = 1; page <= 2; ++page) {
      StartPage(dc);
      // With right alignment x is the end of the text, so 2362, the width of the page, puts it
      // against the right edge instead of outside.
      SetTextAlign(dc, TA_RIGHT);
      char line[32];
      std::snprintf(line, sizeof line, "WORKER %d", page);
      TextOutA(dc, 2362, 0, line, static_cast<int>(std::strlen(line)));
      EndPage(dc);
    }
    EndDoc(dc);
    DeleteDC(dc);
  });
  worker.join();
  EXPECT_GT(jobId, 0);
  std::vector<fs::path> files = Files();
  ASSERT_EQ(files.size(), 1u);
  std::vector<std::string> text = PagesOf(files[0]);
  ASSERT_EQ(text.size(), 2u);
  EXPECT_NE(text[0].find("WORKER 1"), std::string::npos);
  EXPECT_NE(text[1].find("WORKER 2"), std::string::npos);
}

TEST_F(PrintJob, JobIdsGrowAndAJobCannotStartTwice) {
  HDC a = StartJob("one");
  HDC b = CreateDCA(nullptr, kPdfPrinter, nullptr, nullptr);
  DOCINFOA info{sizeof(DOCINFOA), "two", nullptr, nullptr, 0};
  // The job from StartJob is still open on this DC, so a second one is refused.
  EXPECT_LE(StartDocA(a, &info), 0);
  int second = StartDocA(b, &info);
  // The job on the other DC started earlier and has an id of at least 1, so a growing id must be
  // above 1 here.
  EXPECT_GT(second, 1);
  EXPECT_LE(StartDocA(b, nullptr), 0);
  // Both jobs are aborted, so no open job is left when the DCs are deleted.
  AbortDoc(a);
  AbortDoc(b);
  DeleteDC(a);
  DeleteDC(b);
}

}  // namespace
