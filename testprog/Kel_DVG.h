// The program's general record: texts that name and describe it, two numbered texts, a serial
// counter, flag and mode words and note lines, kept as group-1 record lines.
#ifndef SERANTO_TESTPROG_KEL_DVG_H
#define SERANTO_TESTPROG_KEL_DVG_H

#include <cstdint>

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "testprog/Kel_CTR.h"

class Kel_BOX0;
class Kel_MSK;

class Kel_DVG {
 public:
  static constexpr int kWords = 8;
  static constexpr int kNotes = 8;
  static constexpr std::int32_t kTextRoom = 81;
  // Bit of the stream's table mask that selects the record.
  static constexpr std::int16_t kMaskBit = 9;
  static constexpr const char* kFormFile = "DVG.TXF";

  Kel_DVG();
  Kel_DVG(const Kel_DVG&) = delete;
  Kel_DVG& operator=(const Kel_DVG&) = delete;
  virtual ~Kel_DVG();

  void Clear();
  // 01 01 to 01 17 and the note lines; false at the first line that cannot be appended.
  bool WriteRecords(Kel_BLC_ASC* block) const;
  // False for a line of another group and for the text record's lines (8 and 10).
  bool ParseLine(Kel_BLC* line, std::int16_t group, std::int16_t sub);
  std::int16_t ReadRecord(Kel_BLC_PZ* stream);
  bool BindBox(Kel_BOX0* box, std::int16_t base);
  // Every box of a form bound (base 0); the number bound.
  std::int32_t BindForm(Kel_MSK* form);
  // Form page x 50 + 10 of "DVG.TXF" (page within 0..9) on the form page, run; its code, 0
  // when the form cannot be shown.
  std::int16_t Edit(std::int16_t page);
  // Line 27 of "Message.TXT" in the report language with text 1 and text 3.
  bool FormatCaption(Kel_BLC* text) const;
  std::int16_t FirstMode() const { return modes[0]; }

  // Into the report's document list: texts 3, 1 and 2 after their labels, one line each.
  void PrintHeader() const;
  // Every note line longer than one character as a line of the plain report.
  void WriteNoteLines() const;
  // The notes' label, then the note lines beside it, one list line each (one empty line
  // when there is none).
  void AddNoteCells() const;

  // Note line i, made when missing; null outside 0..7.
  Kel_BLC_STR* Note(int i);
  const Kel_BLC_STR* NoteOrNull(int i) const;

  Kel_BLC_STR text1;
  Kel_BLC_STR text2;
  std::int32_t number1 = 0;
  Kel_BLC_STR text3;
  Kel_CTR_TX serial;
  std::int32_t number2 = 0;
  Kel_BLC_STR text4;
  std::int16_t flags[kWords] = {};
  std::int16_t modes[kWords] = {};

 private:
  Kel_BLC_STR* m_notes[kNotes] = {};
};

#endif
