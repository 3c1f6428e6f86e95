// The evaluation listings on the report writer, printed to the file printer and read back,
// and the class-range texts of a tolerance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Kel_LISTING.h"
#include "measure/Kel_PZE_DIA.h"
#include "measure/Kel_PZE_DSO.h"
#include "measure/Kel_PZE_DTC.h"
#include "pdf_text.h"
#include "shell/doku_fixture.h"

namespace {

// A small program's evaluation tables: two bins, a good, a marginal and a failing
// diagnosis, and two tolerances with values collected.
class Listing : public DokuTest {
 protected:
  // Links the three tables, fills them and then checks them in the order bins, diagnoses,
  // tolerances, so that each table refers to one already checked. Values are collected last, after
  // the histogram scale has been set.
  void SetUp() override {
    DokuTest::SetUp();
    ASSERT_EQ(g_Listing != nullptr, true);
    dias.bins = &bins;
    tols.diagnoses = &dias;
    AddBin(1, "OUTGOOD", 3);
    AddBin(2, "OUTBAD", 2);
    // GOOD and MARGIN share kind and bin; what sets them apart in the listings is the priority, 20
    // against 0. The row pointers are kept while more rows are appended and head rows inserted, so
    // the tables must not move their rows.
    good = AddDiagnosis(1, 20, 4, "GOOD", 1, 0);
    marginal = AddDiagnosis(2, 0, 4, "MARGIN", 1, 0);
    bad = AddDiagnosis(3, 30, 12, "BAD", 2, 1);
    good->counter = 3;
    bad->counter = 1;
    u = AddTolerance(1, "UBAT", {9.0, 10.0, 14.0, 15.0});
    // Only the upper limit is set. Clearing references 0, 1 and 3 leaves the good diagnosis in the
    // middle class and the failing one above 2.0.
    i = AddTolerance(2, "IRUN", {0.0, 0.0, 0.0, 2.0});
    i->diagnosis[0].SetNumber(0);
    i->diagnosis[1].SetNumber(0);
    i->diagnosis[3].SetNumber(0);
    ASSERT_TRUE(bins.CheckRefs());
    ASSERT_TRUE(dias.CheckRefs());
    // The check sets the histograms' scale, as loading a program does.
    ASSERT_TRUE(tols.CheckRefs());
    // Three values go into set 1 and the outlier 16 into set 2, so a listing's mean tells which
    // sets it used: 12 for the first alone, 13 for both.
    for (double v : {11.0, 12.0, 13.0}) {
      u->AddValue(v, 1);
    }
    u->AddValue(16.0, 2);
  }

  void AddBin(std::int32_t number, const char* name, std::int32_t counter) {
    auto* row = dynamic_cast<Kel_PZE_DSO*>(bins.AppendNew());
    // Comes before the setters, so that initialising the row cannot undo them.
    row->InitNew();
    row->SetNumber(number);
    row->SetNameText(name);
    row->SetTextText("bin");
    row->SetUsage(1);
    row->counter = counter;
  }
  // The priority is stored as the row's group. The bins are passed as numbers, with 0 for no
  // second bin, and lead to rows only after the table's reference check.
  Kel_PZE_DIA* AddDiagnosis(std::int32_t number, std::int16_t priority, std::int16_t kind,
                            const char* name, std::int32_t bin, std::int32_t altBin) {
    auto* row = dynamic_cast<Kel_PZE_DIA*>(dias.AppendNew());
    row->InitNew();
    row->SetNumber(number);
    row->SetKind(kind);
    row->SetGroup(priority);
    row->SetNameText(name);
    row->SetTextText("verdict");
    row->SetUsage(1);
    row->bin.SetNumber(bin);
    row->altBin.SetNumber(altBin);
    return row;
  }
  // Classes 1 and 5 fail, 2 and 4 are marginal, 3 is good.
  Kel_PZE_DTC* AddTolerance(std::int32_t number, const char* name, std::vector<double> l) {
    auto* row = dynamic_cast<Kel_PZE_DTC*>(tols.AppendNew());
    row->InitNew();
    row->SetNumber(number);
    row->SetNameText(name);
    row->SetTextText("supply");
    row->SetUsage(1);
    row->SetKind(Kel_PZE_DTC::kStatistics | Kel_PZE_DTC::kHistogram | Kel_PZE_DTC::kByLimits);
    row->format.unit.SetText("V");
    for (int k = 0; k < 4; ++k) {
      row->limits.limit[k] = l[k];
    }
    const std::int32_t refs[5] = {3, 2, 1, 2, 3};
    for (int k = 0; k < 5; ++k) {
      row->diagnosis[k].SetNumber(refs[k]);
    }
    // The histogram starts at 10 with classes 1 wide, so 16 falls into 16 to 17, and the ten
    // classes end at 20.
    row->x0 = 10.0;
    row->dx = 1.0;
    return row;
  }

  // PrintedPages is not told which file to read, so files from an earlier print in the same test
  // are removed first.
  void ClearPdfs() {
    for (const auto& e : std::filesystem::directory_iterator(m_pdfFolder.Path())) {
      std::filesystem::remove(e.path());
    }
  }
  // The document list printed and read back as one text.
  std::string PrintedList() {
    // For the Print methods, which put their output into the document list first: call them, then
    // this, to get the list onto paper.
    return PrintedPlain([&] { m_doku->PrintList(); });
  }
  // What the call writes while printing, read back as one text.
  template <class F>
  std::string PrintedPlain(F write) {
    ClearPdfs();
    // The Write methods need an open print job, so the callback runs between begin and end. The
    // pages are read only after EndPrint and joined without a separator, so a pattern can run
    // across a page break.
    EXPECT_TRUE(m_doku->BeginPrint(1));
    write();
    m_doku->EndPrint();
    std::string all;
    for (const std::string& p : PrintedPages()) {
      all += p;
    }
    return all;
  }

  // Declared in the order in which they are referred to. Destruction runs backwards, so the
  // tolerances go before the diagnoses they point to, and those before the bins.
  Kel_PZO_DSO bins;
  Kel_PZO_DIA dias;
  Kel_PZO_DTC tols;
  Kel_PZE_DIA* good = nullptr;
  Kel_PZE_DIA* marginal = nullptr;
  Kel_PZE_DIA* bad = nullptr;
  Kel_PZE_DTC* u = nullptr;
  Kel_PZE_DTC* i = nullptr;
};

// The pattern is a regular expression, so literal dots and plus signs need escaping. Blanks are
// ignored, as column padding is not what these tests check.
bool Has(const std::string& text, const std::string& pattern) {
  return testing_pdf::HasIgnoringBlanks(text, pattern);
}

TEST_F(Listing, DiagnosisAndBinCountsWithTheirShares) {
  // The 4 is the number of parts that the shares refer to: 3 of 4 is 75% and 1 of 4 is 25%. The
  // bins count 3 and 2 against the same 4, so their shares need not add up to 100%.
  dias.PrintStatistics(false, 4);
  bins.PrintStatistics(true, 4);
  const std::string printed = PrintedList();
  SCOPED_TRACE(printed);
  EXPECT_TRUE(Has(printed, "Diagnosis statistics"));
  EXPECT_TRUE(Has(printed, "1 20 GOOD verdict: 3 parts = 75\\.00%"));
  EXPECT_TRUE(Has(printed, "3 30 BAD verdict: 1 parts = 25\\.00%"));
  // Priority 0 is never counted; without all, an empty counter is left out.
  EXPECT_FALSE(Has(printed, "MARGIN"));
  EXPECT_TRUE(Has(printed, "Sort bin statistics"));
  EXPECT_TRUE(Has(printed, "1 0 OUTGOOD bin: 3 parts = 75\\.00%"));
  EXPECT_TRUE(Has(printed, "2 0 OUTBAD bin: 2 parts = 50\\.00%"));
}

TEST_F(Listing, CountsWithoutResultsShowOnlyTheirHeadings) {
  const std::string plain = PrintedPlain([&] {
    // With a total of 0 no share can be computed, so even a request for all rows must print
    // neither a row nor a percent sign.
    dias.WriteStatistics(true, 0);
    bins.WriteStatistics(true, 0);
  });
  EXPECT_TRUE(Has(plain, "Diagnosis statistics"));
  EXPECT_TRUE(Has(plain, "Sort bin statistics"));
  EXPECT_FALSE(Has(plain, "GOOD|OUTBAD|%")) << plain;
}

TEST_F(Listing, BinAssignmentNamesEachBinsDiagnoses) {
  const std::string plain = PrintedPlain([&] { dias.WriteBinAssignment(); });
  SCOPED_TRACE(plain);
  // The zero head rows the check inserted are not in use.
  EXPECT_TRUE(Has(plain,
                  "SORT: 1 1: OUTGOOD: bin\\s+DIAG: 1 1: GOOD: verdict\\s+"
                  "DIAG: 2 2: MARGIN: verdict\\s+DIAG: 3 3: BAD: verdict\\s+"
                  "SORT: 2 2: OUTBAD: bin\\s+DIAG: 3 3: BAD: verdict"));
}

TEST_F(Listing, RowStatisticsPrintedWithHistogram) {
  tols.PrintAllStatistics(4);
  const std::string printed = PrintedList();
  SCOPED_TRACE(printed);
  // Sets merged: 11, 12, 13 good and 16 failed.
  EXPECT_TRUE(Has(printed, "UBAT supply"));
  EXPECT_TRUE(Has(printed, "Count Mean Std. deviation Minimum Maximum"));
  // The mean is 52 / 4 = 13. The squared distances 4, 1, 0 and 9 add up to 14, and the root of 14
  // / 3 is 2.16, so the deviation divides by the count less one.
  EXPECT_TRUE(Has(printed, "4 13\\.00V \\+/- ?2\\.16V 11\\.00V 16\\.00V"));
  EXPECT_TRUE(Has(printed, "Histogram UBAT: 4 values"));
  EXPECT_TRUE(Has(printed, "11\\.00\\.\\.\\.12\\.00V 1 25\\.00%"));
  EXPECT_TRUE(Has(printed, "16\\.00\\.\\.\\.17\\.00V 1 25\\.00%"));
  // The class above the scale is listed too, open at the top and with its count of 0.
  EXPECT_TRUE(Has(printed, "20\\.00\\.\\.\\. ?V 0 0\\.00%"));
  // A row without values lists its accumulator but no histogram.
  EXPECT_TRUE(Has(printed, "IRUN supply"));
  EXPECT_FALSE(Has(printed, "Histogram IRUN"));
}

TEST_F(Listing, RowStatisticsByListingType) {
  struct Case {
    std::int16_t type;
    const char* accumulator;
    bool histogram;
  };
  // Types 1 and 2 use set 1 alone, so 11, 12 and 13 give mean 12 and deviation 1; type 2 adds the
  // histogram. Type 3 merges both sets and so takes in the 16.
  const std::vector<Case> cases = {
      {1, "12\\.00V +\\+/- *1\\.00V +11\\.00V +13\\.00V", false},
      {2, "12\\.00V +\\+/- *1\\.00V +11\\.00V +13\\.00V", true},
      {3, "13\\.00V +\\+/- *2\\.16V +11\\.00V +16\\.00V", false},
  };
  for (const Case& c : cases) {
    const std::string plain = PrintedPlain([&] { tols.WriteAllStatistics(c.type); });
    SCOPED_TRACE(plain);
    // Accepts 3 or 4, since the number of values depends on the sets that the type uses.
    EXPECT_TRUE(Has(plain, "1: UBAT: supply [34] values")) << c.type;
    EXPECT_TRUE(Has(plain, "Mean \\+/- Std. deviation Minimum Maximum")) << c.type;
    EXPECT_TRUE(Has(plain, c.accumulator)) << c.type;
    EXPECT_EQ(Has(plain, "Histogram UBAT"), c.histogram) << c.type;
    EXPECT_TRUE(Has(plain, "=====")) << c.type;
  }
}

TEST_F(Listing, RowsOffOrUnusedAreNotListed) {
  i->SetKind(Kel_PZE_DTC::kByLimits);
  u->SetUsage(0);
  // No print job is open here, so the rows must be turned away before anything is written. The
  // first is out of use, the second has neither statistics nor histogram switched on.
  EXPECT_FALSE(u->WriteStatistics(true, true));
  EXPECT_FALSE(i->WriteStatistics(true, true));
  // Histogram only: no accumulator lines.
  u->SetUsage(1);
  u->SetKind(Kel_PZE_DTC::kHistogram);
  const std::string plain = PrintedPlain([&] { EXPECT_TRUE(u->WriteStatistics(false, true)); });
  // Three values, not four: with the first argument false the 16 from set 2 is left out.
  EXPECT_TRUE(Has(plain, "Histogram UBAT: 3 values")) << plain;
  EXPECT_FALSE(Has(plain, "Mean")) << plain;
}

TEST_F(Listing, DiagnosisRangesByMode) {
  struct Case {
    std::int16_t mode;
    const char* expected;
    const char* absent;
  };
  // Pass diagnoses first, then priority 0, then the failing ones.
  const std::vector<Case> cases = {
      {0,
       "1 GOOD: UBAT= ?10\\.00\\.\\.\\. ?14\\.00V\\s+"
       "2 +MARGIN: +UBAT= *9\\.00\\.\\.\\.10\\.00V\\s+2 +MARGIN: +UBAT=14\\.00\\.\\.\\.15\\.00V\\s+"
       "3 +BAD: +UBAT= *\\.\\.\\. *9\\.00V\\s+3 +BAD: +UBAT=15\\.00\\.\\.\\. *V\\s+"
       "3 +BAD: +IRUN= *2\\.00\\.\\.\\. *V",
       nullptr},
      {1, "1 GOOD: UBAT= ?10\\.00\\.\\.\\. ?14\\.00V\\s+3 BAD: UBAT=", "MARGIN"},
      {2, "1 GOOD: UBAT= ?10\\.00\\.\\.\\. ?14\\.00V\\s+3 BAD: UBAT=", "MARGIN"},
  };
  for (const Case& c : cases) {
    const std::string plain = PrintedPlain([&] { tols.WriteDiagnosisRanges(c.mode); });
    SCOPED_TRACE(plain);
    EXPECT_TRUE(Has(plain, c.expected)) << c.mode;
    if (c.absent != nullptr) {
      EXPECT_FALSE(Has(plain, c.absent)) << c.mode;
    }
  }
}

TEST_F(Listing, DiagnosisRangesPrintedUnderTheirHeading) {
  // Unlike the Write call, this one goes through the document list, so the output is fetched with
  // PrintedList.
  tols.PrintDiagnosisRanges(2);
  const std::string printed = PrintedList();
  SCOPED_TRACE(printed);
  EXPECT_TRUE(Has(printed, "Diagnosis ranges"));
  EXPECT_TRUE(Has(printed, "GOOD UBAT=10\\.00\\.\\.\\.14\\.00V"));
  EXPECT_TRUE(Has(printed, "BAD IRUN= ?2\\.00\\.\\.\\. ?V"));
}

TEST_F(Listing, PassAndHistogramRanges) {
  struct Case {
    const char* what;
    std::int32_t good;  // the reference that points at the good diagnosis
    std::vector<double> limits;
    const char* pass;
  };
  // The good class is counted from 1, and 0 leaves every class failing. Class 2 lies between the
  // first two limits; with both at 0 it has no bounds to show, so the text is empty.
  const std::vector<Case> cases = {
      {"middle class", 3, {9, 10, 14, 15}, "    GOOD:    UBAT=     10.00...     14.00V"},
      {"lowest class, open below",
       1,
       {9, 10, 14, 15},
       "    GOOD:    UBAT=          ...      9.00V"},
      {"highest class, open above",
       5,
       {9, 10, 14, 15},
       "    GOOD:    UBAT=     15.00...          V"},
      {"both ends unset", 2, {0, 0, 14, 15}, ""},
      {"no pass diagnosis", 0, {9, 10, 14, 15}, ""},
  };
  for (const Case& c : cases) {
    for (int k = 0; k < 5; ++k) {
      u->diagnosis[k].SetNumber(k + 1 == c.good ? 1 : 3);
      // There are five classes but four limits, so the last round just writes the fourth limit
      // once more.
      u->limits.limit[k < 4 ? k : 3] = c.limits[k < 4 ? k : 3];
    }
    // The new numbers take effect only when the references are bound again; until then the rows
    // found for the previous case would still be used.
    ASSERT_TRUE(tols.CheckRefs());
    Kel_BLC_STR text;
    u->FormatPassRange(&text);
    text.Terminate();
    EXPECT_EQ(std::string(text.Text()), c.pass) << c.what;
  }

  struct Histo {
    std::int16_t state;
    double x0, dx;
    const char* range;
  };
  // Linear: ten classes of width 1 from 10 end at 20. Logarithmic: ten classes at two per decade
  // from 1 span five decades and end at 100000.
  const std::vector<Histo> histos = {
      {0, 10.0, 1.0, "     10.00...     20.00V"},
      {Kel_PZE_DTC::kLogScale, 1.0, 2.0, "      1.00... 100000.00V"},
  };
  for (const Histo& h : histos) {
    // Replaces all kind bits, so the range text must come out even with the histogram switched
    // off.
    u->SetKind(h.state);
    u->x0 = h.x0;
    u->dx = h.dx;
    Kel_BLC_STR text;
    u->FormatHistoRange(&text);
    text.Terminate();
    EXPECT_EQ(std::string(text.Text()), h.range) << h.state;
  }
}

}  // namespace
