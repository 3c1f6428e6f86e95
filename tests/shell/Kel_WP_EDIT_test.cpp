// The field editor on its own under a recording parent: how a value is loaded, what each key
// does to text and caret, what goes on to the parent, and where the caret is drawn.
#include "shell/Kel_WP_EDIT.h"

#include <memory>
#include <string>
#include <vector>

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_View.h"
#include "model/Kel_BOX.h"
#include "model/Kel_LDBO.h"
#include "pane_fixture.h"

namespace {

// One input: a virtual key, or a typed character when key is 0.
struct Input {
  // No virtual key has the code 0, so 0 is free to mark the input as a character.
  UINT key;
  char ch;
};
constexpr Input K(UINT key) {
  return {key, 0};
}
constexpr Input C(char ch) {
  return {0, ch};
}

// One box is bound either to m_string or to m_number, and the editor is bound to that box. A test
// can therefore compare the editor's working text with the stored value, which changes only on
// Commit or a choice.
class EditorTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    // Made after the screen template, as every pane of the program is.
    m_editor = std::make_unique<Kel_WP_EDIT>();
    ASSERT_NE(m_editor->Attach(m_host), nullptr);
  }
  void TearDown() override {
    // The editor goes first, while the host window and the box it is bound to still exist. The
    // text check is static, so one left installed would also apply to the tests that follow.
    m_editor.reset();
    Kel_WP_EDIT::SetTextCheck(nullptr);
    PaneTest::TearDown();
  }
  // A text field of the width holding the text, or a number field holding the value.
  void BindText(const char* text, std::int16_t width, std::int16_t type = Kel_BOX0::kShowText) {
    m_string.SetText(text);
    Describe(type, width);
    m_box.BindString(&m_string);
    m_editor->Bind(&m_box, nullptr);
  }
  void BindNumber(std::int16_t value, std::int16_t width) {
    m_number = value;
    Describe(Kel_BOX0::kShowInt, width);
    m_box.BindShort(&m_number);
    m_editor->Bind(&m_box, nullptr);
  }
  // Column and row count from 1. The position test relies on column 3 and row 2 being set here.
  void Describe(std::int16_t type, std::int16_t width) {
    Kel_MASKE& f = m_box.Format();
    f.typeWord = type;
    f.fieldId = 5;
    f.column = 3;
    f.row = 2;
    f.valueWidth = width;
    m_box.SetEditable(true);
  }
  void Feed(const std::vector<Input>& inputs) {
    for (const Input& in : inputs) {
      if (in.key) {
        w32::test::KeyDown(in.key);
      } else {
        // The cast keeps a character above 0x7F from being sign-extended into a negative code.
        w32::test::TypeChar(static_cast<unsigned char>(in.ch));
      }
    }
    w32::test::RunUntilIdle();
  }
  // Keys the host received, in order of arrival. Records pile up until s_records is cleared, so
  // clear it before feeding the keys under test.
  std::vector<WPARAM> ForwardedKeys() {
    std::vector<WPARAM> keys;
    for (const auto& r : s_records) {
      if (r.msg == WM_KEYDOWN) {
        keys.push_back(r.wParam);
      }
    }
    return keys;
  }

  // Held by pointer so that SetUp can choose the moment of creation and TearDown can end it ahead
  // of the members below, whose addresses it works with.
  std::unique_ptr<Kel_WP_EDIT> m_editor;
  Kel_BOX m_box;
  Kel_BLC_STR m_string;
  std::int16_t m_number = 0;
};

// Text loads as it stands with the cursor in column 1. A number is set right but leaves the last
// column free: 42 in width 8 gives five blanks and two digits, seven characters, with the cursor
// on the 4 in column 6.
TEST_F(EditorTest, ValuesLoadLeftOrRightByTheirTypeWord) {
  struct Case {
    std::int16_t type;
    const char* text;
    std::int16_t width;
    const char* loaded;
    std::int16_t cursor;
  };
  const Case cases[] = {
      {Kel_BOX0::kShowText, "ab", 8, "ab", 1},
      {Kel_BOX0::kShowHidden, "pw", 8, "pw", 1},
      {Kel_BOX0::kShowText | 0x40, "ab", 4, "ab", 1},  // the bits above the low five do not count
      {Kel_BOX0::kShowInt, "", 8, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    BindText(c.text, c.width, c.type);
    // The row's own text and cursor are not used for a number. BindNumber replaces the string
    // binding just made with the short.
    if (c.type == Kel_BOX0::kShowInt) {
      BindNumber(42, 8);
      EXPECT_EQ(m_editor->Text(), "     42");
      EXPECT_EQ(m_editor->Cursor(), 6);
      continue;
    }
    EXPECT_EQ(m_editor->Text(), c.loaded);
    EXPECT_EQ(m_editor->Cursor(), c.cursor);
    EXPECT_EQ(m_editor->IsHidden(), c.type == Kel_BOX0::kShowHidden);
  }
}

// Padding goes up to width - 1 characters: 42 in width 3 already fills its two columns and gets no
// blank. A longer number is not cut, so -1234 takes all five columns of width 5. The cursor stands
// on the first character that is not padding.
TEST_F(EditorTest, NumbersFillingTheFieldStartAtColumnOne) {
  struct Case {
    std::int16_t value;
    std::int16_t width;
    const char* loaded;
    std::int16_t cursor;
  };
  const Case cases[] = {
      {42, 8, "     42", 6},  {42, 3, "42", 1}, {42, 2, "42", 1},
      {-1234, 5, "-1234", 1}, {7, 2, "7", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    BindNumber(c.value, c.width);
    EXPECT_EQ(m_editor->Text(), c.loaded);
    EXPECT_EQ(m_editor->Cursor(), c.cursor);
  }
}

// The editor's key table on a text field: what each key and character does.
TEST_F(EditorTest, KeysEditTheText) {
  // The cursor counts from 1 and can reach width + 1, the place after a full field. The forwarded
  // list must match in order as well as content.
  struct Case {
    const char* name;
    const char* start;
    std::int16_t width;
    std::vector<Input> inputs;
    const char* text;
    std::int16_t cursor;
    std::vector<WPARAM> forwarded;
  };
  // Some rows traced. Gap: three Rights from column 1 reach column 4, z lands there and column 3
  // becomes a blank, giving "ab z". Full field: X is inserted at column 2 of " abc", and the
  // leading blank is given up to make room, giving "Xabc". Last column: End goes to 5, Left to 4,
  // Z replaces c and the leading blank drops out, giving "abZ". In a full field of width 3, End
  // reaches column 4, but Right stops at 3 and the next Right goes to the parent.
  const Case cases[] = {
      {"overwrite", "abc", 8, {C('X')}, "Xbc", 2, {}},
      {"insert", "abc", 8, {K(VK_INSERT), C('X')}, "Xabc", 2, {}},
      {"insert twice toggles back", "abc", 8, {K(VK_INSERT), K(VK_INSERT), C('X')}, "Xbc", 2, {}},
      {"after the end", "abc", 8, {K(VK_END), C('d')}, "abcd", 5, {}},
      {"gap filled with blanks",
       "ab",
       8,
       {K(VK_RIGHT), K(VK_RIGHT), K(VK_RIGHT), C('z')},
       "ab z",
       5,
       {}},
      {"last column overwrites", "abc", 3, {K(VK_RIGHT), K(VK_RIGHT), C('Z')}, "abZ", 3, {}},
      {"full field shifts left", " abc", 4, {K(VK_RIGHT), K(VK_INSERT), C('X')}, "Xabc", 2, {}},
      {"last column with a leading blank",
       " abc",
       4,
       {K(VK_END), K(VK_LEFT), C('Z')},
       "abZ",
       4,
       {}},
      {"nothing beyond the width", "abc", 3, {K(VK_END), C('Z')}, "abc", 4, {}},
      {"backspace in column 1 deletes the first", "abc", 8, {K(VK_BACK)}, "bc", 1, {}},
      {"backspace", "abc", 8, {K(VK_RIGHT), K(VK_RIGHT), K(VK_BACK)}, "ac", 2, {}},
      {"delete", "abc", 8, {K(VK_RIGHT), K(VK_DELETE)}, "ac", 2, {}},
      {"delete after the end", "abc", 8, {K(VK_END), K(VK_DELETE)}, "abc", 4, {}},
      {"home", "abc", 8, {K(VK_END), K(VK_HOME)}, "abc", 1, {}},
      {"end", "abc", 8, {K(VK_END)}, "abc", 4, {}},
      {"right at the end goes on",
       "abc",
       3,
       {K(VK_RIGHT), K(VK_RIGHT), K(VK_RIGHT)},
       "abc",
       3,
       {VK_RIGHT}},
      {"left at column 1 goes on", "abc", 8, {K(VK_LEFT)}, "abc", 1, {VK_LEFT}},
      {"control characters are not typed", "abc", 8, {C('\x07'), C('\x1f')}, "abc", 1, {}},
      {"other keys go on",
       "abc",
       8,
       {K(VK_TAB), K(VK_RETURN), K(VK_ESCAPE), K(VK_PRIOR), K(VK_NEXT), K(VK_UP), K(VK_DOWN),
        K(VK_F2), K(VK_F11)},
       "abc",
       1,
       {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN, VK_F2, VK_F11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BindText(c.start, c.width);
    // One editor serves all rows, and a row such as "insert" ends with insert mode on. Without
    // this reset the next row's typing could insert instead of overwrite.
    if (m_editor->InsertMode()) {
      m_editor->ToggleInsert();
    }
    // Cleared after binding, so that only what the fed keys cause is compared.
    s_records.clear();
    Feed(c.inputs);
    EXPECT_EQ(m_editor->Text(), c.text);
    EXPECT_EQ(m_editor->Cursor(), c.cursor);
    EXPECT_EQ(ForwardedKeys(), c.forwarded);
    EXPECT_EQ(Kel_BLC_String(m_string), c.start);  // not committed
  }
}

// The keys do the same on every kind of value the editor takes text for.
TEST_F(EditorTest, EveryDisplayTypeTakesTheSameKeys) {
  const std::int16_t types[] = {Kel_BOX0::kShowText, Kel_BOX0::kShowHidden, Kel_BOX0::kShowInt,
                                Kel_BOX0::kShowReal, Kel_BOX0::kShowBit,    Kel_BOX0::kShowOption};
  for (std::int16_t type : types) {
    SCOPED_TRACE(type);
    BindText("", 6, type);
    m_editor->SetText("abcd");
    // SetCursor takes an index from 0, while Cursor() reports a column from 1; index 0 is column
    // 1.
    m_editor->SetCursor(0);
    Feed({K(VK_RIGHT), K(VK_DELETE)});
    EXPECT_EQ(m_editor->Text(), "acd");
    Feed({C('X'), K(VK_INSERT), C('Y')});
    EXPECT_EQ(m_editor->Text(), "aXYd");
    Feed({K(VK_HOME), K(VK_BACK)});
    EXPECT_EQ(m_editor->Text(), "XYd");
    Feed({K(VK_END)});
    EXPECT_EQ(m_editor->Cursor(), 4);
    // Turns off the insert mode switched on above; otherwise the next type's X would be inserted
    // and the expected texts would not hold.
    m_editor->ToggleInsert();
  }
}

TEST_F(EditorTest, TheCaretIsABarWhenInsertingAndAnUnderlineWhenOverwriting) {
  const int cell = m_template.CellWidth();
  const int line = m_template.LineHeight();
  // With a cell width of 0 every expected x would be 0, and the positions would prove nothing.
  ASSERT_GT(cell, 0);
  struct Case {
    bool insert;
    int column;  // cursor
    bool shown;
    // Right and bottom hold a size here, not edges. The underline takes the lowest fifth of the
    // line, each part rounded down: a line of 16 gives y 12 and height 3.
    RECT caret;  // x, y, width, height
  };
  const Case cases[] = {
      {false, 1, true, {0, line * 8 / 10, cell, line * 2 / 10}},
      {false, 3, true, {2 * cell, line * 8 / 10, cell, line * 2 / 10}},
      {true, 1, true, {0, 0, cell * 2 / 10, line}},
      {true, 5, true, {4 * cell, 0, cell * 2 / 10, line}},
      {false, 6, true, {5 * cell, line * 8 / 10, cell, line * 2 / 10}},
      {false, 7, false, {}},  // beyond the width
  };
  // The text ends at column 3 but the field is 6 wide, so the rows for columns 5 and 6 show that
  // the caret depends on the field's width and not on the text's length.
  BindText("abc", 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.insert << " " << c.column);
    if (m_editor->InsertMode() != c.insert) {
      m_editor->ToggleInsert();
    }
    m_editor->SetCursor(c.column - 1);
    const w32::test::CaretState caret = w32::test::Caret();
    EXPECT_EQ(caret.shown, c.shown);
    if (!c.shown) {
      continue;
    }
    EXPECT_EQ(caret.hwnd, m_editor->Hwnd());
    EXPECT_EQ(caret.x, c.caret.left);
    EXPECT_EQ(caret.y, c.caret.top);
    EXPECT_EQ(caret.width, c.caret.right);
    EXPECT_EQ(caret.height, c.caret.bottom);
  }
}

TEST_F(EditorTest, TheEditorSitsOverTheFieldsValue) {
  const int cell = m_template.CellWidth();
  const int line = m_template.LineHeight();
  BindText("abc", 6);
  RECT r{};
  GetWindowRect(m_editor->Hwnd(), &r);
  POINT origin{0, 0};
  // GetWindowRect answers in screen coordinates, so the host's client origin is converted to the
  // screen before the two are subtracted.
  ClientToScreen(m_host, &origin);
  // Column 3, row 2: where the form writes the value's first character.
  EXPECT_EQ(r.left - origin.x, 2 * cell);
  // Row 2 is one line down, plus one pixel.
  EXPECT_EQ(r.top - origin.y, line + 1);
  EXPECT_EQ(r.right - r.left, 6 * cell);
  EXPECT_EQ(r.bottom - r.top, line);
}

TEST_F(EditorTest, AFieldThatCannotTakeTheFocusHidesTheEditorAndKeepsItsValue) {
  BindText("abc", 6);
  EXPECT_TRUE(IsWindowVisible(m_editor->Hwnd()));
  m_box.SetEditable(false);
  // Loading again makes the editor take up the changed editable state and hide. Commit must then
  // leave the string alone, even though the editor's text was replaced.
  m_editor->LoadField();
  EXPECT_FALSE(IsWindowVisible(m_editor->Hwnd()));
  m_editor->SetText("zzz");
  m_editor->Commit();
  EXPECT_EQ(Kel_BLC_String(m_string), "abc");
}

TEST_F(EditorTest, TheOwnerOfTheDataMayRefuseTypedText) {
  // A name may hold no ';'.
  Kel_WP_EDIT::SetTextCheck([](std::int16_t, const Kel_BLC* text) {
    // A null text has nothing to object to and passes.
    for (std::int32_t i = 0; text && i < text->Length(); ++i) {
      if (text->Data()[i] == ';') {
        return false;
      }
    }
    return true;
  });
  BindText("ab", 6);
  // The refused ';' neither enters the text nor moves the cursor, so c lands directly after "ab".
  Feed({K(VK_END), C(';'), C('c')});
  EXPECT_EQ(m_editor->Text(), "abc");
  m_editor->SetText("a;b");  // however it came there, it is not stored
  m_editor->Commit();
  EXPECT_EQ(Kel_BLC_String(m_string), "ab");
  // After a refused commit the editor shows the stored value again. That is "ab", because the
  // "abc" typed before was never committed.
  EXPECT_EQ(m_editor->Text(), "ab");
  m_editor->SetText("xy");
  m_editor->Commit();
  EXPECT_EQ(Kel_BLC_String(m_string), "xy");
}

TEST_F(EditorTest, AListEntrysTextsTakeNoSeparatorOrLineBreak) {
  // The entry's own rule, carried by the binding: no check installed.
  Kel_LDBE entry;
  entry.Name().SetText("ab");
  Describe(Kel_BOX0::kShowText, 8);
  for (std::int16_t id : {Kel_LDBE::kFieldName, Kel_LDBE::kFieldTextAlt}) {
    SCOPED_TRACE(id);
    // Both texts are reset, so whichever one the id binds starts from "ab".
    entry.Name().SetText("ab");
    entry.Text().SetText("ab");
    ASSERT_TRUE(entry.BindBox(&m_box, id));
    m_editor->Bind(&m_box, nullptr);
    Feed({K(VK_END), C(';'), C('\r'), C('\n'), C('c')});
    EXPECT_EQ(m_editor->Text(), "abc");
    m_editor->SetText("a;b");
    m_editor->Commit();
    // The id decides which text is bound, so the result is read through the box and not from a
    // named member.
    EXPECT_EQ(Kel_BLC_String(*static_cast<Kel_BLC*>(m_box.Bound())), "ab");
    m_editor->SetText("x y");
    m_editor->Commit();
    EXPECT_EQ(Kel_BLC_String(*static_cast<Kel_BLC*>(m_box.Bound())), "x y");
  }
}

// A double or right click on an option takes it at once instead of giving its code; the
// marked kind (37) has no visible editor. Typed text is never committed into an option.
TEST_F(EditorTest, ClicksOnAnOptionChooseIt) {
  struct Case {
    std::int16_t type;
    bool visible;
  };
  const Case cases[] = {{Kel_BOX0::kShowOption, true}, {Kel_BOX0::kShowOptionMark, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The short starts at a value other than the option's 3, so the later change to 3 can come
    // only from the choice. The Commit before it must leave 0.
    m_number = 0;
    Describe(c.type, 3);
    m_box.Format().decimals = 3;  // the value this option stands for
    m_box.BindShort(&m_number);
    m_editor->Bind(&m_box, nullptr);
    EXPECT_EQ(IsWindowVisible(m_editor->Hwnd()) != FALSE, c.visible);
    m_editor->Commit();
    EXPECT_EQ(m_number, 0);
    s_records.clear();
    // The hidden editor gets no mouse input in this test, so its choice is taken by a direct call.
    // For the visible one, the double click must store 3 without sending the host a code.
    if (c.visible) {
      w32::test::DoubleClick(m_editor->Hwnd(), 2, 2);
      w32::test::RunUntilIdle();
      EXPECT_TRUE(HostCodes().empty());
    } else {
      EXPECT_TRUE(m_editor->TakeChoice());
    }
    EXPECT_EQ(m_number, 3);
    EXPECT_FALSE(m_editor->ToggleCheck());
  }
  // A text field takes no choice and toggles nothing: its clicks go on as codes.
  BindText("abc", 6);
  s_records.clear();
  w32::test::Click(m_editor->Hwnd(), 2, 2, w32::test::Button::Right);
  w32::test::RunUntilIdle();
  EXPECT_EQ(HostCodes(), std::vector<int>{KEY_RIGHT_CLICK});
}

}  // namespace
