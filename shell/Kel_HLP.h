// The help viewer: help pages in a small subset of HTML turned into a form of text boxes,
// shown in a topmost window with links, anchors and a history, printed through the report
// writer; PDF documents go to the program registered for them.
#ifndef SERANTO_SHELL_KEL_HLP_H
#define SERANTO_SHELL_KEL_HLP_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/Kel_MSK.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_WP_MSK.h"

class Kel_BOX0;
class Kel_FILE;
class Kel_WP_EXT;

// Results of opening a place.
inline constexpr std::int16_t HLP_SHOWN = 211;
inline constexpr std::int16_t HLP_PDF_FAILED = 212;
inline constexpr std::int16_t HLP_PAGE_MISSING = 213;
inline constexpr std::int16_t HLP_PDF_STARTED = 214;

// Records of "SYS.TSY": the help window's key bar, and a help page that is not there.
inline constexpr std::int16_t MSG_HELP_KEYS = 20;
inline constexpr std::int16_t MSG_HELP_PAGE_MISSING = 135;

// Tag codes of a help page.
inline constexpr std::int16_t HTAG_ANCHOR = 2;
inline constexpr std::int16_t HTAG_END_A = 3;
inline constexpr std::int16_t HTAG_LINK = 4;
inline constexpr std::int16_t HTAG_BR = 13;
inline constexpr std::int16_t HTAG_HTML = 22;
inline constexpr std::int16_t HTAG_HEAD = 24;
inline constexpr std::int16_t HTAG_END_HEAD = 25;
inline constexpr std::int16_t HTAG_HR = 26;
inline constexpr std::int16_t HTAG_H1 = 32;

// One visited place.
struct Kel_HLP_PLACE {
  std::string file;
  std::string anchor;
  std::int32_t scroll = 0;
};

class Kel_HLP {
 public:
  // A box of the page: graphic kind of a link and of an anchor.
  static constexpr std::uint16_t kLinkKind = 1;
  static constexpr std::uint16_t kAnchorKind = 2;

  Kel_HLP();
  virtual ~Kel_HLP();
  Kel_HLP(const Kel_HLP&) = delete;
  Kel_HLP& operator=(const Kel_HLP&) = delete;

  std::int16_t Show(const char* file, const char* anchor);
  std::int16_t ShowReference(const char* reference, bool history);
  static void SplitReference(const char* reference, std::string* file, std::string* anchor);
  std::int16_t Open(const char* file, const char* anchor, bool history);
  std::int16_t OpenPdf(const char* file);
  bool LoadPage(const char* file);
  // The page's path along the text folders; false when it is in none.
  static bool LocatePage(const char* file, Kel_FILE* page);
  void ParseHtml(const unsigned char* text, std::size_t size);
  static std::int16_t ParseTag(const unsigned char* text, std::size_t size);
  void AddPageText(const std::string& segment, std::int16_t column, std::int16_t row, bool anchor,
                   bool bold, bool link, std::int16_t size, const std::string& reference);
  std::int16_t OpenSelectedLink();
  void ShowIndex();
  void StepHistory(std::int32_t n);
  void Reload();
  void ShowWindow();
  void ShowAndScroll();
  void ScrollToLine();
  bool IsWindowOpen() const;
  void Close();
  bool ShowFieldHelp(Kel_BOX0* field);
  // The page printed through the report writer; false while a menu page runs.
  bool Print();

  std::int32_t ScrollLine() const { return m_scrollLine; }
  const std::string& PageFile() const { return m_pageFile; }
  const std::string& Anchor() const { return m_anchor; }
  Kel_MSK& Page() { return m_page; }
  const std::vector<Kel_HLP_PLACE>& History() const { return m_history; }
  std::int32_t HistorySelected() const { return m_selected; }
  Kel_WP_EXT* Window() const { return m_window; }

  // What runs the report writer's document after the page went into it (the frame's document
  // page); null: the report writer's own document window.
  using DocumentRunner = void (*)();
  static void SetDocumentRunner(DocumentRunner runner);

 private:
  std::int32_t m_scrollLine = 0;
  std::string m_pageFile;
  std::string m_anchor;
  Kel_MSK m_page;
  Kel_WP_EXT* m_window = nullptr;
  std::vector<Kel_HLP_PLACE> m_history;
  std::int32_t m_selected = -1;  // -1: empty history
};

// The page view: a form pane over the viewer's page.
class Kel_WP_HLP : public Kel_WP_MSK {
 public:
  explicit Kel_WP_HLP(Kel_HLP* viewer) : m_viewer(viewer) {}
  ~Kel_WP_HLP() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  std::int16_t OnClick(int x, int y) override;
  // One command code of the help window; false when it is not one of the window's own.
  bool OnHelpCommand(std::int16_t code);

 private:
  Kel_HLP* m_viewer;
};

// The application's viewer, and the hooks that route help requests to it.
Kel_HLP& Kel_TheHelpViewer();
void Kel_InstallHelpViewer();

#endif
