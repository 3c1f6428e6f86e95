// The result table: the measured values of one test in columns per quantity, repetition and
// step, a block of columns per position, laid out to a line width and written to the
// printer, the screen document, a drawing surface and the ';'-separated export lines.
#ifndef SERANTO_RESULTS_KEL_TBL_H
#define SERANTO_RESULTS_KEL_TBL_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "results/Kel_SUM.h"

class Kel_BLC;
class Kel_DC;
class Kel_DOKU;
class Kel_MSK;
class Kel_PZE_DPO;
class Kel_PZE_DSE;
class Kel_PZE_MS;
class Kel_PZO_DSE;
class Kel_PZO_MS;

// A column head: one quantity of one repetition of a measuring step.
struct Kel_PZE_TBL_KOPF {
  std::int32_t number = 0;
  const Kel_PZE_DSE* step = nullptr;
  std::int16_t repetition = 0;
  std::int16_t channel = 0;
  std::int16_t width = 0;
  std::int16_t column = 0;  // start inside the group, the first head at 1

  void ComputeWidth();
  // 1 the step's name (repetition 0) or the repetition, 2 the quantity's name, 3 its unit,
  // else the head's number.
  std::string HeadText(int line) const;
};

struct Kel_PZE_TBL_POS {
  std::int32_t number = 0;
  std::int32_t position = 0;  // the position row's number
  const Kel_PZE_DPO* row = nullptr;
};

// A cell: one quantity of one measuring point.
struct Kel_PZE_TBL_RUMPF {
  std::int32_t number = 0;
  const Kel_PZE_TBL_KOPF* head = nullptr;
  const Kel_PZE_TBL_POS* positionEntry = nullptr;
  const Kel_PZE_MS* point = nullptr;
  std::int16_t pointIndex = 0;
  std::int16_t channel = 0;
  std::int16_t block = 0;
  std::int16_t headNumber = 0;
};

class Kel_PZO_TBL_KOPF {
 public:
  bool BuildFromSteps(Kel_PZO_DSE* steps);
  void AddHead(const Kel_PZE_DSE* step, std::int32_t number, std::int16_t repetition,
               std::int16_t channel);
  const Kel_PZE_TBL_KOPF* FindHead(std::int32_t step, std::int16_t repetition,
                                   std::int16_t channel) const;
  void Clear();
  std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
  const Kel_PZE_TBL_KOPF& At(std::int32_t i) const { return *m_items[i]; }

  std::int16_t totalWidth = 0;

 private:
  // Heads are referred to by the cells: they stay where they were made.
  std::vector<std::unique_ptr<Kel_PZE_TBL_KOPF>> m_items;
  std::int16_t m_column = 1;
};

class Kel_PZO_TBL_POS {
 public:
  bool BuildFromPoints(Kel_PZO_MS* points);
  const Kel_PZE_TBL_POS* FindPosition(std::int32_t position) const;
  void AddPosition(const Kel_PZE_DPO* row, std::int32_t position);
  void Clear() { m_items.clear(); }
  std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }

 private:
  std::vector<std::unique_ptr<Kel_PZE_TBL_POS>> m_items;
};

class Kel_PZO_TBL_RUMPF {
 public:
  bool BuildFromPoints(Kel_PZO_MS* points);
  void AddCell(std::int32_t number, std::int16_t pointIndex, std::int16_t channel,
               const Kel_PZE_MS* point);
  void Clear() { m_items.clear(); }
  std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
  Kel_PZE_TBL_RUMPF& At(std::int32_t i) { return m_items[i]; }
  const Kel_PZE_TBL_RUMPF& At(std::int32_t i) const { return m_items[i]; }

 private:
  std::vector<Kel_PZE_TBL_RUMPF> m_items;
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
