// Hardware and calibration data: the demo installation's files byte for byte, both file
// forms read back and written again, the SYS line, the edges of the text form, the import,
// the default load with its fallback, the interactive save, the definition lookup of a
// module, and the reference checking of the definition table.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/recording_message_sink.h"
#include "base/temp_folder.h"
#include "measure/Kel_DHW.h"
#include "model/Kel_BOX0.h"
#include "tests/measure/hw_rows.h"

namespace fs = std::filesystem;

namespace {

// Drives one hardware data object through its block form and its text form, mostly by comparing
// the bytes it builds with the installed demo files. Helpers turn strings into loaded blocks and
// built blocks back into strings, so many cases never touch the disk. Cases that load or save by
// default name run in a fixture that switches to a temporary working folder and records messages.
// FillDemo is the usual starting state; the module and reference cases change single rows of it
// before they look up or rebind.
const fs::path kSysDat = fs::path(SERANTO_INSTALL_DIR) / "SYSDAT";

std::string Installed(const char* name) {
  return TempFolder::ReadBytes(kSysDat / name);
}

// A failed build is recorded as a test failure but does not end the test, so the comparison that
// follows still runs on whatever bytes are there.
std::string BlockOf(Kel_DHW& dhw) {
  Kel_BLC_PZ out;
  EXPECT_TRUE(dhw.BuildBlock(&out));
  return Bytes(out);
}

// Expects the build to succeed, so data with more rows than the text form can address must go
// through SaveText instead, as the row limit case does.
std::string TextOf(Kel_DHW& dhw) {
  Kel_BLC_ASC out;
  EXPECT_TRUE(dhw.BuildText(&out));
  return Bytes(out);
}

// The bytes as a loaded file: followed by two 0 bytes.
void ParseBlockBytes(Kel_DHW& dhw, const std::string& bytes) {
  Kel_BLC_PZ in;
  // The count constructor is needed here: a literal of two 0 characters would convert to an empty
  // string and add nothing.
  Fill(in, bytes + std::string(2, '\0'));
  dhw.ParseBlock(&in);
}

// Format 0 is the layout in which BuildText writes, so its output can be parsed without naming a
// format. The reader's result is passed on because an empty input is refused.
bool ParseTextBytes(Kel_DHW& dhw, const std::string& bytes, std::int16_t format = 0) {
  Kel_BLC_ASC in;
  Fill(in, bytes + std::string(2, '\0'));
  return dhw.ParseText(&in, format);
}

const std::string kHeader = "VC11\r\nH1\r\n\r\n\r\n\r\n\r\n\r\nNAMED\r\n";
// A block file counts as whole only when this line follows the header. The text form stops at it
// but can also do without it.
const std::string kEnd = "255 1 11.05 0 0 EOF\r\n";

// FillDemo and the installed files must change together: a different header text, row order or
// number layout on either side shows up here as a byte difference.
TEST(HardwareDataFiles, TheDemoBlockFileIsWhatTheProgramWrites) {
  Kel_DHW dhw;
  FillDemo(dhw);
  EXPECT_EQ(BlockOf(dhw), Installed("CALMV.DH1"));
  EXPECT_EQ(TextOf(dhw), Installed("CALMV.DHW"));
}

TEST(HardwareDataFiles, BothFormsReadBackAndWriteTheSameBytes) {
  const std::string block = Installed("CALMV.DH1");
  const std::string text = Installed("CALMV.DHW");
  Kel_DHW fromBlock;
  ParseBlockBytes(fromBlock, block);
  EXPECT_EQ(fromBlock.IgnoredLines(), 0);
  EXPECT_EQ(BlockOf(fromBlock), block);
  // Writing the other form than the one read shows that, for the demo data, each form carries all
  // that the other needs.
  EXPECT_EQ(TextOf(fromBlock), text);
  Kel_DHW fromText;
  ASSERT_TRUE(ParseTextBytes(fromText, text));
  EXPECT_EQ(fromText.IgnoredLines(), 0);
  EXPECT_EQ(TextOf(fromText), text);
  EXPECT_EQ(BlockOf(fromText), block);
  EXPECT_EQ(std::string(fromText.heading.Text()), "Demo station");
  EXPECT_EQ(std::string(fromText.dataFileName.Text()), "CALMV");
}

TEST(HardwareDataFiles, TheLoadedDemoConvertsAsTheStationDoes) {
  Kel_DHW dhw;
  ParseBlockBytes(dhw, Installed("CALMV.DH1"));
  ASSERT_EQ(dhw.definitions.Count(), 2);
  ASSERT_EQ(dhw.Calibrations().Count(), 6);
  Kel_PZE_MV* mv = dhw.definitions.DefinitionAt(0);
  // Parsing has already resolved the definition's module number to the row itself, so no separate
  // check call is needed before converting.
  EXPECT_EQ(mv->module.Row(), dhw.Modules().ModuleAt(0));
  // Words are low byte first. 0x2EE0 is 12000, times 0.1 gives 1200. 0x03E8 is 1000, times 0.01
  // less 5 gives 5, and the ratio is 240. 0xF640 is first cut to 12 bits by the chained
  // calibration, giving 0x640 or 1600, then times 0.0625 less 40 gives 60. Byte 6 is the status
  // value 2.
  const std::uint8_t measured[8] = {0xE0, 0x2E, 0xE8, 0x03, 0x40, 0xF6, 2, 0};
  ChannelValueBlock values;
  values.status = 1;
  // The set value takes the other way: ValuesToRaw encodes it into the output bytes, and slot 4
  // reads it back from there as 5.0.
  values.real[0] = 5.0;
  std::uint8_t out[16] = {};
  mv->ValuesToRaw(out, &values);
  Kel_MWerg0 r;
  mv->EvaluateBlock(measured, out, &r);
  EXPECT_DOUBLE_EQ(r.value[0], 1200.0);
  EXPECT_DOUBLE_EQ(r.value[1], 5.0);
  EXPECT_DOUBLE_EQ(r.value[2], 240.0);
  EXPECT_EQ(r.bytes[3], 2);
  EXPECT_DOUBLE_EQ(r.value[4], 5.0);
  EXPECT_DOUBLE_EQ(r.value[5], 60.0);
}

TEST(HardwareDataFiles, HeaderAndEndLineOnlyGiveEmptyDataAndKeepTheFlags) {
  Kel_DHW dhw;
  FillDemo(dhw);
  // Values set before the parse tell what a file without a SYS line resets: s goes back to 0, f
  // stays. The kept flags 4 and 5 then appear in the SYS line that is written, although none was
  // read.
  dhw.s[3] = 9;
  dhw.f[0] = 4;
  dhw.f[1] = 5;
  ParseBlockBytes(dhw, kHeader + kEnd);
  EXPECT_EQ(dhw.definitions.Count(), 0);
  EXPECT_EQ(dhw.Modules().Count(), 0);
  EXPECT_EQ(dhw.Calibrations().Count(), 0);
  EXPECT_EQ(dhw.s[3], 0);
  EXPECT_EQ(dhw.f[0], 4);
  EXPECT_EQ(dhw.f[1], 5);
  EXPECT_EQ(std::string(dhw.dataFileName.Text()), "NAMED");
  EXPECT_EQ(BlockOf(dhw),
            kHeader + "29 1 0 0 0 0 0 0 0 0 0:0 4 5  0 0 0 0 12.01 SYS flags\r\n" + kEnd);
}

TEST(HardwareDataFiles, TheSysLine) {
  struct Case {
    const char* what;
    std::string line;
    std::int16_t s0, s8, s9;
    std::uint8_t f0, f1;
  };
  // After the two ids come s[0] to s[9] and then f[0] and f[1]. In the first case 1 to 8 fill s[0]
  // to s[7], 9:10 fills s[8] and s[9], and 11 and 12 are the flags.
  const Case cases[] = {
      {"twelve numbers, ':' between S8 and S9",
       "29 1 1 2 3 4 5 6 7 8 9:10 11 12  0 0 0 0 12.01 SYS flags\r\n", 1, 9, 10, 11, 12},
      {"a negative S9 after the colon",
       "29 1 -1 0 0 0 0 0 0 0 -4:-5 0 0  0 0 0 0 12.01 SYS flags\r\n", -1, -4, -5, 0, 0},
      {"sub-number 2 is passed over", "29 2 1 2 3 4 5 6 7 8 9:10 11 12\r\n", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Each line goes through both readers, because the SYS line has the same layout in the two
    // forms. A failure message ends in 0 for block and 1 for text.
    for (const bool text : {false, true}) {
      Kel_DHW dhw;
      if (text) {
        ASSERT_TRUE(ParseTextBytes(dhw, kHeader + c.line + kEnd)) << c.what;
      } else {
        ParseBlockBytes(dhw, kHeader + c.line + kEnd);
      }
      EXPECT_EQ(dhw.s[0], c.s0) << c.what << text;
      EXPECT_EQ(dhw.s[8], c.s8) << c.what << text;
      EXPECT_EQ(dhw.s[9], c.s9) << c.what << text;
      EXPECT_EQ(dhw.f[0], c.f0) << c.what << text;
      EXPECT_EQ(dhw.f[1], c.f1) << c.what << text;
    }
  }
}

TEST(HardwareDataFiles, TextFormEdges) {
  // One calibration is spread over several lines. The number after the line id is the row's
  // position, so 31 0, 33 0 and 34 0 all describe row 0, while 31 1 would begin a second row.
  const std::string cal = "31 0 1 1 0 0 U;\r\n33 0 0 1 0 0 8 1 0  mV\r\n";
  struct Case {
    const char* what;
    std::string body;
    std::int32_t calibrations;
    std::int32_t ignored;
  };
  const Case cases[] = {
      {"a last line with its line end", cal + "34 0 0 1.0E-1 0 0 0 0 0 0  A[0..7]\r\n", 1, 0},
      {"a last line without a line end is still read", cal + "34 0 0 1.0E-1 0 0 0 0 0 0", 1, 0},
      {"the end line stops the reading", cal + kEnd + "31 1 1 2 0 0 I;\r\n", 1, 0},
      {"lines of unknown ids are counted", cal + "254 0 x\r\n77 1 y\r\n", 1, 2},
      {"rows past position 999 are dropped and counted", cal + "31 1000 1 2 0 0 I;\r\n", 1, 1},
  };
  for (const Case& c : cases) {
    Kel_DHW dhw;
    // Skipped lines do not make the parse fail: it returns true and the count of ignored lines is
    // the only sign of them.
    ASSERT_TRUE(ParseTextBytes(dhw, kHeader + c.body)) << c.what;
    EXPECT_EQ(dhw.Calibrations().Count(), c.calibrations) << c.what;
    EXPECT_EQ(dhw.IgnoredLines(), c.ignored) << c.what;
  }
  // Uses the second case by index, so a case inserted before it would change what is checked. The
  // value 1.0E-1 of the cut last line must arrive in a[1], not just the row itself.
  Kel_DHW withLast;
  ParseTextBytes(withLast, kHeader + cases[1].body);
  EXPECT_DOUBLE_EQ(withLast.Calibrations().CalAt(0)->a[1], 0.1);
  // Even with its two closing 0 bytes an input without any text is refused, unlike a header
  // without rows, which parses.
  Kel_DHW empty;
  EXPECT_FALSE(ParseTextBytes(empty, ""));
}

TEST(HardwareDataFiles, TheImportNumbersTheCalibrationsFromZero) {
  TempFolder dir;
  fs::copy_file(kSysDat / "CALMV.DSY", dir / "CALMV.DSY");
  Kel_FILE file;
  file.SetPath(dir.Win("CALMV.DSY").c_str());
  Kel_DHW dhw;
  // Starting from six demo calibrations shows that the import replaces the data: four rows remain
  // afterwards, not ten.
  FillDemo(dhw);
  ASSERT_TRUE(dhw.ImportFile(&file));
  Kel_PZO_CAL& cals = dhw.Calibrations();
  ASSERT_EQ(cals.Count(), 4);
  for (std::int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(cals.CalAt(i)->GetNumber(), i);
  }
  const Kel_PZE_CAL& current = *cals.CalAt(2);
  EXPECT_EQ(NameOf(current), "I");
  EXPECT_EQ(current.kind, 1);
  EXPECT_EQ(current.bitWidth, 16);
  EXPECT_EQ(current.format.width, 8);
  EXPECT_EQ(std::string(current.format.unit.Text()), "mA");
  EXPECT_EQ(cals.CalAt(3)->format.width, 10);
  EXPECT_EQ(cals.CalAt(3)->format.kind, 1);
  // Row 0 is the placeholder: number 0 names no row.
  EXPECT_EQ(cals.FindByNumber(0), nullptr);
  ASSERT_EQ(dhw.definitions.Count(), 2);
  const Kel_PZE_MV* mv = dhw.definitions.DefinitionAt(1);
  EXPECT_EQ(mv->GetNumber(), 1);
  EXPECT_EQ(mv->mvNo, 33);
  // The slot's calibration number 1 leads to the row at position 1, because in imported data
  // number and position agree.
  EXPECT_EQ(mv->SlotCal(0), cals.CalAt(1));
  EXPECT_EQ(dhw.IgnoredLines(), 0);

  // The object still holds the first import here, so a failed second one must leave its four
  // calibrations in place.
  Kel_FILE missing;
  missing.SetPath(dir.Win("NONE.DSY").c_str());
  EXPECT_FALSE(dhw.ImportFile(&missing));
  EXPECT_EQ(dhw.Calibrations().Count(), 4) << "an unreadable import leaves the data";
}

// Runs in a fresh working folder with a SYSDAT folder, answering questions with no.
class HardwareDataFolder : public ::testing::Test {
 protected:
  // Load and Save find the default files relative to the working folder, so the switch must come
  // before a test calls them. The old folder is read first, since it could not be recovered
  // afterwards.
  void SetUp() override {
    fs::create_directories(dir / "SYSDAT");
    GetCurrentDirectoryA(sizeof m_before, m_before);
    SetCurrentDirectoryA(dir.WinFolder().c_str());
  }
  // The working folder belongs to the whole process and would carry over into later tests. It is
  // restored before the dir member is destroyed, as Windows does not remove a folder that is still
  // a process's current one.
  void TearDown() override { SetCurrentDirectoryA(m_before); }
  std::string Saved(const char* name) { return TempFolder::ReadBytes(dir / "SYSDAT" / name); }

  TempFolder dir;
  RecordingMessageSink sink{7};

 private:
  char m_before[1265] = {};
};

// The files are added one by one, so each load shows one step of the order: nothing there, the
// text form alone, then both.
TEST_F(HardwareDataFolder, LoadTakesTheBlockFileThenTheTextFormThenTellsTheUser) {
  Kel_DHW dhw;
  EXPECT_FALSE(dhw.Load());
  EXPECT_EQ(sink.Records(), std::vector<int>{Kel_DHW::kMsgNotLoaded});
  EXPECT_EQ(sink.messages[0].file, "DHW.TSY");

  fs::copy_file(kSysDat / "CALMV.DHW", dir / "SYSDAT" / "CALMV.DHW");
  // Drops the message of the failed load, so the check below sees only what the second load
  // reports.
  sink.Reset(7);
  ASSERT_TRUE(dhw.Load());
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(std::string(dhw.File().Extension().Text()), "DHW");
  EXPECT_EQ(dhw.Calibrations().Count(), 6);

  // This block file is whole but has no rows. A count of 0 therefore proves that it was taken, as
  // the text form beside it would give 6.
  TempFolder::WriteBytes(dir / "SYSDAT" / "CALMV.DH1", kHeader + kEnd);
  ASSERT_TRUE(dhw.Load());
  EXPECT_EQ(std::string(dhw.File().Extension().Text()), "DH1");
  EXPECT_EQ(dhw.Calibrations().Count(), 0);
}

// What is not a whole block file falls back to the text form and leaves loaded data alone.
TEST_F(HardwareDataFolder, ABlockFileWithoutItsEndLineIsNotLoaded) {
  const struct {
    const char* what;
    std::string bytes;
  } kCases[] = {
      {"garbage", std::string("\x01\xff garbage\r\nno records here\r\n")},
      {"header only", kHeader},
      {"cut before the end line", kHeader + "29 1 1 2 3 4 5 6 7 8 9:10 0 0\r\n"},
      {"end line inside the header", kEnd + kHeader},
  };
  fs::copy_file(kSysDat / "CALMV.DHW", dir / "SYSDAT" / "CALMV.DHW");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempFolder::WriteBytes(dir / "SYSDAT" / "CALMV.DH1", c.bytes);
    Kel_DHW dhw;
    ASSERT_TRUE(dhw.Load());
    EXPECT_EQ(std::string(dhw.File().Extension().Text()), "DHW");
    EXPECT_EQ(dhw.Calibrations().Count(), 6);

    Kel_FILE block;
    block.SetPath(dir.Win("SYSDAT\\CALMV.DH1").c_str());
    // LoadBlock has no fallback, so here the refusal shows in the result, where Load above
    // succeeded through the text form.
    EXPECT_FALSE(dhw.LoadBlock(&block));
    EXPECT_EQ(dhw.Calibrations().Count(), 6) << "a refused block file keeps the data";
  }
}

// Stands in for the header dialog that Save goes through. Setting accept to false acts like a user
// who cancels it.
class AcceptingHeader : public Kel_DHW {
 public:
  bool EditHeader() override { return accept; }
  bool accept = true;
};

TEST_F(HardwareDataFolder, SaveWritesTheNamedCopyThenTheDefaultFile) {
  AcceptingHeader dhw;
  FillDemo(dhw);
  dhw.header.SetLineText("", 0);
  dhw.header.SetLineText("COPY", 7);
  ASSERT_TRUE(dhw.Save());
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(std::string(dhw.header.Line(0)->Text()), "VC11");
  EXPECT_EQ(std::string(dhw.header.Line(4)->Text()), "  11");
  EXPECT_EQ(std::string(dhw.header.Line(5)->Text()), "   2");
  EXPECT_EQ(std::string(dhw.header.Line(6)->Text()), "   6");
  EXPECT_EQ(Saved("COPY.DH1"), BlockOf(dhw));
  EXPECT_EQ(Saved("CALMV.DH1"), BlockOf(dhw));
  EXPECT_EQ(std::string(dhw.dataFileName.Text()), "COPY");
}

TEST_F(HardwareDataFolder, ARefusedCopyWritesNothingAndTellsTheUser) {
  AcceptingHeader dhw;
  FillDemo(dhw);
  dhw.header.SetLineText("COPY", 7);
  // An existing file is what raises the overwrite question. The sink answers no, so the old
  // content must survive.
  TempFolder::WriteBytes(dir / "SYSDAT" / "COPY.DH1", "old");
  EXPECT_FALSE(dhw.Save());  // the overwrite question is answered with no
  EXPECT_EQ(sink.Records(), (std::vector<int>{64, Kel_DHW::kMsgNotSaved}));
  EXPECT_EQ(Saved("COPY.DH1"), "old");
  // The named copy is written first, and its failure ends the save before the default file is
  // reached.
  EXPECT_FALSE(fs::exists(dir / "SYSDAT" / "CALMV.DH1"));

  sink.Reset(7);
  dhw.accept = false;
  EXPECT_FALSE(dhw.Save());
  // With the header cancelled no overwrite question appears, only the message that nothing was
  // saved.
  EXPECT_EQ(sink.Records(), std::vector<int>{Kel_DHW::kMsgNotSaved});
}

TEST_F(HardwareDataFolder, AnEmptyFileNameLineSavesUnderTheDefaultName) {
  AcceptingHeader dhw;
  FillDemo(dhw);
  dhw.header.SetLineText("", 7);
  ASSERT_TRUE(dhw.Save());
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(Saved("CALMV.DH1"), BlockOf(dhw));
  EXPECT_EQ(fs::directory_entry(dir / "SYSDAT").exists(), true);
  // A single entry shows that no second file was written under an empty name.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "SYSDAT"), fs::directory_iterator()), 1);
}

TEST_F(HardwareDataFolder, TheTextFormSavedAndLoaded) {
  Kel_DHW dhw;
  FillDemo(dhw);
  Kel_FILE file;
  file.SetPath(dir.Win("SYSDAT\\CALMV.DHW").c_str());
  ASSERT_TRUE(dhw.SaveText(&file, FILE_MODE_OVERWRITE));
  EXPECT_EQ(Saved("CALMV.DHW"), Installed("CALMV.DHW"));
  Kel_DHW back;
  ASSERT_TRUE(back.LoadText(&file, 0));
  // Going from the text file to block bytes checks the values that were read, not just that text
  // can be copied to text.
  EXPECT_EQ(BlockOf(back), Installed("CALMV.DH1"));
}

TEST(HardwareDataModules, FindTheDefinitionForASelector) {
  Kel_DHW dhw;
  FillDemo(dhw);
  struct Case {
    const char* what;
    std::uint16_t mask, selector;
    std::int32_t expected;  // 0: none
  };
  // The demo definitions have hw 0x10 and 0x20. With mask 0xF0 the selector 0x25 becomes 0x20 and
  // finds the second, 0x13 becomes 0x10 and finds the first, and 0x45 becomes 0x40, which matches
  // neither, so the module's default definition is used.
  const Case cases[] = {
      {"the selector's bits pick the second", 0x00F0, 0x25, 2},
      {"and the first", 0x00F0, 0x13, 1},
      {"no match: the default definition", 0x00F0, 0x45, 1},
      {"mask 0: the first definition of the module", 0x0000, 0x45, 1},
  };
  for (const Case& c : cases) {
    dhw.Modules().ModuleAt(0)->selectorMask = c.mask;
    Kel_ER_PZ reference;
    ASSERT_TRUE(dhw.FindMvForModule(1, c.selector, &reference)) << c.what;
    EXPECT_EQ(reference.Number(), c.expected) << c.what;
    EXPECT_EQ(reference.Row(), dhw.definitions.FindByNumber(c.expected)) << c.what;
    // Without a reference to fill, the call only answers whether a definition exists.
    EXPECT_TRUE(dhw.FindMvForModule(1, c.selector, nullptr)) << c.what;
  }
  EXPECT_FALSE(dhw.FindMvForModule(2, 0, nullptr)) << "no such module";
  // The last case left the mask at 0, which would accept the first definition. The mask must be
  // set again for the lookup to reach the default, number 9, which does not exist. The caller's
  // reference then keeps its 5.
  dhw.Modules().ModuleAt(0)->selectorMask = 0x00F0;
  dhw.Modules().ModuleAt(0)->defaultDefinition = 9;
  Kel_ER_PZ untouched;
  untouched.SetNumber(5);
  EXPECT_FALSE(dhw.FindMvForModule(1, 0x45, &untouched));
  EXPECT_EQ(untouched.Number(), 5);
}

TEST(HardwareDataModules, SelectorMaskPicksTheSecondOfTwo) {
  Kel_DHW dhw;
  FillDemo(dhw);
  dhw.definitions.DefinitionAt(0)->hw = 0x0021;
  dhw.definitions.DefinitionAt(1)->hw = 0x0035;
  Kel_ER_PZ reference;
  // The mask applies to both sides: 0x31 and 0x35 both become 0x30 and match, though the full
  // values differ, while 0x21 becomes 0x20.
  ASSERT_TRUE(dhw.FindMvForModule(1, 0x0031, &reference));
  EXPECT_EQ(reference.Number(), 2);
}

// In the second line the numbers are default definition, mask and module word, then two sets of
// eight, four zeros and the tag. A reader that stopped at the zeros would leave the tag unread.
TEST(HardwareDataModules, TheTagAfterTheFourZerosIsRead) {
  Kel_DHW dhw;
  ParseBlockBytes(dhw,
                  kHeader +
                      "11 1 0 1 1 3 0 0 0 0 0 X4;\r\n"
                      "11 2 4 15 7 1 2 3 4 5 6 7 8 -1 -2 -3 -4 -5 -6 -7 -8  0 0 0 0 1101 X4\r\n"
                      "11 255 0 1;EOTAB\r\n" +
                      kEnd);
  ASSERT_EQ(dhw.Modules().Count(), 1);
  const Kel_PZE_ZV& m = *dhw.Modules().ModuleAt(0);
  EXPECT_EQ(m.tag, 1101);
  EXPECT_EQ(m.defaultDefinition, 4);
  EXPECT_EQ(m.selectorMask, 15);
  EXPECT_EQ(m.moduleWord, 7);
  EXPECT_EQ(m.firstSet[7], 8);
  EXPECT_EQ(m.secondSet[7], -8);
  EXPECT_EQ(std::string(m.fileName.Text()), "X4");
  Kel_BLC_STR name;
  m.ModuleName(&name);
  EXPECT_EQ(Bytes(name), "ZV_X4");
}

TEST(HardwareDataReferences, CheckingBindsWhatExistsAndClearsNegativeWords) {
  Kel_DHW dhw;
  FillDemo(dhw);
  Kel_PZE_MV* mv = dhw.definitions.DefinitionAt(1);
  mv->slots[0].SetNumber(4);  // no calibration 4
  // A negative first word makes the check clear the two after it, so 7 and 8 become 0. The other
  // definition's 3 is not negative and stays.
  mv->words[0] = -1;
  mv->words[1] = 7;
  mv->words[2] = 8;
  dhw.definitions.DefinitionAt(0)->words[0] = 3;
  dhw.definitions.CheckRefs();
  EXPECT_EQ(mv->SlotCal(0), nullptr);
  // The number is kept although no row was found for it; only the link to a calibration is empty.
  EXPECT_EQ(mv->slots[0].Number(), 4);
  EXPECT_EQ(mv->words[1], 0);
  EXPECT_EQ(mv->words[2], 0);
  EXPECT_EQ(dhw.definitions.DefinitionAt(0)->words[0], 3);
  // The word is 10, which calibration 1 would have turned into 1.0, so a result of 0.0 shows that
  // the slot was skipped.
  const std::uint8_t measured[8] = {10, 0};
  Kel_MWerg0 r;
  mv->EvaluateBlock(measured, nullptr, &r);
  EXPECT_EQ(r.value[0], 0.0) << "an unbound slot contributes nothing";
}

TEST(HardwareDataForm, StationValuesBindByFieldId) {
  Kel_DHW dhw;
  Kel_BOX0 box;
  for (std::int16_t id = 1; id <= 12; ++id) {
    box.SetFieldId(id);
    ASSERT_TRUE(dhw.BindBox(&box)) << id;
    // The box must hold the address of the member itself, not a copy. Ids 1 to 10 map to s[0] to
    // s[9], ids 11 and 12 to f[0] and f[1]. The casts to void* let the two element types share one
    // expression.
    EXPECT_EQ(box.Bound(),
              id <= 10 ? static_cast<void*>(&dhw.s[id - 1]) : static_cast<void*>(&dhw.f[id - 11]));
  }
  box.SetFieldId(13);
  EXPECT_FALSE(dhw.BindBox(&box));
}

}  // namespace

namespace {

TEST_F(HardwareDataFolder, ATextFormBeyondItsRowsIsRefusedAndNothingWritten) {
  Kel_DHW dhw;
  // Two rows more than the constant exceed the limit whether it is read as a row count or as the
  // last position counted from 0.
  for (int i = 0; i < Kel_PZO::kTextRowMax + 2; ++i) {
    auto* row = dynamic_cast<Kel_PZE_CAL*>(dhw.Calibrations().AppendNew());
    row->SetNumber(i + 1);
    row->SetNameText("C");
  }
  Kel_FILE file;
  file.SetPath(dir.Win("SYSDAT\\BIG.DHW").c_str());
  EXPECT_FALSE(dhw.SaveText(&file, FILE_MODE_OVERWRITE));
  // The refusal must come before the file is created, so that no empty or partial file is left
  // behind.
  EXPECT_FALSE(fs::exists(dir / "SYSDAT" / "BIG.DHW"));
  Kel_FILE block;
  block.SetPath(dir.Win("SYSDAT\\BIG.DH1").c_str());
  EXPECT_TRUE(dhw.SaveBlock(&block, FILE_MODE_OVERWRITE)) << "the block file has no such limit";
}

TEST(HardwareDataTables, EachTableNamesItsOwnMaskFile) {
  struct Case {
    Kel_PZO* table;
    const char* name;
  };
  Kel_PZO_ZV modules;
  Kel_PZO_MV definitions;
  Kel_PZO_CAL calibrations;
  // The type is spelled out in every element because the loop deduces its list type from them, and
  // bare braces would not compile.
  for (const Case& c :
       {Case{&modules, "PzZV"}, Case{&definitions, "PzMV"}, Case{&calibrations, "PzCAL"}}) {
    Kel_FILE file;
    c.table->MaskFile(&file);
    EXPECT_EQ(std::string(file.Name().Text()), c.name);
    EXPECT_EQ(std::string(file.Extension().Text()), "TSY");
  }
  EXPECT_EQ(modules.FirstId(), 50);
  EXPECT_EQ(definitions.FirstId(), 40);
  EXPECT_EQ(calibrations.FirstId(), 30);
}

}  // namespace
