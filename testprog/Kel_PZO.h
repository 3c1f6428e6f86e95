// The table base of every test-program table: an owning list of rows with a text-line id
// range, counting, lookups by number and by name, and the record-line and text-line readers
// and writers, on the editable list that gives every table its editing.
#ifndef SERANTO_TESTPROG_KEL_PZO_H
#define SERANTO_TESTPROG_KEL_PZO_H

#include <cstdint>

#include "model/Kel_ELO.h"
#include "testprog/Kel_PZE.h"

class Kel_BLC;
class Kel_BLC_ASC;
class Kel_BLC_PZ;
class Kel_FILE;

class Kel_PZO : public Kel_ELO {
 public:
  // Rows the text-line form can address: positions 0 to kTextRowMax.
  static constexpr std::int32_t kTextRowMax = 999;
  static constexpr std::int16_t kEndRecord = 255;

  Kel_PZO();
  ~Kel_PZO() override;

  // A new, cleared row of the table's class.
  Kel_ELLI* NewElement() override;
  // The table's mask file, located along the text folders ("PZ.TSY").
  bool MaskFile(Kel_FILE* file) override;

  // Record lines.
  virtual std::int16_t ReadRecordsReplace(Kel_BLC_PZ* stream);
  virtual std::int16_t ReadRecords(Kel_BLC_PZ* stream);
  virtual std::int16_t CanRead(Kel_BLC_PZ* stream);
  virtual bool WriteRecords(Kel_BLC_PZ* stream);
  virtual bool WriteEndRecord(Kel_BLC_PZ* stream, std::int16_t recordId);
  void StoreRow(Kel_PZE* row, Kel_BLC_PZ* stream);

  // Text lines. A line routed to a position outside 0-999 is taken and dropped, and counted.
  bool RouteTextLine(Kel_BLC* line, std::int16_t lineId, std::int32_t rowIndex,
                     std::int16_t format);
  bool ReadTextLines(Kel_BLC_ASC* text, std::int16_t format);
  // Refuses (false, nothing written) a table of more rows than the form can address.
  bool WriteTextLines(Kel_BLC_ASC* block, bool strict);
  // Lines dropped since the last ReadTextLines began (or ClearDroppedLines).
  std::int32_t DroppedLines() const { return m_droppedLines; }
  void ClearDroppedLines() { m_droppedLines = 0; }

  Kel_PZE* RowAt(std::int32_t i);
  bool RowText(std::int32_t index, Kel_BLC* text);

  // Printing through the report writer; nothing without it.
  // One row as report lines; the base writes its row text as one line.
  virtual void PrintRow(std::int32_t index, Kel_BLC* text);
  // Mode 1 or 2 (low three bits): each row by PrintRow, with its row text first when mode
  // has bit 1; any other mode: the row texts alone. Rows not in use are left out when
  // onlyUsed is set.
  void Print(std::int16_t mode, bool skipWhenEmpty, bool onlyUsed);
  // Title text 12 of the mask file when which is 1, else title text 11, as one report line.
  void PrintTitleLine(std::int16_t which);
  std::int32_t CountUsed();
  std::int32_t CountUsedUnresolved();
  std::int32_t CountNew();
  void ResetUsage();
  bool NumberToName(std::int32_t number, Kel_BLC* text);
  bool AppendNameOfNumber(std::int32_t number, Kel_BLC* text);
  bool NameEquals(std::int32_t index, const Kel_BLC* text);
  bool SeekName(const Kel_BLC* text);
  // The same search under the name other parts of the program know it by.
  bool FindByName(const Kel_BLC* text) { return SeekName(text); }
  std::int16_t GroupAt(std::int32_t index);
  bool RowInUse(std::int32_t index, bool strict);
  bool DuplicateWithMark();

  std::int16_t FirstId() const { return m_firstId; }
  std::int16_t LastId() const { return m_lastId; }

 protected:
  std::int16_t ReadRecordsFrom(Kel_BLC_PZ* stream, bool replace);

  std::int16_t m_firstId = 0;
  std::int16_t m_lastId = 0;
  std::int32_t m_droppedLines = 0;
  // The class of the rows that text lines were last routed to.
  Kel_RowCast<Kel_PZE> m_asRow;
};

#endif
