// The report writer's direct output: page state, screen rows, page headers, title blocks,
// printing and the document window.
#include "shell/Kel_DOKU.h"

#include "base/Kel_CFG.h"
#include "base/Kel_LISTING.h"
#include "model/Kel_BOX.h"
#include "shell/Kel_WP_DOKU.h"
#include "shell/Kel_WP_SUB_RUN.h"

namespace {

constexpr std::int16_t kBarColour = 7;

// The key or command code of a document-window message.
bool IsCodeMessage(UINT msg) {
  // The caller compares wParam of all four against one list of numbers, so virtual keys and
  // command codes share a single switch.
  return msg == WM_KEYDOWN || msg == WM_COMMAND || msg == WMU_FIELD_KEY || msg == WMU_COMMAND;
}

}  // namespace

std::int16_t Kel_DOKU_HOST::RunPrintForm(Kel_MSK* form, const char* file, std::int16_t record,
                                         std::int16_t column, std::int16_t row) {
  // Over the page; without one there is no window to ask in, and nothing is printed.
  const std::int16_t code = Kel_SubWindows::RunFormInSubWindow(
      MainPaneWindow(), file, record, static_cast<std::int16_t>(record + 1), form, column, row);
  // A zero result becomes KEY_EXIT, which AskPrintRange treats as a refusal to print.
  return code != 0 ? code : KEY_EXIT;
}

Kel_DOKU::Kel_DOKU() : m_thread(std::this_thread::get_id()) {
  SetDefaultGeometry();
}

// The pane is released first so that it keeps no pointer to a dead writer. Each global is cleared
// only if it still points here, which leaves another writer's registration intact.
Kel_DOKU::~Kel_DOKU() {
  BindPane(nullptr);
  if (g_DokuPages == this) {
    g_DokuPages = nullptr;
  }
  if (g_Report == this) {
    g_Report = nullptr;
  }
  if (g_Listing == &m_listing) {
    g_Listing = nullptr;
  }
}

// Holds until Setup or BeginScreen takes the printer's grid. The left margin is not part of that
// grid and stays at 5.
void Kel_DOKU::SetDefaultGeometry() {
  m_linesPerPage = 50;
  m_leftColumn = 5;
  m_rightColumn = 76;
}

// ---- set-up and output state

bool Kel_DOKU::Setup(std::uint8_t printer) {
  // Taken again because Setup may run on a different thread than the constructor did.
  m_thread = std::this_thread::get_id();
  m_fontColumns = 80;
  m_smallFont = 60;
  m_mediumFont = 200;
  m_largeFont = 300;
  m_ownScreen.SetFonts(&m_screenFonts);
  m_ownScreen.SetPalette(&m_screenPalette);
  m_ownScreen.MakeScreenFonts(m_fontColumns, m_smallFont, m_largeFont, m_mediumFont);
  m_printer.PrinterName().Clear();
  // Asked again after the settings changed: the printer's name is read anew.
  m_printer.ForgetPrinter();
  m_printer.SelectPrinter(printer);
  m_printer.SetFonts(&m_printerFonts);
  m_printer.SetPalette(&m_printerPalette);
  m_printer.MakePrinterFonts(m_fontColumns, m_smallFont, m_largeFont, m_mediumFont);
  BindPane(nullptr);
  // Must precede TakePrinterGrid, which hands the grid to whichever screen is active.
  m_activeScreen = &m_ownScreen;
  m_list = &m_ownList;
  TakePrinterGrid();
  LoadTexts();
  m_screenOutput = true;
  // A tenth more than a text line: a line height of 20 gives 22.
  m_statusLineHeight = m_ownScreen.LineHeight() * 11 / 10;
  // The writer set up last becomes the global one; the destructor withdraws it.
  g_DokuPages = this;
  g_Report = this;
  g_Listing = &m_listing;
  return true;
}

void Kel_DOKU::LoadTexts() {
  g_Cfg.GetText(kTextFile, kRecordTitle, &m_title);
  g_Cfg.GetText(kTextFile, kRecordHeader, &m_headerText);
  g_Cfg.GetText(kTextFile, kRecordPageLabel, &m_pageLabel);
}

// A null argument keeps the text already held, so one text can be changed alone.
void Kel_DOKU::SetTexts(const char* title, const char* header, const char* pageLabel) {
  if (title != nullptr) {
    m_title.SetText(title);
  }
  if (header != nullptr) {
    m_headerText.SetText(header);
  }
  if (pageLabel != nullptr) {
    m_pageLabel.SetText(pageLabel);
  }
}

// Screen and paper share the printer's grid, so pages break at the same lines on both.
void Kel_DOKU::TakePrinterGrid() {
  std::int16_t columns = 0;
  std::int16_t rows = 0;
  m_printer.GetCells(columns, rows);
  m_rightColumn = columns;
  m_linesPerPage = rows;
  if (m_activeScreen != nullptr) {
    m_activeScreen->SetCells(m_rightColumn, m_linesPerPage);
  }
}

void Kel_DOKU::UseOwnScreen() {
  BindPane(nullptr);
  m_activeScreen = &m_ownScreen;
}

// Null goes back to the writer's own list. A given list is kept by pointer and must stay alive
// while it is set.
void Kel_DOKU::SetDocumentList(Kel_MSK* list) {
  m_list = list != nullptr ? list : &m_ownList;
}

// Keeps both ends of the link in step: the old pane loses its writer before the new one gets it.
// The active screen is not touched, so the caller must set it to match.
void Kel_DOKU::BindPane(Kel_WP_DOKU* pane) {
  if (m_pane == pane) {
    return;
  }
  if (m_pane != nullptr) {
    m_pane->SetWriter(nullptr);
  }
  m_pane = pane;
  if (m_pane != nullptr) {
    m_pane->SetWriter(this);
  }
}

// The pane's own way of saying that it goes, so it is not called back here. Output returns to the
// own screen because the pane's surface goes with it; a call from a pane that is not bound changes
// nothing.
void Kel_DOKU::ForgetPane(const Kel_WP_DOKU* pane) {
  if (pane != nullptr && pane == m_pane) {
    m_pane = nullptr;
    m_activeScreen = &m_ownScreen;
  }
}

bool Kel_DOKU::BeginScreen(std::uint8_t printer, Kel_WP_DOKU* pane) {
  if (!OnInterfaceThread()) {
    return false;
  }
  // Starting from the own screen gives a usable target when no pane is passed or its surface has
  // no fonts yet.
  UseOwnScreen();
  if (pane != nullptr && pane->Surface().FontsMade()) {
    // The pane tells the writer when it goes, so the pointer never outlives its surface.
    BindPane(pane);
    m_activeScreen = &pane->Surface();
  }
  m_printing = false;
  m_screenOutput = true;
  m_page = 1;
  m_line = 1;
  m_outputEnabled = true;
  if (!m_printer.SelectPrinter(printer)) {
    m_printer.MakePrinterFonts(m_fontColumns, m_smallFont, m_largeFont, m_mediumFont);
  }
  TakePrinterGrid();
  return true;
}

void Kel_DOKU::EndScreen() {
  UseOwnScreen();
  m_printer.SetDocName(nullptr);
}

void Kel_DOKU::BeginScreenPaint(HWND hwnd) {
  // Every paint writes the document from its beginning, so page and line must start over or the
  // text would land further down each time.
  m_page = 1;
  m_line = 1;
  if (Kel_DC_BILD* screen = dynamic_cast<Kel_DC_BILD*>(m_activeScreen)) {
    screen->BeginPaint(hwnd);
  }
}

bool Kel_DOKU::PrepareScreenPage() {
  if (!OnInterfaceThread()) {
    return false;
  }
  Rewind();
  m_outputEnabled = true;
  return true;
}

void Kel_DOKU::Rewind() {
  m_page = 1;
  m_line = 1;
}

std::int16_t Kel_DOKU::SetViewExtent(Kel_DC_BILD* surface) {
  // Three rows more than a page's text: 50 lines give 53 rows, and three pages need 159. ScreenRow
  // moves only 51 rows per page, so its last row there, 152, stays inside.
  const std::int16_t perPage = static_cast<std::int16_t>(m_linesPerPage + 3);
  if (surface != nullptr) {
    surface->SetCells(0, static_cast<std::int32_t>(m_lastPage) * perPage);
  }
  return perPage;
}

// With output switched off, OnMessage no longer paints. The invalidated area waits for its
// WM_PAINT, while WM_SIZE is handled before this returns. Without a host or window only the flag
// changes.
void Kel_DOKU::ToggleScreen() {
  m_screenOutput = !m_screenOutput;
  HWND view = m_host != nullptr ? m_host->MainPaneWindow() : nullptr;
  if (view != nullptr) {
    InvalidateRect(view, nullptr, TRUE);
    SendMessageA(view, WM_SIZE, 0, 0);
  }
}

void Kel_DOKU::WriteCurrentDocument() {
  if (m_host != nullptr) {
    m_host->WriteCurrentDocument();
  }
}

void Kel_DOKU::WriteHeldText() {
  if (m_heldText.Length() == 0) {
    return;
  }
  // Reading moves the position to the end, so it is reset here to let the same text be written
  // again on the next paint or print.
  m_heldText.SetPos(0);
  Kel_BLC_STR line(257);
  while (m_heldText.ReadLine(&line)) {
    WriteLine(&line);
  }
}

// ---- direct output

Kel_DC* Kel_DOKU::ActiveOutput() const {
  if (!OnInterfaceThread()) {
    return nullptr;
  }
  // Printing goes before the screen. Null means that nothing may be written: wrong thread, or
  // neither target is on.
  if (m_printing) {
    return const_cast<Kel_DC_PRNT*>(&m_printer);
  }
  return m_screenOutput ? m_activeScreen : nullptr;
}

std::int32_t Kel_DOKU::ScreenRow(std::int32_t line) const {
  if (m_page <= 1 || m_linesPerPage <= 0) {
    return line;
  }
  return static_cast<std::int32_t>(m_page - 1) * (m_linesPerPage + 1) + line;
}

// Writes to one surface only. The printer takes the line within its page, the screen the row in
// the stack of pages. False means that nothing was written or that the surface reported failure.
bool Kel_DOKU::OutputText(const Kel_BLC* text, std::int16_t column) {
  if (text == nullptr || !OnInterfaceThread()) {
    return false;
  }
  if (m_printing) {
    return m_printer.TextAtCell(text, column, m_line);
  }
  if (m_screenOutput && m_activeScreen != nullptr) {
    return m_activeScreen->TextAtCell(text, column, ScreenRow(m_line));
  }
  return false;
}

void Kel_DOKU::WriteRightAt(const Kel_BLC* text, std::int16_t column) {
  Kel_DC* out = ActiveOutput();
  if (out == nullptr) {
    return;
  }
  // Alignment is a state of the surface, so it is put back to left afterwards; otherwise the next
  // WriteAtLeft would be drawn right-aligned.
  out->TextAlignRight();
  OutputText(text, column);
  out->TextAlignLeft();
}

void Kel_DOKU::WriteRightEdge(const Kel_BLC* text) {
  WriteRightAt(text, m_rightColumn);
}

void Kel_DOKU::WriteAtLeft(const Kel_BLC* text) {
  if (text != nullptr) {
    OutputText(text, m_leftColumn);
  }
}

void Kel_DOKU::WriteAtOffset(const Kel_BLC* text, std::int16_t offset) {
  if (text != nullptr) {
    OutputText(text, static_cast<std::int16_t>(m_leftColumn + offset));
  }
}

// The line advances even for a null text, which makes an empty line.
void Kel_DOKU::WriteLine(const Kel_BLC* text) {
  WriteAtLeft(text);
  NewLine();
}

void Kel_DOKU::WriteLineAt(const Kel_BLC* text, std::int16_t offset) {
  WriteAtOffset(text, offset);
  NewLine();
}

void Kel_DOKU::WriteAtCell(const Kel_BLC* text, std::int16_t columnOffset,
                           std::int16_t lineOffset) {
  if (text == nullptr || !OnInterfaceThread()) {
    return;
  }
  const std::int32_t column = m_leftColumn + columnOffset;
  const std::int32_t line = m_line + lineOffset;
  if (m_printing) {
    m_printer.TextAtCell(text, column, line);
  } else if (m_screenOutput && m_activeScreen != nullptr) {
    m_activeScreen->TextAtCell(text, column, ScreenRow(line));
  }
}

void Kel_DOKU::WriteRightAtCell(const Kel_BLC* text, std::int16_t columnOffset,
                                std::int16_t lineOffset) {
  if (!OnInterfaceThread()) {
    return;
  }
  // While printing, the screen may be aligned too although WriteAtCell writes only to the printer;
  // both are set back below.
  Kel_DC* surfaces[2] = {m_printing ? &m_printer : nullptr,
                         m_screenOutput ? m_activeScreen : nullptr};
  for (Kel_DC* dc : surfaces) {
    if (dc != nullptr) {
      dc->TextAlignRight();
    }
  }
  WriteAtCell(text, columnOffset, lineOffset);
  for (Kel_DC* dc : surfaces) {
    if (dc != nullptr) {
      dc->TextAlignLeft();
    }
  }
}

// False tells the caller that a new page has begun and its header is already written. With 50
// lines a page, the step from 50 to 51 does this.
bool Kel_DOKU::NewLine() {
  if (!OnInterfaceThread()) {
    return false;
  }
  ++m_line;
  if (m_line > m_linesPerPage) {
    NewPage();
    return false;
  }
  return true;
}

void Kel_DOKU::NewPage() {
  if (!OnInterfaceThread()) {
    return;
  }
  if (m_printing) {
    // Called before the count goes up, so the printer receives the number of the page just
    // finished.
    m_printer.NewPage(m_page);
  }
  ++m_page;
  m_line = 1;
  Kel_BLC_STR text(128);
  FormatPageHeader(&text);
  WriteAtLeft(&text);
  FormatPageLabel(&text);
  WriteRightEdge(&text);
  NewLine();
  Underline(0);
}

// Moves within the current page in either direction and never breaks it; a line outside the page
// is refused and the position stays.
bool Kel_DOKU::GoToLine(std::int32_t n) {
  if (!OnInterfaceThread() || n < 1 || n > m_linesPerPage) {
    return false;
  }
  m_line = n;
  return true;
}

// Call it before a block that must not be split. After false the block starts below a fresh page
// header.
bool Kel_DOKU::KeepLines(std::int32_t n) {
  if (LinesFit(n)) {
    return true;
  }
  NewPage();
  return false;
}

void Kel_DOKU::SeparatorText(std::int16_t count, char c, Kel_BLC* out) const {
  // A count of zero or less means the full text width: columns 5 to 76 give 71 characters.
  std::int32_t n = count > 0 ? count : m_rightColumn - m_leftColumn;
  out->Clear();
  if (n > 0) {
    // The cast keeps characters above 127 from turning into negative values.
    out->PutChars(static_cast<unsigned char>(c), n);
  }
  out->Terminate();
}

void Kel_DOKU::Separator(std::int16_t count, char c) {
  Kel_BLC_STR text;
  SeparatorText(count, c, &text);
  WriteAtLeft(&text);
  NewLine();
}

void Kel_DOKU::DrawBar(double fraction, std::int16_t offset) {
  if (!OnInterfaceThread()) {
    return;
  }
  // Two columns stay free at the right. With columns 5 and 76, offset 10 and fraction 0.5, the
  // length is 59 * 0.5 = 29.5.
  const double length = (m_rightColumn - m_leftColumn - offset - 2) * fraction;
  const std::int32_t column = m_leftColumn + offset;
  if (m_printing) {
    m_printer.Bar(length, column, m_line, kBarColour);
  }
  // Unlike OutputText, the bar goes to the screen as well while printing.
  if (m_screenOutput && m_activeScreen != nullptr) {
    m_activeScreen->Bar(length, column, ScreenRow(m_line), kBarColour);
  }
}

// Fills four lines, each with a configured header line at the left; at the right stand the title,
// the current time, the system name and the host's heading.
bool Kel_DOKU::WriteTitleBlock(const char* title) {
  Kel_BLC_STR line(128);
  g_Cfg.HeaderLine(0, &line);
  WriteAtLeft(&line);
  if (title != nullptr) {
    // The title becomes the running page header only if none is set, so a later title changes this
    // block but not the header that NewPage repeats.
    if (m_headerText.Length() == 0) {
      m_headerText.SetText(title);
    }
    m_title.SetText(title);
  }
  WriteRightEdge(&m_title);
  NewLine();
  g_Cfg.HeaderLine(1, &line);
  WriteAtLeft(&line);
  line.Clear();
  line.AppendNow();
  WriteRightEdge(&line);
  NewLine();
  g_Cfg.HeaderLine(2, &line);
  WriteAtLeft(&line);
  line.SetText(kSystemName);
  WriteRightEdge(&line);
  NewLine();
  g_Cfg.HeaderLine(3, &line);
  WriteAtLeft(&line);
  line.Clear();
  if (m_host != nullptr) {
    m_host->Heading(&line);
  }
  WriteRightEdge(&line);
  NewLine();
  return true;
}

// Pairs the header lines: 0 to 3 at the left, 4 to 7 at the right of the same rows.
void Kel_DOKU::WriteHeaderBlock() {
  Kel_BLC_STR line(128);
  for (int i = 0; i < 4; ++i) {
    g_Cfg.HeaderLine(i, &line);
    WriteAtLeft(&line);
    g_Cfg.HeaderLine(i + 4, &line);
    WriteRightEdge(&line);
    NewLine();
  }
}

void Kel_DOKU::SelectFont(std::int16_t font) {
  if (Kel_DC* out = ActiveOutput()) {
    out->SelectFont(font);
  }
}

COLORREF Kel_DOKU::SetTextColor(COLORREF colour) {
  Kel_DC* out = ActiveOutput();
  if (out == nullptr || out->DC() == nullptr) {
    return CLR_INVALID;
  }
  // The leading colons reach the Windows function, which the member of the same name would hide.
  // It returns the previous colour.
  return ::SetTextColor(out->DC(), colour);
}

COLORREF Kel_DOKU::SetBackColor(COLORREF colour) {
  Kel_DC* out = ActiveOutput();
  if (out == nullptr || out->DC() == nullptr) {
    return CLR_INVALID;
  }
  return ::SetBkColor(out->DC(), colour);
}

bool Kel_DOKU::SetColorsByFlags(std::uint8_t flags) {
  Kel_DC* out = ActiveOutput();
  return out != nullptr && out->ColorsByFlags(flags);
}

// Sets both surfaces while printing, as DrawBar does.
void Kel_DOKU::SetColors(std::int16_t text, std::int16_t back) {
  if (!OnInterfaceThread()) {
    return;
  }
  if (m_printing) {
    m_printer.SetColors(text, back);
  }
  if (m_screenOutput && m_activeScreen != nullptr) {
    m_activeScreen->SetColors(text, back);
  }
}

int Kel_DOKU::SetBackMode(int mode) {
  Kel_DC* out = ActiveOutput();
  if (out == nullptr || out->DC() == nullptr) {
    // Differs from 0, which the Windows call itself returns on failure.
    return -1;
  }
  return ::SetBkMode(out->DC(), mode);
}

// ---- printing

bool Kel_DOKU::PrintWithDialog() {
  if (!AskPrintRange()) {
    return false;
  }
  return BeginPrint(1);
}

bool Kel_DOKU::AskPrintRange() {
  if (!OnInterfaceThread()) {
    return false;
  }
  Kel_MSK form;
  form.Load(kTextFile, kRecordPrintForm);
  // The boxes edit the printer's page range in place, so there is nothing to copy back after the
  // form.
  form.BindShortById(&m_printer.FirstPage(), 11);
  form.BindShortById(&m_printer.LastPage(), 12);
  // Stands in when no host is set. It lives until the end of this method, which is as long as the
  // form runs.
  Kel_DOKU_HOST fallback;
  Kel_DOKU_HOST* host = m_host != nullptr ? m_host : &fallback;
  const std::int16_t code = host->RunPrintForm(&form, kTextFile, kRecordPrintBar, 3, 2);
  form.UnbindAll();
  return code == KEY_F2 || code == KEY_BUTTON_BASE + 2 || code == KEY_ENTER;
}

bool Kel_DOKU::BeginPrint(std::uint8_t printer) {
  if (!OnInterfaceThread() || !m_printer.SelectPrinter(printer)) {
    return false;
  }
  // Stays set even if StartDoc fails; EndPrint clears it, so it must follow every BeginPrint,
  // whatever the result.
  m_printing = true;
  m_page = 1;
  m_line = 1;
  m_outputEnabled = true;
  g_Cfg.GetText(kTextFile, kRecordPrintLabel, &m_pageLabel);
  return m_printer.StartDoc();
}

void Kel_DOKU::EndPrint() {
  if (!OnInterfaceThread()) {
    return;
  }
  // Sends later output back to the screen; the current page number goes to the printer as the last
  // one.
  m_printing = false;
  m_printer.EndDoc(m_page);
}

// ---- document window

bool Kel_DOKU::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CREATE) {
    // The window starts with screen output off, so paint messages are passed on until the toggle
    // code arrives.
    m_screenOutput = false;
    return false;
  }
  if (msg == WM_PAINT) {
    if (!m_screenOutput) {
      return false;
    }
    BeginScreenPaint(hwnd);
    WriteCurrentDocument();
    if (Kel_DC_BILD* screen = dynamic_cast<Kel_DC_BILD*>(m_activeScreen)) {
      screen->EndPaintRepaint(hwnd);
    }
    return true;
  }
  if (IsCodeMessage(msg)) {
    // The whole wParam is compared, so a WM_COMMAND with a notification code in its high word
    // matches no case. For WM_KEYDOWN, 113 is F2, 114 is F3 and 27 is Escape.
    switch (wParam) {
      case 2:
      case 52:
      case 113:
        if (PrintWithDialog()) {
          // After BeginPrint the same call that paints the window writes to the printer.
          WriteCurrentDocument();
        }
        EndPrint();
        return true;
      case 3:
      case 53:
      case 114:
        ToggleScreen();
        return true;
      case 9:
      case 10:
      case 27:
      case 59:
      case 120:
      case 121:
      case 122:
        // RunDocumentWindow sees this once DispatchMessageA returns, and leaves its loop.
        m_windowRunning = false;
        m_windowResult = KEY_EXIT;
        return true;
      default:
        break;
    }
  }
  if (!m_screenOutput) {
    return false;
  }
  if (Kel_DC_BILD* screen = dynamic_cast<Kel_DC_BILD*>(m_activeScreen)) {
    return screen->HandleScroll(hwnd, msg, wParam, lParam);
  }
  return false;
}

// A modal loop that handles the messages of every window of the thread while it waits. It returns
// KEY_EXIT however it ends.
std::int16_t Kel_DOKU::RunDocumentWindow() {
  m_windowRunning = true;
  m_windowResult = 0;
  while (m_windowRunning) {
    MSG msg{};
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    // Zero is the quit message and -1 a failure of the queue; only the first has an exit code to
    // post on.
    if (got == 0 || got == -1) {
      // The application is closing: the quit goes on to the outer loops.
      if (got == 0) {
        PostQuitMessage(static_cast<int>(msg.wParam));
      }
      m_windowRunning = false;
      m_windowResult = KEY_EXIT;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return m_windowResult;
}
