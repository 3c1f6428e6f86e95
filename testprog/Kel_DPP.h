// One test program's table set: the header, the general and text records and the seven linked
// tables, with the program files in their record-line, selective and text-line forms and the
// import of the older one-file-per-table set.
#ifndef SERANTO_TESTPROG_KEL_DPP_H
#define SERANTO_TESTPROG_KEL_DPP_H

#include <cstdint>

#include "base/Kel_KOPF.h"
#include "measure/Kel_PZE_DIA.h"
#include "measure/Kel_PZE_DSO.h"
#include "measure/Kel_PZE_DTC.h"
#include "testprog/Kel_DTX.h"
#include "testprog/Kel_DVG.h"
#include "testprog/Kel_PZE_DPA.h"
#include "testprog/Kel_PZE_DPO.h"
#include "testprog/Kel_PZE_DPR.h"
#include "testprog/Kel_PZE_DSE.h"

class Kel_BLC;
class Kel_BLC_ASC;
class Kel_BLC_PZ;
class Kel_DHW;
class Kel_FILE;

class Kel_DPP {
 public:
  // Mask bits beside the table numbers.
  static constexpr std::int16_t kHeaderBit = 0;
  static constexpr std::int16_t kCharacteristicsBit = 11;
  // Record ids of the whole-file end line and of the line that ends the tables of a text form.
  static constexpr std::int16_t kEndId = 255;
  static constexpr std::int16_t kStopId = 254;
  // Room of the block a program file is written into.
  static constexpr std::int32_t kBlockRoom = 65535;
  // Line 4 of the header on every record-line write.
  static constexpr const char* kFormatMark = " 11 01   06 02 18";
  // The question before saving a program taken from a result file.
  static constexpr std::int16_t kMsgConfirmSave = 90;
  static constexpr std::uint32_t kConfirmBoxType = 52;
  static constexpr std::int16_t kImportFormat = 71;

  Kel_DPP();
  Kel_DPP(const Kel_DPP&) = delete;
  Kel_DPP& operator=(const Kel_DPP&) = delete;
  virtual ~Kel_DPP();

  void Clear();
  bool ClearAndLinkHw(Kel_DHW* hardware);
  void ClearSelected(std::uint16_t mask);
  // Targets before the rows naming them; false when any table has an unresolved row.
  bool ResolveAll();
  void ResetStatistics();
  void ResetRunFlags();

  // Record lines.
  bool Write(Kel_BLC_PZ* stream);
  bool WriteTables(Kel_BLC_PZ* stream);
  bool WriteSelected(Kel_BLC_PZ* stream);
  // Reads the header and then every record in whatever order it stands, until the end line,
  // a stop line or the end of the text; false without a header or any record after it.
  bool Read(Kel_BLC_PZ* stream);

  // Text lines.
  bool WriteTextLines(Kel_BLC_ASC* block, bool strict);
  bool RouteTextLine(Kel_BLC* line, std::int16_t lineId, std::int32_t rowIndex,
                     std::int16_t format);
  // Clears, reads the header and routes lines up to the 254 line (or an unrouted 255 line).
  bool ReadTextLines(Kel_BLC_ASC* text);
  bool AppendTextLines(Kel_BLC_ASC* text);

  // The older file set, each file read to its end.
  void ImportSteps(Kel_BLC_ASC* text);
  void ImportPositions(Kel_BLC_ASC* text);
  void ImportEvaluation(Kel_BLC_ASC* text);
  void ImportDpa(Kel_BLC_ASC* text);
  void ImportGeneral(Kel_BLC_ASC* text);

  bool ConfirmSave();

  // Program files. Saves replace the file whole or leave it as it was; a load that fails
  // leaves the program as it was. A load that passed lines over tells the user how many.
  bool SaveRecordFile(Kel_FILE* file);
  bool LoadRecordFile(Kel_FILE* file);
  // The tables whose bits are set (store mode 2), the characteristics as text lines when
  // bit 11 is set.
  bool SaveSelectiveFile(Kel_FILE* file, std::uint16_t mask);
  bool LoadSelectiveFile(Kel_FILE* file);
  bool SaveTextFile(Kel_FILE* file);
  bool LoadTextFile(Kel_FILE* file);
  // "DVG", "DSE", "DPO", "DPR" and "DPA" beside the file's name, each when it can be read;
  // false when none could.
  bool ImportOlderSet(Kel_FILE* file);

  // Whole programs in blocks, for the files and for converting between the forms.
  bool WriteRecordBlock(Kel_BLC_PZ* block);
  bool WriteSelectiveBlock(Kel_BLC_PZ* block, std::uint16_t mask);
  bool WriteTextBlock(Kel_BLC_ASC* block);
  // The end line (or, for the selective form, the header and a record) must be there, else
  // nothing changes and the result is false.
  bool ReadRecordBlock(Kel_BLC_PZ* block);
  // A record-line text that ends with its end line and holds a record after its header:
  // what must hold before a read may clear anything.
  static bool IsWholeRecordBlock(const Kel_BLC_PZ* block);
  bool ReadSelectiveBlock(Kel_BLC_PZ* block);
  bool ReadTextBlock(Kel_BLC_ASC* block);

  // Lines the last read passed over; whether it met the end line or the stop line.
  std::int32_t IgnoredLines() const { return m_ignored; }
  bool EndSeen() const { return m_endSeen; }
  bool StopSeen() const { return m_stopSeen; }

  Kel_KOPF header;
  Kel_DVG general;
  Kel_DTX texts;
  Kel_PZO_DSE steps;
  Kel_PZO_DPO positions;
  Kel_PZO_DPA dpa;
  Kel_PZO_DPR procedures;
  Kel_PZO_DTC tolerances;
  Kel_PZO_DIA diagnoses;
  Kel_PZO_DSO bins;
  // Set when the program came from a result data file: saving asks first.
  std::uint8_t fromResultFile = 0;
  // The characteristics list of the loaded program, written and read with the tables; not
  // owned. Without it their lines are passed over.
  Kel_PZO* characteristics = nullptr;

 private:
  static constexpr int kTables = 7;
  // The tables in file order, test steps to sort bins.
  Kel_PZO* TableAt(int i);
  Kel_PZO* TableOfNumber(std::int16_t n);
  bool ReadRecordFrom(Kel_BLC_PZ* stream, bool selective);
  void ReadTailTextLines(Kel_BLC_ASC* text);
  // A load's result: a program read from a file is no longer one from a result file, and the
  // user is told how many lines were passed over.
  bool Loaded(const Kel_FILE* file, bool ok);

  std::int32_t m_ignored = 0;
  bool m_endSeen = false;
  bool m_stopSeen = false;
};

#endif
