// Tolerances: four limits that cut the value axis into five classes, one diagnosis per
// class, the display format of the row's values and the histogram scale.
#ifndef SERANTO_MEASURE_KEL_PZE_DTC_H
#define SERANTO_MEASURE_KEL_PZE_DTC_H

#include <cstdint>

#include "measure/Kel_KX.h"
#include "measure/Kel_PZE_DIA.h"
#include "model/Kel_DF.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZO.h"

class Kel_FILE;

// L0 lower outer, L1 lower inner, L2 upper inner, L3 upper outer. A limit of exactly 0 is
// not set: the file forms have no other way to say so.
class Kel_Tols {
 public:
  Kel_Tols() = default;
  virtual ~Kel_Tols();
  virtual void Clear();
  virtual void CopyFrom(const Kel_Tols* other);

  // 0 without limits, else 1-5. A value equal to a limit stays on the inner side; a value
  // that is not a number is outside: class 5, or 1 when only lower limits are set.
  std::int16_t Classify(double v) const;
  bool AnySet() const;

  double limit[4] = {};
};

class Kel_PZE_DTC : public Kel_PZE {
 public:
  static constexpr std::int16_t kClassId = 541;
  static constexpr std::int16_t kTable = 6;
  static constexpr std::int16_t kFieldExtra = 31;
  static constexpr std::int16_t kFieldStep = 32;
  static constexpr std::int16_t kFieldStart = 33;
  static constexpr std::int16_t kFieldFirstPair = 34;
  static constexpr std::int16_t kFieldSecondPair = 35;
  static constexpr std::int16_t kFieldLimit0 = 40;
  static constexpr std::int16_t kFieldDiagnosis0 = 50;
  static constexpr std::int16_t kFieldSecondLimit0 = 60;
  // State word.
  static constexpr std::int16_t kStatistics = 0x01;
  static constexpr std::int16_t kHistogram = 0x02;
  static constexpr std::int16_t kLogScale = 0x04;
  static constexpr std::int16_t kByLimits = 0x40;
  static constexpr std::int16_t kRawClass = 0x80;

  Kel_PZE_DTC();
  ~Kel_PZE_DTC() override;

  bool CopyFrom(const Kel_BAS* other) override;
  std::int16_t ClassId() const override;
  std::int16_t AltClassId() const override;
  void InitNew() override;
  void Clear() override;
  void Renumber(std::int32_t offset, std::int32_t mask) override;
  bool BindBox(Kel_BOX0* field, std::int16_t fieldId) override;
  // Values take the row's number format; the step reads "per decade" on a log scale; the
  // diagnoses of classes 1 and 2 are locked while the class comes from the status byte.
  void AfterBindBox(Kel_BOX0* field) override;
  std::int16_t ReadExtraRecord(Kel_BLC_PZ* stream) override;
  bool WriteRecords(Kel_BLC_PZ* stream) override;
  std::int16_t TableNumber() const override;
  bool WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                      bool strict) override;
  void ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                    Kel_BLC* line) override;
  virtual void ReadStatTextLine(std::int16_t e, std::int32_t index, std::int16_t format,
                                Kel_BLC* line);
  virtual void ReadTolTextLine(std::int16_t e, std::int32_t index, std::int16_t format,
                               Kel_BLC* line);

  // The class of the channel; offers its diagnosis to the holder and, when that diagnosis
  // asks for it, replaces the value by the limit it crossed.
  std::int16_t Classify(std::uint8_t status, double& value, Kel_ER_DIA& holder) const;
  // Set 1 collects good results, set 2 failed ones.
  void AddValue(double value, int set);
  virtual void ApplyHistoScale();
  void ResetStatistics();
  // The range of class 1-5 between the limits, 0 for an open end; false when both ends are 0.
  bool ClassRange(int k, double& low, double& high) const;
  // Appends the pass class: its diagnosis, the row name and the range.
  void FormatPassRange(Kel_BLC* text);
  // Appends the histogram's range from X0 to the end of its tenth class.
  void FormatHistoRange(Kel_BLC* text);
  // The row's statistics, set 2 merged in when asked, and its histogram when asked and on;
  // false when the row is not listed.
  bool PrintStatistics(bool merged, bool withHistogram);
  bool WriteStatistics(bool merged, bool withHistogram);
  // A digit fill would be read back as part of the decimals before it: refused.
  bool SetFill(char c);

  Kel_DF format;
  std::int16_t secondPair = 0;
  std::int16_t firstPair = 0;
  double extra = 0.0;
  Kel_Tols limits;
  // Edited only; not copied, cleared, stored or used.
  Kel_Tols secondLimits;
  Kel_ER_DIA diagnosis[5];
  double x0 = 0.0;
  double dx = 0.0;
  Kel_KX stats[2];
  Kel_HISTO histo[2];

 private:
  void ReadRefs(Kel_BLC* line);
  void ReadLimits(Kel_BLC* line);
  void ReadFillAndUnit(Kel_BLC* line);
  void AppendFillAndUnit(Kel_BLC* line);
};

class Kel_PZO_DTC : public Kel_PZO {
 public:
  static constexpr std::int16_t kFirstId = 130;
  static constexpr std::int16_t kLastId = 149;
  static constexpr const char* kMaskFile = "PzDTC.TSY";
  static constexpr const char* kFormName = "PzDTC";
  // The status field the diagnosis table's tag shows in while a class diagnosis is edited.
  static constexpr std::int16_t kStatusField = 12;
  static constexpr const char* kStatusTag = " DIAtab ";

  Kel_PZO_DTC();
  ~Kel_PZO_DTC() override;

  Kel_ELLI* NewElement() override;
  bool CheckRefs() override;
  bool MaskFile(Kel_FILE* file) override;
  void FormFileName(Kel_FILE* file) override;
  // The class diagnoses' fields 50-54 are references: keys of their own.
  std::uint16_t FieldKeyMask(std::int16_t fieldId) override;
  std::int16_t OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) override;
  bool FieldDialog(std::int16_t& code, Kel_WP_CL* pane) override;
  using Kel_PZO::FieldRef;
  void FieldRef(std::int16_t fieldId) override;
  // The row text, the detail title and the histogram's start and step.
  void PrintRow(std::int32_t index, Kel_BLC* text) override;
  // The form, the class diagnoses' texts beside their fields and, with a histogram scale,
  // its class ranges at the right.
  void DrawCurrent(Kel_MSK* form, Kel_DC* surface) override;

  Kel_PZE_DTC* ToleranceAt(std::int32_t i);
  void ResetRunFlags() {}
  void ResetStatistics();
  // Listing types: 1 set 1, 2 set 1 with histograms, 3 both sets merged, 4 merged with
  // histograms.
  void PrintAllStatistics(std::int16_t type);
  void WriteAllStatistics(std::int16_t type);
  // Per diagnosis the class ranges that lead to it; mode 1 leaves out classes 2 and 4, mode 2
  // the diagnoses of priority 0.
  void PrintDiagnosisRanges(std::int16_t mode);
  void WriteDiagnosisRanges(std::int16_t mode);

  // The program's diagnosis table the class references resolve in.
  Kel_PZO_DIA* diagnoses = nullptr;
};

#endif
