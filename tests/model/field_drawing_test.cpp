// Field faces on an image surface: what each display type writes where, the check-mark
// texts, hidden text, labels above, markers, caption lines, the bar, the string array, the
// access rules of a form, and that painting leaves no GDI object behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "base/Kel_DC.h"
#include "model/Kel_BIG.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "model/block_text.h"
#include "w32/gdi_test.h"
#include "w32/user_test.h"

namespace {

// One recorded text with its cell position. Equality covers all three parts, so comparing whole
// vectors also checks the order of drawing.
struct Drawn {
  std::string text;
  std::int32_t column;
  std::int32_t row;
  bool operator==(const Drawn& o) const {
    return text == o.text && column == o.column && row == o.row;
  }
};

// GoogleTest prints values through this operator, so a failed comparison shows text and cell
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Drawn& d) {
  return os << "\"" << d.text << "\"@" << d.column << "," << d.row;
}

// A real surface that also notes every text and box it is asked for.
class RecordingDC : public Kel_DC {
 public:
  // The text is noted before the real call, so it is recorded whatever the surface then does with
  // it. An empty list means that no text was even asked for.
  bool TextAtCell(const Kel_BLC* text, std::int32_t col, std::int32_t row) override {
    texts.push_back({Str(text), col, row});
    return Kel_DC::TextAtCell(text, col, row);
  }
  bool FramedBox(std::int32_t c1, std::int32_t r1, std::int32_t c2, std::int32_t r2,
                 std::int16_t colour, std::int16_t frame) override {
    // The RECT holds cells, not pixels: left and right are columns, top and bottom are rows.
    boxes.push_back(RECT{c1, r1, c2, r2});
    colours.push_back(colour);
    return Kel_DC::FramedBox(c1, r1, c2, r2, colour, frame);
  }
  std::vector<Drawn> texts;
  std::vector<RECT> boxes;
  std::vector<std::int16_t> colours;
};

class FieldDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::test::SetScreenSize(1280, 1024);
    // The white ground matters to the bar test, which recognises an unpainted pixel by it.
    m_image = w32::test::CreateImageDC(1000, 500, RGB(255, 255, 255));
    m_dc.SetFonts(&m_fonts);
    m_dc.SetPalette(&m_palette);
    m_dc.SetDC(m_image);
    ASSERT_TRUE(m_dc.MakeScreenFonts(80, 60, 300, 200));
    // The 20 rows set here are the limit that the field placed on row 21 goes past.
    m_dc.SetCells(80, 20);
  }
  // GoogleTest runs this even when the assertion in SetUp fails, so the image made before it is
  // still released.
  void TearDown() override {
    DeleteDC(m_image);
    w32::test::Reset();
  }
  // Sets the type, the position and the label, value and unit widths, all in cells. Other format
  // values keep what the field had, so a test sets markers, kinds or colours itself.
  static void Place(Kel_BOX0& f, std::int16_t type, std::int16_t column, std::int16_t row,
                    std::int16_t lw, std::int16_t vw, std::int16_t uw) {
    f.Format().typeWord = type;
    f.Format().column = column;
    f.Format().row = row;
    f.Format().labelWidth = lw;
    f.Format().valueWidth = vw;
    f.Format().unitWidth = uw;
  }
  Kel_FONTS m_fonts;
  Kel_Farben m_palette;
  RecordingDC m_dc;
  HDC m_image = nullptr;
};

TEST_F(FieldDrawing, TextsByDisplayType) {
  Kel_BLC_STR secret("abcde");
  std::int16_t n = 42;
  std::uint8_t bits = 1;
  Kel_BOX0 hidden;
  Place(hidden, Kel_BOX0::kShowHidden, 20, 3, 10, 8, 0);
  hidden.SetLabelText("Password");
  hidden.BindString(&secret);
  hidden.Draw(0, &m_dc, false);
  // The value appears as one bullet character per letter, five for "abcde", not filled up to the
  // width of 8. Only the drawn text is masked; the bound string must stay as it was.
  EXPECT_EQ(m_dc.texts, (std::vector<Drawn>{{"Password", 20, 3}, {"\x95\x95\x95\x95\x95", 20, 3}}));
  EXPECT_EQ(Str(secret), "abcde");

  m_dc.texts.clear();
  Kel_BOX0 number;
  Place(number, 15, 20, 4, 105, 6, 2);
  number.SetLabelText("Count of it");
  number.SetUnitText("pcs");
  number.Format().markerBits = 0x05;
  number.BindShort(&n);
  number.Draw(0, &m_dc, true);
  // A label width of 100 or more puts the label one row above, cut to the rest: 105 gives "Count"
  // on row 3. The value is right-aligned, 20 + 6 - 2 + 1 = 25. The two markers take two cells each
  // from column 26, which moves the unit, cut to "pc", to column 30.
  EXPECT_EQ(m_dc.texts,
            (std::vector<Drawn>{
                {"Count", 20, 3}, {"pc", 30, 4}, {" ?", 26, 4}, {" A", 28, 4}, {"42", 25, 4}}));

  m_dc.texts.clear();
  Kel_BOX0 off;
  Place(off, 15 | Kel_MASKE::kNeverDrawn, 20, 4, 5, 6, 0);
  off.BindShort(&n);
  off.Draw(0, &m_dc, true);
  Kel_BOX0 below;
  Place(below, 15, 20, 21, 5, 6, 0);
  below.BindShort(&n);
  below.Draw(0, &m_dc, true);
  EXPECT_TRUE(m_dc.texts.empty()) << "bit 0x80 and a row off the surface draw nothing";

  Kel_BOX0 bit;
  Place(bit, Kel_BOX0::kShowBit, 10, 2, 0, 2, 0);
  bit.BindBitByte(&bits);
  struct Case {
    std::uint16_t kind;
    std::int16_t width;
    std::uint8_t value;
    // Kind 5 swaps the two marks of kind 4. One cell has no room for "OK", so "X" is used, and
    // three cells pad it to "OK ". The text is not always as long as the width: kind 0 gives " 0"
    // for a width of 3.
    const char* text;
  } marks[] = {
      {4, 2, 1, "OK"}, {4, 2, 0, "- "},  {5, 2, 1, "- "},  {5, 2, 0, "OK"},
      {4, 1, 1, "X"},  {4, 3, 1, "OK "}, {2, 3, 1, " 1 "}, {2, 2, 0, "- "},
      {6, 2, 1, "X "}, {0, 2, 1, "1 "},  {0, 3, 0, " 0"},
  };
  for (const Case& c : marks) {
    m_dc.texts.clear();
    bit.Format().graphicKind = c.kind;
    bit.Format().valueWidth = c.width;
    // The field is bound to this variable, so the next Draw picks up the new value without binding
    // again.
    bits = c.value;
    bit.Draw(0, &m_dc, false);
    ASSERT_EQ(m_dc.texts.size(), 1u);
    EXPECT_EQ(m_dc.texts[0].text, c.text) << "kind " << c.kind << " width " << c.width;
  }
}

TEST_F(FieldDrawing, CaptionDrawsACutCopyAndKeepsItsText) {
  Kel_BIG caption;
  caption.width = 10;
  caption.frameHeight = 3;
  caption.text.SetText("A caption far wider than ten");
  Kel_BOX0 field;
  Place(field, Kel_BOX0::kShowCaption, 4, 5, 0, 0, 0);
  field.BindCaption(&caption);
  field.Draw(0, &m_dc, false);
  ASSERT_EQ(m_dc.texts.size(), 1u);
  // The text is cut to the caption's width of 10, which keeps the blank after "caption", and
  // starts one cell right of the field's column, 4 + 1 = 5.
  EXPECT_EQ(m_dc.texts[0], (Drawn{"A caption ", 5, 5}));
  EXPECT_EQ(Str(caption.text), "A caption far wider than ten");
  ASSERT_EQ(m_dc.boxes.size(), 1u);
  // The frame starts one row above the text, 5 - 1 = 4, ends frameHeight rows further at 7, and
  // reaches from column 4 to 4 + 10 = 14.
  EXPECT_EQ(m_dc.boxes[0].top, 4);
  EXPECT_EQ(m_dc.boxes[0].bottom, 7);
  EXPECT_EQ(m_dc.boxes[0].right, 14);
  m_dc.boxes.clear();
  // A frame height of zero means no frame at all, not a frame without height.
  caption.frameHeight = 0;
  field.Draw(0, &m_dc, false);
  EXPECT_TRUE(m_dc.boxes.empty());
}

TEST_F(FieldDrawing, BarOfTwoAndAHalfCells) {
  Kel_BOX0 bar;
  Place(bar, Kel_BOX0::kShowGraphic, 3, 2, 0, 0, 0);
  bar.Format().graphicKind = 1;
  // For this graphic kind, min holds the length of the bar in cells, and fractions count.
  bar.Format().min = 2.5;
  bar.Format().textColor = 4;
  bar.Draw(0, &m_dc, false);
  const std::int32_t cell = m_dc.CellWidth();
  std::int32_t x = 3;
  std::int32_t y = 2;
  // Both arguments are changed in place: cells go in, pixels come out.
  ASSERT_TRUE(m_dc.CellToPixel(x, y, true));
  // Goes up from y to a pixel row inside the bar. With a cell 8 pixels wide that is y - 4 - 1, and
  // the bar's end lies at x + 20, so x + 18 must be coloured and x + 20 still white.
  const int mid = y - cell / 2 - static_cast<int>(0.2 * cell);
  // Filled up to the frame in the bar's last pixel column, and nothing after it.
  EXPECT_EQ(w32::test::PixelAt(m_image, x + 1, mid), m_palette.Color(4));
  EXPECT_EQ(w32::test::PixelAt(m_image, x + cell * 5 / 2 - 2, mid), m_palette.Color(4));
  EXPECT_EQ(w32::test::PixelAt(m_image, x + cell * 5 / 2, mid), RGB(255, 255, 255));
}

TEST_F(FieldDrawing, PaintingLeavesNoGdiObjects) {
  Kel_BIG caption;
  Kel_BOX0 framed, line, box, input;
  Place(framed, Kel_BOX0::kShowGraphic, 3, 2, 2, 12, 4);
  framed.Format().graphicKind = 2;
  Place(line, Kel_BOX0::kShowGraphic, 3, 6, 2, 24, 4);
  line.Format().graphicKind = 4;
  Place(box, Kel_BOX0::kShowCaption, 3, 9, 0, 0, 0);
  box.BindCaption(&caption);
  Place(input, 15, 20, 12, 5, 6, 0);
  // Counted after the fixture has made its fonts and image, so only objects left over from
  // painting can change the number.
  const std::size_t before = w32::test::LiveGdiObjects();
  // The count must match exactly, so a single object kept from any round fails the test, even one
  // held for reuse.
  for (int round = 0; round < 3; ++round) {
    framed.Draw(0, &m_dc, false);
    line.Draw(0, &m_dc, false);
    box.Draw(0, &m_dc, false);
    input.DrawInputFrame(&m_dc);
    input.DrawBackground(&m_dc);
  }
  EXPECT_EQ(w32::test::LiveGdiObjects(), before);
}

TEST_F(FieldDrawing, StringArrayDrawsOneRowPerString) {
  Kel_BLC_STR a("one"), b("two"), c("three");
  Kel_BLC_STR* rows[] = {&a, &b, &c};
  Kel_BOX_TXT f;
  Place(f, Kel_BOX0::kShowStringArray, 5, 10, 0, 4, 0);
  f.BindStringArray(rows, 3);
  f.Draw(0, &m_dc, false);
  // Each string takes the next row down from the field's own, and the value width applies to each
  // by itself: "three" is cut to "thre".
  EXPECT_EQ(m_dc.texts, (std::vector<Drawn>{{"one", 5, 10}, {"two", 5, 11}, {"thre", 5, 12}}));
}

TEST_F(FieldDrawing, FormDrawsByAccessBitsWithBackgrounds) {
  Kel_MSK form;
  std::int16_t v = 7;
  for (std::int16_t access : {0x00, 0x22, 0x02}) {
    Kel_BOX* b = form.AppendBox();
    b->SetNumber(4);
    b->SetFieldId(5);
    b->Format().typeWord = 15;
    b->Format().access = access;
    b->Format().column = 10;
    // Count() already includes the box just appended, so the fields land on rows 1, 2 and 3 and
    // the recorded row tells which one was drawn.
    b->Format().row = static_cast<std::int16_t>(form.Count());
    b->Format().valueWidth = 3;
    b->BindShort(&v);
  }
  form.SetGroupMask(0x0C);
  form.Draw(&m_dc);
  ASSERT_EQ(m_dc.texts.size(), 1u);
  // Access 0 is drawn although it shares no bit with the mask 0x0C; 0x22 and 0x02 share none
  // either and stay hidden. The digit is right-aligned in its three cells, 10 + 3 - 1 + 1 = 13.
  EXPECT_EQ(m_dc.texts[0], (Drawn{"7", 13, 1}));
  EXPECT_EQ(m_dc.boxes.size(), 1u) << "the background of the drawn field";
  // Drawing the form also changes the surface's column count, from the 80 of SetUp to 10 + 3, the
  // field's column plus its value width.
  EXPECT_EQ(m_dc.Columns(), 13);
  m_dc.texts.clear();
  form.SetGroupMask(0x03);
  form.Draw(&m_dc);
  // With mask 0x03 two of the three fields are drawn, although 0x22 and 0x02 both share bit 0x02
  // with it, so a common bit is not the whole rule. Only the count is checked here, not which
  // fields they are.
  EXPECT_EQ(m_dc.texts.size(), 2u);
}

}  // namespace
