// The demo installation as the model reads it: every form the model names loads in every
// text folder, the text tables give their texts, and the organisation lists load.
#include <gtest/gtest.h>

#include <string>

#include "base/Kel_BLC.h"
#include "base/Kel_CFG.h"
#include "model/Kel_BOX.h"
#include "model/Kel_LDBO.h"
#include "model/Kel_LDBO_TXT.h"
#include "model/Kel_MSK.h"
#include "model/block_text.h"
#include "model/install_cfg.h"

namespace {

// A row such as {"DB.TSY", 60, 4} means that Load("DB.TSY", 60) must leave a form whose Count() is
// 4.
struct FormRecord {
  const char* file;
  std::int16_t n;
  std::int32_t fields;
};

// The counts belong to the demo installation's files and hold for both text languages, so a field
// added to a form there needs its new count here.
const FormRecord kForms[] = {
    {"SYS.TSY", 82, 1},
    {"DB.TSY", 40, 3},
    {"DB.TSY", 60, 4},
    {"EL.TSY", 40, 2},
    {"EL.TSY", 60, 2},
    {"PZ.TXF", 67, 7},
    {"PZ.TXF", 87, 1},
    {"PZ.TXF", 102, 1},
    {"PZ.TXF", 132, 1},
    {"PZ.TXF", 162, 1},
    {"PZ.TXF", 192, 1},
    {"PZ.TXF", 222, 1},
    {"PZ.TXF", 252, 1},
    // The file choice's forms and the organisation lists' masks and pages.
    {"DIR.TSY", 40, 5},
    {"DIR.TSY", 60, 3},
    {"DIR.TSY", 142, 5},
    {"DbArtLi.TSY", 40, 4},
    {"DbArtLi.TSY", 60, 10},
    {"DbArtLi.TXF", 12, 4},
    {"DbArtLi.TXF", 32, 3},
    {"DbArtLi.TXF", 52, 10},
    {"DbArtLi.TXF", 102, 1},
    {"DbArtLi.TXF", 302, 4},
    {"DbUsrLi.TSY", 40, 3},
    {"DbUsrLi.TSY", 60, 4},
    {"DbUsrLi.TXF", 12, 3},
    {"DbUsrLi.TXF", 32, 3},
    {"DbUsrLi.TXF", 52, 4},
};

TEST(InstalledForms, LoadInEveryLanguage) {
  for (int lang = 0; lang < 2; ++lang) {
    ASSERT_TRUE(StartOnInstallation(lang));
    for (const FormRecord& r : kForms) {
      SCOPED_TRACE(testing::Message() << r.file << " " << r.n << " language " << lang);
      // A fresh form for each row keeps the fields of the row before out of the count.
      Kel_MSK form;
      EXPECT_TRUE(form.Load(r.file, r.n));
      EXPECT_EQ(form.Count(), r.fields);
    }
  }
  // The edit menu's entries carry their menu numbers and answer a click on their text.
  Kel_MSK menu;
  ASSERT_TRUE(menu.Load("PZ.TXF", 67));
  for (std::int32_t i = 0; i < menu.Count(); ++i) {
    // Menu numbers start at 100 and rows at 1: the third entry, i = 2, has number 102 and answers
    // at row 3.
    EXPECT_EQ(menu.At(i)->GetNumber(), 100 + i);
    const std::int16_t code = menu.HitTest(10, static_cast<std::int16_t>(i + 1));
    EXPECT_TRUE(code == 81 || code == 94) << code;
    // HitTest gives a code and also moves the selection to the entry it hit.
    EXPECT_EQ(menu.SelectedIndex(), i);
  }
}

TEST(InstalledTexts, TheTablesMergeWithTheReportTextsFirst) {
  struct Case {
    int lang;
    const char* in;
    // The literal for "station" is split after \xFC because a hex escape takes in every hex digit
    // that follows it, and the f would become part of it.
    const char* out;
  } cases[] = {
      {1, "#{UNIT_V}", "Volt"},
      {1, "#{YES}", "Yes"},
      {1, "#{OPERATOR}", "Operator"},
      {1, "#{PASS}", "Pass"},
      {0, "#{PASS}", "Gut"},
      {0, "#B:station",
       "Pr\xFC"
       "fplatz"},
  };
  // The two PASS rows need LoadDefault to drop the entries of the language before: the first text
  // loaded wins a key, so a kept "Pass" would hide "Gut".
  for (const Case& c : cases) {
    ASSERT_TRUE(StartOnInstallation(c.lang));
    EXPECT_TRUE(g_TextTable.LoadDefault());
    Kel_BLC_STR t(c.in);
    g_TextTable.ResolveText(&t);
    EXPECT_EQ(Str(t), c.out) << c.in;
  }
  // The resolver and the table are global; both are emptied so that later tests do not resolve
  // through this installation's texts.
  Kel_BOX0::SetTextResolver(nullptr);
  g_TextTable.Clear();
}

TEST(InstalledLists, OrganisationListsLoad) {
  struct Case {
    const char* path;
    std::int32_t count;
    const char* firstName;
  } cases[] = {
      {"TestData/ORGA/USR.DB3", 3, "ADMIN"},
      {"TestData/ORGA/PLAN.DB1", 2, "DEMO1"},
  };
  for (const Case& c : cases) {
    std::string path = std::string(SERANTO_INSTALL_DIR) + "/" + c.path;
    for (char& ch : path) {
      if (ch == '/') {
        ch = '\\';
      }
    }
    Kel_LDBO list;
    list.File().SetPath(path.c_str());
    ASSERT_TRUE(list.Load()) << c.path;
    ASSERT_EQ(list.Count(), c.count);
    EXPECT_EQ(Str(dynamic_cast<Kel_LDBE*>(list.At(0))->Name()), c.firstName);
    // The last entry's number must equal the count, so for USR.DB3 the third entry has number 3.
    EXPECT_EQ(list.At(c.count - 1)->GetNumber(), c.count);
  }
}

}  // namespace
