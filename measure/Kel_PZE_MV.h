// Measured-value definitions: what one measurement of the tester delivers and how its raw
// block becomes eight physical quantities, and how output values become the raw bytes sent.
#ifndef SERANTO_MEASURE_KEL_PZE_MV_H
#define SERANTO_MEASURE_KEL_PZE_MV_H

#include <cstdint>

#include "measure/Kel_PZE_CAL.h"
#include "measure/Kel_PZE_ZV.h"
#include "testprog/Kel_PZE.h"

class Kel_OLLI;
class Kel_BOX0;

// One quantity slot: its calibration, where its raw number comes from and how it is derived.
class Kel_ER_CALMV : public Kel_ER_CAL {
 public:
  static constexpr std::int16_t kFieldMode = 1;
  static constexpr std::int16_t kFieldIndex = 2;

  ~Kel_ER_CALMV() override;
  void Clear() override;
  void CopyFrom(const Kel_ER* other) override;
  bool ToBox(Kel_BOX0* box) override;

  // Index byte: a (bits 0-2), b (bits 3-5), class (bits 6-7). Mode byte: source kind
  // (bits 0-3, the one decoding every path uses), operation (bits 4-6), hidden (bit 7).
  int A() const { return index & 7; }
  int B() const { return (index >> 3) & 7; }
  int Class() const { return (index >> 6) & 3; }
  int Source() const { return mode & 0x0F; }
  int Op() const { return (mode >> 4) & 7; }
  bool Hidden() const { return (mode & 0x80) != 0; }

  std::uint8_t index = 0;
  std::uint8_t mode = 0;
};

// Output quantities of a procedure or a form: status 0 no data, 1 data, 2 or 3 presets.
struct ChannelValueBlock {
  static constexpr std::int16_t kFieldStatus = 21;
  static constexpr std::int16_t kFieldReal0 = 30;
  static constexpr std::int16_t kFieldByte0 = 40;

  // Binds every field of the form by its id; the number of fields.
  std::int32_t BindMask(Kel_OLLI* form);

  std::uint8_t status = 0;
  double real[8] = {};
  std::uint8_t bytes[8] = {};
};

// The value record of a measuring point.
class Kel_MWerg0 {
 public:
  static constexpr std::int16_t kFieldValue0 = 30;
  static constexpr std::int16_t kFieldByte0 = 50;

  Kel_MWerg0();
  virtual ~Kel_MWerg0();
  virtual void Clear() {
    for (int i = 0; i < 8; ++i) {
      value[i] = 0.0;
      bytes[i] = 0;
    }
  }
  virtual bool CopyFrom(const Kel_MWerg0* other);
  virtual bool FieldValue(Kel_BOX0* box, std::int16_t id);

  double value[8] = {};
  std::uint8_t bytes[8] = {};
};

class Kel_PZE_MV : public Kel_PZE {
 public:
  static constexpr std::int16_t kClassId = 12;
  static constexpr int kSlots = 8;
  // Raw blocks: the measured block and the used part of the output block.
  static constexpr int kMeasuredBytes = 8;
  static constexpr int kOutputBytes = 16;
  // The tag word that makes a reader pass the row's slot lines over.
  static constexpr std::uint16_t kTagNoSlots = 1101;
  static constexpr std::int16_t kFieldMvNo = 21;
  static constexpr std::int16_t kFieldHw = 22;
  static constexpr std::int16_t kFieldSw = 23;
  static constexpr std::int16_t kFieldExtra = 25;
  static constexpr std::int16_t kFieldModule = 26;
  static constexpr std::int16_t kFieldIndex0 = 40;
  static constexpr std::int16_t kFieldMode0 = 50;
  static constexpr std::int16_t kFieldCal0 = 60;

  Kel_PZE_MV();
  ~Kel_PZE_MV() override;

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

  // Measured block of 8 bytes, output block of 16; a null block or record does nothing.
  void EvaluateBlock(const std::uint8_t* measured, const std::uint8_t* output,
                     Kel_MWerg0* record) const;
  void ComputeValues(const std::uint8_t* measured, const ChannelValueBlock* values,
                     Kel_MWerg0* record) const;
  void TakeOutputBlock(const std::uint8_t* output, ChannelValueBlock* values) const;
  void ValuesToRaw(std::uint8_t* output, const ChannelValueBlock* values) const;

  std::int16_t FormatValueAt(std::int16_t position, const Kel_MWerg0* record, Kel_BLC* text,
                             char end) const;
  bool FormatNamedValueAt(std::int16_t position, const Kel_MWerg0* record, Kel_BLC* text) const;
  bool FormatValues(const Kel_MWerg0* record, Kel_BLC* text) const;
  bool FormatOutputValue(int word, double v, Kel_BLC* text, char end) const;
  bool FormatWords(Kel_BLC* text) const;
  bool FormatSlotLine(Kel_BLC* text, int i) const;

  // The slot's calibration when it is bound.
  Kel_PZE_CAL* SlotCal(int i) const { return slots[i].Row(); }

  std::uint16_t mvNo = 0;
  std::uint16_t hw = 0;
  std::uint16_t sw = 0;
  std::int16_t words[3] = {};
  std::uint16_t tag = 0;
  Kel_BLC_STR* extra = nullptr;
  Kel_ER_CALMV slots[kSlots];
  Kel_ER_ZV module;

 private:
  void AppendDefinitionFields(Kel_BLC* line) const;
  void ReadDefinitionFields(Kel_BLC* line);
  void ReadSlot(Kel_BLC* line, int i);
  // The evaluation reading `values`, with the output block's pre-pass into `taken` (the
  // same block) when an output block is given.
  void Compute(const std::uint8_t* measured, const std::uint8_t* output,
               const ChannelValueBlock* values, ChannelValueBlock* taken, Kel_MWerg0* record) const;
  static void TakeOutput(const Kel_ER_CALMV& slot, const std::uint8_t* output,
                         ChannelValueBlock* values);
  // The ratio of a slot: b over a with the calibration's floor, then its conversion.
  double Ratio(const Kel_ER_CALMV& slot, const double* value) const;
};

#endif
