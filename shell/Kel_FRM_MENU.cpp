// Menu files: the home table read at start-up, with its menu bar, start command, home page,
// titles, help file and the command entries of its items. Records start at line 10.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_FILE.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_FRM.h"

namespace {

// Reads a menu file record by record and turns it into start settings, a menu bar and command
// entries. Kel_ParseMenuLines fills a home structure and reports the menu items to a sink, which
// may be null, so it makes no Windows calls itself. ParseMenuFile feeds it the lines and a sink
// that builds Win32 menus, then copies the result into g_Cfg and the frame. LoadStartMenu picks
// the first file and ReloadThemeMenu replaces it later, from the name kept in
// g_Cfg.StartMenuFile().
constexpr std::size_t kFirstRecordLine = 10;
constexpr std::size_t kTextRoom = 81;

// A record line read as the menu reader reads it.
class RecordCursor {
 public:
  // The cursor keeps a reference to the line, not a copy, so the line must outlive it.
  explicit RecordCursor(const std::string& line) : m_line(line) {}

  // Skips to the next digit and reads the digits; a '-' right before them negates.
  std::int32_t Number() {
    // Whatever stands before the digits is passed over, so any non-digit separates numbers. On
    // "13,2,-5" three calls give 13, 2 and -5, and the position ends just behind the last digit.
    while (m_at < m_line.size() && !std::isdigit(static_cast<unsigned char>(m_line[m_at]))) {
      ++m_at;
    }
    // A line with no digit left gives 0, which the parser takes as the end of the records when it
    // reads the type.
    if (m_at >= m_line.size()) {
      return 0;
    }
    const bool negative = m_at > 0 && m_line[m_at - 1] == '-';
    std::int64_t value = 0;
    while (m_at < m_line.size() && std::isdigit(static_cast<unsigned char>(m_line[m_at]))) {
      // Digits stop counting once the value reaches the limit, which keeps the product within 64
      // bits. 99999999999 grows to 9999999999 and is then cut to 2147483647.
      if (value < 0x7FFFFFFF) {
        value = value * 10 + (m_line[m_at] - '0');
      }
      ++m_at;
    }
    if (value > 0x7FFFFFFF) {
      value = 0x7FFFFFFF;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
  }
  // Up to the next ';' (or the end); the position stays on the ';'.
  std::string Text() {
    const std::size_t end = m_line.find(';', m_at);
    const std::size_t stop = end == std::string::npos ? m_line.size() : end;
    std::string text = m_at < stop ? m_line.substr(m_at, stop - m_at) : std::string();
    m_at = stop;
    return text;
  }
  // Steps over the separator that Number and Text leave unread. Without it a second Text would
  // start on the ';' and come back empty.
  void SkipOne() {
    if (m_at < m_line.size()) {
      ++m_at;
    }
  }
  std::string Rest() {
    std::string rest = m_at < m_line.size() ? m_line.substr(m_at) : std::string();
    m_at = m_line.size();
    return rest;
  }

 private:
  const std::string& m_line;
  std::size_t m_at = 0;
};

std::string Room(std::string text) {
  if (text.size() > kTextRoom) {
    text.resize(kTextRoom);
  }
  return text;
}

// These types carry a page and an item that become a command id, so they alone go through the
// range check and the encoding.
bool IsCommandRecord(std::int32_t type) {
  return type == 13 || type == 14 || type == 16 || type == 17;
}

std::string Trimmed(const std::string& text) {
  const std::size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) {
    return {};
  }
  const std::size_t to = text.find_last_not_of(' ');
  return text.substr(from, to - from + 1);
}

// "sub\DEMO.XYZ" -> "DEMO": after the last folder separator, up to the first point.
std::string BaseName(const std::string& name) {
  // The folder is cut off first, so that a point in a folder name does not end the result early.
  const std::size_t slash = name.find_last_of("\\/");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  return base.substr(0, base.find('.'));
}

}  // namespace

// Each record starts with three numbers, and the type decides how the rest is read.
// "13,2,5,Open;HELP12" gives type 13, page 2, item 5, the caption "Open" and the reference
// "HELP12".
void Kel_ParseMenuLines(const std::vector<std::string>& lines, Kel_MENU_HOME* home,
                        Kel_MENU_SINK* sink) {
  for (std::size_t i = kFirstRecordLine - 1; i < lines.size(); ++i) {
    RecordCursor at(lines[i]);
    const std::int32_t type = at.Number();
    const std::int32_t a = at.Number();
    const std::int32_t b = at.Number();
    at.SkipOne();
    // A blank line also reads as type 0, so it ends the menu and the records below it are not
    // read.
    if (type == 0) {
      break;
    }
    if (IsCommandRecord(type) && (a < 1 || a > 127 || b < 0 || b > 127)) {
      // Out of range, the page and item would name another command.
      if (sink) {
        sink->Refused(static_cast<int>(i + 1));
      }
      continue;
    }
    // Only items name commands, and theirs are in range by now.
    const std::uint16_t id =
        IsCommandRecord(type)
            ? Kel_EncodeCommandId(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b))
            : 0;
    switch (type) {
      case 10: {
        home->flags = static_cast<std::uint16_t>(at.Number());
        home->homeTitle = Room(at.Text());
        at.SkipOne();
        home->helpFile = at.Text();
        home->startPage = static_cast<std::int16_t>(a);
        home->startItem = static_cast<std::int16_t>(b);
        break;
      }
      case 11:
        if (a == 1) {
          home->subtitle = Room(at.Rest());
          // The flag tells an empty subtitle from a file without a subtitle record; ParseMenuFile
          // changes the title block only when it is set.
          home->subtitleSet = true;
        } else if (a == 2) {
          const std::int32_t color = at.Number();
          at.SkipOne();
          home->startFile = Room(at.Rest());
          home->startRecord = static_cast<std::int16_t>(b);
          // A colour of 0 or below keeps the value that home already has.
          if (color > 0) {
            home->startColor = static_cast<std::int16_t>(color);
          }
        }
        break;
      case 12:
        if (sink) {
          sink->OpenDropDown(at.Text());
        }
        break;
      case 13:
      case 16: {
        const std::string caption = at.Text();
        at.SkipOne();
        const std::string reference = at.Text();
        if (sink) {
          sink->AddItem(MF_STRING, id, caption);
          // Type 16 gets its help entry whatever the reference holds; type 13 needs a reference of
          // at least six characters.
          if (type == 16 || reference.size() > 5) {
            sink->AddHelpEntry(id, reference, caption);
          }
        }
        break;
      }
      case 14:
        if (sink) {
          sink->AddItem(MF_GRAYED, id, at.Text());
        }
        break;
      case 15:
        if (sink) {
          sink->AddItem(MF_SEPARATOR, 0, at.Text());
        }
        break;
      case 17: {
        const auto form = static_cast<std::int16_t>(at.Number());
        const std::string caption = at.Text();
        at.SkipOne();
        const std::string file = at.Text();
        if (sink) {
          sink->AddItem(MF_STRING, id, caption);
          sink->AddCommandEntry(id, static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                                form, file);
        }
        break;
      }
      default:
        break;
    }
  }
  // Called after an early end too, because the last drop-down has no following one to close it.
  if (sink) {
    sink->Finish();
  }
}

// Takes what follows the closing quote of the program path: "C:\APP\X.EXE" in quotes, then SALES,
// gives "SALES". A line with no quote from the third character on gives an empty name.
std::string Kel_CommandLineMenuName(const char* commandLine) {
  if (!commandLine) {
    return {};
  }
  const std::string line = commandLine;
  // The scan starts at the third character, past an opening quote and its first letter.
  if (line.size() < 3) {
    return {};
  }
  const std::size_t quote = line.find('"', 2);
  if (quote == std::string::npos) {
    return {};
  }
  return Trimmed(line.substr(quote + 1));
}

namespace {

// Builds the menu bar with Win32 menus and hands the entries to the application.
class FrameMenuSink : public Kel_MENU_SINK {
 public:
  // The bar is made here but not destroyed by the sink; whoever takes it through Bar() has to keep
  // and destroy it.
  explicit FrameMenuSink(const std::string& path) : m_path(path), m_bar(CreateMenu()) {}

  // A drop-down joins the bar only when the next one opens or the reading finishes, so its caption
  // is held until then.
  void OpenDropDown(const std::string& caption) override {
    CloseDropDown();
    m_dropDown = CreateMenu();
    m_caption = caption;
  }
  void AddItem(UINT flags, std::uint16_t id, const std::string& caption) override {
    // Items before the first drop-down have nowhere to go.
    if (m_dropDown) {
      AppendMenuA(m_dropDown, flags, id, caption.c_str());
    }
  }
  void AddHelpEntry(std::uint16_t id, const std::string& reference,
                    const std::string& caption) override {
    g_App.AddHelpEntry(id, reference.c_str(), caption.c_str());
  }
  void AddCommandEntry(std::uint16_t id, std::int16_t page, std::int16_t item, std::int16_t form,
                       const std::string& file) override {
    g_App.AddCommandEntry(id, page, item, form, file.c_str());
  }
  void Refused(int line) override {
    const std::string where = m_path + ", " + std::to_string(line);
    g_Frame.ShowErrorWithText(kSysMessageFile, MSG_MENU_RECORD, where.c_str());
  }
  void Finish() override { CloseDropDown(); }

  HMENU Bar() const { return m_bar; }

 private:
  void CloseDropDown() {
    if (m_dropDown) {
      // Once attached, the drop-down belongs to the bar and is destroyed along with it, so the
      // sink lets go of the handle.
      AppendMenuA(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m_dropDown), m_caption.c_str());
      m_dropDown = nullptr;
    }
  }

  std::string m_path;
  HMENU m_bar;
  HMENU m_dropDown = nullptr;
  std::string m_caption;
};

}  // namespace

bool Kel_FRM::ParseMenuFile(Kel_FILE* file) {
  if (!file) {
    return false;
  }
  char path[kPathSize] = {};
  Kel_BLC_ASC text;
  std::vector<std::string> lines;
  bool read = g_Cfg.LocateTextFile(file) && text.LoadFile(file);
  if (read) {
    Kel_BLC_STR line(256);
    while (text.ReadLine(&line)) {
      lines.emplace_back(line.Text() ? line.Text() : "");
    }
    // Fewer than ten lines cannot hold a record and count as a failed read.
    read = lines.size() >= kFirstRecordLine;
  }
  file->FullPath(path, sizeof(path));
  if (!read) {
    ShowErrorWithText(kSysMessageFile, MSG_MENU_FILE, path);
    return false;
  }
  Kel_MENU_HOME home;
  // Cleared only after a good read, so that a failed one leaves the old entries in place, and
  // before the parsing, which adds the new ones.
  g_App.ClearEntries();
  FrameMenuSink sink(path);
  Kel_ParseMenuLines(lines, &home, &sink);

  g_Cfg.startFlags = home.flags;
  g_Cfg.startPage = static_cast<std::uint16_t>(home.startPage);
  g_Cfg.startItem = static_cast<std::uint16_t>(home.startItem);
  g_Cfg.HomeTitle().SetText(home.homeTitle.c_str());
  g_Cfg.HelpFile().SetText(home.helpFile.c_str());
  m_subtitle = home.subtitle;
  m_startFile = home.startFile;
  m_startRecord = home.startRecord;
  m_startColor = home.startColor;

  // The old bar goes once the new one has taken its place.
  HMENU old = m_mainMenu;
  m_mainMenu = sink.Bar();
  if (old) {
    // SetMenu does not destroy the bar it replaces, and a bar still on the window must not be
    // destroyed under it. When the window shows another menu, that one stays and the new bar is
    // only kept in m_mainMenu.
    if (m_mainWindow && GetMenu(m_mainWindow) == old) {
      SetMenu(m_mainWindow, m_mainMenu);
      m_currentMenu = m_mainMenu;
    }
    DestroyMenu(old);
  }
  if (home.subtitleSet) {
    SetTitleBlock(m_subtitle.c_str());
  }
  return true;
}

// Tries the name from the command line, then the stored home table, then the default, and parses
// the first one found. The last attempt needs no check here, since ParseMenuFile locates the file
// again and reports a failure.
bool Kel_FRM::LoadStartMenu(const char* defaultName, std::int16_t) {
  const char* fallback = defaultName ? defaultName : "HOME.TCL";
  Kel_FILE file;
  file.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  file.SetPath(fallback);

  const char* commandLine = GetCommandLineA();
  g_Cfg.CommandLine().SetText(commandLine ? commandLine : "");
  const std::string asked = Kel_CommandLineMenuName(commandLine);
  g_Cfg.StartMenuFile().SetText(asked.c_str());
  bool found = false;
  if (asked.size() > 1) {
    file.SetNameText(BaseName(asked).c_str());
    found = g_Cfg.LocateTextFile(&file);
  }
  if (!found) {
    const Kel_BLC_STR* kept = g_Cfg.Usr().Setting(Kel_CFG_USR::SET_HOME_TABLE);
    if (kept && kept->Text() && *kept->Text()) {
      file.SetPath(kept->Text());
      found = g_Cfg.LocateTextFile(&file);
    }
  }
  if (!found) {
    file.SetPath(fallback);
    g_Cfg.LocateTextFile(&file);
  }
  if (!ParseMenuFile(&file)) {
    return false;
  }
  char path[kPathSize] = {};
  file.FullPath(path, sizeof(path));
  // The name asked for gives way to the name of the file really loaded, which is what
  // ReloadThemeMenu will read.
  g_Cfg.StartMenuFile().SetText(BaseName(path).c_str());
  return true;
}

namespace {

constexpr const char* kThemeMenuDefault = "AUTO.TMU";

}  // namespace

// While a command is running the start command is only noted in m_startPending, so that it is not
// posted in the middle of that command.
void Kel_FRM::PostStartCommandAfterCommand() {
  if (m_inCommand) {
    m_startPending = true;
    return;
  }
  g_Cfg.PostStartCommand();
}

bool Kel_FRM::ReloadThemeMenu() {
  Kel_FILE file;
  file.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  file.SetPath(kThemeMenuDefault);
  const char* stored = g_Cfg.StartMenuFile().Text();
  const std::string name = Trimmed(stored ? stored : "");
  if (name.size() <= 1) {
    return false;
  }
  file.SetNameText(BaseName(name).c_str());
  // A topic without a menu file of its own keeps the menu in force, silently.
  if (!g_Cfg.LocateTextFile(&file)) {
    return false;
  }
  if (!ParseMenuFile(&file)) {
    return false;
  }
  // ParseMenuFile has just replaced the flags, so the new menu decides: flags of 3 post its start
  // command, flags of 1 do not.
  if ((g_Cfg.startFlags & 2) != 0) {
    PostStartCommandAfterCommand();
  }
  return true;
}

// The topic travels through StartMenuFile, because ReloadThemeMenu takes its name from there.
// Without a topic chosen, both the name and the menu stay.
void Kel_FRM::ChooseThemeMenu() {
  std::string topic;
  if (m_topics == nullptr || !m_topics->ChooseTopic(&topic)) {
    return;
  }
  g_Cfg.StartMenuFile().SetText(topic.c_str());
  ReloadThemeMenu();
}

void Kel_FRM::EditThemeList() {
  if (m_topics != nullptr) {
    m_topics->EditTopics();
  }
}
