// Calibration rows: one raw number of the tester into a physical value and back, optionally
// composed with a second row of the same table, with ranges, resolution and value texts.
#ifndef SERANTO_MEASURE_KEL_PZE_CAL_H
#define SERANTO_MEASURE_KEL_PZE_CAL_H

#include <cstdint>

#include "model/Kel_DF.h"
#include "testprog/Kel_ER_PZ.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZO.h"

class Kel_PZE_CAL;

// The bound row is kept typed as well: every conversion of a test run asks for it.
class Kel_ER_CAL : public Kel_ER_PZ {
 public:
  ~Kel_ER_CAL() override;
  void Clear() override;
  void CopyFrom(const Kel_ER* other) override;
  void Bind(Kel_ELLI* row) override;
  void SetNumber(std::int32_t n) override;
  Kel_PZE_CAL* Row() const { return m_cal; }

 private:
  Kel_PZE_CAL* m_cal = nullptr;
};

class Kel_PZE_CAL : public Kel_PZE {
 public:
  static constexpr std::int16_t kClassId = 13;
  static constexpr std::int16_t kFieldChain = 21;
  static constexpr std::int16_t kFieldFlags = 22;
  static constexpr std::int16_t kFieldKind = 23;
  static constexpr std::int16_t kFieldCoefficient0 = 40;
  // Chained rows applied at most: deeper chains (which only a cycle the checking has not yet
  // cut can make) stop there.
  static constexpr int kChainDepthMax = 16;
  // The import's one-line form and its packed bytes.
  static constexpr std::int16_t kImportFormat = 71;

  Kel_PZE_CAL();
  ~Kel_PZE_CAL() override;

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

  // Raw to physical with the chained row applied first; the row's own step alone; back.
  // The linear kind is the one nearly every quantity of a run takes: it stays inline.
  double Convert(double x) const {
    const Kel_PZE_CAL* next = Chained();
    if (next == nullptr) {
      return ConvertOwn(x);
    }
    return next->Chained() == nullptr ? ConvertOwn(next->ConvertOwn(x)) : ConvertDepth(x, 0);
  }
  double ConvertOwn(double x) const {
    if (kind != 1) {
      return ConvertKind(x);
    }
    const int n = MaskBits();
    return a[1] * (n != 0 ? MaskRaw(x, n) : x) + a[0];
  }
  double Inverse(double y) const;
  double Linear(double x) const;
  double InverseLinear(double y) const;
  std::int32_t DecodeByte(std::int32_t b) const;

  double LowerRange() const;
  double UpperRange() const;
  double Resolution() const;

  // Texts appended to a string; a null string appends nothing and gives false.
  bool FormatValue(double v, Kel_BLC* text, char end);
  bool FormatNameValue(double v, Kel_BLC* text, char end);
  bool FormatRange(Kel_BLC* text, char end);
  bool FormatRangeResolution(Kel_BLC* text);
  bool FormatSummary(Kel_BLC* text, char end);
  bool AppendUnit(Kel_BLC* text, char end);

  // Raw bit count n of the bit-width byte when it switches masking on (2..16), else 0.
  int MaskBits() const {
    const int n = bitWidth & 31;
    return n >= 2 && n <= 16 ? n : 0;
  }
  // The raw number rounded (halves away from zero, in 64 bits, so no conversion overflows)
  // and its low n bits.
  static double MaskRaw(double x, int n) {
    std::int64_t r = 0;
    if (x > -kRawLimit && x < kRawLimit) {
      r = static_cast<std::int64_t>(x >= 0 ? x + 0.5 : x - 0.5);
    } else if (x >= kRawLimit) {
      r = static_cast<std::int64_t>(kRawLimit);
    } else if (x <= -kRawLimit) {
      r = -static_cast<std::int64_t>(kRawLimit);
    }
    return static_cast<double>(r & ((std::int64_t{1} << n) - 1));
  }

  std::uint8_t flagByte = 0;
  std::uint8_t kind = 0;
  std::uint8_t bitWidth = 0;
  Kel_DF format;
  double a[8] = {};
  Kel_ER_CAL chain;

 private:
  // Raw numbers beyond this are masked as if they were this large.
  static constexpr double kRawLimit = 4.0e18;

  double ConvertDepth(double x, int depth) const;
  // Every kind but the linear one.
  double ConvertKind(double x) const;
  double InverseDepth(double y, int depth) const;
  // The chained row when it is bound and is not this row.
  const Kel_PZE_CAL* Chained() const {
    const Kel_PZE_CAL* row = chain.Row();
    return row != nullptr && chain.Number() != m_number ? row : nullptr;
  }
  // Chain number, kind, bit-width byte and flag byte, as the line forms carry them.
  void ReadChainKindBits(Kel_BLC* line);
  void AppendChainKindBits(Kel_BLC* line) const;
  // The display format's text form, its unit kept to what a line carries back.
  void ReadFormat(Kel_BLC* line);
};

class Kel_PZO_CAL : public Kel_PZO {
 public:
  static constexpr std::int16_t kFirstId = 30;
  static constexpr std::int16_t kLastId = 39;
  static constexpr const char* kMaskFile = "PzCAL.TSY";
  static constexpr const char* kFormName = "PzCal";
  // The row kind's field (the others are the row's).
  static constexpr std::int16_t kFieldRowKind = 11;

  Kel_PZO_CAL();
  ~Kel_PZO_CAL() override;

  Kel_ELLI* NewElement() override;
  bool MaskFile(Kel_FILE* file) override;
  // Every row's chain, then the cycles cut; always true.
  bool CheckRefs() override;

  // Drops a reference to the row itself, resolves the chain (not required), and unbinds a
  // reference that closes a cycle through the row.
  void ResolveChain(Kel_PZE_CAL* row);
  // After the chain field of the selected row was edited.
  using Kel_PZO::FieldRef;
  void FieldRef(std::int16_t fieldId) override;

  Kel_PZE_CAL* CalAt(std::int32_t i);

  // Editing: the chain chosen over this same table, pop-ups for name and kind.
  void FormFileName(Kel_FILE* file) override;
  std::int16_t OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) override;
  bool FieldDialog(std::int16_t& code, Kel_WP_CL* pane) override;
  std::uint16_t FieldKeyMask(std::int16_t fieldId) override;
  // The chain's caption, then range and resolution, the detail title and the summary line.
  void DrawCurrent(Kel_MSK* form, Kel_DC* surface) override;
  // The row text, the detail title and the row's summary.
  void PrintRow(std::int32_t index, Kel_BLC* text) override;

 private:
  // Walks the chain from the row; a reference that leads back to a row already walked is
  // cleared (the row's own when the cycle returns to it and cutAtStart is set). True when
  // one was.
  bool CutCycleFrom(Kel_PZE_CAL* row, bool cutAtStart);
};

#endif
