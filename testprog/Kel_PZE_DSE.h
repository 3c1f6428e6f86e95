// Test steps: the script of a test program. Each step has a kind, a repetition count, a
// position, a procedure and up to four DPA rows; the measuring-point list is derived from
// the steps in their order.
#ifndef SERANTO_TESTPROG_KEL_PZE_DSE_H
#define SERANTO_TESTPROG_KEL_PZE_DSE_H

#include <cstdint>

#include "testprog/Kel_ER_PZ.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZE_DPA.h"
#include "testprog/Kel_PZE_DPO.h"
#include "testprog/Kel_PZE_DPR.h"
#include "testprog/Kel_PZO.h"

class Kel_FILE;
class Kel_PZE_CAL;
class Kel_PZE_DSE;

class Kel_ER_DSE : public Kel_ER_PZ {
 public:
  ~Kel_ER_DSE() override;
  Kel_PZE_DSE* Row() const;
};

class Kel_PZE_DSE : public Kel_PZE {
 public:
  static constexpr std::int16_t kClassId = 520;
  static constexpr std::int16_t kAltClassId = 90;
  static constexpr std::int16_t kTable = 1;
  static constexpr std::int16_t kFieldOption = 21;
  static constexpr std::int16_t kFieldPosition = 22;
  static constexpr std::int16_t kFieldProcedure = 23;
  static constexpr std::int16_t kFieldDpa0 = 30;
  // Step kinds.
  static constexpr std::int16_t kNoPoint = 0;
  static constexpr std::int16_t kMeasure = 1;
  static constexpr std::int16_t kLoopStart = 2;
  static constexpr std::int16_t kLoopEnd = 3;
  static constexpr std::int16_t kEnd = 4;
  static constexpr std::int16_t kMeasureAlt = 9;

  Kel_PZE_DSE();
  ~Kel_PZE_DSE() override;

  bool CopyFrom(const Kel_BAS* other) override;
  std::int16_t ClassId() const override;
  std::int16_t AltClassId() const override;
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

  std::int16_t Kind() const { return State(); }
  bool IsMeasuring() const { return Kind() == kMeasure || Kind() == kMeasureAlt; }
  std::uint8_t DpaMask() const;
  // The calibration of slot n (1-8) of the procedure's definition, when all are bound.
  bool ChannelCal(int n, Kel_PZE_CAL*& cal) const;
  std::uint16_t ResultChannelMask() const;

  std::uint8_t option = 0;
  Kel_ER_DPO position;
  Kel_ER_DPR procedure;
  Kel_ER_DPA dpa[4];

 private:
  void ReadRefs(Kel_BLC* line);
  void AppendRefs(Kel_BLC* line) const;
};

class Kel_PZO_DSE : public Kel_PZO {
 public:
  static constexpr std::int16_t kFirstId = 90;
  static constexpr std::int16_t kLastId = 99;
  static constexpr const char* kMaskFile = "PzDSE.TSY";
  static constexpr const char* kFormFile = "PzDSE";

  Kel_PZO_DSE();
  ~Kel_PZO_DSE() override;

  Kel_ELLI* NewElement() override;
  // The position (required for loop starts), the procedure (required for measuring steps)
  // and the DPA rows of every step; false when a link is missing.
  bool CheckRefs() override;
  bool MaskFile(Kel_FILE* file) override;
  void FormFileName(Kel_FILE* file) override;
  // The editor: reference fields choose or edit the row they name, fields of the linked
  // tables' classes go to those tables.
  std::int16_t OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) override;
  bool FieldDialog(std::int16_t& code, Kel_WP_CL* pane) override;
  // The current step with its kind's title under field 11 and the captions of its rows.
  void DrawCurrent(Kel_MSK* form, Kel_DC* surface) override;
  std::int16_t MenuCommand(Kel_WP_CL* pane) override;

  Kel_PZE_DSE* StepAt(std::int32_t i);
  // After field 22, 23 or 30-33 of the selected step was edited; number 0 is unresolved.
  bool FieldRef(Kel_BOX0* field) override;
  // The detail form's line field and field-group mask for the selected step's kind.
  std::int16_t LineField() override;
  std::int32_t GroupMask() override;
  std::uint16_t FieldKeyMask(std::int16_t fieldId) override;
  // Text number of the mask file that titles a step's kind.
  static std::int16_t KindTitle(const Kel_PZE_DSE* step);
  bool SelectStepProcedure();
  // The selected step with its procedure, that procedure's own tolerances, its position and
  // the position's DPA rows, copied so that the copy can be changed alone.
  std::int16_t DuplicateCurrent() override;

  Kel_PZO_DPO* positions = nullptr;
  Kel_PZO_DPR* procedures = nullptr;
  Kel_PZO_DPA* dpaTable = nullptr;

 private:
  Kel_PZE_DPR* DuplicateProcedure(Kel_PZE_DPR* source);
  Kel_PZE_DPO* DuplicatePosition(Kel_PZE_DPO* source);
};

#endif
