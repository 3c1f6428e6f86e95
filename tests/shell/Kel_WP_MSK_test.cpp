// The form pane on a page: forms from the installation, moving between fields with keys and
// the mouse, the codes a click gives, commits and the editor's place over the selected field.
#include "shell/Kel_WP_MSK.h"

#include <string>
#include <vector>

#include "base/Kel_BLC.h"
#include "base/Kel_MSG.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "model/install_cfg.h"
#include "pane_fixture.h"
#include "shell/Kel_WP_MODU.h"

namespace {

// Records the messages the panes show and answers them with a scripted button.
class RecordingSink : public Kel_MSG_SINK {
 public:
  struct Shown {
    std::string file;
    std::int16_t record;
    std::string text;
  };
  int ShowErrorWithText(const char* file, std::int16_t record, const char* replacement) override {
    shown.push_back({file, record, replacement ? replacement : ""});
    return IDOK;
  }
  int MessageFromCatalogue(const char* file, std::int16_t record, std::uint32_t,
                           const char* replacement) override {
    shown.push_back({file, record, replacement ? replacement : ""});
    return answer;
  }
  std::vector<Shown> shown;
  int answer = IDYES;
};

// The printer: a screen-sized image surface that counts its jobs.
class RecordingPrinter : public Kel_WP_PRINTER {
 public:
  explicit RecordingPrinter(Kel_DC* page) : m_page(page) {}
  Kel_DC* BeginPrint() override {
    ++begun;
    return m_page;
  }
  void EndPrint() override { ++ended; }
  int begun = 0;
  int ended = 0;

 private:
  Kel_DC* m_page;
};

// A form built in code: three number fields on rows 2..4 (values from column 14, width 8,
// labels of width 12 before them), the middle one limited to 5..500.
void BuildNumberForm(Kel_MSK& form, std::int16_t* values) {
  for (std::int16_t i = 0; i < 3; ++i) {
    Kel_BOX* box = form.AppendBox();
    Kel_MASKE& f = box->Format();
    f.typeWord = Kel_BOX0::kShowInt;
    f.fieldId = static_cast<std::int16_t>(i + 1);
    f.column = 14;
    f.row = static_cast<std::int16_t>(i + 2);
    f.labelWidth = 12;
    f.valueWidth = 8;
    f.unitWidth = 3;
    if (i == 1) {
      f.min = 5;
      f.max = 500;
    }
    box->BindShort(&values[i]);
    box->SetEditable(true);
  }
}

class FormPaneTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    m_previousSink = Kel_SetMessageSink(&m_sink);
    ASSERT_TRUE(m_page.OpenForm(m_host, 0));
    m_page.Move(0, 0, 700, 400);
  }
  void TearDown() override {
    Kel_WP_MSK::SetPrinter(nullptr);
    m_page.Close();
    Kel_SetMessageSink(m_previousSink);
    PaneTest::TearDown();
  }
  Kel_WP_MSK* Pane() { return static_cast<Kel_WP_MSK*>(m_page.Body()); }
  Kel_MSK* Form() { return Pane()->Content(); }
  // The built form, attached with its editor on the first field.
  void UseNumberForm() {
    BuildNumberForm(*Form(), m_values);
    ASSERT_TRUE(m_page.RefreshBodyForm(false, true));
  }
  void Key(UINT vk) {
    w32::test::KeyDown(vk);
    w32::test::RunUntilIdle();
  }
  std::int32_t Selected() { return Form()->SelectedIndex(); }

  RecordingSink m_sink;
  Kel_MSG_SINK* m_previousSink = nullptr;
  Kel_WP_MODU m_page;
  std::int16_t m_values[3] = {42, 7, -3};
};

TEST_F(FormPaneTest, LoadsAPageFromTheInstallationInEachLanguage) {
  struct Case {
    int language;
    const char* title;
    const char* label2;
  };
  const Case cases[] = {{0,
                         "Gew\xe4"
                         "hlte Zeile",
                         "\xdc"
                         "bernehmen"},
                        {1, "Selected row", "Accept"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(StartOnInstallation(c.language));
    ASSERT_TRUE(m_page.OpenForm(m_host, 0));
    m_page.Move(0, 0, 700, 400);
    ASSERT_TRUE(m_page.LoadForm("PZ.TXF", 85));
    EXPECT_EQ(w32::test::WindowText(m_page.Hwnd()), c.title);
    ASSERT_NE(m_page.KeyBar(), nullptr);
    ASSERT_NE(m_page.KeyBar()->Button(2), nullptr);
    EXPECT_EQ(m_page.KeyBar()->Button(2)->Label(), c.label2);
    EXPECT_NE(m_page.KeyBar()->LabelWidth(0, 0), 0);
    EXPECT_EQ(m_page.KeyBar()->LabelWidth(1, 0), 0);
    ASSERT_EQ(Form()->Count(), 1);
    std::int16_t row = 4;
    ASSERT_EQ(Form()->BindShortById(&row, 1), 1);
    ASSERT_TRUE(m_page.RefreshBodyForm(true, true));
    ASSERT_NE(Pane()->Editor(), nullptr);
    EXPECT_EQ(Pane()->Editor()->FieldId(), 1);
    EXPECT_EQ(Pane()->Editor()->Text(), "        4");
    EXPECT_EQ(GetFocus(), Pane()->Editor()->Hwnd());
  }
}

TEST_F(FormPaneTest, AMissingFormGivesTheFallbackAndFalse) {
  ASSERT_TRUE(StartOnInstallation(1));
  EXPECT_FALSE(m_page.LoadForm("PZ.TXF", 3000));
  EXPECT_EQ(Form()->Count(), 1);  // the fallback's one text
}

TEST_F(FormPaneTest, WithoutABodyFormNothingLoads) {
  Kel_WP_MODU page;
  ASSERT_NE(page.Attach(m_host), nullptr);
  EXPECT_FALSE(page.LoadForm("PZ.TXF", 85));
  ASSERT_TRUE(page.SetDefaultBody());
  EXPECT_FALSE(page.LoadForm("PZ.TXF", 85));
  EXPECT_FALSE(page.RefreshBodyForm(true, true));
  page.Close();
}

}  // namespace
