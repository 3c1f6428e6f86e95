// Measuring points: the raw blocks, the evaluation chain from the tester's block to values,
// classes and diagnoses, the output block sent before the measurement, the links to the
// point's rows and its texts.
#include "testprog/Kel_PZE_MS.h"

#include "base/Kel_BLC.h"
#include "model/Kel_BOX0.h"
#include "testprog/Kel_BIND.h"
#include "testprog/Kel_PZO_MS.h"

template <int N>
bool RawBlock<N>::LoadFromBlock(const Kel_BLC* block) {
  if (block == nullptr || block->Length() <= 0 || block->Data() == nullptr) {
    return false;
  }
  // Cleared only once the block is accepted, so a refused one leaves the old bytes. With N = 8, a
  // block of 5 bytes leaves bytes 5 to 7 cleared and one of 12 loses its last 4.
  Clear();
  const int n = block->Length() < N ? block->Length() : N;
  for (int i = 0; i < n; ++i) {
    SetByte(i, block->Data()[i]);
  }
  return true;
}

template <int N>
bool RawBlock<N>::StoreToBlock(Kel_BLC* block) const {
  // ToBytes writes N bytes straight into the block's memory, so the length is checked after the
  // allocation as well.
  if (block == nullptr || !block->AllocFilled(N, 0) || block->Length() != N) {
    return false;
  }
  ToBytes(block->Data());
  return true;
}

template <int N>
bool RawBlock<N>::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (field == nullptr) {
    return false;
  }
  if (fieldId >= kFieldWord0 && fieldId < kFieldWord0 + kWords) {
    return field->BindUShort(&m_words[fieldId - kFieldWord0]);
  }
  if (fieldId >= kFieldByte0 && fieldId < kFieldByte0 + N) {
    // Byte 5 is in word 5 / 2 = 2 at offset 1, which is the high half of that word.
    const int i = fieldId - kFieldByte0;
    // The byte inside its word; the words are little-endian (asserted with the class).
    return field->BindByte(reinterpret_cast<std::uint8_t*>(&m_words[i / 2]) + i % 2);
  }
  return false;
}

// The template bodies are in this source file, so only the sizes listed here can be linked
// elsewhere. Another size needs its own line.
template class RawBlock<8>;
template class RawBlock<16>;

namespace {

constexpr const char* kLetters[4] = {"..", "xx", "mm", "EE"};
constexpr std::uint8_t kErrorBit = 0x10;

}  // namespace

Kel_PZE_MS::Kel_PZE_MS() = default;

Kel_PZE_MS::~Kel_PZE_MS() = default;

std::int16_t Kel_PZE_MS::ClassId() const {
  return kClassId;
}

std::int16_t Kel_PZE_MS::AltClassId() const {
  return kAltClassId;
}

void Kel_PZE_MS::Clear() {
  state = 0;
  raw.Clear();
  pointFlags = 0;
  runFlags = 0;
  mv.Clear();
  position.Clear();
  step.Clear();
  diagnosis.Clear();
  Kel_PZE::Clear();
}

bool Kel_PZE_MS::CopyFrom(const Kel_BAS* other) {
  if (!Kel_PZE::CopyFrom(other)) {
    return false;
  }
  const auto* src = dynamic_cast<const Kel_PZE_MS*>(other);
  if (src == nullptr || src == this) {
    return true;
  }
  diagnosis.CopyFrom(&src->diagnosis);
  position.CopyFrom(&src->position);
  step.CopyFrom(&src->step);
  mv.CopyFrom(&src->mv);
  state = src->state;
  pointFlags = src->pointFlags;
  runFlags = src->runFlags;
  raw.CopyFrom(&src->raw);
  output.CopyFrom(&src->output);
  record.CopyFrom(&src->record);
  // The values as fetched travel with the classes, so that the copy can be classified again
  // without its raw block being evaluated anew.
  for (int i = 0; i < kChannels; ++i) {
    channelClass[i] = src->channelClass[i];
    m_fetched[i] = src->m_fetched[i];
  }
  return true;
}

// Follows point, step and procedure, and ends with null at the first link that is missing. Message
// points have no procedure, which is why the callers test for null.
Kel_PZE_DPR* Kel_PZE_MS::Procedure() const {
  const Kel_PZE_DSE* s = step.Row();
  return s != nullptr ? s->procedure.Row() : nullptr;
}

// Goes through the procedure and not through the point's own `mv`, which is a copy made by
// ResolveLinks.
Kel_PZE_MV* Kel_PZE_MS::MvDefinition() const {
  const Kel_PZE_DPR* proc = Procedure();
  return proc != nullptr ? proc->mv.Row() : nullptr;
}

bool Kel_PZE_MS::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (field == nullptr) {
    return false;
  }
  // A box of another class is for the rows behind the point: the step is asked first, then the
  // position.
  if (!AcceptsClassId(field->Format().classId)) {
    return BindToFirst(field, fieldId, {step.Row(), position.Row()});
  }
  if (fieldId < 1) {
    fieldId = field->GetFieldId();
  }
  if (fieldId < 20) {
    return Kel_PZE::BindBox(field, fieldId);
  }
  switch (fieldId) {
    case kFieldMv:
    case kFieldMvAlt:
      return mv.ToBox(field);
    case kFieldPointFlags:
      return field->BindByte(&pointFlags);
    case kFieldPosition:
      return position.ToBox(field);
    case kFieldStep:
      return step.ToBox(field);
    case kFieldRunFlags:
      return field->BindByte(&runFlags);
    case kFieldState:
      return field->BindByte(&state);
    default:
      break;
  }
  // Within the hundreds the last two digits are the field inside the block: 107 is field 7 of the
  // raw block and 207 field 7 of the output block.
  const auto inner = static_cast<std::int16_t>(fieldId % 100);
  if (fieldId >= 100 && fieldId < 200) {
    return raw.BindBox(field, inner);
  }
  if (fieldId >= 200 && fieldId < 300) {
    return output.BindBox(field, inner);
  }
  // Tested ahead of the 300 range, so that these ids reach channelClass and not the record.
  if (fieldId >= kFieldClass0 && fieldId < kFieldClass0 + kChannels) {
    // The value record's class fields show the class computed.
    return field->BindByte(&channelClass[fieldId - kFieldClass0]);
  }
  if (fieldId >= 300 && fieldId < 400) {
    return record.FieldValue(field, inner);
  }
  // The thousands choose the linked row and the rest is its own field id: 1020 is field 20 of the
  // step and 2020 field 20 of the position. The procedure has three thousands, so 4500 becomes its
  // field 1500.
  if (fieldId >= 1000 && fieldId < 2000) {
    return BindToFirst(field, static_cast<std::int16_t>(fieldId - 1000), {step.Row()});
  }
  if (fieldId >= 2000 && fieldId < 3000) {
    return BindToFirst(field, static_cast<std::int16_t>(fieldId - 2000), {position.Row()});
  }
  if (fieldId >= 3000 && fieldId < 6000) {
    return BindToFirst(field, static_cast<std::int16_t>(fieldId - 3000), {Procedure()});
  }
  return false;
}

std::uint8_t Kel_PZE_MS::PieceBits() const {
  // Message points measure nothing; a skipped point follows a verdict its position has
  // already given the piece.
  if (Procedure() == nullptr || state == kSkipped) {
    return 0;
  }
  if ((state & 7) == kEvaluated) {
    return static_cast<std::uint8_t>(state & kNotGoodMask);
  }
  // Measured but not evaluated, or the tester reported a device error: the piece cannot
  // come out good.
  return kErrorBit;
}

// The order matters: ClassifyChannels works from the values that FetchValues keeps in m_fetched.
void Kel_PZE_MS::Evaluate() {
  if (!NeedsEvaluation()) {
    return;
  }
  FetchValues();
  ClassifyChannels();
}

void Kel_PZE_MS::FetchValues() {
  record.Clear();
  for (std::uint8_t& c : channelClass) {
    c = 0;
  }
  if (const Kel_PZE_MV* def = MvDefinition()) {
    // The definition works on byte copies of both blocks, so evaluating changes neither raw nor
    // output.
    std::uint8_t measured[RawBlock8::kSize];
    std::uint8_t out[RawBlock16::kSize];
    raw.ToBytes(measured);
    output.ToBytes(out);
    def->EvaluateBlock(measured, out, &record);
  }
  // Classify is handed the record's own value, so a separate copy is kept for the next
  // classification. Without a definition the copy holds the values of the cleared record.
  for (int i = 0; i < kChannels; ++i) {
    m_fetched[i] = record.value[i];
  }
}

// Can be called again without FetchValues, for instance after a tolerance has changed. Without a
// procedure the state and the earlier diagnoses are left as they are.
void Kel_PZE_MS::ClassifyChannels() {
  const Kel_PZE_DPR* proc = Procedure();
  if (proc == nullptr) {
    return;
  }
  diagnosis.Clear();
  for (int i = 0; i < kChannels; ++i) {
    record.diagnosis[i].Clear();
    channelClass[i] = 0;
  }
  for (const Kel_ER_MW_DTC& ch : proc->channel) {
    const int k = ch.ChannelKind();
    const Kel_PZE_DTC* tol = ch.Row();
    // A channel with a kind outside 1 to kChannels or without a tolerance gives no class and
    // offers no diagnosis, so it has no part in the verdict. If two channels name the same kind,
    // the class of the later one stays.
    if (k < 1 || k > kChannels || tol == nullptr) {
      continue;
    }
    // From the value as computed, so that classifying again gives the same.
    double& value = record.value[k - 1];
    value = m_fetched[k - 1];
    const std::int16_t c = tol->Classify(record.bytes[k - 1], value, record.diagnosis[k - 1]);
    channelClass[k - 1] = static_cast<std::uint8_t>(c);
    record.diagnosis[k - 1].OfferDiagnosis(diagnosis);
  }
  const Kel_PZE_DIA* dia = diagnosis.Row();
  // No diagnosis decided the point: it has no verdict, and a point without one must not
  // read as good. The state is written once: the interface may be drawing the point.
  const auto v = static_cast<std::uint8_t>(dia != nullptr ? dia->State() & kVerdictMask : kError);
  state = static_cast<std::uint8_t>(kEvaluated | v);
  if (Kel_PZE_DPO* pos = position.Row()) {
    if (dia != nullptr) {
      diagnosis.OfferDiagnosis(pos->diagnosis);
    }
    // The verdict bits are ORed into the position, so a good point does not take away what a bad
    // one has set.
    pos->SetAccumulated(static_cast<std::int16_t>(pos->Accumulated() | v));
  }
}

// The diagnosis competes with the one chosen so far, while the flags only gather. A point without
// a diagnosis still adds its bits, so a device error shows in the result.
void Kel_PZE_MS::AddToResult(Kel_PZE_DIA*& deciding, std::uint16_t& flags) const {
  if (Kel_PZE_DIA* dia = diagnosis.Row()) {
    dia->TakeIfHigher(deciding);
  }
  flags = static_cast<std::uint16_t>(flags | PieceBits());
}

void Kel_PZE_MS::AddToResult(Kel_GES* result) const {
  if (result != nullptr) {
    AddToResult(result->deciding, result->flags);
  }
}

// Takes the values from the record as classification left them, so it belongs after Evaluate. A
// count of 0 or below adds nothing.
void Kel_PZE_MS::AddToStatistics(int n) {
  const Kel_PZE_DPR* proc = Procedure();
  if (n <= 0 || proc == nullptr) {
    return;
  }
  for (const Kel_ER_MW_DTC& ch : proc->channel) {
    const int k = ch.ChannelKind();
    if (Kel_PZE_DTC* tol = ch.Row(); tol != nullptr && k >= 1 && k <= kChannels) {
      tol->AddValue(record.value[k - 1], n);
    }
  }
}

void Kel_PZE_MS::PrepareOutput() {
  const Kel_PZE_DPR* proc = Procedure();
  if (proc != nullptr) {
    if (const Kel_PZE_MV* def = proc->mv.Row()) {
      // The definition starts from the present block, so bytes it does not set keep their value.
      // The position's bytes and the masks are written after it and win where they overlap.
      std::uint8_t out[RawBlock16::kSize];
      output.ToBytes(out);
      def->ValuesToRaw(out, &proc->values);
      output.FromBytes(out);
    }
  }
  std::uint8_t bits = 0;
  if (const Kel_PZE_DPO* pos = position.Row()) {
    for (int i = 0; i < 4; ++i) {
      // Each output word of the position gives only its low byte: 0x1234 is sent as 0x34. Without
      // a position, bytes 8 to 11 stay as they were.
      output.SetByte(8 + i, static_cast<std::uint8_t>(pos->output[i] & 0xFF));
    }
    bits = pos->DpaMask();
  }
  if (const Kel_PZE_DSE* s = step.Row()) {
    bits = static_cast<std::uint8_t>(bits | s->DpaMask());
  }
  // The masks of position and step are joined, so 0x01 and 0x04 give 0x05. The byte is written
  // even when both rows are missing, which clears an earlier mask.
  output.SetByte(12, bits);
  // Word 1 as the positions count their words: the first, which carries the measurement
  // number. A point never asks the tester for measurement 0.
  if (output.Word(0) == 0) {
    output.SetWord(0, 1);
  }
}

// Positions, steps and procedures have to be resolved before the points, because a mark on any of
// them passes to the point. The point's own mark is cleared first, and its text and name are taken
// from the position and the step.
void Kel_PZE_MS::ResolveLinks() {
  ClearUnresolved();
  SetUsage(1);
  // Binding again takes the row's number as it stands now.
  if (Kel_PZE_DPO* pos = position.Row()) {
    position.Bind(pos);
    SetText(pos->Name());
    if (pos->GetNumber() == 0 || pos->IsUnresolved()) {
      MarkUnresolved();
    }
  } else {
    MarkUnresolved();
  }
  Kel_PZE_DSE* s = step.Row();
  if (s != nullptr) {
    step.Bind(s);
    SetName(s->Name());
    if (s->GetNumber() == 0 || s->IsUnresolved()) {
      MarkUnresolved();
    }
  } else {
    MarkUnresolved();
  }
  const Kel_PZE_DPR* proc = Procedure();
  if (proc == nullptr || proc->IsUnresolved()) {
    MarkUnresolved();
    // The point's own `mv` is not touched on this way out and keeps its last reference.
    return;
  }
  mv.CopyFrom(&proc->mv);
  if (Kel_PZE_MV* def = mv.Row()) {
    mv.Bind(def);
  } else {
    MarkUnresolved();
  }
}

bool Kel_PZE_MS::StateText(Kel_BLC* text) const {
  if (text == nullptr) {
    return false;
  }
  if (MvDefinition() == nullptr) {
    text->AppendText("??");
    return false;
  }
  if (HasValue()) {
    return true;
  }
  text->AppendText(kLetters[state & 3]);
  return false;
}

bool Kel_PZE_MS::ValueText(int i, Kel_BLC* text) const {
  if (!StateText(text)) {
    return false;
  }
  const Kel_PZE_MV* def = MvDefinition();
  // No null check is needed, since StateText returns true only when the definition was found.
  return def->FormatValueAt(static_cast<std::int16_t>(i), &record, text, 0) > 0;
}

bool Kel_PZE_MS::ChannelDiagnosisText(int i, Kel_BLC* text) const {
  if (!StateText(text)) {
    return false;
  }
  return record.DiagnosisText(i, text);
}

bool Kel_PZE_MS::FormatDumpLine(Kel_BLC* text) const {
  if (text == nullptr) {
    return false;
  }
  text->AppendInt(GetNumber(), 6, ':');
  text->AppendInt(state, 5, ' ');
  for (int i = 0; i < RawBlock8::kWords; ++i) {
    text->AppendInt(raw.Word(i), 9, ' ');
  }
  text->AppendInt(pointFlags, 3, '=');
  // The flag bits are masked but not shifted, so the parts add up to the number before them: 181
  // is followed by 5, 16, 32, 0 and 128.
  for (const int m : {0x0F, 0x10, 0x20, 0x40}) {
    text->AppendInt(pointFlags & m, 2, '+');
  }
  return text->AppendInt(pointFlags & 0x80, 3, ' ');
}
