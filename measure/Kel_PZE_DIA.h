// Diagnoses: the verdict a tolerance class leads to, with its priority (the row's group
// word), its kind (the state word), a part counter and two sort bins the parts go to.
#ifndef SERANTO_MEASURE_KEL_PZE_DIA_H
#define SERANTO_MEASURE_KEL_PZE_DIA_H

#include <cstdint>

#include "measure/Kel_PZE_DSO.h"
#include "measure/Kel_PZE_MV.h"
#include "testprog/Kel_ER_PZ.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZO.h"

class Kel_FILE;
class Kel_PZE_DIA;

class Kel_ER_DIA : public Kel_ER_PZ {
 public:
  ~Kel_ER_DIA() override;
  Kel_PZE_DIA* Row() const;
  // Offers the bound row to the holder by priority; the holder's number stays.
  bool OfferDiagnosis(Kel_ER_DIA& holder) const;
  void Hold(Kel_PZE_DIA* row);
};

class Kel_PZE_DIA : public Kel_PZE {
 public:
  static constexpr std::int16_t kClassId = 542;
  static constexpr std::int16_t kTable = 7;
  static constexpr std::int16_t kFieldFlags = 21;
  static constexpr std::int16_t kFieldSpare = 22;
  static constexpr std::int16_t kFieldCounter = 23;
  static constexpr std::int16_t kFieldBin = 24;
  static constexpr std::int16_t kFieldAltBin = 25;
  // Bin flags.
  static constexpr std::uint16_t kBinFull = 0x20;
  static constexpr std::uint16_t kAltCurrent = 0x80;
  // State word: the verdict bits, the fail bits among them, and the substitute bit.
  static constexpr std::int16_t kVerdictMask = 0x1C;
  static constexpr std::int16_t kFailMask = 0x18;
  static constexpr std::int16_t kSubstitute = 0x80;
  // A diagnosis with either bit that decides a point ends its position: the position's
  // further points are skipped.
  static constexpr std::int16_t kSkipRestMask = 0x60;

  Kel_PZE_DIA();
  ~Kel_PZE_DIA() override;

  bool CopyFrom(const Kel_BAS* other) override;
  std::int16_t ClassId() const override;
  void InitNew() override;
  void Clear() override;
  void Renumber(std::int32_t offset, std::int32_t mask) override;
  bool BindBox(Kel_BOX0* field, std::int16_t fieldId) override;
  std::int16_t ReadExtraRecord(Kel_BLC_PZ* stream) override;
  bool WriteRecords(Kel_BLC_PZ* stream) override;
  std::int16_t TableNumber() const override;
  bool WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                      bool strict) override;
  void ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                    Kel_BLC* line) override;

  std::int16_t Priority() const { return Group(); }
  // Takes the holder when it is empty or holds a lower priority; ties keep the first.
  bool TakeIfHigher(Kel_PZE_DIA*& holder);
  bool SubstitutesLimit() const { return (State() & kSubstitute) != 0; }
  bool IsFail() const { return (State() & kFailMask) != 0; }
  // The state as edited and as last accumulated: an edit counts at once.
  bool SkipsRestOfPosition() const { return ((State() | Accumulated()) & kSkipRestMask) != 0; }
  bool CurrentBin(Kel_PZE_DSO*& bin);
  // Counts n parts into the diagnosis and its current bin; false when that bin became full.
  bool CountIntoBin(std::int16_t n);

  std::uint16_t binFlags = 0;
  std::int16_t spare = 0;
  std::int32_t counter = 0;
  Kel_ER_DSO bin;
  Kel_ER_DSO altBin;

 private:
  void ReadCounts(Kel_BLC* line, bool withSpare);
};

class Kel_PZO_DIA : public Kel_PZO {
 public:
  static constexpr std::int16_t kFirstId = 120;
  static constexpr std::int16_t kLastId = 129;
  static constexpr const char* kMaskFile = "PzDIA.TSY";
  static constexpr const char* kFormName = "PzDIA";
  // The status field the sort-bin table's tag shows in while a bin is edited.
  static constexpr std::int16_t kStatusField = 13;
  static constexpr const char* kStatusTag = " SORtab ";

  Kel_PZO_DIA();
  ~Kel_PZO_DIA() override;

  Kel_ELLI* NewElement() override;
  bool CheckRefs() override;
  bool MaskFile(Kel_FILE* file) override;
  void FormFileName(Kel_FILE* file) override;
  // The bin fields 24 and 25 are references: keys of their own.
  std::uint16_t FieldKeyMask(std::int16_t fieldId) override;
  std::int16_t OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) override;
  bool FieldDialog(std::int16_t& code, Kel_WP_CL* pane) override;
  using Kel_PZO::FieldRef;
  void FieldRef(std::int16_t fieldId) override;
  // The form, the kind's title under field 11 and the bins' captions beside their fields.
  void DrawCurrent(Kel_MSK* form, Kel_DC* surface) override;

  Kel_PZE_DIA* DiagnosisAt(std::int32_t i);
  void ResetCounters();
  // Each diagnosis's count and share of the total results: into the document list, or as
  // plain lines.
  void PrintStatistics(bool all, std::int32_t total);
  void WriteStatistics(bool all, std::int32_t total);
  // Every bin in use with the diagnoses that route parts to it.
  void WriteBinAssignment();
  // Text number of the mask file that titles the detail view of the row.
  static std::int16_t KindTitle(const Kel_PZE_DIA* row);

  // The program's sort-bin table the bin references resolve in.
  Kel_PZO_DSO* bins = nullptr;
};

// The measured-value result of a measuring point: values and status bytes, and per channel
// the diagnosis that holds it.
class Kel_MWerg : public Kel_MWerg0 {
 public:
  static constexpr std::int16_t kFieldDiagnosis0 = 70;

  Kel_MWerg();
  ~Kel_MWerg() override;
  void Clear() override;
  bool CopyFrom(const Kel_MWerg0* other) override;
  bool FieldValue(Kel_BOX0* box, std::int16_t id) override;
  // Appends the name of the channel's (1-8) diagnosis.
  bool DiagnosisText(int channel, Kel_BLC* text) const;

  Kel_ER_DIA diagnosis[8];
};

#endif
