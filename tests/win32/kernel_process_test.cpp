// The command line, the registry over the layer's text file, the layer's settings, and the
// device names that plug into CreateFileA.
#include <windows.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "w32/kernel_layer.h"
#include "win32/src/kernel/handles.h"

namespace {

// Checks both directions: the new thread starts at 0 without seeing this thread's error, and the
// error it sets does not come back here.
TEST(LastError, BelongsToEachThread) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  DWORD seenByOther = 0;
  std::thread other([&] {
    seenByOther = GetLastError();
    SetLastError(ERROR_ACCESS_DENIED);
  });
  // Joining first makes the read of seenByOther free of a race and ensures that the other thread
  // has set its error.
  other.join();
  EXPECT_EQ(seenByOther, 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// The arguments are UTF-8, as a POSIX process receives them, while the expected line is CP1252.
struct CommandLineCase {
  std::vector<std::string> argv;
  const char* expected;
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, QuotesTheProgramThenTheArguments) {
  unsetenv("SERANTO_W32_DRIVE_C");
  std::vector<char*> argv;
  for (const std::string& arg : GetParam().argv) {
    // The pointers lead into the parameter's own strings, which outlive the call. The cast only
    // meets the char** form of main's arguments.
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  // The vector has no closing null pointer, so the count alone marks the end of the arguments.
  w32::kernel::SetCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_STREQ(GetCommandLineA(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        CommandLineCase{{"/opt/seranto/seranto"}, "\"C:\\opt\\seranto\\seranto\""},
        CommandLineCase{{"/opt/seranto/seranto", "HOME.TCL"},
                        "\"C:\\opt\\seranto\\seranto\" HOME.TCL"},
        CommandLineCase{{"./seranto", "my table", "x"}, "\".\\seranto\" \"my table\" x"},
        CommandLineCase{{"seranto", "a\"b", "c\\", "d e\\"},
                        "\"seranto\" \"a\\\"b\" c\\ \"d e\\\\\""},
        CommandLineCase{{"seranto", "M\xC3\xBCll", "\xE2\x98\x83"}, "\"seranto\" M\xFCll ?"},
        CommandLineCase{{"seranto", ""}, "\"seranto\" \"\""}));

TEST(CommandLineDefault, ComesFromTheProcessUntilSet) {
  // Only this test runs in its process when the suite runs through CTest; elsewhere the
  // line may have been set already, which the first character still shows.
  EXPECT_EQ(GetCommandLineA()[0], '"');
}

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkstemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/seranto-registry-XXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    // Only the unique name is needed. The stream below opens the file again by that name.
    close(fd);
    file_ = pattern;
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // test reads it. The lines cover an empty value name (the key's default value), a CRLF ending
    // that must not end up in the value, UTF-8 text, and a line without '=' that has to be passed
    // over.
    std::ofstream(file_)
        << "# the PDF viewer\n"
           "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\acrobat\\shell\\open\\command\\="
           "\"C:\\Tools\\PDFVIEW.EXE\" \"%1\"\r\n"
           "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\acrobat\\Version=9\n"
           "HKEY_CURRENT_USER\\Software\\Seranto\\Name=M\xC3\xBCller\n"
           "not a line\n";
    setenv("SERANTO_W32_REGISTRY", file_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SERANTO_W32_REGISTRY");
    unlink(file_.c_str());
  }

  // The value read through a fresh key, or the error.
  LSTATUS Query(HKEY root, const char* key, const char* name, std::string& value) {
    // A non-null start value, so that the check below proves a failed open sets the key to null.
    HKEY opened = reinterpret_cast<HKEY>(0x1);
    LSTATUS status = RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &opened);
    if (status != ERROR_SUCCESS) {
      EXPECT_EQ(opened, nullptr);
      return status;
    }
    char buffer[1265];
    DWORD size = sizeof buffer;
    DWORD type = 0xFF;
    // value is assigned only on success, so after a failure the caller still has the string it
    // passed in.
    status =
        RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    if (status == ERROR_SUCCESS) {
      EXPECT_EQ(type, DWORD{REG_SZ});
      // The size reported for a string counts its terminator.
      EXPECT_EQ(size, std::strlen(buffer) + 1);
      value = buffer;
    }
    // The key is closed whether or not the value was found, so a missing value leaves no key open.
    EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
    return status;
  }

  std::string file_;
};

TEST_F(Registry, ReadsValuesOfTheTextFile) {
  struct Case {
    HKEY root;
    const char* key;
    const char* name;
    LSTATUS status;
    const char* value;
  };
  const char* const kCommand = "SOFTWARE\\Classes\\acrobat\\shell\\open\\command\\";
  // A null name and an empty one both mean the default value, a trailing backslash on the key is
  // ignored, and case does not matter in keys or value names. The last row shows that the two
  // roots are kept apart. An absent key and an absent value give the same error.
  const Case cases[] = {
      {HKEY_LOCAL_MACHINE, kCommand, nullptr, ERROR_SUCCESS, "\"C:\\Tools\\PDFVIEW.EXE\" \"%1\""},
      {HKEY_LOCAL_MACHINE, kCommand, "", ERROR_SUCCESS, "\"C:\\Tools\\PDFVIEW.EXE\" \"%1\""},
      {HKEY_LOCAL_MACHINE, "software\\CLASSES\\Acrobat\\shell\\open\\command", nullptr,
       ERROR_SUCCESS, "\"C:\\Tools\\PDFVIEW.EXE\" \"%1\""},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\acrobat", "version", ERROR_SUCCESS, "9"},
      {HKEY_CURRENT_USER, "Software\\Seranto", "Name", ERROR_SUCCESS, "M\xFCller"},
      // A key that only holds keys has no default value.
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes", nullptr, ERROR_FILE_NOT_FOUND, ""},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\acrobat", "Missing", ERROR_FILE_NOT_FOUND, ""},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\pdfonly", nullptr, ERROR_FILE_NOT_FOUND, ""},
      {HKEY_CURRENT_USER, kCommand, nullptr, ERROR_FILE_NOT_FOUND, ""},
  };
  for (const Case& c : cases) {
    // A fresh string for each row, so the rows that fail compare against "" and not against the
    // previous row's value.
    std::string value;
    EXPECT_EQ(Query(c.root, c.key, c.name, value), c.status) << c.key;
    EXPECT_EQ(value, c.value) << c.key;
  }
}

TEST_F(Registry, SizesAndSmallBuffers) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\acrobat", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD size = 0;
  // Without a data buffer the call succeeds and only reports the size: "9" and its terminator make
  // 2.
  EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 2u);
  BYTE buffer[2] = {0xAA, 0xAA};
  // One byte short: the call must refuse rather than cut the value, and set size to the 2 bytes
  // needed.
  size = 1;
  EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, nullptr, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 2u);
  // A buffer whose size is not given cannot be filled without risk of overrun, so this counts as a
  // wrong call.
  EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, nullptr, buffer, nullptr),
            ERROR_INVALID_PARAMETER);
  // A key opened from an open key.
  HKEY sub = nullptr;
  ASSERT_EQ(RegOpenKeyExA(key, "shell\\open\\command", 0, KEY_READ, &sub), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(sub, nullptr, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, std::strlen("\"C:\\Tools\\PDFVIEW.EXE\" \"%1\"") + 1);
  EXPECT_EQ(RegCloseKey(sub), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The error is returned, not left as the last error.
  SetLastError(ERROR_DISK_FULL);
  // The key was closed just above. Registry functions report through their return value, so the
  // last error set before must survive.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, nullptr, nullptr, &size),
            ERROR_INVALID_HANDLE);
  // A predefined root is not opened by the caller, yet closing it succeeds.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(Registry, WithoutAFileNoKeyExists) {
  // Takes back what SetUp did, so the file still exists but nothing points to it. Its keys must
  // then be unknown.
  unsetenv("SERANTO_W32_REGISTRY");
  std::string value;
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\acrobat", "Version", value),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, SettingsFileNamesTheRegistryAndTheEnvironmentWins) {
  // The variable would win over the settings file, so it has to go before the file's REGISTRY
  // entry can take effect.
  unsetenv("SERANTO_W32_REGISTRY");
  std::string settings = file_ + ".settings";
  // One entry has spaces around '=' and the other has none; both forms must be read.
  std::ofstream(settings) << "# layer settings\nREGISTRY = " << file_ << "\nDRIVE_Q=/srv/q/\n";
  setenv("SERANTO_W32_SETTINGS", settings.c_str(), 1);
  // The layer may already have read its settings in this process, so it is told to read them again
  // now that the file is named.
  w32::kernel::ReloadSettings();
  EXPECT_EQ(w32::kernel::Setting("DRIVE_Q").value_or(""), "/srv/q/");
  std::string value;
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\acrobat", "Version", value),
            ERROR_SUCCESS);
  // The environment wins at once, without another ReloadSettings.
  setenv("SERANTO_W32_DRIVE_Q", "/elsewhere", 1);
  EXPECT_EQ(w32::kernel::Setting("DRIVE_Q").value_or(""), "/elsewhere");
  unsetenv("SERANTO_W32_DRIVE_Q");
  unsetenv("SERANTO_W32_SETTINGS");
  // Reloaded after the variable is removed, so that later tests in the same process do not inherit
  // DRIVE_Q or this registry file.
  w32::kernel::ReloadSettings();
  EXPECT_FALSE(w32::kernel::Setting("DRIVE_Q").has_value());
  unlink(settings.c_str());
}

// A device that keeps what is written and gives it back.
class EchoDevice : public w32::kernel::KernelObject {
 public:
  // The counter is borrowed, not owned, and must outlive the device, since Close still writes to
  // it.
  explicit EchoDevice(std::atomic<int>* closes) : closes_(closes) {}
  BOOL Write(const void* buffer, DWORD count, DWORD* done) override {
    data_.append(static_cast<const char*>(buffer), count);
    *done = count;
    return TRUE;
  }
  // Hands out bytes in the order written and removes them. After "ab", a read of one byte gives
  // 'a' and keeps 'b'. With less stored than asked for it returns what there is, and with nothing
  // stored it succeeds with a count of 0.
  BOOL Read(void* buffer, DWORD count, DWORD* done) override {
    *done = std::min<DWORD>(count, static_cast<DWORD>(data_.size()));
    std::memcpy(buffer, data_.data(), *done);
    data_.erase(0, *done);
    return TRUE;
  }
  BOOL Flush() override { return TRUE; }
  // Counts the calls, so the test can tell that each handle closed its device exactly once.
  BOOL Close() override {
    ++*closes_;
    return TRUE;
  }

 private:
  std::string data_;
  std::atomic<int>* closes_;
};

TEST(Devices, NamedDevicesOpenThroughCreateFile) {
  // Static, so the lambda can use it without a capture and it stays valid for as long as the
  // opener is registered.
  static std::atomic<int> closes{0};
  // The opener has three answers: claimed with an object opens the device, claimed without one is
  // a failure, and the untouched default leaves the name unclaimed.
  w32::kernel::RegisterDeviceOpener([](std::string_view name, DWORD, DWORD, DWORD, DWORD) {
    w32::kernel::DeviceOpen open;
    if (name == "ECHO1") {
      open.claimed = true;
      open.object = std::make_shared<EchoDevice>(&closes);
    } else if (name == "ECHO2") {
      open.claimed = true;  // present but busy
      // The opener sets the reason itself, and CreateFileA must hand it on unchanged, as the last
      // check shows.
      SetLastError(ERROR_ACCESS_DENIED);
    }
    return open;
  });
  for (const char* name : {"ECHO1", "\\\\.\\ECHO1"}) {
    HANDLE h =
        CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(h, "ab", 2, &done, nullptr));
    EXPECT_TRUE(FlushFileBuffers(h));
    char buffer[4] = {};
    // Asks for one of the two bytes stored, so the count must come from the device and not from
    // what was written before.
    EXPECT_TRUE(ReadFile(h, buffer, 1, &done, nullptr));
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(buffer[0], 'a');
    // Kinds without a position refuse seeks and sizes.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(CloseHandle(h));
  }
  // One close for each of the two spellings. A higher count would mean that a device was closed
  // twice.
  EXPECT_EQ(closes.load(), 2);
  EXPECT_EQ(CreateFileA("ECHO2", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
