// Measuring modules: the default definition of a kind of measuring module, the selector mask
// that picks among the definitions made for it, its module words, and the name of its own
// form and help files.
#ifndef SERANTO_MEASURE_KEL_PZE_ZV_H
#define SERANTO_MEASURE_KEL_PZE_ZV_H

#include <windows.h>

#include <cstdint>

#include "testprog/Kel_ER_PZ.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZO.h"

class Kel_FILE;
class Kel_PZE_ZV;

class Kel_ER_ZV : public Kel_ER_PZ {
 public:
  ~Kel_ER_ZV() override;
  Kel_PZE_ZV* Row() const;
};

class Kel_PZE_ZV : public Kel_PZE {
 public:
  static constexpr std::int16_t kClassId = 11;
  static constexpr std::int16_t kFieldDefault = 21;
  static constexpr std::int16_t kFieldMask = 22;
  static constexpr std::int16_t kFieldWord = 23;
  static constexpr std::int16_t kFieldFileName = 24;
  static constexpr std::int16_t kFieldTag = 25;
  static constexpr std::int16_t kFieldFirstSet = 30;
  static constexpr std::int16_t kFieldSecondSet = 40;
  // The module's own files are named by this prefix and the file-name text.
  static constexpr const char* kPrefix = "ZV_";
  static constexpr const char* kHelpPage = "ZV.HTM";
  static constexpr const char* kHelpAnchor = "START";

  Kel_PZE_ZV();
  ~Kel_PZE_ZV() override;

  bool CopyFrom(const Kel_BAS* other) override;
  std::int16_t ClassId() const override;
  void Clear() override;
  bool BindBox(Kel_BOX0* field, std::int16_t fieldId) override;
  std::int16_t ReadExtraRecord(Kel_BLC_PZ* stream) override;
  bool WriteRecords(Kel_BLC_PZ* stream) override;
  bool WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                      bool strict) override;
  void ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                    Kel_BLC* line) override;

  // The module's own help page "ZV_" + file-name text + ".HTM", else the general page.
  virtual void ShowHelp(HWND owner);

  // "ZV_" and the file-name text.
  void ModuleName(Kel_BLC* text) const;
  // The module's own file of the default's extension along the text folders, else the
  // default file; the file object names what was found.
  bool FindFile(Kel_FILE* file, const char* defaultName) const;

  Kel_BLC_STR fileName;
  std::int32_t defaultDefinition = 0;
  std::uint16_t selectorMask = 0;
  std::uint16_t tag = 0;
  std::uint16_t moduleWord = 0;
  std::int16_t firstSet[8] = {};
  std::int16_t secondSet[8] = {};

 private:
  void AppendFields(Kel_BLC* line) const;
  void ReadFields(Kel_BLC* line);
};

class Kel_PZO_ZV : public Kel_PZO {
 public:
  static constexpr std::int16_t kFirstId = 50;
  static constexpr std::int16_t kLastId = 59;
  // The mask file follows from the form base name "PzZV", as the other tables' do.
  static constexpr const char* kMaskFile = "PzZV.TSY";
  static constexpr const char* kFormName = "PzZV";
  // The file-name field also opens the module's help.
  static constexpr std::int16_t kFieldHelp = Kel_PZE_ZV::kFieldFileName;

  Kel_PZO_ZV();
  ~Kel_PZO_ZV() override;

  Kel_ELLI* NewElement() override;
  bool MaskFile(Kel_FILE* file) override;

  Kel_PZE_ZV* ModuleAt(std::int32_t i);

  void FormFileName(Kel_FILE* file) override;
  // The selected module's help; without one the general page.
  void ShowHelp(HWND owner) override;
  std::int16_t OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) override;
};

#endif
