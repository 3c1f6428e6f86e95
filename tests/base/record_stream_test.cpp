// The record-line stream: head parsing, the parse states shared by several readers, the
// selection mask, and a whole record file written, saved, loaded and read back.
#include "base/Kel_BLC_PZ.h"

#include "base/block_bytes.h"
#include "base/Kel_FILE.h"
#include "base/Kel_KOPF.h"
#include "base/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bytes of a line from its read position on. After ReadRecord the position stands behind the
// group, the type and one separator, so "12 1 5;name" leaves "5;name".
std::string Rest(const Kel_BLC& line) {
  return Bytes(line).substr(line.Pos());
}

}  // namespace

TEST(RecordStream, ReadRecordParsesGroupAndType) {
  struct Case {
    const char* what;
    std::string line;
    bool result;
    // A head that cannot be parsed leaves the state at PZ_LINE: the line is read but not yet taken
    // as a record.
    std::uint8_t state;
    // The group is kept even when the type is missing: "12 abc" fails, yet Group() gives 12.
    std::int16_t group, type;
    std::string rest;
  };
  const Case cases[] = {
      {"plain record", "12 1 5;name\r\n", true, PZ_HEAD, 12, 1, "5;name"},
      {"any separators, negative type", "  7;-3,x\r\n", true, PZ_HEAD, 7, -3, "x"},
      {"only one number", "12 abc\r\n", false, PZ_LINE, 12, 0, ""},
      {"no number", "text\r\n", false, PZ_LINE, 0, 0, ""},
  };
  for (const Case& c : cases) {
    Kel_BLC_PZ stream;
    // The second line makes a reader that runs on after a bad head visible, since LineCount would
    // then be 2.
    Fill(stream, c.line + "255 1 11.05 0 0 EOF\r\n");
    EXPECT_EQ(stream.ReadRecord(), c.result) << c.what;
    EXPECT_EQ(stream.State(), c.state) << c.what;
    EXPECT_EQ(stream.LineCount(), 1u) << c.what;
    EXPECT_EQ(stream.Group(), c.group) << c.what;
    if (c.result) {
      EXPECT_EQ(stream.Type(), c.type) << c.what;
      EXPECT_EQ(Rest(stream.Line()), c.rest) << c.what;
    }
  }
}

TEST(RecordStream, LastLineAtTheEndOfTheBlock) {
  // The last line is read whether its line end ends the block, is missing, or only the
  // dropped bytes of a loaded file follow it.
  struct Case {
    const char* what;
    // Texts with 0 bytes are built with an explicit length, because a plain literal would end at
    // the first 0. In the third row, 7 + 5 + 2 bytes make 14.
    std::string text;
    std::uint32_t lines;
    std::string last;
  };
  const Case cases[] = {
      {"line end at the end of the block", "1 1 a\r\n2 1 b\r\n", 2, "2 1 b"},
      {"no line end after the last line", "1 1 a\r\n2 1 b", 2, "2 1 b"},
      {"no line end, zero bytes after it", std::string("1 1 a\r\n2 1 b\0\0", 14), 2, "2 1 b"},
      {"only zero bytes after the last line end", std::string("1 1 a\r\n\0\0", 9), 1, "1 1 a"},
      {"empty block", "", 0, ""},
  };
  for (const Case& c : cases) {
    Kel_BLC_PZ memory;
    Fill(memory, c.text);
    std::string last;
    // Each round overwrites the text, so the final line is what remains, and a block without lines
    // leaves it empty.
    while (memory.ReadNextLine()) {
      last = Bytes(memory.Line());
    }
    EXPECT_EQ(memory.LineCount(), c.lines) << c.what;
    EXPECT_EQ(last, c.last) << c.what;
    EXPECT_FALSE(memory.ReadNextLine()) << c.what << ": the end stays the end";
  }

  TempFolder dir;
  TempFolder::WriteBytes(dir / "T.DP1", "1 1 a\r\n2 1 b\r\n");
  Kel_FILE file;
  file.SetPath(dir.Win("T.DP1").c_str());
  Kel_BLC_PZ loaded;
  // The same two lines as in the first row, this time through a file, so that the loader and the
  // end test are checked together.
  ASSERT_TRUE(loaded.LoadFile(&file));
  EXPECT_TRUE(loaded.ReadNextLine());
  EXPECT_TRUE(loaded.ReadNextLine()) << "the two 0 bytes of a loaded file follow it";
  EXPECT_FALSE(loaded.ReadNextLine());
  EXPECT_EQ(loaded.LineCount(), 2u);
}

TEST(RecordStream, EnsureRecordKeepsADeclinedLineForTheNextReader) {
  Kel_BLC_PZ stream;
  Fill(stream, "30 1 a\r\n40 1 b\r\n\r\n");
  // The first reader looks and declines: the line stays pending.
  ASSERT_TRUE(stream.EnsureRecord());
  EXPECT_EQ(stream.Group(), 30);
  EXPECT_TRUE(stream.EnsureRecord());
  EXPECT_EQ(stream.LineCount(), 1u) << "no second line read";
  // The second reader takes it and its index.
  stream.SetIndex(stream.Line().ReadInt());
  stream.SetState(PZ_INDEX);
  EXPECT_TRUE(stream.EnsureRecord()) << "state 3 needs nothing more";
  EXPECT_EQ(stream.State(), PZ_INDEX);
  // The next record starts over.
  ASSERT_TRUE(stream.ReadRecord());
  // ReadRecord fetches a new line whatever the state, where EnsureRecord was content with PZ_INDEX
  // and stayed on the line of group 30.
  EXPECT_EQ(stream.Group(), 40);
  EXPECT_EQ(stream.LineCount(), 2u);

  // A line whose head fails stays pending. The block holds another line, so a count of 1 after two
  // calls shows that the second call did not move on.
  Kel_BLC_PZ bad;
  Fill(bad, "no numbers\r\n\r\n");
  EXPECT_FALSE(bad.EnsureRecord());
  EXPECT_EQ(bad.State(), PZ_LINE);
  EXPECT_FALSE(bad.EnsureRecord()) << "the pending line is parsed again, not skipped";
  EXPECT_EQ(bad.LineCount(), 1u);
}

TEST(RecordStream, MaskSelectsTables) {
  struct Case {
    // With mode 0 the mask is not consulted, and mode 0x10 behaves the same way: table 3 is
    // written although the mask is 0.
    std::uint16_t mode, mask;
    // The table number is the bit number: mask 0x0005 has bits 0 and 2, so table 1 is left out.
    // Numbers outside the sixteen bits, 16 and -1, are refused even with mask 0xFFFF.
    std::int16_t table;
    bool written;
  };
  const Case cases[] = {
      {0, 0x0000, 0, true},     {0, 0x0000, 15, true},  {1, 0x0005, 0, true},
      {1, 0x0005, 1, false},    {1, 0x0005, 2, true},   {0x10, 0x0000, 3, true},
      {0x0F, 0x8000, 15, true}, {1, 0xFFFF, 16, false}, {1, 0xFFFF, -1, false},
  };
  for (const Case& c : cases) {
    Kel_BLC_PZ stream;
    stream.SetMaskMode(c.mode);
    stream.SetMask(c.mask);
    EXPECT_EQ(stream.TestMaskBit(c.table), c.written) << c.mode << "/" << c.mask << "/" << c.table;
  }
}

TEST(RecordStream, WrittenFileReadsBack) {
  Kel_BLC_PZ out;
  out.Alloc(65535);
  Kel_KOPF header;
  header.SetLineText("Program", 0);
  header.SetNumbers(11, 1, 6);
  ASSERT_TRUE(out.AppendHeaderBlock(&header));
  // The stream's own line serves as the output buffer: it is filled without a line end, and
  // WriteLine puts it into the block.
  out.Line().SetText("12 1 5;first");
  ASSERT_TRUE(out.WriteLine());
  out.Line().SetText("12 1 6;second");
  ASSERT_TRUE(out.WriteLine());
  ASSERT_TRUE(out.AppendStopLine(12));
  ASSERT_TRUE(out.WriteEndLine());
  const std::string bytes(BlockView(out));
  // The stop line has its group right-aligned to four places, and the end line closes the file
  // with group 255.
  const std::string tail = "  12  1 1 1 Full Stop \r\n255 1 11.05 0 0 EOF\r\n";
  // This must stop the test, because the subtraction below would wrap around if the block were
  // shorter than the tail.
  ASSERT_GT(bytes.size(), tail.size());
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
  EXPECT_EQ(bytes.substr(0, 9), "Program\r\n");

  TempFolder dir;
  Kel_FILE file;
  file.Init(FILE_MODE_OVERWRITE, 0);
  file.SetPath(dir.Win("P.DP1").c_str());
  ASSERT_TRUE(out.SaveFile(&file));
  EXPECT_EQ(TempFolder::ReadBytes(dir / "P.DP1"), bytes);

  Kel_BLC_PZ in;
  ASSERT_TRUE(in.LoadFile(&file));
  Kel_KOPF back;
  // The header has to be taken before the records: its first line, "Program", has no numbers, and
  // ReadRecord would fail on it and end the loop below at once.
  ASSERT_TRUE(in.ReadHeaderBlock(&back));
  EXPECT_EQ(Bytes(*back.Line(0)), "Program");
  std::string seen;
  while (in.ReadRecord()) {
    seen += std::to_string(in.Group()) + ":" + Rest(in.Line()) + "|";
  }
  // Stop and end lines come back as ordinary records. "  12  1 1 1 Full Stop " gives group 12 and
  // type 1, and the rest keeps its closing blank.
  EXPECT_EQ(seen, "12:5;first|12:6;second|12:1 1 Full Stop |255:11.05 0 0 EOF|");
}
