// A start of the program on a copy of the demo installation, the copy as the working folder
// and "seranto" as the command line; the frame closed and the layer reset after the case.
#ifndef SERANTO_TESTS_EDITION_DEMO_START_H
#define SERANTO_TESTS_EDITION_DEMO_START_H

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/temp_folder.h"
#include "shell/Kel_FRM.h"
#include "w32/kernel_layer.h"
#include "w32/user_test.h"

class DemoStart : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::test::Reset();
    std::filesystem::copy(SERANTO_INSTALL_DIR, m_tmp.Path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    char before[1265];
    GetCurrentDirectoryA(sizeof before, before);
    m_before = before;
    ASSERT_TRUE(SetCurrentDirectoryA(TempFolder::WinOf(m_tmp.Path()).c_str()));
    CommandLine({"seranto"});
  }
  void TearDown() override {
    g_Frame.Close();
    w32::test::RunUntilIdle();
    SetCurrentDirectoryA(m_before.c_str());
    w32::test::Reset();
  }
  static void CommandLine(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) {
      argv.push_back(a.data());
    }
    w32::kernel::SetCommandLine(static_cast<int>(argv.size()), argv.data());
  }

  TempFolder m_tmp;
  std::string m_before;
};

#endif
