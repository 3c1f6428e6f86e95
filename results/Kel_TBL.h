// The result table: the measured values of one test in columns per quantity, repetition and
// step, a block of columns per position, laid out to a line width and written to the
// printer, the screen document, a drawing surface and the ';'-separated export lines. Its
// heads, cells and positions are rows of three tables of their own.
#ifndef SERANTO_RESULTS_KEL_TBL_H
#define SERANTO_RESULTS_KEL_TBL_H

#include <cstdint>
#include <functional>
#include <string>

#include "results/Kel_SUM.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZE_DPO.h"
#include "testprog/Kel_PZO.h"

class Kel_BLC;
class Kel_BOX0;
class Kel_DC;
class Kel_DOKU;
class Kel_FILE;
class Kel_MSK;
class Kel_PZE_DSE;
class Kel_PZE_MS;
class Kel_PZO_DSE;
class Kel_PZO_MS;

// The field ids the table rows' own 16-bit fields bind to.
inline constexpr std::int16_t kTblFirstField = 25;

// A column head: one quantity of one repetition of a measuring step; its number is the
// element number.
class Kel_PZE_TBL_KOPF : public Kel_PZE {
 public:
  static constexpr std::int16_t kFieldRepetition = kTblFirstField;
  static constexpr std::int16_t kFieldChannel = kTblFirstField + 1;
  static constexpr std::int16_t kFieldWidth = kTblFirstField + 2;
  static constexpr std::int16_t kFieldColumn = kTblFirstField + 3;

  Kel_PZE_TBL_KOPF();
  ~Kel_PZE_TBL_KOPF() override;

  bool CopyFrom(const Kel_BAS* other) override;
  void Clear() override;
  bool BindBox(Kel_BOX0* field, std::int16_t fieldId) override;

  void ComputeWidth();
  // 1 the step's name (repetition 0) or the repetition, 2 the quantity's name, 3 its unit,
  // else the head's number.
  std::string HeadText(int line) const;

  const Kel_PZE_DSE* step = nullptr;
  std::int16_t repetition = 0;
  std::int16_t channel = 0;
  std::int16_t width = 0;
  std::int16_t column = 0;  // start inside the group, the first head at 1
};

// A position of the table's points, in order of first appearance; its element number is
// the block its cells go to.
class Kel_PZE_TBL_POS : public Kel_PZE {
 public:
  Kel_PZE_TBL_POS();
  ~Kel_PZE_TBL_POS() override;

  void Clear() override;

  Kel_ER_DPO position;
};

// A cell: one quantity of one measuring point. None of the pointers is owned.
class Kel_PZE_TBL_RUMPF : public Kel_PZE {
 public:
  static constexpr std::int16_t kFieldPointIndex = kTblFirstField;
  static constexpr std::int16_t kFieldChannel = kTblFirstField + 1;
  static constexpr std::int16_t kFieldBlock = kTblFirstField + 2;
  static constexpr std::int16_t kFieldHeadNumber = kTblFirstField + 3;

  Kel_PZE_TBL_RUMPF();
  ~Kel_PZE_TBL_RUMPF() override;

  // The position entry is not copied: LinkCells sets it from the point.
  bool CopyFrom(const Kel_BAS* other) override;
  void Clear() override;
  bool BindBox(Kel_BOX0* field, std::int16_t fieldId) override;

  // The element number, under the name the table's users read it by.
  const std::int32_t& number = m_number;
  const Kel_PZE_TBL_KOPF* head = nullptr;
  const Kel_PZE_TBL_POS* positionEntry = nullptr;
  const Kel_PZE_MS* point = nullptr;
  std::int16_t pointIndex = 0;
  std::int16_t channel = 0;
  std::int16_t block = 0;
  std::int16_t headNumber = 0;
};

// The three lists. At (i) is for an i within the list.
class Kel_PZO_TBL_KOPF : public Kel_PZO {
 public:
  static constexpr const char* kMaskFile = "PzTAB.TSY";

  Kel_PZO_TBL_KOPF();
  ~Kel_PZO_TBL_KOPF() override;

  Kel_ELLI* NewElement() override;
  bool MaskFile(Kel_FILE* file) override;

  bool BuildFromSteps(Kel_PZO_DSE* steps);
  void AddHead(const Kel_PZE_DSE* step, std::int32_t number, std::int16_t repetition,
               std::int16_t channel);
  const Kel_PZE_TBL_KOPF* FindHead(std::int32_t step, std::int16_t repetition,
                                   std::int16_t channel) const;
  // The heads, their total width and the running column.
  void Clear();
  const Kel_PZE_TBL_KOPF& At(std::int32_t i) const;

  std::int16_t totalWidth = 0;

 private:
  std::int16_t m_column = 1;
};

class Kel_PZO_TBL_POS : public Kel_PZO {
 public:
  Kel_PZO_TBL_POS();
  ~Kel_PZO_TBL_POS() override;

  Kel_ELLI* NewElement() override;

  bool BuildFromPoints(Kel_PZO_MS* points);
  const Kel_PZE_TBL_POS* FindPosition(std::int32_t position) const;
  void AddPosition(Kel_PZE_DPO* row);
};

class Kel_PZO_TBL_RUMPF : public Kel_PZO {
 public:
  static constexpr const char* kMaskFile = "PzTAB.TSY";

  Kel_PZO_TBL_RUMPF();
  ~Kel_PZO_TBL_RUMPF() override;

  Kel_ELLI* NewElement() override;
  bool MaskFile(Kel_FILE* file) override;

  bool BuildFromPoints(Kel_PZO_MS* points);
  void AddCell(std::int32_t number, std::int16_t pointIndex, std::int16_t channel,
               const Kel_PZE_MS* point);
  Kel_PZE_TBL_RUMPF& At(std::int32_t i);
  const Kel_PZE_TBL_RUMPF& At(std::int32_t i) const;
};

class Kel_TBL {
 public:
  Kel_TBL();
  virtual ~Kel_TBL();

  // Widths, offsets, counters and indices 0; the number width setting and pointers stay.
  void Clear();
  void LinkCells();
  // The kind is kept; the fourth and sixth arguments are not used.
  void Layout(std::int16_t kind, std::int16_t width, std::int16_t numberWidthSetting,
              std::int16_t unused4, std::int16_t positionMode, std::int16_t unused6);
  void LayoutForWidth(std::int16_t width);
  bool NextBlock();
  void NewLine();
  void ResetPaging();

  std::string HeadLine(int line) const;
  void PrintHeadLines(Kel_DOKU& doku, int first, int last) const;
  void WriteHeadLines(Kel_DOKU& doku, int first, int last) const;
  void DrawHeadLines(int unused, std::int32_t row, Kel_DC* surface, int first, int last) const;

  void PrintRows(Kel_DOKU& doku);
  void PrintAll(Kel_DOKU& doku);
  void WriteRows(Kel_DOKU& doku);
  void DrawPage(std::int32_t column, std::int32_t row, Kel_DC* surface);
  // Which point and quantity each cell shows ("point:channel", "index-channel" without one).
  void PrintCellMap(Kel_DOKU& doku);
  // Head lines 1-3 as text boxes per block and a line of '-' below them.
  void HeadToForm(std::int16_t column, std::int16_t row, Kel_MSK* form) const;
  // The test number's box, then a value box per cell of a point and a head, blocks placed
  // as on the printer with the head lines above the first line.
  void RowsToForm(std::int16_t column, std::int16_t row, Kel_MSK* form);

  // Each column's head text of the kind (0 position, 1 step, 2 calibration, 3 unit) or its
  // value text, columns without a measuring point left out; the Text forms append each field
  // with its ';'.
  void ColumnFields(int kind, const std::function<void(const std::string&)>& field) const;
  void ValueFields(const std::function<void(const std::string&)>& field) const;
  void ColumnText(int kind, Kel_BLC* line) const;
  void ValuesText(Kel_BLC* line) const;

  Kel_PZO_TBL_RUMPF cells;
  Kel_PZO_TBL_KOPF heads;
  Kel_PZO_TBL_POS positions;
  Kel_PZO_MS* pointList = nullptr;
  Kel_BlockDat* blockData = nullptr;

  std::int16_t positionWidth = 0;
  std::int16_t numberWidth = 0;
  std::int16_t blockCounter = 0;
  std::int16_t pageLine = 0;
  std::int16_t numberWidthSetting = 4;
  std::int16_t xOffset = 0;
  std::int16_t cellStart = 0;
  std::int16_t positionStart = 0;
  std::int16_t positionPartWidth = 0;
  std::int16_t groupWidth = 0;
  std::int16_t groupsPerBlock = 0;
  std::int16_t groupIndex = 0;
  std::int16_t blockWidth = 0;
  std::int16_t blocksPerLine = 0;
  std::int16_t positionCount = 0;  // lines per row after LayoutForWidth
  std::int16_t blockIndex = 0;
  std::int32_t testNumber = 0;
  bool rowStart = false;
  bool first = false;
  std::int16_t kind = 0;

 private:
  class Sink;
  class PrinterSink;
  class DocumentSink;
  class SurfaceSink;
  class FormSink;
  // The test number's display type in a form.
  static constexpr std::int16_t kNumberDisplay = 14;
  void Rows(Sink& sink, bool cellMap);
  void WidenForPositionNames();
  void FitGroups(std::int16_t width);
  void GrowBySpare(std::int16_t width);
  bool TestFailed() const;
};

#endif
