// Element bases: copy and assign rules, class-id acceptance and the base field binding.
#include "model/Kel_ELLI.h"

#include "model/Kel_BOX0.h"
#include "model/Kel_OLLI.h"

Kel_BAS::~Kel_BAS() = default;

// Fields that show an element call this through DrawViaElement, so a class that doesn't override
// it leaves those cells undrawn.
void Kel_BAS::DrawLine(Kel_BOX0*, std::int16_t, Kel_DC*, std::int32_t) {}

bool Kel_BAS::CopyFrom(const Kel_BAS*) {
  return true;
}

Kel_ELLI::~Kel_ELLI() = default;

// The cast gives null both for a null source and for one of another class. Sort key, kind and
// number are then reset while the flags stay as they were.
bool Kel_ELLI::CopyFrom(const Kel_BAS* other) {
  const auto* src = dynamic_cast<const Kel_ELLI*>(other);
  if (src == nullptr) {
    Clear();
    m_number = 0;
    return false;
  }
  m_flags = src->m_flags;
  m_number = src->m_number;
  m_sortKey = src->m_sortKey;
  SetKind(src->GetKind());
  return true;
}

std::int16_t Kel_ELLI::ClassId() const {
  return kClassId;
}

// Ids below 1 act as wildcards on either side. The base alternative id is 0, so every id passes
// until a class overrides AltClassId.
bool Kel_ELLI::AcceptsId(std::int16_t id) const {
  const std::int16_t alt = AltClassId();
  return id < 1 || alt < 1 || id == alt;
}

std::int16_t Kel_ELLI::AltClassId() const {
  return 0;
}

void Kel_ELLI::SetKind(std::int16_t kind) {
  m_kind = static_cast<std::int16_t>(kind & 0xFF);
}

std::int16_t Kel_ELLI::GetKind() const {
  // Masked again on reading because BindBox gives a field direct access to m_kind, which goes
  // around SetKind.
  return static_cast<std::int16_t>(m_kind & 0xFF);
}

void Kel_ELLI::InitNew() {
  m_flags = kFlagNew;
}

// Flags and number are kept; Reset and Init are the ways to replace those as well.
void Kel_ELLI::Clear() {
  m_sortKey = 0;
  m_kind = 0;
}

// Unlike CopyFrom, this leaves the number alone and takes over the flags only when none are set,
// so an existing element keeps its identity and state.
bool Kel_ELLI::AssignFrom(const Kel_ELLI* other) {
  if (other == nullptr) {
    Clear();
    return false;
  }
  if (m_flags == 0) {
    m_flags = other->m_flags;
  }
  m_sortKey = other->m_sortKey;
  SetKind(other->GetKind());
  return true;
}

void Kel_ELLI::Renumber(std::int32_t offset, std::int32_t) {
  // Wrap instead of overflowing: a renumbered row is checked for uniqueness later.
  m_number = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_number) +
                                       static_cast<std::uint32_t>(offset));
}

void Kel_ELLI::Reset() {
  Clear();
  m_flags = kFlagNew;
  m_number = 0;
}

// Differs from Reset in the flags: these end at 0, where Reset marks the element as new.
std::int16_t Kel_ELLI::Init() {
  m_flags = 0;
  m_number = 0;
  m_sortKey = 0;
  m_kind = 0;
  return 0;
}

bool Kel_ELLI::SortsAfter(const Kel_ELLI* other) const {
  // Equal keys count as after in both directions, so this isn't the strict order that std::sort
  // requires.
  return other != nullptr && m_sortKey >= other->m_sortKey;
}

std::int32_t Kel_ELLI::DataWord() const {
  return 0;
}

bool Kel_ELLI::AcceptsClassId(std::int16_t id) const {
  const std::int16_t own = ClassId();
  return id < 1 || own < 1 || id == own;
}

// A negative number tests bit 0 and anything above 7 is false, so the shift stays within the flag
// byte. For example, 5 tests the mask 0x20.
bool Kel_ELLI::TestFlag(std::int16_t n) const {
  if (n <= 0) {
    n = 0;
  }
  if (n > 7) {
    return false;
  }
  return ((m_flags >> n) & 1) != 0;
}

Kel_ELE::~Kel_ELE() = default;

bool Kel_ELE::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (field == nullptr) {
    return false;
  }
  // The class check comes before the id is looked at, because ids have meaning only within a
  // class. A field with a class id below 1 fits any element.
  if (!AcceptsClassId(field->Format().classId)) {
    return false;
  }
  if (fieldId < 1) {
    fieldId = field->GetFieldId();
  }
  switch (fieldId) {
    case kFieldSelf:
      return field->BindElement(this);
    case kFieldFlags:
      return field->BindByte(&m_flags);
    case kFieldKind:
      return field->BindShort(&m_kind);
    case kFieldNumber:
      return field->BindLong(&m_number);
    case kFieldSortKey:
      return field->BindLong(&m_sortKey);
    default:
      return false;
  }
}

std::int16_t Kel_ELE::DrawAt(std::int16_t, std::int16_t, Kel_DC*, bool, std::int32_t) {
  return 0;
}

void Kel_ELE::AfterBindBox(Kel_BOX0*) {}

std::int16_t Kel_ELE::PrintAt(std::int16_t, std::int16_t, std::int32_t, std::int32_t) {
  return 0;
}

bool Kel_ELE::BindIntoBox(std::int16_t column, std::int16_t row, Kel_OLLI* form,
                          std::uint16_t graphicKind) {
  if (form == nullptr) {
    return false;
  }
  // A form creates its own field class; any field of the form will do.
  auto* field = dynamic_cast<Kel_BOX0*>(form->AppendNew());
  if (field == nullptr) {
    return false;
  }
  Kel_MASKE& f = field->Format();
  f.graphicKind = graphicKind;
  // Only the low six bits hold the display type; the higher bits that AppendNew's field already
  // had are kept.
  f.typeWord = static_cast<std::int16_t>((f.typeWord & ~0x3F) | Kel_BOX0::kShowElement);
  f.column = column;
  f.row = row;
  return field->BindElement(this);
}

// This base form leaves column and row where they were and returns 0 whether or not a field was
// added.
std::int16_t Kel_ELE::AddBox(std::int16_t& column, std::int16_t& row, Kel_OLLI* form, std::int32_t,
                             std::uint16_t graphicKind) {
  if (form != nullptr) {
    BindIntoBox(column, row, form, graphicKind);
  }
  return 0;
}

std::int32_t Kel_ELE::BindMask(Kel_OLLI* form, std::int32_t) {
  if (form == nullptr) {
    return 0;
  }
  const std::int32_t count = form->Count();
  for (std::int32_t i = 0; i < count; ++i) {
    auto* field = dynamic_cast<Kel_BOX0*>(form->At(i));
    if (field == nullptr) {
      continue;
    }
    // Passing 0 makes BindBox use the field's own id. AfterBindBox follows even when nothing was
    // bound, so an override must cope with such a field.
    BindBox(field, 0);
    AfterBindBox(field);
  }
  // The result is the number of items in the form, including those skipped or left unbound.
  return count;
}
