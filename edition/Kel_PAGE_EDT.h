// The edition's own page: parts of the loaded program exchanged with other tools through two
// text files (positions with the program texts, and tolerances), a new program built from a
// base program and such files, and the loaded program modified step by step.
#ifndef SERANTO_EDITION_KEL_PAGE_EDT_H
#define SERANTO_EDITION_KEL_PAGE_EDT_H

#include <cstdint>

#include "base/Kel_FILE.h"
#include "base/Kel_KOPF.h"
#include "edition/Kel_PAGE.h"

class Kel_BLC_ASC;
class Kel_DPP;

class Kel_UVT_Z81 : public Kel_UVT_PAGE {
 public:
  static constexpr std::int16_t kPage = 19;
  static constexpr const char* kPositionExtension = "DPO";
  static constexpr const char* kToleranceExtension = "DTO";
  static constexpr const char* kHeaderFile = "CFG.TSY";
  static constexpr std::int16_t kHeaderForm = 10;
  static constexpr const char* kPointFile = "PzMS.TSY";
  static constexpr std::int16_t kPointPage = 200;
  // The program settings pages of the build and of the modification.
  static constexpr std::int16_t kBuildSettingsPage = 8;
  static constexpr std::int16_t kModifySettingsPage = 5;

  bool Execute(std::int16_t item) override;

  bool ChooseDpoFile(bool save);
  bool ChooseDtoFile(bool save);
  // False when the file cannot be loaded; else whether its lines could be routed.
  bool ImportDpo();
  bool ImportDto();
  // False when the text cannot be made; else whether the file was saved.
  bool ExportDpo();
  bool ExportDto();
  // A new program from a chosen base program, position file and tolerance file, saved under
  // a chosen name; false at the first step that fails or is cancelled.
  bool BuildProgram();
  // The loaded program's header, texts, settings and points edited, then saved when a name
  // is chosen.
  void ModifyProgram();

  // The two exchange forms as text: the header block, then for positions the program's text
  // records and the position table, for tolerances the tolerance table, as text lines.
  static bool WritePositionText(const Kel_KOPF& header, Kel_DPP& program, Kel_BLC_ASC* text);
  static bool WriteToleranceText(const Kel_KOPF& header, Kel_DPP& program, Kel_BLC_ASC* text);
  // The text read into the header and the program: positions replace the program's texts and
  // position table, tolerances its tolerance table; references are resolved again. Whether
  // the lines could be routed.
  static bool ReadPositionText(Kel_BLC_ASC* text, Kel_KOPF* header, Kel_DPP* program);
  static bool ReadToleranceText(Kel_BLC_ASC* text, Kel_KOPF* header, Kel_DPP* program);

  Kel_FILE& PositionFile() { return m_positionFile; }
  Kel_FILE& ToleranceFile() { return m_toleranceFile; }
  Kel_KOPF& PositionHeader() { return m_positionHeader; }
  Kel_KOPF& ToleranceHeader() { return m_toleranceHeader; }

 private:
  // Items 3, 4, 23 and 24: a file of the kind chosen, then read, or written after the header
  // was edited.
  void ExchangeItem(bool tolerances, bool save);

  Kel_FILE m_positionFile;
  Kel_FILE m_toleranceFile;
  Kel_KOPF m_positionHeader;
  Kel_KOPF m_toleranceHeader;
};

#endif
