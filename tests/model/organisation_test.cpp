// The organisation's lists driven through scripted pages: plan lines both ways, the edit that
// keeps or discards and says when it could not save, the choices that fill the current user
// and article, a new plan from the loaded program, the plan fields' commands and the typed
// text the entry lines refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Kel_BLC.h"
#include "base/Kel_Codes.h"
#include "base/recording_message_sink.h"
#include "base/temp_folder.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"
#include "model/Kel_ORGA.h"
#include "model/block_text.h"
#include "model/install_cfg.h"
#include "model/list_ui_fake.h"

namespace {

// Eight lines stand before the first entry. The tests expect them back unchanged after a save and
// use their length to find where the entries begin.
const std::string kHeader = "H1\r\nH2\r\nH3\r\nH4\r\nH5\r\nH6\r\nH7\r\nH8\r\n";
// The second field is the kind, the third the number and the fourth the name. Both entries start
// with kind 0, so a change made by Choose can be seen.
const std::string kUsers = kHeader + "111;0;1;Anna;Lab;;;;;\r\n111;0;2;Bert;Line 2;;;;;\r\n";
const std::string kPlans =
    kHeader + "112;0;1;P1;First;48;0;DEMO;;;;;;;;\r\n" + "112;0;2;P2;Second;48;0;OTHER;;;;;;;;\r\n";

// The test data as the organisation sees it: a program name, its titles, loads recorded.
class FakeProgram : public Kel_ORGA_PROGRAM {
 public:
  // The fake puts itself in place of the current program and gives the former one back on
  // destruction, so it must live as long as the organisation under test uses it.
  FakeProgram() { m_previous = Kel_SetOrgaProgram(this); }
  ~FakeProgram() override { Kel_SetOrgaProgram(m_previous); }
  bool ProgramName(Kel_BLC* name) override { return name->SetText(current.c_str()); }
  // Nothing is loaded. The name is recorded, so that a test can tell a plan that was merely chosen
  // from one whose program was loaded.
  bool LoadProgram(Kel_BLC* name) override {
    loaded.push_back(Str(*name));
    return true;
  }
  // Empty texts are reported as a success too, so falling back to the program name is left to the
  // code that makes the new plan.
  bool ProgramTexts(Kel_BLC* t, Kel_BLC* h) override {
    t->SetText(title.c_str());
    h->SetText(header.c_str());
    return true;
  }
  bool ChooseProgramFile(Kel_WP_CL*) override {
    calls.push_back("program");
    return true;
  }
  // False is returned on purpose of contrast with ChooseProgramFile: the field command is expected
  // to count as handled with either result.
  bool EditPlanData(Kel_WP_CL*) override {
    calls.push_back("hardware");
    return false;
  }
  std::string current = "DEMO";
  std::string title;
  std::string header;
  std::vector<std::string> loaded;
  std::vector<std::string> calls;

 private:
  Kel_ORGA_PROGRAM* m_previous = nullptr;
};

class Organisation : public ::testing::Test {
 protected:
  // Both lists are pointed at files in the temporary folder before a test starts, but the files
  // themselves are not made. Each test writes those it needs, and a missing one is a case of its
  // own.
  void SetUp() override {
    m_orga.Users().File().SetPath(m_tmp.Win("USR.DB3").c_str());
    m_orga.Articles().File().SetPath(m_tmp.Win("PLAN.DB1").c_str());
  }
  void Write(const char* name, const std::string& bytes) {
    TempFolder::WriteBytes(m_tmp / name, bytes);
  }
  std::string Read(const char* name) const { return TempFolder::ReadBytes(m_tmp / name); }

  // The order of these members matters. The organisation is built last and destroyed first, so the
  // message sink, the list windows and the program are in place for its whole life and the folder
  // goes after it.
  TempFolder m_tmp;
  RecordingMessageSink m_sink{6};
  FakeListUI m_ui;
  FakeProgram m_program;
  Kel_ORGA m_orga;
};

// In the line the third text comes before the second: PRG;B;A;H gives A as second and B as third
// text. The short line is written back with its full set of separators and with 48, the value an
// entry has after clearing.
TEST(PlanEntry, LinesBothWays) {
  struct Case {
    const char* line;
    const char* back;  // null: the line itself
    std::int32_t first;
    const char* program;
    const char* second;
    const char* third;
    const char* hardware;
  } cases[] = {
      {"112;1;3;P1;T;48;0;PRG;B;A;H;;;;;", nullptr, 48, "PRG", "A", "B", "H"},
      {"112;0;1;N;;-7;0;;;;;;;;;", nullptr, -7, "", "", "", ""},
      // Fields that are missing keep the cleared values.
      {"112;0;4;Short", "112;0;4;Short;;48;0;;;;;;;;;", 48, "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Kel_LDBE_ATL e;
    Kel_BLC_STR line(c.line);
    ASSERT_TRUE(e.ParseLine(&line));
    EXPECT_EQ(e.FirstValue(), c.first);
    EXPECT_EQ(Str(e.Program()), c.program);
    EXPECT_EQ(Str(e.SecondText()), c.second);
    EXPECT_EQ(Str(e.ThirdText()), c.third);
    EXPECT_EQ(Str(e.Hardware()), c.hardware);
    Kel_BLC_STR out;
    ASSERT_TRUE(e.WriteLine(&out));
    EXPECT_EQ(Str(out), c.back != nullptr ? c.back : c.line);
    // The copy is checked through its written line, which covers the texts and numbers of the
    // entry in one comparison.
    Kel_LDBE_ATL copy;
    ASSERT_TRUE(copy.CopyFrom(&e));
    Kel_BLC_STR again;
    copy.WriteLine(&again);
    EXPECT_EQ(Str(again), Str(out));
  }
  // A separator in any text of the line would shift the fields after it.
  Kel_LDBE_ATL bad;
  bad.Clear();
  bad.Hardware().SetText("a;b");
  Kel_BLC_STR out;
  EXPECT_FALSE(bad.WriteLine(&out));
}

TEST(PlanEntry, FieldsTakeNoSeparatorOrLineBreak) {
  Kel_LDBE_ATL e;
  struct Typed {
    const char* text;
    bool taken;
  } typed[] = {{"Plan 7", true}, {"a;b", false}, {"a\rb", false}, {"a\nb", false}, {"", true}};
  // The same rule must hold for each of these text fields, since the entry is stored as one line
  // split at semicolons. An empty text is allowed.
  for (std::int16_t id : {17, 25, 18, 38, 35, 36, 37, 39}) {
    Kel_BOX0 field;
    ASSERT_TRUE(e.BindBox(&field, id)) << id;
    for (const Typed& t : typed) {
      Kel_BLC_STR text(t.text);
      EXPECT_EQ(field.TakesText(&text), t.taken) << id << " " << t.text;
    }
    // The rule goes with the binding.
    std::int32_t n = 0;
    // Binding the field to a number replaces the text binding, and the semicolon is accepted
    // again. A rule left behind would make a reused field refuse input for no reason.
    field.BindLong(&n);
    Kel_BLC_STR semicolon("a;b");
    EXPECT_TRUE(field.TakesText(&semicolon)) << id;
  }
}

TEST_F(Organisation, EditListKeepsOrDiscardsAndTellsAFailedSave) {
  struct Case {
    const char* what;
    bool file;
    std::vector<std::int16_t> codes;
    int overwrite;  // the answer to the overwrite question
    std::int16_t result;
    bool saved;
    std::vector<int> messages;
  } cases[] = {
      {"missing file: nothing shown", false, {}, 6, 0, false, {62}},
      {"F5 duplicates, F2 keeps", true, {5, 2}, 6, 2, true, {64}},
      {"F5 duplicates, Esc discards", true, {5, KEY_EXIT}, 6, KEY_EXIT, false, {}},
      {"overwrite refused: the failure is shown", true, {5, 2}, 7, 2, false, {64, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case may have saved a changed file, so each one starts from no file or from the
    // original users.
    std::filesystem::remove(m_tmp / "USR.DB3");
    if (c.file) {
      Write("USR.DB3", kUsers);
    }
    m_sink.Reset(c.overwrite);
    m_ui.log.clear();
    m_ui.Script(c.codes);
    // The result is the code that ended the edit, such as 2 or KEY_EXIT, and not whether the file
    // was saved: the refused overwrite also returns 2. With no file the result is 0.
    EXPECT_EQ(m_orga.EditUsers(), c.result);
    if (!c.file) {
      EXPECT_TRUE(m_ui.log.empty());
      continue;
    }
    const std::string bytes = Read("USR.DB3");
    EXPECT_EQ(bytes != kUsers, c.saved);
    if (c.saved) {
      // The copy stands after its original.
      EXPECT_EQ(bytes, kHeader + "111;0;1;Anna;Lab;;;;;\r\n111;0;3;Anna;Lab;;;;;\r\n" +
                           "111;0;2;Bert;Line 2;;;;;\r\n");
    }
    std::vector<int> shown;
    for (int r : m_sink.Records()) {
      // Message 62 is left out on both sides, so the comparison covers the other messages and
      // their order. A refused overwrite gives 64 for the question and then 150 for the failure.
      if (r != 62) {
        shown.push_back(r);
      }
    }
    std::vector<int> want;
    for (int r : c.messages) {
      if (r != 62) {
        want.push_back(r);
      }
    }
    EXPECT_EQ(shown, want);
  }
}

TEST_F(Organisation, ChoicesFillTheCurrentUserAndArticle) {
  Write("USR.DB3", kUsers);
  Write("PLAN.DB1", kPlans);
  // Left without a choice: nothing changes.
  m_ui.Script({KEY_EXIT});
  EXPECT_FALSE(m_orga.ChooseUser());
  EXPECT_EQ(Str(m_orga.CurrentUser().Name()), "");

  // Code 40 moves the selection one down in the fake windows, from Anna to Bert, and F2 accepts
  // it.
  m_ui.Script({40, KEY_F2});
  ASSERT_TRUE(m_orga.ChooseUser());
  EXPECT_EQ(Str(m_orga.CurrentUser().Name()), "Bert");
  EXPECT_EQ(m_orga.CurrentUser().GetNumber(), 2);
  // The next choice starts on the entry chosen last.
  m_ui.Script({KEY_F2});
  ASSERT_TRUE(m_orga.ChooseUser());
  EXPECT_EQ(Str(m_orga.CurrentUser().Name()), "Bert");

  // The article list has its own selection, so F2 alone takes its first plan, whatever was chosen
  // among the users.
  m_ui.Script({KEY_F2});
  ASSERT_TRUE(m_orga.TakeChosenArticle());
  EXPECT_EQ(Str(m_orga.Articles().ChosenArticle().Name()), "P1");
  EXPECT_EQ(Str(m_orga.CurrentArticle().Name()), "P1");
  // Taking an article sets the current one but loads no program. That is left to
  // ChooseAndLoadProgram.
  EXPECT_TRUE(m_program.loaded.empty());

  m_ui.Script({KEY_EXIT});
  EXPECT_FALSE(m_orga.ChooseAndLoadProgram());
  EXPECT_TRUE(m_program.loaded.empty());
  // A double click accepts as F2 does. The second plan names OTHER as its program, and that name,
  // not the plan's own P2, goes to the loader.
  m_ui.Script({40, KEY_DOUBLE_CLICK});
  ASSERT_TRUE(m_orga.ChooseAndLoadProgram());
  EXPECT_EQ(m_program.loaded, std::vector<std::string>{"OTHER"});
  EXPECT_EQ(Str(m_orga.CurrentArticle().Program()), "OTHER");
  // Choosing articles has left the plan file as it was.
  EXPECT_EQ(Read("PLAN.DB1"), kPlans);
}

TEST_F(Organisation, ChooseWithAKindSavesItAndAMissingOrEmptyFileGivesNoChoice) {
  // The file is missing here, so the choice fails before any page is opened.
  EXPECT_FALSE(m_orga.Users().Choose(3));
  EXPECT_TRUE(m_ui.log.empty());

  // The blank entry an empty list is shown with is no user, and is not written.
  Write("USR.DB3", kHeader);
  m_ui.Script({KEY_F2});
  EXPECT_FALSE(m_orga.Users().Choose(3));
  EXPECT_EQ(Read("USR.DB3"), kHeader);

  Write("USR.DB3", kUsers);
  m_ui.Script({40, KEY_F2});
  ASSERT_TRUE(m_orga.Users().Choose(3));
  // The kind 3 is saved in the second field of the chosen user. Anna keeps 0.
  EXPECT_EQ(Read("USR.DB3"), kHeader + "111;0;1;Anna;Lab;;;;;\r\n111;3;2;Bert;Line 2;;;;;\r\n");
}

// The cases build on each other: Carl is not found, and Bert from the case before stays the
// current user. Names match whatever their case.
TEST_F(Organisation, LoginByName) {
  Write("USR.DB3", kUsers);
  struct Case {
    const char* name;
    std::int16_t status;
    const char* current;
  } cases[] = {{"bert", ST_OK, "Bert"}, {"Carl", ST_NOT_FOUND, "Bert"}, {"ANNA", ST_OK, "Anna"}};
  for (const Case& c : cases) {
    Kel_BLC_STR name(c.name);
    EXPECT_EQ(m_orga.Login(&name), c.status) << c.name;
    EXPECT_EQ(m_orga.LoginStatus(), c.status);
    EXPECT_EQ(Str(m_orga.CurrentUser().Name()), c.current) << c.name;
  }
  std::filesystem::remove(m_tmp / "USR.DB3");
  Kel_BLC_STR name("Anna");
  // The users were read a moment ago, but the login reports that there is no data once the file is
  // gone, so it does not answer from the entries still in memory.
  EXPECT_EQ(m_orga.Login(&name), ST_NO_DATA);
}

// With no title and header the program name DEMO stands in for both name and text. Otherwise the
// title becomes the name and the header the text. The new plan gets number 3, after the two that
// are there.
TEST_F(Organisation, NewPlanEntryFromTheLoadedProgram) {
  struct Case {
    const char* title;
    const char* header;
    const char* line;
  } cases[] = {
      {"", "", "112;0;3;DEMO;DEMO;48;0;DEMO;;;;;;;;"},
      {"Power module", "Two nests", "112;0;3;Power module;Two nests;48;0;DEMO;;;;;;;;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The round before has saved a third plan, so the file is put back to two. Otherwise the new
    // number would be 4.
    Write("PLAN.DB1", kPlans);
    m_program.title = c.title;
    m_program.header = c.header;
    m_ui.Script({KEY_F2});
    ASSERT_TRUE(m_orga.Articles().NewPlanEntry());
    const std::string bytes = Read("PLAN.DB1");
    // The new plan is looked for directly behind the header, so it has to be written ahead of the
    // existing ones.
    EXPECT_EQ(bytes.substr(kHeader.size(), std::string(c.line).size()), c.line);
    // The file grows by one line and its two line-end characters, which shows that nothing else
    // was added or lost.
    EXPECT_EQ(bytes.size(), kPlans.size() + std::string(c.line).size() + 2);
  }
  // Left with Esc, the new plan is not written.
  Write("PLAN.DB1", kPlans);
  m_ui.Script({KEY_EXIT});
  // The call returns true even though Esc discards the plan, so the result does not say that
  // anything was written. It is false when the plan file is missing.
  ASSERT_TRUE(m_orga.Articles().NewPlanEntry());
  EXPECT_EQ(Read("PLAN.DB1"), kPlans);
  std::filesystem::remove(m_tmp / "PLAN.DB1");
  EXPECT_FALSE(m_orga.Articles().NewPlanEntry());
}

TEST_F(Organisation, PlanFilesSurviveLoadAndSaveAndAreNeverWrittenInPart) {
  Write("PLAN.DB1", kPlans);
  Kel_LDBO_ATL& plans = m_orga.Articles();
  // Repeating the round trip would bring out a small change that adds up, such as a separator or a
  // blank line gained at each save.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(plans.Load());
    ASSERT_EQ(plans.Count(), 2);
    ASSERT_TRUE(plans.Save());
  }
  EXPECT_EQ(Read("PLAN.DB1"), kPlans);
  // A separator in the last plan's hardware data: nothing is written, and the user is told.
  auto* last = dynamic_cast<Kel_LDBE_ATL*>(plans.At(1));
  ASSERT_NE(last, nullptr);
  // The bad text is in the last plan, so the first one could already have been written when the
  // save fails. The file must still hold both old plans.
  last->Hardware().SetText("CAL;MV");
  m_sink.Reset(6);
  EXPECT_FALSE(plans.Save());
  EXPECT_EQ(m_sink.Records(), std::vector<int>{73});
  EXPECT_EQ(Read("PLAN.DB1"), kPlans);
}

// The operations share one signature, so the table can name them and the loop calls them through a
// member pointer.
TEST_F(Organisation, ListFileOperations) {
  using Op = bool (Kel_LDBO_ATL::*)();
  struct Case {
    const char* what;
    Op op;
    int answer;  // to the question the file layer asks
    bool result;
    const char* listFile;  // the list's file name afterwards
    const char* other;     // OTHER.DB1 afterwards: "plan", "other", "empty" or "gone"
  } cases[] = {
      {"choose another list file", &Kel_LDBO_ATL::ChooseListFile, 6, true, "OTHER", "other"},
      {"save as another file", &Kel_LDBO_ATL::SaveListAs, 6, true, "OTHER", "plan"},
      {"save as refused", &Kel_LDBO_ATL::SaveListAs, 7, false, "PLAN", "other"},
      {"new list file", &Kel_LDBO_ATL::NewListFile, 6, true, "OTHER", "empty"},
      {"new list file refused", &Kel_LDBO_ATL::NewListFile, 7, false, "PLAN", "other"},
      {"delete a list file", &Kel_LDBO_ATL::DeleteListFile, 6, true, "PLAN", "gone"},
      {"delete refused", &Kel_LDBO_ATL::DeleteListFile, 7, false, "PLAN", "other"},
  };
  const std::string other = kHeader + "112;0;9;O;Other;48;0;X;;;;;;;;\r\n";
  // F2 has to count as an exit code for the page, and the main pane has to follow the arrow codes.
  // Without these two settings, code 40 would not move the selection to OTHER.
  m_ui.labelled = {KEY_F2};
  m_ui.panesMove = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Some operations overwrite or delete OTHER.DB1, so both files are written anew for each case.
    Write("PLAN.DB1", kPlans);
    Write("OTHER.DB1", other);
    Kel_LDBO_ATL& plans = m_orga.Articles();
    // A case that succeeds may leave the list on OTHER, so it is set back to PLAN before the next
    // one.
    plans.File().SetPath(m_tmp.Win("PLAN.DB1").c_str());
    m_sink.Reset(c.answer);
    // Listed PLAN, OTHER; the cursor starts on PLAN.
    m_ui.Script({40, KEY_F2});
    EXPECT_EQ((plans.*c.op)(), c.result);
    EXPECT_EQ(Str(plans.File().Name()), c.listFile);
    // PLAN.DB1 must come through each operation unchanged, including those that switch away from
    // it.
    EXPECT_EQ(Read("PLAN.DB1"), kPlans);
    const bool there = std::filesystem::exists(m_tmp / "OTHER.DB1");
    const std::string now = there ? Read("OTHER.DB1") : "";
    const std::string want = std::string(c.other);
    EXPECT_EQ(!there, want == "gone");
    if (there) {
      // After a save the other file equals the plans, and a new list file has no bytes at all, not
      // even the header. In the remaining cases it keeps its own content.
      EXPECT_EQ(now, want == "plan" ? kPlans : want == "empty" ? "" : other);
    }
  }
  // A folder that is not there: nothing is chosen, and nothing made.
  m_orga.Articles().File().SetPath(m_tmp.Win("MISSING\\PLAN.DB1").c_str());
  m_ui.Script({KEY_F2});
  EXPECT_FALSE(m_orga.Articles().NewListFile());
  EXPECT_FALSE(std::filesystem::exists(m_tmp / "MISSING"));
}

TEST_F(Organisation, PlanFieldCommands) {
  struct Case {
    std::int16_t fieldId;
    std::int16_t code;
    std::int16_t status;
    std::int16_t codeAfter;
    const char* action;  // what happened: "popup", "program", "hardware" or ""
  } cases[] = {
      {11, 20, ST_OK, 4, "popup"},      {14, 84, ST_OK, 4, "popup"},
      {11, 3, ST_NOT_HANDLED, 3, ""},   {35, 3, ST_OK, 3, "program"},
      {35, 114, ST_OK, 114, "program"}, {35, 4, ST_NOT_HANDLED, 4, ""},
      {37, 22, ST_OK, 22, "hardware"},  {37, 5, ST_NOT_HANDLED, 5, ""},
  };
  Kel_LDBO_ATL& plans = m_orga.Articles();
  plans.AppendNew();
  plans.Select(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fieldId) + " " + std::to_string(c.code));
    Kel_MSK form;
    // The fake remembers which form belongs to the pane, and that is how the command finds the
    // selected field. Making the pane also writes to the log, so the log is cleared further down,
    // before the command runs.
    Kel_WP_CL* pane = m_ui.MakePane(&plans, Kel_ELO_PANE::kDetail, &form);
    Kel_BOX* box = form.AppendBox();
    box->SetFieldId(c.fieldId);
    form.Select(0);
    m_ui.log.clear();
    m_program.calls.clear();
    std::int16_t code = c.code;
    // The code goes in by reference and may be replaced: 20 on field 11 opens the pop-up and comes
    // back as 4, while 3 on field 35 stays 3. A command that is not handled must leave it alone.
    EXPECT_EQ(plans.OnFieldCommand(code, pane), c.status);
    EXPECT_EQ(code, c.codeAfter);
    std::string action;
    for (const std::string& line : m_ui.log) {
      if (line.rfind("popup DbArtLi.TXF 100/", 0) == 0) {
        action = "popup";
      }
    }
    if (!m_program.calls.empty()) {
      action = m_program.calls.front();
    }
    EXPECT_EQ(action, c.action);
    // The form lives only for this round, so the fake must forget the pane before its pointer to
    // the form goes stale.
    m_ui.DropPane(pane);
  }
  std::int16_t code = 3;
  // Without a pane there is no form and no selected field, so the command is left unhandled.
  EXPECT_EQ(plans.OnFieldCommand(code, nullptr), ST_NOT_HANDLED);
}

}  // namespace

namespace {

TEST(OrganisationInstallation, InitNamesTheListsInTheOrganisationFolder) {
  ASSERT_TRUE(StartOnInstallation(1));
  char before[1265];
  GetCurrentDirectoryA(sizeof before, before);
  std::string root = SERANTO_INSTALL_DIR;
  // The path is given with forward slashes and is turned into the Windows form before use.
  std::replace(root.begin(), root.end(), '/', '\\');
  SetCurrentDirectoryA(root.c_str());
  Kel_ORGA orga;
  EXPECT_TRUE(orga.Init(false));
  EXPECT_TRUE(orga.Users().Load());
  EXPECT_TRUE(orga.Articles().Load());
  // The working folder belongs to the whole process. It is restored before the first ASSERT that
  // follows the change, because a failed ASSERT leaves the test at once and later tests would run
  // in the wrong folder. The steps in between use EXPECT, which carries on.
  SetCurrentDirectoryA(before);
  ASSERT_EQ(orga.Users().Count(), 3);
  ASSERT_EQ(orga.Articles().Count(), 2);
  auto* plan = dynamic_cast<Kel_LDBE_ATL*>(orga.Articles().At(1));
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(Str(plan->Program()), "DEMO2");
  EXPECT_EQ(Str(plan->SecondText()), "Lot B");
  // The file name is given without its extension, which is asked for separately.
  EXPECT_EQ(Str(orga.Articles().File().Name()), "PLAN");
  EXPECT_EQ(Str(orga.Users().File().Extension()), "DB3");
}

}  // namespace
