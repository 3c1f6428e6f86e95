// The evaluation tables' editors on the real list pages of the headless back end: the list
// and detail pages of tolerances, diagnoses and sort bins, in German and in English, kept as
// pictures.
#include <gtest/gtest.h>

#include "measure/Kel_PZE_DIA.h"
#include "measure/Kel_PZE_DSO.h"
#include "measure/Kel_PZE_DTC.h"
#include "tests/edition/picture_pages.h"

namespace {

class EvaluationEditorPictures : public EditorPictures {
 protected:
  void SetUp() override {
    EditorPictures::SetUp();
    // The links follow the references: a tolerance names diagnoses, and a diagnosis names a sort
    // bin.
    dias.bins = &bins;
    tols.diagnoses = &dias;
    const struct {
      const char* name;
      const char* text;
      std::int32_t capacity;
    } binRows[] = {{"", "", 0}, {"OUTGOOD", "good parts", 500}, {"OUTBAD", "scrap box", 50}};
    // Record 0 of each table is left without a name, so the named records start at 1 and match the
    // numbers used in the references.
    for (std::int32_t n = 0; n < 3; ++n) {
      auto* bin = dynamic_cast<Kel_PZE_DSO*>(bins.AppendNew());
      bin->InitNew();
      bin->SetNumber(n);
      bin->SetNameText(binRows[n].name);
      bin->SetTextText(binRows[n].text);
      bin->outputNumber = static_cast<std::int16_t>(n);
      bin->capacity = binRows[n].capacity;
      bin->counter = 7 * n;
    }
    const struct {
      const char* name;
      const char* text;
      std::int16_t kind;
      std::int16_t priority;
    } diaRows[] = {{"", "", 0, 0},
                   {"GOOD", "in tolerance", 5, 10},
                   {"LOW", "below the limit", 13, 20},
                   {"HIGH", "above the limit", 13, 20}};
    for (std::int32_t n = 0; n < 4; ++n) {
      auto* dia = dynamic_cast<Kel_PZE_DIA*>(dias.AppendNew());
      dia->InitNew();
      dia->SetNumber(n);
      dia->SetNameText(diaRows[n].name);
      dia->SetTextText(diaRows[n].text);
      dia->SetKind(diaRows[n].kind);
      dia->SetGroup(diaRows[n].priority);
      // Only diagnosis 1, GOOD, goes to bin 1, OUTGOOD; the others, the unnamed record 0 included,
      // go to bin 2, OUTBAD.
      dia->bin.SetNumber(n == 1 ? 1 : 2);
      dia->counter = 3 * n;
    }
    for (std::int32_t n = 0; n < 3; ++n) {
      auto* tol = dynamic_cast<Kel_PZE_DTC*>(tols.AppendNew());
      tol->InitNew();
      tol->SetNumber(n);
      tol->SetNameText(n == 0 ? "" : n == 1 ? "UBAT" : "IRUN");
      tol->SetTextText(n == 1 ? "supply voltage" : "");
      tol->SetKind(Kel_PZE_DTC::kStatistics | Kel_PZE_DTC::kHistogram | Kel_PZE_DTC::kByLimits);
      tol->format.unit.SetText(n == 2 ? "mA" : "V");
      const double limits[4] = {11.0, 11.5, 14.5, 15.0};
      for (int k = 0; k < 4; ++k) {
        // Record 2, IRUN, gets 0, 0, 0 and 250, while the others get the four rising limits.
        tol->limits.limit[k] = n == 2 ? (k == 3 ? 250.0 : 0.0) : limits[k];
      }
      // Five references to four limits; by number they read LOW, LOW, GOOD, HIGH, HIGH.
      const std::int32_t refs[5] = {2, 2, 1, 3, 3};
      for (int k = 0; k < 5; ++k) {
        tol->diagnosis[k].SetNumber(refs[k]);
      }
      tol->x0 = 10.0;
      tol->dx = 0.5;
    }
    // Run once all three tables are filled, and from the bins upwards, so each table is checked
    // after the one it refers to.
    bins.CheckRefs();
    dias.CheckRefs();
    tols.CheckRefs();
  }
  // Declared before the tables that point to it, and therefore destroyed after them.
  Kel_PZO_DSO bins;
  Kel_PZO_DIA dias;
  Kel_PZO_DTC tols;
};

TEST_F(EvaluationEditorPictures, EachEditorInBothLanguages) {
  // Three tables with two pages each make six pictures per language, twelve in all.
  for (int lang : {0, 1}) {
    Kel_ELO* const tables[] = {&tols, &dias, &bins};
    const char* const names[] = {"tolerance", "diagnosis", "sort_bin"};
    for (int t = 0; t < 3; ++t) {
      Picture(lang, std::string(names[t]) + "_detail", [&] {
        // Record 1 is the one shown in detail: UBAT, GOOD or OUTGOOD.
        tables[t]->Select(1);
        tables[t]->EditDefault(2);
      });
      Picture(lang, std::string(names[t]) + "_list", [&] {
        tables[t]->SetView(0);
        tables[t]->EditDefault(0);
      });
    }
  }
}

}  // namespace
