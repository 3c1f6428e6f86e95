// The information, configuration and organisation pages of the main menu.
#ifndef SERANTO_EDITION_KEL_PAGE_INFO_H
#define SERANTO_EDITION_KEL_PAGE_INFO_H

#include <cstdint>
#include <string>

#include "edition/Kel_PAGE.h"

// Help pages, the about document, theme menus and the text files of the current language.
class Kel_LDBO_ATL;

class Kel_UVT_INFO : public Kel_UVT_PAGE {
 public:
  static constexpr std::int16_t kPage = 11;
  static constexpr std::int16_t kTitleLine = 4;
  static constexpr std::int16_t kAboutForm = 160;
  static constexpr std::int16_t kSettingBase = 100;
  static constexpr std::int16_t kTestDataBase = 200;

  bool Execute(std::int16_t item) override;

  // The about document into the report writer's document list; true.
  static bool WriteAboutDocument();
  // A text file of the current language's text folder with the extension, chosen, edited and
  // saved when the editor ends with saving; false when nothing was chosen or loaded.
  static bool EditTextFile(const char* extension);
  // A text file chosen the same way, its form lines of the older kinds 26, 27 and 28 written
  // again as current form lines, every other line unchanged; false when nothing was chosen,
  // read or written.
  static bool RewriteTextFiles(const char* extension);
  // The text with its older form lines rewritten.
  static std::string RewriteFormLines(const std::string& text);
};

// Printers, languages, user and system settings.
class Kel_UVT_CFG : public Kel_UVT_PAGE {
 public:
  static constexpr std::int16_t kPage = 51;
  static constexpr const char* kFormFile = "CFG.TXF";

  bool Execute(std::int16_t item) override;
  void SetDefaultHelp() override;

 private:
  void LanguageForm(std::int16_t form);
};

// The article (test plan) list and the user list.
class Kel_UVT_ORGA : public Kel_UVT_PAGE {
 public:
  static constexpr std::int16_t kPage = 43;
  static constexpr std::int16_t kHeaderPage = 30;

  bool Execute(std::int16_t item) override;
  void SetDefaultHelp() override;
  void WriteDocument() override;

 private:
  // A plan's program loaded and tested in full, with a new result file when results are kept.
  void TestFromPlan(Kel_LDBO_ATL& articles);
};

#endif
