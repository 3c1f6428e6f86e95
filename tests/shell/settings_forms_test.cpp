// The settings in forms: bindings by field id, the settings pages with what they keep and
// save, the printer choice, and the access password asked on its page.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/Kel_BLC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "base/Kel_PWD.h"
#include "frame_fixture.h"
#include "model/Kel_BOX.h"
#include "model/Kel_LDBO.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_WP_EDIT.h"
#include "shell/Kel_WP_MSK.h"
#include "base/temp_folder.h"
#include "shell/cups_server.h"
#include "w32/user_test.h"

namespace {

// ---- bindings

enum class Bound { kTo, kUnbound, kUntouched };

// One row of the binding table. The target is a function so that the address is looked up when the
// row is checked; it is null for kUnbound and kUntouched, so only a kTo row may call it.
struct BindCase {
  std::int16_t d;  // field id less the base
  Bound bound;
  std::function<void*()> target;
};

const std::vector<BindCase>& BindCases() {
  static const std::vector<BindCase> cases = {
      {0, Bound::kUntouched, nullptr},
      {4, Bound::kUntouched, nullptr},
      {5, Bound::kTo, [] { return &g_Cfg.Title(); }},
      {6, Bound::kTo, [] { return &g_Cfg.StartMenuFile(); }},
      {7, Bound::kTo, [] { return &g_Cfg.CommandLine(); }},
      {8, Bound::kUntouched, nullptr},
      {9, Bound::kTo, [] { return &g_Cfg.Sys().WorkingFolder(); }},
      {10, Bound::kTo, [] { return g_Cfg.Usr().HeaderLineText(0); }},
      {17, Bound::kTo, [] { return g_Cfg.Usr().HeaderLineText(7); }},
      {18, Bound::kUnbound, nullptr},
      {19, Bound::kUnbound, nullptr},
      {20, Bound::kTo, [] { return g_Cfg.Usr().NumberSlot(0); }},
      {24, Bound::kTo, [] { return g_Cfg.Usr().NumberSlot(Kel_CFG_USR::NUM_TEXT_LANGUAGE); }},
      {25, Bound::kTo, [] { return g_Cfg.Usr().NumberSlot(Kel_CFG_USR::NUM_REPORT_LANGUAGE); }},
      {27, Bound::kTo, [] { return g_Cfg.Usr().NumberSlot(7); }},
      {28, Bound::kUnbound, nullptr},
      {29, Bound::kUnbound, nullptr},
      {30, Bound::kTo, [] { return &g_Cfg.formNumberA; }},
      {31, Bound::kTo, [] { return &g_Cfg.formNumberB; }},
      {32, Bound::kTo, [] { return &g_Cfg.formFlags; }},
      {33, Bound::kUntouched, nullptr},
      {39, Bound::kUntouched, nullptr},
      {40, Bound::kTo, [] { return g_Cfg.Usr().Setting(0); }},
      // The password field never reaches the stored hash, only a new text.
      {42, Bound::kTo, [] { return &g_Cfg.NewPassword(); }},
      {44, Bound::kTo, [] { return g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1); }},
      {45, Bound::kTo, [] { return g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_2); }},
      {47, Bound::kTo, [] { return g_Cfg.Usr().Setting(7); }},
      {48, Bound::kUnbound, nullptr},
      {49, Bound::kUnbound, nullptr},
      {50, Bound::kUntouched, nullptr},
      {59, Bound::kUntouched, nullptr},
      {60, Bound::kTo, [] { return g_Cfg.Usr().UserEntry(0); }},
      {81, Bound::kTo, [] { return g_Cfg.Usr().UserEntry(21); }},
      {82, Bound::kUnbound, nullptr},
      {89, Bound::kUnbound, nullptr},
      {90, Bound::kTo, [] { return g_Cfg.FreeText(0); }},
      {97, Bound::kTo, [] { return g_Cfg.FreeText(7); }},
      {98, Bound::kUnbound, nullptr},
      {99, Bound::kUnbound, nullptr},
      {100, Bound::kUntouched, nullptr},
      {-1, Bound::kUntouched, nullptr},
  };
  return cases;
}

// Runs the whole table with two bases, so that the row for offset 5 is tried as field id 5 and as
// field id 105. This shows that the binding goes by the distance from the base and not by the id
// alone.
TEST(SettingsBinding, EveryIdBindsItsSettingUnbindsOrIsLeftAlone) {
  std::int32_t sentinel = 0;
  for (std::int16_t base : {0, 100}) {
    for (const BindCase& c : BindCases()) {
      SCOPED_TRACE("base " + std::to_string(base) + ", id " + std::to_string(c.d));
      Kel_BOX box;
      box.SetFieldId(static_cast<std::int16_t>(base + c.d));
      // Binding the sentinel first is what tells the two refusals apart. Both return false, but an
      // unbound field has lost this pointer and an untouched one still holds it.
      box.BindLong(&sentinel);
      const bool result = g_Cfg.BindSettingField(&box, base);
      switch (c.bound) {
        case Bound::kTo:
          EXPECT_TRUE(result);
          EXPECT_EQ(box.Bound(), c.target());
          break;
        case Bound::kUnbound:
          EXPECT_FALSE(result);
          EXPECT_FALSE(box.IsBound());
          break;
        case Bound::kUntouched:
          EXPECT_FALSE(result);
          EXPECT_EQ(box.Bound(), &sentinel);
          break;
      }
    }
  }
}

// With base 0 the ids 3, 8 and 33 bind nothing, so the form counts as unbound. Id 144 with base
// 100 is offset 44, a printer setting, and that single field is enough for true, although the
// other three now lie below the base. A null form gives false.
TEST(SettingsBinding, AFormIsBoundWhenOneOfItsFieldsIs) {
  Kel_MSK form;
  for (std::int16_t id : {3, 8, 33}) {
    static_cast<Kel_BOX0*>(form.AppendNew())->SetFieldId(id);
  }
  EXPECT_FALSE(g_Cfg.BindSettingsForm(&form, 0));
  static_cast<Kel_BOX0*>(form.AppendNew())->SetFieldId(144);
  EXPECT_TRUE(g_Cfg.BindSettingsForm(&form, 100));
  EXPECT_FALSE(g_Cfg.BindSettingsForm(nullptr, 0));
}

// In the folder form the tens of an id give the group and the units give the entry: 23 is group 2,
// entry 3. Units 0 to 3 have entries in the sampled rows, while 14, 19 and 49 are unbound. Ids
// below 10 or from 50 on keep whatever they were bound to.
TEST(SettingsBinding, FolderFormBindsGroupsAndEntries) {
  Kel_CFG_SYS& sys = g_Cfg.Sys();
  struct Case {
    std::int16_t id;
    int group;  // 0: unbound, -1: left alone
    int entry;
  };
  const Case cases[] = {
      {10, 1, 0}, {13, 1, 3}, {14, 0, 0}, {19, 0, 0}, {20, 2, 0},  {23, 2, 3}, {33, 3, 3},
      {40, 4, 0}, {43, 4, 3}, {49, 0, 0}, {9, -1, 0}, {50, -1, 0}, {0, -1, 0}, {-10, -1, 0},
  };
  std::int32_t sentinel = 0;
  Kel_MSK form;
  // The fields are appended in the order of the cases, because the loop after the binding matches
  // form.Peek(i) with cases[i].
  for (const Case& c : cases) {
    auto* box = static_cast<Kel_BOX0*>(form.AppendNew());
    box->SetFieldId(c.id);
    box->BindLong(&sentinel);
  }
  sys.BindSysForm(&form);
  for (std::int32_t i = 0; i < form.Count(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.id);
    auto* box = static_cast<Kel_BOX0*>(form.Peek(i));
    if (c.group > 0) {
      EXPECT_EQ(box->Bound(), sys.Entry(c.group, c.entry));
    } else if (c.group == 0) {
      EXPECT_FALSE(box->IsBound());
    } else {
      EXPECT_EQ(box->Bound(), &sentinel);
    }
  }
}

// ---- pages

// One action per wait of a modal pane (the page's or a dialog's), taken when nothing else
// is queued; a wait beyond the script gets the exit code.
using Step = std::function<void()>;
// The state of one run. `next` is the step to take at the coming wait, and `waits` counts idle
// waits even after the steps have run out, so a count above the number of steps shows that the
// page asked for more input than the case gave it.
struct PageScript {
  std::vector<Step> steps;
  std::size_t next = 0;
  int waits = 0;
};
// Points at the script on the stack of Run while its call is in progress and is null otherwise;
// with null, StepGetMessage only passes on to GetMessageA.
PageScript* g_pages = nullptr;

// Stands in for GetMessageA in the modal wait. The high word of GetQueueStatus tells what is
// queued now, and the mask looks at posted messages and input only, so an outstanding paint or
// timer doesn't hold up the next step. At most one step runs per call, and the GetMessageA below
// then fetches what it queued.
BOOL WINAPI StepGetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (g_pages != nullptr &&
      (HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_INPUT)) & (QS_POSTMESSAGE | QS_INPUT)) == 0) {
    ++g_pages->waits;
    if (g_pages->next < g_pages->steps.size()) {
      // The index moves on before the step is called, so a step that led back into this function
      // would get the following step and not itself again. A step has to leave a message in the
      // queue, or GetMessageA may block.
      g_pages->steps[g_pages->next++]();
    } else {
      // Without this key a page that still waits after the last step would block in GetMessageA.
      // With it the page is left, and the count of waits gives the surplus away.
      w32::test::KeyDown(VK_ESCAPE);
    }
  }
  return GetMessageA(msg, hwnd, first, last);
}

// Hands the page a result code directly, without going through the keyboard. The pane's window is
// looked up when the step runs, not when the case table is built.
Step Code(std::int16_t code) {
  return
      [code] { PostMessageA(g_Frame.MainPane().Hwnd(), WMU_RESULT, static_cast<WPARAM>(code), 0); };
}
// Takes the keyboard path, so the key goes to whatever has the focus, be it the page or a dialog
// over it.
Step Key(UINT vk) {
  return [vk] { w32::test::KeyDown(vk); };
}
// Typed into the field editor, then the key.
Step TypeThen(std::string text, UINT vk) {
  // Text and key are queued in the same step, so the pair costs one wait. The step holds its own
  // copy of the text because it runs long after this call has returned.
  return [text, vk] {
    w32::test::TypeText(text);
    w32::test::KeyDown(vk);
  };
}
// The selected field of the page's form moves to the field of that id.
Step SelectField(std::int16_t id, Step then) {
  // Form and pane are fetched inside the step, since the page does not exist yet when the cases
  // are built. The selection is set in both, so that the form's selected box and the field being
  // edited agree.
  return [id, then] {
    Kel_MSK* form = g_Frame.CurrentForm();
    Kel_WP_MSK* pane = g_Frame.CurrentFormPane();
    for (std::int32_t i = 0; form != nullptr && pane != nullptr && i < form->Count(); ++i) {
      auto* box = static_cast<Kel_BOX0*>(form->Peek(i));
      if (box->GetFieldId() == id) {
        form->Select(i);
        pane->SelectField(box);
      }
    }
    // Runs even if no field had the id, so the wait still gets its message. `then` is the part
    // that must queue something.
    then();
  };
}

// Runs the settings pages against the global g_Cfg. Because that object outlives a test, the
// fixture saves the settings and the data folder entry, points the folder at a temporary one and
// puts everything saved back afterwards.
class SettingsPagesTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    Kel_WP_MODU::SetMessageSource(&StepGetMessage);
    // "USR.CFG" goes to a folder of the test's own.
    m_sysData = g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_INSTALL, Kel_CFG_SYS::ENTRY_SYS_DATA)->Text();
    g_Cfg.Sys()
        .Entry(Kel_CFG_SYS::GROUP_INSTALL, Kel_CFG_SYS::ENTRY_SYS_DATA)
        ->SetText(TempFolder::WinOf(m_folder.Path()).c_str());
    // The texts are copied as strings, since the tests write into the very objects that Setting
    // returns.
    for (int i = 0; i < Kel_CFG_USR::kSettings; ++i) {
      m_settings.push_back(g_Cfg.Usr().Setting(i)->Text());
    }
  }
  // The saved values go back before the base fixture is taken down. The temporary folder is a
  // member and disappears only after this method, so the configuration no longer names it by then.
  void TearDown() override {
    g_pages = nullptr;
    Kel_WP_MODU::SetMessageSource(nullptr);
    for (int i = 0; i < Kel_CFG_USR::kSettings; ++i) {
      g_Cfg.Usr().Setting(i)->SetText(m_settings[static_cast<std::size_t>(i)].c_str());
    }
    g_Cfg.Sys()
        .Entry(Kel_CFG_SYS::GROUP_INSTALL, Kel_CFG_SYS::ENTRY_SYS_DATA)
        ->SetText(m_sysData.c_str());
    FrameTest::TearDown();
  }

  // A hash made quickly: the check takes the iterations the entry names.
  static std::string FastHash(const char* text) {
    // The hash is checked with EXPECT because ASSERT can only be used in functions that return
    // void.
    std::string hash;
    EXPECT_TRUE(Kel_PWD::Hash(text, std::strlen(text), hash, Kel_PWD::kMinIterations));
    return hash;
  }
  // Writes the stored entry itself and so bypasses the password field, which is bound to
  // NewPassword. A test can thus put in a hash, a plain text or nothing.
  static void SetStored(const std::string& entry) {
    g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PASSWORD)->SetText(entry.c_str());
  }
  static std::string Stored() { return g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PASSWORD)->Text(); }

  // Runs one modal call under a script and returns the call's own answer. The call comes back only
  // when its page has ended, so the steps are taken from within it by StepGetMessage. Besides the
  // answer it hands out the number of idle waits, if asked, and checks that the main pane has no
  // body left.
  bool Run(std::vector<Step> steps, const std::function<bool()>& call, int* waits = nullptr) {
    PageScript script{std::move(steps)};
    g_pages = &script;
    const bool result = call();
    // The script is a local, so the pointer has to be cleared before this function returns.
    g_pages = nullptr;
    if (waits != nullptr) {
      *waits = script.waits;
    }
    EXPECT_EQ(g_Frame.MainPane().Body(), nullptr) << "a page was left behind";
    return result;
  }

  // A missing file reads as an empty text, which lets the tests take "not empty" to mean that the
  // settings were saved.
  std::string UsrCfgText() const { return ReadWhole((m_folder / "USR.CFG").string()); }
  static std::string ReadWhole(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
      return {};
    }
    std::string text;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
      text.append(buf, n);
    }
    std::fclose(f);
    return text;
  }

  TempFolder m_folder;
  std::string m_sysData;
  std::vector<std::string> m_settings;
};

// One attempt at the lock. `waits` is 0 where no page may come up at all and otherwise tells how
// often the page had to ask for input.
struct AskCase {
  const char* what;
  std::string stored;
  std::vector<Step> steps;
  bool granted;
  int waits;
};

// Covers hashed entries, plain entries and no lock. A hash or plain text opens on F2 or Enter, but
// the exit key refuses even after the right password. The button case takes two waits because the
// text and the code are separate steps; the other typed cases need one.
TEST_F(SettingsPagesTest, AccessPasswordIsAskedAndChecked) {
  const std::string hash = FastHash("geheim");
  const AskCase cases[] = {
      {"no lock", "", {}, true, 0},
      {"a lock of blanks is no lock", "   ", {}, true, 0},
      {"right password, F2", hash, {TypeThen("geheim", VK_F2)}, true, 1},
      {"right password, Enter", hash, {TypeThen("geheim", VK_RETURN)}, true, 1},
      {"right password, the button of F2",
       hash,
       {[] { w32::test::TypeText("geheim"); }, Code(KEY_BUTTON_BASE + 2)},
       true,
       2},
      {"right password, then the exit key", hash, {TypeThen("geheim", VK_ESCAPE)}, false, 1},
      {"wrong password", hash, {TypeThen("geheimX", VK_F2)}, false, 1},
      {"only part of it", hash, {TypeThen("geh", VK_F2)}, false, 1},
      {"nothing typed", hash, {Key(VK_F2)}, false, 1},
      {"plain entry of an older file", "alt", {TypeThen("alt", VK_F2)}, true, 1},
      {"plain entry with trailing blanks", "alt  ", {TypeThen("alt", VK_F2)}, true, 1},
      {"plain entry, wrong case", "alt", {TypeThen("ALT", VK_F2)}, false, 1},
  };
  for (const AskCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetStored(c.stored);
    int waits = 0;
    EXPECT_EQ(Run(
                  c.steps, [] { return g_Cfg.CheckPassword(); }, &waits),
              c.granted);
    EXPECT_EQ(waits, c.waits);
    // The check is read only: even a plain entry that was answered correctly stays plain and is
    // not turned into a hash here.
    EXPECT_EQ(Stored(), c.stored) << "the check changed the stored entry";
  }
}

// Five calls in a row against the same stored hash: three wrong answers, one cancelled page and
// the right password, which must still open. Refusals therefore may not add up from one call to
// the next.
TEST_F(SettingsPagesTest, ThreeWrongAnswersAreEachRefusedAndLockNothingOut) {
  const std::string hash = FastHash("geheim");
  SetStored(hash);
  for (const char* wrong : {"eins", "zwei", "drei"}) {
    SCOPED_TRACE(wrong);
    EXPECT_FALSE(Run({TypeThen(wrong, VK_F2)}, [] { return g_Cfg.CheckPassword(); }));
  }
  // Cancelled, then given.
  EXPECT_FALSE(Run({Key(VK_ESCAPE)}, [] { return g_Cfg.CheckPassword(); }));
  EXPECT_TRUE(Run({TypeThen("geheim", VK_F2)}, [] { return g_Cfg.CheckPassword(); }));
  EXPECT_EQ(Stored(), hash);
}

TEST_F(SettingsPagesTest, APasswordPageThatCannotBeShownRefusesAccess) {
  SetStored(FastHash("geheim"));
  Kel_BLC_STR stored(Stored().c_str());
  // No lock needs no page.
  EXPECT_TRUE(g_Cfg.AskPassword(nullptr));
  // With the frame closed no page can come up, so these calls run without a script. A lock that
  // cannot be asked for counts as refused, and the two settings calls report false as well.
  g_Frame.Close();
  EXPECT_FALSE(g_Cfg.AskPassword(&stored));
  EXPECT_FALSE(g_Cfg.ShowSettingsForm(60));
  EXPECT_FALSE(g_Cfg.EditSettings(Kel_CFG::kFormFile, 60));
}

TEST_F(SettingsPagesTest, ThePasswordPageShowsNothingOfTheTypedText) {
  SetStored(FastHash("geheim"));
  std::string shown;
  bool hidden = false;
  // Typing and looking are two steps on purpose. The second one runs only at the next idle wait,
  // when the typed characters have been taken from the queue and the editor holds them.
  Run({[] { w32::test::TypeText("geheim"); },
       [&] {
         if (Kel_WP_MSK* pane = g_Frame.CurrentFormPane()) {
           if (Kel_WP_EDIT* editor = pane->Editor()) {
             hidden = editor->IsHidden();
           }
         }
         if (Kel_MSK* form = g_Frame.CurrentForm(); form && form->SelectedBox()) {
           Kel_BLC_STR text(64);
           form->SelectedBox()->FormatShownValue(&text, '*');
           shown = text.Text();
         }
         // The step has only looked so far, so it queues F2 itself to give the wait a message and
         // end the page.
         w32::test::KeyDown(VK_F2);
       }},
      [] { return g_Cfg.CheckPassword(); });
  EXPECT_TRUE(hidden);
  EXPECT_EQ(shown.find("geheim"), std::string::npos);
}

// Field 42 takes the new password. With a lock in place, F2 on the settings page leads to the
// password page, where the last step types the old one; without a lock nothing is asked. `works`
// names the password that must match afterwards, which shows whether the change took place.
TEST_F(SettingsPagesTest, ANewPasswordIsHashedAfterTheOldOneWasGiven) {
  struct Case {
    const char* what;
    std::string stored;
    std::vector<Step> steps;
    bool confirmed;
    const char* works;  // the password that opens the lock afterwards
  };
  const std::string old = FastHash("alt");
  const Case cases[] = {
      {"no lock yet: the new one is set",
       "",
       {SelectField(42, [] { w32::test::TypeText("neu"); }), Key(VK_F2)},
       true,
       "neu"},
      {"lock given: changed",
       old,
       {SelectField(42, [] { w32::test::TypeText("neu"); }), Key(VK_F2), TypeThen("alt", VK_F2)},
       true,
       "neu"},
      {"lock not given: unchanged",
       old,
       {SelectField(42, [] { w32::test::TypeText("neu"); }), Key(VK_F2), TypeThen("falsch", VK_F2)},
       true,
       "alt"},
      {"field left empty: unchanged", old, {Key(VK_F2)}, true, "alt"},
      {"page left: unchanged",
       old,
       {SelectField(42, [] { w32::test::TypeText("neu"); }), Key(VK_ESCAPE)},
       false,
       "alt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetStored(c.stored);
    // `confirmed` is about the settings page alone. A wrong old password still gives true here,
    // because the page was confirmed, while the stored hash stays that of "alt".
    EXPECT_EQ(Run(c.steps, [] { return g_Cfg.ShowSettingsForm(60); }), c.confirmed);
    EXPECT_NE(Stored(), "neu") << "a typed password was kept as typed";
    EXPECT_FALSE(Stored().empty());
    EXPECT_TRUE(g_Cfg.Usr().PasswordMatches(c.works, std::strlen(c.works)));
    // Nothing of the typed text stays in the form's buffer.
    const Kel_BLC_STR& typed = g_Cfg.NewPassword();
    // A length of 0 alone could leave the characters behind in memory, so the whole capacity is
    // checked for zeros too. A buffer without data passes.
    EXPECT_EQ(typed.Length(), 0);
    const unsigned char* data = typed.Data();
    EXPECT_TRUE(data == nullptr ||
                std::all_of(data, data + typed.Capacity(), [](unsigned char b) { return b == 0; }));
  }
}

// The same edit is made twice. End moves the caret behind the existing text, so "X" makes
// "VorherX" on the page; Escape must leave the setting at "Vorher", and F2 must carry the new text
// over.
TEST_F(SettingsPagesTest, SettingsPageKeepsOnlyWhatWasConfirmed) {
  Kel_BLC_STR* printer2 = g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_2);
  printer2->SetText("Vorher");
  // The edit is typed over the printer 2 field, then the page is left or confirmed.
  auto edit = [](UINT key) -> std::vector<Step> {
    return {SelectField(45,
                        [] {
                          w32::test::KeyDown(VK_END);
                          w32::test::TypeText("X");
                        }),
            Key(key)};
  };
  EXPECT_FALSE(Run(edit(VK_ESCAPE), [] { return g_Cfg.ShowSettingsForm(60); }));
  EXPECT_STREQ(printer2->Text(), "Vorher");
  EXPECT_TRUE(Run(edit(VK_F2), [] { return g_Cfg.ShowSettingsForm(60); }));
  EXPECT_STREQ(printer2->Text(), "VorherX");
}

// The codes are posted one per wait, so `waits` equals their number when the loop goes on after
// the codes before the last and stops at that one.
struct EditCase {
  const char* what;
  std::vector<std::int16_t> codes;
  bool saved;
  int waits;
};

// In the row 4, 11, 13, 2 the first three codes are passed over and the fourth saves, hence four
// waits. Saving returns true and writes the file; the ending codes return false and write none.
TEST_F(SettingsPagesTest, EditLoopSavesOnItsCodesAndEndsOnTheOthers) {
  const EditCase cases[] = {
      {"F2 saves", {2}, true, 1},
      {"the button of F2 saves", {52}, true, 1},
      {"marker 2 saves", {82}, true, 1},
      {"other codes wait on", {4, 11, 13, 2}, true, 4},
      {"Esc ends", {10}, false, 1},
      {"F9 ends", {9}, false, 1},
      {"the button of F9 ends", {59}, false, 1},
      {"the printer key on a field that is none waits on", {3, 10}, false, 2},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The file of the case before is removed, so that any text found below was written by this
    // case.
    std::remove((m_folder / "USR.CFG").string().c_str());
    std::vector<Step> steps;
    for (std::int16_t code : c.codes) {
      // Code 3 acts on the selected field, so field 47, which is no printer field, is selected
      // first. The key then opens no list and the next code goes to the page.
      steps.push_back(code == 3 ? SelectField(47, Code(3)) : Code(code));
    }
    int waits = 0;
    EXPECT_EQ(Run(
                  steps, [] { return g_Cfg.EditSettings(Kel_CFG::kFormFile, 60); }, &waits),
              c.saved);
    EXPECT_EQ(waits, c.waits);
    EXPECT_EQ(!UsrCfgText().empty(), c.saved);
  }
}

// Field 23 is group 2, entry 3 of the folder form, the same entry that `search` points to. Leaving
// the page keeps the old text; confirming it changes the entry and writes it to SYS.CFG as group,
// entry and text.
TEST_F(SettingsPagesTest, FolderPageWritesSysCfgOnlyWhenConfirmed) {
  Kel_BLC_STR* search = g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_SEARCH, 3);
  const std::string before = search->Text();
  const auto type = [](UINT key) -> std::vector<Step> {
    return {SelectField(23,
                        [] {
                          w32::test::KeyDown(VK_END);
                          w32::test::TypeText("NEU");
                        }),
            Key(key)};
  };
  EXPECT_FALSE(Run(type(VK_ESCAPE), [] { return g_Cfg.Sys().EditSysSettings(); }));
  EXPECT_EQ(search->Text(), before);
  EXPECT_TRUE(Run(type(VK_F2), [] { return g_Cfg.Sys().EditSysSettings(); }));
  EXPECT_EQ(search->Text(), before + "NEU");
  EXPECT_NE(ReadWhole((m_folder / "SYS.CFG").string()).find("2 3 " + before + "NEU"),
            std::string::npos);
  // Put back by hand, because TearDown restores only the data folder among the Sys entries.
  search->SetText(before.c_str());
}

// The number of local printers depends on the machine, so only a minimum is asked and the file
// printer is looked up from the end. Its description is compared by its beginning alone. An empty
// network list still counts as success, whereas a null list is refused.
TEST_F(SettingsPagesTest, PrintersAreListedWithNameAndDescription) {
  Kel_LDBO local;
  EXPECT_TRUE(g_Cfg.ListPrinters(PRINTER_ENUM_LOCAL, &local));
  ASSERT_GE(local.Count(), 1);
  // The file printer comes last, after any queue of the printing system.
  auto* last = static_cast<Kel_LDBE*>(local.Peek(local.Count() - 1));
  EXPECT_STREQ(last->Name().Text(), "SERANTO PDF");
  EXPECT_EQ(std::string(last->Text().Text()).rfind("SERANTO PDF,PDF file,", 0), 0u)
      << last->Text().Text();
  Kel_LDBO network;
  EXPECT_TRUE(g_Cfg.ListPrinters(PRINTER_ENUM_NETWORK, &network));
  EXPECT_EQ(network.Count(), 0);
  EXPECT_FALSE(g_Cfg.ListPrinters(PRINTER_ENUM_LOCAL, nullptr));
}

// Code 3 on field 44 or 45 opens the list over the page, the dialog steps answer it, and code 2
// then saves the page. For field 47 the dialog steps are empty, since no list comes up and the
// next wait is the page's again.
TEST_F(SettingsPagesTest, ThePrinterKeyChoosesAPrinterForThePrinterFields) {
  struct Case {
    const char* what;
    std::int16_t field;
    std::vector<Step> dialog;  // in the choice list
    const char* printer1;
    const char* printer2;
  };
  const Case cases[] = {
      {"printer 1 chosen", 44, {Key(VK_F2)}, "SERANTO PDF", "old 2"},
      {"printer 2 chosen", 45, {Key(VK_F2)}, "old 1", "SERANTO PDF"},
      {"the list left", 44, {Key(VK_ESCAPE)}, "old 1", "old 2"},
      {"no printer field", 47, {}, "old 1", "old 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1)->SetText("old 1");
    g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_2)->SetText("old 2");
    std::vector<Step> steps = {SelectField(c.field, Code(3))};
    steps.insert(steps.end(), c.dialog.begin(), c.dialog.end());
    steps.push_back(Code(2));
    EXPECT_TRUE(Run(steps, [] { return g_Cfg.EditSettings(Kel_CFG::kFormFile, 60); }))
        << ::testing::PrintToString(Boxes());
    EXPECT_STREQ(g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1)->Text(), c.printer1);
    EXPECT_STREQ(g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_2)->Text(), c.printer2);
    // Printer 1 is looked for in the file in every row, including those that leave it at "old 1",
    // so a save must write unchanged settings too.
    EXPECT_NE(UsrCfgText().find(std::string("3 4 ") + c.printer1), std::string::npos);
  }
}

// With a print queue beside the file printer: the list starts on the current printer
// (its name in any case), and Down moves to the other one.
TEST_F(SettingsPagesTest, TheChoiceStartsOnTheCurrentPrinter) {
  // The queue gives the list a second entry, AQUEUE, ahead of the file printer. An empty setting
  // starts on the first entry, and "aqueue" with F2 stores the name as listed, in capitals. Down
  // followed by Escape leaves the setting as it was, small letters included.
  CupsServer cups;
  std::string why;
  if (!cups.Start(&why) || !cups.AddFileQueue("AQUEUE")) {
    GTEST_SKIP() << "no CUPS scheduler here, the choice among queues is not tried: " << why;
  }
  struct Case {
    const char* current;
    std::vector<Step> dialog;
    bool chosen;
    const char* printer;
  };
  const Case cases[] = {
      {"seranto pdf", {Key(VK_F2)}, true, "SERANTO PDF"},
      {"aqueue", {Key(VK_F2)}, true, "AQUEUE"},
      {"aqueue", {Key(VK_DOWN), Key(VK_F2)}, true, "SERANTO PDF"},
      {"", {Key(VK_F2)}, true, "AQUEUE"},
      {"aqueue", {Key(VK_DOWN), Key(VK_ESCAPE)}, false, "aqueue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("from '") + c.current + "'");
    g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_2)->SetText(c.current);
    EXPECT_EQ(Run(c.dialog, [] { return g_Cfg.ChoosePrinter(2, nullptr, nullptr); }), c.chosen);
    EXPECT_STREQ(g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_2)->Text(), c.printer);
  }
  // Numbers 1 and 2 stand for the two printer settings. Any wait is out of the question for 3,
  // which is refused, so no script is set up.
  EXPECT_FALSE(g_Cfg.ChoosePrinter(3, nullptr, nullptr));
}

// The settings page and the password page in each language, looked at as PNGs (kept in
// SERANTO_PNG_DIR when set); the page's title comes from the language's own file.
class SettingsPictureTest : public SettingsPagesTest, public ::testing::WithParamInterface<int> {
 protected:
  // The test parameter is the language number; the title checks take 0 as German and 1 as English.
  int Language() const override { return GetParam(); }
};

TEST_P(SettingsPictureTest, SettingsAndPasswordPagesAsShown) {
  SetStored(FastHash("geheim"));
  g_Cfg.Usr().Setting(Kel_CFG_USR::SET_PRINTER_1)->SetText("SERANTO PDF");
  const char* dir = std::getenv("SERANTO_PNG_DIR");
  const std::string base = (dir ? std::string(dir) + "/" : testing::TempDir()) + "settings-";
  const std::string lang = std::to_string(GetParam());
  std::vector<std::string> titles;
  // Builds a step part that takes a picture and notes the window title. The name is copied because
  // the part runs after this call is over, while the titles are shared so that both pages add to
  // one list.
  auto dump = [&](const std::string& name) {
    return [&titles, name] {
      // StepGetMessage doesn't wait for paints, so the page may not be drawn yet when the step
      // starts. Running until idle first gets it onto the picture.
      w32::test::RunUntilIdle();
      titles.push_back(w32::test::WindowText(g_Frame.MainWindow()));
      EXPECT_TRUE(w32::test::DumpWindowPng(g_Frame.MainWindow(), name.c_str()));
    };
  };
  Run({[&, d = dump(base + "page60-" + lang + ".png")] {
        d();
        w32::test::KeyDown(VK_ESCAPE);
      }},
      [] { return g_Cfg.ShowSettingsForm(60); });
  // The password is typed before the picture is taken, so the image shows how a filled field
  // looks. Escape then leaves the page without an answer.
  Run({[&, d = dump(base + "password-" + lang + ".png")] {
        w32::test::TypeText("geheim");
        d();
        w32::test::KeyDown(VK_ESCAPE);
      }},
      [] { return g_Cfg.CheckPassword(); });
  // The printer list over the page, in the window that has the focus.
  Run({[&] {
        w32::test::RunUntilIdle();
        // The focus is in a control of the list, so the parents are followed up to the top-level
        // window, which is the one to picture.
        HWND top = GetFocus();
        while (top != nullptr && GetParent(top) != nullptr) {
          top = GetParent(top);
        }
        EXPECT_TRUE(w32::test::DumpWindowPng(top, (base + "printers-" + lang + ".png").c_str()));
        w32::test::KeyDown(VK_ESCAPE);
      }},
      [] { return g_Cfg.ChoosePrinter(1, nullptr, nullptr); });
  // Only the two pages go through `dump`; the printer list is pictured directly and adds no title.
  // The count is asserted because both entries are indexed below.
  ASSERT_EQ(titles.size(), 2u);
  const bool german = GetParam() == 0;
  EXPECT_NE(titles[0].find(german ? "Drucker und Zugang" : "Printers and access"),
            std::string::npos)
      << titles[0];
  EXPECT_NE(titles[1].find(german ? "Zugangskennwort" : "Access password"), std::string::npos)
      << titles[1];
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsPictureTest, ::testing::Values(0, 1));

}  // namespace
