// A small mixed-case folder tree in a temporary folder, reached through drive T:, for the
// tests of the file half of the layer.
#ifndef SERANTO_TESTS_WIN32_KERNEL_TREE_H
#define SERANTO_TESTS_WIN32_KERNEL_TREE_H

#include <windows.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "w32/kernel_layer.h"

class KernelTree : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/seranto-kernel-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Drive C and the rest keep their default root, whatever the caller's settings say.
    unsetenv("SERANTO_W32_SETTINGS");
    unsetenv("SERANTO_W32_DRIVE_C");
    setenv("SERANTO_W32_DRIVE_T", root_.c_str(), 1);
    w32::kernel::ReloadSettings();
    Write("KORVAT/TXT/DE/SYS.tsy", "sys");
    Write("KORVAT/TXT/DE/Menu.TSY", "menu");
    Write("KORVAT/SYSDAT/CFG.DCF", "cfg");
    Write("KORVAT/SYSDAT/TestProg.DP1", "prog");
    std::filesystem::create_directories(root_ + "/KORVAT/TestData/PROG");
    Write("readme", "text");
    Write("M\xC3\xBCll.txt", "umlaut");  // UTF-8 on disk, CP1252 0xFC in the program
    ASSERT_TRUE(SetCurrentDirectoryA("T:\\"));
  }

  void TearDown() override {
    // Give back write permission so that the tree can go, whatever a test left read-only.
    for (auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    }
    SetCurrentDirectoryA("C:\\");
    std::filesystem::remove_all(root_);
    unsetenv("SERANTO_W32_DRIVE_T");
  }

  // Writes a file below the tree's root (POSIX path relative to it), making its folders.
  void Write(const std::string& relative, const std::string& content) {
    std::filesystem::path path = root_ + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  // The content of a file below the root, or "<missing>".
  std::string Read(const std::string& relative) const {
    std::ifstream in(root_ + "/" + relative, std::ios::binary);
    if (!in) {
      return "<missing>";
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  bool OnDisk(const std::string& relative) const {
    return std::filesystem::exists(std::filesystem::symlink_status(root_ + "/" + relative));
  }

  std::string root_;
};

#endif
