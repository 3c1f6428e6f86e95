// Display format of a real value: width, decimals, notation, unit prefix letter, unit text and
// the power of ten of the quantity, with a short text form; Kel_DF binds its fields to fields.
#ifndef SERANTO_MODEL_KEL_DF_H
#define SERANTO_MODEL_KEL_DF_H

#include <cstdint>

#include "base/Kel_BLC.h"

class Kel_BOX0;

class Kel_DF0 {
 public:
  Kel_DF0() = default;
  Kel_DF0(const Kel_DF0&) = delete;
  Kel_DF0& operator=(const Kel_DF0&) = delete;

  // The value in the format's width, decimals and notation; the width used (+1 with a
  // terminator), 0 when nothing could be written.
  virtual std::int16_t Format(double value, Kel_BLC* block, char terminator);
  virtual ~Kel_DF0();
  virtual bool ReadText(Kel_BLC* block);
  virtual bool WriteText(Kel_BLC* block);
  virtual std::int16_t WriteUnit(Kel_BLC* block, char terminator);
  virtual std::int16_t FormatWithUnit(double value, Kel_BLC* block, char terminator);
  virtual void CopyFrom(const Kel_DF0* other);
  virtual void Set(std::uint8_t width, std::uint8_t decimals, const char* unit);
  virtual std::int16_t TotalWidth() const;
  virtual void SetDefault();

  std::int16_t FormatValueWide(double value, Kel_BLC* block, char terminator, std::uint8_t extra);
  void FormatRange(double a, double b, Kel_BLC* block);
  void ClearFormat();
  std::int16_t MinWidth() const;
  double GetLargestValue() const;
  // The prefix letter is written only when its code is above 'F'.
  bool HasPrefix() const { return static_cast<unsigned char>(prefix) > 70; }

  std::int16_t exponent = 0;
  std::uint8_t kind = 0;
  std::uint8_t width = 0;
  std::uint8_t decimals = 0;
  char prefix = ' ';
  Kel_BLC_STR unit;
};

class Kel_DF : public Kel_DF0 {
 public:
  static constexpr std::int16_t kFieldExponent = 24;
  static constexpr std::int16_t kFieldKind = 25;
  static constexpr std::int16_t kFieldWidth = 26;
  static constexpr std::int16_t kFieldDecimals = 27;
  static constexpr std::int16_t kFieldPrefix = 28;
  static constexpr std::int16_t kFieldUnit = 29;

  ~Kel_DF() override;
  // Binds one field of the format, chosen by id (the field's own id when id <= 0).
  virtual bool BindBox(Kel_BOX0* field, std::int16_t fieldId);
};

#endif
