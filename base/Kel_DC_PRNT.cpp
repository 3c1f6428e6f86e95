// The printer surface: printer choice from the configuration, print jobs and page ranges.
#include "base/Kel_DC_PRNT.h"

#include <cstring>

#include "base/Kel_CFG.h"

namespace {

// Prints a range of pages as one spooler job on a device context made for it. StartDoc opens the
// job, NewPage is called as each page is finished and opens or closes printer pages, and EndDoc
// finishes the job and deletes the device context. The flags for job and page decide which spooler
// calls are made.
constexpr const char* kDefaultDocName = "QB_DOKU";
constexpr std::size_t kDocNameMax = 31;

}  // namespace

Kel_DC_PRNT::Kel_DC_PRNT() {
  InitDocInfo();
}

Kel_DC_PRNT::~Kel_DC_PRNT() {
  ReleasePrinterDC();
}

void Kel_DC_PRNT::InitDocInfo() {
  m_docInfo = DOCINFOA{};
  m_docInfo.cbSize = sizeof(DOCINFOA);
  // The structure points at the member buffer, so a later SetDocName takes effect without touching
  // it.
  m_docInfo.lpszDocName = m_docName;
  m_firstPage = 1;
  m_lastPage = 9999;
  // Printouts that name no job of their own print under the default name.
  SetDocName(nullptr);
}

void Kel_DC_PRNT::SetDocName(const Kel_BLC* name) {
  const bool given = name != nullptr && name->Length() > 0;
  const char* text = given ? reinterpret_cast<const char*>(name->Data()) : kDefaultDocName;
  std::size_t n = given ? static_cast<std::size_t>(name->Length()) : std::strlen(text);
  if (n > kDocNameMax) {
    n = kDocNameMax;
  }
  std::memcpy(m_docName, text, n);
  m_docName[n] = 0;
}

bool Kel_DC_PRNT::SelectPrinter(std::uint8_t which) {
  if (which == m_selected) {
    return true;
  }
  Kel_BLC_STR name;
  Kel_BLC* dst = &name;
  if (!g_Cfg.GetPrinterName(which, &dst) || name.Length() == 0) {
    return false;
  }
  // Stored only after a name was found, so a failed lookup keeps the former printer.
  m_selected = which;
  if (!m_printerName.EqualsNoCase(&name)) {
    m_printerName.SetText(name.Text());
  }
  return true;
}

HDC Kel_DC_PRNT::OpenPrinterDC() const {
  char device[256];
  if (!m_printerName.CopyOut(device, 255)) {
    return nullptr;
  }
  // The caller owns the device context and must delete it.
  return CreateDCA(nullptr, device, nullptr, nullptr);
}

bool Kel_DC_PRNT::CreatePrinterDC() {
  ReleasePrinterDC();
  m_dc = OpenPrinterDC();
  return m_dc != nullptr;
}

void Kel_DC_PRNT::ReleasePrinterDC() {
  if (m_docStarted) {
    // Deleting the device context under a running job would leave it unfinished.
    SpoolCall(Spool::AbortDoc);
    m_docStarted = m_jobOpen = m_pageOpen = false;
  }
  if (m_dc != nullptr) {
    DeleteDC(m_dc);
    m_dc = nullptr;
  }
}

int Kel_DC_PRNT::SpoolCall(Spool call) {
  switch (call) {
    case Spool::StartPage:
      return ::StartPage(m_dc);
    case Spool::EndPage:
      return ::EndPage(m_dc);
    case Spool::EndDoc:
      return ::EndDoc(m_dc);
    case Spool::AbortDoc:
      return ::AbortDoc(m_dc);
  }
  // Callers test for a result above 0, so this counts as failure.
  return 0;
}

bool Kel_DC_PRNT::StartDoc() {
  if (!CreatePrinterDC()) {
    return false;
  }
  SelectFont(0);
  TextAlignLeft();
  m_docInfo.lpszDocName = m_docName;
  m_jobId = static_cast<std::int16_t>(::StartDocA(m_dc, &m_docInfo));
  m_pagesEnded = 0;
  m_docStarted = m_jobId > 0;
  // A range that begins later gets its first page from NewPage.
  if (m_docStarted && m_firstPage <= 1) {
    StartRangePage();
  }
  // Read after StartRangePage, whose failure clears m_docStarted through FinishJob, so StartDoc
  // then returns false.
  m_jobOpen = m_docStarted;
  return m_jobOpen;
}

void Kel_DC_PRNT::StartRangePage() {
  m_pageOpen = SpoolCall(Spool::StartPage) > 0;
  if (!m_pageOpen) {
    FinishJob(false);
  }
}

void Kel_DC_PRNT::FinishJob(bool printOpenPage) {
  if (!m_docStarted) {
    return;
  }
  if (m_pageOpen && printOpenPage) {
    if (SpoolCall(Spool::EndPage) > 0) {
      ++m_pagesEnded;
    }
  }
  m_pageOpen = false;
  // With no page ended the job is aborted, so no empty job is printed; otherwise the pages already
  // ended are kept.
  SpoolCall(m_pagesEnded > 0 ? Spool::EndDoc : Spool::AbortDoc);
  m_docStarted = false;
  m_jobOpen = false;
}

bool Kel_DC_PRNT::NewPage(std::int16_t page) {
  if (!m_jobOpen) {
    return false;
  }
  if (InRange(page) && m_pageOpen) {
    // Cleared first, so that FinishJob cannot end the same page twice.
    m_pageOpen = false;
    if (SpoolCall(Spool::EndPage) > 0) {
      ++m_pagesEnded;
    }
  }
  // For a range of 3 to 4, the call for page 2 opens a printer page because 2 + 1 reaches 3, and
  // the call for page 4 finishes the job. Later calls return false.
  if (page >= m_lastPage) {
    FinishJob(false);
    return true;
  }
  // Pages before the range are drawn with no page open, so nothing of them reaches the
  // printer; the page of the range starts only when it comes.
  if (page + 1 >= m_firstPage && !m_pageOpen) {
    StartRangePage();
  }
  return true;
}

bool Kel_DC_PRNT::EndDoc(std::int16_t page) {
  // Must come before ReleasePrinterDC, which would abort a job still running. It does nothing if
  // NewPage already finished the job.
  FinishJob(InRange(page));
  ReleasePrinterDC();
  return true;
}

std::int32_t Kel_DC_PRNT::UsableWidth() {
  if (m_dc != nullptr) {
    return static_cast<std::int16_t>(GetDeviceCaps(m_dc, HORZRES));
  }
  // Without a job a temporary device context supplies the width, and the screen width stands in if
  // none can be opened.
  HDC dc = OpenPrinterDC();
  if (dc == nullptr) {
    return GetSystemMetrics(SM_CXSCREEN);
  }
  const std::int32_t width = static_cast<std::int16_t>(GetDeviceCaps(dc, HORZRES));
  DeleteDC(dc);
  return width;
}

bool Kel_DC_PRNT::CellToPixel(std::int32_t& col, std::int32_t& row, bool) {
  // Ignores the flag, so columns below 1 are moved to the left edge even when the caller allows
  // negative ones.
  return Kel_DC::CellToPixel(col, row, false);
}

bool Kel_DC_PRNT::MakePrinterFonts(std::int16_t columns, std::int16_t smallPct,
                                   std::int16_t largePct, std::int16_t sixthPct) {
  return MakeScreenFonts(columns, smallPct, largePct, sixthPct);
}
