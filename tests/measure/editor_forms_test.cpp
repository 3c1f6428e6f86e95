// The installed forms of the hardware-data and evaluation editors: each loads in every text folder
// with its fields, and every field of a table's forms is one its row (or the station data) binds,
// so a mistyped field id shows here rather than as a dead field on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Kel_BLC.h"
#include "measure/Kel_DHW.h"
#include "measure/Kel_PZE_DIA.h"
#include "measure/Kel_PZE_DSO.h"
#include "measure/Kel_PZE_DTC.h"
#include "measure/Kel_PZE_MV.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "tests/model/install_cfg.h"

namespace {

// Field ids a form holds that its row does not bind: captions and commands.
const std::vector<std::int16_t> kUnbound = {0, 16};

struct FormCase {
  const char* file;
  std::int16_t n;
  std::int32_t fields;
  int table;  // 0 calibration, 1 module, 2 definition, 3 station values, 4 tolerance,
              // 5 diagnosis, 6 sort bin, -1 none
};

const FormCase kForms[] = {
    {"PzCal.TXF", 12, 5, 0},   {"PzCal.TXF", 32, 5, 0},   {"PzCal.TXF", 52, 20, 0},
    {"PzCal.TXF", 132, 5, 0},  {"PzCal.TXF", 302, 3, 0},  {"PzCAL.TSY", 40, 5, 0},
    {"PzCAL.TSY", 60, 20, 0},  {"PzCal.TXF", 102, 1, -1}, {"PzCal.TXF", 162, 1, -1},
    {"PzCAL.TSY", 120, 1, -1}, {"PzZV.TXF", 12, 4, 1},    {"PzZV.TXF", 32, 4, 1},
    {"PzZV.TXF", 52, 24, 1},   {"PzZV.TXF", 302, 3, 1},   {"PzZV.TSY", 40, 4, 1},
    {"PzZV.TSY", 60, 24, 1},   {"PzZV.TXF", 102, 1, -1},  {"PzMV.TXF", 12, 4, 2},
    {"PzMV.TXF", 32, 4, 2},    {"PzMV.TXF", 52, 34, 2},   {"PzMV.TXF", 302, 4, 2},
    {"PzMV.TSY", 40, 4, 2},    {"PzMV.TSY", 60, 34, 2},   {"PzMV.TXF", 102, 1, -1},
    {"PzMV.TXF", 132, 1, -1},  {"PzMV.TXF", 162, 1, -1},  {"PzMV.TXF", 192, 1, -1},
    {"PzMV.TXF", 262, 3, -1},  {"PzMV.TXS", 22, 1, -1},   {"PzMV.TXS", 52, 1, -1},
    {"PzMV.TSY", 110, 1, -1},  {"PzMV.TSY", 130, 1, -1},  {"PzMV.TSY", 150, 1, -1},
    {"PzMV.TSY", 170, 1, -1},  {"PzMV.TSY", 190, 1, -1},  {"DHW.TSY", 30, 8, -1},
    {"DHW.TSY", 70, 12, 3},    {"PzDTC.TXF", 12, 6, 4},   {"PzDTC.TXF", 32, 6, 4},
    {"PzDTC.TXF", 52, 30, 4},  {"PzDTC.TXF", 302, 5, 4},  {"PzDTC.TSY", 40, 6, 4},
    {"PzDTC.TSY", 60, 30, 4},  {"PzDTC.TXF", 102, 1, -1}, {"PzDTC.TSY", 110, 1, -1},
    {"PzDIA.TXF", 12, 7, 5},   {"PzDIA.TXF", 32, 7, 5},   {"PzDIA.TXF", 52, 11, 5},
    {"PzDIA.TXF", 302, 5, 5},  {"PzDIA.TSY", 40, 7, 5},   {"PzDIA.TSY", 60, 11, 5},
    {"PzDIA.TXF", 102, 1, -1}, {"PzDIA.TSY", 110, 1, -1}, {"PzDSO.TXF", 12, 5, 6},
    {"PzDSO.TXF", 32, 5, 6},   {"PzDSO.TXF", 52, 11, 6},  {"PzDSO.TXF", 302, 5, 6},
    {"PzDSO.TSY", 40, 5, 6},   {"PzDSO.TSY", 60, 11, 6},  {"PzDSO.TXF", 102, 1, -1},
    {"PzDSO.TSY", 110, 1, -1},
};

// One row of each evaluation table, as a program holds them.
struct EvaluationRows {
  Kel_PZE_DTC tolerance;
  Kel_PZE_DIA diagnosis;
  Kel_PZE_DSO bin;
};

bool Binds(Kel_DHW& dhw, EvaluationRows& rows, int table, Kel_BOX* box) {
  const std::int16_t id = box->GetFieldId();
  switch (table) {
    case 4:
      return rows.tolerance.BindBox(box, id);
    case 5:
      return rows.diagnosis.BindBox(box, id);
    case 6:
      return rows.bin.BindBox(box, id);
    case 0:
      return dhw.Calibrations().CalAt(0)->BindBox(box, id);
    case 1:
      return dhw.Modules().ModuleAt(0)->BindBox(box, id);
    case 2:
      return dhw.definitions.DefinitionAt(0)->BindBox(box, id);
    default:
      return dhw.BindBox(box);
  }
}

}  // namespace

TEST(EditorForms, LoadInEveryLanguageAndBindToTheirRows) {
  for (int lang : {0, 1}) {
    ASSERT_TRUE(StartOnInstallation(lang));
    Kel_DHW dhw;
    dhw.Calibrations().AppendNew();
    dhw.Modules().AppendNew();
    dhw.definitions.AppendNew();
    EvaluationRows rows;
    for (const FormCase& c : kForms) {
      SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.n) + " language " +
                   std::to_string(lang));
      Kel_MSK form;
      ASSERT_TRUE(form.Load(c.file, c.n));
      EXPECT_EQ(form.Count(), c.fields);
      if (c.table < 0) {
        continue;
      }
      for (std::int32_t i = 0; i < form.Count(); ++i) {
        auto* box = dynamic_cast<Kel_BOX*>(form.Peek(i));
        const std::int16_t id = box->GetFieldId();
        if (std::find(kUnbound.begin(), kUnbound.end(), id) != kUnbound.end()) {
          continue;
        }
        EXPECT_TRUE(Binds(dhw, rows, c.table, box)) << "field id " << id;
      }
    }
  }
}

// The tester triggers a measurement with 0x80 | number in one byte: a definition's number
// outside 1..127 would collide with the start command or another number, so every form that
// edits it holds the range the field editor checks.
TEST(EditorForms, TheMeasurementNumberStaysWithinWhatTheTriggerCarries) {
  const struct {
    const char* typed;
    std::int16_t outside;
  } cases[] = {{"0", 1}, {"1", 0}, {"127", 0}, {"128", 2}, {"300", 2}};
  for (int lang : {0, 1}) {
    ASSERT_TRUE(StartOnInstallation(lang));
    for (const FormCase& c : kForms) {
      Kel_MSK form;
      ASSERT_TRUE(form.Load(c.file, c.n));
      for (std::int32_t i = 0; c.table == 2 && i < form.Count(); ++i) {
        auto* box = dynamic_cast<Kel_BOX*>(form.Peek(i));
        if (box->GetFieldId() != Kel_PZE_MV::kFieldMvNo) {
          continue;
        }
        Kel_PZE_MV row;
        ASSERT_TRUE(row.BindBox(box, Kel_PZE_MV::kFieldMvNo));
        for (const auto& t : cases) {
          Kel_BLC_STR text(t.typed);
          EXPECT_EQ(box->CheckRange(&text), t.outside)
              << c.file << " " << c.n << " language " << lang << ": " << t.typed;
        }
      }
    }
  }
}

TEST(EditorForms, TheHeaderFormHasALineFieldPerHeaderLine) {
  ASSERT_TRUE(StartOnInstallation(0));
  Kel_MSK form;
  ASSERT_TRUE(form.Load(Kel_DHW::kMessageFile, Kel_DHW::kHeaderForm));
  std::vector<std::int16_t> ids;
  for (std::int32_t i = 0; i < form.Count(); ++i) {
    ids.push_back(dynamic_cast<Kel_BOX*>(form.Peek(i))->GetFieldId());
  }
  EXPECT_EQ(ids, (std::vector<std::int16_t>{10, 11, 12, 13, 14, 15, 16, 17}));
}
