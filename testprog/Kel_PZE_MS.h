// Measuring points: one measurement of one test step at one position, for one repetition.
// A point holds the block sent to the tester and the block it answered, the eight values
// computed from it with a class and a diagnosis per channel, the point's deciding diagnosis
// and a state byte that tells how far the point has come in the run.
#ifndef SERANTO_TESTPROG_KEL_PZE_MS_H
#define SERANTO_TESTPROG_KEL_PZE_MS_H

#include <bit>
#include <cstdint>

#include "measure/Kel_PZE_DIA.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZE_DPO.h"
#include "testprog/Kel_PZE_DPR.h"
#include "testprog/Kel_PZE_DSE.h"

class Kel_BLC;
class Kel_BOX0;
class Kel_BOX_ELLI;
class Kel_DC;
class Kel_GES;
class Kel_OLLI;

// A raw block of N bytes, seen as N / 2 little-endian words. Form fields bind the words as
// they are and the bytes inside them, which matches the byte view only on little-endian
// machines: every machine the program runs on.
template <int N>
class RawBlock {
  static_assert(N % 2 == 0);
  static_assert(std::endian::native == std::endian::little);

 public:
  static constexpr int kSize = N;
  static constexpr int kWords = N / 2;
  static constexpr std::int16_t kFieldWord0 = 30;
  static constexpr std::int16_t kFieldByte0 = 40;

  void Clear() {
    for (std::uint16_t& w : m_words) {
      w = 0;
    }
  }
  bool CopyFrom(const RawBlock* other) {
    Clear();
    if (other == nullptr) {
      return false;
    }
    for (int i = 0; i < kWords; ++i) {
      m_words[i] = other->m_words[i];
    }
    return true;
  }
  // At most N bytes of a non-empty block.
  bool LoadFromBlock(const Kel_BLC* block);
  // A block of exactly N bytes.
  bool StoreToBlock(Kel_BLC* block) const;
  bool BindBox(Kel_BOX0* field, std::int16_t fieldId);

  std::uint16_t Word(int i) const { return i >= 0 && i < kWords ? m_words[i] : 0; }
  void SetWord(int i, std::uint16_t v) {
    if (i >= 0 && i < kWords) {
      m_words[i] = v;
    }
  }
  std::uint8_t Byte(int i) const {
    return i >= 0 && i < N ? static_cast<std::uint8_t>(m_words[i / 2] >> (8 * (i % 2))) : 0;
  }
  void SetByte(int i, std::uint8_t v) {
    if (i < 0 || i >= N) {
      return;
    }
    const int shift = 8 * (i % 2);
    m_words[i / 2] = static_cast<std::uint16_t>((m_words[i / 2] & ~(0xFF << shift)) | (v << shift));
  }
  void ToBytes(std::uint8_t* out) const {
    for (int i = 0; i < N; ++i) {
      out[i] = Byte(i);
    }
  }
  void FromBytes(const std::uint8_t* in) {
    for (int i = 0; i < N; ++i) {
      SetByte(i, in[i]);
    }
  }

 private:
  std::uint16_t m_words[kWords] = {};
};

using RawBlock8 = RawBlock<8>;
using RawBlock16 = RawBlock<16>;

class Kel_PZE_MS : public Kel_PZE {
 public:
  static constexpr std::int16_t kClassId = 510;
  static constexpr std::int16_t kAltClassId = 35;
  static constexpr int kChannels = 8;
  // State byte: progress in bits 0-1, evaluated in bit 2, the verdict in bits 2-4.
  static constexpr std::uint8_t kPrepared = 1;
  static constexpr std::uint8_t kStarted = 2;
  static constexpr std::uint8_t kRead = 3;
  static constexpr std::uint8_t kEvaluated = 5;
  static constexpr std::uint8_t kDeviceError = 6;
  static constexpr std::uint8_t kSkipped = 31;
  static constexpr std::uint8_t kVerdictMask = 0x1C;
  static constexpr std::uint8_t kNotGoodMask = 0x18;
  static constexpr std::uint8_t kGood = 4;
  static constexpr std::uint8_t kFailed = 12;
  static constexpr std::uint8_t kError = 20;
  // Point flags.
  static constexpr std::uint8_t kFirstOfPosition = 0x20;
  // Field ids.
  static constexpr std::int16_t kFieldMv = 20;
  static constexpr std::int16_t kFieldPointFlags = 21;
  static constexpr std::int16_t kFieldPosition = 22;
  static constexpr std::int16_t kFieldStep = 23;
  static constexpr std::int16_t kFieldMvAlt = 24;
  static constexpr std::int16_t kFieldRunFlags = 29;
  static constexpr std::int16_t kFieldState = 31;
  static constexpr std::int16_t kFieldClass0 = 350;

  Kel_PZE_MS();
  ~Kel_PZE_MS() override;

  bool CopyFrom(const Kel_BAS* other) override;
  std::int16_t ClassId() const override;
  std::int16_t AltClassId() const override;
  // State, raw block, flags and references; the value record and output block stay.
  void Clear() override;
  bool BindBox(Kel_BOX0* field, std::int16_t fieldId) override;

  // The procedure of the point's step, and that procedure's definition.
  Kel_PZE_DPR* Procedure() const;
  Kel_PZE_MV* MvDefinition() const;

  bool HasValue() const { return (state & 6) == 4; }
  bool IsFailed() const { return (state & kNotGoodMask) != 0; }
  // Evaluated with a good verdict: a point the tester could not measure is never good.
  bool IsGood() const { return (state & 7) == kEvaluated && (state & kVerdictMask) == kGood; }
  bool IsDeviceError() const { return (state & 7) == kDeviceError; }
  bool NeedsEvaluation() const { return (state & 6) == 4 || (state & 7) == 3; }
  // The verdict bits (failed 0x08, error 0x10) the point gives the piece it belongs to.
  std::uint8_t PieceBits() const;

  void Evaluate();
  void FetchValues();
  void ClassifyChannels();
  // Offers the point's diagnosis to the piece's deciding one and adds its verdict bits.
  void AddToResult(Kel_PZE_DIA*& deciding, std::uint16_t& flags) const;
  // The same into a piece's overall result; nothing for none.
  void AddToResult(Kel_GES* result) const;
  // Each classified channel's value into statistics set n of its tolerance.
  void AddToStatistics(int n);
  void PrepareOutput();
  void ResolveLinks();

  bool StateText(Kel_BLC* text) const;
  bool ValueText(int i, Kel_BLC* text) const;
  bool ChannelDiagnosisText(int i, Kel_BLC* text) const;
  bool FormatDumpLine(Kel_BLC* text) const;

  // Drawing in a form's element box by its column type: 0-9 the description (0: the
  // position line only for the first point of its position), 10-19 one value cell (1-8 the
  // channel), 20-29 the number cell, 30-39 a block (0 values, 1 diagnosis, 2 channels).
  void DrawLine(Kel_BOX0* view, std::int16_t line, Kel_DC* surface, std::int32_t spare) override;
  void DrawBlock(std::int16_t column, std::int16_t row, std::int16_t width, Kel_DC* surface,
                 int kind) const;
  // Up to three lines from the row, which goes on past them.
  void DrawDescription(std::int16_t column, std::int16_t& row, Kel_DC* surface,
                       bool firstPointOnly) const;
  // The same lines on the report, kept together on one page; a failed point's second line in
  // the failed colour.
  void PrintDescription(bool firstPointOnly) const;
  bool FormatPositionLine(bool firstPointOnly, Kel_BLC* text) const;
  bool FormatDescriptionLine(Kel_BLC* text) const;
  bool FormatValuesLine(Kel_BLC* text) const;
  // A result box of that column type; kind 1 only for a good point, 2 only for a failed
  // one. The row after the box (4 rows), the row itself when none was added.
  std::int16_t AddResultBox(std::int16_t column, std::int16_t row, Kel_OLLI* form,
                            std::int16_t kind);
  // Result boxes of kinds 0-9; other kinds add nothing.
  std::int16_t AddBox(std::int16_t& column, std::int16_t& row, Kel_OLLI* form, std::int32_t spare,
                      std::uint16_t kind) override;
  // The same box as one value cell of that width; the row does not move.
  std::int16_t AddValueBox(std::int16_t column, std::int16_t row, std::int16_t width,
                           Kel_OLLI* form, std::int16_t kind);

  // Class 1-5 of channel k (1-8), 0 when it was not classified.
  std::uint8_t ChannelClass(int k) const {
    return k >= 1 && k <= kChannels ? channelClass[k - 1] : 0;
  }

  std::uint8_t messageFlag = 0;
  RawBlock8 raw;
  std::uint8_t state = 0;
  Kel_MWerg record;
  // The classes live beside the record's status bytes, which the classes are computed from:
  // classifying again reads the same statuses and gives the same classes.
  std::uint8_t channelClass[kChannels] = {};
  std::uint8_t pointFlags = 0;
  std::uint8_t runFlags = 0;
  RawBlock16 output;
  Kel_ER_DPO position;
  Kel_ER_DSE step;
  Kel_ER_DIA diagnosis;
  Kel_ER_MV mv;

 private:
  bool TakesResultKind(std::int16_t kind) const;
  Kel_BOX_ELLI* AppendResultBox(std::int16_t column, std::int16_t row, Kel_OLLI* form,
                                std::int16_t kind);
  void AppendNumberCell(int digit, Kel_BLC* text) const;

  // The values as computed, before a diagnosis replaced one by the limit it crossed.
  double m_fetched[kChannels] = {};
};

#endif
