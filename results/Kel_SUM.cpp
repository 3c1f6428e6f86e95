// Result counts and their text forms in the result data file ("02 14" and "02 13").
#include "results/Kel_SUM.h"

#include "base/Kel_CFG.h"
#include "model/Kel_BOX.h"
#include "shell/Kel_DOKU.h"

Kel_SUM::~Kel_SUM() = default;

void Kel_SUM::Clear() {
  good = failed = error = total = 0;
}

// The total grows for any result, but verdict bits outside the four cases raise no other count, so
// the three counts can add up to less than the total. Bits outside the mask don't matter: 0x0D
// counts as failed, because 0x0D & 0x1C is 12.
void Kel_SUM::Add(std::uint8_t result, std::int32_t n) {
  total += n;
  switch (result & VERDICT_MASK) {
    case VERDICT_GOOD:
      good += n;
      break;
    case VERDICT_FAILED:
      failed += n;
      break;
    case VERDICT_ERROR:
    case VERDICT_ERROR2:
      error += n;
      break;
    default:
      break;
  }
}

std::int32_t Kel_SUM::Get(int i) const {
  switch (i) {
    case 0:
      return total;
    case 1:
      return good;
    case 2:
      return failed;
    case 3:
      return error;
    default:
      return 0;
  }
}

// The total stands first, and ReadText takes the numbers in this same order, so both must change
// together.
void Kel_SUM::WriteText(Kel_BLC* text) const {
  if (text == nullptr) {
    return;
  }
  for (std::int32_t v : {total, good, failed, error}) {
    text->AppendInt(v, 1, ' ');
  }
}

void Kel_SUM::ReadText(Kel_BLC* text) {
  if (text == nullptr) {
    return;
  }
  total = text->ReadInt();
  good = text->ReadInt();
  failed = text->ReadInt();
  error = text->ReadInt();
}

// A total below 1 gives 0 instead of a division by zero; 7 of 8 gives 87.5.
double Kel_SUM::Percent(std::int32_t count) const {
  // In double: count x 100 overflows 32 bits from about 21 million parts on.
  return total > 0 ? static_cast<double>(count) * 100.0 / static_cast<double>(total) : 0.0;
}

void Kel_SUM::ReportLine(std::int16_t label, std::int32_t count, double percent,
                         const Kel_BLC& suffix,
                         const std::function<void(const Kel_BLC&)>& line) const {
  Kel_BLC_STR text;
  Kel_BLC_STR out(128);
  g_Cfg.GetReportText(kReportFile, label, &text);
  out.AppendRightAligned(&text, 25, ':');
  out.AppendInt(count, 10, ' ');
  // The suffix varies in length with the language, so room is made for it before it is appended.
  out.Reserve(suffix.Length());
  out.Append(&suffix);
  out.AppendFixed(percent, 6, 2, '%');
  line(out);
}

// The text is cut to 81 characters before the four of "  = " are added, which bounds the suffix at
// 85.
void Kel_SUM::Suffix(Kel_BLC_STR* suffix) {
  g_Cfg.GetReportText(kReportFile, 10, suffix);
  suffix->Truncate(81);
  suffix->SetPosEnd();
  suffix->Reserve(4);
  suffix->AppendText("  = ");
}

// The suffix is fetched once and shared by all the lines. An empty run ends after the total line,
// which shows 100 percent by definition and does not go through Percent.
void Kel_SUM::WriteReport(const std::function<void(const Kel_BLC&)>& line) const {
  Kel_BLC_STR suffix;
  Suffix(&suffix);
  ReportLine(35, total, 100.0, suffix, line);
  if (total < 1) {
    return;
  }
  Kel_BLC_STR heading;
  g_Cfg.GetReportText(kReportFile, 36, &heading);
  line(heading);
  ReportLine(37, good, Percent(good), suffix, line);
  ReportLine(38, failed, Percent(failed), suffix, line);
  ReportLine(39, error, Percent(error), suffix, line);
}

void Kel_SUM::WriteGoodLine(const std::function<void(const Kel_BLC&)>& line) const {
  Kel_BLC_STR out(128);
  out.AppendInt(good, 10, ' ');
  g_Cfg.AppendCatalogText(kReportFile, 34, &out);
  line(out);
}

namespace {

// A list box in one of the writer's colours.
void Coloured(Kel_BOX* box, std::int16_t colour) {
  if (box != nullptr) {
    box->Format().textColor = colour;
  }
}

void PrintLabel(Kel_DOKU& doku, std::int16_t record, std::int16_t column) {
  Kel_BLC_STR label;
  g_Cfg.GetReportText(Kel_SUM::kReportFile, record, &label);
  // Whatever follows a semicolon in the record is not part of the label.
  label.CutAtChar(';');
  Coloured(doku.AddLabelAt(label.Text(), column, 0), 11);
}

}  // namespace

// Gives the line-by-line form a writer that puts each line on the page.
void Kel_SUM::WriteReport(Kel_DOKU& doku) const {
  WriteReport([&doku](const Kel_BLC& text) { doku.WriteLine(&text); });
}

void Kel_SUM::WriteGoodLine(Kel_DOKU& doku) const {
  WriteGoodLine([&doku](const Kel_BLC& text) { doku.WriteLine(&text); });
}

// The value is composed as in ReportLine, so printed and listed reports show the same figures.
// Label and value are separate boxes at columns 25 and 26.
void Kel_SUM::PrintLine(Kel_DOKU& doku, std::int16_t label, std::int32_t count, double percent,
                        const Kel_BLC& suffix) const {
  PrintLabel(doku, label, 25);
  Kel_BLC_STR value(128);
  value.AppendInt(count, 10, ' ');
  value.Reserve(suffix.Length());
  value.Append(&suffix);
  value.AppendFixed(percent, 6, 2, '%');
  Coloured(doku.AddTextAt(value.Text(), 26, 0), 0);
  doku.AdvanceListLine();
}

// Keeps the order and the early end of WriteReport, so a change to one report's lines belongs in
// both.
void Kel_SUM::PrintReport(Kel_DOKU& doku) const {
  Kel_BLC_STR suffix;
  Suffix(&suffix);
  PrintLine(doku, 35, total, 100.0, suffix);
  if (total < 1) {
    return;
  }
  PrintLabel(doku, 36, 20);
  doku.AdvanceListLine();
  PrintLine(doku, 37, good, Percent(good), suffix);
  PrintLine(doku, 38, failed, Percent(failed), suffix);
  PrintLine(doku, 39, error, Percent(error), suffix);
}

void Kel_SUM::PrintReport() const {
  PrintReport(g_Doku);
}

// The count takes the label's place at column 17 and the wording follows at 18, which keeps the
// number in front of its text.
void Kel_SUM::PrintGoodLine(Kel_DOKU& doku) const {
  Kel_BLC_STR count;
  count.AppendInt(good, 1, ' ');
  Coloured(doku.AddLabelAt(count.Text(), 17, 0), 1);
  Kel_BLC_STR text;
  g_Cfg.GetReportText(kReportFile, 34, &text);
  Coloured(doku.AddTextAt(text.Text(), 18, 0), 7);
  doku.NextListLine();
}

void Kel_SUM::PrintGoodLine() const {
  PrintGoodLine(g_Doku);
}

Kel_DEX::Kel_DEX() {
  Clear();
}

Kel_DEX::~Kel_DEX() = default;

void Kel_DEX::Clear() {
  for (Kel_CTR* c : {&counter1, &counter2, &counter3, &counter4}) {
    c->Set(1, false);
  }
  valueA = valueB = 0;
  valueC = valueD = valueE = 0;
}

// Saving also commits what the four counters have pending, which is why the method is not const.
void Kel_DEX::Write(Kel_BLC* text) {
  if (text == nullptr) {
    return;
  }
  for (std::int32_t v : {static_cast<std::int32_t>(valueE), static_cast<std::int32_t>(valueC),
                         static_cast<std::int32_t>(valueD), valueA, valueB}) {
    text->AppendInt(v, 1, ' ');
  }
  for (Kel_CTR* c : {&counter1, &counter2, &counter3, &counter4}) {
    text->AppendInt(c->CommitAndGet(), 1, ' ');
  }
}

// Follows the order of Write exactly; the first three numbers are narrowed to 16 bits.
void Kel_DEX::Read(Kel_BLC* text) {
  if (text == nullptr) {
    return;
  }
  valueE = static_cast<std::int16_t>(text->ReadInt());
  valueC = static_cast<std::int16_t>(text->ReadInt());
  valueD = static_cast<std::int16_t>(text->ReadInt());
  valueA = text->ReadInt();
  valueB = text->ReadInt();
  for (Kel_CTR* c : {&counter1, &counter2, &counter3, &counter4}) {
    c->Set(text->ReadInt(), false);
  }
  text->Skip(1);
}

// counter1 is left out here; Write commits it when it saves.
void Kel_DEX::CommitPending() {
  counter3.Commit();
  counter4.Commit();
  counter2.Commit();
}

// Pending counts are committed first, so the number includes them. A piece that is not good gets
// counter2, not counter4.
std::int32_t Kel_DEX::CommitAndGet(bool good) {
  CommitPending();
  return good ? counter3.Get() : counter2.Get();
}

Kel_BlockDat::~Kel_BlockDat() = default;

void Kel_BlockDat::Clear() {
  *this = Kel_BlockDat();
}

// Any verdict other than good counts as failed here. With running number 57, a good result gives
// 57 and 0, any other 0 and 57.
void Kel_BlockDat::SplitNumber() {
  if ((result & VERDICT_MASK) == VERDICT_GOOD) {
    goodPart = running;
    failedPart = 0;
  } else {
    goodPart = 0;
    failedPart = running;
  }
}

// The failed-part number goes first, then the good-part number; the running number serves when
// both are 0.
std::int32_t Kel_BlockDat::DisplayNumber() const {
  if (failedPart != 0) {
    return failedPart;
  }
  return goodPart != 0 ? goodPart : running;
}
