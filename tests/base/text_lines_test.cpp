// Text lines: the four line ends, tabs and control bytes, the 256-byte bound, positioning on
// line n, and the CR LF writers with their exact bytes.
#include "base/Kel_BLC_ASC.h"

#include "base/block_bytes.h"

#include "base/Kel_KOPF.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The result of one ReadLine call. `ended` is false both for a last line without a line end and
// for a read at the end of the text, which delivers an empty line.
struct Line {
  std::string text;
  bool ended;
};

// Reads up to and including the first line that comes without an end, so "a\r\nb\r\n" gives "a",
// "b" and a closing empty line with false. `most` bounds the loop, so a reader that never reports
// the end fails its test instead of hanging.
std::vector<Line> ReadAll(const std::string& bytes, int most = 10) {
  Kel_BLC_ASC text;
  Fill(text, bytes);
  std::vector<Line> lines;
  Kel_BLC_STR line;
  for (int i = 0; i < most; ++i) {
    const bool ended = text.ReadLine(&line);
    lines.push_back({Bytes(line), ended});
    if (!ended) {
      break;
    }
  }
  return lines;
}

// n empty lines, as the catalogues hold before their first record.
std::string Catalogue(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += "\r\n";
  }
  return text;
}

// A tab is delivered as 0x14 bytes up to the next multiple of eight. After the "x" in "x\ty" one
// column is taken, so seven follow.
const std::string kFill7(7, '\x14');
// With eight columns already taken, a tab fills the whole next group of eight.
const std::string kFill8(8, '\x14');

}  // namespace

TEST(LineReader, LineEndsTabsAndControlBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {"empty text", "", {{"", false}}},
      {"CR LF", "a\r\nb\r\n", {{"a", true}, {"b", true}, {"", false}}},
      {"LF CR is one end", "a\n\rb", {{"a", true}, {"b", false}}},
      {"CR CR ends two lines", "a\r\rb", {{"a", true}, {"", true}, {"b", false}}},
      {"LF LF ends two lines", "a\n\nb\n", {{"a", true}, {"", true}, {"b", true}, {"", false}}},
      {"lone CR and lone LF", "a\rb\nc", {{"a", true}, {"b", true}, {"c", false}}},
      {"tab fills to column 8", "x\ty\r\n", {{"x" + kFill7 + "y", true}, {"", false}}},
      {"tab at column 8 gives eight",
       "12345678\tz\n",
       {{"12345678" + kFill8 + "z", true}, {"", false}}},
      {"bytes below 0x14 are dropped, 0x14 and up kept",
       std::string("a\x01\x13\x14\x7f\xe4\0b\n", 9),
       {{"a\x14\x7f\xe4"
         "b",
         true},
        {"", false}}},
      {"two trailing 0 bytes of a loaded file",
       std::string("a\r\n\0\0", 5),
       {{"a", true}, {"", false}}},
  };
  for (const Case& c : cases) {
    const std::vector<Line> got = ReadAll(c.bytes);
    // The sizes must agree before the loop, which uses one index for both vectors.
    ASSERT_EQ(got.size(), c.lines.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.lines[i].text) << c.what << " line " << i;
      EXPECT_EQ(got[i].ended, c.lines[i].ended) << c.what << " line " << i;
    }
  }
}

TEST(LineReader, WhetherBytesReadBackAsTheyStand) {
  // One odd byte at every place of texts long enough for whole words and a tail.
  struct Case {
    unsigned char odd;
    // A byte that also stops the text from reading back. With 0 here ';' passes, and with ';' here
    // it does not; 0xBB passes beside it, so the comparison must be exact.
    unsigned char separator;
    bool readsBack;
  };
  const Case cases[] = {
      {0x00, 0, false},  {0x09, 0, false},    {0x0A, 0, false},  {0x0D, 0, false},
      {0x13, 0, false},  {0x14, 0, true},     {0x7F, 0, true},   {0x80, 0, true},
      {0xFF, 0, true},   {';', 0, true},      {';', ';', false}, {0x13, ';', false},
      {0xBB, ';', true}, {0xFF, 0xFF, false},
  };
  for (const Case& c : cases) {
    // Each length is tried with the odd byte at each of its places, so an error tied to one
    // position within a word or in the tail shows up.
    for (std::int32_t length = 1; length <= 19; ++length) {
      for (std::int32_t at = 0; at < length; ++at) {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(length), 'a');
        bytes[static_cast<std::size_t>(at)] = c.odd;
        EXPECT_EQ(Kel_BLC_ASC::ReadsBackAsTheyStand(bytes.data(), length, c.separator), c.readsBack)
            << int{c.odd} << " at " << at << " of " << length;
        // The bytes before the first odd one count; a second odd byte after it changes
        // nothing.
        const std::int32_t plain = c.readsBack ? length : at;
        // A refused byte at place 5 of 12 gives a prefix of 5, an accepted one gives the full 12.
        EXPECT_EQ(Kel_BLC_ASC::PlainPrefix(bytes.data(), length, c.separator), plain)
            << int{c.odd} << " at " << at << " of " << length;
        // The last place has no byte after it to change.
        if (at + 1 < length) {
          // The 0 is refused whatever the separator. With the odd byte at place 5, the prefix
          // stays 5 if that byte was refused and becomes 6 if it was accepted.
          bytes[static_cast<std::size_t>(at + 1)] = 0x00;
          EXPECT_EQ(Kel_BLC_ASC::PlainPrefix(bytes.data(), length, c.separator),
                    at + (c.readsBack ? 1 : 0))
              << int{c.odd} << " at " << at << " of " << length << ", 0 after it";
        }
      }
    }
  }
  const unsigned char plain[] = "plain text of more than eight bytes";
  // The terminating 0 of the literal is left out of the length, since it would be refused.
  EXPECT_TRUE(Kel_BLC_ASC::ReadsBackAsTheyStand(plain, sizeof plain - 1, ';'));
  // No bytes means nothing to refuse, so a null pointer is accepted with length 0.
  EXPECT_TRUE(Kel_BLC_ASC::ReadsBackAsTheyStand(nullptr, 0, ';'));
}

TEST(LineReader, LongLinesAreCutAt256AndTheNextLineFollows) {
  struct Case {
    std::size_t length;
    // The smaller of the length and 256.
    std::size_t delivered;
  };
  const Case cases[] = {{255, 255}, {256, 256}, {257, 256}, {300, 256}, {1000, 256}};
  for (const Case& c : cases) {
    // What lies beyond the bound is dropped up to the line end. Of 300 bytes the last 44 are lost,
    // and the second read gives "next", not a remainder of the first line.
    const std::vector<Line> got = ReadAll(std::string(c.length, 'q') + "\r\nnext\r\n");
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].text, std::string(c.delivered, 'q')) << c.length;
    EXPECT_EQ(got[1].text, "next") << c.length;
  }
  // Tabs that would run past the bound stop at it too.
  const std::vector<Line> tabs = ReadAll(std::string(250, 'q') + "\t\t\n");
  // From column 250 the next tab stop is 256, so the first tab adds six bytes. The line is then
  // full and the second tab adds none.
  EXPECT_EQ(tabs[0].text, std::string(250, 'q') + std::string(6, '\x14'));
}

TEST(LineReader, DeliveredLineIsTerminatedInItsOwnBuffer) {
  Kel_BLC_ASC text;
  Fill(text, std::string(400, 'z') + "\n");
  // The line starts without a buffer; ReadLine has to provide one with room for 256 bytes and the
  // terminator.
  Kel_BLC_STR line;
  EXPECT_TRUE(text.ReadLine(&line));
  EXPECT_EQ(line.Length(), 256);
  EXPECT_LT(line.Length(), line.Capacity());
  // The terminator stands at index 256, behind the last content byte, which is why the capacity
  // must exceed the length.
  EXPECT_EQ(line.Data()[256], 0);
  EXPECT_EQ(line.Pos(), 0);
  EXPECT_FALSE(text.ReadLine(nullptr));
}

TEST(LineReader, GotoLineAndReadLineN) {
  struct Case {
    const char* what;
    std::string bytes;
    // Lines are counted from 1.
    std::int32_t n;
    bool result;
    std::string line;
  };
  const Case cases[] = {
      {"first line", "one\r\ntwo\r\n", 1, true, "one"},
      {"second line", "one\r\ntwo\r\n", 2, true, "two"},
      {"beyond the last", "one\r\ntwo\r\n", 3, false, ""},
      {"beyond a text without final end", "one\r\ntwo", 3, false, ""},
      {"last line without end comes with false", "one\r\ntwo", 2, false, "two"},
      {"line 62 of a catalogue", Catalogue(61) + "Cap;Text #1\r\n", 62, true, "Cap;Text #1"},
  };
  for (const Case& c : cases) {
    Kel_BLC_ASC text;
    Fill(text, c.bytes);
    Kel_BLC_STR line;
    EXPECT_EQ(text.ReadLineN(c.n, &line), c.result) << c.what;
    // A last line without an end is delivered together with false, so its text is compared as
    // well. For the other failing rows the content of the line is left open.
    if (c.result || !c.line.empty()) {
      EXPECT_EQ(Bytes(line), c.line) << c.what;
    }
  }

  Kel_BLC_ASC empty;
  EXPECT_TRUE(empty.GotoLine(1));
  EXPECT_EQ(empty.Pos(), 0);
  Kel_BLC_ASC text;
  Fill(text, "a\nb\n");
  // Position 2 is the start of "b".
  text.SetPos(2);
  EXPECT_TRUE(text.GotoLine(0));
  EXPECT_EQ(text.Pos(), 2) << "n <= 0 keeps the position";
  // Passing "b\n" ends at 4, the length of the text, so the next skip finds no line and fails.
  EXPECT_TRUE(text.SkipLine());
  EXPECT_EQ(text.Pos(), 4);
  EXPECT_FALSE(text.SkipLine());
}

TEST(LineReader, AppendNextLineAddsCompleteLinesOnly) {
  Kel_BLC_ASC text;
  Fill(text, "ab\r\ncd");
  Kel_BLC_STR target(80);
  EXPECT_TRUE(text.AppendNextLine(&target));
  EXPECT_FALSE(text.AppendNextLine(&target)) << "a last line without end is not appended";
  EXPECT_EQ(Bytes(target), "ab");
  Kel_BLC_STR tiny;
  EXPECT_FALSE(text.AppendNextLine(&tiny));
  EXPECT_FALSE(text.AppendNextLine(nullptr));
}

TEST(LineWriter, WritesExactBytes) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this pointer type, so each row has to build its input
    // itself.
    void (*write)(Kel_BLC_ASC&);
    std::string bytes;
  };
  const Case cases[] = {
      {"line then CR LF",
       [](Kel_BLC_ASC& b) {
         Kel_BLC_STR line("abc");
         b.AppendLine(&line);
       },
       "abc\r\n"},
      {"line stops at a 0 byte",
       [](Kel_BLC_ASC& b) {
         Kel_BLC_STR line;
         // The explicit length keeps the 0 byte inside the line. The writer stops there although
         // the line is five bytes long.
         Fill(line, std::string("ab\0cd", 5));
         b.AppendLine(&line);
       },
       "ab\r\n"},
      {"null and empty give empty lines",
       [](Kel_BLC_ASC& b) {
         Kel_BLC_STR empty;
         b.AppendLine(nullptr);
         b.AppendLine(&empty);
       },
       "\r\n\r\n"},
      {"plain text line", [](Kel_BLC_ASC& b) { b.AppendLineText("x y"); }, "x y\r\n"},
      {"stop line", [](Kel_BLC_ASC& b) { b.AppendStopLine(254); }, " 254  1 1 1 Full Stop \r\n"},
      {"stop line of a short number", [](Kel_BLC_ASC& b) { b.AppendStopLine(7); },
       "   7  1 1 1 Full Stop \r\n"},
      {"byte dump of three bytes",
       [](Kel_BLC_ASC& b) {
         Kel_BLC_STR bytes;
         Fill(bytes, "\x01\x02\x03");
         // Sixteen values to a line in groups of eight. Each value is right-aligned to three
         // places and followed by a blank.
         b.AppendByteDump(&bytes, 16, 8);
       },
       "  1   2   3 \r\n"},
      {"byte dump groups and wraps",
       [](Kel_BLC_ASC& b) {
         Kel_BLC_STR bytes;
         std::string raw;
         // The eighteen values run from 0 to 17 * 15 = 255. Sixteen fill the first line, with a
         // second blank after the eighth, and two go to the next.
         for (int i = 0; i < 18; ++i) {
           raw += static_cast<char>(i * 15);
         }
         Fill(bytes, raw);
         b.AppendByteDump(&bytes, 16, 8);
       },
       "  0  15  30  45  60  75  90 105  120 135 150 165 180 195 210 225 \r\n"
       "240 255 \r\n"},
      {"a long line grows the block",
       [](Kel_BLC_ASC& b) {
         // The 256-byte bound belongs to the reader; the writer puts out all 500 bytes.
         Kel_BLC_STR line(std::string(500, 'w').c_str());
         b.AppendLine(&line);
       },
       std::string(500, 'w') + "\r\n"},
  };
  for (const Case& c : cases) {
    Kel_BLC_ASC block;
    c.write(block);
    EXPECT_EQ(Bytes(block), c.bytes) << c.what;
  }
}

TEST(LineWriter, AppendLineReplacesWhatStoodBehindThePosition) {
  Kel_BLC_ASC block;
  block.AppendLineText("first");
  block.AppendLineText("second");
  // "first\r\n" is seven bytes long, so this is the start of the second line. Writing there also
  // ends the block there, and nothing of "second" is left behind the shorter text.
  block.SetPos(7);
  block.AppendLineText("2");
  EXPECT_EQ(Bytes(block), "first\r\n2\r\n");
}

TEST(LineWriter, AppendCRLFNeedsRoomForBothBytes) {
  Kel_BLC_ASC block;
  block.Alloc(2);  // room for two content bytes
  EXPECT_TRUE(block.AppendCRLF());
  EXPECT_EQ(Bytes(block), "\r\n");
  // AppendCRLF does not grow a full block, unlike AppendLine with its long line above.
  EXPECT_FALSE(block.AppendCRLF());
  EXPECT_EQ(block.Length(), 2) << "the length is unchanged when they do not fit";
}

TEST(ByteLines, DumpReadsBackByteForByte) {
  std::string raw;
  for (int i = 0; i < 40; ++i) {
    // The products modulo 256 spread over the byte range. The first value is 0, so the dump has to
    // go by the length of the source and not stop at a 0 byte.
    raw += static_cast<char>((i * 37) & 0xFF);
  }
  Kel_BLC_STR source;
  Fill(source, raw);
  Kel_BLC_ASC dump;
  ASSERT_TRUE(dump.AppendByteDump(&source, 16, 8));

  Kel_BLC_STR target;
  // The reader fills the target up to its present length and does not extend it, so the target is
  // given forty bytes beforehand.
  Fill(target, std::string(40, '\xEE'));
  // Writing left the position behind the last dump line; reading starts from the first.
  dump.SetPos(0);
  EXPECT_TRUE(dump.ReadByteLines(&target));
  EXPECT_EQ(Bytes(target), raw);
}

TEST(ByteLines, ReaderStopsAtTheTargetLengthAndCutsToLowByte) {
  Kel_BLC_ASC text;
  Fill(text, "1 2 300\r\n4 5\r\n6 7\r\n");
  Kel_BLC_STR target;
  Fill(target, std::string(4, '\xEE') + "\xAA\xBB");
  // Shortens the target but leaves its buffer, so the bytes behind the length can show whether the
  // reader wrote too far.
  target.SetLen(4);
  EXPECT_TRUE(text.ReadByteLines(&target));
  // 300 is 0x12C and is cut to 0x2C. The 4 of the second line fills the target, so the 5 and the
  // third line are not stored.
  EXPECT_EQ(Bytes(target), std::string("\x01\x02\x2C\x04", 4));
  EXPECT_EQ(static_cast<BYTE>(target.Data()[4]), 0) << "the terminator after the length";
  EXPECT_EQ(static_cast<BYTE>(target.Data()[5]), 0xBB) << "nothing past the length";

  Kel_BLC_STR none;
  // A target without a buffer is refused, while one with a buffer but length 0 is accepted further
  // below.
  EXPECT_FALSE(text.ReadByteLines(&none));
  EXPECT_FALSE(text.ReadByteLines(nullptr));
  Kel_BLC_STR source;
  EXPECT_FALSE(text.AppendByteDump(&source, 16, 8)) << "a source without buffer";
}

TEST(ByteLines, EveryIntegerOfEveryEndedLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string bytes;  // the target of four bytes 0xEE afterwards
  };
  const Case cases[] = {
      {"integers among other text", "x7y-1 300\r\n9\r\n", "\x07\xFF\x2C\x09"},
      {"empty lines between", "\r\n1\r\n\r\n2 3 4\n", "\x01\x02\x03\x04"},
      {"a last line without end is not read", "1 2\r\n3 4", "\x01\x02\xEE\xEE"},
      {"a line beyond 256 bytes is cut", std::string(253, ' ') + "1 23\r\n5\r\n",
       "\x01\x02\x05\xEE"},
  };
  for (const Case& c : cases) {
    Kel_BLC_ASC text;
    // Two 0 bytes follow the text, as in a loaded file, and must not count as a line.
    Fill(text, c.text + std::string(2, '\0'));
    Kel_BLC_STR target;
    // A remaining 0xEE marks a place that received no value.
    Fill(target, std::string(4, '\xEE'));
    EXPECT_TRUE(text.ReadByteLines(&target)) << c.what;
    // In "x7y-1 300" the numbers are found between other characters, and -1 becomes 0xFF. In the
    // long row, 253 blanks and "1 2" make 256 bytes, so the 3 of "23" is cut off and 2 is stored.
    EXPECT_EQ(Bytes(target), c.bytes) << c.what;
  }
  Kel_BLC_ASC text;
  Fill(text, "1 2\r\n");
  Kel_BLC_STR empty(8);
  EXPECT_TRUE(text.ReadByteLines(&empty)) << "a target of length 0 takes nothing";
  // With no room in the target, no line is consumed either.
  EXPECT_EQ(text.Pos(), 0);
}

TEST(HeaderBlockLines, ReadAndWriteEightLines) {
  Kel_KOPF header;
  for (int i = 0; i < Kel_KOPF::kLines; ++i) {
    header.SetLineText(("line " + std::to_string(i)).c_str(), i);
  }
  Kel_BLC_ASC text;
  ASSERT_TRUE(text.AppendHeaderBlock(&header));
  text.AppendLineText("12 1 rest");
  // Each of these lines is eight bytes long with its CR LF, so sixteen bytes cover the first two.
  EXPECT_EQ(Bytes(text).substr(0, 16), "line 0\r\nline 1\r\n");

  Kel_KOPF back;
  text.SetPos(0);
  ASSERT_TRUE(text.ReadHeaderBlock(&back));
  for (int i = 0; i < Kel_KOPF::kLines; ++i) {
    EXPECT_EQ(Bytes(*back.Line(i)), "line " + std::to_string(i));
  }
  Kel_BLC_STR next;
  // The header reader stops right behind its eighth line and leaves the position at the record
  // line.
  EXPECT_TRUE(text.ReadLine(&next));
  EXPECT_EQ(Bytes(next), "12 1 rest");

  Kel_BLC_ASC shortText;
  Fill(shortText, "a\r\nb\r\n");
  EXPECT_FALSE(shortText.ReadHeaderBlock(&back)) << "fewer than eight lines";
  EXPECT_FALSE(shortText.ReadHeaderBlock(nullptr));
}
