// The help viewer: pages read into text boxes, places and their history, the demo pages, a
// missing page, PDF documents handed to their program, and a page printed.
#include "shell/Kel_HLP.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Kel_HELP.h"
#include "base/temp_folder.h"
#include "pdf_text.h"
#include "shell/Kel_DOKU.h"
#include "model/Kel_BOX.h"
#include "shell/Kel_WP_DOKU.h"
#include "shell/Kel_WP_SUB.h"
#include "shell/frame_fixture.h"
#include "w32/user_test.h"

namespace {

// "text@column,row/font" plus ">label" for links and "#label" for anchors.
std::vector<std::string> PageBoxes(Kel_MSK& page) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < page.Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX0*>(page.Peek(i));
    const Kel_MASKE& f = box->Format();
    const Kel_BLC_STR* unit = f.unit;
    std::ostringstream s;
    s << (unit && unit->Text() ? unit->Text() : "") << '@' << f.column << ',' << f.row << '/'
      << f.font;
    const char* label = f.label && f.label->Text() ? f.label->Text() : "";
    if (f.graphicKind == Kel_HLP::kLinkKind) {
      s << '>' << label;
    } else if (f.graphicKind == Kel_HLP::kAnchorKind) {
      s << '#' << label;
    }
    out.push_back(s.str());
  }
  return out;
}

std::vector<std::string> Parse(const std::string& html) {
  Kel_HLP viewer;
  viewer.ParseHtml(reinterpret_cast<const unsigned char*>(html.data()), html.size());
  return PageBoxes(viewer.Page());
}

using List = std::vector<std::string>;

TEST(HelpPageReader, TurnsAPageIntoTextBoxes) {
  const struct {
    const char* html;
    List boxes;
  } cases[] = {
      {"plain\n", {"plain@2,1/0"}},
      {"one\ntwo\n", {"one@2,1/0", "two@2,2/0"}},
      // Text after the last line break or tag is shown too.
      {"end", {"end@2,1/0"}},
      {"a<B>b</B>c\n", {"a@2,1/0", "b@3,1/0", "c@4,1/0"}},
      {"x<A HREF=\"P.HTM#T\">go</A>y\n", {"x@2,1/0", "go@3,1/3>P.HTM#T", "y@5,1/0"}},
      {"<a name=\"Top\">here</a>\n", {"here@2,1/0#Top"}},
      // An empty anchor leaves no box.
      {"<A NAME=\"E\"></A>\n", {}},
      // A link over a line break: the rest is a link with no reference.
      {"<A HREF=\"P.HTM\">one\ntwo</A>\n", {"one@2,1/3>P.HTM", "two@2,2/3>"}},
      // A tag broken over two lines: its first part is text.
      {"<A HR\nEF>x\n", {"A HR@2,1/0", "x@2,2/0"}},
      {"lost>kept\n", {"kept@2,1/0"}},
      {"a&gt;b&LT;c\n", {"a>b<c@2,1/0"}},
      {"x&amp;\n", {"x   amp;@2,1/0"}},
      {"a\tb\n", {"a   b@2,1/0"}},
      {"a\r\nb\n", {"a@2,1/0", "b@2,2/0"}},
      // A heading met on row 2: its title on row 3 in font 4, the next text on row 7.
      {"x\n<H1>Title</H1>next\n", {"x@2,1/0", "Title@2,3/4", "next@2,7/0"}},
      {"<H2>T</H2>n\n", {"T@2,2/6", "n@2,4/0"}},
      {"<H3>T</H3>n\n", {"T@2,2/8", "n@2,3/0"}},
      {"<H5>T</H5>n\n", {"T@2,2/1", "n@2,3/0"}},
      // Font 4 is four cells wide.
      {"<H1>ab<B>c\n", {"ab@2,2/4", "c@10,2/4"}},
      {"<HR>x\n",
       {"------------------------------------------------------------@2,1/0", "x@2,2/0"}},
      {"a<BR>b\n", {"a@2,1/0", "b@2,2/0"}},
      {"<HEAD><TITLE>t</TITLE>\n</HEAD>body\n", {"body@2,1/0"}},
      {"\xC3\xA4\xC3\x84\xC3\x9F\n", {"\xE4\xC4\xDF@2,1/0"}},
      {"\xC3\xA9\n", {"\xC3\xA9@2,1/0"}},
      // Lookaheads at the very end of the text.
      {"a&g", {"a   g@2,1/0"}},
      {"a&", {"a   @2,1/0"}},
      {"a\xC3", {"a\xC3@2,1/0"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Parse(c.html), c.boxes) << c.html;
  }
}

TEST(HelpPageReader, KnowsItsTags) {
  const struct {
    const char* tag;
    std::int16_t code;
  } cases[] = {
      {"A NAME=\"x\"", 2}, {"a", 2},         {"AB", 2},     {"A HREF=\"y\"", 4},
      {"/A", 3},           {"/ANYTHING", 3}, {"ABC", 0},    {"BR", 13},
      {"/br", 13},         {"HTML", 22},     {"/HTML", 23}, {"HEAD", 24},
      {"/HEAD", 25},       {"HR", 26},       {"/HR", 27},   {"H1", 32},
      {"/H1", 33},         {"h4", 38},       {"H7", 44},    {"/H7", 45},
      {"H8", 0},           {"P", 0},         {"", 0},       {"/", 0},
  };
  for (const auto& c : cases) {
    const std::string tag = c.tag;
    EXPECT_EQ(Kel_HLP::ParseTag(reinterpret_cast<const unsigned char*>(tag.data()), tag.size()),
              c.code)
        << tag;
  }
}

class HelpViewerTest : public FrameTest {
 protected:
  void TearDown() override {
    m_viewer.reset();
    FrameTest::TearDown();
  }
  // The history as "file#anchor:scroll", the selected row marked with '*'.
  std::vector<std::string> History() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < m_viewer->History().size(); ++i) {
      const Kel_HLP_PLACE& p = m_viewer->History()[i];
      out.push_back((static_cast<std::int32_t>(i) == m_viewer->HistorySelected() ? "*" : "") +
                    p.file + "#" + p.anchor + ":" + std::to_string(p.scroll));
    }
    return out;
  }
  // The row of the anchor box of that name on the page.
  std::int32_t AnchorRow(const char* name) {
    for (std::int32_t i = 0; i < m_viewer->Page().Count(); ++i) {
      auto* box = dynamic_cast<Kel_BOX0*>(m_viewer->Page().Peek(i));
      if (box->Format().graphicKind == Kel_HLP::kAnchorKind && box->Format().label &&
          std::string(box->Format().label->Text()) == name) {
        return box->GetRow();
      }
    }
    return -1;
  }
  std::unique_ptr<Kel_HLP> m_viewer = std::make_unique<Kel_HLP>();
};

TEST_F(HelpViewerTest, ReferencesOpenPagesAtTheirAnchors) {
  EXPECT_EQ(m_viewer->ShowReference("MANUAL.HTM#dmu", true), HLP_SHOWN);
  EXPECT_TRUE(m_viewer->IsWindowOpen());
  const std::int32_t dmu = AnchorRow("DMU");
  ASSERT_GT(dmu, 1);
  EXPECT_EQ(m_viewer->ScrollLine(), dmu - 1);
  // '#' alone first: the same page at another anchor.
  EXPECT_EQ(m_viewer->ShowReference("#START", true), HLP_SHOWN);
  EXPECT_EQ(m_viewer->PageFile(), "MANUAL.HTM");
  EXPECT_EQ(m_viewer->ScrollLine(), AnchorRow("START") - 1);
  // The same place again adds nothing; an unknown anchor keeps the line.
  EXPECT_EQ(m_viewer->ShowReference("manual.htm#Start", true), HLP_SHOWN);
  const std::int32_t start = m_viewer->ScrollLine();
  EXPECT_EQ(m_viewer->ShowReference("#NOWHERE", true), HLP_SHOWN);
  EXPECT_EQ(m_viewer->ScrollLine(), start);
  // A page name and '#' alone: its top.
  EXPECT_EQ(m_viewer->ShowReference("F1.HTM#", true), HLP_SHOWN);
  EXPECT_EQ(m_viewer->ScrollLine(), 0);
  EXPECT_EQ(History(), (List{"MANUAL.HTM#dmu:" + std::to_string(dmu - 1),
                             "MANUAL.HTM#START:" + std::to_string(start),
                             "MANUAL.HTM#NOWHERE:" + std::to_string(start), "*F1.HTM#:0"}));
}

TEST_F(HelpViewerTest, HistoryGoesBackAndForwardAndBranches) {
  m_viewer->Show("F1.HTM", "");
  m_viewer->Show("SERANTO.HTM", "DOKU");
  m_viewer->Show("MANUAL.HTM", "START");
  m_viewer->StepHistory(-5);
  EXPECT_EQ(m_viewer->HistorySelected(), 0);
  EXPECT_EQ(m_viewer->PageFile(), "F1.HTM");
  m_viewer->StepHistory(1);
  EXPECT_EQ(m_viewer->PageFile(), "SERANTO.HTM");
  EXPECT_EQ(m_viewer->Anchor(), "DOKU");
  // Stepping adds no rows; a new place goes in after the selected one.
  EXPECT_EQ(m_viewer->History().size(), 3u);
  m_viewer->Show("SERANTO.HTM", "CKL_SUB");
  std::vector<std::string> files;
  for (const auto& p : m_viewer->History()) {
    files.push_back(p.file + "#" + p.anchor);
  }
  EXPECT_EQ(files,
            (List{"F1.HTM#", "SERANTO.HTM#DOKU", "SERANTO.HTM#CKL_SUB", "MANUAL.HTM#START"}));
  EXPECT_EQ(m_viewer->HistorySelected(), 2);
  m_viewer->StepHistory(9);
  EXPECT_EQ(m_viewer->PageFile(), "MANUAL.HTM");
}

TEST_F(HelpViewerTest, AMissingPageIsReportedAndNotRemembered) {
  m_viewer->Show("F1.HTM", "INDEX");
  const std::int32_t boxes = m_viewer->Page().Count();
  EXPECT_EQ(m_viewer->Show("NOPAGE.HTM", "X"), HLP_PAGE_MISSING);
  EXPECT_EQ(m_viewer->PageFile(), "F1.HTM");
  EXPECT_EQ(m_viewer->Anchor(), "INDEX");
  EXPECT_EQ(m_viewer->Page().Count(), boxes);
  EXPECT_EQ(History(), (List{"*F1.HTM#INDEX:" + std::to_string(m_viewer->ScrollLine())}));
  const auto boxesShown = Boxes();
  ASSERT_FALSE(boxesShown.empty());
  EXPECT_NE(boxesShown.back().find("NOPAGE.HTM"), std::string::npos) << boxesShown.back();
}

TEST_F(HelpViewerTest, ClosingEmptiesAndAClosedWindowForgetsTheHistory) {
  m_viewer->Show("F1.HTM", "");
  m_viewer->Show("MANUAL.HTM", "");
  DestroyWindow(m_viewer->Window()->Hwnd());
  m_viewer->Show("SERANTO.HTM", "START");
  EXPECT_TRUE(m_viewer->IsWindowOpen());
  EXPECT_EQ(m_viewer->History().size(), 1u);
  m_viewer->Close();
  EXPECT_FALSE(m_viewer->IsWindowOpen());
  EXPECT_TRUE(m_viewer->PageFile().empty());
  EXPECT_EQ(m_viewer->Page().Count(), 0);
  EXPECT_TRUE(m_viewer->History().empty());
}

TEST_F(HelpViewerTest, ALinkClickedOpensItsPlace) {
  m_viewer->Show("F1.HTM", "");
  Kel_WP_CL* view = m_viewer->Window()->Body();
  ASSERT_NE(view, nullptr);
  // Select the link to the manual and give the link command as a click would.
  for (std::int32_t i = 0; i < m_viewer->Page().Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX0*>(m_viewer->Page().Peek(i));
    if (box->Format().label && std::string(box->Format().label->Text()) == "MANUAL.HTM#START") {
      m_viewer->Page().Select(i);
    }
  }
  SendMessageA(view->Hwnd(), WMU_COMMAND, 2, 0);
  EXPECT_EQ(m_viewer->PageFile(), "MANUAL.HTM");
  EXPECT_EQ(m_viewer->Anchor(), "START");
  SendMessageA(view->Hwnd(), WMU_COMMAND, 6, 0);
  EXPECT_EQ(m_viewer->PageFile(), "F1.HTM");
  SendMessageA(view->Hwnd(), WMU_COMMAND, 7, 0);
  EXPECT_EQ(m_viewer->PageFile(), "MANUAL.HTM");
  SendMessageA(view->Hwnd(), WMU_COMMAND, 4, 0);
  EXPECT_EQ(m_viewer->Anchor(), "INDEX");
  // A click on a link opens it; one on plain text does nothing.
  m_viewer->Show("F1.HTM", "");
  view = m_viewer->Window()->Body();
  auto clickAt = [&](const char* text) {
    for (std::int32_t i = 0; i < m_viewer->Page().Count(); ++i) {
      auto* box = dynamic_cast<Kel_BOX0*>(m_viewer->Page().Peek(i));
      if (box->Format().unit && std::string(box->Format().unit->Text()) == text) {
        std::int32_t x = box->Format().column - 1;
        std::int32_t y = box->GetRow() - 1;
        view->Surface().CellToPixel(x, y, true);
        PostMessageA(view->Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x + 3, y + 3));
        w32::test::RunUntilIdle();
        return;
      }
    }
    ADD_FAILURE() << text;
  };
  clickAt("Choose a link with the mouse or F2.");
  EXPECT_EQ(m_viewer->PageFile(), "F1.HTM");
  clickAt("Automatic test");
  EXPECT_EQ(m_viewer->PageFile(), "TEST.HTM");
  EXPECT_EQ(m_viewer->Anchor(), "TEST_MODUL");
}

// The main window puts the application's viewer behind the help hooks: the application's
// requests open it and a module pane's code 27 closes it.
TEST_F(HelpViewerTest, TheApplicationsHelpGoesToItsViewer) {
  Kel_InstallHelpViewer();
  Kel_HLP& viewer = Kel_TheHelpViewer();
  g_App.ShowHelp("MANUAL.HTM", "DMU");
  EXPECT_TRUE(viewer.IsWindowOpen());
  EXPECT_EQ(viewer.PageFile(), "MANUAL.HTM");
  g_App.Help().ShowReference("SERANTO.HTM#DOKU");
  EXPECT_EQ(viewer.Anchor(), "DOKU");
  EXPECT_EQ(viewer.History().size(), 2u);
  // The lower layers' sink: a page is looked for without being shown, then shown.
  Kel_HELP_SINK* pages = Kel_GetHelpSink();
  EXPECT_TRUE(pages->FindPage("MANUAL.HTM"));
  EXPECT_FALSE(pages->FindPage("NOSUCH.HTM"));
  EXPECT_EQ(viewer.PageFile(), "SERANTO.HTM");
  pages->Show("MANUAL.HTM", "START");
  EXPECT_EQ(viewer.PageFile(), "MANUAL.HTM");
  EXPECT_EQ(viewer.Anchor(), "START");
  EXPECT_EQ(viewer.History().size(), 3u);
  Kel_WP_MODU pane;
  ASSERT_NE(pane.Attach(g_Frame.MainWindow()), nullptr);
  PostMessageA(pane.Hwnd(), WMU_COMMAND, 27, 0);
  pane.PostResult(98);
  EXPECT_EQ(pane.RunModal(), 98);
  EXPECT_FALSE(viewer.IsWindowOpen());
  EXPECT_TRUE(viewer.PageFile().empty());
  EXPECT_TRUE(viewer.History().empty());
  pane.DestroyWindow();
}

// F1 and its button on a document page open the document help of the installed viewer.
TEST_F(HelpViewerTest, ADocumentPageShowsTheDocumentHelp) {
  Kel_InstallHelpViewer();
  Kel_HLP& viewer = Kel_TheHelpViewer();
  const struct {
    UINT msg;
    WPARAM code;
  } cases[] = {{WM_KEYDOWN, VK_F1}, {WMU_COMMAND, KEY_BUTTON_BASE + 1}};
  for (const auto& c : cases) {
    viewer.Close();
    Kel_WP_DOKU pane;
    ASSERT_NE(pane.Attach(g_Frame.MainWindow()), nullptr);
    SendMessageA(pane.Hwnd(), c.msg, c.code, 0);
    w32::test::RunUntilIdle();
    EXPECT_EQ(viewer.PageFile(), "SERANTO.HTM") << c.code;
    EXPECT_EQ(viewer.Anchor(), "DOKU") << c.code;
    pane.DestroyWindow();
  }
  viewer.Close();
}

// Any pane can open the link selected on the application's help page; other boxes open
// nothing.
TEST_F(HelpViewerTest, APaneOpensTheSelectedLinkOfTheApplicationsViewer) {
  Kel_HLP& viewer = Kel_TheHelpViewer();
  const struct {
    const char* selected;  // label or text of the box selected on F1.HTM
    bool opens;
  } cases[] = {{"MANUAL.HTM#START", true}, {"Choose a link with the mouse or F2.", false}};
  for (const auto& c : cases) {
    viewer.Show("F1.HTM", "");
    bool found = false;
    for (std::int32_t i = 0; i < viewer.Page().Count(); ++i) {
      const Kel_MASKE& f = dynamic_cast<Kel_BOX0*>(viewer.Page().Peek(i))->Format();
      for (const Kel_BLC_STR* text : {f.label, f.unit}) {
        if (text != nullptr && std::string(text->Text()) == c.selected) {
          viewer.Page().Select(i);
          found = true;
        }
      }
    }
    ASSERT_TRUE(found) << c.selected;
    EXPECT_EQ(Kel_WP::OpenSelectedHelpLink() != 0, c.opens) << c.selected;
    EXPECT_EQ(viewer.PageFile(), c.opens ? "MANUAL.HTM" : "F1.HTM") << c.selected;
  }
  viewer.Close();
}

TEST_F(HelpViewerTest, FieldHelpOnlyForChecklistFields) {
  Kel_BOX field;
  EXPECT_FALSE(m_viewer->ShowFieldHelp(&field));
  field.Format().typeWord = 37;
  EXPECT_TRUE(m_viewer->ShowFieldHelp(&field));
  EXPECT_EQ(m_viewer->PageFile(), "SERANTO.HTM");
  EXPECT_EQ(m_viewer->Anchor(), "CKL_SUB");
}

// The page printed to the file printer, read back from its PDF; not while a menu page runs.
TEST_F(HelpViewerTest, PrintsThePageToThePdfPrinter) {
  TempFolder pdfs;
  setenv("SERANTO_W32_PDF_DIR", pdfs.Path().c_str(), 1);
  Kel_BLC_STR* printer = g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1);
  const std::string saved = printer->Text();
  printer->SetText("SERANTO PDF");
  ASSERT_TRUE(g_Doku.Setup(1));
  Kel_HLP::SetDocumentRunner([] {
    if (g_Doku.BeginPrint(1)) {
      g_Doku.PrintList();
      g_Doku.EndPrint();
    }
  });
  m_viewer->Show("SERANTO.HTM", "DOKU");
  SendMessageA(m_viewer->Window()->Body()->Hwnd(), WMU_COMMAND, 8, 0);
  Kel_HLP::SetDocumentRunner(nullptr);
  printer->SetText(saved.c_str());
  unsetenv("SERANTO_W32_PDF_DIR");
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(pdfs.Path())) {
    files.push_back(e.path());
  }
  ASSERT_EQ(files.size(), 1u);
  const std::vector<std::string> pages = testing_pdf::PagesOf(files[0]);
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(pages[0].find("About SERANTO"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("PDF documents"), std::string::npos) << pages[0];

  ScriptedPage* page = AddPage(40);
  page->run = [&](std::int16_t) {
    EXPECT_FALSE(m_viewer->Print());
    return true;
  };
  g_App.RunMenuItem(40, 1, nullptr);
  EXPECT_EQ(m_viewer->Anchor(), "PrintVersionError");
}

// The home help in each language, looked at as a PNG (kept in SERANTO_PNG_DIR when set).
class HelpPageLanguageTest : public HelpViewerTest, public ::testing::WithParamInterface<int> {
 protected:
  int Language() const override { return GetParam(); }
};

TEST_P(HelpPageLanguageTest, ShowsTheHomeHelpOfTheLanguage) {
  ASSERT_EQ(m_viewer->Show("F1.HTM", ""), HLP_SHOWN);
  const std::vector<std::string> boxes = PageBoxes(m_viewer->Page());
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], GetParam() == 0 ? "SERANTO Hilfe@2,2/4#INDEX" : "SERANTO help@2,2/4#INDEX");
  w32::test::RunUntilIdle();
  const char* dir = std::getenv("SERANTO_PNG_DIR");
  const std::string png = (dir ? std::string(dir) + "/" : testing::TempDir()) + "help-" +
                          std::to_string(GetParam()) + ".png";
  EXPECT_TRUE(w32::test::DumpWindowPng(m_viewer->Window()->Hwnd(), png.c_str()));
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpPageLanguageTest, ::testing::Values(0, 1));

// PDF documents with a program standing in for the reader: it writes its arguments.
class HelpPdfTest : public HelpViewerTest {
 protected:
  void SetUp() override {
    HelpViewerTest::SetUp();
    m_out = m_folder.Path().string() + "/args";
    const std::string script = m_folder.Path().string() + "/reader.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << m_out << ".tmp\"; mv \""
                          << m_out << ".tmp\" \"" << m_out << "\"\n";
    chmod(script.c_str(), 0755);
    // Not runnable here, so the layer hands it and its arguments to the viewer setting.
    std::ofstream(m_folder.Path().string() + "/READER.EXE") << "MZ";
    setenv("SERANTO_W32_VIEWER", script.c_str(), 1);
    m_saved = g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PDF_VIEWER)->Text();
  }
  void TearDown() override {
    g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PDF_VIEWER)->SetText(m_saved.c_str());
    unsetenv("SERANTO_W32_VIEWER");
    HelpViewerTest::TearDown();
  }
  static std::string Windows(const std::string& posix) {
    std::string out = "C:" + posix;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
  }
  std::string Arguments() {
    for (int i = 0; i < 200 && !std::filesystem::exists(m_out); ++i) {
      usleep(10000);
    }
    std::ifstream in(m_out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  TempFolder m_folder;
  std::string m_out;
  std::string m_saved;
};

TEST_F(HelpPdfTest, ADocumentGoesToItsProgramAsOneArgument) {
  g_Cfg.Usr()
      .Setting(Kel_CFG_USR::SET_PDF_VIEWER)
      ->SetText(Windows(m_folder.Path().string() + "/READER.EXE").c_str());
  EXPECT_EQ(m_viewer->Show("MANUAL.PDF", ""), HLP_PDF_STARTED);
  const std::string expected =
      std::filesystem::path(SERANTO_INSTALL_DIR "/TXT/EN/MANUAL.PDF").lexically_normal().string();
  EXPECT_EQ(Arguments(), expected + "\n");
  // No page was opened for it.
  EXPECT_TRUE(m_viewer->PageFile().empty());
  EXPECT_TRUE(m_viewer->History().empty());
}

TEST_F(HelpPdfTest, NoUsableProgramOrDocumentFails) {
  const struct {
    std::string program;
    const char* document;
  } cases[] = {
      {"", "MANUAL.PDF"},
      {Windows(m_folder.Path().string() + "/NOPE.EXE"), "MANUAL.PDF"},
      {Windows(m_folder.Path().string() + "/reader.sh"), "MANUAL.PDF"},
      {Windows(m_folder.Path().string() + "/READER.EXE"), "NOWHERE.PDF"},
  };
  for (const auto& c : cases) {
    g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PDF_VIEWER)->SetText(c.program.c_str());
    EXPECT_EQ(m_viewer->OpenPdf(c.document), HLP_PDF_FAILED) << c.program << " " << c.document;
  }
  EXPECT_EQ(m_viewer->OpenPdf("F1.HTM"), 0);
}

}  // namespace
