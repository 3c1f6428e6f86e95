// The evaluation tables' listings: diagnosis and sort-bin counts, the bins' diagnoses, the
// tolerances' statistics with histograms and the class ranges of every diagnosis.
#include <algorithm>
#include <cmath>

#include "base/Kel_CFG.h"
#include "base/Kel_LISTING.h"
#include "measure/Kel_PZE_DIA.h"
#include "measure/Kel_PZE_DSO.h"
#include "measure/Kel_PZE_DTC.h"

namespace {

constexpr const char* kReportFile = "DOKU.TSY";
constexpr const char* kMessageFile = "Message.TXT";
constexpr const char* kStatFile = "STAT.TSY";
constexpr std::int16_t kTextPartsSuffix = 10;
constexpr std::int16_t kTextBinHeading = 28;
constexpr std::int16_t kTextDiagnosisHeading = 29;
constexpr std::int16_t kTextStatHead = 31;
constexpr std::int16_t kTextHistoHeading = 32;
// First of five consecutive texts: ListAccumulatorPrinted adds 0 to 4 to it, so 40 to 44 must stay
// in the order of its columns.
constexpr std::int16_t kTextColumnHead0 = 40;
constexpr std::int16_t kTextRangesHeading = 39;
constexpr std::int16_t kTextValuesSuffix = 62;

// A report text up to its first ';'.
void ReportText(const char* file, std::int16_t n, Kel_BLC* out) {
  // The text is cut at the semicolon, and the position is then put at the end, so that a caller
  // can append straight away, as ListCounts does with its suffix. Whoever searches the text
  // instead has to set the position back to 0 first, as ListHistogram does.
  out->Clear();
  g_Cfg.GetReportText(file, n, out);
  out->SetPos(0);
  if (out->FindChar(';')) {
    out->Truncate(out->Pos());
  }
  out->SetPos(out->Length());
  out->Terminate();
}

// A row without a name yields one shared empty text, so the result is never null and goes straight
// into the append calls. The shared text is for reading only.
const Kel_BLC* NameOf(const Kel_PZE* row) {
  static const Kel_BLC_STR none;
  return row->Name() != nullptr ? row->Name() : &none;
}

const Kel_BLC* TextOf(const Kel_PZE* row) {
  static const Kel_BLC_STR none;
  return row->Text() != nullptr ? row->Text() : &none;
}

// The counted rows of a diagnosis or sort-bin table: a heading and, with results recorded,
// one line per row the filter passes, with its counter and share of the total.
template <class Row, class Counted>
void ListCounts(Kel_PZO* table, std::int16_t heading, std::int32_t total, bool printed,
                Row* (*rowAt)(Kel_PZO*, std::int32_t), Counted counted) {
  Kel_LISTING* out = g_Listing;
  if (out == nullptr || table == nullptr) {
    return;
  }
  Kel_BLC_STR suffix(256);
  ReportText(kReportFile, kTextPartsSuffix, &suffix);
  suffix.AppendText("  = ");
  Kel_BLC_STR line(256);
  ReportText(kReportFile, heading, &line);
  if (printed) {
    out->AddLine(&line);
  } else {
    out->WriteLine(&line);
  }
  // The heading is already out here, so an empty result still shows which list was asked for.
  // Returning now also keeps a zero total out of the shares.
  if (total <= 0) {
    return;
  }
  for (std::int32_t i = 0; i < table->Count(); ++i) {
    Row* row = rowAt(table, i);
    std::int32_t counter = 0;
    // The filter does two jobs: it decides whether the row is listed and hands back its counter,
    // so the template needs to know nothing of where a row type keeps its count.
    if (row == nullptr || !counted(*row, counter)) {
      continue;
    }
    line.Clear();
    line.AppendInt(row->GetNumber(), 5, ' ');
    line.AppendInt(row->Group(), 5, ' ');
    line.AppendLeftAligned(NameOf(row), 8, ' ');
    line.AppendRightAligned(TextOf(row), 28, ':');
    line.AppendInt(counter, 7, ' ');
    line.Append(&suffix);
    // The share refers to the total the caller passed, not to the sum of the listed counters: 30
    // of 120 gives 25.00, whatever the other rows hold.
    line.AppendFixed(Percentage(counter, total), 6, 2, '%');
    line.Terminate();
    if (printed) {
      out->AddLine(&line);
    } else {
      out->WriteLine(&line);
    }
  }
}

// Adapts the typed access to the plain function pointer ListCounts takes. The cast is unchecked,
// so it may be paired only with a diagnosis table; ListDiagnoses ensures that by its parameter
// type.
Kel_PZE_DIA* DiagnosisOf(Kel_PZO* t, std::int32_t i) {
  return static_cast<Kel_PZO_DIA*>(t)->DiagnosisAt(i);
}

Kel_PZE_DSO* BinOf(Kel_PZO* t, std::int32_t i) {
  return static_cast<Kel_PZO_DSO*>(t)->BinAt(i);
}

// Rows with priority 0 or less stay out even when all is set; all merely adds the rows whose
// counter is still 0.
void ListDiagnoses(Kel_PZO_DIA* table, bool all, std::int32_t total, bool printed) {
  ListCounts(table, kTextDiagnosisHeading, total, printed, &DiagnosisOf,
             [all](const Kel_PZE_DIA& row, std::int32_t& counter) {
               counter = row.counter;
               return row.Priority() > 0 && (all || row.counter > 0);
             });
}

// Bins are chosen by number where diagnoses are chosen by priority: a bin numbered 0 or less is
// never listed, and all again lets in the zero counters.
void ListBins(Kel_PZO_DSO* table, bool all, std::int32_t total, bool printed) {
  ListCounts(table, kTextBinHeading, total, printed, &BinOf,
             [all](const Kel_PZE_DSO& row, std::int32_t& counter) {
               counter = row.counter;
               return row.GetNumber() > 0 && (all || row.counter > 0);
             });
}

}  // namespace

// The Print and Write variants share filter and layout and differ in the listing calls alone:
// AddLine here, WriteLine in WriteStatistics.
void Kel_PZO_DIA::PrintStatistics(bool all, std::int32_t total) {
  ListDiagnoses(this, all, total, true);
}

void Kel_PZO_DIA::WriteStatistics(bool all, std::int32_t total) {
  ListDiagnoses(this, all, total, false);
}

void Kel_PZO_DSO::PrintStatistics(bool all, std::int32_t total) {
  ListBins(this, all, total, true);
}

void Kel_PZO_DSO::WriteStatistics(bool all, std::int32_t total) {
  ListBins(this, all, total, false);
}

namespace {

// One line of the bin assignment: the lead text, the row's index and number, its caption.
void WriteAssignment(const char* lead, std::int32_t index, const Kel_PZE* row) {
  Kel_BLC_STR line(256);
  line.AppendText(lead);
  line.AppendInt(index, 4, ' ');
  line.AppendInt(row->GetNumber(), 6, ':');
  row->FormatCaption(&line);
  line.Terminate();
  // The listing pointer is used unchecked here; WriteBinAssignment tests it before its loops.
  g_Listing->WriteLine(&line);
}

}  // namespace

// Goes through the bins in use and, under each, through the whole diagnosis table. A used bin that
// no diagnosis names still gets its own line.
void Kel_PZO_DIA::WriteBinAssignment() {
  if (g_Listing == nullptr || bins == nullptr) {
    return;
  }
  for (std::int32_t i = 0; i < bins->Count(); ++i) {
    Kel_PZE_DSO* sorter = bins->BinAt(i);
    if (sorter == nullptr || sorter->Usage() <= 0) {
      continue;
    }
    WriteAssignment("SORT:", i, sorter);
    for (std::int32_t j = 0; j < Count(); ++j) {
      Kel_PZE_DIA* row = DiagnosisAt(j);
      // The bins are compared by number, so the references need not be resolved. A diagnosis with
      // two different bins appears under both; one that names the same bin twice appears there
      // once, because the two tests are joined by "or".
      if (row != nullptr && row->Usage() > 0 &&
          (row->bin.Number() == sorter->GetNumber() ||
           row->altBin.Number() == sorter->GetNumber())) {
        WriteAssignment("     DIAG:", j, row);
      }
    }
  }
}

// Four limits part five classes, and an end of 0 stands for open. With limits 1, 2, 3 and 4, class
// 1 gives 0 to 1, class 3 gives 2 to 3 and class 5 gives 4 to 0. Both ends at 0 mean no range and
// return false, which is also the result for a k outside 1 to 5.
bool Kel_PZE_DTC::ClassRange(int k, double& low, double& high) const {
  const double* l = limits.limit;
  low = 0.0;
  high = 0.0;
  if (k == 1) {
    high = l[0];
  } else if (k == 5) {
    low = l[3];
  } else if (k >= 2 && k <= 4) {
    low = l[k - 2];
    high = l[k - 1];
  }
  return low != 0.0 || high != 0.0;
}

namespace {

// "name:" and "tolerance=" before a class range, both right-aligned in 8.
void AppendRangeCaption(const Kel_PZE* diagnosisRow, const Kel_PZE* tolerance, Kel_BLC* text) {
  // ListRanges passes null here on its printed route, where the diagnosis name goes out as a
  // separate label.
  if (diagnosisRow != nullptr) {
    text->AppendRightAligned(NameOf(diagnosisRow), 8, ':');
  }
  text->AppendRightAligned(NameOf(tolerance), 8, '=');
}

}  // namespace

// Looks for the first class whose diagnosis is resolved and no fail, and appends that class's
// range to what the text already holds. With fails in classes 1 and 2 and a pass in class 3, the
// range runs from limit[1] to limit[2].
void Kel_PZE_DTC::FormatPassRange(Kel_BLC* text) {
  if (text == nullptr) {
    return;
  }
  for (int k = 1; k <= 5; ++k) {
    Kel_PZE_DIA* row = diagnosis[k - 1].Row();
    if (row == nullptr || row->IsFail()) {
      continue;
    }
    double low = 0.0;
    double high = 0.0;
    if (ClassRange(k, low, high)) {
      AppendRangeCaption(row, this, text);
      format.FormatRange(low, high, text);
    }
    // The search ends at the first passing class even if it has no range; the text then stays as
    // it was.
    return;
  }
}

void Kel_PZE_DTC::FormatHistoRange(Kel_BLC* text) {
  if (text == nullptr) {
    return;
  }
  // ClassBound works from the histogram's own start, step and mode, so the scale has to be applied
  // before the bound is taken. On a linear scale from 2.0 with step 0.5 the result is 2.0 to 7.0.
  ApplyHistoScale();
  format.FormatRange(x0, histo[0].ClassBound(10), text);
}

namespace {

// The value through the row's format with its unit, as a terminated text.
void ValueText(Kel_DF& format, double v, Kel_BLC* out) {
  out->Clear();
  format.FormatWithUnit(v, out, 0);
  out->Terminate();
}

// Puts out three list lines: name and text, the column heads, the values. It relies on ListRow
// having checked the listing pointer.
void ListAccumulatorPrinted(Kel_PZE_DTC& row, const Kel_KX& kx, bool histogramFollows) {
  Kel_LISTING* out = g_Listing;
  Kel_BLC_STR text(256);
  text.Assign(NameOf(&row));
  text.Terminate();
  out->AddLabel(text.Text(), 13, 7);
  text.Assign(TextOf(&row));
  text.Terminate();
  out->AddText(text.Text(), 15, 7);
  out->NextListLine();
  // Heads and values both take their columns from this table, which keeps each value under its
  // head.
  static constexpr std::int16_t kColumns[5] = {12, 27, 45, -13, 0};
  for (int i = 0; i < 5; ++i) {
    ReportText(kReportFile, static_cast<std::int16_t>(kTextColumnHead0 + i), &text);
    out->AddLabel(text.Text(), kColumns[i], 11);
  }
  out->NextListLine();
  text.Clear();
  text.AppendFixed(kx.count, 10, 0);
  text.Terminate();
  out->AddLabel(text.Text(), kColumns[0], 0);
  ValueText(row.format, kx.Mean(), &text);
  out->AddLabel(text.Text(), kColumns[1], 0);
  text.SetText("+/-");
  // The position must stand behind the "+/-" before the deviation is formatted, since
  // FormatWithUnit adds to the same text.
  text.SetPos(text.Length());
  row.format.FormatWithUnit(kx.StdDev(), &text, 0);
  text.Terminate();
  out->AddLabel(text.Text(), kColumns[2], 0);
  ValueText(row.format, kx.minimum, &text);
  out->AddLabel(text.Text(), kColumns[3], 0);
  ValueText(row.format, kx.maximum, &text);
  out->AddLabel(text.Text(), kColumns[4], 0);
  out->NextListLine();
  // Divides the figures from their own histogram. Without one, the line is left to ListAll, which
  // closes each listed row with a separator.
  if (histogramFollows) {
    out->AddSeparator('.');
  }
}

void ListAccumulatorPlain(Kel_PZE_DTC& row, const Kel_KX& kx, bool histogramFollows) {
  Kel_LISTING* out = g_Listing;
  Kel_BLC_STR line(256);
  Kel_BLC_STR part(256);
  line.AppendInt(row.GetNumber(), 6, ':');
  row.FormatCaption(&line);
  line.AppendFixed(kx.count, 8, 0, ' ');
  ReportText(kStatFile, kTextValuesSuffix, &part);
  line.Append(&part);
  line.Terminate();
  out->WriteLine(&line);
  // The heading is one whole text from the report file, so the fixed columns 19, 45 and 60 used
  // for the values below have to agree with it.
  ReportText(kReportFile, kTextStatHead, &line);
  out->WriteLine(&line);
  line.Clear();
  row.format.FormatWithUnit(kx.Mean(), &line, 0);
  line.PadToColumn(19);
  line.AppendText("+/-");
  row.format.FormatWithUnit(kx.StdDev(), &line, 0);
  line.PadToColumn(45);
  row.format.FormatWithUnit(kx.minimum, &line, 0);
  line.PadToColumn(60);
  row.format.FormatWithUnit(kx.maximum, &line, 0);
  line.Terminate();
  out->WriteLine(&line);
  if (histogramFollows) {
    out->Separator('-');
  }
}

void ListHistogram(Kel_PZE_DTC& row, const Kel_HISTO& h, bool printed) {
  Kel_LISTING* out = g_Listing;
  const std::int32_t total = h.Total();
  // With nothing counted not even the heading is written, and the shares below can rely on a
  // positive total.
  if (total <= 0) {
    return;
  }
  Kel_BLC_STR line(256);
  ReportText(kReportFile, kTextHistoHeading, &line);
  // ReportText leaves the position at the end, so it is set back to the start before each of the
  // two placeholders is replaced.
  line.SetPos(0);
  line.ReplaceTextC("#1", NameOf(&row));
  Kel_BLC_STR count;
  count.AppendInt(total, 7);
  line.SetPos(0);
  line.ReplaceTextC("#2", &count);
  line.Terminate();
  if (printed) {
    out->AddLine(&line);
  } else {
    out->WriteLine(&line);
  }
  // Bars are scaled to the fullest class, not to the total: with 40 as the largest count, a class
  // of 10 gets a bar of 0.25.
  const std::int32_t largest = *std::max_element(h.counts, h.counts + Kel_HISTO::kClasses);
  Kel_BLC_STR range(256);
  Kel_BLC_STR figures(256);
  for (int k = 0; k < Kel_HISTO::kClasses; ++k) {
    // An end of 0 prints as blanks: the open ends of the outer classes.
    const double low = k == 0 ? 0.0 : h.ClassBound(k - 1);
    // Inner class k runs from bound k-1 to bound k. With start 2.0 and step 0.5, class 1 covers
    // 2.0 to 2.5, the first class lies below 2.0 and the last one above 7.0.
    const double high = k == Kel_HISTO::kClasses - 1 ? 0.0 : h.ClassBound(k);
    range.Clear();
    row.format.FormatRange(low, high, &range);
    range.Terminate();
    figures.Clear();
    figures.AppendInt(h.counts[k], 7, ' ');
    figures.AppendFixed(Percentage(h.counts[k], total), 7, 2, '%');
    figures.Terminate();
    const double fraction =
        largest > 0 && h.counts[k] > 0 ? static_cast<double>(h.counts[k]) / largest : 0.0;
    // Figures start at column 30 so that they line up; only a longer range pushes them on. A range
    // of 33 characters moves them to 35.
    const auto column = static_cast<std::int16_t>(std::max<std::int32_t>(range.Length() + 2, 30));
    if (printed) {
      out->AddText(range.Text(), 1, 0);
      out->AddText(figures.Text(), column, 0);
      if (fraction > 0.0) {
        out->AddScaledBar(fraction, static_cast<std::int16_t>(column + figures.Length()));
      }
      out->NextListLine();
    } else {
      line.Assign(&range);
      line.PadToColumn(column - 1);
      line.Append(&figures);
      line.Terminate();
      out->WriteAtLeft(&line);
      if (fraction > 0.0) {
        out->DrawBar(fraction, static_cast<std::int16_t>(line.Length() + 1));
      }
      // The line is ended only now, after the bar has been drawn behind its text.
      out->NewLine();
    }
  }
}

// True tells that the row is in use and collects statistics or a histogram; ListAll adds its
// separator on that answer. A missing listing also gives false.
bool ListRow(Kel_PZE_DTC& row, bool merged, bool withHistogram, bool printed) {
  Kel_LISTING* out = g_Listing;
  const std::int16_t state = row.State();
  if (out == nullptr || (state & (Kel_PZE_DTC::kStatistics | Kel_PZE_DTC::kHistogram)) == 0 ||
      row.Usage() <= 0) {
    return false;
  }
  const bool histogram = withHistogram && (state & Kel_PZE_DTC::kHistogram) != 0;
  const bool accumulator = (state & Kel_PZE_DTC::kStatistics) != 0;
  // The 4 covers the three text lines of the accumulator and one separator. The room is asked for
  // before any output, so that the block can stay together.
  const std::int32_t lines = 4 + (histogram ? Kel_HISTO::ListingLines() : 0);
  if (printed) {
    out->ListKeepLines(lines);
  } else {
    out->KeepLines(lines);
  }
  // Merging works on local copies, so listing a row leaves its two accumulators and two histograms
  // unchanged.
  Kel_KX kx;
  kx.CopyFrom(&row.stats[0]);
  Kel_HISTO h;
  h.CopyFrom(&row.histo[0]);
  if (merged) {
    kx.Merge(&row.stats[1]);
    h.AddCounts(&row.histo[1]);
  }
  if (accumulator) {
    if (printed) {
      ListAccumulatorPrinted(row, kx, histogram);
    } else {
      ListAccumulatorPlain(row, kx, histogram);
    }
  }
  if (histogram) {
    ListHistogram(row, h, printed);
  }
  return true;
}

void ListAll(Kel_PZO_DTC& table, std::int16_t type, bool printed) {
  // Type 2 adds the histogram, 3 merges the second set of results and 4 does both; any other value
  // lists the first set alone.
  const bool merged = type == 3 || type == 4;
  const bool withHistogram = type == 2 || type == 4;
  for (std::int32_t i = 0; i < table.Count(); ++i) {
    Kel_PZE_DTC* row = table.ToleranceAt(i);
    if (row == nullptr || !ListRow(*row, merged, withHistogram, printed)) {
      continue;
    }
    if (printed) {
      // The listing pointer needs no test here, because ListRow returns false without it.
      g_Listing->AddSeparator('-');
    } else {
      g_Listing->Separator('=');
    }
  }
}

}  // namespace

bool Kel_PZE_DTC::PrintStatistics(bool merged, bool withHistogram) {
  return ListRow(*this, merged, withHistogram, true);
}

bool Kel_PZE_DTC::WriteStatistics(bool merged, bool withHistogram) {
  return ListRow(*this, merged, withHistogram, false);
}

void Kel_PZO_DTC::PrintAllStatistics(std::int16_t type) {
  ListAll(*this, type, true);
}

void Kel_PZO_DTC::WriteAllStatistics(std::int16_t type) {
  ListAll(*this, type, false);
}

namespace {

void ListRanges(Kel_PZO_DTC& table, std::int16_t mode, bool printed) {
  Kel_LISTING* out = g_Listing;
  Kel_PZO_DIA* diagnoses = table.diagnoses;
  if (out == nullptr || diagnoses == nullptr) {
    return;
  }
  Kel_BLC_STR line(256);
  if (printed) {
    ReportText(kMessageFile, kTextRangesHeading, &line);
    out->AddLabel(line.Text(), 24, 7);
    out->NextListLine();
  }
  // The passes set the order of the output: passing diagnoses first, then those with priority 0,
  // then the fails. A negative priority fits none of them, and mode 2 leaves out the middle pass.
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 1 && mode == 2) {
      continue;
    }
    for (std::int32_t d = 0; d < diagnoses->Count(); ++d) {
      Kel_PZE_DIA* dia = diagnoses->DiagnosisAt(d);
      if (dia == nullptr) {
        continue;
      }
      const std::int16_t priority = dia->Priority();
      const bool take = pass == 0   ? priority > 0 && !dia->IsFail()
                        : pass == 1 ? priority == 0
                                    : priority > 0 && dia->IsFail();
      // Number 0 is the table's head row, which no set reference names.
      if (!take || dia->GetNumber() <= 0) {
        continue;
      }
      for (std::int32_t t = 0; t < table.Count(); ++t) {
        Kel_PZE_DTC* tol = table.ToleranceAt(t);
        // Only tolerances in use that collect statistics contribute their ranges.
        if (tol == nullptr || tol->Usage() <= 0 || (tol->State() & Kel_PZE_DTC::kStatistics) == 0) {
          continue;
        }
        for (int k = 1; k <= 5; ++k) {
          double low = 0.0;
          double high = 0.0;
          // Mode 1 leaves out classes 2 and 4, so 1, 3 and 5 remain. A diagnosis named by several
          // classes of one tolerance gets a line for each that has a range.
          if ((mode == 1 && (k == 2 || k == 4)) ||
              tol->diagnosis[k - 1].Number() != dia->GetNumber() ||
              !tol->ClassRange(k, low, high)) {
            continue;
          }
          line.Clear();
          if (printed) {
            AppendRangeCaption(nullptr, tol, &line);
            tol->format.FormatRange(low, high, &line);
            line.Terminate();
            Kel_BLC_STR name;
            name.Assign(NameOf(dia));
            name.Terminate();
            out->AddLabel(name.Text(), 13, 11);
            out->AddText(line.Text(), 15, 0);
            out->NextListLine();
          } else {
            line.AppendInt(dia->GetNumber(), 5, ' ');
            AppendRangeCaption(dia, tol, &line);
            tol->format.FormatRange(low, high, &line);
            line.Terminate();
            out->WriteLine(&line);
          }
        }
      }
    }
  }
}

}  // namespace

void Kel_PZO_DTC::PrintDiagnosisRanges(std::int16_t mode) {
  ListRanges(*this, mode, true);
}

void Kel_PZO_DTC::WriteDiagnosisRanges(std::int16_t mode) {
  ListRanges(*this, mode, false);
}
