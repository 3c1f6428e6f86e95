// The run-log page: the current record of the run log as numbers in a form, and laid out
// with its field labels in a box below them. PgUp and PgDn step through the file.
#ifndef SERANTO_RESULTS_KEL_WP_DUR_H
#define SERANTO_RESULTS_KEL_WP_DUR_H

#include <cstdint>
#include <string>
#include <vector>

#include "model/Kel_BOX.h"
#include "results/Kel_DUR.h"
#include "shell/Kel_WP_MSK.h"

class Kel_FRM;

inline constexpr const char* kRunLogPageFile = "STAT.TSY";
// Key bar; title and form follow.
inline constexpr std::int16_t kRunLogPage = 198;
inline constexpr std::int16_t kRunLogDumpField = 99;

// One line of a record's layout: a label and its value (no value for the title and for an
// empty row), and the value's width (0: the box's own).
struct Kel_DUR_LINE {
  std::string label;
  std::string value;
  std::int16_t width = 0;
  bool hasValue = false;
};

// The lines of the current record by its kind; none for a kind outside 1..9.
std::vector<Kel_DUR_LINE> Kel_DUR_DumpLines(Kel_DUR& log);
// The lines drawn through a copy of `box`, from its row on.
void Kel_DUR_DumpRecord(Kel_DUR& log, Kel_BOX* box, std::int16_t row, Kel_DC* dc, bool focus);

class Kel_WP_DUR : public Kel_WP_MSK {
 public:
  explicit Kel_WP_DUR(Kel_DUR* log) : m_log(log) {}
  ~Kel_WP_DUR() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Shows the record the number names, when it could be read; otherwise the page stays.
  void ShowRecord();
  // One step of the record number (PgUp -1, PgDn +1) from the number in the form, and the
  // record shown.
  void Step(std::int32_t n);

 private:
  Kel_DUR* m_log;
};

class Kel_BEX_DUR : public Kel_BEX {
 public:
  explicit Kel_BEX_DUR(Kel_DUR* log) : m_log(log) {}
  ~Kel_BEX_DUR() override;
  void Draw(Kel_BOX* field, std::int16_t row, Kel_DC* dc, bool focus) override;
  bool PrintToPage(Kel_BOX* field, std::int16_t columnOffset, std::int16_t rowOffset) override;
  void FullRect(Kel_BOX* field, RECT* out) override;

 private:
  Kel_DUR* m_log;
};

// The page on an open run log, from its last record, until a code other than Enter; the
// code. The statistics menu opens the log and calls it.
std::int16_t Kel_RunRunLogPage(Kel_FRM* frame, Kel_DUR* log);

#endif
