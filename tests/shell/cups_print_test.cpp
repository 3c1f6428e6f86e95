// Printing to a real print queue: a CUPS scheduler of the test's own with a queue to a
// file, chosen like any installed printer, and a report sent to it through the report
// writer's printer surface must arrive there whole.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Kel_CFG.h"
#include "model/Kel_LDBO.h"
#include "pdf_text.h"
#include "shell/cups_server.h"
#include "shell/doku_fixture.h"

namespace {

constexpr const char* kQueue = "SERANTO_TEST";

class CupsPrintTest : public DokuTest {
 protected:
  void SetUp() override {
    DokuTest::SetUp();
    std::string why;
    if (!m_cups.Start(&why)) {
      // CI runs as root after scripts/deps.sh: there the scheduler must come up.
      const char* ci = std::getenv("CI");
      if (ci != nullptr && std::string(ci) == "true" && geteuid() == 0) {
        FAIL() << "no CUPS scheduler in CI: " << why;
      }
      GTEST_SKIP() << "no CUPS scheduler here, printing to a queue is not tried: " << why;
    }
    ASSERT_TRUE(m_cups.AddFileQueue(kQueue)) << m_cups.LogTail();
  }
  void TearDown() override {
    m_cups.Stop();
    DokuTest::TearDown();
  }

  CupsServer m_cups;
};

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(CupsPrintTest, TheQueueIsOfferedBesideTheFilePrinter) {
  Kel_LDBO printers;
  ASSERT_TRUE(g_Cfg.ListPrinters(PRINTER_ENUM_LOCAL, &printers));
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < printers.Count(); ++i) {
    names.push_back(static_cast<Kel_LDBE*>(printers.Peek(i))->Name().Text());
  }
  EXPECT_NE(std::find(names.begin(), names.end(), kQueue), names.end());
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "SERANTO PDF");
}

TEST_F(CupsPrintTest, AReportPrintedToTheQueueArrivesWhole) {
  // Chosen as the user writes it: the queue is found ignoring case.
  g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1)->SetText("seranto_test");
  ASSERT_TRUE(m_doku->Setup(1));
  ASSERT_TRUE(m_doku->BeginPrint(1));
  constexpr int kLines = 130;
  for (int i = 1; i <= kLines; ++i) {
    Kel_BLC_STR text(("QUEUE LINE " + std::to_string(i)).c_str());
    m_doku->WriteLine(&text);
  }
  const std::int16_t pages = m_doku->Page();
  m_doku->EndPrint();
  ASSERT_GE(pages, 3);
  EXPECT_EQ(PdfCount(), 0u) << "the report went to the file printer";

  const std::vector<cups_job_t> jobs = m_cups.CompletedJobs(kQueue, std::chrono::seconds(20));
  ASSERT_EQ(jobs.size(), 1u) << m_cups.LogTail();
  EXPECT_EQ(jobs[0].state, IPP_JSTATE_COMPLETED) << m_cups.LogTail();

  const std::filesystem::path out = m_cups.OutputOf(kQueue);
  const std::string bytes = ReadBytes(out);
  ASSERT_FALSE(bytes.empty()) << m_cups.LogTail();
  // What the scheduler took in is what reached the device.
  EXPECT_EQ(jobs[0].size, static_cast<int>((bytes.size() + 1023) / 1024));
  EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
  std::string tail = bytes.substr(bytes.size() - std::min<std::size_t>(bytes.size(), 32));
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) {
    tail.pop_back();
  }
  EXPECT_TRUE(tail.size() >= 5 && tail.compare(tail.size() - 5, 5, "%%EOF") == 0) << tail;
  const std::vector<std::string> printed = testing_pdf::PagesOf(out);
  ASSERT_EQ(printed.size(), static_cast<std::size_t>(pages));
  EXPECT_NE(printed.front().find("QUEUE LINE 1\n"), std::string::npos);
  EXPECT_NE(printed.back().find("QUEUE LINE " + std::to_string(kLines)), std::string::npos);
}

}  // namespace
