// The definition table: the station's measured-value definitions with the module table and
// the calibration table inside it, the references between the three, and the output-value
// form built from a definition.
#ifndef SERANTO_MEASURE_KEL_PZO_MV_H
#define SERANTO_MEASURE_KEL_PZO_MV_H

#include <cstdint>

#include "measure/Kel_PZE_CAL.h"
#include "measure/Kel_PZE_MV.h"
#include "measure/Kel_PZE_ZV.h"
#include "testprog/Kel_PZO.h"

class Kel_MSK;

class Kel_PZO_MV : public Kel_PZO {
 public:
  static constexpr std::int16_t kFirstId = 40;
  static constexpr std::int16_t kLastId = 49;
  static constexpr const char* kMaskFile = "PzMV.TSY";
  // Report lines one definition takes.
  static constexpr std::int16_t kPrintLines = 12;
  static constexpr const char* kFormName = "PzMV";
  // The slot form and its key bar.
  static constexpr const char* kSlotFormFile = "PzMV.TXF";
  static constexpr std::int16_t kSlotForm = 262;
  static constexpr std::int16_t kSlotKeyBar = 260;
  // Form fields that open the output-value form and the module's help (the others are
  // the row's).
  static constexpr std::int16_t kFieldOutputForm = 16;
  static constexpr std::int16_t kFieldHelp = 25;

  Kel_PZO_MV();
  ~Kel_PZO_MV() override;

  Kel_ELLI* NewElement() override;
  bool MaskFile(Kel_FILE* file) override;
  // Calibration chains, slot calibrations and module references; always true.
  bool CheckRefs() override;
  // After the calibration field of a slot (60-67) of the selected row was edited.
  using Kel_PZO::FieldRef;
  void FieldRef(std::int16_t fieldId) override;

  Kel_PZE_MV* DefinitionAt(std::int32_t i);

  // Editing: pop-ups and sub-forms by field, the module and slot calibrations chosen or
  // edited in their tables, the output-value form of the selected row, the slot dialog.
  void FormFileName(Kel_FILE* file) override;
  // The help of the selected definition's module; nothing without one.
  void ShowHelp(HWND owner) override;
  std::int16_t OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) override;
  bool FieldDialog(std::int16_t& code, Kel_WP_CL* pane) override;
  std::uint16_t FieldKeyMask(std::int16_t fieldId) override;
  // The value list of the selected row and the slot calibrations' captions.
  void DrawCurrent(Kel_MSK* form, Kel_DC* surface) override;
  // The row text, the hardware and software words, the detail title and a line per slot.
  void PrintRow(std::int32_t index, Kel_BLC* text) override;
  // The output-value form of the selected row, bound to the table's value block, in a
  // sub-window at that cell; false with no row or no form.
  bool ShowOutputForm(std::int16_t& code, std::int16_t column, std::int16_t row, Kel_WP_CL* pane);
  // Form 262 of "PzMV.TXF" on slot k of the selected row; pop-up 160 without a row.
  bool SlotDialog(std::int16_t k, Kel_WP_CL* pane);

  Kel_PZO_ZV& Modules() { return m_modules; }
  Kel_PZO_CAL& Calibrations() { return m_calibrations; }
  ChannelValueBlock& Values() { return m_values; }

 private:
  void ResolveSlots(Kel_PZE_MV* row);
  // Choose (F3) or edit (F4) the row of table that the field refers to.
  std::int16_t ReferenceCommand(Kel_ELO& table, std::int16_t& code, Kel_BOX0* field,
                                Kel_WP_CL* pane);

  Kel_PZO_ZV m_modules;
  Kel_PZO_CAL m_calibrations;
  ChannelValueBlock m_values;
};

// The output-value form of a definition: a header, the status field, a field per output
// real and flag byte, and the value list as footer. False when no field could be made.
bool BuildOutputMask(const Kel_PZE_MV& row, Kel_MSK* form);

#endif
