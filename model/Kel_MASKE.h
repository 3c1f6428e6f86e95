// The format record of one form field: display type, place on the character grid, widths,
// label and unit texts, range, markers, colours and font, with its one-line text form.
#ifndef SERANTO_MODEL_KEL_MASKE_H
#define SERANTO_MODEL_KEL_MASKE_H

#include <cstdint>

class Kel_BLC;
class Kel_BLC_STR;

class Kel_MASKE {
 public:
  static constexpr std::int16_t kDefaultBackground = 36;
  static constexpr std::int16_t kDefaultText = 0;
  static constexpr std::int16_t kDefaultFont = 7;
  // Type-word bits above the display type.
  static constexpr std::int16_t kCaptionBound = 0x40;
  static constexpr std::int16_t kNeverDrawn = 0x80;

  Kel_MASKE();
  Kel_MASKE(const Kel_MASKE&) = delete;
  Kel_MASKE& operator=(const Kel_MASKE&) = delete;
  virtual ~Kel_MASKE();
  virtual void Reset();
  // Reset, then every field of the other record, the texts as new strings.
  virtual bool CopyFrom(const Kel_MASKE* other);

  // The type word's low 6 bits, with every integer kind read as 15.
  std::int16_t DisplayType() const;
  void WriteText(Kel_BLC* block) const;
  // Reads the text form; the block's length is cut to just past its first ';'.
  bool ReadText(Kel_BLC* block);
  bool ReadTexts(Kel_BLC* block);
  void Upgrade();
  // The older layout's number format kind in the decimals' top bits (0x40 or 0xC0: kind 2,
  // 0x80: kind 1, none: kept).
  void TakeFormatKindFromDecimals();
  // True when label and unit can stand in a form line: no ';' and no byte the line reader
  // ends a line at, expands or drops (below 0x14).
  bool TextsFitLine() const;
  bool OrderRange();
  void PresetText();
  std::int16_t MarkerCount() const;
  std::int16_t MarkerBit(std::int16_t position) const;
  // Label width without the "label above" hundreds.
  std::int16_t LabelWidth() const { return static_cast<std::int16_t>(labelWidth % 100); }
  bool LabelAbove() const { return labelWidth >= 100; }

  std::int16_t typeWord = 0;
  std::int16_t access = 0;
  std::int16_t fieldId = 0;
  std::int16_t column = 0;
  std::int16_t row = 0;
  std::int16_t labelWidth = 0;
  std::int16_t valueWidth = 0;
  std::int16_t unitWidth = 0;
  Kel_BLC_STR* label = nullptr;  // owned, may be absent
  Kel_BLC_STR* unit = nullptr;   // owned, may be absent
  std::int16_t decimals = 0;
  double min = 0.0;
  double max = 0.0;
  std::uint16_t markerBits = 0;
  std::uint16_t graphicKind = 0;
  std::int16_t numberFormat = 0;
  std::int16_t classId = 0;
  std::int16_t subElement = 0;
  std::int16_t background = kDefaultBackground;
  std::int16_t textColor = kDefaultText;
  std::int16_t font = kDefaultFont;

 private:
  void ReleaseTexts();
};

#endif
