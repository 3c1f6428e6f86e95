// Box kinds and extensions: shared extensions counted by reference, the name and byte-grid
// extensions, the string-array field, line padding; and the field's hit test and clicks.
#include <gtest/gtest.h>

#include <string>

#include "base/Kel_BLC.h"
#include "base/temp_folder.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "model/block_text.h"

namespace {

// Counts its deletions.
class CountedExtension : public Kel_BEX {
 public:
  // The counter belongs to the test and must outlive the extension, because the destructor writes
  // through this pointer.
  explicit CountedExtension(int* deleted) : m_deleted(deleted) {}
  ~CountedExtension() override { ++*m_deleted; }

 private:
  int* m_deleted;
};

// Three fields share one extension, so its reference count follows the fields and the last one to
// go deletes it. The test never deletes it itself.
TEST(BoxExtension, LivesAsLongAsAFieldHoldsIt) {
  int deleted = 0;
  auto* ext = new CountedExtension(&deleted);
  auto* form = new Kel_MSK();
  for (int i = 0; i < 3; ++i) {
    // Two fields get id 5 and the last one id 7; attaching with 0 below still reaches all three,
    // so 0 does not pick by id.
    form->AppendBox()->SetFieldId(static_cast<std::int16_t>(i == 2 ? 7 : 5));
  }
  EXPECT_EQ(form->AttachExtension(ext, 0), 3);
  auto* third = dynamic_cast<Kel_BOX*>(form->At(2));
  // Setting the extension a field already holds must leave the count at 3; an extra reference
  // would keep it alive after the form is gone.
  EXPECT_TRUE(third->SetExtension(ext)) << "the same extension again";
  EXPECT_EQ(ext->RefCount(), 3);
  // The cursor is put back to 0 before each removal, so the second call takes the field that has
  // moved up to the front.
  form->Seek(0);
  form->RemoveAtCursor();
  form->Seek(0);
  form->RemoveAtCursor();
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(ext->RefCount(), 1);
  delete form;
  EXPECT_EQ(deleted, 1);
  Kel_MSK empty;
  EXPECT_EQ(empty.AttachExtension(ext, 0), 0) << "an empty form attaches nothing";
}

// The lookup starts at the file line given in the format's decimals, here 2, just after the title.
// Value 0 gives "Off" and value 1 "On". Value 2 meets the line of kind 12 and is shown as a
// number, although a line of kind 11 with a 2 follows later.
TEST(BoxExtension, NameFieldShowsTheNameOfValuePlusOne) {
  TempFolder tmp;
  TempFolder::WriteBytes(tmp / "NAMES.TXT",
                         "title\r\n11;0;Off;x\r\n11;1;On;y\r\n12;2;No\r\n11;2;Late;z\r\n");
  struct Case {
    const char* what;
    std::string file;
    std::int16_t from;
    std::int16_t value;
    const char* line;
  } cases[] = {
      {"value 1", tmp.Win("NAMES.TXT"), 2, 1, "    On"},
      {"value 0", tmp.Win("NAMES.TXT"), 2, 0, "   Off"},
      {"after a line of another kind", tmp.Win("NAMES.TXT"), 2, 2, "     2"},
      {"a missing file", tmp.Win("NONE.TXT"), 2, 1, "     1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kel_BOX f;
    f.Format().typeWord = Kel_BOX0::kShowName;
    f.Format().column = 3;
    f.Format().valueWidth = 4;
    f.Format().labelWidth = 4;
    f.Format().decimals = c.from;
    f.SetUnitText(c.file.c_str());
    std::int16_t v = c.value;
    f.BindShort(&v);
    Kel_BLC_STR line;
    line.Alloc(40);
    f.WriteValueExt(&line);
    // Column 3 and value width 4 make a line of 3 - 1 + 4 = 6 characters with the text at its
    // right end, so "Off" has three blanks before it.
    EXPECT_EQ(Str(line), std::string(c.line).substr(0, 6));
    // The test sets no extension, so the field has made its own, even where the file is missing.
    EXPECT_NE(f.Extension(), nullptr);
  }
}

// A cell is valueWidth + unitWidth = 4 columns wide and a row holds max = 16 cells. The block is
// declared before the field, so it outlives the binding.
TEST(BoxExtension, ByteGridGeometry) {
  Kel_BLC_STR block;
  block.AllocFilled(40, 0);
  Kel_BOX f;
  f.Format().typeWord = Kel_BOX0::kShowBlockByte;
  f.Format().max = 16;
  f.Format().valueWidth = 3;
  f.Format().unitWidth = 1;
  f.Format().column = 5;
  f.Format().row = 2;
  f.BindBlock(&block);
  auto* dump = new Kel_BEX_DUMP();
  f.SetExtension(dump);
  // Byte 17 is cell 1 of the second grid row: column 5 + 1 * 4 = 9, row 2 + 1 = 3.
  block.SetMark(17);
  std::int16_t column = 0;
  std::int16_t row = 0;
  ASSERT_TRUE(f.CursorPos(column, row));
  EXPECT_EQ(column, 9);
  EXPECT_EQ(row, 3);
  // The way back from a click to a byte: (13 - 5) / 4 is cell 2, row 4 - 2 is 2, so the mark goes
  // to 2 * 16 + 2 = 34.
  EXPECT_EQ(f.HandleKey(13, 4), 93);
  EXPECT_EQ(block.Mark(), 34);
  // The 16 cells cover columns 5 to 68, so column 70 is no hit.
  EXPECT_EQ(f.HandleKey(70, 3), 0);
  RECT r{};
  f.FullRect(&r);
  EXPECT_EQ(r.right, 5 + 16 * 4);
  // 40 bytes at 16 a row need three rows, 2 to 4. The bottom is the last row itself, while the
  // right edge is one past the last column.
  EXPECT_EQ(r.bottom, 4);
  EXPECT_FALSE(f.PrintToPage(0, 0));
  // A huge maximum from a file stays a sane cell count.
  f.Format().max = 1e300;
  EXPECT_EQ(f.HandleKey(6, 2), 93);
}

TEST(BoxKinds, StringArrayKeepsItsCountAndChecksItsBinding) {
  Kel_BLC_STR a("first line");
  Kel_BLC_STR c("third");
  Kel_BLC_STR* rows[] = {&a, nullptr, &c};
  Kel_BOX_TXT f;
  f.Format().valueWidth = 5;
  ASSERT_TRUE(f.BindStringArray(rows, 3));
  // The bound count of 3 has to hold against this change; a count taken from the format would read
  // far past the array.
  f.Format().decimals = 200;  // a later form load may change the format
  Kel_BLC_STR out;
  EXPECT_TRUE(f.RowText(0, &out));
  // The row text is cut to the value width of 5.
  EXPECT_EQ(Str(out), "first");
  EXPECT_FALSE(f.RowText(1, &out)) << "a missing string";
  EXPECT_TRUE(f.RowText(2, &out));
  EXPECT_FALSE(f.RowText(3, &out)) << "past the field's own count";
  EXPECT_FALSE(f.PrintToPage(0, 0));
  Kel_BLC_STR plain;
  f.BindString(&plain);
  EXPECT_FALSE(f.RowText(0, &out)) << "not bound to an array";
  EXPECT_FALSE(f.BindStringArray(nullptr, 2));
}

TEST(BoxKinds, PadLine) {
  Kel_BOX f;
  f.Format().column = 5;
  f.Format().row = 2;
  f.Format().valueWidth = 4;
  f.Format().labelWidth = 103;
  Kel_BLC_STR line;
  line.Alloc(40);
  line.AppendText("ab");
  // The line is filled with blanks up to this field's place, here seven characters. A longer line
  // is left as it is, and row 3 below is refused because the field is on row 2.
  EXPECT_TRUE(f.PadLine(&line, 2));
  EXPECT_EQ(Str(line), "ab     ");
  Kel_BLC_STR past("0123456789");
  past.SetPosEnd();
  EXPECT_TRUE(f.PadLineTo(&past));
  EXPECT_EQ(Str(past), "0123456789");
  EXPECT_FALSE(f.PadLine(&line, 3));
}

TEST(FieldClicks, HitTestByPart) {
  Kel_BOX0 f;
  f.Format().typeWord = 15;
  f.Format().column = 20;
  f.Format().row = 4;
  f.Format().valueWidth = 10;
  f.Format().labelWidth = 10;
  f.Format().unitWidth = 3;
  f.Format().markerBits = 0x05;
  struct Case {
    std::int16_t column;
    std::int16_t row;
    std::int16_t code;
  } cases[] = {
      {20, 4, 93}, {29, 4, 93}, {30, 4, 80}, {31, 4, 80}, {32, 4, 82}, {33, 4, 82},
      {34, 4, 94}, {36, 4, 94}, {37, 4, 0},  {19, 4, 92}, {15, 4, 0},  {15, 0, 0},
      {9, 0, 0},   {20, 5, 0},  {20, 3, 0},  {0, 4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.HitTest(c.column, c.row), c.code) << c.column << "," << c.row;
  }
  // FormHit drops the hits on the label and the unit that HitTest reports, but keeps the marker.
  EXPECT_EQ(f.FormHit(19, 4), 0);
  EXPECT_EQ(f.FormHit(34, 4), 0);
  EXPECT_EQ(f.FormHit(32, 4), 82);
  // A caption object never answers; a big static text spans rows below its row.
  f.Format().typeWord = Kel_BOX0::kShowCaption;
  EXPECT_EQ(f.HitTest(22, 4), 0);
  f.Format().typeWord = Kel_BOX0::kShowStatic;
  f.Format().font = 4;
  EXPECT_EQ(f.HitTest(22, 7), 93);
  EXPECT_EQ(f.HitTest(22, 8), 0);
}

TEST(FieldClicks, MarkerTwoTogglesTheBit) {
  Kel_BOX0 f;
  f.Format().typeWord = Kel_BOX0::kShowBit;
  f.Format().column = 10;
  f.Format().row = 1;
  f.Format().valueWidth = 2;
  f.Format().markerBits = 0x04;
  // The decimals give the number of the bit, so bit 0 changes: 0x06 becomes 0x07 and then 0x06
  // again, with bits 1 and 2 untouched.
  f.Format().decimals = 0;
  std::uint8_t bits = 0x06;
  f.BindBitByte(&bits);
  EXPECT_EQ(f.HandleKey(12, 1), 82);
  EXPECT_EQ(bits, 0x07);
  EXPECT_EQ(f.HandleKey(12, 1), 82);
  EXPECT_EQ(bits, 0x06);
  // A click on the value itself is reported but does not toggle.
  EXPECT_EQ(f.HandleKey(10, 1), 93);
  EXPECT_EQ(bits, 0x06);
}

TEST(FieldClicks, FullRectAndExtent) {
  Kel_BOX0 f;
  f.Format().typeWord = 15;
  f.Format().column = 20;
  f.Format().row = 4;
  f.Format().valueWidth = 10;
  f.Format().labelWidth = 105;
  f.Format().unitWidth = 3;
  f.Format().markerBits = 0x03;
  RECT r{};
  f.FullRect(&r);
  // A label width over 100 puts the label to the left of the value, 105 - 100 = 5 columns: 20 - 5
  // = 15. The right edge is 20 + 10 + 2 * 2 for two markers + 3 for the unit = 37.
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.right, 37);
  // Extending makes a union: the left and bottom edges move out to the field, while the top stays
  // at 2, above the field's row.
  RECT grown{30, 2, 31, 2};
  f.ExtendRect(&grown);
  EXPECT_EQ(grown.left, 15);
  EXPECT_EQ(grown.top, 2);
  EXPECT_EQ(grown.bottom, 4);
  EXPECT_GE(f.GetRightEdge(), 23);
}

}  // namespace
