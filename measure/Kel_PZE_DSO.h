// Sort bins: a station output that takes tested parts, with a capacity per box and the
// counts of the parts routed to it.
#ifndef SERANTO_MEASURE_KEL_PZE_DSO_H
#define SERANTO_MEASURE_KEL_PZE_DSO_H

#include <cstdint>

#include "testprog/Kel_ER_PZ.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZO.h"

class Kel_FILE;
class Kel_PZE_DSO;

class Kel_ER_DSO : public Kel_ER_PZ {
 public:
  ~Kel_ER_DSO() override;
  Kel_PZE_DSO* Row() const;
};

class Kel_PZE_DSO : public Kel_PZE {
 public:
  static constexpr std::int16_t kClassId = 543;
  static constexpr std::int16_t kTable = 8;
  static constexpr std::int16_t kFieldOutput = 21;
  static constexpr std::int16_t kFieldCapacity = 22;
  static constexpr std::int16_t kFieldCounter = 23;
  static constexpr std::int16_t kFieldRunning = 24;
  static constexpr std::int16_t kFieldFill = 25;

  Kel_PZE_DSO();
  ~Kel_PZE_DSO() override;

  bool CopyFrom(const Kel_BAS* other) override;
  std::int16_t ClassId() const override;
  void InitNew() override;
  void Clear() override;
  bool BindBox(Kel_BOX0* field, std::int16_t fieldId) override;
  std::int16_t ReadExtraRecord(Kel_BLC_PZ* stream) override;
  bool WriteRecords(Kel_BLC_PZ* stream) override;
  std::int16_t TableNumber() const override;
  bool WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                      bool strict) override;
  void ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                    Kel_BLC* line) override;

  // Counts n parts into the bin; false once the box holds its capacity. The fill count is
  // what is compared: it goes back to 0 when the box is exchanged.
  bool AddParts(std::int16_t n);
  bool IsFull() const { return capacity > 0 && fillCount >= capacity; }

  std::int16_t outputNumber = 0;
  std::int32_t capacity = 0;
  std::int32_t counter = 0;
  std::int32_t runningCount = 0;
  std::int32_t fillCount = 0;
};

class Kel_PZO_DSO : public Kel_PZO {
 public:
  static constexpr std::int16_t kFirstId = 110;
  static constexpr std::int16_t kLastId = 119;
  static constexpr const char* kMaskFile = "PzDSO.TSY";
  static constexpr const char* kFormName = "PzDSO";

  Kel_PZO_DSO();
  ~Kel_PZO_DSO() override;

  Kel_ELLI* NewElement() override;
  bool CheckRefs() override;
  bool MaskFile(Kel_FILE* file) override;
  void FormFileName(Kel_FILE* file) override;
  std::uint16_t FieldKeyMask(std::int16_t fieldId) override;
  std::int16_t OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) override;
  bool FieldDialog(std::int16_t& code, Kel_WP_CL* pane) override;

  Kel_PZE_DSO* BinAt(std::int32_t i);
  void ResetCounters();
  // Each bin's count and share of the total results: into the document list, or as plain
  // lines.
  void PrintStatistics(bool all, std::int32_t total);
  void WriteStatistics(bool all, std::int32_t total);
};

// The key mask the evaluation tables' detail forms share: the list field 11, a reference
// field, or any other field.
std::uint16_t EvaluationFieldKeyMask(std::int16_t fieldId, bool reference);

class Kel_BOX0;
class Kel_MSK;
// The form's first field with the id, or null.
Kel_BOX0* EvaluationFormField(Kel_MSK* form, std::int16_t fieldId);

#endif
