// File access over real temporary folders: the write modes and their questions, the safe
// whole-file replace, copying, folders, and the refusals (missing or blocked folders, files
// that vanish, paths that do not fit).
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_FILE.h"

#include "base/block_bytes.h"
#include "base/recording_message_sink.h"
#include "base/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every test works in its own temporary folder, and the sink both records the messages shown and
// supplies the answer to a question. Tests with several cases clear the sink for each one, so that
// a message is charged to the case that caused it.
class FileAccess : public ::testing::Test {
 protected:
  // A file object naming `name` in the temporary folder.
  void Name(Kel_FILE& file, const std::string& name, std::int16_t mode = FILE_MODE_ASK) {
    file.Init(mode, 0);
    file.SetPath(m_dir.Win(name).c_str());
  }
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder m_dir;
  RecordingMessageSink m_sink;
};

// The text is handed over as a C string and ends at its first zero byte, so content with zeros in
// it has to be filled in through Data instead.
Kel_BLC_ASC Content(const std::string& bytes) {
  Kel_BLC_ASC block;
  block.SetText(bytes.c_str());
  return block;
}

// The tests name folders with backslashes, which std::filesystem does not split on a POSIX host.
// Changing them to slashes lets the same name be looked up there.
std::string Posix(std::string path) {
  for (char& c : path) {
    if (c == '\\') {
      c = '/';
    }
  }
  return path;
}

}  // namespace

TEST_F(FileAccess, OpenWriteHonoursTheModeAndTheAnswer) {
  struct Case {
    const char* what;
    bool exists;
    std::int16_t mode;
    int answer;
    bool opened;
    bool asked;
  };
  // Answer 6 is yes, 1 is OK, 7 is no, and 0 means that no box was shown, which counts as no.
  // Where no question is expected, the prepared answer is the opposite of the expected result: a
  // new file opens despite 7, and never mode refuses despite 6.
  const Case cases[] = {
      {"new file, ask mode", false, FILE_MODE_ASK, 7, true, false},
      {"new file, never mode", false, FILE_MODE_NEVER, 7, true, false},
      {"new file, overwrite mode", false, FILE_MODE_OVERWRITE, 7, true, false},
      {"existing, overwrite mode", true, FILE_MODE_OVERWRITE, 7, true, false},
      {"existing, never mode", true, FILE_MODE_NEVER, 6, false, false},
      {"existing, ask, yes", true, FILE_MODE_ASK, 6, true, true},
      {"existing, ask, ok counts as yes", true, FILE_MODE_ASK, 1, true, true},
      {"existing, ask, no", true, FILE_MODE_ASK, 7, false, true},
      {"existing, ask, nothing shown", true, FILE_MODE_ASK, 0, false, true},
      {"existing, mode 0 asks too", true, 0, 7, false, true},
  };
  for (const Case& c : cases) {
    const fs::path path = m_dir / "W.TXT";
    // The file from the case before must go first, or the new-file cases would find one.
    fs::remove(path);
    if (c.exists) {
      TempFolder::WriteBytes(path, "old");
    }
    m_sink.Reset(c.answer);
    Kel_FILE file;
    Name(file, "W.TXT", c.mode);
    EXPECT_EQ(file.OpenWrite(), c.opened) << c.what;
    if (file.IsOpen()) {
      EXPECT_TRUE(file.Write("new", 3)) << c.what;
    }
    // The file is closed before it is read back, so the written bytes have reached it. Close is
    // also called after a refused open.
    file.Close();
    // A refusal must leave the old content in place. The refused cases all start with an existing
    // file, so there is always something to read.
    EXPECT_EQ(TempFolder::ReadBytes(path), c.opened ? "new" : "old") << c.what;
    if (c.asked) {
      ASSERT_EQ(m_sink.messages.size(), 1u) << c.what;
      EXPECT_EQ(m_sink.messages[0].record, MSG_FILE_OVERWRITE) << c.what;
      EXPECT_EQ(m_sink.messages[0].type, kQuestionBoxType) << c.what;
      EXPECT_EQ(m_sink.messages[0].replacement, m_dir.Win("W.TXT")) << c.what;
    } else {
      EXPECT_TRUE(m_sink.messages.empty()) << c.what;
    }
  }
}

TEST_F(FileAccess, SaveFileReplacesWholeFilesByTheMode) {
  struct Case {
    const char* what;
    bool exists;
    std::int16_t mode;
    int answer;
    bool saved;
  };
  // Saving follows the same mode rules as OpenWrite: a missing file is created even in never mode,
  // and an existing one is replaced only by overwrite mode or a yes.
  const Case cases[] = {
      {"new file", false, FILE_MODE_ASK, 7, true},
      {"new file, never mode", false, FILE_MODE_NEVER, 7, true},
      {"existing, overwrite mode", true, FILE_MODE_OVERWRITE, 7, true},
      {"existing, never mode", true, FILE_MODE_NEVER, 6, false},
      {"existing, ask, yes", true, FILE_MODE_ASK, 6, true},
      {"existing, ask, no", true, FILE_MODE_ASK, 7, false},
  };
  for (const Case& c : cases) {
    const fs::path path = m_dir / "S.CFG";
    fs::remove(path);
    if (c.exists) {
      TempFolder::WriteBytes(path, "old content");
    }
    m_sink.Reset(c.answer);
    Kel_FILE file;
    Name(file, "S.CFG", c.mode);
    Kel_BLC_ASC block = Content("1 0 KORVAT\r\n");
    EXPECT_EQ(block.SaveFile(&file), c.saved) << c.what;
    EXPECT_EQ(TempFolder::ReadBytes(path), c.saved ? "1 0 KORVAT\r\n" : "old content") << c.what;
    // Saving passes through a second file beside the target, and none of it may remain, whether
    // the save went through or was refused.
    EXPECT_EQ(Entries(), std::vector<std::string>{"S.CFG"}) << c.what << ": nothing beside";
  }
}

TEST_F(FileAccess, FailedSaveLeavesTheOldFileWholeAndSaysSo) {
  TempFolder::WriteBytes(m_dir / "plain.txt", "a regular file");
  fs::create_directories(m_dir / "IS.DIR");
  struct Case {
    const char* what;
    std::string name;
  };
  // Overwrite mode rules out a question, so the single message each case expects is the failure
  // itself. The three names fail for different reasons: no parent folder, a file used as a folder,
  // and a folder in the place of the target.
  const Case cases[] = {
      {"folder that does not exist", "missing\\A.TXT"},
      {"folder below a regular file", "plain.txt\\A.TXT"},
      {"a folder stands where the file should", "IS.DIR"},
  };
  for (const Case& c : cases) {
    m_sink.messages.clear();
    Kel_FILE file;
    Name(file, c.name, FILE_MODE_OVERWRITE);
    Kel_BLC_ASC block = Content("data");
    EXPECT_FALSE(block.SaveFile(&file)) << c.what;
    EXPECT_EQ(m_sink.Records(), std::vector<int>{MSG_FILE_NOT_CREATED}) << c.what;
  }
  EXPECT_EQ(TempFolder::ReadBytes(m_dir / "plain.txt"), "a regular file");
  EXPECT_TRUE(fs::is_directory(m_dir / "IS.DIR"));
  // The listing shows that no failed attempt left a partial file or created the missing folder.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"IS.DIR", "plain.txt"}));

  // The new content cannot be written beside the old file: the old one stays as it was.
  TempFolder::WriteBytes(m_dir / "OLD.CFG", "old settings");
  // The side file takes the target's name with .~sv added. A folder under that name blocks it, so
  // the save fails before OLD.CFG is touched.
  fs::create_directories(m_dir / "OLD.CFG.~sv");
  m_sink.messages.clear();
  Kel_FILE old;
  Name(old, "OLD.CFG", FILE_MODE_OVERWRITE);
  Kel_BLC_ASC fresh = Content("new settings");
  EXPECT_FALSE(fresh.SaveFile(&old));
  EXPECT_EQ(TempFolder::ReadBytes(m_dir / "OLD.CFG"), "old settings");
  EXPECT_EQ(m_sink.Records(), std::vector<int>{MSG_FILE_NOT_CREATED});
  Kel_BLC_ASC block;
  EXPECT_FALSE(block.SaveFile(nullptr));
}

TEST_F(FileAccess, SaveAndLoadRoundTripKeepsEveryByte) {
  // All 256 byte values come first, so zeros, line ends and control characters must pass
  // unchanged. With the 70000 that follow, the size is 70256, above the 65535 a 16-bit count can
  // hold.
  std::string bytes;
  for (int i = 0; i < 256; ++i) {
    bytes += static_cast<char>(i);
  }
  bytes += std::string(70000, 'x');  // beyond every 16-bit count
  Kel_BLC_ASC out;
  // The block is filled byte by byte because SetText would stop at the first zero. SetLen then
  // fixes how many bytes count as content, and exactly that many reach the file, without the spare
  // one allocated here.
  out.Alloc(static_cast<std::int32_t>(bytes.size()) + 1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out.Data()[i] = static_cast<BYTE>(bytes[i]);
  }
  out.SetLen(static_cast<std::int32_t>(bytes.size()));
  Kel_FILE file;
  Name(file, "BIG.DAT", FILE_MODE_OVERWRITE);
  ASSERT_TRUE(out.SaveFile(&file));
  EXPECT_EQ(TempFolder::ReadBytes(m_dir / "BIG.DAT"), bytes);

  Kel_BLC_ASC in;
  ASSERT_TRUE(in.LoadFile(&file));
  // Loading puts two zero bytes behind the content, and they count towards the block's length. The
  // file does not contain them, so a loaded block is two bytes longer than its file.
  EXPECT_EQ(Bytes(in), bytes + std::string(2, '\0'));
  EXPECT_EQ(in.Pos(), 0);

  // A cap of 0 or 1, or one the file does not reach, takes the whole file.
  struct Cap {
    std::uint32_t max;
    std::size_t taken;
  };
  // The smallest cap that cuts is 2. At the upper end, 70255 drops the last byte, while 70256 and
  // 70257 both give the whole file. The two closing zeros come on top of the cap.
  const Cap caps[] = {{300, 300},
                      {0, bytes.size()},
                      {1, bytes.size()},
                      {2, 2},
                      {static_cast<std::uint32_t>(bytes.size()) - 1, bytes.size() - 1},
                      {static_cast<std::uint32_t>(bytes.size()), bytes.size()},
                      {static_cast<std::uint32_t>(bytes.size()) + 1, bytes.size()}};
  for (const Cap& c : caps) {
    Kel_BLC_ASC capped;
    ASSERT_TRUE(capped.LoadFileMax(&file, c.max)) << c.max;
    EXPECT_EQ(Bytes(capped), bytes.substr(0, c.taken) + std::string(2, '\0')) << c.max;
  }
}

TEST_F(FileAccess, LoadFileOfEmptyMissingAndVanishedFiles) {
  TempFolder::WriteBytes(m_dir / "EMPTY.TXT", "");
  Kel_FILE empty;
  Name(empty, "EMPTY.TXT");
  Kel_BLC_ASC block;
  // An empty file loads successfully and gives just the two closing zeros. ReadLine then reports
  // that there is no line and leaves the target empty.
  ASSERT_TRUE(block.LoadFile(&empty));
  EXPECT_EQ(Bytes(block), std::string(2, '\0'));
  Kel_BLC_STR line;
  EXPECT_FALSE(block.ReadLine(&line));
  EXPECT_EQ(line.Length(), 0);

  TempFolder::WriteBytes(m_dir / "GONE.TXT", "soon gone");
  Kel_FILE gone;
  Name(gone, "GONE.TXT");
  // Finding the file first proves that the name is right, so the later failure comes from the
  // removal alone.
  ASSERT_TRUE(gone.Exists());
  fs::remove(m_dir / "GONE.TXT");
  Kel_BLC_ASC kept = Content("unchanged");
  EXPECT_FALSE(kept.LoadFile(&gone));
  EXPECT_EQ(Bytes(kept), "unchanged") << "a failed open leaves the block";
  EXPECT_TRUE(m_sink.messages.empty()) << "loading opens without a message";
  EXPECT_FALSE(kept.LoadFile(nullptr));
}

TEST_F(FileAccess, ReadAndWriteReportShortTransfers) {
  TempFolder::WriteBytes(m_dir / "R.BIN", "12345");
  Kel_FILE file;
  Name(file, "R.BIN");
  ASSERT_TRUE(file.OpenRead(true));
  EXPECT_EQ(file.Size(), 5u);
  char buffer[16] = {};
  // Read succeeds only when the full count arrives. Three of the five bytes are taken here, so the
  // next request for three finds two and fails.
  EXPECT_TRUE(file.Read(buffer, 3));
  EXPECT_FALSE(file.Read(buffer, 3)) << "two of three bytes";
  EXPECT_FALSE(file.Write("x", 1)) << "opened for reading only";
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  // A closed file gives size 0, which by itself does not tell it from an empty one. QuerySize
  // reports the failure through its result.
  EXPECT_EQ(file.Size(), 0u);
  EXPECT_FALSE(file.Read(buffer, 1));
  DWORD size = 7;
  EXPECT_FALSE(file.QuerySize(&size));
  EXPECT_EQ(TempFolder::ReadBytes(m_dir / "R.BIN"), "12345");
}

TEST_F(FileAccess, OpenAndCreateFailuresShowTheirMessageWithTheFullPath) {
  TempFolder::WriteBytes(m_dir / "plain.txt", "x");
  Kel_FILE missing;
  Name(missing, "NOPE.TXT");
  // The argument decides whether a failure is shown. Both calls fail, but only the second leaves a
  // message, which carries the full path rather than the bare name.
  EXPECT_FALSE(missing.OpenRead(false));
  EXPECT_TRUE(m_sink.messages.empty());
  EXPECT_FALSE(missing.OpenRead(true));
  ASSERT_EQ(m_sink.Records(), std::vector<int>{MSG_FILE_NOT_OPENED});
  EXPECT_EQ(m_sink.messages[0].replacement, m_dir.Win("NOPE.TXT"));
  EXPECT_EQ(m_sink.messages[0].type, 16u);
  EXPECT_FALSE(missing.IsOpen());

  m_sink.messages.clear();
  Kel_FILE blocked;
  Name(blocked, "plain.txt\\NEW.TXT");
  EXPECT_FALSE(blocked.Create());
  // The file is in ask mode, but nothing exists at this path to overwrite, so no question comes
  // first and OpenWrite reports the same message as Create.
  EXPECT_FALSE(blocked.OpenWrite());
  EXPECT_EQ(m_sink.Records(), (std::vector<int>{MSG_FILE_NOT_CREATED, MSG_FILE_NOT_CREATED}));
  EXPECT_EQ(m_sink.messages[0].replacement, m_dir.Win("plain.txt\\NEW.TXT"));
}

TEST_F(FileAccess, PathsThatDoNotFitAreRefusedNotCut) {
  // The name alone has 1300 characters, so the path is too long whatever the temporary folder is
  // called.
  const std::string tooLong = m_dir.WinFolder() + std::string(1300, 'n') + ".TXT";
  struct Case {
    const char* what;
    // Lambdas without captures convert to plain function pointers, so one table can hold different
    // operations that all take the file to work on.
    bool (*run)(Kel_FILE&);
    std::vector<int> records;
  };
  const Case cases[] = {
      {"open for reading", [](Kel_FILE& f) { return f.OpenRead(true); }, {MSG_FILE_NOT_OPENED}},
      {"create", [](Kel_FILE& f) { return f.Create(); }, {MSG_FILE_NOT_CREATED}},
      {"open for writing", [](Kel_FILE& f) { return f.OpenWrite(); }, {MSG_FILE_NOT_CREATED}},
      {"save",
       [](Kel_FILE& f) {
         Kel_BLC_ASC b;
         b.SetText("new");
         return b.SaveFile(&f);
       },
       {MSG_FILE_NOT_CREATED}},
      {"delete", [](Kel_FILE& f) { return f.Delete(); }, {MSG_FILE_NOT_OPENED}},
      {"delete after asking", [](Kel_FILE& f) { return f.DeleteAsk(); }, {MSG_FILE_NOT_OPENED}},
      {"exists", [](Kel_FILE& f) { return f.Exists(); }, {}},
  };
  for (const Case& c : cases) {
    // Overwrite mode and a prepared yes remove every other reason to refuse. If a path were cut to
    // fit, the writing cases would create a file under the shortened name, and the empty listing
    // below would show it.
    m_sink.Reset(6);
    Kel_FILE file;
    file.Init(FILE_MODE_OVERWRITE, 0);
    file.SetPath(tooLong.c_str());
    EXPECT_FALSE(c.run(file)) << c.what;
    // Both ways of deleting report that the file could not be opened, and DeleteAsk does so
    // without asking first. Exists just answers false and shows nothing.
    EXPECT_EQ(m_sink.Records(), c.records) << c.what;
    EXPECT_FALSE(file.IsOpen()) << c.what;
    EXPECT_TRUE(Entries().empty()) << c.what << ": nothing was created";
  }
}

TEST_F(FileAccess, CopyToChecksTheSourceBeforeTouchingTheDestination) {
  struct Case {
    const char* what;
    const char* source;  // null: no source file
    std::int16_t destMode;
    bool copied;
    std::vector<int> records;
  };
  // The first two cases use overwrite mode, so only the check of the source protects the
  // destination. An empty source is refused like a missing one. After that the destination's own
  // mode decides, with the same question as for writing.
  const Case cases[] = {
      {"missing source", nullptr, FILE_MODE_OVERWRITE, false, {}},
      {"empty source", "", FILE_MODE_OVERWRITE, false, {}},
      {"source over an existing destination", "fresh", FILE_MODE_OVERWRITE, true, {}},
      {"never overwrite", "fresh", FILE_MODE_NEVER, false, {}},
      {"ask, answered no", "fresh", FILE_MODE_ASK, false, {MSG_FILE_OVERWRITE}},
  };
  for (const Case& c : cases) {
    m_sink.messages.clear();
    fs::remove(m_dir / "SRC.TXT");
    if (c.source != nullptr) {
      TempFolder::WriteBytes(m_dir / "SRC.TXT", c.source);
    }
    // The destination is written anew for each case because a successful copy replaces it.
    TempFolder::WriteBytes(m_dir / "DST.TXT", "precious");
    Kel_FILE source;
    Name(source, "SRC.TXT");
    Kel_FILE destination;
    Name(destination, "DST.TXT", c.destMode);
    EXPECT_EQ(source.CopyTo(&destination), c.copied) << c.what;
    EXPECT_EQ(TempFolder::ReadBytes(m_dir / "DST.TXT"), c.copied ? "fresh" : "precious") << c.what;
    EXPECT_EQ(m_sink.Records(), c.records) << c.what;
  }

  TempFolder::WriteBytes(m_dir / "SRC.TXT", "fresh");
  Kel_FILE source;
  Name(source, "SRC.TXT");
  Kel_FILE nowhere;
  Name(nowhere, "no\\such\\DST.TXT", FILE_MODE_OVERWRITE);
  // CopyTo does not create folders on the way; the check below shows that not even the first level
  // appeared.
  EXPECT_FALSE(source.CopyTo(&nowhere)) << "the destination's folder must exist";
  EXPECT_FALSE(fs::exists(m_dir / "no"));
  EXPECT_FALSE(source.CopyTo(nullptr));
}

TEST_F(FileAccess, ExistsTellsFilesFromFolders) {
  TempFolder::WriteBytes(m_dir / "F.TXT", "x");
  fs::create_directories(m_dir / "D");
  struct Case {
    const char* name;
    bool exists;
  };
  // The lower-case name finds F.TXT, so the lookup ignores case even where the host file system
  // does not. A folder does not count as an existing file.
  const Case cases[] = {{"F.TXT", true}, {"f.txt", true}, {"D", false}, {"NONE", false}};
  for (const Case& c : cases) {
    Kel_FILE file;
    Name(file, c.name);
    EXPECT_EQ(file.Exists(), c.exists) << c.name;
    if (c.exists) {
      EXPECT_NE(file.Attributes(), 0u) << c.name;
      EXPECT_EQ(file.Attributes() & FILE_ATTRIBUTE_DIRECTORY, 0u) << c.name;
    } else {
      // Attributes gives 0 for a folder as well as for a missing name, so a value other than 0
      // means that a file was found.
      EXPECT_EQ(file.Attributes(), 0u) << c.name;
    }
  }
}

TEST_F(FileAccess, FoldersAreCreatedOnlyAfterAYes) {
  TempFolder::WriteBytes(m_dir / "plain.txt", "x");
  struct Case {
    const char* what;
    const char* folder;
    bool ask;
    int answer;
    bool result;
    bool created;
    bool asked;
  };
  // Without asking, a missing folder stays missing even though a yes is prepared. A yes creates
  // all missing levels at once, new2 and then sub. It does not guarantee success: below a regular
  // file the question is asked and the result is still false.
  const Case cases[] = {
      {"existing folder", "", true, 7, true, true, false},
      {"missing, not asking", "new1\\sub\\", false, 6, false, false, false},
      {"missing, answered yes", "new2\\sub\\", true, 6, true, true, true},
      {"missing, answered no", "new3\\sub\\", true, 7, false, false, true},
      {"missing without closing backslash", "new4\\sub", true, 1, true, true, true},
      {"below a regular file", "plain.txt\\sub\\", true, 6, false, false, true},
  };
  for (const Case& c : cases) {
    m_sink.Reset(c.answer);
    Kel_FILE file;
    file.SetPath(m_dir.Win("X.TXT").c_str());
    // The folder is set after the path because SetPath fills in the folder too and would replace
    // it.
    file.SetFolderText((m_dir.WinFolder() + c.folder).c_str());
    EXPECT_EQ(file.EnsureFolder(c.ask), c.result) << c.what;
    // For the first case the folder text is empty, so this looks at the temporary folder itself;
    // there, created simply means that it is present.
    EXPECT_EQ(fs::is_directory(m_dir.Path() / Posix(c.folder)), c.created) << c.what;
    if (c.asked) {
      ASSERT_EQ(m_sink.Records(), std::vector<int>{MSG_FOLDER_CREATE}) << c.what;
      // The question quotes the folder as it was set, so new4\sub appears without a closing
      // backslash.
      EXPECT_EQ(m_sink.messages[0].replacement, m_dir.WinFolder() + c.folder) << c.what;
    } else {
      EXPECT_TRUE(m_sink.messages.empty()) << c.what;
    }
  }
}

TEST_F(FileAccess, CreateFolderChainAndSubFolders) {
  Kel_FILE file;
  // The closing backslash makes the whole path a folder with no file name, so c is a level to
  // create and not a file.
  file.SetPath((m_dir.WinFolder() + "a\\b\\c\\").c_str());
  EXPECT_FALSE(file.FolderExists());
  EXPECT_TRUE(file.RootExists());
  // CreateFolderChain makes all three levels in one call, without the question that EnsureFolder
  // asks.
  EXPECT_TRUE(file.CreateFolderChain());
  EXPECT_TRUE(fs::is_directory(m_dir / "a/b/c"));
  EXPECT_TRUE(file.FolderExists());
  EXPECT_TRUE(file.CreateFolderChain()) << "an existing chain is passed over";

  Kel_FILE base;
  base.SetPath((m_dir.WinFolder() + "X.TXT").c_str());
  Kel_BLC_STR sub("sub1");
  m_sink.Answer(6);
  EXPECT_TRUE(base.EnsureSubFolder(&sub, true));
  EXPECT_TRUE(fs::is_directory(m_dir / "sub1"));
  // EnsureSubFolder creates sub1 below the object's folder but must leave that folder as it was,
  // or later file operations would land in the subfolder.
  EXPECT_EQ(Bytes(base.Folder()), m_dir.WinFolder()) << "folder restored";
  Kel_BLC_STR none;
  // An empty or null name means that no subfolder is wanted. That counts as success even when
  // asking is not allowed.
  EXPECT_TRUE(base.EnsureSubFolder(&none, false));
  EXPECT_TRUE(base.EnsureSubFolder(nullptr, false));
}

TEST_F(FileAccess, DeleteAndDeleteAsk) {
  struct Case {
    const char* what;
    bool exists;
    bool ask;
    int answer;
    bool deleted;
  };
  // Delete goes ahead without a question and fails on a missing file. DeleteAsk removes the file
  // only on a yes, so answer 0, when no box could be shown, keeps it.
  const Case cases[] = {
      {"delete", true, false, 0, true},
      {"delete a missing file", false, false, 0, false},
      {"ask, yes", true, true, 6, true},
      {"ask, no", true, true, 7, false},
      {"ask, nothing shown", true, true, 0, false},
  };
  for (const Case& c : cases) {
    m_sink.Reset(c.answer);
    fs::remove(m_dir / "DEL.TXT");
    if (c.exists) {
      TempFolder::WriteBytes(m_dir / "DEL.TXT", "x");
    }
    Kel_FILE file;
    Name(file, "DEL.TXT");
    EXPECT_EQ(c.ask ? file.DeleteAsk() : file.Delete(), c.deleted) << c.what;
    // The file may remain only if it was there and was not deleted, which also ties the reported
    // result to what happened on disk.
    EXPECT_EQ(fs::exists(m_dir / "DEL.TXT"), c.exists && !c.deleted) << c.what;
    if (c.ask) {
      ASSERT_EQ(m_sink.Records(), std::vector<int>{MSG_FILE_DELETE}) << c.what;
      EXPECT_EQ(m_sink.messages[0].replacement, m_dir.Win("DEL.TXT")) << c.what;
    }
  }
}
