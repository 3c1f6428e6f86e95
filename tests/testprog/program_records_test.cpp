// The general record and the text record: the bytes of their group-1 lines, reading them back
// through the record-line stream, the lines each record takes or refuses, and table selection.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/Kel_BLC_View.h"
#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "fuzz/fuzz_input.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "testprog/Kel_DTX.h"
#include "testprog/Kel_DVG.h"
#include "tests/testprog/scripted_form_page.h"

namespace {

// Concatenates the lines of the general record and then the text record; a null pointer leaves
// that record out. The 64 bytes are only a starting size, since the filled records write far more
// than that and the block has to grow.
std::string Lines(const Kel_DVG* dvg, const Kel_DTX* dtx) {
  Kel_BLC_ASC out;
  out.Alloc(64);
  if (dvg != nullptr) {
    EXPECT_TRUE(dvg->WriteRecords(&out));
  }
  if (dtx != nullptr) {
    EXPECT_TRUE(dtx->WriteRecords(&out));
  }
  return Kel_BLC_String(out);
}

// Loads the bytes and sets the mode and mask that decide which tables are read, but reads no line.
// The caller must call ReadRecord once before handing the stream to a record.
void Stream(Kel_BLC_PZ& in, const std::string& bytes, std::uint16_t mode, std::uint16_t mask) {
  FillBlock(in, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  in.SetMaskMode(mode);
  in.SetMask(mask);
}

// Offers every line to the general record, then to the text record, as a program reader
// does; the statuses in order.
std::vector<std::int16_t> ReadBoth(Kel_BLC_PZ& in, Kel_DVG& dvg, Kel_DTX& dtx) {
  std::vector<std::int16_t> statuses;
  // The records work on the line already read, so the first one has to be fetched before the loop.
  in.ReadRecord();
  // The limit of 100 rounds turns a record that stops advancing the stream into a failed
  // comparison instead of a hanging test.
  for (int guard = 0; guard < 100; ++guard) {
    std::int16_t s = dvg.ReadRecord(&in);
    statuses.push_back(s);
    // On ST_OK the record has taken its line and the next one is already read, so the new line is
    // offered to the general record first.
    if (s == ST_OK) {
      continue;
    }
    if (s == ST_END) {
      break;
    }
    s = dtx.ReadRecord(&in);
    statuses.push_back(s);
    if (s == ST_END) {
      break;
    }
    // Neither record took the line, so it is skipped here. After ST_OK the next line is already
    // current, and reading again would lose it.
    if (s != ST_OK && !in.ReadRecord()) {
      break;
    }
  }
  return statuses;
}

// Fills both records with values that are easy to damage: a semicolon inside a text, blanks around
// another, negative numbers and gaps between the indexes. The result must match kFilled byte for
// byte, so a change here needs the same change there.
void Fill(Kel_DVG& dvg, Kel_DTX& dtx) {
  dvg.text1.SetText("Valve block V12");
  dvg.text2.SetText("second; with semicolon");
  dvg.number1 = 77;
  dvg.text3.SetText(" padded ");
  dvg.number2 = -3;
  dvg.text4.SetText("");
  dvg.serial.Set(12, false);
  dvg.serial.SetLimit(999);
  dvg.serial.Pattern().SetText("SN####");
  for (int i = 0; i < Kel_DVG::kWords; ++i) {
    // Gives -1, 2, 5 and so on up to 17 for words 0 to 6. Word 7 would be 20 but is replaced below
    // by the smallest 16-bit value. Among the modes only the last is set, so a shifted or reversed
    // array shows up.
    dvg.flags[i] = static_cast<std::int16_t>(i * 3 - 1);
    dvg.modes[i] = static_cast<std::int16_t>(i == 7 ? 1 : 0);
  }
  dvg.flags[7] = -32768;
  dvg.Note(1)->SetText("note one");
  dvg.Note(6)->SetText("note six");
  dvg.Note(3);  // an empty note writes no line
  dtx.caption.text.SetText("CAPTION");
  dtx.Line(0)->SetText("line zero");
  dtx.Line(12)->SetText("line 12");
  dtx.Line(26)->SetText("last");
}

const char* const kFilled =
    "01 01 Valve block V12\r\n"
    "01 02 second; with semicolon\r\n"
    "01 03 77  padded \r\n"
    "01 04 -3 \r\n"
    "01 05 -1 2 5 8 11 14 17 -32768 DVGFlag C\r\n"
    "01 06 0 0 0 0 0 0 0 1 DVGmod C\r\n"
    "01 17 12 999  8 SN####\r\n"
    "01 09 1 note one\r\n"
    "01 09 6 note six\r\n"
    "01 08 78 3 4 1 7 CAPTION\r\n"
    "01 10  0 line zero\r\n"
    "01 10 12 line 12\r\n"
    "01 10 26 last\r\n";

TEST(ProgramRecords, WrittenBytes) {
  Kel_DVG dvg;
  Kel_DTX dtx;
  Fill(dvg, dtx);
  EXPECT_EQ(Lines(&dvg, &dtx), kFilled);
}

// Empty texts 1 and 2, notes and text lines write nothing, while the two numbers, the flags, the
// modes, the serial number and the caption are written even when cleared. A cleared caption reads
// " --- ".
TEST(ProgramRecords, ClearedRecordsWriteOnlyTheAlwaysLines) {
  Kel_DVG dvg;
  Kel_DTX dtx;
  EXPECT_EQ(Lines(&dvg, &dtx),
            "01 03 0 \r\n"
            "01 04 0 \r\n"
            "01 05 0 0 0 0 0 0 0 0 DVGFlag C\r\n"
            "01 06 0 0 0 0 0 0 0 0 DVGmod C\r\n"
            "01 17 0 0  8 \r\n"
            "01 08 78 3 4 1 7  --- \r\n");
}

// Writing the loaded records again and comparing all the bytes covers every written field at once;
// the checks after it look at single values, such as the blanks around text 3, directly.
TEST(ProgramRecords, ReadBackGivesTheSameRecords) {
  Kel_DVG dvg;
  Kel_DTX dtx;
  Fill(dvg, dtx);
  Kel_BLC_PZ in;
  Stream(in, kFilled, 0, 0);
  Kel_DVG dvg2;
  Kel_DTX dtx2;
  ReadBoth(in, dvg2, dtx2);
  EXPECT_EQ(Lines(&dvg2, &dtx2), kFilled);
  EXPECT_EQ(dvg2.serial.Get(), 12);
  EXPECT_EQ(Kel_BLC_String(dvg2.text3), " padded ");
  EXPECT_EQ(dvg2.FirstMode(), 0);
  EXPECT_EQ(dvg2.modes[7], 1);
}

// A true result means the line counts as taken, not that something was stored. The general record
// must refuse 08 and 10, or the text record would never be offered them. The text record also
// accepts 01, which does no harm because the general record is asked first.
TEST(ProgramRecords, LinesEachRecordTakes) {
  struct Case {
    const char* what;
    const char* line;
    bool dvgTakes;
    bool dtxTakes;
  };
  const Case cases[] = {
      {"a general-record line", "01 01 x", true, true},
      {"the caption", "01 08 78 3 4 1 7 C", false, true},
      {"a text line", "01 10  1 t", false, true},
      {"an unknown sub-record", "01 07 anything", true, true},
      {"another group", "02 01 x", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kel_DVG dvg;
    Kel_DTX dtx;
    // Each record parses its own copy, because ParseLine takes a non-const string and one parse
    // must not influence the other.
    Kel_BLC_STR a(c.line);
    Kel_BLC_STR b(c.line);
    EXPECT_EQ(dvg.ParseLine(&a, 0, 0), c.dvgTakes);
    EXPECT_EQ(dtx.ParseLine(&b, 0, 0), c.dtxTakes);
  }
}

TEST(ProgramRecords, UnknownSubRecordChangesNothing) {
  Kel_DVG dvg;
  Kel_DTX dtx;
  Fill(dvg, dtx);
  Kel_BLC_STR line("01 07 1 2 3 whatever");
  EXPECT_TRUE(dvg.ParseLine(&line, 0, 0));
  EXPECT_EQ(Lines(&dvg, &dtx), kFilled);
}

// Valid note indexes are 0 to 7 and valid text line indexes 0 to 26. A repeated index replaces the
// earlier text, so note 3 ends as "second", and the indexes 8, -1 and 27 store nothing.
TEST(ProgramRecords, NoteAndTextIndexes) {
  Kel_BLC_PZ in;
  Stream(in,
         "01 09 3 first\r\n01 09 3 second\r\n01 09 8 out of range\r\n01 09 -1 neg\r\n"
         "01 10 27 out\r\n01 10  5 five\r\n",
         0, 0);
  Kel_DVG dvg;
  Kel_DTX dtx;
  const std::vector<std::int16_t> statuses = ReadBoth(in, dvg, dtx);
  ASSERT_NE(dvg.NoteOrNull(3), nullptr);
  EXPECT_EQ(Kel_BLC_String(*dvg.NoteOrNull(3)), "second");
  // NoteOrNull only looks, whereas Note creates a missing note; checking with Note would make the
  // very entries that must be absent.
  for (int i : {0, 1, 2, 4, 5, 6, 7}) {
    EXPECT_EQ(dvg.NoteOrNull(i), nullptr) << i;
  }
  EXPECT_EQ(Kel_BLC_String(*dtx.LineOrNull(5)), "five");
  // Index 27 must not be pulled back to the last line, 26.
  EXPECT_EQ(dtx.LineOrNull(26), nullptr);
  // Out-of-range lines are taken all the same: nothing is refused.
  for (std::int16_t s : statuses) {
    EXPECT_TRUE(s == ST_OK || s == ST_DONE || s == ST_END) << s;
  }
}

// Since an empty text 1 has no line, loading cannot clear a text 1 that the target already holds.
// A caller who wants an exact copy has to call Clear on the target first.
TEST(ProgramRecords, EmptyTextOneIsNotWrittenAndALoadKeepsIt) {
  Kel_DVG dvg;
  dvg.text2.SetText("two");
  const std::string bytes = Lines(&dvg, nullptr);
  EXPECT_EQ(bytes.find("01 01"), std::string::npos);
  Kel_DVG target;
  target.text1.SetText("kept");
  Kel_DTX dtx;
  Kel_BLC_PZ in;
  Stream(in, bytes, 0, 0);
  ReadBoth(in, target, dtx);
  EXPECT_EQ(Kel_BLC_String(target.text1), "kept");
  EXPECT_EQ(Kel_BLC_String(target.text2), "two");
}

// In mode 1, bit 9 of the mask admits the general record and bit 10 the text record; a record
// whose bit is clear answers ST_DONE and leaves the line. In mode 0 the mask is not consulted.
TEST(ProgramRecords, TableSelection) {
  struct Case {
    const char* what;
    std::uint16_t mode;
    std::uint16_t mask;
    std::int16_t dvgStatus;
    std::int16_t dtxStatus;
  };
  const Case cases[] = {
      {"store mode 0 reads whatever the mask", 0, 0, ST_OK, ST_OK},
      {"mode 1, bits 9 and 10 set", 1, (1 << 9) | (1 << 10), ST_OK, ST_OK},
      {"mode 1, bit 9 clear", 1, 1 << 10, ST_DONE, ST_OK},
      {"mode 1, bit 10 clear", 1, 1 << 9, ST_OK, ST_DONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kel_DVG dvg;
    Kel_DTX dtx;
    Kel_BLC_PZ a;
    // Two lines are needed: with one alone, a record that takes it reports ST_END instead of
    // ST_OK.
    Stream(a, "01 01 x\r\n01 02 y\r\n", c.mode, c.mask);
    a.ReadRecord();
    EXPECT_EQ(dvg.ReadRecord(&a), c.dvgStatus);
    Kel_BLC_PZ b;
    Stream(b, "01 10  1 t\r\n01 10  2 u\r\n", c.mode, c.mask);
    b.ReadRecord();
    EXPECT_EQ(dtx.ReadRecord(&b), c.dtxStatus);
  }
}

TEST(ProgramRecords, StreamEndsAndForeignGroups) {
  Kel_DVG dvg;
  EXPECT_EQ(dvg.ReadRecord(nullptr), ST_NO_DATA);
  Kel_BLC_PZ in;
  Stream(in, "02 01 x\r\n", 0, 0);
  in.ReadRecord();
  EXPECT_EQ(dvg.ReadRecord(&in), ST_END);
  Kel_BLC_PZ last;
  Stream(last, "01 01 x\r\n", 0, 0);
  last.ReadRecord();
  EXPECT_EQ(dvg.ReadRecord(&last), ST_END);  // taken, and no line follows
  EXPECT_EQ(Kel_BLC_String(dvg.text1), "x");
}

// The head "01 02 " adds 6 characters to the 260 of the text, well past the 255 that fit. Writing
// stops at that line, so even the number and flag lines that are otherwise always written are
// missing.
TEST(ProgramRecords, ALineTooLongToReadBackStopsTheWriting) {
  const std::string longText(260, 'x');
  Kel_DVG dvg;
  dvg.text2.SetText(longText.c_str());
  Kel_BLC_ASC out;
  out.Alloc(64);
  EXPECT_FALSE(dvg.WriteRecords(&out));
  EXPECT_EQ(Kel_BLC_String(out), "") << "nothing after the refused line";
  Kel_DTX dtx;
  dtx.Line(3)->SetText(longText.c_str());
  EXPECT_FALSE(dtx.WriteRecords(&out));
  // The text of one line that still fits: 255 characters with its head.
  dtx.Line(3)->SetText(std::string(255 - 9, 'y').c_str());
  EXPECT_TRUE(dtx.WriteRecords(&out));
}

TEST(ProgramRecords, ClearDropsEverything) {
  Kel_DVG dvg;
  Kel_DTX dtx;
  Fill(dvg, dtx);
  dvg.Clear();
  dtx.Clear();
  Kel_DVG fresh;
  Kel_DTX freshText;
  EXPECT_EQ(Lines(&dvg, &dtx), Lines(&fresh, &freshText));
  // Comparing the bytes cannot tell an empty note from a dropped one, as neither writes a line, so
  // the note itself is checked.
  EXPECT_EQ(dvg.NoteOrNull(1), nullptr);
  EXPECT_EQ(Kel_BLC_String(dtx.caption.text), " --- ");
}

// Records which texts land in which cells.
class CellLog : public Kel_DC {
 public:
  bool TextAtCell(const Kel_BLC* text, std::int32_t col, std::int32_t row) override {
    // Packs the cell into one number, column 3 and row 10 giving 3010. This stays unambiguous
    // while rows are below 1000.
    cells.emplace_back(Kel_BLC_String(*text), col * 1000 + row);
    return true;
  }
  std::vector<std::pair<std::string, int>> cells;
};

TEST(ProgramRecords, DrawLinesKeepsTheRowsOfMissingLines) {
  Kel_DTX dtx;
  dtx.Line(0)->SetText("zero");
  dtx.Line(5)->SetText("five");
  CellLog dc;
  dtx.DrawLines(3, 10, &dc);
  const std::vector<std::pair<std::string, int>> expected = {{"zero", 3010}, {"five", 3015}};
  EXPECT_EQ(dc.cells, expected);
}

TEST(ProgramRecords, FieldBinding) {
  Kel_DVG dvg;
  Kel_DTX dtx;
  Kel_BLC_STR name("PROG1");
  dtx.SetProgramName(&name);
  struct Case {
    std::int16_t id;
    bool dvgBinds;
    bool dtxBinds;
  };
  const Case cases[] = {{101, true, false}, {106, true, false}, {107, false, false},
                        {117, true, false}, {127, true, false}, {137, true, false},
                        {160, true, true},  {139, false, true}, {146, false, true},
                        {150, false, true}, {176, false, true}, {177, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Kel_BOX box;
    box.SetFieldId(c.id);
    EXPECT_EQ(dvg.BindBox(&box, 100), c.dvgBinds);
    Kel_BOX other;
    other.SetFieldId(c.id);
    EXPECT_EQ(dtx.BindBox(&other, 100), c.dtxBinds);
  }
  // A bound note line is made on the way.
  EXPECT_NE(dvg.NoteOrNull(7), nullptr);
  EXPECT_NE(dtx.LineOrNull(26), nullptr);
}

TEST(ProgramRecords, GeneralRecordEditedOnItsFormPage) {
  Kel_DVG dvg;
  dvg.text1.SetText("before");
  ScriptedPage page({1, 3, 33});
  page.steps = {{[](Kel_MSK& form) {
                   EXPECT_EQ(ScriptedPage::Text(form, 1), "before");
                   ScriptedPage::Type(form, 1, "typed");
                   ScriptedPage::Type(form, 33, "note three");
                 },
                 13}};
  // Edit returns the code that closed the page. The form number is 10 plus 50 for each page, so
  // page 12 is limited to 9 and gives 460, while -4 is raised to 0 and gives 10.
  EXPECT_EQ(dvg.Edit(12), 13);
  EXPECT_EQ(page.shown, "DVG.TXF 460") << "a page above 9 counts as 9";
  EXPECT_EQ(Kel_BLC_String(dvg.text1), "typed");
  EXPECT_EQ(Kel_BLC_String(*dvg.NoteOrNull(3)), "note three");
  EXPECT_TRUE(page.ended);
  // The boxes must be released when the page ends, or the form would keep pointing into a record
  // that may be gone.
  EXPECT_EQ(ScriptedPage::Text(page.form, 1), "<unbound>");
  page.steps.clear();
  dvg.Edit(-4);
  EXPECT_EQ(page.shown, "DVG.TXF 10");
  page.showable = false;
  EXPECT_EQ(dvg.Edit(0), 0);
}

// Codes 13, 52 and 2 confirm and 10 does not. The typed line is kept in either case, because a
// refused edit does not restore the old text.
TEST(ProgramRecords, TextRecordEditedUntilConfirmed) {
  struct Case {
    bool full;
    std::int16_t code;
    bool confirmed;
    const char* form;
  };
  const Case cases[] = {{false, 13, true, "DTX.TXF 10"},
                        {false, 52, true, "DTX.TXF 10"},
                        {true, 2, true, "DTX.TXF 50"},
                        {true, 10, false, "DTX.TXF 50"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Kel_DTX dtx;
    ScriptedPage page({41, 52});
    page.steps = {{[](Kel_MSK& form) { ScriptedPage::Type(form, 52, "line two"); }, c.code}};
    EXPECT_EQ(c.full ? dtx.EditFull() : dtx.Edit(), c.confirmed);
    EXPECT_EQ(page.shown, c.form);
    EXPECT_EQ(Kel_BLC_String(*dtx.LineOrNull(2)), "line two");
  }
  Kel_DTX none;
  EXPECT_FALSE(none.Edit()) << "no form page";
}

TEST(ProgramRecords, TextBoxShowsTheLines) {
  Kel_DTX dtx;
  dtx.Line(2)->SetText("two");
  Kel_MSK form;
  ASSERT_TRUE(dtx.AddTextBox(4, 6, &form));
  ASSERT_EQ(form.Count(), 1);
  auto* box = dynamic_cast<Kel_BOX_TXT*>(form.At(0));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->StringCount(), Kel_DTX::kLines);
  // The box shows the record's own strings, not copies, so the record must outlive the form.
  EXPECT_EQ(box->StringArray()[2], dtx.LineOrNull(2));
  EXPECT_EQ(box->Format().valueWidth, 81);
}

}  // namespace
