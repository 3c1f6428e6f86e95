// Caption line: one line of text in a chosen font and colours, cut to a width, optionally on
// a box some rows high; kept by the program header in a one-line text form.
#ifndef SERANTO_MODEL_KEL_BIG_H
#define SERANTO_MODEL_KEL_BIG_H

#include <cstdint>

#include "base/Kel_BLC.h"

class Kel_BOX0;
class Kel_DC;

class Kel_BIG {
 public:
  static constexpr std::int16_t kWidth = 78;

  Kel_BIG();
  Kel_BIG(const Kel_BIG&) = delete;
  Kel_BIG& operator=(const Kel_BIG&) = delete;
  virtual ~Kel_BIG();

  void Reset();
  bool HasText() const { return font != 0 && text.Length() > 0; }
  // Width, frame height, font, text colour and background, each followed by a blank,
  // then the caption text to the end of the line.
  void WriteText(Kel_BLC* block) const;
  void ReadText(Kel_BLC* block);
  // The part of the text that is drawn: a copy cut to the width; the caption keeps its text.
  void ShownText(Kel_BLC* out) const;

  // The shown text at a cell, opaque, in the caption's font and colours.
  void Draw(std::int16_t column, std::int16_t row, Kel_DC* dc) const;
  // On a filled box frame height rows high behind the field's cell.
  void DrawInBox(const Kel_BOX0* field, Kel_DC* dc) const;
  // At the column of the report's current line, in the caption's font and colours.
  void PrintToReport(std::int16_t column) const;

  Kel_BLC_STR text;
  std::int16_t background = 7;
  std::int16_t textColor = 1;
  std::int16_t font = 4;
  std::int16_t frameHeight = 4;
  std::int16_t width = kWidth;
};

#endif
