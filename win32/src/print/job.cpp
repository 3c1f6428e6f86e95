// Printer DCs and print jobs. Pages are recorded at the printer's resolution and replayed into
// a cairo PDF document when they end; the document is kept in the PDF folder (file printer) or
// handed to CUPS at EndDoc.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <cairo-pdf.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gdi/dc.h"
#include "print/printers.h"

namespace w32::print {

namespace {

using gdi::Dc;
using gdi::FindDc;

// A4 at 300 dpi with a 5 mm unprintable margin all round.
constexpr int kDpi = 300;
constexpr int kPaperWidth = 2480;
constexpr int kPaperHeight = 3508;
constexpr int kMargin = 59;
constexpr double kPointsPerPixel = 72.0 / kDpi;

std::atomic<unsigned> g_lastJobId{0};

struct PrintJob : gdi::PrinterPart {
  ~PrintJob() override { Abort(); }

  void DropPage() {
    if (pageCr) {
      cairo_destroy(pageCr);
      pageCr = nullptr;
    }
    if (pageSurface) {
      cairo_surface_destroy(pageSurface);
      pageSurface = nullptr;
    }
  }

  // Ends the document without output.
  void Abort() {
    DropPage();
    if (pdf) {
      cairo_surface_finish(pdf);
      cairo_surface_destroy(pdf);
      pdf = nullptr;
    }
    if (fd >= 0) {
      close(fd);
      fd = -1;
      unlink(path.c_str());
    }
    open = false;
  }

  Printer printer;
  bool open = false;
  std::string path;
  int fd = -1;
  bool writeFailed = false;
  cairo_surface_t* pdf = nullptr;
  int pagesEnded = 0;
  std::string title;
  cairo_surface_t* pageSurface = nullptr;
  cairo_t* pageCr = nullptr;
};

PrintJob* JobOf(Dc& dc) {
  return dc.type == Dc::Type::Printer ? static_cast<PrintJob*>(dc.printer.get()) : nullptr;
}

void Publish(Dc& dc, const PrintJob& job) {
  dc.pageCr = job.pageCr;
  dc.pageSurface = job.pageSurface;
}

cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length) {
  auto* job = static_cast<PrintJob*>(closure);
  while (length > 0) {
    ssize_t n = write(job->fd, data, length);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      job->writeFailed = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += n;
    length -= static_cast<unsigned int>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

// The document name may come from outside; only plain characters reach the file name.
std::string SafeFileStem(const std::string& title) {
  std::string stem;
  for (char c : title) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_';
    stem += plain ? c : '_';
  }
  return stem.empty() ? "document" : stem.substr(0, 64);
}

bool MakeFolders(const std::string& folder) {
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at == folder.size() || folder[at] == '/') {
      std::string part = folder.substr(0, at);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
        return false;
      }
    }
  }
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens a new file for the document: a unique name in the PDF folder, or a temporary file for
// CUPS.
bool OpenOutput(PrintJob& job) {
  if (job.printer.cups) {
    char temp[] = "/tmp/seranto-print-XXXXXX";
    job.fd = mkstemp(temp);
    job.path = temp;
    return job.fd >= 0;
  }
  const std::string folder = PdfFolder();
  if (!MakeFolders(folder)) {
    return false;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = folder + "/" + SafeFileStem(job.title) + "-" + stamp;
  for (int n = 1; n < 1000; ++n) {
    job.path = base;
    if (n > 1) {
      job.path += '-';
      job.path += std::to_string(n);
    }
    job.path += ".pdf";
    job.fd = open(job.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (job.fd >= 0 || errno != EEXIST) {
      break;
    }
  }
  return job.fd >= 0;
}

}  // namespace

}  // namespace w32::print

using namespace w32::print;

extern "C" {

HDC WINAPI CreateDCA(LPCSTR pwszDriver, LPCSTR pwszDevice, LPCSTR pszPort, const DEVMODEA* pdm) {
  (void)pwszDriver;
  (void)pszPort;
  (void)pdm;
  std::optional<Printer> printer = FindPrinter(pwszDevice);
  if (!printer) {
    return nullptr;
  }
  auto dc = std::make_shared<Dc>(Dc::Type::Printer);
  dc->page.dpi = kDpi;
  dc->page.physicalWidth = kPaperWidth;
  dc->page.physicalHeight = kPaperHeight;
  dc->page.offsetX = kMargin;
  dc->page.offsetY = kMargin;
  dc->page.printableWidth = kPaperWidth - 2 * kMargin;
  dc->page.printableHeight = kPaperHeight - 2 * kMargin;
  auto job = std::make_unique<PrintJob>();
  job->printer = std::move(*printer);
  dc->printer = std::move(job);
  return static_cast<HDC>(w32::gdi::AddObject(std::move(dc)));
}

int WINAPI StartDocA(HDC hdc, const DOCINFOA* lpdi) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  PrintJob* job = dc ? JobOf(*dc) : nullptr;
  if (!job || !lpdi || job->open) {
    return SP_ERROR;
  }
  job->title = lpdi->lpszDocName && *lpdi->lpszDocName ? lpdi->lpszDocName : "document";
  job->writeFailed = false;
  if (!OpenOutput(*job)) {
    job->fd = -1;
    return SP_ERROR;
  }
  job->pdf = cairo_pdf_surface_create_for_stream(WriteToFd, job, kPaperWidth * kPointsPerPixel,
                                                 kPaperHeight * kPointsPerPixel);
  if (cairo_surface_status(job->pdf) != CAIRO_STATUS_SUCCESS) {
    job->Abort();
    return SP_ERROR;
  }
  cairo_pdf_surface_set_metadata(job->pdf, CAIRO_PDF_METADATA_TITLE, job->title.c_str());
  job->pagesEnded = 0;
  job->open = true;
  // Kept within 1..32767: callers may hold the id in a signed 16-bit field.
  return static_cast<int>(g_lastJobId.fetch_add(1) % 32767 + 1);
}

int WINAPI StartPage(HDC hdc) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  PrintJob* job = dc ? JobOf(*dc) : nullptr;
  if (!job || !job->open) {
    return SP_ERROR;
  }
  // A page started again before it ended begins afresh, so that what was drawn on it never
  // reaches the document, not even beneath a later fill.
  job->DropPage();
  cairo_rectangle_t extents{0, 0, kPaperWidth, kPaperHeight};
  job->pageSurface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  job->pageCr = cairo_create(job->pageSurface);
  Publish(*dc, *job);
  return 1;
}

int WINAPI EndPage(HDC hdc) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  PrintJob* job = dc ? JobOf(*dc) : nullptr;
  if (!job || !job->open || !job->pageCr) {
    return SP_ERROR;
  }
  cairo_t* cr = cairo_create(job->pdf);
  cairo_scale(cr, kPointsPerPixel, kPointsPerPixel);
  cairo_set_source_surface(cr, job->pageSurface, 0, 0);
  cairo_paint(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  job->DropPage();
  Publish(*dc, *job);
  ++job->pagesEnded;
  return cairo_surface_status(job->pdf) == CAIRO_STATUS_SUCCESS ? 1 : SP_ERROR;
}

int WINAPI EndDoc(HDC hdc) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  PrintJob* job = dc ? JobOf(*dc) : nullptr;
  if (!job || !job->open) {
    return SP_ERROR;
  }
  // A page that was started but never ended is not part of the document.
  job->DropPage();
  Publish(*dc, *job);
  if (job->pagesEnded == 0) {
    job->Abort();
    return 1;
  }
  cairo_surface_finish(job->pdf);
  bool ok = cairo_surface_status(job->pdf) == CAIRO_STATUS_SUCCESS && !job->writeFailed;
  cairo_surface_destroy(job->pdf);
  job->pdf = nullptr;
  ok = close(job->fd) == 0 && ok;
  job->fd = -1;
  job->open = false;
  if (job->printer.cups) {
    std::string queue = job->printer.name.substr(0, job->printer.name.find('/'));
    ok = ok && cupsPrintFile(queue.c_str(), job->path.c_str(), job->title.c_str(), 0, nullptr) > 0;
    unlink(job->path.c_str());
  } else if (!ok) {
    unlink(job->path.c_str());
  }
  return ok ? 1 : SP_ERROR;
}

int WINAPI AbortDoc(HDC hdc) {
  std::shared_ptr<Dc> dc = FindDc(hdc);
  PrintJob* job = dc ? JobOf(*dc) : nullptr;
  if (!job || !job->open) {
    return SP_ERROR;
  }
  job->Abort();
  Publish(*dc, *job);
  return 1;
}

}  // extern "C"
