// The serial settings file: byte-exact round trips, the demo installation's file, what an
// older or damaged file reads as, and which settings the port refuses.
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_FILE.h"
#include "base/block_bytes.h"
#include "base/recording_message_sink.h"
#include "base/temp_folder.h"
#include "tester/Kel_COM.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Binary mode keeps the \r\n line ends as they are on disk, which a byte-for-byte comparison
// needs.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Settings come back even when the read fails, and are then those of a fresh link. A caller
// expecting the defaults must pass `ok` to tell a good read from a failed one.
Kel_COM_SETTINGS ReadFrom(const std::string& bytes, bool* ok = nullptr) {
  Kel_BLC_ASC text;
  Fill(text, bytes);
  Kel_COM com;
  const bool read = com.ReadSettings(&text);
  if (ok != nullptr) {
    *ok = read;
  }
  return com.Settings();
}

// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
std::string Written(const Kel_COM_SETTINGS& s) {
  Kel_COM com;
  com.SetSettings(s);
  Kel_BLC_ASC text;
  EXPECT_TRUE(com.WriteSettings(&text));
  return Bytes(text);
}

// One row serves both directions: the settings must write exactly these bytes, and the bytes must
// read back as the same settings.
struct FileCase {
  const char* name;
  Kel_COM_SETTINGS settings;
  const char* bytes;
};

// Numbers are right-aligned to three places with a space between them. A longer one is written
// whole and pushes the rest right: 4800 takes four places, 38400 five, so a field cannot be found
// by its position in the line.
const FileCase kFiles[] = {
    {"defaults, 4800 wider than its column", {}, "  1 4800   2   5   0 z 0 0 0 0 COM\r\n"},
    {"port 12 and 38400 baud", {12, 38400, 20, 10, 7}, " 12 38400  20  10   7 z 0 0 0 0 COM\r\n"},
    {"115200 baud and a negative reserve",
     {3, 115200, 2, 0, -5},
     "  3 115200   2   0  -5 z 0 0 0 0 COM\r\n"},
};

TEST(LinkSettingsFile, WritesAndReadsEveryFieldByteForByte) {
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Written(c.settings), c.bytes);
    bool ok = false;
    EXPECT_EQ(ReadFrom(c.bytes, &ok), c.settings);
    EXPECT_TRUE(ok);
  }
}

// There is no reverse direction here: these lines are read, but would not be written this way.
struct ReadCase {
  const char* name;
  const char* bytes;
  Kel_COM_SETTINGS want;
};

// A wrapped rate is recovered by adding 65536: -27136 gives 38400 and -7936 gives 57600. Port 257
// must become 0, because cutting it to a byte would give 1, a valid port nobody chose.
const ReadCase kReads[] = {
    {"missing numbers read 0", "  4 9600\r\n", {4, 9600, 0, 0, 0}},
    {"only the first line counts", "  2 1200 3 4 5 z\r\n  9 9600 1 1 1\r\n", {2, 1200, 3, 4, 5}},
    // Rates above 32767 were once kept in 16 signed bits.
    {"an older file's wrapped 38400", "  1 -27136 2 5 0 z 0 0 0 0 COM\r\n", {1, 38400, 2, 5, 0}},
    {"an older file's wrapped 57600", "  1 -7936 2 5 0\r\n", {1, 57600, 2, 5, 0}},
    {"a port number beyond a byte stays refused", "  257 4800 2 5 0\r\n", {0, 4800, 2, 5, 0}},
    {"a negative poll time", "  1 4800 -3 5 0\r\n", {1, 4800, 0, 5, 0}},
};

// A number missing from a line reads as 0, not as its default: "4 9600" gives 0 attempts, where
// the default is 5.
TEST(LinkSettingsFile, ReadsOlderAndDamagedLines) {
  for (const ReadCase& c : kReads) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadFrom(c.bytes), c.want);
  }
}

// Reading from text without a line keeps the current settings, unlike loading from a missing file,
// which resets them to the defaults.
TEST(LinkSettingsFile, AFileWithoutALineChangesNothing) {
  Kel_BLC_ASC empty;
  Kel_COM com;
  com.SetSettings({7, 9600, 3, 3, 3});
  EXPECT_FALSE(com.ReadSettings(&empty));
  EXPECT_EQ(com.Settings(), (Kel_COM_SETTINGS{7, 9600, 3, 3, 3}));
}

// The link starts with settings that differ from the defaults in every field, so the comparison
// proves that the load replaced them all.
TEST(LinkSettingsFile, AMissingFileGivesTheDefaults) {
  TempFolder folder;
  Kel_FILE file;
  file.SetPath(folder.Win("ZVCOM.DTS").c_str());
  Kel_COM com;
  com.SetSettings({7, 9600, 3, 3, 3});
  EXPECT_FALSE(com.LoadSettingsFrom(&file));
  EXPECT_EQ(com.Settings(), Kel_COM_SETTINGS{});
}

// The demo file holds the defaults, which a missing file would also give. Only the true result of
// the load shows that the file was found and read.
TEST(LinkSettingsFile, TheDemoInstallationsFileSavesBackUnchanged) {
  const std::filesystem::path demo =
      std::filesystem::path(SERANTO_INSTALL_DIR) / "SYSDAT" / "ZVCOM.DTS";
  Kel_FILE in;
  in.SetPath(TempFolder::WinOf(demo).c_str());
  Kel_COM com;
  ASSERT_TRUE(com.LoadSettingsFrom(&in));
  EXPECT_EQ(com.Settings(), Kel_COM_SETTINGS{});
  TempFolder folder;
  Kel_FILE out;
  out.SetPath(folder.Win("ZVCOM.DTS").c_str());
  ASSERT_TRUE(com.SaveSettingsTo(&out));
  EXPECT_EQ(ReadAll(folder / "ZVCOM.DTS"), ReadAll(demo));
}

// Record 0 means the settings are accepted; otherwise it is the message to show, and `value` is
// the number that message names.
struct FaultCase {
  Kel_COM_SETTINGS settings;
  std::int16_t record;
  std::int32_t value;
};

// The rows mark the edges: port 19 is accepted and 20 refused, 115200 baud is accepted and 256000
// refused.
TEST(LinkSettingsFile, RefusesPortsAndRatesThePortCannotTake) {
  const FaultCase cases[] = {
      {{1, 4800, 2, 5, 0}, 0, 0},
      {{19, 115200, 2, 5, 0}, 0, 0},
      {{0, 4800, 2, 5, 0}, MSG_COM_BAD_PORT, 0},
      {{20, 4800, 2, 5, 0}, MSG_COM_BAD_PORT, 20},
      {{25, 4800, 2, 5, 0}, MSG_COM_BAD_PORT, 25},
      {{1, 12345, 2, 5, 0}, MSG_COM_BAD_BAUD, 12345},
      {{1, 0, 2, 5, 0}, MSG_COM_BAD_BAUD, 0},
      {{1, 38400, 2, 5, 0}, 0, 0},
      {{1, 256000, 2, 5, 0}, MSG_COM_BAD_BAUD, 256000},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.settings.port) + " " + std::to_string(c.settings.baud));
    Kel_COM com;
    com.SetSettings(c.settings);
    // Starting at -1 shows that the value is really written, even where the refused port or rate
    // is 0.
    std::int32_t value = -1;
    EXPECT_EQ(com.SettingsFault(&value), c.record);
    // Connect is tried only with refused settings, as accepted ones would open a real port of the
    // machine running the test.
    if (c.record != 0) {
      EXPECT_EQ(value, c.value);
      EXPECT_FALSE(com.Connect(1)) << "never another port than the one named";
      EXPECT_EQ(com.ConnectState(), 0);
      EXPECT_FALSE(com.HasPort());
    }
  }
}

// The same check guards the trial of the link: port 25 ends in one message carrying "25".
TEST(LinkSettingsFile, TestLinkNamesTheRefusedSetting) {
  RecordingMessageSink sink;
  Kel_COM com;
  com.SetSettings({25, 4800, 2, 5, 0});
  EXPECT_FALSE(com.TestLink());
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].file, "SYS.TSY");
  EXPECT_EQ(sink.messages[0].record, MSG_COM_BAD_PORT);
  EXPECT_EQ(sink.messages[0].replacement, "25");
}

}  // namespace
