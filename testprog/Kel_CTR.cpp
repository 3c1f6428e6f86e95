// Counter stepping, rendering into patterns and file names, and the text form of a counter.
#include "testprog/Kel_CTR.h"

#include <string>
#include <string_view>

#include "base/Kel_BLC_View.h"
#include "base/Kel_FILE.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"
#include "testprog/Kel_FORM_PAGE.h"

namespace {

// The block holds exactly the bytes, read from position 0.
void Store(Kel_BLC* block, std::string_view bytes) {
  // A null block is accepted, which lets the FormatValue methods run without a target and still
  // take a pending step.
  if (block == nullptr) {
    return;
  }
  const std::int32_t n = static_cast<std::int32_t>(bytes.size());
  // The extra byte keeps the request above zero even for an empty text.
  if (!block->Alloc(n + 1)) {
    return;
  }
  for (const char c : bytes) {
    block->PutChar(static_cast<unsigned char>(c));
  }
  block->Terminate();
  block->SetPos(0);
}

// The value in decimal, zero-filled behind its sign to at least `digits` characters.
std::string Digits(std::int32_t value, std::int32_t digits) {
  const bool negative = value < 0;
  // Widened to 64 bits before the sign is turned, because the magnitude of INT32_MIN does not fit
  // in 32 bits.
  std::string text = std::to_string(negative ? -static_cast<std::int64_t>(value)
                                             : static_cast<std::int64_t>(value));
  // The sign uses up one of the digits: -5 with 4 digits becomes "-005". A count of zero or less
  // adds no fill.
  const std::int32_t room = digits - (negative ? 1 : 0);
  if (static_cast<std::int32_t>(text.size()) < room) {
    text.insert(0, static_cast<std::size_t>(room) - text.size(), '0');
  }
  return negative ? "-" + text : text;
}

}  // namespace

Kel_CTR::~Kel_CTR() = default;

void Kel_CTR::ResetAll() {
  m_value = 0;
  m_limit = 0;
  m_pending = false;
}

void Kel_CTR::Set(std::int32_t value, bool pending) {
  // The value is not checked against the limit; one above it goes to 1 on the next step.
  m_value = value;
  m_pending = pending;
}

void Kel_CTR::Clear() {
  m_value = 0;
  m_pending = false;
}

std::int32_t Kel_CTR::Stepped() const {
  // A value at the type's top wraps to 1 as a limit would, instead of overflowing.
  if (m_value == INT32_MAX) {
    return 1;
  }
  const std::int32_t next = m_value + 1;
  // With a limit of 3 the values run 1, 2, 3, 1, so a wrap never gives 0.
  return (m_limit > 0 && next > m_limit) ? 1 : next;
}

bool Kel_CTR::Commit() {
  if (!m_pending) {
    return false;
  }
  m_value = Stepped();
  // The step is a flag, not a count: several SetPending calls before one Commit still move the
  // value by one.
  m_pending = false;
  return true;
}

std::int32_t Kel_CTR::PeekNext() const {
  return m_pending ? Stepped() : m_value;
}

std::int32_t Kel_CTR::CommitAndGet() {
  Commit();
  return m_value;
}

void Kel_CTR::FormatValue(Kel_BLC* text) {
  // The step is taken before the target is looked at. A second call gives the same number unless a
  // new step was set in between.
  const std::int32_t value = CommitAndGet();
  Store(text, std::to_string(value));
}

bool Kel_CTR::MakeFileName(Kel_FILE*) {
  return false;
}

void Kel_CTR::Render(Kel_BLC* text) {
  FormatValue(text);
}

bool Kel_CTR::MapFormField(Kel_BOX0* box, std::int16_t fieldId) {
  if (box == nullptr) {
    return false;
  }
  const std::int16_t id = fieldId <= 0 ? box->GetFieldId() : fieldId;
  if (id == kFieldValue) {
    return box->BindLong(&m_value);
  }
  return false;
}

std::int32_t Kel_CTR::BindForm(Kel_MSK* form) {
  // The 0 makes each box use its own id, and the virtual call lets a derived counter bind its
  // additional fields through this same loop.
  return Kel_BindBoxes(form, [this](Kel_BOX0* box) { return MapFormField(box, 0); });
}

Kel_CTR_TX::Kel_CTR_TX() {
  m_pattern.Alloc(8);
}

Kel_CTR_TX::~Kel_CTR_TX() = default;

void Kel_CTR_TX::ResetAll() {
  Kel_CTR::ResetAll();
  m_pattern.Alloc(8);
  m_width = kDefaultWidth;
}

void Kel_CTR_TX::FormatValue(Kel_BLC* text) {
  const std::int32_t value = CommitAndGet();
  const std::string_view pattern = BlockView(m_pattern);
  const std::size_t hash = pattern.find('#');
  const std::size_t at = hash == std::string_view::npos ? pattern.size() : hash;
  // The digits fill the width from the '#' on: "ABC#" with width 8 and value 42 gives "ABC00042".
  // Pattern text behind the '#' is dropped. Without a '#', the number follows the whole pattern
  // unfilled.
  const std::int32_t digits =
      hash == std::string_view::npos ? 1 : m_width - static_cast<std::int32_t>(at);
  std::string prefix(pattern.substr(0, at));
  const std::string number = Digits(value, digits);
  const std::int64_t over = static_cast<std::int64_t>(prefix.size() + number.size()) - m_width;
  if (over > 0) {
    // The characters right in front of the digits go first; the digits always stay.
    const std::size_t cut = over > static_cast<std::int64_t>(prefix.size())
                                ? prefix.size()
                                : static_cast<std::size_t>(over);
    // "ABCDEF#" with width 8 and value 1234 is 2 characters over, so the result is "ABCD1234".
    prefix.erase(prefix.size() - cut, cut);
  }
  Store(text, prefix + number);
}

bool Kel_CTR_TX::MakeFileName(Kel_FILE* file) {
  if (file == nullptr) {
    return false;
  }
  Kel_BLC_STR name;
  // Building a name commits a pending step, so asking for a file name can advance the counter.
  FormatValue(&name);
  if (file->Folder().Length() == 0) {
    file->SetFolder(&m_folder);
  }
  if (file->Extension().Length() == 0) {
    Kel_BLC_STR extension(m_extension);
    file->SetExtBlock(&extension);
  }
  return file->SetName(&name);
}

void Kel_CTR_TX::Render(Kel_BLC* text) {
  Kel_FILE file;
  // Runs even when no text is given, so the pending step is taken either way.
  MakeFileName(&file);
  if (text != nullptr && !file.GetFullPath(text)) {
    // Emptied on failure so that the caller does not take earlier content for a path.
    Store(text, "");
  }
}

bool Kel_CTR_TX::MapFormField(Kel_BOX0* box, std::int16_t fieldId) {
  if (box == nullptr) {
    return false;
  }
  const std::int16_t id = fieldId <= 0 ? box->GetFieldId() : fieldId;
  switch (id) {
    case kFieldPattern:
      return box->BindString(&m_pattern);
    case kFieldFolder:
      return box->BindString(&m_folder);
    case kFieldExtension:
      return box->BindString(&m_extension);
    case kFieldWidth:
      return box->BindShort(&m_width);
    case kFieldLimit:
      return box->BindLong(&m_limit);
    default:
      return Kel_CTR::MapFormField(box, id);
  }
}

void Kel_CTR_TX::Parse(Kel_BLC* line) {
  if (line == nullptr) {
    return;
  }
  // The read order has to match the order Serialize writes.
  m_value = line->ReadInt();
  m_limit = line->ReadInt();
  const std::int32_t width = line->ReadInt();
  // Clamped because a bare cast would turn 40000 into a negative width; here it becomes 32767.
  m_width = static_cast<std::int16_t>(width < INT16_MIN   ? INT16_MIN
                                      : width > INT16_MAX ? INT16_MAX
                                                          : width);
  // Steps over just the one separator, leaving further blanks to the pattern.
  line->Skip(1);
  Kel_BLC_STR rest;
  // With nothing left on the line, the pattern becomes empty instead of keeping its old text.
  if (line->Remaining() > 0) {
    line->ReadRest(&rest);
  }
  Store(&m_pattern, BlockView(rest));
}

bool Kel_CTR_TX::Serialize(Kel_BLC* line) const {
  if (line == nullptr) {
    return false;
  }
  // A pending step is not part of the line: the value written is the one before that step.
  line->AppendInt(m_value, 0, ' ');
  line->AppendInt(m_limit, 0, ' ');
  line->AppendInt(m_width, 2, ' ');
  // Appending a block does not grow the line by itself.
  return line->Reserve(m_pattern.Length()) && line->Append(&m_pattern);
}
