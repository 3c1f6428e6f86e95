// The report page as form fields and caption lines print onto it: the lower layers write
// through this narrow interface, which the report writer implements and registers in
// g_Report, so that they need not know the writer.
#ifndef SERANTO_BASE_KEL_REPORT_H
#define SERANTO_BASE_KEL_REPORT_H

#include <cstdint>

class Kel_BLC;

class Kel_REPORT {
 public:
  virtual ~Kel_REPORT() = default;
  virtual std::int32_t Line() const = 0;
  virtual std::int16_t LinesPerPage() const = 0;
  virtual std::int16_t LeftColumn() const = 0;
  // False, and no change, for a line outside the page.
  virtual bool GoToLine(std::int32_t n) = 0;
  virtual void NewPage() = 0;
  virtual bool OutputText(const Kel_BLC* text, std::int16_t column) = 0;
  // The text ending at the column.
  virtual void WriteRightAt(const Kel_BLC* text, std::int16_t column) = 0;
  virtual void SelectFont(std::int16_t font) = 0;
  virtual void SetColors(std::int16_t text, std::int16_t back) = 0;
  // Text background filled (true) or left as it is.
  virtual void SetBackOpaque(bool opaque) = 0;
  // The text at the left column as one line of its own.
  virtual void WriteLine(const Kel_BLC* text) = 0;
  virtual bool NewLine() = 0;
  // True when n more lines fit on the page.
  virtual bool LinesFit(std::int32_t n) const = 0;
  // A line of underscores, count long (0: the whole width).
  virtual void Underline(std::int16_t count) = 0;
};

// Null until the report writer is set up; printing onto the report then does nothing.
extern Kel_REPORT* g_Report;

#endif
