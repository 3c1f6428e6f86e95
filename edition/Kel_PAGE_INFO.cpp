/*
 * Carries out the menu items of three pages: information, configuration and organisation. Each
 * Execute maps an item number to a help page, a form, an editor or a step on one of the global
 * objects, and answers true once it knows the number, however the action itself ended. Text file
 * items pass one file object from the choice through reading to saving, so the chosen file is also
 * the one written. Testing from a plan is a chain in which each step needs what the one before it
 * set up.
 */
#include "edition/Kel_PAGE_INFO.h"

#include <string>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_DC_PRNT.h"
#include "edition/Kel_EDITION.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_FILE_DIR.h"
#include "model/Kel_LDBO_TXT.h"
#include "model/Kel_MSK.h"
#include "model/Kel_ORGA.h"
#include "results/Kel_DAT.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "testprog/Kel_KOPF_FORM.h"
#include "tester/Kel_TST_Z81.h"

namespace {

constexpr const char* kVersionLine = " SERANTO Version 1.0  2026-12-19  Z81";
constexpr const char* kSecondLine = " Test station quality information system";
constexpr const char* kTextFileStart = "TXT\\DE\\*.T*";

bool SavesText(std::int16_t code) {
  // Two codes count as saving: F2 and the same code plus 50. Any other end of the editor leaves
  // the file on disk as it is.
  return code == KEY_F2 || code == KEY_F2 + 50;
}

// A text file of the current language's text folder chosen; false when none was.
bool ChooseTextFile(Kel_FILE_DIR* file, const char* extension) {
  file->Init(FILE_MODE_OVERWRITE, FILE_FLAG_KEEP_EXT);
  file->SetExtension(extension);
  file->SetPath(kTextFileStart);
  g_Cfg.GetTextFolder(file);
  // The choice is kept in the caller's file object, which the callers later use for SaveBytes.
  return file->ChooseExistingFile(nullptr);
}

// The chosen text file read whole; false when none was chosen or it cannot be loaded.
bool LoadChosenText(Kel_FILE_DIR* file, const char* extension, Kel_BLC_ASC* text) {
  return ChooseTextFile(file, extension) && file->ReadWhole(text, 0, 0, true);
}

// The kind of a form line of the older kinds (26, 27, 28), else 0: its first number, of at
// most four characters.
int OlderFormKind(const std::string& line) {
  // Only blanks are skipped, so a line starting with a tab or a letter has no digits at i and
  // gives 0. For "  27 5" i is 2, end is 4 and the kind is 27; "260" is read as 260 and gives 0.
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) {
    return 0;
  }
  const std::size_t end = line.find_first_not_of("0123456789", i);
  const std::size_t n = (end == std::string::npos ? line.size() : end) - i;
  // The limit of four digits also keeps std::stoi within the range of int. "0027" still counts as
  // 27, "00027" does not.
  if (n == 0 || n > 4) {
    return 0;
  }
  const int kind = std::stoi(line.substr(i, n));
  return (kind >= 26 && kind <= 28) ? kind : 0;
}

bool ResolvedText(const Kel_BLC_STR* text) {
  // Null and empty texts count as not resolved, so a label or unit can be passed in without a
  // check.
  return text != nullptr && text->Length() > 0 && text->Data()[0] == '#';
}

// The line read as a form field and written in the current form-line format; the line as it
// stands when that would change its texts or cannot be written.
std::string RewriteFormLine(const std::string& line) {
  Kel_BLC_STR block(line.c_str());
  Kel_MSK form;
  if (!form.ParseFormLine(&block) || form.Count() == 0) {
    return line;
  }
  // The cast gives null when the last field is not a Kel_BOX; the test below then keeps the line.
  auto* box = dynamic_cast<Kel_BOX*>(form.Peek(form.Count() - 1));
  // A text that names the text table would come back as the table's text.
  if (box == nullptr || ResolvedText(box->Format().label) || ResolvedText(box->Format().unit) ||
      line.find(";#") != std::string::npos || line.find(" #") != std::string::npos) {
    // The raw line is searched as well as the parsed label and unit, so a '#' after a semicolon or
    // a blank anywhere in the line also keeps it unchanged.
    return line;
  }
  Kel_BLC_STR out;
  if (!box->WriteFormatLine(&out) || out.Text() == nullptr) {
    return line;
  }
  return std::string(out.Text(), static_cast<std::size_t>(out.Length()));
}

}  // namespace

// Information page.

bool Kel_UVT_INFO::Execute(std::int16_t item) {
  BeginItem(item);
  switch (item) {
    case 2:
    case 11:
      SetHelpStr("SERANTO.HTM", "DOKU");
      g_Doku.ClearList(1);
      if (Run("Kel_UVT_INFO::WriteAboutDocument", [] { return WriteAboutDocument(); })) {
        Do("Kel_FRM::RunDocumentPage", [] { g_Frame.RunDocumentPage(); });
      }
      return true;
    case 15:
      SetHelpStr("SERANTO.HTM", "PASSWORD");
      // A refused password still answers true, because the item was handled; only the theme menu
      // stays closed.
      if (!Run("Kel_CFG::CheckPassword", [] { return g_Cfg.CheckPassword(); })) {
        return true;
      }
      // From here the item counts as 12, so whatever reads m_lastCommand later sees the theme menu
      // and not the password item.
      m_lastCommand = 12;
      [[fallthrough]];
    case 12:
      SetHelpStr("SERANTO.HTM", "THEME");
      Do("Kel_FRM::ChooseThemeMenu", [] { g_Frame.ChooseThemeMenu(); });
      return true;
    case 13:
    case 20:
      g_App.ShowHelp("MANUAL.HTM", "START");
      return true;
    case 14:
      g_App.ShowHelp("ARBAN.HTM", "START");
      return true;
    case 21:
      g_App.ShowHelp("PROG.HTM", "START");
      return true;
    case 22:
      g_App.ShowHelp("TEST.HTM", "START");
      return true;
    case 30:
      g_App.ShowHelp("SERANTO.HTM", "START");
      return true;
    case 31:
      g_App.ShowHelp("SERANTO.HTM", "CHECKLIST");
      return true;
    case 50:
      Run("Kel_UVT_INFO::EditTextFile", [] { return EditTextFile("T*"); });
      return true;
    case 55:
      Run("Kel_UVT_INFO::RewriteTextFiles", [] { return RewriteTextFiles("T*"); });
      return true;
    default:
      return false;
  }
}

bool Kel_UVT_INFO::WriteAboutDocument() {
  Kel_BLC_STR title(128);
  g_Cfg.GetText(Kel_CFG::kTextFile, kTitleLine, &title);
  title.Trim();
  // The pointer may lead into title, so title must stay alive and unchanged until the last use of
  // text below.
  const char* text = title.Text() ? title.Text() : "";
  g_Doku.HeaderText().SetText(text);
  g_Doku.AddHeaderBlock(text);
  g_Doku.AddUnderline(0);
  Kel_MSK form;
  // Without the form the document still gets its title and version lines, and the result is still
  // true.
  if (form.Load(Kel_CFG::kTextFile, kAboutForm)) {
    for (std::int32_t i = 0; i < form.Count(); ++i) {
      // Fields the configuration does not know belong to the test data.
      auto* box = dynamic_cast<Kel_BOX0*>(form.Peek(i));
      // The configuration is asked first with base 100, and only a refused field goes to the test
      // data with base 200. The order decides who gets a field that both would accept.
      if (!g_Cfg.BindSettingField(box, kSettingBase)) {
        g_Dat.BindField(box, kTestDataBase);
      }
    }
    // Appended after the loop, when the fields have been bound to their values.
    g_Doku.AppendForm(&form);
  }
  g_Doku.SkipListLines(1);
  g_Doku.AddSeparator(0, '=');
  g_Doku.AddLineAt(kVersionLine, 1);
  g_Doku.AddLineAt(kSecondLine, 1);
  g_Doku.AddSeparator(0, '=');
  return true;
}

bool Kel_UVT_INFO::EditTextFile(const char* extension) {
  Kel_FILE_DIR file;
  Kel_BLC_ASC text;
  if (!LoadChosenText(&file, extension, &text)) {
    return false;
  }
  // Leaving the editor without saving is a normal end and gives true; false is left for no choice,
  // a failed load or a failed write.
  if (!SavesText(g_Frame.RunTextEditorPage(&text))) {
    return true;
  }
  return file.SaveBytes(text.Data(), static_cast<DWORD>(text.Length()));
}

std::string Kel_UVT_INFO::RewriteFormLines(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // Taken before end is moved to the text's size, because it must point behind the '\n' when
    // there is one. In "abc\r\n26 x" the first round has end 4, next 5 and body 3; the second has
    // no '\n', so end, next and body are all 9.
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) {
      end = text.size();
    }
    std::size_t body = end;
    // The test against start keeps the look back inside this line; for an empty first line body -
    // 1 would wrap around.
    if (body > start && text[body - 1] == '\r') {
      --body;
    }
    const std::string line = text.substr(start, body - start);
    out += OlderFormKind(line) != 0 ? RewriteFormLine(line) : line;
    // The line end is copied as it stood, so mixed line ends survive and a last line without one
    // gains none.
    out += text.substr(body, next - body);
    start = next;
  }
  return out;
}

bool Kel_UVT_INFO::RewriteTextFiles(const char* extension) {
  Kel_FILE_DIR file;
  Kel_BLC_ASC text;
  // A file that cannot be loaded is left alone.
  if (!LoadChosenText(&file, extension, &text)) {
    return false;
  }
  // Built with an explicit length, so zero bytes in the file do not cut the text short.
  const std::string before(reinterpret_cast<const char*>(text.Data()),
                           static_cast<std::size_t>(text.Length()));
  const std::string after = RewriteFormLines(before);
  // When no line changed, the file is not written at all and the result is true.
  if (after == before) {
    return true;
  }
  return file.SaveBytes(reinterpret_cast<const BYTE*>(after.data()),
                        static_cast<DWORD>(after.size()));
}

// Configuration page.

void Kel_UVT_CFG::SetDefaultHelp() {
  m_helpFile = "SETUP.HTM";
  m_helpTopic = "START";
}

void Kel_UVT_CFG::LanguageForm(std::int16_t form) {
  SetHelpStr("SETUP.HTM", "LANGU");
  // If the form does not succeed, nothing is saved or reloaded. Otherwise the setting is saved
  // first, and the theme menu and text table are loaded again so that they do not keep what they
  // held before the change.
  if (!Run("Kel_CFG::ShowSettingsForm", [form] { return g_Cfg.ShowSettingsForm(form); })) {
    return;
  }
  Do("Kel_CFG_USR::SaveUsrCfg", [] { g_Cfg.Usr().SaveUsrCfg(); });
  Do("Kel_FRM::ReloadThemeMenu", [] { g_Frame.ReloadThemeMenu(); });
  Do("Kel_LDBO_TXT::LoadDefault", [] { g_TextTable.LoadDefault(); });
}

bool Kel_UVT_CFG::Execute(std::int16_t item) {
  BeginItem(item);
  switch (item) {
    case 25:
      Do("Kel_CFG::ChoosePrinter", [] { g_Cfg.ChoosePrinter(1, nullptr, nullptr); });
      Do("Kel_DOKU::Setup", [] { g_Doku.Setup(1); });
      return true;
    case 28:
      LanguageForm(10);
      return true;
    case 29:
      LanguageForm(30);
      return true;
    case 31:
      Do("Kel_FRM::ReloadTopics", [] { g_Frame.ReloadTopics(); });
      return true;
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 47:
    case 48:
    case 49: {
      // Items map to form numbers in steps of 50: 40 gives 10, 41 gives 60 and 49 gives 460. Item
      // 46 would be 310 but has its own case.
      const auto form = static_cast<std::int16_t>((item - 40) * 50 + 10);
      Do("Kel_CFG::EditSettings", [form] { g_Cfg.EditSettings(kFormFile, form); });
      if (item == 41) {
        Do("Kel_DC_PRNT::SelectPrinter", [] { g_Doku.Printer().SelectPrinter(1); });
      }
      return true;
    }
    case 46:
      // Loaded first, so the form works on the result of the load and not on values left in
      // memory.
      Do("Kel_CFG_SYS::LoadSysCfg", [] { g_Cfg.Sys().LoadSysCfg(); });
      Do("Kel_CFG_SYS::EditSysSettings", [] { g_Cfg.Sys().EditSysSettings(); });
      return true;
    default:
      return false;
  }
}

// Organisation page.

void Kel_UVT_ORGA::SetDefaultHelp() {
  m_helpFile = "F1.HTM";
  m_helpTopic = "PLAN";
}

bool Kel_UVT_ORGA::Execute(std::int16_t item) {
  BeginItem(item);
  Kel_LDBO_ATL& articles = g_Orga.Articles();
  switch (item) {
    case 8:
      Run("Kel_LDBO_ATL::Load", [&articles] { return articles.Load(); });
      // The form works on the header that belongs to the list, hence the load before it and the
      // save after it.
      Do("Kel_KOPF::ShowForm",
         [&articles] { Kel_KOPF_FORM(articles.Header()).ShowForm("PROG.TXF", kHeaderPage); });
      Run("Kel_LDBO_ATL::Save", [&articles] { return articles.Save(); });
      return true;
    case 11:
      g_App.ShowHelp("PLAN.HTM", "START");
      return true;
    case 22:
      Run("Kel_LDBO_ATL::Load", [&articles] { return articles.Load(); });
      g_Doku.ClearList(1);
      g_Doku.AddSeparator(0, '*');
      Do("Kel_FRM::RunDocumentPage", [] { g_Frame.RunDocumentPage(); });
      return true;
    case 23:
      Run("Kel_LDBO_ATL::ChooseListFile", [&articles] { return articles.ChooseListFile(); });
      return true;
    case 24:
      Run("Kel_LDBO_ATL::CopyListFile", [&articles] { return articles.SaveListAs(); });
      return true;
    case 25:
      Do("Kel_LDBO_ATL::EditList", [] { g_Orga.EditArticles(); });
      return true;
    case 26:
      Run("Kel_LDBO_ATL::NewListFile", [&articles] { return articles.NewListFile(); });
      return true;
    case 27:
      Run("Kel_LDBO_ATL::DeleteListFile", [&articles] { return articles.DeleteListFile(); });
      return true;
    case 33:
      Run("Kel_LDBO_ATL::ChooseEntry", [] { return g_Orga.TakeChosenArticle(); });
      return true;
    case 35:
      Run("Kel_LDBO_ATL::ChooseAndLoadProgram", [] { return g_Orga.ChooseAndLoadProgram(); });
      return true;
    case 36:
      Run("Kel_LDBO_ATL::AddProgramEntry", [&articles] { return articles.NewPlanEntry(); });
      return true;
    case 45:
      Do("Kel_LDBO_USR::EditList", [] { g_Orga.EditUsers(); });
      return true;
    case 58:
      TestFromPlan(articles);
      return true;
    default:
      return false;
  }
}

void Kel_UVT_ORGA::TestFromPlan(Kel_LDBO_ATL& articles) {
  // Each step reports its own failure; the first that fails ends the test.
  if (!Run("Kel_LDBO_ATL::ChooseListFile", [&articles] { return articles.ChooseListFile(); })) {
    return;
  }
  if (!Run("Kel_LDBO_ATL::ChooseEntry", [&articles] {
        // A choice without a scratch entry counts as none, because the copy below needs that
        // entry.
        if (!articles.Choose(0) || articles.Scratch() == nullptr) {
          return false;
        }
        return g_Orga.CurrentArticle().CopyFrom(articles.Scratch());
      })) {
    return;
  }
  if (!Run("Kel_DAT::LoadCurrentProgram", [] {
        Kel_BLC_STR name;
        name.Assign(&g_Orga.CurrentArticle().Program());
        name.ToUpper();
        // An empty name fails the step before the current program name is replaced.
        if (name.Length() == 0) {
          return false;
        }
        // LoadCurrentProgram takes no name, so it has to be set beforehand.
        g_Dat.names.SetProgramName(&name);
        return g_Dat.LoadCurrentProgram();
      })) {
    return;
  }
  // The data name comes before the result file, and both before the test. With results switched
  // on, a failure in either means that no test is started.
  if (g_Tst.TestMode().IsResultFileOn()) {
    if (!Run("Kel_DAF::NextDataName", [] { return g_Dat.names.NextDataName(); })) {
      return;
    }
    if (!Run("Kel_DAT::CreateResultFile", [] { return g_Dat.CreateResultFile(); })) {
      return;
    }
  }
  Do("Kel_TST::StartTestRun", [] { g_Tst.StartTestRun(); });
}

void Kel_UVT_ORGA::WriteDocument() {
  // The last item alone decides whether this page adds its line of stars.
  if (m_lastCommand == 2 || m_lastCommand == 22) {
    g_Doku.Separator(0, '*');
  }
}
