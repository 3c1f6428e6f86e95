// The main frame: message boxes from records with their placeholders and limits, status
// classes, the menu-file reader on small fixtures, the layout and title, the home page and
// its fields by the home table's flags, and the home page as a picture.
#include "shell/Kel_FRM.h"

#include <cstdio>
#include <filesystem>

#include "base/Kel_Codes.h"
#include "base/Kel_KOPF.h"
#include "base/temp_folder.h"
#include "frame_fixture.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"

namespace {

// Message records shown as boxes: (record, replacement) -> (caption, text).
TEST(MessageRecords, CaptionTextPlaceholdersAndLineBreaks) {
  // The first ';' ends the caption and later ones become line breaks. #2 stands for the
  // replacement in the caption and #1 in the text, where the first #1 alone is filled. A null
  // replacement leaves the placeholders standing, while an empty one removes them.
  struct Case {
    const char* record;
    const char* replacement;
    const char* caption;
    const char* text;
  };
  // Both strings must outlive the table, which keeps pointers into them.
  const std::string longText(300, 'x');
  const std::string shownText = longText.substr(0, 254);
  const Case cases[] = {
      {"File;Cannot read #1;Try again", "A.TXT", "File", "Cannot read A.TXT\nTry again"},
      {"Box #2;#1", "R", "Box R", "R"},
      {"Box #2;#1", nullptr, "Box #2", "#1"},
      {"Box #2;#1 and #1", "", "Box ", " and #1"},
      {"Only a caption", "R", "Only a caption", ""},
      {";no caption", nullptr, "", "no caption"},
      // Cut to what the box holds, also after a long replacement.
      {"C;#1", longText.c_str(), "C", shownText.c_str()},
  };
  w32::test::Reset();
  Kel_FRM frame;
  for (const Case& c : cases) {
    // Empties the record of shown boxes, so the count of one below belongs to this case.
    w32::test::Reset();
    frame.MessageFromText(c.record, MB_ICONERROR, c.replacement);
    const auto boxes = w32::test::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.record;
    EXPECT_EQ(boxes[0].caption, c.caption) << c.record;
    EXPECT_EQ(boxes[0].text, c.text) << c.record;
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONERROR));
  }
  w32::test::Reset();
  // A null record shows nothing and returns 0. The check on box 0 below relies on this, as a box
  // shown here would come first in the list.
  EXPECT_EQ(frame.MessageFromText(nullptr, 0, "x"), 0);
  const std::string longCaption(120, 'c');
  frame.ShowBox(longCaption.c_str(), "t", 0);
  // The caption is cut to 80 characters, separately from the limit of 254 for the text.
  EXPECT_EQ(w32::test::ShownMessageBoxes().at(0).caption, longCaption.substr(0, 80));
}

TEST(MessageRecords, StatusClasses) {
  // Several statuses share a class: ST_OK and ST_FOUND give 1, ST_NOT_MINE and ST_EMPTY_NAME give
  // 37. A status of 0 falls into 32 together with ST_CONTINUE and ST_CANCELLED.
  struct Case {
    std::int16_t status;
    std::int16_t cls;
  };
  const Case cases[] = {
      {ST_NOT_HANDLED, 3}, {ST_OK, 1},        {ST_FOUND, 1},      {ST_NO_DATA, 34},
      {ST_NOT_FOUND, 35},  {ST_REDRAW, 4},    {ST_NOT_MINE, 37},  {ST_EMPTY_NAME, 37},
      {ST_MISSING, 38},    {ST_CONTINUE, 32}, {ST_CANCELLED, 32}, {0, 32},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Kel_FRM::StatusClass(c.status), c.cls) << c.status;
  }
}

class MessageTest : public FrameTest {};

TEST_F(MessageTest, RecordsOfTheCatalogueByOperation) {
  struct Case {
    const char* what;
    // The call is stored and made later, after the boxes of the case before have been cleared.
    std::function<int()> show;
    const char* caption;
    const char* text;
    UINT type;
  };
  // The lambdas hold the block and the file by reference, so both have to live as long as the
  // table.
  Kel_BLC_STR block("C:\\X\\HOME.TCL");
  Kel_FILE sys;
  sys.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  sys.SetPath("SYS.TSY");
  // The first entries read the same record 52 and differ in the placeholder. A given text fills
  // it, ShowError removes it and leaves the line break before it, and ShowErrorFromFile keeps "#1"
  // as it stands.
  const Case cases[] = {
      {"error with text", [] { return g_Frame.ShowErrorWithText("SYS.TSY", 52, "P"); }, "Menu file",
       "The menu file cannot be read:\nP", MB_ICONERROR},
      {"error removes the placeholder", [] { return g_Frame.ShowError("SYS.TSY", 52); },
       "Menu file", "The menu file cannot be read:\n", MB_ICONERROR},
      {"error from a file keeps it", [&] { return g_Frame.ShowErrorFromFile(&sys, 52); },
       "Menu file", "The menu file cannot be read:\n#1", MB_ICONERROR},
      {"block", [&] { return g_Frame.ShowErrorWithBlock("SYS.TSY", 52, &block); }, "Menu file",
       "The menu file cannot be read:\nC:\\X\\HOME.TCL", MB_ICONERROR},
      {"question", [] { return g_Frame.MessageFromCatalogue("SYS.TSY", 66, 0x34, "A.TXT"); },
       "Delete file?", "Delete the file A.TXT?", 0x34},
      {"status 213 from base 50",
       [] { return g_Frame.ShowStatusMessageText(ST_NOT_FOUND, "SYS.TSY", 50, "x"); }, "Menu",
       "There is no entry for this menu command.", MB_ICONERROR},
      {"status 211 from base 50",
       [] { return g_Frame.ShowStatusMessage(ST_OK, "SYS.TSY", 50, nullptr); }, "Menu",
       "The menu command could not be carried out.", MB_ICONINFORMATION},
  };
  for (const Case& c : cases) {
    w32::test::Reset();
    c.show();
    const auto boxes = w32::test::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].caption, c.caption) << c.what;
    EXPECT_EQ(boxes[0].text, c.text) << c.what;
    // For the two status messages the icon follows from the status: ST_NOT_FOUND gives the error
    // icon and ST_OK the information icon.
    EXPECT_EQ(boxes[0].type, c.type) << c.what;
  }
  w32::test::Reset();
  // A record number that is not in the file and a file that does not exist both end in a return of
  // 0 without a box.
  EXPECT_EQ(g_Frame.ShowError("SYS.TSY", 3000), 0);
  EXPECT_EQ(g_Frame.ShowError("NOSUCH.TSY", 1), 0);
  EXPECT_TRUE(w32::test::ShownMessageBoxes().empty());
}

TEST_F(MessageTest, BoxesBelongToTheCurrentPage) {
  w32::test::Reset();
  // With a window but no page yet, the main pane owns the box. Once the home page is shown, its
  // body does.
  ASSERT_TRUE(g_Frame.CreateMainWindow(nullptr, SW_SHOW));
  g_Frame.ShowBox("a", "b", 0);
  ASSERT_TRUE(LoadHome());
  ASSERT_TRUE(g_Frame.ShowHomePage());
  g_Frame.ShowBox("a", "b", 0);
  // There was no reset between the two calls, so both boxes are in the list in the order they were
  // shown.
  const auto boxes = w32::test::ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].owner, g_Frame.MainPane().Hwnd());
  EXPECT_EQ(boxes[1].owner, g_Frame.MainPane().Body()->Hwnd());
}

// The menu reader with a sink that writes down what it is told.
class Recorder : public Kel_MENU_SINK {
 public:
  // Each callback adds one line of text to the log, so a test can compare the whole sequence at
  // once, including the order of the calls.
  void OpenDropDown(const std::string& caption) override { log.push_back("menu " + caption); }
  void AddItem(UINT flags, std::uint16_t id, const std::string& caption) override {
    // The buffer takes only the formatted numbers. The caption is appended to the string
    // afterwards, so its length does not matter here.
    char text[64];
    // Flags are written in hex without padding and the id with four hex digits, as in "item 1 4582
    // Later".
    std::snprintf(text, sizeof text, "item %x %04x ", flags, id);
    log.push_back(text + caption);
  }
  void AddHelpEntry(std::uint16_t id, const std::string& reference, const std::string&) override {
    char text[32];
    std::snprintf(text, sizeof text, "help %04x ", id);
    log.push_back(text + reference);
  }
  // The two unnamed numbers are not logged. The tests compare the id, the form number and the
  // file.
  void AddCommandEntry(std::uint16_t id, std::int16_t, std::int16_t, std::int16_t form,
                       const std::string& file) override {
    char text[48];
    std::snprintf(text, sizeof text, "list %04x %d ", id, form);
    log.push_back(text + file);
  }
  // The line is counted from 1 over the whole file, header lines included.
  void Refused(int line) override { log.push_back("refused " + std::to_string(line)); }
  void Finish() override { log.push_back("end"); }
  std::vector<std::string> log;
};

std::vector<std::string> WithHeader(std::vector<std::string> records) {
  std::vector<std::string> lines(9, "header");
  lines.insert(lines.end(), records.begin(), records.end());
  return lines;
}

TEST(MenuRecords, WhatEachRecordBuilds) {
  struct Case {
    const char* what;
    std::vector<std::string> records;
    std::vector<std::string> log;
  };
  // An id is 0x4000 + page * 128 + item. Page 11, item 1 gives 0x4000 + 0x580 + 1 = 0x4581, and
  // page 101, item 1 gives 0x7281. Page and item have seven bits each, which is why numbers above
  // 127 are refused. Item flag 1 greys an entry and 800 is a separator.
  const Case cases[] = {
      {"drop-down with items",
       {"12;0;0;&Info", "13;11;1;Show;INFO.HTM#START", "14;11;2;Later", "15;0;0;", "13;10;0;E&xit;",
        "0"},
       {"menu &Info", "item 0 4581 Show", "help 4581 INFO.HTM#START", "item 1 4582 Later",
        "item 800 0000 ", "item 0 4500 E&xit", "end"}},
      {"a reference of five characters gives no help entry; record 16 always does",
       {"12;0;0;M", "13;11;1;A;A.HTM", "16;11;2;B;B", "0"},
       {"menu M", "item 0 4581 A", "item 0 4582 B", "help 4582 B", "end"}},
      {"checklist entry",
       {"12;0;0;M", "17;101;1;10Check;CHECK.TSY", "0"},
       {"menu M", "item 0 7281 Check", "list 7281 10 CHECK.TSY", "end"}},
      {"a text right after a number starts at once",
       {"12;0;0;M", "17;101;1;10;Check;CHECK.TSY", "0"},
       {"menu M", "item 0 7281 ", "list 7281 10 Check", "end"}},
      {"pages outside 1..127 and items outside 0..127 are refused",
       {"12;0;0;M", "13;11;130;A;", "13;128;0;B;", "13;0;5;C;", "17;-1;2;5X;F", "14;11;1;D", "0"},
       {"menu M", "refused 11", "refused 12", "refused 13", "refused 14", "item 1 4581 D", "end"}},
      {"an empty line ends the records", {"12;0;0;M", "", "13;11;1;A;"}, {"menu M", "end"}},
      {"unknown types are skipped",
       {"12;0;0;M", "5;1;1;x", "18;11;1;y", "13;11;1;A;", "0"},
       {"menu M", "item 0 4581 A", "end"}},
  };
  for (const Case& c : cases) {
    Recorder sink;
    // Each case gets fresh values, so nothing carries over from the records before.
    Kel_MENU_HOME home;
    Kel_ParseMenuLines(WithHeader(c.records), &home, &sink);
    // The complete logs are compared, so an extra call or a changed order fails as well as a
    // missing one.
    EXPECT_EQ(sink.log, c.log) << c.what;
  }
}

TEST(MenuRecords, HomeValues) {
  struct Case {
    std::string record;
    std::uint16_t flags;
    std::int16_t page, item;
    const char* title;
    const char* help;
  };
  // The title follows the flag number directly, as in "4Demo station". With "4;Title" the text
  // ends at once, so the title is empty and "Title" moves up to be the help file.
  const Case cases[] = {
      {"10;11;1;4Demo station;F1.HTM", 4, 11, 1, "Demo station", "F1.HTM"},
      // A ';' right after the flag word leaves the title empty; the help file is the next text.
      {"10;11;1;4;Title;F1.HTM", 4, 11, 1, "", "Title"},
      {"10;12;3;0", 0, 12, 3, "", ""},
  };
  for (const Case& c : cases) {
    Kel_MENU_HOME home;
    // The reader accepts a null sink when just the home values are wanted.
    Kel_ParseMenuLines(WithHeader({c.record, "0"}), &home, nullptr);
    EXPECT_EQ(home.flags, c.flags) << c.record;
    EXPECT_EQ(home.startPage, c.page) << c.record;
    EXPECT_EQ(home.startItem, c.item) << c.record;
    EXPECT_EQ(home.homeTitle, c.title) << c.record;
    EXPECT_EQ(home.helpFile, c.help) << c.record;
  }
  // One object is used for two readings. The first gives colour 0 and keeps the 20 it began with,
  // the second gives 5 and replaces it.
  Kel_MENU_HOME home;
  Kel_ParseMenuLines(WithHeader({"11;1;0;Sub title", "11;2;120;0;OTHER.TSY", "0"}), &home, nullptr);
  EXPECT_EQ(home.subtitle, "Sub title");
  EXPECT_EQ(home.startFile, "OTHER.TSY");
  EXPECT_EQ(home.startRecord, 120);
  EXPECT_EQ(home.startColor, 20);  // 0 keeps the colour
  Kel_ParseMenuLines(WithHeader({"11;2;98;5;SYS.TSY", "0"}), &home, nullptr);
  EXPECT_EQ(home.startColor, 5);
}

TEST(MenuRecords, NameOnTheCommandLine) {
  struct Case {
    const char* line;
    const char* name;
  };
  // The name is what follows the quoted program path, without the blanks around it. A folder and
  // an extension are kept. Without a name, or with quotes that do not close, the result is empty.
  const Case cases[] = {
      {"\"C:\\x\\prog.exe\" DEMO", "DEMO"},
      {"\"C:\\x\\prog.exe\"   sub\\DEMO.XYZ  ", "sub\\DEMO.XYZ"},
      {"\"C:\\x\\prog.exe\"", ""},
      {"\"C:\\x\\prog.exe\" D", "D"},
      {"prog.exe", ""},
      {"\"", ""},
      {"", ""},
      {"\"\"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Kel_CommandLineMenuName(c.line), c.name) << c.line;
  }
  EXPECT_EQ(Kel_CommandLineMenuName(nullptr), "");
}

TEST(MenuRecords, TheInstallationsMenuFilesHoldNoRefusedRecord) {
  // The home table, its theme menu read again after a change of language, and the theme
  // menu of the topic AUTO, which starts the automatic test when it has been read.
  const struct {
    const char* file;
    int menus;
    std::uint16_t flags;
  } kFiles[] = {{"HOME.TCL", 6, 4}, {"HOME.TMU", 6, 4}, {"AUTO.TMU", 4, 6}};
  for (const char* lang : {"DE", "EN"}) {
    for (const auto& f : kFiles) {
      // The trace names language and file, as the same checks run for six files.
      SCOPED_TRACE(std::string(lang) + " " + f.file);
      const std::string path = std::string(SERANTO_INSTALL_DIR) + "/TXT/" + lang + "/" + f.file;
      const std::string bytes = TempFolder::ReadBytes(path);
      std::vector<std::string> lines;
      std::size_t at = 0;
      while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
      }
      Recorder sink;
      Kel_MENU_HOME home;
      Kel_ParseMenuLines(lines, &home, &sink);
      int menus = 0;
      for (const std::string& l : sink.log) {
        // A search from the end limited to position 0 tests for a prefix, so a caption that
        // contains the word elsewhere does not count.
        EXPECT_EQ(l.rfind("refused", 0), std::string::npos) << l;
        menus += l.rfind("menu ", 0) == 0 ? 1 : 0;
      }
      EXPECT_EQ(menus, f.menus);
      EXPECT_EQ(home.flags, f.flags);
    }
  }
}

class MenuFileTest : public FrameTest {};

TEST_F(MenuFileTest, AMenuFileThatCannotBeReadShowsMessage52WithItsPath) {
  TempFolder tmp;
  // Nine lines are just the header without any record, and such a file counts as unreadable, like
  // one that does not exist.
  TempFolder::WriteBytes(tmp / "SHORT.TCL", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
  ASSERT_TRUE(LoadHome());
  // The handle of a bar that was built successfully, to be compared after each failed reading.
  HMENU before = g_Frame.MainMenu();
  for (const std::string& name : {tmp.Win("SHORT.TCL"), std::string("NOSUCH.TCL")}) {
    w32::test::Reset();
    ASSERT_TRUE(g_Frame.CreateMainWindow(nullptr, SW_SHOW));
    Kel_FILE file;
    file.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
    file.SetPath(name.c_str());
    EXPECT_FALSE(g_Frame.ParseMenuFile(&file));
    const auto boxes = w32::test::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Menu file");
    // The text is searched for the bare file name. For a name without a backslash find_last_of
    // gives npos, and npos + 1 wraps to 0, so the whole name is used.
    EXPECT_NE(boxes[0].text.find(name.substr(name.find_last_of('\\') + 1)), std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(g_Frame.MainMenu(), before);  // the menu in force stays
  }
}

TEST_F(MenuFileTest, ARefusedRecordIsNamedByItsLine) {
  TempFolder tmp;
  std::string bytes;
  for (int i = 1; i <= 9; ++i) {
    bytes += "h\r\n";
  }
  bytes += "12;0;0;M\r\n13;11;200;Bad;\r\n13;11;1;Good;\r\n0\r\n";
  TempFolder::WriteBytes(tmp / "BAD.TCL", bytes);
  Kel_FILE file;
  file.Init(FILE_MODE_ASK, FILE_FLAG_KEEP_EXT);
  file.SetPath(tmp.Win("BAD.TCL").c_str());
  // One refused record does not fail the file. It is reported and the records after it are still
  // built.
  EXPECT_TRUE(g_Frame.ParseMenuFile(&file));
  const auto boxes = w32::test::ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("BAD.TCL, 11"), std::string::npos) << boxes[0].text;
  // GetMenuState returns -1 for an item the menu does not have, so this value separates missing
  // entries from present ones.
  const UINT none = static_cast<UINT>(-1);
  EXPECT_NE(GetMenuState(g_Frame.MainMenu(), 0x4581, MF_BYCOMMAND), none);
  EXPECT_EQ(GetMenuState(g_Frame.MainMenu(), Kel_EncodeCommandId(11, 200), MF_BYCOMMAND), none);
}

TEST_F(MenuFileTest, TheHomeTableBuildsTheMenuBarAndItsEntries) {
  ASSERT_TRUE(LoadHome());
  HMENU bar = g_Frame.MainMenu();
  ASSERT_NE(bar, nullptr);
  const UINT none = static_cast<UINT>(-1);
  // The ids given as numbers follow the same rule as the encoded ones: 0x4500 is page 10, item 0,
  // 0x4601 is page 12, item 1, and 0x7201 is page 100, item 1.
  for (std::uint16_t id :
       {Kel_EncodeCommandId(11, 2), Kel_EncodeCommandId(11, 12), Kel_EncodeCommandId(51, 28),
        Kel_EncodeCommandId(43, 25), std::uint16_t{0x4500}, std::uint16_t{0x4601},
        std::uint16_t{0x7201}, std::uint16_t{0x7202}}) {
    EXPECT_NE(GetMenuState(bar, id, MF_BYCOMMAND), none) << std::hex << id;
  }
  EXPECT_EQ(g_Cfg.startFlags, 4);
  EXPECT_EQ(g_Cfg.startPage, 11);
  EXPECT_EQ(g_Cfg.startItem, 1);
  EXPECT_STREQ(g_Cfg.HomeTitle().Text(), "Test station Z81");
  EXPECT_STREQ(g_Cfg.HelpFile().Text(), "F1.HTM");
  EXPECT_EQ(g_Frame.Subtitle(), "Main menu");
  ASSERT_NE(g_App.FindEntry(0x7201), nullptr);
  // The entry keeps the reference from the menu record as its name.
  EXPECT_EQ(g_App.FindEntry(0x7201)->name, "MANUAL.HTM#START");
  // Reading it again replaces the bar (the old one is released) and the entries.
  ASSERT_TRUE(LoadHome());
  EXPECT_NE(g_Frame.MainMenu(), bar);
  // The old handle is no longer a menu, so the query fails even for an item the bar used to have.
  EXPECT_EQ(GetMenuState(bar, 0x4581, MF_BYCOMMAND), none);
}

class FrameWindowClasses : public FrameTest {};

// A window of the document class hands its messages to the report writer: its creation
// clears the writer's screen output, and F3 switches it.
TEST_F(FrameWindowClasses, TheDocumentClassGoesToTheReportWriter) {
  // The global writer is shared with other tests, so its state is remembered here and restored at
  // the end.
  const bool before = g_Doku.ScreenOutput();
  if (!before) {
    // Switched on first, otherwise the creation of the window would have nothing to clear and the
    // check would prove nothing.
    g_Doku.ToggleScreen();
  }
  HWND doku = CreateWindowExA(0, "KORVAT_DOKU_WIN", "", WS_CHILD, 0, 0, 100, 100,
                              g_Frame.MainWindow(), nullptr, nullptr, nullptr);
  ASSERT_NE(doku, nullptr);
  EXPECT_FALSE(g_Doku.ScreenOutput());
  // Button number 3 is the command form of F3.
  SendMessageA(doku, WMU_COMMAND, KEY_BUTTON_BASE + 3, 0);
  EXPECT_TRUE(g_Doku.ScreenOutput());
  DestroyWindow(doku);
  if (g_Doku.ScreenOutput() != before) {
    g_Doku.ToggleScreen();
  }
}

class LayoutTest : public FrameTest {};

TEST_F(LayoutTest, StatusLineAndMinimumSize) {
  HWND main = g_Frame.MainWindow();
  EXPECT_TRUE(IsZoomed(main));
  RECT client{};
  GetClientRect(main, &client);
  RECT pane{};
  GetWindowRect(g_Frame.MainPane().Hwnd(), &pane);
  // Without status fields the main pane has the full height of the client area.
  EXPECT_EQ(pane.bottom - pane.top, client.bottom);
  g_Frame.DefineCommandStatusFields();
  GetWindowRect(g_Frame.MainPane().Hwnd(), &pane);
  // The status line takes 22 pixels from the pane, which gives way instead of being covered.
  EXPECT_EQ(pane.bottom - pane.top, client.bottom - 22);
  RECT status{};
  GetWindowRect(g_Frame.StatusPane()->Hwnd(), &status);
  EXPECT_EQ(status.bottom - status.top, 22);

  // The window starts maximised, so it is restored before a size of its own can be tried.
  ShowWindow(main, SW_RESTORE);
  MoveWindow(main, 40, 30, 250, 150, TRUE);
  RECT outer{};
  GetWindowRect(main, &outer);
  EXPECT_EQ(outer.left, 40);
  EXPECT_EQ(outer.top, 30);
  // 250 by 150 is below the minimum, so the window grows to 300 by 200 while its upper left corner
  // stays where it was asked for.
  EXPECT_EQ(outer.right - outer.left, 300);
  EXPECT_EQ(outer.bottom - outer.top, 200);
  // A minimised window is left as it is.
  ShowWindow(main, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(main));
  ShowWindow(main, SW_RESTORE);
  GetWindowRect(main, &outer);
  EXPECT_EQ(outer.right - outer.left, 300);
  EXPECT_EQ(outer.bottom - outer.top, 200);
}

TEST_F(LayoutTest, Title) {
  Kel_BLC_STR heading("VC11");
  g_Frame.SetHeading(&heading);
  ASSERT_TRUE(LoadHome());
  g_Frame.ResetTitle();
  // The title is the heading, " - " and the subtitle that the home table supplies, so the table
  // has to be loaded first.
  EXPECT_EQ(w32::test::WindowText(g_Frame.MainWindow()), "VC11 - Main menu");
  g_Frame.AppendToTitle("Page");
  // The addition goes behind the title in force, separated by a colon and two blanks.
  EXPECT_EQ(g_Frame.TitleText(), "VC11 - Main menu:  Page");
  const std::string longTitle(100, 't');
  g_Frame.SetTitleBlock(longTitle.c_str());
  // A long title is cut to 81 characters.
  EXPECT_EQ(w32::test::WindowText(g_Frame.MainWindow()), longTitle.substr(0, 81));
  // The frame is global, while the heading belongs to this test. It is taken back so that later
  // tests begin without one.
  g_Frame.SetHeading(nullptr);
}

class HomePageTest : public FrameTest {};

TEST_F(HomePageTest, TheFlagWordShowsOrHidesTheTitle) {
  Kel_KOPF header;
  // The lines are allocated before SetLine fills them.
  ASSERT_TRUE(header.AllocLines());
  Kel_BLC_STR one("Station one");
  Kel_BLC_STR two("Module two");
  header.SetLine(&one, 1);
  header.SetLine(&two, 2);
  g_Frame.SetHeaderBlock(&header);
  ASSERT_TRUE(LoadHome());
  for (std::uint16_t flags : {4, 0}) {
    // Set after the table was loaded, since loading stores the table's own flag word of 4.
    g_Cfg.startFlags = flags;
    ASSERT_TRUE(g_Frame.ShowHomePage());
    Kel_MSK* form = g_Frame.HomeForm();
    ASSERT_NE(form, nullptr);
    // The cast gives null for a field of another class as well as for a missing one, so the
    // assertions below cover both.
    auto* title = dynamic_cast<Kel_BOX0*>(form->FindByNumber(2));
    auto* hint = dynamic_cast<Kel_BOX0*>(form->FindByNumber(22));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(hint, nullptr);
    const bool shown = flags & 4;
    // Bit 0x80 of the type word hides a field, so it must be clear exactly when the title is
    // shown.
    EXPECT_EQ((title->Format().typeWord & 0x80) == 0, shown) << flags;
    EXPECT_EQ((hint->Format().typeWord & 0x80) == 0, shown) << flags;
    // The key bar carries the title too, and it is not there at all when bit 4 is off.
    EXPECT_EQ(g_Frame.MainPane().KeyBar() != nullptr, shown) << flags;
    if (shown) {
      EXPECT_STREQ(title->Format().label->Text(), "Test station Z81");
      EXPECT_EQ(g_Frame.MainPane().KeyBar()->BarText(), "Test station Z81");
    }
    auto* unit10 = dynamic_cast<Kel_BOX0*>(form->FindByNumber(10));
    auto* unit11 = dynamic_cast<Kel_BOX0*>(form->FindByNumber(11));
    ASSERT_NE(unit10, nullptr);
    ASSERT_NE(unit11, nullptr);
    EXPECT_STREQ(unit10->Format().unit->Text(), "Station one");
    EXPECT_STREQ(unit11->Format().unit->Text(), "Module two");
    EXPECT_TRUE(g_Frame.InHomeState());
  }
  // The header is a local object and the frame outlives it, so the frame must let go of it before
  // the test ends.
  g_Frame.SetHeaderBlock(nullptr);
}

TEST_F(HomePageTest, F1AndF2OnTheHomePage) {
  ASSERT_TRUE(LoadHome());
  ASSERT_TRUE(g_Frame.ShowHomePage());
  w32::test::RunUntilIdle();
  // The key is only posted. It takes effect when the message loop runs, so each post is followed
  // by RunUntilIdle.
  PostMessageA(g_Frame.MainPane().Body()->Hwnd(), WM_KEYDOWN, VK_F1, 0);
  w32::test::RunUntilIdle();
  EXPECT_EQ(m_help.shown, (std::vector<std::string>{"F1.HTM"}));
  // F2 runs the start command, page 11 item 1.
  ScriptedPage* page = AddPage(11);
  PostMessageA(g_Frame.MainPane().Body()->Hwnd(), WM_KEYDOWN, VK_F2, 0);
  w32::test::RunUntilIdle();
  EXPECT_EQ(page->items, (std::vector<std::int16_t>{1}));
  EXPECT_TRUE(g_Frame.InHomeState());
  // With a flag word of 0 the home table has no start command.
  g_Cfg.startFlags = 0;
  EXPECT_FALSE(g_Cfg.PostStartCommand());
  PostMessageA(g_Frame.MainPane().Body()->Hwnd(), WM_KEYDOWN, VK_F2, 0);
  w32::test::RunUntilIdle();
  // The count is still the one from the first F2, so the second press reached no page.
  EXPECT_EQ(page->items.size(), 1u);
}

TEST_F(HomePageTest, ClicksOnTheHomeFieldsRunTheirActions) {
  ASSERT_TRUE(LoadHome());
  ASSERT_TRUE(g_Frame.ShowHomePage());
  w32::test::RunUntilIdle();
  Kel_WP_CL* body = g_Frame.MainPane().Body();
  struct Case {
    int row;  // of the field's text, from column 4
    std::vector<std::string> help;
  };
  const Case cases[] = {
      {11, {"MANUAL.HTM#START"}},   // field 10
      {17, {"SERANTO.HTM#START"}},  // field 41
      {15, {}},                     // no field
  };
  for (const Case& c : cases) {
    // The list of shown help is cleared, so row 15 can prove that a click beside the fields opens
    // nothing.
    m_help.shown.clear();
    // Five cells and two pixels in lies in column 6, inside a text that starts at column 4. Rows
    // count from 1, so the vertical middle of row 11 is ten and a half line heights down.
    const int x = 5 * body->Surface().CellWidth() + 2;
    const int y = (c.row - 1) * body->Surface().LineHeight() + body->Surface().LineHeight() / 2;
    w32::test::Click(body->Hwnd(), x, y);
    w32::test::RunUntilIdle();
    EXPECT_EQ(m_help.shown, c.help) << "row " << c.row;
  }
}

// The home page as the user sees it, in both languages: the fields stand where the start
// page puts them, in their colours.
class HomePicture : public FrameTest, public ::testing::WithParamInterface<int> {
 protected:
  // The test parameter becomes the language of the frame, so each run builds the page with the
  // texts of one language.
  int Language() const override { return GetParam(); }
};

TEST_P(HomePicture, TheFieldsAreDrawnWhereTheStartPagePutsThem) {
  Kel_KOPF header;
  ASSERT_TRUE(header.AllocLines());
  Kel_BLC_STR one("Demo station");
  Kel_BLC_STR two("two-nest power module");
  header.SetLine(&one, 1);
  header.SetLine(&two, 2);
  g_Frame.SetHeaderBlock(&header);
  ASSERT_TRUE(LoadHome());
  ASSERT_TRUE(g_Frame.ShowHomePage());
  w32::test::RunUntilIdle();
  HWND body = g_Frame.MainPane().Body()->Hwnd();
  const std::string png = (std::filesystem::temp_directory_path() /
                           ("seranto-home-" + std::to_string(GetParam()) + ".png"))
                              .string();
  // The picture is kept in the temporary folder under a name for each language. The failure
  // messages below give its path, so a wrong row can be looked at.
  ASSERT_TRUE(w32::test::DumpWindowPng(g_Frame.MainWindow(), png.c_str()));
  Kel_DC_BILD& surface = g_Frame.MainPane().Body()->Surface();
  const COLORREF background = surface.PaletteColor(20);
  // A COLORREF holds red in its lowest byte, while PixelAt gives red in the highest of the three.
  // The bytes are swapped before the two are compared: 0x0000FF becomes 0xFF0000.
  const DWORD rgb =
      (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
  // Rows of the home fields hold text pixels; a row between them only the background.
  auto rowHasText = [&](int row) {
    // Three cells in is the start of column 4, where the texts of the fields begin.
    const int x = 3 * surface.CellWidth();
    const int y = (row - 1) * surface.LineHeight();
    // Every second pixel in both directions is sampled over a width of 160, and one pixel that
    // differs from the background is enough.
    for (int dy = 2; dy < surface.LineHeight(); dy += 2) {
      for (int dx = 0; dx < 160; dx += 2) {
        if (w32::test::PixelAt(body, x + dx, y + dy) != rgb) {
          return true;
        }
      }
    }
    return false;
  };
  // A point well away from the fields shows that the background is really drawn in palette colour
  // 20.
  EXPECT_EQ(w32::test::PixelAt(body, 600, 500), rgb);
  for (int row : {8, 11, 13, 17}) {
    EXPECT_TRUE(rowHasText(row)) << "row " << row << " in " << png;
  }
  // Rows without a field must be bare, which catches fields that slip down or run over into the
  // next row.
  for (int row : {10, 15, 20}) {
    EXPECT_FALSE(rowHasText(row)) << "row " << row << " in " << png;
  }
  g_Frame.SetHeaderBlock(nullptr);
}

// Runs the picture test once for each of the two languages.
INSTANTIATE_TEST_SUITE_P(Languages, HomePicture, ::testing::Values(0, 1));

}  // namespace
