// The header block's eight lines in forms: bound to a form's fields, built as a form of their
// own, edited and shown on the frame's form page, and printed into the report.
#ifndef SERANTO_TESTPROG_KEL_KOPF_FORM_H
#define SERANTO_TESTPROG_KEL_KOPF_FORM_H

#include <cstdint>
#include <functional>

class Kel_BOX0;
class Kel_KOPF;
class Kel_MSK;

class Kel_KOPF_FORM {
 public:
  // Field ids 10 to 17 (over a base) stand for lines 0 to 7.
  static constexpr std::int16_t kFirstLineField = 10;
  // Layout of the built form's fields.
  static constexpr std::int16_t kColumn = 28;
  static constexpr std::int16_t kLabelWidth = 22;
  static constexpr std::int16_t kValueWidth = 35;
  static constexpr std::int16_t kUnitWidth = 15;
  static constexpr std::int16_t kFirstRow = 2;

  explicit Kel_KOPF_FORM(Kel_KOPF& block) : m_block(block) {}

  // Binds the field to line (id - base - 10) when that is 0 to 7; false otherwise.
  bool BindBox(Kel_BOX0* box, std::int16_t base);
  // Every field whose id is firstId to firstId + 7 bound to line (id - firstId); the count.
  std::int32_t BindBoxes(Kel_MSK* form, std::int16_t firstId);
  // Exactly eight text fields one row apart (two for spacing above 1), numbered 1 to 8 and
  // bound to the lines with field ids 1 to 8.
  bool BuildForm(Kel_MSK* form, std::int16_t spacing);
  // The built form (spacing 2) with mask n + 2 of the file over it, run as page n; the code
  // the page ended with, 0 when no page can be shown.
  std::int16_t Edit(const char* file, std::int16_t n);
  // Form page n of the file with its fields 10 to 17 on the lines; the ending code, 0 when
  // the page cannot be shown.
  std::int16_t ShowForm(const char* file, std::int16_t n);
  // The built form (spacing 1) with mask n + 2 of the file over it, into the report.
  bool PrintForm(const char* file, std::int16_t n);

 private:
  bool BindNumberedBoxes(Kel_MSK* form);
  bool BuildAndLoad(Kel_MSK* form, std::int16_t spacing, const char* file, std::int16_t n);
  // Page n of the file with its form bound by bind, run when that succeeds; the code.
  std::int16_t RunOnPage(const char* file, std::int16_t n,
                         const std::function<bool(Kel_MSK*)>& bind);

  Kel_KOPF& m_block;
};

#endif
