// Positions: places on the piece or fixture where test steps run, with the output words sent
// with every point there, a place on the position grid, four DPA rows, a state word that
// says whether and how steps are spread over positions, and the run's diagnosis holder.
#ifndef SERANTO_TESTPROG_KEL_PZE_DPO_H
#define SERANTO_TESTPROG_KEL_PZE_DPO_H

#include <cstdint>

#include "measure/Kel_PZE_DIA.h"
#include "testprog/Kel_ER_PZ.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZE_DPA.h"
#include "testprog/Kel_PZO.h"

class Kel_FILE;
class Kel_PZE_DPO;

class Kel_ER_DPO : public Kel_ER_PZ {
 public:
  ~Kel_ER_DPO() override;
  Kel_PZE_DPO* Row() const;
};

class Kel_PZE_DPO : public Kel_PZE {
 public:
  static constexpr std::int16_t kClassId = 530;
  static constexpr std::int16_t kAltClassId = 220;
  static constexpr std::int16_t kTable = 2;
  static constexpr std::int16_t kFieldSpare = 21;
  static constexpr std::int16_t kFieldOutput0 = 30;
  static constexpr std::int16_t kFieldGrid0 = 40;
  static constexpr std::int16_t kFieldDpa0 = 50;
  // State word.
  static constexpr std::int16_t kActive = 3;
  static constexpr std::int16_t kNumbered = 0x20;
  static constexpr std::int16_t kRunBits = 0x1C;
  // The grid words: column, row, running number and a fourth word.
  enum Grid { kColumn = 0, kRow = 1, kRunning = 2, kFourth = 3 };

  Kel_PZE_DPO();
  ~Kel_PZE_DPO() override;

  bool CopyFrom(const Kel_BAS* other) override;
  std::int16_t ClassId() const override;
  std::int16_t AltClassId() const override;
  void InitNew() override;
  void Clear() override;
  void Renumber(std::int32_t offset, std::int32_t mask) override;
  bool BindBox(Kel_BOX0* field, std::int16_t fieldId) override;
  std::int16_t ReadExtraRecord(Kel_BLC_PZ* stream) override;
  bool WriteRecords(Kel_BLC_PZ* stream) override;
  std::int16_t TableNumber() const override;
  bool WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                      bool strict) override;
  void ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                    Kel_BLC* line) override;

  bool IsActive() const { return (State() & 3) == kActive; }
  // True when both the column and the row are above 0: only then is the position drawn.
  bool GridPlace(std::int16_t& column, std::int16_t& row) const;
  std::uint8_t DpaMask() const;
  // The grid cell's text in the given mode (1 usage and result letter, 2 diagnosis name,
  // 3 its first bin's name, 4 the letter alone).
  bool FormatGridText(std::int16_t mode, Kel_BLC* text) const;
  bool FormatPrintLine(Kel_BLC* text, char end) const;
  // The position on the grid at the origin (x, y): its name ending left of its column, the
  // state mark and the grid text of the mode in the colours of its run state, on white
  // (yellow when highlighted). The grid row; 0 without a grid place.
  std::int16_t DrawAt(std::int16_t x, std::int16_t y, Kel_DC* surface, bool highlight,
                      std::int32_t mode) override;
  // The same in a form's element box at its column (the box's row when line is 0), mode by
  // the box's column type, in the colours of a selected, highlighted or plain line.
  void DrawLine(Kel_BOX0* view, std::int16_t line, Kel_DC* surface, std::int32_t selected) override;
  // The same on the report, at (x, y) from the report's left column and current line.
  std::int16_t PrintAt(std::int16_t x, std::int16_t y, std::int32_t highlight,
                       std::int32_t mode) override;
  // An element box at the grid place moved by (column, row), labelled with the name and
  // closed to input as an inactive position; its row, 0 without a grid place.
  std::int16_t AddBox(std::int16_t& column, std::int16_t& row, Kel_OLLI* form, std::int32_t spare,
                      std::uint16_t columnType) override;

  std::int16_t spare = 0;
  std::int16_t output[4] = {};
  std::int16_t grid[4] = {};
  Kel_ER_DPA dpa[4];
  // Collects the worst diagnosis of the position's points during a run; never stored.
  Kel_ER_DIA diagnosis;

 private:
  template <class Writer>
  std::int16_t WriteGrid(std::int16_t x, std::int16_t y, std::int32_t mode, Writer&& writer) const;
  std::int16_t DrawGridAt(std::int16_t x, std::int16_t y, Kel_DC* surface, std::int32_t mode) const;
  void ReadWords(Kel_BLC* line, bool stateFirst);
  void AppendWords(Kel_BLC* line) const;
};

class Kel_PZO_DPO : public Kel_PZO {
 public:
  static constexpr std::int16_t kFirstId = 220;
  static constexpr std::int16_t kLastId = 229;
  static constexpr const char* kMaskFile = "PzDPO.TSY";
  static constexpr const char* kFormFile = "PzDPO";

  Kel_PZO_DPO();
  ~Kel_PZO_DPO() override;

  Kel_ELLI* NewElement() override;
  // Row 0 at the head, then the DPA references (never required); false without the link.
  bool CheckRefs() override;
  bool MaskFile(Kel_FILE* file) override;
  void FormFileName(Kel_FILE* file) override;
  std::int16_t OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) override;
  bool FieldDialog(std::int16_t& code, Kel_WP_CL* pane) override;
  // The current position with its state's title under field 11 and its DPA rows' captions.
  void DrawCurrent(Kel_MSK* form, Kel_DC* surface) override;

  Kel_PZE_DPO* PositionAt(std::int32_t i);
  // The row text in font 1, then the detail title and the row's print line.
  void PrintRow(std::int32_t index, Kel_BLC* text) override;
  // Re-resolves DPA reference (field - 50) + 1 of the selected row after its field changed.
  bool FieldRef(Kel_BOX0* field) override;
  std::uint16_t FieldKeyMask(std::int16_t fieldId) override;
  // Text number of the mask file that titles the row's state.
  static std::int16_t StateTitle(const Kel_PZE_DPO* row);
  // Mode 3 numbers the active positions 1, 2, ... and marks them; the count. Modes 0-2
  // change nothing and give 1; an empty table, a negative or another mode give 0.
  std::int16_t NumberActive(std::int16_t mode);
  // Diagnoses and verdict bits of the last run go; the state keeps its other bits.
  void ResetRunState();
  void ResetStatistics() { ResetRunState(); }

  Kel_PZO_DPA* dpaTable = nullptr;
};

#endif
