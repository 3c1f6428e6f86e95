// Reports from templates: the line kinds and command letters of both passes, the count
// commands, the rows of the stored pieces, report numbers, the block report on the printer
// and its request from the worker, and the warning about template lines too long to keep.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/Kel_BLC_View.h"
#include "base/recording_message_sink.h"
#include "results/Kel_REP.h"
#include "results/Kel_TST_RUN_DAT.h"
#include "tests/results/report_station.h"
#include "w32/user_test.h"

namespace {

// Strips spaces only, so tabs and line ends stay. A string of nothing but spaces comes back empty
// instead of passing npos to substr. For "  ab " the first letter is at 2 and the last at 3, which
// gives two characters from 2.
std::string Trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The search goes on one character after each hit rather than after its end, so overlapping hits
// count separately: "aa" stands twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// Takes its own copy to erase from. Page text and list text can be padded differently, so both
// sides are squeezed before one is searched for in the other.
std::string Squeezed(std::string s) {
  std::erase(s, ' ');
  return s;
}

// Lines of only '-'.
std::size_t Rules(const std::string& text) {
  std::size_t n = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // A last line without its line end runs to the end of the text; the step to end + 1 then goes
    // past the size and ends the loop.
    end = end == std::string::npos ? text.size() : end;
    const std::string line = Trimmed(text.substr(at, end - at));
    // The comparison adds 0 or 1. The length test keeps out empty lines, in which no other
    // character is found either, and short dashes: ten do not count, eleven do.
    n += line.size() > 10 && line.find_first_not_of('-') == std::string::npos;
    at = end + 1;
  }
  return n;
}

// ---- the line reader

TEST(TemplateLines, LongLinesAreToldOncePerTemplate) {
  // Line lengths are chosen around the 256 characters that are kept. A line of 300 is cut to 256,
  // and tabs count with their expanded width of 8 each, so 34 raw bytes already fit or fail by
  // their tabs.
  const std::string longLine(300, 'x');
  const std::string tabbed = std::string(30, '\t') + "tail";   // 240 + 4 after expansion
  const std::string overTab = std::string(32, '\t') + "tail";  // 256 + 4
  // An empty list of lines means that the text read is not compared in that case. The number of
  // long lines is the value the reader returns, not the number of messages.
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
    int longLines;
  } cases[] = {
      {"short lines", "one\r\ntwo\r\n", {"one", "two"}, 0},
      {"last line without its end", "one\r\ntwo", {"one", "two"}, 0},
      {"long line cut", "a\r\n" + longLine + "\r\nb\r\n", {"a", longLine.substr(0, 256), "b"}, 1},
      {"two long lines told once", longLine + "\n" + longLine + "\n", {}, 2},
      {"tabs within the buffer", tabbed + "\r\n", {}, 0},
      {"tabs past the buffer", overTab + "\r\n", {}, 1},
      {"dropped bytes do not count", std::string(255, 'y') + "\x01\x02\x03\r\n", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingMessageSink sink;
    Kel_BLC_ASC text;
    text.SetText(c.bytes.c_str());
    std::vector<std::string> got;
    // The reader hands each line to the callback and returns how many it had to cut. The case of
    // dropped bytes has 258 raw bytes before its line end but counts as short, because the control
    // bytes are gone before the length is judged.
    const std::int32_t cut = Kel_REP_ReadLines(
        &text, "C:\\T\\REP1.TXR", [&got](Kel_BLC_STR& l) { got.push_back(Kel_BLC_String(l)); });
    EXPECT_EQ(cut, c.longLines);
    if (!c.lines.empty()) {
      EXPECT_EQ(got, c.lines);
    }
    // One message stands for the whole template: two long lines return 2 but still leave a single
    // message in the sink.
    ASSERT_EQ(sink.messages.size(), c.longLines > 0 ? 1u : 0u);
    if (c.longLines > 0) {
      EXPECT_EQ(sink.messages[0].record, MSG_TEMPLATE_LINE_LONG);
      EXPECT_NE(sink.messages[0].replacement.find("REP1.TXR"), std::string::npos);
    }
  }
}

// Lines are counted from 1, and the short ones before count too: after "a" and "b" the line of 400
// characters is number 3, which the message puts in brackets behind the file name.
TEST(TemplateLines, TheLineNumberOfTheFirstLongLineIsTold) {
  RecordingMessageSink sink;
  Kel_BLC_ASC text;
  text.SetText(("a\r\nb\r\n" + std::string(400, 'z') + "\r\n").c_str());
  Kel_REP_ReadLines(&text, "X.TXR", [](Kel_BLC_STR&) {});
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].replacement, "X.TXR (3)");
}

// ---- count commands

TEST(CountCommand, ChoosesCountsAndOutputAndConsumes) {
  Kel_SUM parts;
  Kel_SUM pieces;
  // The number consumed tells the caller where to read on. "D9" uses up both characters though it
  // writes nothing, while "XS" uses only the X, so that the S is still read as a command of its
  // own.
  struct Case {
    const char* line;
    int consumed;
    const char* out;  // "" none, "P" / "p" parts report / good line, "E" / "e" pieces
  } cases[] = {
      {"D0", 2, "P"}, {"DA", 2, "P"}, {"D1", 2, "p"}, {"DG", 2, "p"},
      {"E0", 2, "E"}, {"EA", 2, "E"}, {"E1", 2, "e"}, {"EG", 2, "e"},
      {"D9", 2, ""},  {"D", 1, ""},   {"XS", 1, ""},  {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string out;
    const std::int32_t n =
        Kel_REP_CountCommand(c.line, parts, pieces, [&](const Kel_SUM& counts, bool report) {
          // The callback gets a reference to one of the two objects above, so the address tells
          // which counts were chosen. Their contents play no part here.
          const char letter = &counts == &parts ? 'P' : 'E';
          // Adding the distance from 'A' to 'a' turns the letter into its small form, which marks
          // the good-count line in the expected output.
          out += report ? letter : static_cast<char>(letter + ('a' - 'A'));
        });
    EXPECT_EQ(n, c.consumed);
    EXPECT_EQ(out, c.out);
  }
}

// ---- on a station

class ReportTest : public ReportStation {
 protected:
  // The demo program's series with two good pieces and one failed one.
  void Series() { RecordSeries("REPS", {true, false, true}); }
  std::string Text(const char* file, std::int16_t n) {
    Kel_BLC_STR t(256);
    g_Cfg.GetReportText(file, n, &t);
    return Kel_BLC_String(t);
  }
  // The part before the first ';' is the label. A text without ';' comes back whole, since substr
  // takes npos as its length.
  std::string Label(const char* file, std::int16_t n) {
    const std::string t = Text(file, n);
    return t.substr(0, t.find(';'));
  }
};

TEST_F(ReportTest, DocumentListLineKinds) {
  LoadDemo();
  Kel_BLC_STR name("SERIES7");
  dat->names.SetDataName(&name);
  dat->log.Block().running = 7;
  // The nine lines leave six in the list. "#NJob" and "#T" go into the document name and the
  // title, and the comment-only line and the empty line together leave one blank. A bare "#N" and
  // the unknown "#X" stay as text.
  Template("KINDS.TXR", {"first text ;a comment", "; only a comment", "", "#N", "#NJob",
                         "#SPiece #1 of #1", "#THeading of the test", "#Xplain", "last"});
  // Only the first "#1" of the "#S" line is replaced by the running number 7 set above; the second
  // stays as written.
  ASSERT_TRUE(dat->ProcessReportTemplate("KINDS.TXR"));
  const std::vector<std::string> lines = ListLines();
  const std::vector<std::string> want = {"first text ",   "",        "#N",
                                         "Piece 7 of #1", "#Xplain", "last"};
  ASSERT_EQ(lines.size(), want.size()) << ListText();
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(Trimmed(lines[i]), Trimmed(want[i])) << i;
  }
  EXPECT_EQ(Kel_BLC_String(g_Doku.Title()), "Heading of the test");
  // The document name is the data name with the text after "#N" joined directly to it.
  EXPECT_STREQ(g_Doku.Printer().DocName(), "SERIES7Job");
}

// Lines which the document list reads as comments, document name or title are plain text for the
// page writer. Only "#B" lines are carried out and left off the page.
TEST_F(ReportTest, PageWriterCopiesEveryLineButTheCommands) {
  LoadDemo();
  Template("PAGE.TXR", {"text ;and comment", ";comment line", "#NJob", "#TTitle", "#BZ", "after"});
  const std::string page = PrintedPage([this] { dat->RunTemplateFile("PAGE.TXR"); });
  for (const char* line : {"text ;and comment", ";comment line", "#NJob", "#TTitle", "after"}) {
    EXPECT_NE(page.find(line), std::string::npos) << line << "\n" << page;
  }
  EXPECT_EQ(page.find("#BZ"), std::string::npos);
}

TEST_F(ReportTest, NewPageAndNewLineOnBothWriters) {
  LoadDemo();
  Template("SZ.TXR", {"one", "#BSZ", "two"});
  ASSERT_TRUE(dat->ProcessReportTemplate("SZ.TXR"));
  EXPECT_EQ(g_Doku.Page(), 2);
  const std::vector<std::string> pages = [&] {
    // The printing has to come before PrintedPages is asked. The joined text it returns is not
    // needed, because the test looks at each page by itself.
    PrintedPage([this] { dat->RunTemplateFile("SZ.TXR"); });
    return PrintedPages();
  }();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("one"), std::string::npos);
  EXPECT_NE(pages[1].find("two"), std::string::npos);
}

// The same template line means different things to the two writers: Q writes the hardware line in
// the document list but not on a page, and the digit after D belongs to the command only on the
// page. Each template therefore holds a single command line.
TEST_F(ReportTest, CountCommandLettersDifferBetweenTheWriters) {
  Series();
  dat->CountResults();
  const std::string goodLabel = Text(Kel_SUM::kReportFile, 35);
  const std::string hardware = Label("Message.TXT", 38);
  // An empty label would be found in every text, so the searches for it below would prove nothing.
  ASSERT_FALSE(hardware.empty());
  Template("QD1.TXR", {"#BQD1"});
  Template("YD1.TXR", {"#BYD1"});
  Template("YEA.TXR", {"#BYEA"});
  Template("YXS.TXR", {"#BYXS"});
  // Page writer: Q then D 1 is the part counts' good-count line, once.
  const std::string page = PrintedPage([this] { dat->RunTemplateFile("QD1.TXR"); });
  EXPECT_EQ(page.find(hardware), std::string::npos) << page;
  // Document list: Q the hardware-data line, D the good-count line, the 1 nothing.
  ASSERT_TRUE(dat->ProcessReportTemplate("QD1.TXR"));
  const std::string qd1 = ListText();
  EXPECT_NE(qd1.find(hardware), std::string::npos) << qd1;
  EXPECT_NE(qd1.find("CALMV"), std::string::npos) << qd1;
  // The list is emptied between templates, so that the searches and the page number below see the
  // output of one template only.
  g_Doku.ClearList(1);
  ASSERT_TRUE(dat->ProcessReportTemplate("YD1.TXR"));
  const std::string yd1 = ListText();
  EXPECT_EQ(yd1.find(hardware), std::string::npos) << yd1;
  // The good-count line stands in both lists alike.
  std::string good = yd1.substr(yd1.find_first_not_of(" \n"));
  good = good.substr(0, good.find('\n'));
  EXPECT_NE(qd1.find(good), std::string::npos) << qd1 << "\n" << yd1;
  EXPECT_NE(Squeezed(page).find(Squeezed(good)), std::string::npos) << page << "\n" << good;
  g_Doku.ClearList(1);
  // After the Y the letters are read as a count command: "EA" is the report of the piece counts,
  // so more than one line has to follow.
  ASSERT_TRUE(dat->ProcessReportTemplate("YEA.TXR"));
  EXPECT_GT(ListLines().size(), 1u) << "the piece counts' report";
  g_Doku.ClearList(1);
  ASSERT_TRUE(dat->ProcessReportTemplate("YXS.TXR"));
  EXPECT_EQ(g_Doku.Page(), 2) << "X consumed alone, S a new page";
  (void)goodLabel;
}

TEST_F(ReportTest, NamesBlockAndProgramLine) {
  LoadDemo();
  CreateSeries("NAMES");
  dat->resultHeader.SetLineText("line two", 2);
  dat->resultHeader.SetLineText("19.12.2026 @ 10:11:12", 3);
  Template("F.TXR", {"#BF"});
  ASSERT_TRUE(dat->ProcessReportTemplate("F.TXR"));
  const std::vector<std::string> lines = ListLines();
  ASSERT_EQ(lines.size(), 2u) << ListText();
  EXPECT_NE(lines[0].find(Label("Message.TXT", 34)), std::string::npos);
  EXPECT_NE(lines[0].find("DEMO"), std::string::npos);
  // The third header line is taken apart at its '@': the label of text 36 stands before the date,
  // and the label of text 37 takes the place of the '@' before the time.
  const std::string value =
      "NAMES" + Label("Message.TXT", 36) + "19.12.2026 " + Label("Message.TXT", 37) + " 10:11:12";
  EXPECT_NE(lines[1].find(value), std::string::npos) << lines[1];
  Kel_BLC_STR program(256);
  dat->FormatProgramLine(&program);
  const std::string line = Kel_BLC_String(program);
  for (const char* part : {"NAMES", "DEMO", "line two", "19.12.2026 @ 10:11:12"}) {
    EXPECT_NE(line.find(part), std::string::npos) << part << ": " << line;
  }
  // A '#' left in the line would be a placeholder that was not filled.
  EXPECT_EQ(line.find('#'), std::string::npos) << line;
}

TEST_F(ReportTest, RowsOfTheStoredPiecesBySelection) {
  Series();
  dat->BuildResultTable(0);
  struct Case {
    const char* letter;
    int rows;
  } cases[] = {{"U", 3}, {"V", 2}, {"W", 1}};
  // Of the recorded pieces good, failed, good, U writes all three, V the two good ones and W the
  // failed one. "POS_A" stands once in each row, so counting it counts the rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    g_Doku.ClearList(1);
    Template("ROWS.TXR", {std::string("#B") + c.letter});
    ASSERT_TRUE(dat->ProcessReportTemplate("ROWS.TXR"));
    const std::string list = ListText();
    EXPECT_GE(Rules(list), 2u) << list;
    EXPECT_EQ(Count(list, "POS_A"), static_cast<std::size_t>(c.rows)) << list;
  }
  // On pages: the same rows.
  Template("PROWS.TXR", {"#BW"});
  const std::string page = PrintedPage([this] { dat->RunTemplateFile("PROWS.TXR"); });
  EXPECT_EQ(Count(page, "POS_A"), 1u) << page;
}

// Only the program is loaded and no series recorded, so the head with its single rule is written
// and nothing after it. With rows there are at least two rules.
TEST_F(ReportTest, NoRunLogEndsTheRowsAfterTheirHead) {
  LoadDemo();
  dat->BuildResultTable(0);
  Template("ROWS.TXR", {"#BU"});
  ASSERT_TRUE(dat->ProcessReportTemplate("ROWS.TXR"));
  const std::string list = ListText();
  EXPECT_EQ(Rules(list), 1u) << list;
  EXPECT_EQ(Count(list, "POS_A"), 0u) << list;
}

TEST_F(ReportTest, ReportNumbersAndHeadings) {
  Series();
  struct Case {
    std::int16_t number;
    std::int16_t used;
  } cases[] = {{0, 0}, {4, 4}, {9, 9}, {12, 9}, {static_cast<std::int16_t>(0x8003), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    g_Doku.ClearList(1);
    EXPECT_TRUE(dat->RunReport(c.number));
    const std::string heading = Text("STAT.TSY", static_cast<std::int16_t>(150 + c.used));
    ASSERT_FALSE(heading.empty());
    EXPECT_EQ(Kel_BLC_String(g_Doku.Title()), heading);
    EXPECT_EQ(Kel_BLC_String(g_Doku.HeaderText()), "REPS");
  }
  EXPECT_FALSE(dat->ProcessReportTemplate("NOSUCH.TXR"));
}

TEST_F(ReportTest, EveryInstalledReportOnBothWriters) {
  Series();
  for (std::int16_t n = 0; n <= 9; ++n) {
    SCOPED_TRACE(n);
    g_Doku.ClearList(1);
    ASSERT_TRUE(dat->RunReport(n));
    EXPECT_FALSE(ListLines().empty());
  }
  // Report 1 on pages: its text line and the part counts; no command written as text.
  dat->CountResults();
  const std::string page = PrintedPage([this] { dat->PrintReport(1); });
  EXPECT_NE(page.find("Counts of the parts"), std::string::npos) << page;
  EXPECT_EQ(page.find("#B"), std::string::npos) << page;
}

TEST_F(ReportTest, InstalledReportPrintedFromTheDocumentList) {
  Series();
  ASSERT_TRUE(dat->RunReport(9));
  const std::string printed = PrintedList();
  EXPECT_NE(printed.find("DEMO"), std::string::npos) << printed;
  EXPECT_NE(printed.find("POS_A"), std::string::npos) << printed;
  EXPECT_EQ(printed.find(";Report"), std::string::npos) << "comments stay out";
}

TEST_F(ReportTest, BlockReportKinds) {
  LoadDemo();
  struct Case {
    std::int16_t kind;
    std::int16_t same;  // the kind it comes out as
  } cases[] = {{0, 1}, {-3, 1}, {12, 4}, {5, 5}};
  // Builds the report of a kind and returns the number of boxes in the document list. Kinds are
  // compared by this number alone, not by what the boxes show.
  const auto boxes = [this](std::int16_t kind) {
    dat->BuildBlockReportOfKind(kind);
    return g_Doku.DocumentList()->Count();
  };
  const std::int32_t templateOnly = boxes(5);
  EXPECT_GT(boxes(1), templateOnly);
  EXPECT_GT(boxes(2), templateOnly) << "the characteristics in rows";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(boxes(c.kind), boxes(c.same));
  }
  // Kind 0 in the test mode and in the program header: kind 1.
  dat->prg.program.general.modes[6] = 0;
  dat->BuildBlockReport();
  EXPECT_EQ(g_Doku.DocumentList()->Count(), boxes(1));
  dat->prg.program.general.modes[6] = 8 + 3;  // masked with 7
  dat->BuildBlockReport();
  EXPECT_EQ(g_Doku.DocumentList()->Count(), boxes(3));
}

TEST_F(ReportTest, BlockReportPrintedOnPrinter2) {
  Series();
  dat->log.Block().running = 41;
  ASSERT_TRUE(dat->PrintBlockReport());
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(pages[0].find("Piece"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("POS_A"), std::string::npos) << pages[0];
}

// The worker only asks; the interface thread prints when it takes the calls.
TEST_F(ReportTest, BlockReportAskedFromTheWorkerIsPrintedOnTheInterfaceThread) {
  Series();
  bool printedThere = true;
  // Off the interface thread PrintBlockReport refuses and returns false, while each request only
  // raises the count and queues a call. It starts as true so that the refusal is seen to have
  // happened.
  std::thread worker([&] {
    printedThere = dat->PrintBlockReport();
    dat->RequestBlockReport();
    dat->RequestBlockReport();
  });
  // The join comes before the checks, because the worker writes printedThere without a lock.
  worker.join();
  EXPECT_FALSE(printedThere);
  EXPECT_EQ(dat->BlockReportsRequested(), 2);
  // Counts the files in the folder of printed documents; the default-made iterator is the end of
  // any folder. Nothing may be there until the interface calls are run.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pdfs.Path()),
                          std::filesystem::directory_iterator()),
            0);
  // Two requests make two calls and two documents: they are not merged into one.
  EXPECT_EQ(g_Frame.RunInterfaceCalls(), 2);
  EXPECT_EQ(dat->BlockReportsRequested(), 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pdfs.Path()),
                          std::filesystem::directory_iterator()),
            2);
}

// The run's host prints what the run asked for on the interface thread, and gives the display
// page keys to the test data.
TEST_F(ReportTest, TheRunHostPrintsTheBlockReportAndStepsTheDisplayPage) {
  Series();
  Kel_TST_RUN_DAT host(dat.get(), nullptr);
  host.PrintBlockReport();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pdfs.Path()),
                          std::filesystem::directory_iterator()),
            1);
  dat->SetStatPage(0);
  struct Case {
    std::int16_t code;
    bool taken;
    std::int16_t page;
  };
  // The cases build on one another and must keep their order: from page 0 the keys lead to 1, 2,
  // back to 1 and to 0. F3 is not taken and leaves the page where it is.
  for (const Case& c :
       {Case{KEY_PAGE_DOWN, true, 1}, Case{KEY_F7, true, 2}, Case{KEY_PAGE_UP, true, 1},
        Case{KEY_HOME, true, 0}, Case{KEY_F3, false, 0}}) {
    EXPECT_EQ(host.OnDisplayKey(c.code), c.taken) << c.code;
    EXPECT_EQ(dat->StatPage(), c.page) << c.code;
  }
}

}  // namespace
