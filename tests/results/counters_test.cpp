// Counters: stepping and wrap, rendering into patterns and names, and the counter file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Kel_BLC_View.h"
#include "base/recording_message_sink.h"
#include "base/temp_folder.h"
#include "results/Kel_CTR_DNO.h"
#include "tests/testprog/scripted_form_page.h"

namespace {

// Rendering is not a pure read: FormatValue first commits a pending step, which is why the counter
// is taken by non-const reference. A counter at 3 with a step pending yields "4" here and stays at
// 4.
std::string Rendered(Kel_CTR& counter) {
  Kel_BLC_STR text;
  counter.FormatValue(&text);
  return Kel_BLC_String(text);
}

// One step of a counter. `pending` is the input flag and also the result Commit must return;
// `peek` is what PeekNext must say before the commit, and `after` the value once it is done.
struct StepCase {
  const char* what;
  std::int32_t value;
  std::int32_t limit;
  bool pending;
  std::int32_t peek;
  std::int32_t after;
};

// The wrap goes to 1, not to 0 and not to a remainder: 50 with a limit of 5 becomes 1. A limit of
// 0 means no limit, so 1000 goes on to 1001, and only the top of the 32-bit range forces the
// return to 1.
const StepCase kSteps[] = {
    {"nothing pending keeps the value", 5, 5, false, 5, 5},
    {"limit 0 never wraps", 1000, 0, true, 1001, 1001},
    {"past the limit back to 1", 5, 5, true, 1, 1},
    {"below the limit one up", 4, 5, true, 5, 5},
    {"set above the limit goes to 1", 50, 5, true, 1, 1},
    {"the type's top wraps to 1", INT32_MAX, 0, true, 1, 1},
};

// PeekNext runs before Commit on the same counter, so the row from 4 with limit 5 also shows that
// peeking does not move the value: a peek that stepped it to 5 would make the commit wrap to 1.
TEST(CounterSteps, PeekAndCommit) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.what);
    Kel_CTR counter;
    counter.SetLimit(c.limit);
    counter.Set(c.value, c.pending);
    EXPECT_EQ(counter.PeekNext(), c.peek);
    EXPECT_EQ(counter.Commit(), c.pending);
    EXPECT_EQ(counter.Get(), c.after);
    EXPECT_FALSE(counter.Pending());
  }
}

// A new counter stands at 0, which lies outside the cycle: 99 steps bring it to 99 and the next
// one to 1, so 0 does not come back by stepping.
TEST(CounterSteps, LimitNinetyNineRunsOneToNinetyNine) {
  Kel_CTR counter;
  counter.SetLimit(99);
  for (int i = 0; i < 99; ++i) {
    counter.SetPending();
    counter.Commit();
  }
  EXPECT_EQ(counter.Get(), 99);
  counter.SetPending();
  EXPECT_EQ(counter.CommitAndGet(), 1);
}

// With a limit of 7, the pending step turns 3 into 4 during rendering. Clear then takes the value
// to 0 but leaves the limit, unlike ResetAll.
TEST(CounterSteps, PlainFormatCommitsAndClearKeepsLimit) {
  Kel_CTR counter;
  counter.SetLimit(7);
  counter.Set(3, true);
  EXPECT_EQ(Rendered(counter), "4");
  counter.Clear();
  EXPECT_EQ(counter.Get(), 0);
  EXPECT_EQ(counter.Limit(), 7);
}

// A pattern, the room for the whole name and the value, with the name they must give. The width
// counts the pattern's letters and the digits together.
struct RenderCase {
  const char* pattern;
  std::int16_t width;
  std::int32_t value;
  const char* name;
};

// The zeros fill up to the width, not to the number of '#': "####" in a width of 8 gives eight
// digits. Without a '#' nothing is padded, so "AB" with 7 is "AB7". When the digits need more
// room, letters are dropped from the right of the text: "TEST##" in 6 with 1234 keeps two letters,
// "TE1234".
const RenderCase kRenders[] = {
    {"TEST####", 8, 12, "TEST0012"},
    {"TEST####", 8, 1234, "TEST1234"},
    {"AB", 8, 7, "AB7"},
    {"TEST##", 6, 1234, "TE1234"},
    {"####", 8, 3, "00000003"},
    {"ABCDE", 4, 123, "A123"},
    {"", 8, 0, "0"},
    {"R#X#Y", 8, 5, "R0000005"},  // everything from the first '#' on is replaced
    // Wider than the room: the name grows instead of losing leading digits.
    {"#", 3, 1234, "1234"},
    {"TEST####", 8, 123456, "TE123456"},
    {"TEST####", 8, 123456789, "123456789"},
};

TEST(CounterRendering, PatternWidthAndValue) {
  for (const RenderCase& c : kRenders) {
    SCOPED_TRACE(std::string(c.pattern) + " width " + std::to_string(c.width) + " value " +
                 std::to_string(c.value));
    Kel_CTR_TX counter;
    counter.Pattern().SetText(c.pattern);
    counter.SetWidth(c.width);
    counter.Set(c.value, false);
    EXPECT_EQ(Rendered(counter), c.name);
  }
}

// Two values must not share a name, or a later file could take the name of an earlier one. Cut to
// three characters, 1234 would end up as "234", the name already held in `small`.
TEST(CounterRendering, NamesNeverRepeatAcrossWidths) {
  // Before widening, 1234 and 234 rendered alike in a width of 3.
  Kel_CTR_TX counter;
  counter.Pattern().SetText("#");
  counter.SetWidth(3);
  counter.Set(234, false);
  const std::string small = Rendered(counter);
  counter.Set(1234, false);
  EXPECT_NE(Rendered(counter), small);
}

// The step from 8 to 9 happens before the digits are written: one letter and three digits fill the
// width of 4.
TEST(CounterRendering, RenderingCommitsAPendingStep) {
  Kel_CTR_TX counter;
  counter.Pattern().SetText("P###");
  counter.SetWidth(4);
  counter.Set(8, true);
  EXPECT_EQ(Rendered(counter), "P009");
  EXPECT_FALSE(counter.Pending());
}

// The counter replaces the name part in both cases, but its folder and extension only fill gaps.
// The empty file gets all three parts, while D:\OWN\X.TXT loses just its X and keeps its folder
// and its TXT.
TEST(CounterRendering, FileNameTakesFolderAndExtensionOnlyWhereMissing) {
  Kel_CTR_TX counter;
  counter.Pattern().SetText("D####");
  counter.SetWidth(5);
  counter.Set(42, false);
  counter.Folder().SetText("C:\\RES");
  counter.Extension().SetText("DUS");

  Kel_FILE bare;
  ASSERT_TRUE(counter.MakeFileName(&bare));
  Kel_BLC_STR path;
  bare.GetFullPath(&path);
  EXPECT_EQ(Kel_BLC_String(path), "C:\\RES\\D0042.DUS");

  Kel_FILE own;
  own.SetPath("D:\\OWN\\X.TXT");
  counter.MakeFileName(&own);
  own.GetFullPath(&path);
  EXPECT_EQ(Kel_BLC_String(path), "D:\\OWN\\D0042.TXT");

  // Render gives the full path as text without a Kel_FILE; `path` still holds the D:\OWN name at
  // this point and must be replaced as a whole.
  counter.Render(&path);
  EXPECT_EQ(Kel_BLC_String(path), "C:\\RES\\D0042.DUS");
}

// The line holds value, limit, width and pattern in that order, with two blanks before the
// one-digit width. The width is not set here, so the 8 is the counter's default.
TEST(CounterText, SerializeAndParse) {
  Kel_CTR_TX counter;
  counter.Set(12, false);
  counter.SetLimit(999);
  counter.Pattern().SetText("TEST####");
  Kel_BLC_STR line;
  line.Alloc(64);
  ASSERT_TRUE(counter.Serialize(&line));
  EXPECT_EQ(Kel_BLC_String(line), "12 999  8 TEST####");

  Kel_CTR_TX back;
  // Parse has to begin at the value, so the position goes back to the first character, wherever
  // Serialize left it.
  line.SetPos(0);
  back.Parse(&line);
  EXPECT_EQ(back.Get(), 12);
  EXPECT_EQ(back.Limit(), 999);
  EXPECT_EQ(back.Width(), 8);
  EXPECT_EQ(Kel_BLC_String(back.Pattern()), "TEST####");
}

// The width returns to its default of 8 rather than to 0, and the limit goes too, which Clear
// would have kept.
TEST(CounterText, ResetAllEmptiesPatternAndWidth) {
  Kel_CTR_TX counter;
  counter.Pattern().SetText("X#");
  counter.SetWidth(3);
  counter.Set(4, true);
  counter.SetLimit(9);
  counter.ResetAll();
  EXPECT_EQ(counter.Pattern().Length(), 0);
  EXPECT_EQ(counter.Width(), 8);
  EXPECT_EQ(counter.Get(), 0);
  EXPECT_EQ(counter.Limit(), 0);
  EXPECT_FALSE(counter.Pending());
}

// Gives each test its own folder, with a counter whose file and result folder both lie in it. No
// DATEI.DNO exists until a test writes or saves one, and the pattern's eight characters match the
// default width.
class CounterFile : public ::testing::Test {
 protected:
  void SetUp() override {
    counter.File().SetPath(folder.Win("DATEI.DNO").c_str());
    counter.Pattern().SetText("TEST####");
    counter.Extension().SetText("DUS");
    counter.Folder().SetText(folder.WinOf(folder.Path()).c_str());
  }
  std::string Stored() const { return TempFolder::ReadBytes(folder / "DATEI.DNO"); }
  // Only the existence of the file matters to the search for a free name, so its content is a
  // single byte.
  void Touch(const std::string& name) { TempFolder::WriteBytes(folder / name, "x"); }

  // Members are destroyed in reverse order, so the counter goes first and the folder last.
  TempFolder folder;
  RecordingMessageSink sink;
  Kel_CTR_DNO counter;
};

// The pending step is taken before writing, so 11 is stored as 12. Extension and folder follow on
// lines of their own, each closed with CR LF.
TEST_F(CounterFile, SaveWritesThreeLinesAndCommitsFirst) {
  counter.SetLimit(999);
  counter.Set(11, true);
  ASSERT_TRUE(counter.Save());
  EXPECT_EQ(Stored(), "12 999  8 TEST####\r\nDUS\r\n" + folder.WinOf(folder.Path()) + "\r\n");
  EXPECT_FALSE(counter.Changed());
}

TEST_F(CounterFile, LoadReadsWhatSaveWrote) {
  counter.Set(7, false);
  counter.SetLimit(50);
  ASSERT_TRUE(counter.Save());
  Kel_CTR_DNO back;
  back.File().SetPath(folder.Win("DATEI.DNO").c_str());
  ASSERT_TRUE(back.Load());
  EXPECT_EQ(back.Get(), 7);
  EXPECT_EQ(back.Limit(), 50);
  EXPECT_EQ(Kel_BLC_String(back.Pattern()), "TEST####");
  EXPECT_EQ(Kel_BLC_String(back.Extension()), "DUS");
  EXPECT_EQ(Kel_BLC_String(back.Folder()), folder.WinOf(folder.Path()));
  EXPECT_TRUE(back.Loaded());
  EXPECT_FALSE(back.Changed());
}

// The file's bytes, whether Load must succeed, and the three values expected afterwards in a
// counter that held 99, "OLD" and "OLDF" before.
struct LoadCase {
  const char* what;
  const char* bytes;
  bool loads;
  std::int32_t value;
  const char* extension;
  const char* folder;
};

// A file with no bytes fails and leaves the old values alone. Anything else loads, and lines that
// are missing empty their fields instead of keeping the old text; even a single empty line counts,
// giving value 0.
const LoadCase kLoads[] = {
    {"one line, no line end", "5 0  8 A#", true, 5, "", ""},
    {"two lines", "5 0  8 A#\r\nDUS\r\n", true, 5, "DUS", ""},
    {"LF only", "5 0  8 A#\nDUS\nC:\\X\n", true, 5, "DUS", "C:\\X"},
    {"empty file", "", false, 99, "OLD", "OLDF"},
    {"an empty first line", "\r\n", true, 0, "", ""},
};

TEST_F(CounterFile, LoadTakesWhatIsThere) {
  for (const LoadCase& c : kLoads) {
    SCOPED_TRACE(c.what);
    TempFolder::WriteBytes(folder / "DATEI.DNO", c.bytes);
    Kel_CTR_DNO loaded;
    loaded.File().SetPath(folder.Win("DATEI.DNO").c_str());
    // The base class's Set is named explicitly to pass by the file counter's own, after which a
    // counter counts as loaded without having read its file.
    loaded.Kel_CTR_TX::Set(99, false);
    loaded.Extension().SetText("OLD");
    loaded.Folder().SetText("OLDF");
    EXPECT_EQ(loaded.Load(), c.loads);
    EXPECT_EQ(loaded.Get(), c.value);
    EXPECT_EQ(Kel_BLC_String(loaded.Extension()), c.extension);
    EXPECT_EQ(Kel_BLC_String(loaded.Folder()), c.folder);
  }
}

// A missing file is neither an error nor created by Sync alone. Once a step is pending, Sync takes
// 0 to 1 and writes the file, with pattern, extension and folder empty: hence the blank after the
// 8 and two empty lines.
TEST_F(CounterFile, MissingFileRendersZeroAndSyncRetriesUntilSet) {
  Kel_CTR_DNO fresh;
  fresh.File().SetPath(folder.Win("DATEI.DNO").c_str());
  fresh.Sync();
  EXPECT_FALSE(fresh.Loaded());
  EXPECT_EQ(Rendered(fresh), "0");
  EXPECT_FALSE(std::filesystem::exists(folder / "DATEI.DNO"));
  // A committed step counts as a change: the next Sync writes the file.
  fresh.SetPending();
  fresh.Sync();
  EXPECT_EQ(Stored(), "1 0  8 \r\n\r\n\r\n");
}

// After the first load the counter's own state wins over the file. The 70 written from outside is
// ignored, and the change to 21 then overwrites it.
TEST_F(CounterFile, SyncLoadsOnceThenSavesChanges) {
  TempFolder::WriteBytes(folder / "DATEI.DNO", "20 0  8 N###\r\nDUS\r\nF\r\n");
  Kel_CTR_DNO synced;
  synced.File().SetPath(folder.Win("DATEI.DNO").c_str());
  synced.Sync();
  EXPECT_EQ(synced.Get(), 20);
  TempFolder::WriteBytes(folder / "DATEI.DNO", "70 0  8 N###\r\nDUS\r\nF\r\n");
  synced.Sync();  // loaded already: not read again
  EXPECT_EQ(synced.Get(), 20);
  synced.Set(21, false);
  synced.Sync();
  EXPECT_EQ(Stored(), "21 0  8 N###\r\nDUS\r\nF\r\n");
}

// The subfolder does not exist, so the write fails. The change mark must survive this, since it is
// what makes a later Sync write the value.
TEST_F(CounterFile, FailedSaveKeepsChanged) {
  counter.File().SetPath(folder.Win("missing\\DATEI.DNO").c_str());
  counter.Set(3, false);
  EXPECT_FALSE(counter.Save());
  EXPECT_TRUE(counter.Changed());
}

// The pattern alone is 301 characters long. Save refuses before creating the file, so no shortened
// line can be read back later as a different pattern.
TEST_F(CounterFile, ALineTheReaderWouldCutIsNotSaved) {
  counter.Pattern().SetText((std::string(300, 'P') + "#").c_str());
  counter.Set(9, false);
  EXPECT_FALSE(counter.Save());
  EXPECT_FALSE(std::filesystem::exists(folder / "DATEI.DNO"));
  EXPECT_TRUE(counter.Changed());
}

// 0001 and 0002 are taken, so 0003 is handed out, and the file already holds 4, the value after
// it, so that the next search does not begin with a name just given away.
TEST_F(CounterFile, NextFreeFileSkipsExistingNames) {
  counter.Set(1, false);
  counter.SetLimit(0);
  Touch("TEST0001.DUS");
  Touch("TEST0002.DUS");
  Kel_FILE file;
  ASSERT_TRUE(counter.NextFreeFile(&file));
  EXPECT_EQ(Kel_BLC_String(file.Name()), "TEST0003");
  EXPECT_EQ(Kel_BLC_String(file.Extension()), "DUS");
  EXPECT_EQ(Stored().substr(0, 2), "4 ");
  EXPECT_TRUE(sink.messages.empty());
}

// Wrapping from 3 to 1 brings back names already tried, so the search has to end by itself. The
// message is checked for "TEST000" only, which leaves open which of the three names it quotes.
TEST_F(CounterFile, NextFreeFileGivesUpWithAMessage) {
  // A limit of 3 cycles through three names that all exist.
  counter.Set(1, false);
  counter.SetLimit(3);
  Touch("TEST0001.DUS");
  Touch("TEST0002.DUS");
  Touch("TEST0003.DUS");
  Kel_FILE file;
  EXPECT_FALSE(counter.NextFreeFile(&file));
  ASSERT_EQ(sink.Records(), std::vector<int>{MSG_COUNTER_NO_FREE_NAME});
  EXPECT_NE(sink.messages[0].replacement.find("TEST000"), std::string::npos);
}

// The comparison is with the name of the current value, without folder or extension. TEST0004
// leaves 5 alone; TEST0005 steps it to 6 and saves at once.
TEST_F(CounterFile, StepIfNameMatches) {
  counter.Set(5, false);
  Kel_BLC_STR other("TEST0004");
  EXPECT_FALSE(counter.StepIfNameMatches(&other));
  EXPECT_EQ(counter.Get(), 5);
  Kel_BLC_STR same("TEST0005");
  EXPECT_TRUE(counter.StepIfNameMatches(&same));
  EXPECT_EQ(counter.Get(), 6);
  EXPECT_EQ(Stored().substr(0, 2), "6 ");
}

// Setting 0 over 0 is no change to save, yet it makes the counter count as loaded although no file
// was read.
TEST_F(CounterFile, SetMarksChangedOnlyOnADifference) {
  Kel_CTR_DNO fresh;
  fresh.Set(0, false);
  EXPECT_FALSE(fresh.Changed());
  EXPECT_TRUE(fresh.Loaded());
  fresh.Set(1, false);
  EXPECT_TRUE(fresh.Changed());
}

TEST_F(CounterFile, SetFileChangesOnlyTheName) {
  Kel_BLC_STR name("EXPFILE");
  ASSERT_TRUE(counter.SetFile(&name));
  Kel_BLC_STR path;
  counter.File().GetFullPath(&path);
  EXPECT_EQ(Kel_BLC_String(path), folder.Win("EXPFILE.DNO"));
}

// Box 19 shows the name and box 18 the full path, both following the pattern typed into box 11.
// End code 5 keeps the dialog going; 10 and 59 leave it, 2 and 13 confirm. The thirteen typed
// characters are cut to the width of 8, giving "AB######" and the name "AB000012".
TEST_F(CounterFile, SettingsDialogFollowsEachKeyAndSavesOnlyWhenConfirmed) {
  const char* stored = "12 999  8 TEST####\r\nDUS\r\nC:\\R\r\n";
  const struct {
    std::int16_t end;
    const char* after;  // the file after the dialog
    const char* pattern;
  } cases[] = {
      // Left: nothing saved, the counter as it was loaded.
      {10, "12 999  8 TEST####\r\nDUS\r\nC:\\R\r\n", "TEST####"},
      {59, "12 999  8 TEST####\r\nDUS\r\nC:\\R\r\n", "TEST####"},
      // Confirmed: saved, the pattern cut to the width.
      {2, "12 999  8 AB######\r\nDUS\r\nC:\\R\r\n", "AB######"},
      {13, "12 999  8 AB######\r\nDUS\r\nC:\\R\r\n", "AB######"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    TempFolder::WriteBytes(folder / "DATEI.DNO", stored);
    // All cases share the fixture's counter. Emptying it makes sure that the 12 in the shown names
    // comes from the file just written and not from the previous case.
    counter.ResetAll();
    counter.File().SetPath(folder.Win("DATEI.DNO").c_str());
    // The page serves as the form only while it lives, so each round gets a new one and the call
    // after the loop finds none.
    ScriptedPage page({10, 11, 12, 13, 14, 15, 18, 19});
    std::vector<std::string> names;
    page.steps = {
        {[&](Kel_MSK& form) {
           names.push_back(ScriptedPage::Text(form, 19));
           EXPECT_EQ(ScriptedPage::Text(form, 18), "C:\\R\\TEST0012.DUS");
           ScriptedPage::Type(form, 11, "AB###########");
         },
         5},
        {[&](Kel_MSK& form) { names.push_back(ScriptedPage::Text(form, 19)); }, c.end},
    };
    // Leaving the dialog is also a success; false is kept for a dialog that could not be shown.
    EXPECT_TRUE(counter.EditAndSave("TEST.TXF", 70));
    EXPECT_EQ(page.shown, "TEST.TXF 70");
    EXPECT_EQ(names, (std::vector<std::string>{"TEST0012", "AB000012"}));
    EXPECT_TRUE(page.ended);
    EXPECT_EQ(ScriptedPage::Text(page.form, 19), "<unbound>")
        << "no box left on the dialog's texts";
    EXPECT_EQ(Stored(), c.after);
    EXPECT_EQ(Kel_BLC_String(counter.Pattern()), c.pattern);
  }
  // No form page: nothing shown, nothing saved, a failure.
  TempFolder::WriteBytes(folder / "DATEI.DNO", stored);
  EXPECT_FALSE(counter.EditAndSave("TEST.TXF", 70));
  EXPECT_EQ(Stored(), stored);
}

// 0 stands for a dialog that did not run, whether no page is there or the page cannot be shown; in
// the second case the page must not be ended either.
TEST_F(CounterFile, SettingsDialogWithoutAFormShowsNothing) {
  EXPECT_EQ(Kel_CTR_DNO::EditDialog(&counter, "TEST.TXF", 70), 0) << "no page installed";
  ScriptedPage page({10, 11, 12, 13, 14, 15, 18, 19});
  page.showable = false;
  EXPECT_EQ(Kel_CTR_DNO::EditDialog(&counter, "TEST.TXF", 70), 0);
  EXPECT_FALSE(page.ended);
}

// A counter without pattern or file can be edited too, and the end code 13 comes back unchanged.
// Afterwards box 10 must be bound to nothing, as the counter is a local that the page must not go
// on pointing to.
TEST_F(CounterFile, SettingsDialogServesAPlainCounter) {
  ScriptedPage page({10, 11, 12, 13, 14, 15, 18, 19});
  Kel_CTR plain;
  plain.Set(4, true);
  std::string shown;
  page.steps = {{[&](Kel_MSK& form) { shown = ScriptedPage::Text(form, 19); }, 13}};
  EXPECT_EQ(Kel_CTR_DNO::EditDialog(&plain, "TEST.TXF", 40), 13);
  EXPECT_EQ(shown, "5") << "rendering commits the pending step";
  EXPECT_EQ(ScriptedPage::Box(page.form, 10)->Bound(), nullptr);
}

// Ties the installed demo file to the writer: loading it and writing it to memory must give the
// same bytes, so a change of the format or an edit of the file's spacing shows up here. The file
// itself is only read.
TEST(DemoCounterFile, IsWhatTheProgramWrites) {
  Kel_CTR_DNO demo;
  demo.File().SetPath(
      TempFolder::WinOf(std::filesystem::path(SERANTO_INSTALL_DIR) / "SYSDAT" / "DATEI.DNO")
          .c_str());
  ASSERT_TRUE(demo.Load());
  Kel_BLC_ASC text;
  ASSERT_TRUE(demo.WriteText(&text));
  EXPECT_EQ(Kel_BLC_String(text), TempFolder::ReadBytes(std::filesystem::path(SERANTO_INSTALL_DIR) /
                                                        "SYSDAT" / "DATEI.DNO"));
  EXPECT_EQ(Rendered(demo), "TEST0001");
}

}  // namespace
