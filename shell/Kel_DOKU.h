// The report writer: documents written at character columns on numbered lines of numbered
// pages, each later page opening with a header line, onto the printer, a screen surface or a
// document list of boxes. It also owns the fonts and colours every pane copies.
#ifndef SERANTO_SHELL_KEL_DOKU_H
#define SERANTO_SHELL_KEL_DOKU_H

#include <windows.h>

#include <cstdint>
#include <thread>

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_DC.h"
#include "base/Kel_DC_BILD.h"
#include "base/Kel_DC_PRNT.h"
#include "base/Kel_PAGES.h"
#include "base/Kel_REPORT.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_DOKU_LISTING.h"

class Kel_BOX;
class Kel_WP_DOKU;

// What the writer asks of the application above it; every answer has a harmless default,
// so the writer works before (and without) the frame.
class Kel_DOKU_HOST {
 public:
  virtual ~Kel_DOKU_HOST() = default;
  // The running menu page writes its document.
  virtual void WriteCurrentDocument() {}
  // The window that shows the page, invalidated when screen output is switched.
  virtual HWND MainPaneWindow() { return nullptr; }
  // Runs the print-range form in a modal sub-window with key bar and title from the record
  // and the next; the code it ended with. Without a page window nothing is asked: cancelled.
  virtual std::int16_t RunPrintForm(Kel_MSK* form, const char* file, std::int16_t record,
                                    std::int16_t column, std::int16_t row);
  // The station's heading, written at the right of the title block.
  virtual void Heading(Kel_BLC* out) { (void)out; }
};

class Kel_DOKU : public Kel_PAGES, public Kel_REPORT {
 public:
  static constexpr const char* kTextFile = "DOKU.TSY";
  static constexpr std::int16_t kRecordBaseDocument = 2;
  static constexpr std::int16_t kRecordPrintLabel = 20;
  static constexpr std::int16_t kRecordTitle = 50;
  static constexpr std::int16_t kRecordHeader = 51;
  static constexpr std::int16_t kRecordPageLabel = 52;
  static constexpr std::int16_t kRecordPrintBar = 57;
  static constexpr std::int16_t kRecordPrintForm = 60;
  static constexpr const char* kSystemName = "SERANTO Quality Information System";
  // Box rows of the document list are 16-bit.
  static constexpr std::int32_t kMaxListRow = 32767;
  static constexpr std::int32_t kPaginateStop = 20000;
  // The message of this file shown when a list row would pass the limit.
  static constexpr std::int16_t kMsgListFull = 81;

  Kel_DOKU();
  ~Kel_DOKU() override;
  Kel_DOKU(const Kel_DOKU&) = delete;
  Kel_DOKU& operator=(const Kel_DOKU&) = delete;

  // ---- set-up and output state
  bool Setup(std::uint8_t printer);
  void SetDefaultGeometry();
  void LoadTexts();
  void SetTexts(const char* title, const char* header, const char* pageLabel);
  void TakePrinterGrid();
  void UseOwnScreen();
  void SetDocumentList(Kel_MSK* list);
  bool BeginScreen(std::uint8_t printer, Kel_WP_DOKU* pane);
  void EndScreen();
  void BeginScreenPaint(HWND hwnd);
  // Before a pane draws a page of its own at the writer's cells (a run's statistics page):
  // page 1, line 1, output enabled. The surface the writer draws on and a print job that is
  // open stay as they are. False off the interface thread.
  bool PrepareScreenPage();
  void Rewind();
  void MarkLastPage() { m_lastPage = m_page; }
  std::int16_t SetViewExtent(Kel_DC_BILD* surface);
  void ToggleScreen();
  void WriteCurrentDocument();
  void WriteHeldText();
  void SetHost(Kel_DOKU_HOST* host) { m_host = host; }
  // A pane given to BeginScreen is going away: screen output falls back to the own surface.
  void ForgetPane(const Kel_WP_DOKU* pane);

  // ---- direct output
  bool OutputText(const Kel_BLC* text, std::int16_t column) override;
  bool WriteAt(const Kel_BLC* text, std::int16_t column) { return OutputText(text, column); }
  void WriteRightAt(const Kel_BLC* text, std::int16_t column) override;
  void WriteAtLeft(const Kel_BLC* text);
  void WriteAtOffset(const Kel_BLC* text, std::int16_t offset);
  void WriteLine(const Kel_BLC* text) override;
  void WriteLineAt(const Kel_BLC* text, std::int16_t offset);
  void WriteAtCell(const Kel_BLC* text, std::int16_t columnOffset, std::int16_t lineOffset);
  void WriteRightAtCell(const Kel_BLC* text, std::int16_t columnOffset, std::int16_t lineOffset);
  bool NewLine() override;
  void NewPage() override;
  bool GoToLine(std::int32_t n) override;
  bool LinesFit(std::int32_t n) const override { return m_line + n <= m_linesPerPage; }
  bool KeepLines(std::int32_t n);
  void Separator(std::int16_t count, char c);
  void Underline(std::int16_t count) override { Separator(count, '_'); }
  void DrawBar(double fraction, std::int16_t offset);
  std::int16_t LineWidth() const {
    return static_cast<std::int16_t>(m_rightColumn - m_leftColumn + 1);
  }
  bool WriteTitleBlock(const char* title);
  void WriteHeaderBlock();
  void SelectFont(std::int16_t font) override;
  COLORREF SetTextColor(COLORREF colour);
  COLORREF SetBackColor(COLORREF colour);
  COLORREF SetTextColorRgb(BYTE r, BYTE g, BYTE b) { return SetTextColor(RGB(r, g, b)); }
  COLORREF SetBackColorRgb(BYTE r, BYTE g, BYTE b) { return SetBackColor(RGB(r, g, b)); }
  bool SetColorsByFlags(std::uint8_t flags);
  void SetColors(std::int16_t text, std::int16_t back) override;
  int SetTransparent() { return SetBackMode(TRANSPARENT); }
  int SetOpaque() { return SetBackMode(OPAQUE); }
  void SetBackOpaque(bool opaque) override { SetBackMode(opaque ? OPAQUE : TRANSPARENT); }

  // ---- printing
  bool PrintWithDialog();
  bool AskPrintRange();
  bool BeginPrint(std::uint8_t printer);
  void EndPrint();

  // ---- document window
  bool OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  std::int16_t RunDocumentWindow();

  // ---- document list
  void ClearList(std::int16_t unused = 0);
  void ResetList();
  Kel_BOX* AddPlainText(const char* text, std::int16_t column);
  Kel_BOX* AddTextAt(const char* text, std::int16_t column, std::int16_t font);
  Kel_BOX* AddText(const char* text, std::int16_t column) { return AddTextAt(text, column, 0); }
  Kel_BOX* AddLabelAt(const char* text, std::int16_t column, std::int16_t font);
  Kel_BOX* AddLabel(const char* text, std::int16_t column) { return AddLabelAt(text, column, 0); }
  bool AddLabelledValue(const char* file, std::int16_t record, const char* value,
                        std::int16_t column, std::int16_t labelFont, std::int16_t valueFont,
                        bool always);
  bool AddLineAt(const char* text, std::int16_t column);
  bool AddLine(Kel_BLC* text);
  bool AddHeaderBlock(const char* title);
  void AddSeparator(std::int16_t count, char c);
  void AddUnderline(std::int16_t count) { AddSeparator(count, '_'); }
  Kel_BOX* AddBar(std::int16_t colour, std::int16_t value);
  Kel_BOX* AddScaledBar(double fraction, std::int16_t offset);
  void AdvanceListLine();
  void SkipListLines(std::int16_t count);
  bool NextListLine();
  bool ListLinesFit(std::int32_t n) const { return m_line + n <= ListPageEnd(0); }
  bool ListKeepLines(std::int32_t n);
  void ListNewPage();
  std::int32_t ListPageEnd(std::int16_t page) const;
  Kel_BOX* AddPageMark();
  void AppendForm(Kel_MSK* form);
  bool LoadFormDocument(Kel_MSK* form);
  void PaginateList();
  bool InsertPageBreak();
  void FormatPageHeader(Kel_BLC* text) const;
  void FormatPageLabel(Kel_BLC* text) const;
  // Prints the list box by box, a page mark ending each page.
  void PrintList();

  // ---- page numbers for the surfaces
  std::int16_t LastPage() const override { return m_lastPage; }
  std::int16_t CurrentPage() const override { return m_page; }
  void SetLastPage(std::int16_t page) override { m_lastPage = page; }

  // ---- state read by callers
  std::int32_t Line() const override { return m_line; }
  std::int16_t LinesPerPage() const override { return m_linesPerPage; }
  std::int16_t LeftColumn() const override { return m_leftColumn; }
  std::int16_t RightColumn() const { return m_rightColumn; }
  std::int16_t Page() const { return m_page; }
  bool Printing() const { return m_printing; }
  bool ScreenOutput() const { return m_screenOutput; }
  bool OutputEnabled() const { return m_outputEnabled; }
  Kel_BLC_STR& Title() { return m_title; }
  Kel_BLC_STR& HeaderText() { return m_headerText; }
  Kel_BLC_STR& PageLabel() { return m_pageLabel; }
  Kel_BLC_ASC& HeldText() { return m_heldText; }
  Kel_DC* ActiveScreen() const { return m_activeScreen; }
  Kel_DC_BILD& OwnScreen() { return m_ownScreen; }
  Kel_DC_PRNT& Printer() { return m_printer; }
  Kel_MSK* DocumentList() const { return m_list; }
  Kel_FONTS& ScreenFonts() { return m_screenFonts; }
  Kel_Farben& ScreenPalette() { return m_screenPalette; }
  // 1.1 line heights of the own screen surface, for the frame's status line.
  int StatusLineHeight() const { return m_statusLineHeight; }
  bool WindowRunning() const { return m_windowRunning; }
  // The row of the current page's line on the screen, where all pages stand one below the
  // other with an empty row between them.
  std::int32_t ScreenRow(std::int32_t line) const;
  // The writer belongs to the thread that made it; output asked from any other thread is
  // refused (a worker posts its request to the interface thread instead).
  bool OnInterfaceThread() const { return std::this_thread::get_id() == m_thread; }

 private:
  // The surface output goes to: the printer while printing, else the screen surface while
  // screen output is on, else none.
  Kel_DC* ActiveOutput() const;
  void WriteRightEdge(const Kel_BLC* text);
  int SetBackMode(int mode);
  // Whether one more list row fits the 16-bit box rows; tells the user once when not.
  bool ListRowFits(std::int32_t row);
  Kel_BOX* NewListBox(std::int16_t type, std::int16_t column, std::int32_t row);
  // A text box at a column counted from the left column, on the current line.
  Kel_BOX* NewTextBox(std::int16_t column, std::int16_t font);
  // Count characters (0 or less: the width between the columns).
  void SeparatorText(std::int16_t count, char c, Kel_BLC* out) const;
  void BindPane(Kel_WP_DOKU* pane);

  Kel_BLC_STR m_title;
  Kel_BLC_STR m_headerText;
  Kel_BLC_STR m_pageLabel;
  bool m_windowRunning = false;
  std::int16_t m_windowResult = 0;
  std::int32_t m_line = 1;
  std::int16_t m_linesPerPage = 50;
  std::int16_t m_leftColumn = 5;
  std::int16_t m_rightColumn = 76;
  std::int16_t m_lastPage = 0;
  std::int16_t m_page = 1;
  bool m_printing = false;
  bool m_screenOutput = false;
  bool m_outputEnabled = true;
  Kel_FONTS m_screenFonts;
  Kel_FONTS m_printerFonts;
  Kel_Farben m_screenPalette;
  Kel_Farben m_printerPalette;
  Kel_DC* m_activeScreen = nullptr;
  Kel_WP_DOKU* m_pane = nullptr;
  Kel_DC_BILD m_ownScreen;
  Kel_BLC_ASC m_heldText;
  Kel_MSK m_ownList;
  Kel_MSK* m_list = nullptr;
  Kel_DC_PRNT m_printer;
  std::int16_t m_fontColumns = 80;
  std::int16_t m_smallFont = 60;
  std::int16_t m_mediumFont = 200;
  std::int16_t m_largeFont = 300;
  int m_statusLineHeight = 22;
  bool m_listFullShown = false;
  Kel_DOKU_HOST* m_host = nullptr;
  Kel_DOKU_LISTING m_listing{this};
  std::thread::id m_thread;
};

// The program's one report writer.
extern Kel_DOKU g_Doku;

#endif
