// Procedures: what is measured at a test step. A measured-value definition of the hardware
// data, the output values sent with the measurement, and eight measuring channels, each
// taking one of the definition's quantities and classifying it against a tolerance row.
#ifndef SERANTO_TESTPROG_KEL_PZE_DPR_H
#define SERANTO_TESTPROG_KEL_PZE_DPR_H

#include <cstdint>

#include "measure/Kel_PZE_DTC.h"
#include "measure/Kel_PZE_MV.h"
#include "testprog/Kel_ER_PZ.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZO.h"

class Kel_DHW;
class Kel_FILE;
class Kel_PZE_DPR;

class Kel_ER_MV : public Kel_ER_PZ {
 public:
  ~Kel_ER_MV() override;
  Kel_PZE_MV* Row() const;
};

// A channel: a reference plus its channel word, of which the files keep the low byte.
class Kel_ER_MW : public Kel_ER_PZ {
 public:
  static constexpr std::uint16_t kCharacteristic = 0x10;

  ~Kel_ER_MW() override;
  void Clear() override;
  void CopyFrom(const Kel_ER* other) override;

  // 1-8: which of the definition's quantities the channel takes; any other: none.
  int ChannelKind() const { return word & 0x0F; }
  bool TakesQuantity() const { return ChannelKind() >= 1 && ChannelKind() <= 8; }
  bool IsCharacteristic() const { return (word & kCharacteristic) != 0; }

  std::uint16_t word = 0;
};

class Kel_ER_MW_DTC : public Kel_ER_MW {
 public:
  ~Kel_ER_MW_DTC() override;
  Kel_PZE_DTC* Row() const;
};

class Kel_ER_DPR : public Kel_ER_PZ {
 public:
  ~Kel_ER_DPR() override;
  Kel_PZE_DPR* Row() const;
};

class Kel_PZE_DPR : public Kel_PZE {
 public:
  static constexpr std::int16_t kClassId = 540;
  static constexpr std::int16_t kAltClassId = 150;
  static constexpr std::int16_t kTable = 4;
  static constexpr int kChannels = 8;
  static constexpr std::int16_t kFieldMv = 20;
  static constexpr std::int16_t kFieldMask = 21;
  static constexpr std::int16_t kFieldMvRef = 22;
  static constexpr std::int16_t kFieldStatus = 23;
  static constexpr std::int16_t kFieldStatusAlt = 89;
  static constexpr std::int16_t kFieldWord0 = 30;
  static constexpr std::int16_t kFieldTol0 = 40;
  static constexpr std::int16_t kFieldChannel0 = 50;
  static constexpr std::int16_t kFieldTolAlt0 = 60;
  static constexpr std::int16_t kFieldChannelAlt0 = 70;
  static constexpr std::int16_t kFieldByte0 = 80;
  static constexpr std::int16_t kFieldValue0 = 90;
  // Kind bit: the points of the procedure's steps post an operator message.
  static constexpr std::int16_t kMessage = 0x80;
  // Tolerance numbers of channels 5-8 that came from the older pairs of a text line.
  static constexpr std::int32_t kOlderOffset = 5000;

  Kel_PZE_DPR();
  ~Kel_PZE_DPR() override;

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

  // Kind 1-8, a tolerance number and a bound tolerance row; false for other indices (0-7).
  bool ChannelInUse(int i) const;
  // Channel 5's statistics go to channel 1 when that keeps none, and channel 5 goes: what
  // files of the older layout need, where channel 5 held the statistics of channel 1.
  void MoveChannel5Stats();
  // Whether the row came from lines of the older layout since it was last cleared.
  bool ReadFromOlderLayout() const { return m_older; }

  std::uint16_t mask = 0;
  std::int16_t words[kChannels] = {};
  ChannelValueBlock values;
  Kel_ER_MV mv;
  Kel_ER_MW_DTC channel[kChannels];

 private:
  void AppendPairs(Kel_BLC* line) const;
  void AppendValueLine(Kel_BLC* line) const;
  void ReadValueLine(Kel_BLC* line);
  bool BindTolerance(int c, Kel_BOX0* field, std::int16_t fieldId);

  bool m_older = false;
};

class Kel_PZO_DPR : public Kel_PZO {
 public:
  static constexpr std::int16_t kFirstId = 150;
  static constexpr std::int16_t kLastId = 159;
  static constexpr const char* kMaskFile = "PzDPR.TSY";
  static constexpr const char* kFormFile = "PzDPR";

  Kel_PZO_DPR();
  ~Kel_PZO_DPR() override;

  Kel_ELLI* NewElement() override;
  // Row 0 at the head; for every other row the definition (required) and the channels'
  // tolerances. False without either link.
  bool CheckRefs() override;
  bool MaskFile(Kel_FILE* file) override;
  void FormFileName(Kel_FILE* file) override;
  std::int16_t OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) override;
  bool FieldDialog(std::int16_t& code, Kel_WP_CL* pane) override;
  // The current procedure with its kind's title under field 11, the captions of its
  // definition and tolerances, and channel 1's histogram range beside field 1032.
  void DrawCurrent(Kel_MSK* form, Kel_DC* surface) override;

  // Pop-up form n of the mask file, its boxes labelled by the current procedure's
  // definition; false without a current procedure or definition.
  bool ShowQuantityPopup(std::int16_t& code, Kel_WP_CL* pane, std::int16_t n);
  // The definition's output-value form over the procedure's value block.
  bool ShowOutputForm(std::int16_t& code, Kel_WP_CL* pane);
  // A module chosen from the hardware data gives the procedure that module's definition
  // for the current hardware code; else the definition is chosen from the list.
  bool ChooseMvByModule(Kel_WP_CL* pane);
  // The module's own form with the hardware code and the output values; a changed code
  // binds the module's definition for it. False when the module has none.
  bool EditModuleForm(Kel_WP_CL* pane);

  Kel_PZE_DPR* ProcedureAt(std::int32_t i);
  // After field 22, 40-47 or 60-67 of the selected row was edited.
  bool FieldRef(Kel_BOX0* field) override;
  std::uint16_t FieldKeyMask(std::int16_t fieldId) override;
  static std::int16_t StateTitle(const Kel_PZE_DPR* row);
  // After a load: the channel-5 move for the rows that came from the older layout; the
  // number of rows it ran on.
  std::int32_t MoveChannel5StatsOfOlderRows();

  Kel_DHW* hardware = nullptr;
  Kel_PZO_DTC* tolerances = nullptr;
};

#endif
