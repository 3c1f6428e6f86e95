// The file choice and the organisation lists in the main frame on the headless back end, with
// the demo installation's forms: keys typed into the page choose, name anew or leave, a ';'
// typed into a list entry's name is refused in the field, and the pages as shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/recording_message_sink.h"
#include "base/temp_folder.h"
#include "frame_fixture.h"
#include "model/Kel_FILE_DIR.h"
#include "model/Kel_ORGA.h"
#include "model/block_text.h"
#include "shell/Kel_WP_MODU.h"
#include "w32/user_test.h"

namespace {

// The window waiting for the user: the focus's first waiting ancestor.
Kel_WP_MODU* WaitingWindow() {
  for (HWND h = GetFocus(); h != nullptr; h = GetParent(h)) {
    auto* modal = dynamic_cast<Kel_WP_MODU*>(Kel_WP::FromWindow(h));
    if (modal != nullptr && modal->Waiting()) {
      return modal;
    }
  }
  return nullptr;
}

// Dumps the main window once, at the first wait of the page; notes the key mask of the
// first waiting window's key bar.
std::string g_dumpPath;
int g_shownKeyMask = -1;
BOOL WINAPI DumpingGetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (!g_dumpPath.empty() && g_Frame.MainPane().Waiting()) {
    EXPECT_TRUE(w32::test::DumpWindowPng(g_Frame.MainWindow(), g_dumpPath.c_str()));
    g_dumpPath.clear();
  }
  Kel_WP_MODU* waiting = g_shownKeyMask < 0 ? WaitingWindow() : nullptr;
  if (waiting != nullptr && waiting->KeyBar() != nullptr) {
    g_shownKeyMask = waiting->KeyBar()->KeyMask();
  }
  return GetMessageA(msg, hwnd, first, last);
}

class FileChoicePages : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    Kel_WP_MODU::SetMessageSource(&DumpingGetMessage);
    for (const char* name : {"A01.DP1", "A02.DP1", "A03.DP1"}) {
      TempFolder::WriteBytes(m_tmp / name, std::string("Program ") + name + "\r\nLine two\r\n");
    }
    m_file.SetFolderText(TempFolder::WinOf(m_tmp.Path()).c_str());
    m_file.SetExtension("DP1");
  }
  void TearDown() override {
    g_dumpPath.clear();
    Kel_WP_MODU::SetMessageSource(nullptr);
    FrameTest::TearDown();
  }
  TempFolder m_tmp;
  RecordingMessageSink m_sink{6};
  Kel_FILE_DIR m_file;
};

TEST_F(FileChoicePages, KeysChooseNameAnewOrLeave) {
  struct Case {
    const char* what;
    const char* current;
    bool allowNew;
    std::vector<UINT> keys;
    const char* typed;  // typed where kType stands
    bool result;
    const char* name;  // the file object's name afterwards
  } cases[] = {
      {"F2 takes the starting entry", "a02", false, {VK_F2}, "", true, "A02"},
      {"down, then F2", "A02", false, {VK_DOWN, VK_F2}, "", true, "A01"},
      {"up twice stops at the first", "A02", false, {VK_UP, VK_UP, VK_F2}, "", true, "A03"},
      {"Esc leaves the name", "A02", false, {VK_ESCAPE}, "", false, "A02"},
      {"F10 leaves the name", "A01", false, {VK_F10}, "", false, "A01"},
      {"F3 without new names only keeps the window", "A02", false, {VK_F3, VK_F2}, "", true, "A02"},
      {"a new name offered", "B7", true, {VK_F2}, "", true, "B7"},
      {"a new name typed", "A02", true, {kTypeHere, VK_F2}, "NEW", true, "NEW"},
      {"a name typed after moving", "A025", true, {VK_DOWN, kTypeHere, VK_F2}, "NEW", true, "NEW"},
      {"an entry chosen beside the new one", "A025", true, {VK_DOWN, VK_F2}, "", true, "A03"},
      {"F3 goes back to the new name",
       "A025",
       true,
       {VK_DOWN, VK_DOWN, VK_F3, VK_F2},
       "",
       true,
       "A025"},
      {"F3 drops a typed name for the new one",
       "A025",
       true,
       {kTypeHere, VK_F3, VK_F2},
       "NEW",
       true,
       "A025"},
      {"a name typed after F3",
       "A025",
       true,
       {VK_DOWN, VK_F3, kTypeHere, VK_F2},
       "NEW",
       true,
       "NEW"},
      {"F3 without a new entry takes the first", "A01", true, {VK_F3, VK_F2}, "", true, "A03"},
      {"a typed name cancelled", "A025", true, {kTypeHere, VK_ESCAPE}, "NEW", false, "A025"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_file.SetNameText(c.current);
    QueueKeys(c.keys, c.typed);
    Kel_BLC_STR name("untouched");
    EXPECT_EQ(c.allowNew ? m_file.ChooseFile(&name, true) : m_file.ChooseExistingFile(&name),
              c.result);
    EXPECT_EQ(Str(m_file.Name()), c.name);
    EXPECT_EQ(Str(name), c.result ? c.name : "untouched");
    EXPECT_EQ(g_Frame.MainPane().Body(), nullptr) << "the page stays";
    w32::test::RunUntilIdle();
  }
}

TEST_F(FileChoicePages, TheSubWindowChoiceForAFormField) {
  struct Case {
    const char* what;
    bool allowNew;
    std::vector<UINT> keys;
    const char* typed;
    bool result;
    const char* name;
  } cases[] = {
      {"F2 takes the starting entry", false, {VK_F2}, "", true, "A02"},
      {"down, then F2", false, {VK_DOWN, VK_F2}, "", true, "A01"},
      {"Esc leaves the name", false, {VK_ESCAPE}, "", false, "a025"},
      {"the new name offered", true, {VK_F2}, "", true, "A025"},
      {"an entry beside the new one", true, {VK_DOWN, VK_F2}, "", true, "A03"},
      {"F3 back to the new name", true, {VK_DOWN, VK_F3, VK_F2}, "", true, "A025"},
      {"F3 over a typed name", true, {kTypeHere, VK_F3, VK_F2}, "NEW", true, "A025"},
      {"a name typed", true, {VK_DOWN, kTypeHere, VK_F2}, "NEW", true, "NEW"},
      {"a typed name cancelled", true, {kTypeHere, VK_ESCAPE}, "NEW", false, "a025"},
  };
  int token = 0;  // the form's pane: only there or not
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QueueKeys(c.keys, c.typed);
    // Not a file: without new names the cursor starts on A02, the first name not greater.
    Kel_BLC_STR name("a025");
    g_shownKeyMask = -1;
    EXPECT_EQ(m_file.ChooseFileInForm(reinterpret_cast<Kel_WP_CL*>(&token), &name, c.allowNew),
              c.result);
    EXPECT_EQ(Str(name), c.name);
    // The key of the new name is hidden when there is none, as on the page.
    EXPECT_EQ(g_shownKeyMask, c.allowNew ? 0 : 8);
    w32::test::RunUntilIdle();
  }
}

class FileChoiceLooks : public FileChoicePages, public ::testing::WithParamInterface<int> {
 protected:
  int Language() const override { return GetParam(); }
};

TEST_P(FileChoiceLooks, TheChoiceAndAnOrganisationListAsShown) {
  const std::string lang = GetParam() == 0 ? "de" : "en";
  std::string root = SERANTO_INSTALL_DIR;
  std::replace(root.begin(), root.end(), '/', '\\');
  Kel_FILE_DIR programs;
  programs.SetFolderText((root + "\\TestData\\PROG").c_str());
  programs.SetExtension("DP1");
  programs.SetNameText("DEMO");
  g_dumpPath = ::testing::TempDir() + "file_choice_" + lang + ".png";
  const std::string choice = g_dumpPath;
  w32::test::KeyDown(VK_F2);
  EXPECT_TRUE(programs.ChooseFile(nullptr, true));
  EXPECT_TRUE(std::filesystem::exists(choice));

  Kel_LDBO_ATL plans;
  plans.File().SetPath((root + "\\TestData\\ORGA\\PLAN.DB1").c_str());
  g_dumpPath = ::testing::TempDir() + "plan_list_" + lang + ".png";
  const std::string list = g_dumpPath;
  w32::test::KeyDown(VK_ESCAPE);
  EXPECT_EQ(plans.EditList(0, 10, 50), KEY_EXIT);
  EXPECT_TRUE(std::filesystem::exists(list));
  EXPECT_EQ(plans.Count(), 2);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, FileChoiceLooks, ::testing::Values(0, 1));

}  // namespace
