// Calibration rows: the conversion kinds both ways, bit masking and clamping, the chain,
// ranges, resolution, value texts and form binding; the table's chain checking.
#include "measure/Kel_PZE_CAL.h"

#include <cmath>
#include <new>
#include <vector>

#include "base/Kel_CFG.h"
#include "base/Kel_FILE.h"
#include "base/Kel_Helpers.h"
#include "model/Kel_Append.h"
#include "model/Kel_BOX0.h"

namespace {

// Converts one raw number to a physical value and back by the row's kind, and builds the range,
// resolution and value texts from the same conversions. A row may refer to a second row of its
// table: going forward the chained row works first and its result is this row's input, going back
// the order is reversed. References are kept by number and have to be bound before a chained row
// takes effect, so the table binds all chains and then cuts cycles.
const double kLn10 = std::log(10.0);
const double kLn2 = std::log(2.0);
// Beyond this exponent e^x is no longer a finite double.
constexpr double kExpLimit = 700.0;
}  // namespace

Kel_ER_CAL::~Kel_ER_CAL() = default;

void Kel_ER_CAL::Clear() {
  Kel_ER_PZ::Clear();
  m_cal = nullptr;
}

void Kel_ER_CAL::CopyFrom(const Kel_ER* other) {
  Kel_ER_PZ::CopyFrom(other);
  m_cal = dynamic_cast<Kel_PZE_CAL*>(m_row);
}

void Kel_ER_CAL::Bind(Kel_ELLI* row) {
  Kel_ER_PZ::Bind(row);
  m_cal = dynamic_cast<Kel_PZE_CAL*>(m_row);
}

// A new number drops the typed row at once, so Row() gives null and conversions run unchained
// until the reference is bound or copied again.
void Kel_ER_CAL::SetNumber(std::int32_t n) {
  Kel_ER_PZ::SetNumber(n);
  m_cal = nullptr;
}

Kel_PZE_CAL::Kel_PZE_CAL() = default;

Kel_PZE_CAL::~Kel_PZE_CAL() = default;

std::int16_t Kel_PZE_CAL::ClassId() const {
  return kClassId;
}

void Kel_PZE_CAL::Clear() {
  kind = 0;
  bitWidth = 0;
  flagByte = 0;
  format.SetDefault();
  for (double& c : a) {
    c = 0.0;
  }
  chain.Clear();
  Kel_PZE::Clear();
}

// A row of another class still succeeds, but only the base part is copied. The chain's binding
// comes along with its number.
bool Kel_PZE_CAL::CopyFrom(const Kel_BAS* other) {
  if (!Kel_PZE::CopyFrom(other)) {
    return false;
  }
  const auto* src = dynamic_cast<const Kel_PZE_CAL*>(other);
  if (src == nullptr || src == this) {
    return true;
  }
  kind = src->kind;
  bitWidth = src->bitWidth;
  flagByte = src->flagByte;
  format.CopyFrom(&src->format);
  for (int i = 0; i < 8; ++i) {
    a[i] = src->a[i];
  }
  chain.CopyFrom(&src->chain);
  return true;
}

// The common fields and the display format get the id first; only what both decline is compared
// with this row's own ids. Coefficient ids run on from 40, so field 42 is a[2].
bool Kel_PZE_CAL::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (const std::optional<bool> common = BindCommonBox(field, fieldId)) {
    return *common;
  }
  if (format.BindBox(field, fieldId)) {
    return true;
  }
  if (fieldId == kFieldChain) {
    return chain.ToBox(field);
  }
  if (fieldId == kFieldFlags) {
    return field->BindByte(&flagByte);
  }
  if (fieldId == kFieldKind) {
    return field->BindByte(&kind);
  }
  if (fieldId >= kFieldCoefficient0 && fieldId < kFieldCoefficient0 + 8) {
    return field->BindDouble(&a[fieldId - kFieldCoefficient0]);
  }
  return false;
}

double Kel_PZE_CAL::Linear(double x) const {
  return a[1] * x + a[0];
}

double Kel_PZE_CAL::InverseLinear(double y) const {
  return a[1] == 0.0 ? 0.0 : (y - a[0]) / a[1];
}

// The recursion reaches the far end of the chain before anything is converted. For A chained to B
// chained to C, C's step runs first, then B's, then A's, each masking its own input. Convert comes
// here only when the chained row has a chain of its own.
double Kel_PZE_CAL::ConvertDepth(double x, int depth) const {
  const Kel_PZE_CAL* next = Chained();
  if (next != nullptr && depth < kChainDepthMax) {
    x = next->ConvertDepth(x, depth + 1);
  }
  return ConvertOwn(x);
}

double Kel_PZE_CAL::ConvertKind(double x) const {
  if (const int n = MaskBits()) {
    x = MaskRaw(x, n);
  }
  double power = 0.0;
  double r = 0.0;
  switch (kind) {
    case 0:
      return 0.0;
    case 2:
      return a[1] * (x * 0.001) + a[0];
    case 3:
      return a[0];
    case 4:
      return x == 0.0 ? a[0] : a[1];
    case 5:
      // The whole exponent is guarded, so a large A0 cannot overflow either.
      power = a[1] * x;
      // The negated comparison also catches a NaN, which fails every test and so returns the raw
      // number.
      if (!(power < 50.0 && power + a[0] < kExpLimit)) {
        return x;
      }
      r = std::exp(power + a[0]);
      break;
    case 6:
      power = a[1] * x;
      if (!(power < 30.0)) {
        return x;
      }
      // Kind 6 is a[0] times ten to the power a[1]*x, kind 7 the same with base two: a[0] = 2,
      // a[1] = 1 and x = 3 give 2 * 8 = 16 for kind 7.
      r = a[0] * std::exp(power * kLn10);
      break;
    case 7:
      power = a[1] * x;
      if (!(power < 100.0)) {
        return x;
      }
      r = a[0] * std::exp(power * kLn2);
      break;
    default:
      return Linear(x);
  }
  // An exponential out of range gives the raw number, as the limits above do.
  return std::isfinite(r) ? r : x;
}

double Kel_PZE_CAL::Inverse(double y) const {
  return InverseDepth(y, 0);
}

// Undoes the row's own step first and hands the result to the chained row. With a chained row
// doubling its input and this row computing 3x + 1, raw 5 becomes 10 and then 31; back, 31 gives
// 10 and then 5.
double Kel_PZE_CAL::InverseDepth(double y, int depth) const {
  double v = 0.0;
  switch (kind) {
    case 0:
      v = 0.0;
      break;
    case 2:
      v = 1000.0 * InverseLinear(y);
      break;
    case 3:
      v = chain.Number() == 0 ? a[1] : a[0];
      break;
    case 4:
      // The nearer of the two levels wins; a tie gives 0.
      v = std::fabs(y - a[0]) > std::fabs(y - a[1]) ? 1.0 : 0.0;
      break;
    case 5:
      v = y > 0 ? InverseLinear(SafeLn(y)) : y;
      break;
    case 6:
    case 7:
      if (y > 0) {
        // No factor or no exponent, or a ratio whose logarithm is not real: no raw number.
        const double ratio = a[0] != 0.0 ? y / a[0] : 0.0;
        // With a[0] = 2, a[1] = 0.5 and y = 200 in kind 6, the ratio is 100, its decimal logarithm
        // 2, and the raw number 2 / 0.5 = 4.
        v = ratio > 0 && a[1] != 0.0 ? SafeLn(ratio) / ((kind == 6 ? kLn10 : kLn2) * a[1]) : 0.0;
      } else {
        v = y;
      }
      break;
    default:
      v = InverseLinear(y);
      break;
  }
  if (!std::isfinite(v)) {
    v = 0.0;
  }
  if (const int n = MaskBits()) {
    // Clamped as a real first: a 32-bit rounding of a huge value would wrap.
    const double top = static_cast<double>((std::int64_t{1} << n) - 1);
    // For 12 bits the top is 4095: 5000.7 gives 4095, a negative value 0, and 12.6 rounds to 13.
    // The width of 62 makes MaskRaw round only, since values below the top lose no bits.
    v = !(v > 0.0) ? 0.0 : (v >= top ? top : MaskRaw(v, 62));
  }
  const Kel_PZE_CAL* next = Chained();
  if (next != nullptr && depth < kChainDepthMax) {
    v = next->InverseDepth(v, depth + 1);
  }
  return v;
}

// Reads a state from the high bits of a byte. For kind 2 the top two bits count, 00 giving 0, 01
// giving 2 and both others 1, so 0x55 decodes to 2.
std::int32_t Kel_PZE_CAL::DecodeByte(std::int32_t b) const {
  switch (kind) {
    case 1:
      return (b & 0x80) != 0 ? 1 : 2;
    case 2:
      switch ((b >> 6) & 3) {
        case 0:
          return 0;
        case 1:
          return 2;
        default:
          return 1;
      }
    case 3:
      return b & 0x80;
    case 4:
      return b & 0xC0;
    default:
      return b;
  }
}

// A stored limit in a[6] takes precedence, but zero means that none is stored, and the limit is
// then computed from raw 0.
double Kel_PZE_CAL::LowerRange() const {
  if (a[6] != 0.0) {
    return a[6];
  }
  return kind == 3 ? a[0] : Convert(0.0);
}

double Kel_PZE_CAL::UpperRange() const {
  if (a[7] != 0.0) {
    return a[7];
  }
  // Raw 65535 has all 16 bits set, so in an unchained row with masking it becomes full scale for
  // that width, 4095 for 12 bits.
  return kind == 3 ? a[0] : Convert(65535.0);
}

double Kel_PZE_CAL::Resolution() const {
  // The step from raw 0 to raw 1 through the whole chain. For an unchained linear row this is
  // a[1]; for the exponential kinds it holds only at the bottom of the range.
  return kind == 3 ? 0.0 : Convert(1.0) - Convert(0.0);
}

bool Kel_PZE_CAL::FormatValue(double v, Kel_BLC* text, char end) {
  if (text == nullptr) {
    return false;
  }
  format.Format(v, text, end);
  return true;
}

bool Kel_PZE_CAL::FormatNameValue(double v, Kel_BLC* text, char end) {
  if (text == nullptr) {
    return false;
  }
  AppendName(text);
  text->PutChar('=');
  format.FormatWithUnit(v, text, end);
  return true;
}

bool Kel_PZE_CAL::AppendUnit(Kel_BLC* text, char end) {
  if (text == nullptr) {
    return false;
  }
  format.WriteUnit(text, end);
  return true;
}

bool Kel_PZE_CAL::FormatRange(Kel_BLC* text, char end) {
  if (text == nullptr) {
    return false;
  }
  // Stands in for a missing name, so the column keeps its width.
  const Kel_BLC_STR none;
  text->AppendRightAligned(m_name != nullptr ? m_name : &none, 8, '=');
  if (kind == 3) {
    format.Format(UpperRange(), text, 0);
  } else if (chain.Number() == 0 && (bitWidth & 31) == 0) {
    format.Format(a[1] > 0 ? a[1] : format.GetLargestValue(), text, 0);
  } else {
    format.Format(LowerRange(), text, 0);
    AppendWholeText(text, "...");
    format.Format(UpperRange(), text, 0);
  }
  AppendUnit(text, ' ');
  if (end != 0) {
    text->PutChar(static_cast<unsigned char>(end));
  }
  return true;
}

bool Kel_PZE_CAL::FormatRangeResolution(Kel_BLC* text) {
  if (text == nullptr) {
    return false;
  }
  AppendWholeText(text, " range:");
  FormatRange(text, ' ');
  const double resolution = Resolution();
  // A falling or constant calibration has no positive step and gets no resolution text.
  if (resolution > 0) {
    AppendWholeText(text, "  resolution: ");
    format.FormatValueWide(resolution, text, ' ', 3);
    AppendUnit(text, ' ');
  }
  return true;
}

bool Kel_PZE_CAL::FormatSummary(Kel_BLC* text, char end) {
  if (text == nullptr) {
    return false;
  }
  text->AppendInt(m_number, 5, ' ');
  text->AppendInt(kind, 5, ' ');
  text->AppendInt(chain.Number(), 5, ' ');
  text->AppendInt(format.width, 4, ',');
  text->AppendInt(format.decimals, 0, ' ');
  text->AppendScientific(a[1], 13, 5, ' ');
  format.FormatWithUnit(a[0], text, end);
  return true;
}

Kel_PZO_CAL::Kel_PZO_CAL() {
  m_firstId = kFirstId;
  m_lastId = kLastId;
}

Kel_PZO_CAL::~Kel_PZO_CAL() {
  Clear();
}

Kel_ELLI* Kel_PZO_CAL::NewElement() {
  auto* row = new (std::nothrow) Kel_PZE_CAL();
  if (row != nullptr) {
    row->Clear();
  }
  return row;
}

bool Kel_PZO_CAL::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, kMaskFile);
}

Kel_PZE_CAL* Kel_PZO_CAL::CalAt(std::int32_t i) {
  return dynamic_cast<Kel_PZE_CAL*>(RowAt(i));
}

namespace {

// A row naming itself is unbound before resolving, so the cycle walk never starts on a
// self-reference.
void BindChain(Kel_OLLI& table, Kel_PZE_CAL* row) {
  if (row->chain.Number() == row->GetNumber()) {
    row->chain.Clear();
  }
  table.Resolve(&row->chain, false);
}

}  // namespace

// Follows the bound references and remembers each row passed. With 1 to 2 to 3 and back to 2, row
// 3 loses its reference. With 3 leading back to 1, the walk from 1 clears row 1 if cutAtStart is
// set, otherwise row 3. One cut is enough, because a row has a single reference and its chain can
// run into only one cycle.
bool Kel_PZO_CAL::CutCycleFrom(Kel_PZE_CAL* row, bool cutAtStart) {
  std::vector<const Kel_PZE_CAL*> walked{row};
  Kel_PZE_CAL* at = row;
  // Once every row of the table has been walked, the next reference is either null or a repeat, so
  // the bound is only a backstop.
  while (walked.size() <= static_cast<std::size_t>(Count())) {
    const Kel_PZE_CAL* next = at->chain.Row();
    if (next == nullptr) {
      return false;
    }
    for (const Kel_PZE_CAL* seen : walked) {
      if (seen == next) {
        // A cycle back to the row just edited is closed by that row's own reference.
        (cutAtStart && next == row ? row : at)->chain.Clear();
        return true;
      }
    }
    walked.push_back(next);
    at = const_cast<Kel_PZE_CAL*>(next);
  }
  return false;
}

void Kel_PZO_CAL::ResolveChain(Kel_PZE_CAL* row) {
  if (row == nullptr) {
    return;
  }
  BindChain(*this, row);
  CutCycleFrom(row, true);
}

bool Kel_PZO_CAL::CheckRefs() {
  // All chains are bound before any is walked, so a cycle is seen whatever the row order.
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_PZE_CAL* row = CalAt(i)) {
      BindChain(*this, row);
    }
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_PZE_CAL* row = CalAt(i)) {
      // The closing reference goes, not the starting row's: for 1 to 2 and back to 1, row 1 keeps
      // its chain and row 2 loses it.
      CutCycleFrom(row, false);
    }
  }
  return true;
}

void Kel_PZO_CAL::FieldRef(std::int16_t fieldId) {
  if (fieldId == Kel_PZE_CAL::kFieldChain) {
    ResolveChain(dynamic_cast<Kel_PZE_CAL*>(Selected()));
  }
}
