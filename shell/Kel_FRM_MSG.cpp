// Message boxes from records "caption;text" of the text files, with "#1" in the text and
// "#2" in the caption standing for one replacement.
#include <string>

#include "base/Kel_BLC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_FILE.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_FRM.h"

namespace {

// Turns a text record into a message box and returns the button pressed, or 0 when the record
// cannot be fetched. The fetching methods differ in where the record and its replacement come
// from, but they meet in MessageFromText, which splits, fills in and breaks the lines before
// ShowBox cuts and shows the result. The status methods first work out which record and icon suit
// a status code. OnMainCommand stands apart and answers the home page's help and start keys.
void ReplaceFirst(std::string* text, const char* placeholder, const std::string& by) {
  const std::size_t at = text->find(placeholder);
  if (at != std::string::npos) {
    text->replace(at, 2, by);
  }
}

// A missing block or text gives an empty string, so callers need no null check of their own.
std::string TextOf(const Kel_BLC* block, std::size_t limit = std::string::npos) {
  if (!block || !block->Text()) {
    return {};
  }
  return std::string(block->Text()).substr(0, limit);
}

// On failure the output string is left as it was and the caller shows no box.
bool FetchRecord(const char* file, std::int16_t record, std::string* out) {
  Kel_BLC_STR text(255);
  if (!g_Cfg.GetText(file, record, &text)) {
    return false;
  }
  *out = TextOf(&text);
  return true;
}

bool FetchRecordOf(Kel_FILE* file, std::int16_t record, std::string* out) {
  Kel_BLC_STR text(255);
  if (!file || !g_Cfg.GetTextOf(file, record, &text)) {
    return false;
  }
  *out = TextOf(&text);
  return true;
}

}  // namespace

int Kel_FRM::ShowBox(const char* caption, const char* text, std::uint32_t type) {
  // Cut to what the box holds; a replaced path may have made either part longer.
  const std::string shownCaption = std::string(caption ? caption : "").substr(0, kCaptionMax);
  const std::string shownText = std::string(text ? text : "").substr(0, kTextMax);
  return MessageBoxA(OwnerWindow(), shownText.c_str(), shownCaption.c_str(), type);
}

// The first ';' splits caption from text, and the later ones become line breaks. "Error;Cannot
// open;#1" with the replacement "A.TXT" shows the caption "Error" over the two lines "Cannot open"
// and "A.TXT".
int Kel_FRM::MessageFromText(const char* record, std::uint32_t type, const char* replacement) {
  if (!record) {
    return 0;
  }
  std::string caption = record;
  std::string text;
  const std::size_t split = caption.find(';');
  if (split != std::string::npos) {
    text = caption.substr(split + 1);
    caption.resize(split);
  }
  // Filling in comes after the split, so a ';' in the replacement cannot move the caption's end;
  // in the text it still becomes a line break. An empty replacement removes the placeholders, a
  // null one leaves them standing.
  if (replacement) {
    ReplaceFirst(&text, "#1", replacement);
    ReplaceFirst(&caption, "#2", replacement);
  }
  for (char& c : text) {
    if (c == ';') {
      c = '\n';
    }
  }
  return ShowBox(caption.c_str(), text.c_str(), type);
}

int Kel_FRM::MessageFromCatalogue(const char* file, std::int16_t record, std::uint32_t type,
                                  const char* replacement) {
  std::string text;
  if (!FetchRecord(file, record, &text)) {
    return 0;
  }
  // Null becomes an empty text here, so that an unused placeholder is not shown to the user.
  return MessageFromText(text.c_str(), type, replacement ? replacement : "");
}

int Kel_FRM::MessageFromCatalogueBlock(const char* file, std::int16_t record, std::uint32_t type,
                                       const Kel_BLC* replacement) {
  std::string text;
  return FetchRecord(file, record, &text) ? MessageWithBlock(text, type, replacement) : 0;
}

int Kel_FRM::MessageFromFile(Kel_FILE* file, std::int16_t record, std::uint32_t type,
                             const Kel_BLC* replacement) {
  std::string text;
  return FetchRecordOf(file, record, &text) ? MessageWithBlock(text, type, replacement) : 0;
}

// Unlike MessageFromCatalogue, a null block is passed on as null and keeps the placeholders, while
// a block without text removes them.
int Kel_FRM::MessageWithBlock(const std::string& record, std::uint32_t type,
                              const Kel_BLC* replacement) {
  const std::string by = TextOf(replacement);
  return MessageFromText(record.c_str(), type, replacement ? by.c_str() : nullptr);
}

int Kel_FRM::MessageFromFileType(Kel_FILE* file, std::int16_t record, std::uint32_t type) {
  return MessageFromFile(file, record, type, nullptr);
}

int Kel_FRM::ShowMessage(const char* file, std::int16_t record, std::uint32_t type) {
  return MessageFromCatalogue(file, record, type, "");
}

int Kel_FRM::ShowError(const char* file, std::int16_t record) {
  return MessageFromCatalogue(file, record, MB_ICONERROR, "");
}

int Kel_FRM::ShowErrorWithText(const char* file, std::int16_t record, const char* text) {
  return MessageFromCatalogue(file, record, MB_ICONERROR, text);
}

int Kel_FRM::ShowErrorWithBlock(const char* file, std::int16_t record, const Kel_BLC* block) {
  return MessageFromCatalogueBlock(file, record, MB_ICONERROR, block);
}

int Kel_FRM::ShowErrorFromFile(Kel_FILE* file, std::int16_t record) {
  return MessageFromFile(file, record, MB_ICONERROR, nullptr);
}

// Packs two answers into one number: the low five bits are the record's offset from the base, and
// 32 asks for the error icon. The default, 32, is thus an error with the base record itself.
std::int16_t Kel_FRM::StatusClass(std::int16_t status) {
  switch (status) {
    case ST_NOT_HANDLED:
      return 3;
    case ST_OK:
    case ST_FOUND:
      return 1;
    case ST_NO_DATA:
      return 34;
    case ST_NOT_FOUND:
      return 35;
    case ST_REDRAW:
      return 4;
    case ST_NOT_MINE:
    case ST_EMPTY_NAME:
      return 37;
    case ST_MISSING:
      return 38;
    default:
      return 32;
  }
}

int Kel_FRM::ShowStatusMessageText(std::int16_t status, const char* file, std::int16_t base,
                                   const char* text) {
  const std::int16_t cls = StatusClass(status);
  // With a base of 20, ST_MISSING gives 38, so 38 & 31 = 6 selects record 26 and the 32 makes it
  // an error. ST_NOT_HANDLED and ST_NOT_FOUND share record 23, but only the second is an error.
  const auto record = static_cast<std::int16_t>(base + (cls & 31));
  if (cls & 32) {
    return ShowErrorWithText(file, record, text);
  }
  return MessageFromCatalogue(file, record, MB_ICONINFORMATION, text);
}

int Kel_FRM::ShowStatusMessage(std::int16_t status, const char* file, std::int16_t base,
                               const Kel_BLC* block) {
  const std::string text = TextOf(block, 255);
  return ShowStatusMessageText(status, file, base, block ? text.c_str() : nullptr);
}

// Takes the innermost window that exists, from the body through the main pane to the main window,
// so a box can also be shown before any page is open.
HWND Kel_FRM::OwnerWindow() {
  if (Kel_WP_CL* body = m_mainPane.Body()) {
    if (body->Hwnd()) {
      return body->Hwnd();
    }
  }
  if (m_mainPane.Hwnd()) {
    return m_mainPane.Hwnd();
  }
  return m_mainWindow;
}

// A running page gets its keys through its own wait, so nothing is done here during one or outside
// the home state.
void Kel_FRM::OnMainCommand(std::int16_t code, bool pageRunning) {
  if (pageRunning || !InHomeState()) {
    return;
  }
  switch (code) {
    case KEY_F1:
    case KEY_BUTTON_BASE + 1:
      // A help file name under four characters counts as not set, and the general context help
      // opens instead.
      if (g_Cfg.HelpFile().Length() >= 4) {
        g_App.Help().ShowReference(g_Cfg.HelpFile().Text());
      } else {
        g_App.ShowContextHelp();
      }
      break;
    case KEY_F2:
    case KEY_BUTTON_BASE + 2:
      g_Cfg.PostStartCommand();
      break;

    default:
      break;
  }
}
