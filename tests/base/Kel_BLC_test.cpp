// The byte block: storage, position and length rules, and its text operations.
#include "base/Kel_BLC.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Takes exactly Length() bytes, so zeros inside the content are compared too; a block without
// buffer reads as an empty string.
std::string Content(const Kel_BLC& b) {
  return b.Data() == nullptr ? std::string()
                             : std::string(reinterpret_cast<const char*>(b.Data()),
                                           static_cast<std::size_t>(b.Length()));
}

// Every block keeps 0 <= position <= length <= capacity - 1, or has no buffer and all zero.
void ExpectInvariant(const Kel_BLC& b) {
  if (b.Data() == nullptr) {
    EXPECT_EQ(b.Capacity(), 0);
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.Pos(), 0);
  } else {
    EXPECT_LE(b.Length(), b.Capacity() - 1);
    EXPECT_GE(b.Length(), 0);
  }
}

TEST(ByteBlock, Construction) {
  Kel_BLC_STR empty;
  EXPECT_EQ(empty.Data(), nullptr);
  EXPECT_EQ(empty.Mark(), -1);
  EXPECT_STREQ(empty.Text(), "");
  Kel_BLC_STR sized(10);
  EXPECT_EQ(sized.Capacity(), 11);
  EXPECT_EQ(sized.Length(), 0);
  Kel_BLC_STR text("abc");
  EXPECT_EQ(Content(text), "abc");
  EXPECT_EQ(text.Capacity(), 4);
  EXPECT_STREQ(text.Text(), "abc");
  // Large capacities are not cut to 16 bits.
  Kel_BLC_STR big(40000);
  EXPECT_EQ(big.Capacity(), 40001);
}

TEST(ByteBlock, AllocSizes) {
  struct Case {
    std::int32_t n;
    std::int32_t capacity;
  };
  // A negative n gives 256 bytes and 0 gives the buffer up. Otherwise the capacity is n + 1 for
  // the terminator, up to 65534, which gives 65535; from 65535 on it is n itself, so there a full
  // text of n characters no longer fits.
  const Case cases[] = {{0, 0},   {-1, 256},      {-100, 256},    {1, 2},
                        {81, 82}, {65534, 65535}, {65535, 65535}, {70000, 70000}};
  for (const Case& c : cases) {
    Kel_BLC_STR b("old");
    EXPECT_TRUE(b.Alloc(c.n));
    EXPECT_EQ(b.Capacity(), c.capacity) << c.n;
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.Pos(), 0);
    EXPECT_EQ(b.Data() == nullptr, c.n == 0);
    if (b.Data() != nullptr) {
      EXPECT_EQ(b.Data()[b.Capacity() - 1], 0);
      // Empty as a text too: nothing of the fresh memory shows.
      EXPECT_EQ(b.Data()[0], 0) << c.n;
    }
    EXPECT_STREQ(b.Text(), "");
  }
}

TEST(ByteBlock, ResizeKeepsRoomForTheTerminator) {
  Kel_BLC_STR b("abcdefgh");
  EXPECT_TRUE(b.SetPos(8));
  // Resize takes the whole capacity, not a number of characters as Alloc does: 5 bytes hold "abcd"
  // and the terminator. The position 8 lies past the cut and comes back to 4.
  EXPECT_TRUE(b.Resize(5));
  EXPECT_EQ(b.Capacity(), 5);
  EXPECT_EQ(Content(b), "abcd");
  EXPECT_EQ(b.Pos(), 4);
  EXPECT_TRUE(b.Terminate());
  ExpectInvariant(b);
  EXPECT_TRUE(b.Resize(5));  // same size: nothing
  EXPECT_TRUE(b.Resize(100));
  EXPECT_EQ(Content(b), "abcd");

  Kel_BLC_STR emptyContent(10);
  EXPECT_TRUE(emptyContent.Resize(20));  // no content: a fresh allocation
  // Here the request follows Alloc's rule, 20 + 1, whereas a block with content gets exactly the
  // bytes asked for.
  EXPECT_EQ(emptyContent.Capacity(), 21);
}

// Whatever shortens or sets the content, its text ends right after it: a content cut from a
// longer one, or a buffer shrunk to it, never lets Text() run on into old bytes.
TEST(ByteBlock, TextEndsAfterTheContentWhateverShortenedIt) {
  struct Case {
    const char* what;
    void (*shorten)(Kel_BLC_STR& b);
    const char* text;
  };
  const Case cases[] = {
      {"Resize", [](Kel_BLC_STR& b) { b.Resize(5); }, "abcd"},
      {"SetLen", [](Kel_BLC_STR& b) { b.SetLen(3); }, "abc"},
      {"Truncate", [](Kel_BLC_STR& b) { b.Truncate(2); }, "ab"},
      {"CutAtChar", [](Kel_BLC_STR& b) { b.CutAtChar('e'); }, "abcd"},
      {"DeleteChars",
       [](Kel_BLC_STR& b) {
         b.SetPos(1);
         b.DeleteChars(5);
       },
       "agh"},
      {"SetLen grown over old bytes",
       [](Kel_BLC_STR& b) {
         // The first call puts a zero behind "ab". The second raises the length to 4 without
         // writing over that zero, so the text still ends after two characters.
         b.SetLen(2);
         b.SetLen(4);
       },
       "ab"},
  };
  for (const Case& c : cases) {
    Kel_BLC_STR b("abcdefgh");
    c.shorten(b);
    EXPECT_STREQ(b.Text(), c.text) << c.what;
    ExpectInvariant(b);
  }
}

// A string with room of its own takes every buffer that fits from it, moves to the heap with
// its content when it outgrows it, and never hands that room to a copy.
TEST(ByteBlock, StringWithRoomOfItsOwn) {
  Kel_BLC_STR_IN<16> s;
  const auto inside = [&s](const Kel_BLC& b) {
    const auto* first = reinterpret_cast<const unsigned char*>(&s);
    return b.Data() >= first && b.Data() < first + sizeof s;
  };
  EXPECT_EQ(s.Data(), nullptr);
  ASSERT_TRUE(s.Alloc(8));
  EXPECT_TRUE(inside(s));
  EXPECT_EQ(s.Capacity(), 9);
  // The 15 characters and their terminator fill the 16 bytes of room exactly, so this is the
  // longest text that stays inside.
  ASSERT_TRUE(s.SetText("fifteen bytes.."));
  EXPECT_TRUE(inside(s));
  EXPECT_EQ(s.Capacity(), 16);

  s.SetPosEnd();
  // The 40 bytes come on top of the 15 characters present, more than the room can give, so the
  // content moves to the heap and AppendText finds space for its 29.
  ASSERT_TRUE(s.Reserve(40));
  ASSERT_TRUE(s.AppendText(" and more than the room holds"));
  EXPECT_FALSE(inside(s));
  EXPECT_EQ(Content(s), "fifteen bytes.. and more than the room holds");
  ExpectInvariant(s);

  ASSERT_TRUE(s.Alloc(3));  // back into the room
  EXPECT_TRUE(inside(s));
  ASSERT_TRUE(s.SetText("abc"));
  EXPECT_TRUE(s.Resize(12));  // within the room: the content stays where it is
  EXPECT_TRUE(inside(s));
  EXPECT_EQ(Content(s), "abc");
  EXPECT_TRUE(s.Resize(40));
  EXPECT_FALSE(inside(s));
  EXPECT_EQ(Content(s), "abc");
  EXPECT_EQ(s.Capacity(), 40);

  ASSERT_TRUE(s.SetText("short"));
  const Kel_BLC_STR copy(s);
  EXPECT_FALSE(inside(copy));
  EXPECT_EQ(Content(copy), "short");
  Kel_BLC_STR_IN<16> other;
  // The assignment runs through the base type. It has to copy the bytes, since taking over the
  // pointer would leave other looking into the room of s.
  Kel_BLC& asBlock = other;
  asBlock = s;
  EXPECT_EQ(Content(other), "short");
  EXPECT_NE(other.Data(), s.Data());
  // With the buffer of s gone, other must still hold its text; shared storage would show up here.
  EXPECT_TRUE(s.Alloc(0));
  EXPECT_EQ(s.Data(), nullptr);
  ExpectInvariant(s);
  EXPECT_EQ(Content(other), "short");
}

TEST(ByteBlock, ReserveAndFill) {
  Kel_BLC_STR b(10);
  EXPECT_TRUE(b.Reserve(5));
  EXPECT_EQ(b.Capacity(), 11);
  EXPECT_TRUE(b.AllocFilled(4, 'z'));
  EXPECT_EQ(Content(b), "zzzz");
  EXPECT_EQ(b.Pos(), 0);
  b.SetPosEnd();
  EXPECT_TRUE(b.Reserve(20));
  // 4 characters present, 20 reserved and 1 for the terminator make 25.
  EXPECT_EQ(b.Capacity(), 25);
  EXPECT_EQ(Content(b), "zzzz");
  b.SetMark(7);
  b.Clear();
  EXPECT_EQ(b.Length(), 0);
  EXPECT_EQ(b.Mark(), -1);
  EXPECT_EQ(b.Capacity(), 25);
}

TEST(ByteBlock, PositionRules) {
  Kel_BLC_STR b("hello");
  struct Case {
    std::int32_t n;
    bool ok;
    std::int32_t pos;
  };
  // A position out of range is limited and answered with false, yet it does move: 6 in "hello"
  // stops at 5, the length, and -5 at 0. Position 5 itself is valid, being the place where the
  // next byte is appended.
  const Case cases[] = {{0, true, 0}, {3, true, 3}, {5, true, 5}, {6, false, 5}, {-5, false, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(b.SetPos(c.n), c.ok) << c.n;
    EXPECT_EQ(b.Pos(), c.pos) << c.n;
  }
  b.SetPos(2);
  EXPECT_TRUE(b.Skip(2));
  EXPECT_EQ(b.Pos(), 4);
  EXPECT_FALSE(b.Skip(5));
  EXPECT_TRUE(b.AtEnd());
  EXPECT_EQ(b.Remaining(), 0);
}

TEST(ByteBlock, LengthRules) {
  Kel_BLC_STR b("hello");  // capacity 6
  struct Case {
    std::int32_t n;
    bool ok;
    std::int32_t length;
  };
  // SetLen does not enlarge the buffer: with 6 bytes the length reaches 5 at most, so 6 and 100
  // both leave 5 and answer false. A negative length becomes 0. The cases share one block, so 5
  // after 3 also raises the length.
  const Case cases[] = {{3, true, 3}, {5, true, 5}, {6, false, 5}, {100, false, 5}, {-1, false, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(b.SetLen(c.n), c.ok) << c.n;
    EXPECT_EQ(b.Length(), c.length) << c.n;
  }
  Kel_BLC_STR none;
  EXPECT_FALSE(none.SetLen(3));
  ExpectInvariant(none);

  Kel_BLC_STR t("abcdef");
  EXPECT_FALSE(t.Truncate(6));
  EXPECT_TRUE(t.Truncate(2));
  EXPECT_EQ(Content(t), "ab");
  EXPECT_TRUE(t.EnsureLen(1));
  EXPECT_EQ(t.Length(), 2);
  EXPECT_TRUE(t.AddLen(1));
  EXPECT_EQ(t.Length(), 3);
  EXPECT_TRUE(t.LimitLen(2));
  EXPECT_EQ(t.Length(), 2);
}

TEST(ByteBlock, SetLenFillAndGrow) {
  Kel_BLC_STR b("ab");
  EXPECT_TRUE(b.SetLenFill(6, '.'));  // beyond the capacity: grows
  EXPECT_EQ(Content(b), "ab....");
  EXPECT_TRUE(b.SetLenFill(3, '.'));
  EXPECT_EQ(Content(b), "ab.");
  ExpectInvariant(b);

  Kel_BLC_STR g("xy");
  EXPECT_TRUE(g.SetLenGrow(5, true));
  EXPECT_EQ(g.Length(), 5);
  // The explicit 5 keeps the three zero bytes in the expected string, which would otherwise end at
  // "xy".
  EXPECT_EQ(Content(g), std::string("xy\0\0\0", 5));
  ExpectInvariant(g);
}

TEST(ByteBlock, PadToColumn) {
  Kel_BLC_STR b(20);
  b.AppendText("ab");
  // Columns count from 1 here. Blanks fill the text through column 6, giving length 6, and the
  // position stands on that column at index 5, so the next text overwrites the last blank.
  EXPECT_TRUE(b.PadToColumn(6));
  EXPECT_EQ(Content(b), "ab    ");
  EXPECT_EQ(b.Pos(), 5);  // the next text starts in column 6
  EXPECT_FALSE(b.PadToColumn(1));
  EXPECT_EQ(b.Pos(), 0);
}

TEST(ByteBlock, CharacterAccess) {
  Kel_BLC_STR b("ab");
  unsigned char c = 'x';
  EXPECT_TRUE(b.PeekChar(c));
  EXPECT_EQ(c, 'a');
  EXPECT_EQ(b.Pos(), 0);
  EXPECT_TRUE(b.GetChar(c));
  EXPECT_TRUE(b.GetChar(c));
  EXPECT_EQ(c, 'b');
  EXPECT_FALSE(b.GetChar(c));
  EXPECT_EQ(c, 0);
  EXPECT_EQ(b.PeekByte(), 0);
  EXPECT_EQ(b.CharAt(1), 'b');
  EXPECT_EQ(b.CharAt(2), 0);  // the byte after the content
  EXPECT_EQ(b.CharAt(9), 0);

  Kel_BLC_STR none;
  EXPECT_FALSE(none.PeekChar(c));
  EXPECT_FALSE(none.StoreChar('a'));
}

TEST(ByteBlock, PutCharGrowsAFullBlock) {
  Kel_BLC_STR b("abc");  // capacity 4: full
  EXPECT_TRUE(b.SetPos(3));
  EXPECT_TRUE(b.PutChar('d'));
  EXPECT_TRUE(b.PutChar('e'));
  EXPECT_EQ(Content(b), "abcde");
  EXPECT_EQ(b.Pos(), 5);
  ExpectInvariant(b);
  Kel_BLC_STR none;
  EXPECT_TRUE(none.PutChar('x'));
  EXPECT_EQ(Content(none), "x");
  b.SetPos(1);
  EXPECT_TRUE(b.PutChar('B'));  // inside the content: overwrites
  EXPECT_EQ(Content(b), "aBcde");
}

TEST(ByteBlock, PutChars) {
  Kel_BLC_STR b;
  EXPECT_TRUE(b.PutChars('-', 3));
  EXPECT_EQ(Content(b), "---");
  EXPECT_TRUE(b.PutChars('+', 0));  // 0 means as many as the length
  EXPECT_EQ(Content(b), "---+++");
  EXPECT_EQ(b.Pos(), 6);
  b.SetPos(1);
  EXPECT_TRUE(b.PutChars('x', 2));
  EXPECT_EQ(Content(b), "-xx+++");
  ExpectInvariant(b);
}

TEST(ByteBlock, WritesBeyond32KBytesOfRoom) {
  // Room counts are not 16-bit: a block with more than 32,767 bytes of room takes the text.
  Kel_BLC_STR b(65535);
  EXPECT_TRUE(b.AppendText("abc"));
  EXPECT_EQ(Content(b), "abc");
  Kel_BLC_STR other("xyz");
  EXPECT_TRUE(b.AppendBlock(&other));
  EXPECT_EQ(Content(b), "abcxyz");
  std::string longText(40000, 'q');
  Kel_BLC_STR copy;
  EXPECT_TRUE(copy.SetText(longText.c_str()));
  EXPECT_EQ(copy.Length(), 40000);
  Kel_BLC_STR target;
  EXPECT_TRUE(target.CopyFrom(&copy));
  EXPECT_EQ(Content(target), longText);
  std::string huge(70000, 'w');
  // A content of 70000 needs 70001 bytes, while Alloc(70000) gives only 70000; the constructor has
  // to end up with one more.
  Kel_BLC_STR h(huge.c_str());
  EXPECT_EQ(h.Length(), 70000);  // a long Alloc still leaves the terminator room
  ExpectInvariant(h);
}

TEST(ByteBlock, FindAndCut) {
  Kel_BLC_STR b("name.ext");
  EXPECT_TRUE(b.FindChar('.'));
  EXPECT_EQ(b.Pos(), 4);
  EXPECT_FALSE(b.FindChar('z'));
  EXPECT_EQ(b.Pos(), 4);
  EXPECT_TRUE(b.SkipPastChar('.'));
  EXPECT_EQ(b.Pos(), 5);
  // The search starts at the beginning, not at the position: that stands at 5, behind the dot, and
  // the text is still cut at the dot.
  EXPECT_TRUE(b.CutAtChar('.'));
  EXPECT_EQ(Content(b), "name");
  EXPECT_EQ(b.Pos(), 0);
  Kel_BLC_STR plain("name");
  EXPECT_FALSE(plain.CutAtChar('.'));
  EXPECT_EQ(Content(plain), "name");

  Kel_BLC_STR hay("abcabd");
  Kel_BLC_STR needle("abd");
  EXPECT_TRUE(hay.FindText(&needle));
  EXPECT_EQ(hay.Pos(), 3);
  hay.SetPos(1);
  EXPECT_FALSE(hay.FindTextC("xyz"));
  EXPECT_EQ(hay.Pos(), 1);
  EXPECT_FALSE(hay.FindTextC(""));
  EXPECT_FALSE(hay.FindText(nullptr));
  hay.SetPos(4);
  EXPECT_FALSE(hay.MatchAtPos(&needle));  // fewer bytes left than the other holds
  Kel_BLC_STR empty;
  EXPECT_TRUE(hay.MatchAtPos(&empty));
}

TEST(ByteBlock, Compare) {
  struct Case {
    const char* a;
    const char* b;
    std::int16_t result;
  };
  // The first differing byte decides, and if one text begins the other, the shorter is less. Bytes
  // count as unsigned: 0xE4 is 228 and comes after 'z', 122; as a signed char it would be -28 and
  // come before it.
  const Case cases[] = {{"AB", "ABC", -1}, {"ABC", "AB", 1}, {"ab", "aB", 1},
                        {"abc", "abc", 0}, {"", "", 0},      {"\xE4", "z", 1}};
  for (const Case& c : cases) {
    Kel_BLC_STR a(c.a);
    Kel_BLC_STR b(c.b);
    EXPECT_EQ(a.Compare(&b), c.result) << c.a << " " << c.b;
  }
  Kel_BLC_STR a("x");
  EXPECT_EQ(a.Compare(nullptr), 3);
  Kel_BLC_STR n1;
  Kel_BLC_STR n2;
  EXPECT_EQ(n1.Compare(&n2), 0);
}

TEST(ByteBlock, Equality) {
  Kel_BLC_STR n1;
  Kel_BLC_STR n2;
  EXPECT_FALSE(n1.Equals(&n2));  // both without buffer
  Kel_BLC_STR a("Hello");
  Kel_BLC_STR b("Hello");
  Kel_BLC_STR c("hELLO");
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_FALSE(a.Equals(&c));
  EXPECT_TRUE(a.EqualsNoCase(&c));
  EXPECT_FALSE(a.Equals(nullptr));
  EXPECT_TRUE(a.EqualsNoCaseC("HELLO"));
  EXPECT_FALSE(a.EqualsNoCaseC("HELL"));
  EXPECT_FALSE(a.EqualsNoCaseC(nullptr));
  Kel_BLC_STR umlaut("\xE4");
  EXPECT_FALSE(umlaut.EqualsNoCaseC("\xC4"));  // only ASCII letters have a case
}

TEST(ByteBlock, AppendBlockAndText) {
  Kel_BLC_STR fresh;
  std::string hundred(100, 'a');
  Kel_BLC_STR source(hundred.c_str());
  // A block without buffer gets 82 bytes although the source holds 100 characters. AppendBlock
  // fills the 81 that fit, ends them with a zero and answers false.
  EXPECT_FALSE(fresh.AppendBlock(&source));
  EXPECT_EQ(fresh.Capacity(), 82);
  EXPECT_EQ(Content(fresh), std::string(81, 'a'));
  EXPECT_EQ(fresh.Data()[81], 0);

  Kel_BLC_STR t(20);
  t.AppendText("abcdef");
  t.SetPos(2);
  // AppendText ends the content behind what it wrote, so "cdef" is gone. AppendBlock below
  // overwrites only "cd" and keeps "ef".
  EXPECT_TRUE(t.AppendText("XY"));
  EXPECT_EQ(Content(t), "abXY");

  Kel_BLC_STR k(20);
  k.AppendText("abcdef");
  k.SetPos(2);
  Kel_BLC_STR xy("XY");
  EXPECT_TRUE(k.AppendBlock(&xy));
  EXPECT_EQ(Content(k), "abXYef");
  EXPECT_EQ(k.Pos(), 4);
  EXPECT_FALSE(k.Append(nullptr));

  Kel_BLC_STR self("ab");
  // Capacity 10 makes room for the doubled text. When the block is its own source, only the two
  // characters it held at the start may be copied.
  self.Resize(10);
  self.SetPosEnd();
  EXPECT_TRUE(self.AppendBlock(&self));
  EXPECT_EQ(Content(self), "abab");
}

TEST(ByteBlock, CopyAssignSetText) {
  Kel_BLC_STR a("hello");
  Kel_BLC_STR b(40);
  EXPECT_TRUE(b.CopyFrom(&a));
  EXPECT_EQ(Content(b), "hello");
  EXPECT_EQ(b.Capacity(), 41);  // never shrunk
  EXPECT_EQ(b.Pos(), 5);
  EXPECT_FALSE(b.CopyFrom(&b));
  EXPECT_TRUE(b.Assign(nullptr));
  EXPECT_EQ(b.Length(), 0);

  Kel_BLC_STR s;
  EXPECT_TRUE(s.SetText(""));
  EXPECT_EQ(s.Data(), nullptr);  // empty text into a block without buffer
  EXPECT_TRUE(s.SetText(nullptr));
  EXPECT_TRUE(s.SetText("abc"));
  EXPECT_EQ(Content(s), "abc");
  EXPECT_EQ(s.Data()[3], 0);
  EXPECT_TRUE(s.SetText("x"));  // reuses the buffer
  EXPECT_EQ(s.Capacity(), 4);
  EXPECT_EQ(Content(s), "x");
  // AllocText allocates to fit, 2 + 1 bytes, where SetText would have kept the 4.
  EXPECT_TRUE(s.AllocText("xy"));
  EXPECT_EQ(s.Capacity(), 3);

  Kel_BLC_STR copied(a);
  EXPECT_EQ(Content(copied), "hello");
  EXPECT_NE(copied.Data(), a.Data());
  copied = s;
  EXPECT_EQ(Content(copied), "xy");
}

TEST(ByteBlock, WriteTextPart) {
  Kel_BLC_STR b(10);
  // The two numbers are the start and the end, the end not included: 1 to 4 of "abcdef" is "bcd".
  EXPECT_TRUE(b.WriteTextPart("abcdef", 1, 4));
  EXPECT_EQ(Content(b), "bcd");
  // An end of 0 means up to the end of the text.
  EXPECT_TRUE(b.WriteTextPart("xyz", 0, 0));
  EXPECT_EQ(Content(b), "bcdxyz");
  // The start -3 counts as 0 and the end 99 as the end of the text. 6 characters plus 5 make 11,
  // one more than the block holds, so '5' is lost.
  EXPECT_FALSE(b.WriteTextPart("12345", -3, 99));  // cut at capacity - 1
  EXPECT_EQ(Content(b), "bcdxyz1234");
  EXPECT_EQ(b.Data()[10], 0);
}

TEST(ByteBlock, PutFromAndPutAtColumn) {
  Kel_BLC_STR src("HELLO");
  Kel_BLC_STR b("ab");
  b.SetPosEnd();
  b.PutFrom(&src, 3);
  EXPECT_EQ(Content(b), "abHEL");
  // This column counts from 0, unlike PadToColumn's: two blanks fill indexes 5 and 6 and "HE"
  // starts at 7. The source is read from its start again.
  b.PutAtColumn(&src, 7, 2);
  EXPECT_EQ(Content(b), "abHEL  HE");
  b.PutAtColumn(&src, 0, 1);
  EXPECT_EQ(Content(b), "HbHEL  HE");
}

TEST(ByteBlock, InsertAndDelete) {
  Kel_BLC_STR b("abcdef");
  b.SetPos(2);
  EXPECT_EQ(b.InsertChars('-', 3), 3);
  EXPECT_EQ(Content(b), "ab---cdef");
  EXPECT_EQ(b.Pos(), 5);
  ExpectInvariant(b);
  b.SetPos(2);
  EXPECT_TRUE(b.DeleteChars(3));
  EXPECT_EQ(Content(b), "abcdef");
  EXPECT_TRUE(b.DeleteChars(100));
  EXPECT_EQ(Content(b), "ab");
  Kel_BLC_STR ins("XY");
  b.SetPos(1);
  EXPECT_TRUE(b.InsertBlock(&ins));
  EXPECT_EQ(Content(b), "aXYb");
  EXPECT_EQ(b.Pos(), 3);
  // The block is its own source: at position 3 "aXYb" goes between "aXY" and "b", so its bytes
  // have to be taken as they were before the insertion.
  EXPECT_TRUE(b.InsertBlock(&b));
  EXPECT_EQ(Content(b), "aXYaXYbb");
  EXPECT_FALSE(b.InsertBlock(nullptr));
}

TEST(ByteBlock, ReadOut) {
  Kel_BLC_STR b("12;34");
  Kel_BLC_STR part;
  EXPECT_TRUE(b.ReadUntil(&part, ';'));
  EXPECT_EQ(Content(part), "12");
  EXPECT_EQ(part.Data()[2], 0);
  EXPECT_EQ(b.Pos(), 2);
  // ReadUntil stopped on the separator, not behind it; without this step the next read would give
  // an empty part.
  b.Skip(1);
  EXPECT_TRUE(b.ReadUntil(&part, ';'));
  EXPECT_EQ(Content(part), "34");
  EXPECT_TRUE(b.AtEnd());

  b.SetPos(1);
  EXPECT_FALSE(b.ReadInto(&part, 10));  // fewer bytes than asked
  EXPECT_EQ(Content(part), "2;34");
  EXPECT_EQ(part.Pos(), 4);
  EXPECT_TRUE(b.CopyTo(&part));
  EXPECT_EQ(Content(part), "12;34");

  Kel_BLC* created = nullptr;
  b.SetPos(3);
  // A null pointer makes the call create the block, which then belongs to the caller; hence the
  // delete further down.
  EXPECT_TRUE(b.ReadRestNew(&created));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(Content(*created), "34");
  Kel_BLC* kept = created;
  b.SetPos(0);
  EXPECT_TRUE(b.ReadUntilNew(&created, ';'));
  EXPECT_EQ(created, kept);  // an existing target is used, not replaced
  EXPECT_EQ(Content(*created), "12");
  delete created;

  char buffer[4] = {'x', 'x', 'x', 'x'};
  b.SetPos(0);
  // The size 2 includes the terminator, so only "1" of "12" arrives, and the answer is still true.
  EXPECT_TRUE(b.ReadUntilText(buffer, ';', 2));
  EXPECT_STREQ(buffer, "1");

  char out[8];
  EXPECT_TRUE(b.CopyOut(out, 0));
  EXPECT_STREQ(out, "12;34");
  EXPECT_TRUE(b.CopyOut(out, 2));
  EXPECT_STREQ(out, "12");
  Kel_BLC_STR none;
  // The failed call still leaves a valid empty text in out, replacing the "12" from before.
  EXPECT_FALSE(none.CopyOut(out, 0));
  EXPECT_STREQ(out, "");

  Kel_BLC_STR field;
  b.ExtractField(&field, 3, 5);
  EXPECT_EQ(Content(field), "34");
  EXPECT_EQ(b.Pos(), 5);
}

TEST(ByteBlock, TrimsAndCase) {
  struct Case {
    const char* in;
    const char* left;
    const char* right;
    const char* both;
  };
  // Only blanks are trimmed, a tab stays: "\ta " loses just its last blank. A text of blanks
  // becomes empty.
  const Case cases[] = {{"  a b  ", "a b  ", "  a b", "a b"},
                        {"    ", "", "", ""},
                        {"x", "x", "x", "x"},
                        {"\ta ", "\ta ", "\ta", "\ta"}};
  for (const Case& c : cases) {
    Kel_BLC_STR l(c.in);
    l.TrimLeft();
    EXPECT_EQ(Content(l), c.left) << c.in;
    Kel_BLC_STR r(c.in);
    r.TrimRight();
    EXPECT_EQ(Content(r), c.right) << c.in;
    Kel_BLC_STR t(c.in);
    t.Trim();
    EXPECT_EQ(Content(t), c.both) << c.in;
    EXPECT_EQ(t.Data()[t.Length()], 0);
  }
  // The characters test the borders: '{' comes right after 'z' in ASCII and 0xE4 is no ASCII
  // letter, so both stay.
  Kel_BLC_STR u("abz\xE4{1");
  u.ToUpper();
  EXPECT_EQ(Content(u), "ABZ\xE4{1");
  Kel_BLC_STR blanks(" a b c ");
  blanks.RemoveBlanks();
  EXPECT_EQ(Content(blanks), "abc");
  EXPECT_EQ(blanks.Pos(), 0);
  Kel_BLC_STR rc("a;b;c");
  rc.ReplaceChar(';', ',');
  EXPECT_EQ(Content(rc), "a,b,c");
  rc.SetPos(4);
  rc.RemoveChar(',');
  EXPECT_EQ(Content(rc), "abc");
  EXPECT_EQ(rc.Pos(), 1);
}

TEST(ByteBlock, AssignBaseName) {
  struct Case {
    const char* path;
    const char* base;
  };
  // The name runs from behind the last backslash to the first dot after it, so "name.tar.gz" gives
  // "name". Neither ':' nor '/' ends a folder here.
  const Case cases[] = {
      {"C:\\dir\\sub\\name.ext", "name"}, {"name.tar.gz", "name"}, {"C:name.ext", "C:name"},
      {"dir/name.ext", "dir/name"},       {"\\noext", "noext"},    {"", ""}};
  for (const Case& c : cases) {
    Kel_BLC_STR path(c.path);
    Kel_BLC_STR base;
    EXPECT_TRUE(base.AssignBaseName(&path));
    EXPECT_EQ(Content(base), c.base) << c.path;
  }
}

TEST(ByteBlock, ReplaceAndDelete) {
  Kel_BLC_STR b("axbx");
  Kel_BLC_STR x("x");
  Kel_BLC_STR xx("xx");
  // Inserted text must not be searched again: replacing "x" by "xx" would otherwise find its own
  // result and never end.
  EXPECT_TRUE(b.ReplaceAll(&x, &xx));
  EXPECT_EQ(Content(b), "axxbxx");
  Kel_BLC_STR a("a");
  EXPECT_TRUE(a.ReplaceAllCC("a", "aa"));
  EXPECT_EQ(Content(a), "aa");
  EXPECT_FALSE(a.ReplaceAllCC("", "z"));
  EXPECT_FALSE(a.ReplaceAllCC("q", "z"));

  Kel_BLC_STR t("Page #1 of #2");
  EXPECT_TRUE(t.ReplaceTextCC("#1", "12"));
  EXPECT_EQ(t.Pos(), 7);
  EXPECT_EQ(Content(t), "Page 12 of #2");
  EXPECT_TRUE(t.ReplaceByIntC("#2", 7, 3, 0, '0'));
  EXPECT_EQ(Content(t), "Page 12 of 007");
  t.SetPos(0);
  EXPECT_TRUE(t.DeleteTextC(" of"));
  EXPECT_EQ(Content(t), "Page 12 007");
  EXPECT_EQ(t.Pos(), 7);
}

}  // namespace
