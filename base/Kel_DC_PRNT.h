// The printer surface: character cells drawn onto the configured printer, in print jobs
// that print only the pages inside a page range.
#ifndef SERANTO_BASE_KEL_DC_PRNT_H
#define SERANTO_BASE_KEL_DC_PRNT_H

#include <windows.h>

#include <cstdint>

#include "base/Kel_BLC.h"
#include "base/Kel_DC.h"

class Kel_DC_PRNT : public Kel_DC {
 public:
  Kel_DC_PRNT();
  // Aborts a job still running and releases the device context.
  ~Kel_DC_PRNT() override;

  void InitDocInfo();
  void SetDocName(const Kel_BLC* name);
  bool SelectPrinter(std::uint8_t which);
  // The next SelectPrinter reads the configured name again, even for the same index.
  void ForgetPrinter() { m_selected = 0; }
  bool CreatePrinterDC();
  void ReleasePrinterDC();
  bool StartDoc();
  // Page p has just been drawn.
  bool NewPage(std::int16_t page) override;
  bool EndDoc(std::int16_t page);
  std::int32_t UsableWidth() override;
  bool CellToPixel(std::int32_t& col, std::int32_t& row, bool ignored) override;
  bool MakePrinterFonts(std::int16_t columns, std::int16_t smallPct, std::int16_t largePct,
                        std::int16_t sixthPct);

  // The page range; forms bind to both numbers.
  std::int16_t& FirstPage() { return m_firstPage; }
  std::int16_t& LastPage() { return m_lastPage; }
  bool JobOpen() const { return m_jobOpen; }
  std::uint8_t SelectedPrinter() const { return m_selected; }
  const char* DocName() const { return m_docName; }
  std::int16_t JobId() const { return m_jobId; }
  const Kel_BLC_STR& PrinterName() const { return m_printerName; }
  Kel_BLC_STR& PrinterName() { return m_printerName; }

 protected:
  enum class Spool { StartPage, EndPage, EndDoc, AbortDoc };
  // Every page and job call of the spooler passes here.
  virtual int SpoolCall(Spool call);

 private:
  bool InRange(std::int16_t page) const { return page >= m_firstPage && page <= m_lastPage; }
  HDC OpenPrinterDC() const;
  // Starts a page to be printed; a page that cannot start ends the job.
  void StartRangePage();
  // Ends the job: the open page printed when it lies in the range, the job aborted when no
  // page was printed at all.
  void FinishJob(bool printOpenPage);

  std::int16_t m_firstPage = 1;
  std::int16_t m_lastPage = 9999;
  bool m_jobOpen = false;
  std::uint8_t m_selected = 0;
  DOCINFOA m_docInfo{};
  char m_docName[32] = "QB_DOKU";
  std::int16_t m_jobId = 0;
  Kel_BLC_STR m_printerName;
  // Spooler state, so that pages and jobs stay balanced.
  bool m_docStarted = false;
  bool m_pageOpen = false;
  std::int32_t m_pagesEnded = 0;
};

#endif
