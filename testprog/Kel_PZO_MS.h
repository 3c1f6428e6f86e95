// The measuring-point list of the loaded program: the work list a test run walks point by
// point, with the overall result of the current piece that its points are added into.
#ifndef SERANTO_TESTPROG_KEL_PZO_MS_H
#define SERANTO_TESTPROG_KEL_PZO_MS_H

#include <atomic>
#include <cstdint>

#include "testprog/Kel_PZE_MS.h"
#include "testprog/Kel_PZO.h"

class Kel_BLC;
class Kel_BOX0;
class Kel_DC;
class Kel_DHW;
class Kel_MSK;
class Kel_WP_CL;
class Kel_PZO_DPO;
class Kel_PZO_DPR;
class Kel_PZO_DSE;
class Kel_PZO_DTC;

// Where the overall result is shown: the start-up installs one that writes the main frame's
// status line (whose setters any thread may call); until then the result goes nowhere.
class Kel_STATUS_SINK {
 public:
  virtual ~Kel_STATUS_SINK();
  virtual void SetStatusColors(std::int16_t field, std::int16_t background,
                               std::int16_t textColor) = 0;
  virtual void SetStatusString(std::int16_t field, const Kel_BLC* text) = 0;
};

// Null restores the silent fallback; the previous sink is given back.
Kel_STATUS_SINK* Kel_SetStatusSink(Kel_STATUS_SINK* sink);

// The overall result of one piece: the deciding diagnosis over its points and the verdict.
class Kel_GES {
 public:
  static constexpr std::uint16_t kRunning = 0x80;
  static constexpr std::uint16_t kRunEnded = 0x04;
  static constexpr std::uint16_t kVerdictMask = 0x1C;
  static constexpr std::uint16_t kErrorBit = 0x10;
  static constexpr std::int16_t kStatusField = 5;

  Kel_GES() = default;
  Kel_GES(const Kel_GES&) = delete;
  Kel_GES& operator=(const Kel_GES&) = delete;
  virtual ~Kel_GES();

  void Reset() {
    deciding = nullptr;
    flags = 0;
  }
  void StartRun() { flags = static_cast<std::uint16_t>(flags | kRunning); }
  // Only a run that started ends with a result: a piece without points has none.
  void EndRun();
  bool IsGood() const { return (flags & kVerdictMask) == 4; }
  bool IsFailed() const { return (flags & kVerdictMask) > 4; }
  void ResultColors(std::int16_t& first, std::int16_t& second) const;
  // The row shown for the result: the deciding diagnosis, or for kind 1 its first sort bin
  // when that is bound. Null without a deciding diagnosis.
  const Kel_PZE* ShownRow(std::int16_t kind) const;
  // "name;text" of the shown row; empty without a deciding diagnosis.
  void FormatStatus(std::int16_t kind, Kel_BLC* text) const;
  void ShowInStatus(std::int16_t kind) const;
  void ClearStatus() const;
  // The shown row's name (box 1, row 2) and text (box 2, row 6) in the result colours; a
  // box stays unbound when its text is empty.
  void AddResultBoxes(Kel_MSK* form, std::int16_t kind);

  Kel_PZE_DIA* deciding = nullptr;
  std::uint16_t flags = 0;
};

class Kel_PZO_MS : public Kel_PZO {
 public:
  static constexpr const char* kMaskFile = "PzMS.TSY";
  static constexpr const char* kFormFile = "PzMS";

  Kel_PZO_MS();
  ~Kel_PZO_MS() override;

  Kel_ELLI* NewElement() override;
  bool MaskFile(Kel_FILE* file) override;
  void FormFileName(Kel_FILE* file) override;

  // The editor: codes on the selected field of the point form, the same in the frame's
  // panes, and the captions of the rows the point refers to.
  std::int16_t OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) override;
  bool FieldDialog(std::int16_t& code, Kel_WP_CL* pane) override;
  void DrawCurrent(Kel_MSK* form, Kel_DC* surface) override;
  // The output values of the point's definition in a pop-up at the cell; false without a
  // point or a bound definition.
  bool ShowOutputForm(Kel_PZE_MS* point, std::int16_t column, std::int16_t row, Kel_WP_CL* pane);
  // The selected point's raw block in form 200 of the module's file (or "ZV.TXF").
  bool ShowRawForm(Kel_WP_CL* pane);

  Kel_PZE_MS* PointAt(std::int32_t i);
  // Every point dropped for points derived anew. Whoever keeps a point compares the
  // generation before using it again.
  void DropAll();
  std::uint32_t Generation() const { return m_generation.load(); }

  // Run state: the result reset and every point cleared for the next piece.
  void ResetRun();
  void ClearResults();
  void MaskStates(std::uint8_t mask);
  bool HasTestableRows();
  // The next point of the run after `point` (from the start when it is null); false at the
  // end of the list, which ends the run of the overall result.
  bool SelectNext(Kel_PZE_MS*& point);
  bool SelectNextFrom(bool fromStart, Kel_PZE_MS*& point);
  // The first point of that position, step and repetition; null for numbers <= 0.
  Kel_PZE_MS* FindPoint(std::int32_t position, std::int32_t step, std::int16_t group);
  // The selected point's definition, position, step and procedure made current in their
  // tables; false without a selected point.
  bool SelectContext();
  bool ShowStepProcedure();
  // One report line per point: number, state, raw words and flags (the listings).
  void DumpList();
  // The descriptions of the selected points: 0 all, 1 the good ones, 2 the failed ones;
  // any other selection shows nothing. Only with all points does a position's line stand
  // once, above its first point.
  void DrawList(std::int16_t column, std::int16_t& row, Kel_DC* surface, int selection);
  void PrintList(int selection);

  // After field 24 of the selected point was edited: its definition re-resolved and, when
  // its step's procedure is bound, given to that procedure.
  bool FieldRef(Kel_BOX0* field) override;
  std::uint16_t FieldKeyMask(std::int16_t fieldId) override;

  Kel_GES& Result() { return m_result; }
  const Kel_GES& Result() const { return m_result; }

  // The program's tables the points refer to, linked by the loaded program; not owned.
  Kel_PZO_DPO* positions = nullptr;
  Kel_PZO_DSE* steps = nullptr;
  Kel_PZO_DPR* procedures = nullptr;
  Kel_PZO_DTC* tolerances = nullptr;
  Kel_DHW* hardware = nullptr;

 private:
  // Whether the run takes the point; a point of a position its diagnosis ended is marked.
  bool Takes(Kel_PZE_MS& point);
  // The output form of the selected point at the box's pop-up cell, its output prepared;
  // false without a selected point.
  bool OutputAtBox(Kel_BOX0* box, Kel_WP_CL* pane);
  // Field 20: the point's procedure and its definition's module form.
  std::int16_t ProcedureFieldCommand(std::int16_t& code, Kel_WP_CL* pane, Kel_BOX0* box);

  Kel_GES m_result;
  std::atomic<std::uint32_t> m_generation{0};
};

#endif
