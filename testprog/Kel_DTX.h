// The program's text record: a framed caption and up to 27 lines of free text, kept as
// group-1 record lines beside the general record.
#ifndef SERANTO_TESTPROG_KEL_DTX_H
#define SERANTO_TESTPROG_KEL_DTX_H

#include <cstdint>

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "model/Kel_BIG.h"

class Kel_BOX0;
class Kel_DC;
class Kel_MSK;

class Kel_DTX {
 public:
  static constexpr int kLines = 27;
  static constexpr std::int16_t kMaskBit = 10;
  static constexpr const char* kFormFile = "DTX.TXF";
  // The multi-line text box of the text lines.
  static constexpr std::int16_t kTextBoxType = 31;
  static constexpr std::int16_t kTextBoxWidth = 81;

  Kel_DTX();
  Kel_DTX(const Kel_DTX&) = delete;
  Kel_DTX& operator=(const Kel_DTX&) = delete;
  virtual ~Kel_DTX();

  void Clear();
  // 01 08 (when the caption has text) and 01 10 per text line.
  bool WriteRecords(Kel_BLC_ASC* block) const;
  // Takes every group-1 line; false only for another group.
  bool ParseLine(Kel_BLC* line, std::int16_t group, std::int16_t sub);
  // Text line nn := the rest of the line; other indexes are passed over.
  void SetLine(Kel_BLC* line, std::int32_t nn);
  std::int16_t ReadRecord(Kel_BLC_PZ* stream);
  bool BindBox(Kel_BOX0* box, std::int16_t base);
  std::int32_t BindForm(Kel_MSK* form);
  // Form 10 (Edit) or 50 (EditFull) of "DTX.TXF" with every box bound, run until confirmed;
  // false when not confirmed or when the form cannot be shown.
  bool Edit() { return EditForm(10); }
  bool EditFull() { return EditForm(50); }
  void DrawLines(std::int16_t column, std::int16_t firstRow, Kel_DC* dc) const;
  void DrawCaption(Kel_DC* dc, std::int16_t row) const;
  bool AddTextBox(std::int16_t column, std::int16_t row, Kel_MSK* form);

  // Line nn, made when missing; null outside 0..26.
  Kel_BLC_STR* Line(int nn);
  const Kel_BLC_STR* LineOrNull(int nn) const;
  // The name of the loaded program, shown in field 39; kept by the test data.
  void SetProgramName(Kel_BLC_STR* name) { m_programName = name; }

  Kel_BIG caption;

 private:
  bool EditForm(std::int16_t n);

  Kel_BLC_STR* m_lines[kLines] = {};
  Kel_BLC_STR* m_programName = nullptr;
};

#endif
