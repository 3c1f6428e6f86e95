// Characteristics: one measured quantity of one measuring point shown by name, with its value
// in a format of its own and the limits of its tolerance. The list is rebuilt or merged from
// the measuring points whose procedure channels are flagged as characteristics.
#ifndef SERANTO_TESTPROG_KEL_PZE_MRK_H
#define SERANTO_TESTPROG_KEL_PZE_MRK_H

#include <cstdint>

#include "measure/Kel_PZE_DTC.h"
#include "model/Kel_DF.h"
#include "testprog/Kel_ER_PZ.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZE_MS.h"
#include "testprog/Kel_PZO.h"

class Kel_DC;
class Kel_PZO_MS;
class Kel_WP_CL;

class Kel_ER_MST : public Kel_ER_PZ {
 public:
  ~Kel_ER_MST() override;
  Kel_PZE_MS* Row() const;
  // The position row of the referenced point; null while unbound.
  Kel_PZE_DPO* PositionRow() const;
};

class Kel_ER_DTC : public Kel_ER_PZ {
 public:
  ~Kel_ER_DTC() override;
  Kel_PZE_DTC* Row() const;
};

class Kel_PZE_MRK : public Kel_PZE {
 public:
  static constexpr std::int16_t kClassId = 511;
  static constexpr std::int16_t kAltClassId = 30;
  static constexpr std::int16_t kTable = 11;
  static constexpr std::int16_t kFamilyLine = 2;
  static constexpr std::int16_t kFamilyKind = 0;
  // State word: bit 2 keeps the row as the user left it when the list is merged.
  static constexpr std::int16_t kProtected = 0x04;
  static constexpr std::int16_t kNewState = 3;
  static constexpr std::int32_t kPathMax = 50;
  // Field ids.
  static constexpr std::int16_t kFieldValueKind = 30;
  static constexpr std::int16_t kFieldPoint = 31;
  static constexpr std::int16_t kFieldStep = 32;
  static constexpr std::int16_t kFieldPosition = 33;
  static constexpr std::int16_t kFieldRepetition = 34;
  static constexpr std::int16_t kFieldQuantity = 35;
  static constexpr std::int16_t kFieldTolerance = 41;
  static constexpr std::int16_t kFieldLower = 42;
  static constexpr std::int16_t kFieldUpper = 43;
  static constexpr std::int16_t kFieldWord0 = 50;
  static constexpr std::int16_t kFieldPointValue = 91;
  static constexpr std::int16_t kFieldTolValue = 92;
  static constexpr std::int16_t kFieldTolLower = 93;
  static constexpr std::int16_t kFieldTolUpper = 94;
  static constexpr std::int16_t kFieldPointDiagnosis = 95;
  // The column type of a box that shows the characteristic with its value.
  static constexpr std::uint16_t kColumnNameValue = 32;

  Kel_PZE_MRK();
  ~Kel_PZE_MRK() override;

  // Column type 32: "name = value unit" in the box's font and colours; otherwise the name.
  void DrawLine(Kel_BOX0* view, std::int16_t line, Kel_DC* surface, std::int32_t spare) override;
  bool CopyFrom(const Kel_BAS* other) override;
  std::int16_t ClassId() const override;
  std::int16_t AltClassId() const override;
  void InitNew() override;
  // Keys, selectors, words and references; the display format stays.
  void Clear() override;
  // By position, step, repetition and quantity; a row numbered 0 or below goes last.
  bool SortsAfter(const Kel_ELLI* other) const override;
  bool BindBox(Kel_BOX0* field, std::int16_t fieldId) override;
  std::int16_t ReadExtraRecord(Kel_BLC_PZ* stream) override;
  bool WriteRecords(Kel_BLC_PZ* stream) override;
  std::int16_t TableNumber() const override;
  bool WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                      bool strict) override;
  void ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                    Kel_BLC* line) override;

  // Keys and path text from the bound point; false without one.
  bool FillFromPoint();
  // Whether the four keys equal the other row's.
  bool SameKeys(const Kel_PZE_MRK& other) const;
  // Value `quantity` of the bound point, 0 without one.
  double Value() const;
  std::int32_t NameWidth() const;
  bool FormatValue(Kel_BLC* text);
  bool FormatValueUnit(Kel_BLC* text);
  bool FormatNameValue(Kel_BLC* text);
  bool FormatMsValue(Kel_BLC* text) const;

  std::int32_t positionNumber = 0;
  std::int32_t stepNumber = 0;
  std::int16_t repetition = 0;
  std::int16_t quantity = 0;
  std::int16_t valueKind = 0;
  std::int16_t upperSelector = 0;
  std::int16_t lowerSelector = 0;
  std::int16_t words[8] = {};
  Kel_DF format;
  Kel_ER_MST point;
  Kel_ER_DTC tolerance;

 private:
  void AppendFamilyFields(Kel_BLC* line);
  void ReadFamilyFields(Kel_BLC* line);
};

class Kel_PZO_MRK : public Kel_PZO {
 public:
  static constexpr std::int16_t kFirstId = 30;
  static constexpr std::int16_t kLastId = 39;
  static constexpr const char* kMaskFile = "PzMRK.TSY";
  static constexpr const char* kFormFile = "PzMRK";

  Kel_PZO_MRK();
  ~Kel_PZO_MRK() override;

  Kel_ELLI* NewElement() override;
  bool MaskFile(Kel_FILE* file) override;
  void FormFileName(Kel_FILE* file) override;
  std::int16_t OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) override;
  // Pop-up 130: the quantities of the point's definition named by their calibrations; false
  // without a definition.
  bool ShowQuantityPopup(Kel_WP_CL* pane);
  // Pop-up 180: the limits of the tolerance named by the diagnoses of its classes; false
  // without a tolerance.
  bool ShowLimitPopup(Kel_WP_CL* pane);
  // Every row's point looked up by its keys and its tolerance resolved; false without the
  // point list or its tolerance table.
  bool CheckRefs() override;

  Kel_PZE_MRK* CharacteristicAt(std::int32_t i);
  // The list emptied and built again: one row per flagged channel of every point.
  bool Rebuild();
  // The rows brought in line with the points: rows that match keep their number, name and
  // text; protected rows stay as they are; new ones are appended.
  bool Merge();
  // The first row with the keys of `row`; null for none.
  Kel_PZE_MRK* FindMatch(const Kel_PZE_MRK& row);
  void ResolvePoint(Kel_PZE_MRK& row);
  // After field 31 of the selected row was edited: its point resolved and the keys taken.
  bool FieldRef(Kel_BOX0* field) override;

  // Whether a procedure channel yields a characteristic.
  static bool Yields(const Kel_ER_MW_DTC& channel);

  Kel_PZO_MS* points = nullptr;

 private:
  // The row's fields from point p and channel c (kind k), as Rebuild and Merge set them.
  static void FillFromChannel(Kel_PZE_MRK& row, Kel_PZE_MS& p, const Kel_ER_MW_DTC& c);
  // A row appended after `number` was taken as the next free one.
  void TakeNumber(Kel_PZE_MRK& row, std::int32_t number);
  template <class Fn>
  void ForEachYield(Fn&& fn);
  // Mask n with the names given to the boxes numbered from `first`, next to the pane's box.
  bool ShowNamedPopup(Kel_WP_CL* pane, std::int16_t n, std::int16_t first,
                      const Kel_BLC_STR* const* names, int count, const Kel_PZE* owner);
};

#endif
