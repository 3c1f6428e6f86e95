// The general record on the report writer, printed to the file printer and read back: the
// three labelled header lines and the note lines, as report lines and as list cells.
#include <gtest/gtest.h>

#include <string>

#include "pdf_text.h"
#include "shell/doku_fixture.h"
#include "testprog/Kel_DVG.h"
#include "tests/testprog/demo_points.h"

namespace {

class ProgramPrint : public DokuTest {
 protected:
  void SetUp() override {
    DokuTest::SetUp();
    dvg.text1.SetText("DEMO");
    dvg.text2.SetText("two-nest power module");
    dvg.text3.SetText("PM-200");
  }
  void SetNote(int i, const char* text) { dvg.Note(i)->SetText(text); }
  void ClearPdfs() {
    for (const auto& e : std::filesystem::directory_iterator(m_pdfFolder.Path())) {
      std::filesystem::remove(e.path());
    }
  }
  // What the call writes while printing, read back as one text.
  template <class F>
  std::string PrintedPlain(F write) {
    ClearPdfs();
    EXPECT_TRUE(m_doku->BeginPrint(1));
    write();
    m_doku->EndPrint();
    std::string all;
    for (const std::string& p : PrintedPages()) {
      all += p;
    }
    return all;
  }
  // The document list the call fills, printed and read back.
  template <class F>
  std::string PrintedList(F fill) {
    m_doku->ClearList();
    fill();
    return PrintedPlain([&] { m_doku->PrintList(); });
  }

  Kel_DVG dvg;
};

bool Has(const std::string& text, const std::string& pattern) {
  return testing_pdf::HasIgnoringBlanks(text, pattern);
}

TEST_F(ProgramPrint, HeaderLinesLabelTheTexts) {
  const std::string printed = PrintedList([&] { dvg.PrintHeader(); });
  SCOPED_TRACE(printed);
  // One line each, in the order type, program, description.
  EXPECT_TRUE(Has(printed, "Type: PM-200\\s+Program: DEMO\\s+Description: two-nest power module"));
}

TEST_F(ProgramPrint, OnlyNotesOfMoreThanOneCharacterArePrinted) {
  SetNote(0, "first note");
  SetNote(2, "x");
  SetNote(5, "sixth note");
  struct Case {
    const char* what;
    bool cells;
    const char* expected;
  };
  const Case cases[] = {
      {"report lines", false, "first note\\s+sixth note"},
      {"cells beside the label", true, "Notes: first note\\s+sixth note"},
  };
  for (const Case& c : cases) {
    const std::string printed = c.cells ? PrintedList([&] { dvg.AddNoteCells(); })
                                        : PrintedPlain([&] { dvg.WriteNoteLines(); });
    SCOPED_TRACE(printed);
    EXPECT_TRUE(Has(printed, c.expected)) << c.what;
    EXPECT_FALSE(Has(printed, "\\bx\\b")) << c.what << ": a one-character note";
  }
}

TEST_F(ProgramPrint, WithoutNotesTheCellsKeepTheirLabelAndOneLine) {
  const std::string printed = PrintedList([&] {
    dvg.AddNoteCells();
    m_doku->AddLineAt("AFTER", 2);
  });
  SCOPED_TRACE(printed);
  EXPECT_TRUE(Has(printed, "Notes:\\s*\\n\\s*AFTER")) << "the next line follows the label's";
}

// One line per point of the demo piece; the flags also masked bit group by bit group.
TEST_F(ProgramPrint, PointListDump) {
  DemoProgram demo;
  Kel_PZO_MS points;
  FillDemoPoints(demo, points);
  MeasureDemoPoint(*points.PointAt(2), kWordsGood);
  const std::string printed = PrintedPlain([&] { points.DumpList(); });
  SCOPED_TRACE(printed);
  // Point 3 (flags 0x91), measured: 1, 16, 0, 0 and 128.
  EXPECT_TRUE(Has(printed, "3: 5 12000 1000 63040 2 145= 1\\+ 16\\+ 0\\+ 0\\+ 128"));
  EXPECT_TRUE(Has(printed, "2: 0 0 0 0 0 177= 1\\+ 16\\+ 32\\+ 0\\+ 128"));
  EXPECT_TRUE(Has(printed, "8: 0 0 0 0 0 0= 0\\+ 0\\+ 0\\+ 0\\+ 0"));
}

// The caption names text 1 and text 3 in the report language, whatever the interface's.
TEST_F(ProgramPrint, CaptionInTheReportLanguage) {
  struct Case {
    int language;
    const char* caption;
  };
  for (const Case& c : {Case{1, "Test program DEMO (PM-200)"}, Case{0,
                                                                    "Pr\xFC"
                                                                    "fprogramm DEMO (PM-200)"}}) {
    g_Cfg.Usr().SetNumber(Kel_CFG_USR::NUM_TEXT_LANGUAGE, 1 - c.language);
    g_Cfg.Usr().SetNumber(Kel_CFG_USR::NUM_REPORT_LANGUAGE, c.language);
    Kel_BLC_STR caption;
    ASSERT_TRUE(dvg.FormatCaption(&caption)) << c.language;
    EXPECT_EQ(std::string(caption.Text(), caption.Length()), c.caption) << c.language;
  }
  EXPECT_FALSE(dvg.FormatCaption(nullptr));
}

}  // namespace
