/*
 * Turns help pages written in a small HTML subset into a form of positioned text boxes and shows
 * that form in one window. Requests arrive as a file with an anchor or as one combined reference
 * and meet in Open, which hands a PDF to an outside program or loads the page, finds the anchor's
 * row, notes the place in the history and then shows and scrolls. The page form, the current file
 * and anchor, the scroll line and the history are state that these steps share. The page view
 * sends commands and link clicks back to the viewer, and the sinks at the end route the other
 * layers' help requests to it.
 */
#include "shell/Kel_HLP.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "base/Kel_FILE.h"
#include "base/Kel_HELP.h"
#include "base/Kel_MSG.h"
#include "base/Kel_UHR.h"
#include "model/Kel_BOX.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_WP_SUB.h"
#include "shell/Kel_WP_DOKU.h"
#include "shell/Kel_WP_SUB_RUN.h"

namespace {

// Read only when the user's own setting names no usable program.
constexpr const char* kPdfKey = "SOFTWARE\\Classes\\acrobat\\shell\\open\\command\\";
// The command line the document is handed on, terminator included.
constexpr std::size_t kCommandLineSize = 1265;
constexpr std::size_t kTitleSize = 81;
// The report writer's help pages.
constexpr const char* kSystemPage = "SERANTO.HTM";

Kel_HLP::DocumentRunner g_documentRunner = nullptr;

// Changes ASCII letters only, so comparisons do not depend on the locale and bytes above 0x7F stay
// as they are.
unsigned char Upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool SameNoCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  // Equal lengths are settled first, so the loop below can index both texts with one bound.
  if (a.size() != n) {
    return false;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (Upper(static_cast<unsigned char>(a[i])) != Upper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The extension is passed without its dot, as in "PDF"; a file without extension text matches
// nothing.
bool HasExtension(const Kel_FILE& file, const char* ext) {
  const char* own = file.Extension().Text();
  return own != nullptr && SameNoCase(own, ext);
}

// The text after the first double quote up to the next one (or the end); empty without one.
std::string QuotedValue(const unsigned char* text, std::size_t size) {
  const auto* end = text + size;
  const auto* open = std::find(text, end, static_cast<unsigned char>('"'));
  if (open == end) {
    return {};
  }
  // For A HREF="x.htm#Y" this yields x.htm#Y. With no closing quote, find returns the end and the
  // rest of the tag is taken.
  const auto* close = std::find(open + 1, end, static_cast<unsigned char>('"'));
  return std::string(open + 1, close);
}

// UTF-8 umlauts of a help page and their single bytes of code page 1252.
unsigned char Umlaut(unsigned char second) {
  // The argument is the byte after 0xC3, and each result is that byte plus 0x40: 0xA4 becomes
  // 0xE4. A 0 tells ParseHtml that the pair is none of these, and it then keeps the bytes as they
  // are.
  switch (second) {
    case 0x84:
      return 0xC4;
    case 0x96:
      return 0xD6;
    case 0x9C:
      return 0xDC;
    case 0x9F:
      return 0xDF;
    case 0xA4:
      return 0xE4;
    case 0xB6:
      return 0xF6;
    case 0xBC:
      return 0xFC;
    default:
      return 0;
  }
}

// Gives an empty text instead of null, so callers can compare it or build a string from it
// directly. The pointer belongs to the box's label and must not be used once the page is cleared.
const char* LabelText(const Kel_BOX0* box) {
  const Kel_BLC_STR* label = box->Format().label;
  return label != nullptr && label->Text() != nullptr ? label->Text() : "";
}

}  // namespace

Kel_HLP::Kel_HLP() = default;

Kel_HLP::~Kel_HLP() {
  if (m_window != nullptr) {
    Kel_WP::Delete(m_window);
    m_window = nullptr;
  }
}

void Kel_HLP::SetDocumentRunner(DocumentRunner runner) {
  g_documentRunner = runner;
}

std::int16_t Kel_HLP::Show(const char* file, const char* anchor) {
  return Open(file, anchor, true);
}

std::int16_t Kel_HLP::ShowReference(const char* reference, bool history) {
  // A null reference leaves both strings empty; Open then changes no place and just shows the
  // current page.
  std::string file;
  std::string anchor;
  SplitReference(reference, &file, &anchor);
  return Open(file.c_str(), anchor.c_str(), history);
}

void Kel_HLP::SplitReference(const char* reference, std::string* file, std::string* anchor) {
  if (reference == nullptr || file == nullptr || anchor == nullptr) {
    return;
  }
  Kel_SplitReference(reference, file, anchor);
}

// A null or empty file means the current page, and a null or empty anchor means no jump. The page
// has to be loaded before the anchor is sought, because the search runs over the boxes of m_page.
std::int16_t Kel_HLP::Open(const char* file, const char* anchor, bool history) {
  bool changed = false;
  if (file != nullptr && std::strlen(file) > 1) {
    // OpenPdf answers 0 for a file that is no PDF, and only then does the page path go on. Its
    // HLP_SHOWN is turned into HLP_PDF_STARTED, so the caller can tell a started program from a
    // shown page.
    const std::int16_t pdf = OpenPdf(file);
    if (pdf == HLP_SHOWN) {
      return HLP_PDF_STARTED;
    }
    if (pdf == HLP_PDF_FAILED) {
      return HLP_PDF_FAILED;
    }
    // The page already loaded is not read again; Reload calls LoadPage directly for that.
    if (!SameNoCase(m_pageFile, file)) {
      // A page that is not there is said so; the place and the history stay as they were.
      if (!LoadPage(file)) {
        Kel_ShowSysError(MSG_HELP_PAGE_MISSING, file);
        return HLP_PAGE_MISSING;
      }
      m_scrollLine = 0;
      // Without this, an anchor of the same name on the new page would look unchanged below and
      // would not be sought.
      m_anchor.clear();
      changed = true;
    }
  }
  if (anchor != nullptr && anchor[0] != '\0' && !SameNoCase(m_anchor, anchor)) {
    m_anchor = anchor;
    // Anchors are found by their label, without regard to case. If none matches, the scroll line
    // stays, but the place still counts as changed.
    const Kel_ELLI* found = m_page.FindWhere([&](const Kel_ELLI& e) {
      const auto* box = dynamic_cast<const Kel_BOX0*>(&e);
      return box != nullptr && box->DisplayType() == Kel_BOX0::kShowStatic &&
             box->Format().graphicKind == kAnchorKind && SameNoCase(LabelText(box), anchor);
    });
    if (found != nullptr) {
      m_scrollLine = static_cast<const Kel_BOX0*>(found)->GetRow() - 1;
    }
    changed = true;
  }
  // A viewer window that exists as an object but has lost its handle was closed, so the next
  // opening starts a new history.
  if (m_window != nullptr && m_window->Hwnd() == nullptr) {
    m_history.clear();
    m_selected = -1;
  }
  if (changed && history) {
    // The new place goes right behind the selected one and later places are kept: with A, B, C and
    // B selected, D gives A, B, D, C with D selected. In an empty history m_selected is -1, so the
    // position is 0.
    const auto at = m_history.begin() + (m_selected + 1);
    m_history.insert(at, Kel_HLP_PLACE{m_pageFile, m_anchor, m_scrollLine});
    ++m_selected;
  }
  ShowAndScroll();
  return HLP_SHOWN;
}

// Returns 0 when the file is no PDF, HLP_SHOWN when the program was started and HLP_PDF_FAILED
// otherwise. The program from the user's settings comes first, the registered one second.
std::int16_t Kel_HLP::OpenPdf(const char* file) {
  Kel_FILE document;
  document.Init(FILE_MODE_NEVER, FILE_FLAG_KEEP_EXT);
  if (file == nullptr || !document.SetPath(file) || !HasExtension(document, "PDF")) {
    return 0;
  }
  Kel_BLC_STR* configured = g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PDF_VIEWER);
  Kel_FILE program;
  program.Init(FILE_MODE_NEVER, FILE_FLAG_KEEP_EXT);
  const char* path = configured != nullptr ? configured->Text() : nullptr;
  const bool usable = path != nullptr && path[0] != '\0' && program.SetPath(path) &&
                      program.Exists() && HasExtension(program, "EXE");
  char full[kCommandLineSize] = "";
  if (usable) {
    if (!program.FullPath(full, sizeof full)) {
      return HLP_PDF_FAILED;
    }
  } else {
    char value[kRegistryBufferSize] = "";
    Kel_FILE registered;
    registered.Init(FILE_MODE_NEVER, FILE_FLAG_KEEP_EXT);
    // The tests run from left to right, so the full path is filled in only for an existing EXE.
    if (!ReadRegistryDefault(HKEY_LOCAL_MACHINE, kPdfKey, value) || !registered.SetPath(value) ||
        !registered.Exists() || !HasExtension(registered, "EXE") ||
        !registered.FullPath(full, sizeof full)) {
      return HLP_PDF_FAILED;
    }
    // The program found is stored in the user's settings, replacing an unusable entry, so the next
    // PDF needs no registry lookup.
    if (configured != nullptr) {
      configured->SetText(full);
      g_Cfg.Usr().SaveUsrCfg();
    }
  }
  if (!g_Cfg.LocateTextFile(&document)) {
    return HLP_PDF_FAILED;
  }
  char where[kCommandLineSize] = "";
  if (!document.FullPath(where, sizeof where)) {
    return HLP_PDF_FAILED;
  }
  // Quoted, so that a folder with blanks stays one argument; a path that does not fit is not
  // cut into another one.
  std::string line = "  \"";
  line += where;
  line += '"';
  // The terminator takes the last byte, which leaves 1264 characters; two blanks and two quotes
  // take four of them, so the path may have up to 1260.
  if (line.size() >= kCommandLineSize) {
    return HLP_PDF_FAILED;
  }
  // CreateProcessA takes the command line as a writable buffer, hence the copy. The program's path
  // goes in separately as the first argument.
  char command[kCommandLineSize] = "";
  std::memcpy(command, line.c_str(), line.size() + 1);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(full, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return HLP_PDF_FAILED;
  }
  // Closing the handles does not end the started program; it only gives up this process's hold on
  // it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return HLP_SHOWN;
}

bool Kel_HLP::LocatePage(const char* file, Kel_FILE* page) {
  if (file == nullptr || page == nullptr) {
    return false;
  }
  page->Init(FILE_MODE_NEVER, FILE_FLAG_KEEP_EXT);
  return page->SetPath(file) && g_Cfg.LocateTextFile(page);
}

// Nothing of the current page is touched until the new text has been read, so a failure leaves the
// old page and its file name in place.
bool Kel_HLP::LoadPage(const char* file) {
  Kel_FILE page;
  if (!LocatePage(file, &page)) {
    return false;
  }
  Kel_BLC_ASC text;
  if (!text.LoadFile(&page)) {
    return false;
  }
  // The view works on the same m_page, so it has to let go of its field before the boxes are
  // cleared.
  if (m_window != nullptr && m_window->Body() != nullptr) {
    if (auto* view = dynamic_cast<Kel_WP_MSK*>(m_window->Body())) {
      view->ReleaseField();
    }
  }
  m_page.Clear();
  m_pageFile = file;
  ParseHtml(text.Data(), static_cast<std::size_t>(text.Length()));
  return true;
}

// Reads the text byte by byte. The one buffer, segment, gathers visible text as well as the inside
// of a tag: '<' writes out pending text and starts the tag, '>' interprets it. Text boxes take the
// attributes in force when their run ends, and text inside the head is dropped.
void Kel_HLP::ParseHtml(const unsigned char* text, std::size_t size) {
  if (text == nullptr) {
    return;
  }
  std::string segment;
  std::string reference;
  std::int16_t row = 1;
  std::int16_t column = 2;
  bool inTag = false;
  bool inHead = false;
  bool link = false;
  bool anchor = false;
  bool bold = false;
  std::int16_t fontSize = 0;
  auto add = [&]() { AddPageText(segment, column, row, anchor, bold, link, fontSize, reference); };
  auto newRow = [&](std::int16_t rows) {
    row = static_cast<std::int16_t>(row + rows);
    column = 2;
  };
  // Adds at least one blank and then fills up to a multiple of four, counted within the segment
  // and not from the page column: "ab" grows to 4 characters, "abcd" to 8.
  auto tab = [&]() {
    segment += ' ';
    while (segment.size() % 4 != 0) {
      segment += ' ';
    }
  };
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = text[i];
    switch (c) {
      case '\n':
        // Only pending text moves the row on, so empty lines in the source take no space, and a
        // line break right after a BR tag adds no second row.
        if (!inHead && !segment.empty()) {
          add();
          newRow(1);
        }
        segment.clear();
        reference.clear();
        break;
      case '\r':
        break;
      case '\t':
        tab();
        break;
      case '&': {
        // Only &gt; and &lt; are decoded, in either case; the bound keeps the look-ahead inside
        // the text. Any other ampersand acts as a tab, and what follows it stays text.
        const unsigned char g = i + 3 < size ? Upper(text[i + 1]) : 0;
        if ((g == 'G' || g == 'L') && Upper(text[i + 2]) == 'T' && text[i + 3] == ';') {
          segment += g == 'G' ? '>' : '<';
          // Skips the two letters and the semicolon; the loop's own step passes the ampersand.
          i += 3;
        } else {
          tab();
        }
        break;
      }
      case '<':
        if (!inHead && !inTag && !segment.empty()) {
          add();
          // The next run starts behind this one, and large heading letters take several columns
          // each: five characters of size 4 from column 2 put the next run at column 22.
          const int factor = fontSize == 4 ? 4 : (fontSize == 6 ? 2 : 1);
          column = static_cast<std::int16_t>(column + static_cast<int>(segment.size()) * factor);
          // A reference belongs to one run of text and must not carry over to the next.
          reference.clear();
        }
        segment.clear();
        inTag = true;
        break;
      case '>': {
        const auto* tag = reinterpret_cast<const unsigned char*>(segment.data());
        const std::int16_t code = ParseTag(tag, segment.size());
        switch (code) {
          case HTAG_ANCHOR:
          case HTAG_LINK:
            (code == HTAG_ANCHOR ? anchor : link) = true;
            if (std::memchr(tag, '"', segment.size()) != nullptr) {
              reference = QuotedValue(tag, segment.size());
            }
            break;
          // The end tag does not say which kind it closes, so both flags fall.
          case HTAG_END_A:
            link = false;
            anchor = false;
            break;
          case HTAG_BR:
            newRow(1);
            break;
          case HTAG_HEAD:
            inHead = true;
            break;
          case HTAG_END_HEAD:
            inHead = false;
            break;
          case HTAG_HR:
            column = 2;
            segment.assign(60, '-');
            add();
            newRow(1);
            break;
          default:
            // Heading codes run from 32 to 45, even for the opening tag and odd for the closing
            // one. H2 is 34, which gives level 2 and size 6; its end tag is 35, again level 2.
            // Levels 5 to 7 turn on bold without setting a size.
            if (code >= HTAG_H1 && code <= HTAG_H1 + 13) {
              const int level = (code - HTAG_H1) / 2 + 1;
              if ((code & 1) == 0) {
                static constexpr std::int16_t kSizes[] = {4, 6, 8, 7};
                if (level <= 4) {
                  fontSize = kSizes[level - 1];
                }
                bold = true;
                newRow(1);
              } else {
                fontSize = 0;
                bold = false;
                // The rows skipped match the width factor used at '<': four after level 1, two
                // after level 2, otherwise one.
                newRow(level == 1 ? 4 : (level == 2 ? 2 : 1));
              }
            }
            break;
        }
        segment.clear();
        inTag = false;
        break;
      }
      case 0xC3: {
        // An unknown pair keeps its 0xC3 here, and the second byte then goes through the switch
        // like any other.
        const unsigned char single = i + 1 < size ? Umlaut(text[i + 1]) : 0;
        if (single != 0) {
          segment += static_cast<char>(single);
          ++i;
        } else {
          segment += static_cast<char>(c);
        }
        break;
      }
      default:
        segment += static_cast<char>(c);
        break;
    }
  }
  // A last line without its line break is shown as every other line is.
  if (!inHead && !segment.empty()) {
    add();
  }
}

// Takes the inside of a tag without its brackets and decides by the first letters, ignoring case.
// Unknown tags give 0, which ParseHtml skips; a plain B is among them.
std::int16_t Kel_HLP::ParseTag(const unsigned char* text, std::size_t size) {
  if (text == nullptr || size == 0) {
    return 0;
  }
  std::size_t p = 0;
  const bool closing = text[0] == '/';
  if (closing) {
    p = 1;
  }
  // Reading past the end gives 0, so short tags need no length checks of their own.
  auto at = [&](std::size_t i) -> unsigned char { return p + i < size ? Upper(text[p + i]) : 0; };
  switch (at(0)) {
    case 'A':
      if (closing) {
        return HTAG_END_A;
      }
      // Position 1 is the blank, so position 2 tells A HREF from A NAME.
      if (at(2) == 'H') {
        return HTAG_LINK;
      }
      // An A NAME, or a bare A of at most two letters.
      return (at(2) == 'N' || p + 2 >= size) ? HTAG_ANCHOR : 0;
    case 'B':
      return at(1) == 'R' ? HTAG_BR : 0;
    case 'H': {
      std::int16_t code = 0;
      const unsigned char second = at(1);
      if (second == 'T') {
        code = HTAG_HTML;
      } else if (second == 'E') {
        code = HTAG_HEAD;
      } else if (second == 'R') {
        code = HTAG_HR;
      } else if (second >= '1' && second <= '7') {
        code = static_cast<std::int16_t>(HTAG_H1 + 2 * (second - '1'));
      } else {
        return 0;
      }
      // Each closing code is the opening one plus 1: HEAD gives 24 and /HEAD 25. The highest, /H7,
      // is 45, the upper bound that ParseHtml tests for.
      return static_cast<std::int16_t>(closing ? code + 1 : code);
    }
    default:
      return 0;
  }
}

void Kel_HLP::AddPageText(const std::string& segment, std::int16_t column, std::int16_t row,
                          bool anchor, bool bold, bool link, std::int16_t size,
                          const std::string& reference) {
  // Links and bold text both have the low bit set, which is passed on separately below. A heading
  // size takes the place of the style as font, so a link inside a heading keeps the heading's
  // size.
  const std::int16_t style = link ? 3 : (bold ? 1 : 0);
  const bool sized = size == 4 || size == 6 || size == 7 || size == 8;
  const std::int16_t font = sized ? size : style;
  const std::int16_t background = link ? 24 : (anchor ? 25 : 15);
  Kel_BOX* box = m_page.AddTextBox(segment.c_str(), column, row, font,
                                   static_cast<std::int16_t>(style & 1), background);
  if (box == nullptr) {
    return;
  }
  if (link) {
    box->Format().graphicKind = kLinkKind;
    box->SetLabelText(reference.c_str());
  }
  // Written after the link's kind, so with both flags set the box counts as an anchor.
  if (anchor) {
    box->Format().graphicKind = kAnchorKind;
    box->SetLabelText(reference.c_str());
  }
}

std::int16_t Kel_HLP::OpenSelectedLink() {
  Kel_BOX* box = m_page.SelectedBox();
  // Only a link names a place; an anchor's name is no file.
  if (box == nullptr || box->Format().graphicKind != kLinkKind) {
    return 0;
  }
  // The copy is needed because opening the reference may load another page and clear the box that
  // owns the label.
  const std::string reference = LabelText(box);
  return ShowReference(reference.c_str(), true);
}

// Jumps to the INDEX anchor of the current page and leaves the history alone.
void Kel_HLP::ShowIndex() {
  Open(nullptr, "INDEX", false);
}

// Moves by n places and stops at either end: from the first place, -1 stays there and opens it
// once more. Opening without history keeps the step itself from being recorded.
void Kel_HLP::StepHistory(std::int32_t n) {
  if (m_history.empty()) {
    return;
  }
  const auto last = static_cast<std::int32_t>(m_history.size()) - 1;
  m_selected = std::clamp(m_selected + n, std::int32_t{0}, last);
  // Copied, because Open may clear the history while it is still using the file and anchor texts.
  const Kel_HLP_PLACE place = m_history[static_cast<std::size_t>(m_selected)];
  // This decides the line when file and anchor are the current ones; loading another page or
  // finding a different anchor sets it anew.
  m_scrollLine = place.scroll;
  Open(place.file.c_str(), place.anchor.c_str(), false);
}

// Reads the file again even though the name is unchanged. If that fails, the old page stays and is
// shown; the place and the history are not touched.
void Kel_HLP::Reload() {
  const std::string file = m_pageFile;
  LoadPage(file.c_str());
  ShowWindow();
  if (m_window != nullptr && m_window->Hwnd() != nullptr) {
    InvalidateRect(m_window->Hwnd(), nullptr, TRUE);
    SendMessageA(m_window->Hwnd(), WM_SIZE, 0, 0);
  }
}

// Creates just the parts that are not there yet, in order: window object, window handle, page
// view, key bar. It can therefore run after every change of page and also after the window was
// closed.
void Kel_HLP::ShowWindow() {
  if (m_window == nullptr) {
    m_window = new (std::nothrow) Kel_WP_EXT();
    if (m_window == nullptr) {
      return;
    }
  }
  if (m_window->Hwnd() == nullptr && m_window->Attach(g_Frame.OwnerWindow()) == nullptr) {
    return;
  }
  if (m_window->Body() == nullptr) {
    auto* view = new (std::nothrow) Kel_WP_HLP(this);
    if (view == nullptr || !m_window->SetBody(view, true)) {
      return;
    }
    // The view is bound to the viewer's own form, so later pages appear in it without binding
    // again.
    view->SetMask(&m_page, 0, false);
  }
  Kel_WP_CL* body = m_window->Body();
  // The view needs the outer window's handle as its parent, so it is attached after it. A view
  // that already stands may sit in a minimised window, as after starting a PDF, and is restored.
  if (body->Hwnd() == nullptr) {
    body->Attach(m_window->Hwnd());
    m_window->LayoutChildren();
  } else if (IsIconic(m_window->Hwnd())) {
    PostMessageA(m_window->Hwnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
  }
  std::string title = m_pageFile + "   " + m_anchor;
  if (title.size() > kTitleSize) {
    title.resize(kTitleSize);
  }
  m_window->SetTitle(title.c_str());
  if (m_window->KeyBar() == nullptr) {
    m_window->LoadKeyBar(kSysMessageFile, MSG_HELP_KEYS);
    m_window->LayoutChildren();
  }
  RECT extent{};
  m_page.GetExtent(&extent);
  // Small pages still get a minimum area, and one more cell is added each way: an extent of 5 by 2
  // becomes 21 columns and 4 rows, one of 50 columns becomes 51.
  const auto columns = static_cast<std::int16_t>((extent.right < 20 ? 20 : extent.right) + 1);
  const std::int32_t rows = (extent.bottom < 3 ? 3 : extent.bottom) + 1;
  m_window->Surface().SetCells(columns, rows);
  m_window->Surface().UpdateScrollBars(m_window->Hwnd());
  body->Surface().SetCells(columns, rows);
  if (body->Hwnd() != nullptr) {
    body->Surface().UpdateScrollBars(body->Hwnd());
  }
}

// The order matters: ShowWindow creates the view and sets the size of its surface, which the
// scrolling then works on.
void Kel_HLP::ShowAndScroll() {
  ShowWindow();
  ScrollToLine();
}

void Kel_HLP::ScrollToLine() {
  // Without a standing view nothing moves, but m_scrollLine keeps its value.
  if (m_window == nullptr || m_window->Hwnd() == nullptr || m_window->Body() == nullptr ||
      m_window->Body()->Hwnd() == nullptr) {
    return;
  }
  Kel_WP_CL* view = m_window->Body();
  view->Surface().ScrollTo(view->Hwnd(), m_scrollLine);
  InvalidateRect(m_window->Hwnd(), nullptr, TRUE);
  SendMessageA(m_window->Hwnd(), WM_SIZE, 0, 0);
}

bool Kel_HLP::IsWindowOpen() const {
  return m_window != nullptr && m_window->Hwnd() != nullptr;
}

// The view is dropped before the form it is bound to is cleared. The window object stays and is
// used again by ShowWindow; the emptied file name makes the next Open load its page even if it is
// the same one.
void Kel_HLP::Close() {
  if (m_window == nullptr) {
    return;
  }
  m_window->DropKeyBar();
  m_window->DropBody();
  m_window->DestroyWindow();
  m_page.Clear();
  m_history.clear();
  m_selected = -1;
  m_anchor.clear();
  m_pageFile.clear();
}

// Serves only fields of display type 37. With a class id the field's label is the reference to
// open, otherwise a fixed topic is shown. True means that the field was of this type, even if its
// page could not be found.
bool Kel_HLP::ShowFieldHelp(Kel_BOX0* field) {
  if (field == nullptr || field->DisplayType() != 37) {
    return false;
  }
  if (field->Format().classId != 0) {
    ShowReference(LabelText(field), true);
  } else {
    Show(kSystemPage, "CKL_SUB");
  }
  return true;
}

bool Kel_HLP::Print() {
  // While a page runs, nothing is printed and a help topic is shown instead.
  if (g_App.RunningPage() != nullptr) {
    Show(kSystemPage, "PrintVersionError");
    return false;
  }
  g_Doku.HeaderText().SetText(m_pageFile.c_str());
  if (!g_Doku.LoadFormDocument(&m_page)) {
    return false;
  }
  if (g_documentRunner != nullptr) {
    g_documentRunner();
  } else {
    g_Doku.RunDocumentWindow();
    g_Frame.ShowHomePage();
  }
  return true;
}

// ---- page view

Kel_WP_HLP::~Kel_WP_HLP() = default;

// Each command has two codes, 50 apart, such as 2 and 52. True means the code was handled here, so
// HandleMessage does not pass it on.
bool Kel_WP_HLP::OnHelpCommand(std::int16_t code) {
  if (m_viewer == nullptr) {
    return false;
  }
  switch (code) {
    case 2:
    case 52: {
      const std::int16_t result = m_viewer->OpenSelectedLink();
      if (result == HLP_PDF_FAILED) {
        m_viewer->Show(kSystemPage, "PdfError");
      } else if (result == HLP_PDF_STARTED && m_viewer->Window() != nullptr) {
        // Makes room for the PDF program; ShowWindow restores the window when help is next shown.
        PostMessageA(m_viewer->Window()->Hwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
      }
      return true;
    }
    case 3:
    case 53:
      m_viewer->Reload();
      return true;
    case 4:
    case 54:
      m_viewer->ShowIndex();
      return true;
    case 5:
    case 55:
      // Moves the view alone; the viewer's m_scrollLine keeps the line of the last place.
      m_surface.ScrollTo(m_hwnd, 0);
      InvalidateRect(m_hwnd, nullptr, TRUE);
      return true;
    case 6:
    case 56:
    case 7:
    case 57:
      m_viewer->StepHistory(code == 6 || code == 56 ? -1 : 1);
      InvalidateRect(m_hwnd, nullptr, TRUE);
      return true;
    case 8:
    case 58:
      m_viewer->Print();
      return true;
    default:
      return false;
  }
}

bool Kel_WP_HLP::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The window's own commands are tried first; the other codes and messages go to the form pane.
  if ((msg == WM_COMMAND || msg == WMU_COMMAND) &&
      OnHelpCommand(static_cast<std::int16_t>(LOWORD(wParam)))) {
    return true;
  }
  return Kel_WP_MSK::HandleMessage(hwnd, msg, wParam, lParam);
}

std::int16_t Kel_WP_HLP::OnClick(int x, int y) {
  // The base class handles the click first, and the box is then taken from the form's selection.
  const std::int16_t code = Kel_WP_MSK::OnClick(x, y);
  if (code != KEY_HIT_LABEL && code != KEY_HIT_VALUE && code != KEY_HIT_UNIT) {
    return code;
  }
  Kel_BOX* box = Content() != nullptr ? Content()->SelectedBox() : nullptr;
  const bool isLink = box != nullptr && box->DisplayType() == Kel_BOX0::kShowStatic &&
                      box->Format().graphicKind == Kel_HLP::kLinkKind;
  // 2 is the code under which OnHelpCommand opens the selected link; a hit on another box gives 0.
  return isLink ? 2 : 0;
}

// ---- the application's viewer

namespace {

class ViewerSink : public Kel_HLP_SINK {
 public:
  void ShowReference(const char* reference) override {
    Kel_TheHelpViewer().ShowReference(reference, true);
  }
  void Open(const char* file, const char* topic) override { Kel_TheHelpViewer().Show(file, topic); }
};

// The lower layers' help requests.
class PageSink : public Kel_HELP_SINK {
 public:
  // Only looks the file up along the text folders; no page is loaded and no window opened.
  bool FindPage(const char* file) override {
    Kel_FILE page;
    return Kel_HLP::LocatePage(file, &page);
  }
  void Show(const char* file, const char* anchor) override {
    Kel_TheHelpViewer().Show(file, anchor);
  }
};

}  // namespace

Kel_HLP& Kel_TheHelpViewer() {
  // Kept to the very end: its window must not outlive the window layer's own state.
  static Kel_HLP* viewer = new Kel_HLP();
  return *viewer;
}

// The sinks are static because their addresses are kept in use after this function returns. The
// viewer itself is built at the first request that reaches Kel_TheHelpViewer.
void Kel_InstallHelpViewer() {
  static ViewerSink sink;
  g_App.SetHelp(&sink);
  static PageSink pages;
  Kel_SetHelpSink(&pages);
  Kel_WP_MODU::SetHelpActions([] { Kel_TheHelpViewer().Close(); }, [] { g_App.ShowContextHelp(); });
  Kel_SetDocumentHelp([] { g_App.ShowDocumentHelp(); });
  Kel_SubWindows::SetHelp(
      [](const char* reference) { Kel_TheHelpViewer().ShowReference(reference, true); });
}
