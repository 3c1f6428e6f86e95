// Rows: clearing and copying, the in-use rule, names and texts, list line, caption, state
// marks and the form binding of the common fields.
#include "testprog/Kel_PZE.h"

#include <cstring>
#include <new>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_DC.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_OLLI.h"

namespace {

// Bytes the line reader drops (below 0x14) or expands (TAB) never read back as written;
// nor does a ';' in a name, which ends it.
bool BytesReadBack(const unsigned char* p, std::int32_t n, bool name) {
  // A length of zero or less passes before p is touched, so p may be null then.
  return n <= 0 || Kel_BLC_ASC::PlainPrefix(p, n, name ? ';' : 0) == n;
}

// A missing string passes, which lets FieldsFitLine accept a row without a name or text.
bool ReadsBack(const Kel_BLC* text, bool name) {
  return text == nullptr || BytesReadBack(text->Data(), text->Length(), name);
}

std::int32_t LengthOf(const Kel_BLC* s) {
  return s != nullptr ? s->Length() : 0;
}

constexpr std::int32_t kDrawRoom = 81;

// Appends the whole string, making room for it first.
bool AppendWhole(Kel_BLC* to, const Kel_BLC* from) {
  return to->Reserve(from->Length()) && to->AppendBlock(from);
}

}  // namespace

// During construction and destruction the virtual call reaches this class's Clear, not a family's
// override, so a family must set up and release its own fields.
Kel_PZE::Kel_PZE() {
  Clear();
}

Kel_PZE::~Kel_PZE() {
  Clear();
}

// The stores are members of the row, so only a string from elsewhere may be deleted. The slot ends
// up null either way, but a store keeps its old bytes.
void Kel_PZE::DropString(Kel_BLC_STR*& slot) {
  if (slot != &m_nameStore && slot != &m_textStore) {
    delete slot;
  }
  slot = nullptr;
}

void Kel_PZE::Clear() {
  m_accumulated = 0;
  m_usage = 0;
  m_group = 0;
  m_further = 0;
  DropString(m_name);
  DropString(m_text);
}

// The store is picked by the slot's address, so callers must pass m_name or m_text itself; a copy
// of the pointer would select the text store. A string already present comes back with its content
// untouched.
Kel_BLC_STR* Kel_PZE::EnsureString(Kel_BLC_STR*& slot) {
  if (slot != nullptr) {
    return slot;
  }
  // As a new string would be, with the storage kept.
  Kel_BLC_STR& store = &slot == &m_name ? static_cast<Kel_BLC_STR&>(m_nameStore) : m_textStore;
  store.Clear();
  slot = &store;
  return slot;
}

// A string missing in the source leaves this row's own string in place, so an exact copy needs a
// cleared row first. A source that is no row gives only its base part.
bool Kel_PZE::CopyFrom(const Kel_BAS* other) {
  if (other == nullptr) {
    return false;
  }
  // Rows are copied between rows of one class: that needs no search of the class tree.
  const auto* src = typeid(*other) == typeid(*this) ? static_cast<const Kel_PZE*>(other)
                                                    : dynamic_cast<const Kel_PZE*>(other);
  if (src == nullptr) {
    return Kel_ELE::CopyFrom(other);
  }
  if (src == this) {
    return true;
  }
  // Field by field: the source's GetKind would fold its state into its accumulated state.
  m_flags = src->m_flags;
  m_number = src->m_number;
  m_sortKey = src->m_sortKey;
  SetKind(src->m_kind);
  m_usage = src->m_usage;
  m_group = src->m_group;
  m_accumulated = src->m_accumulated;
  m_further = src->m_further;
  if (src->m_name != nullptr && EnsureString(m_name) != nullptr) {
    m_name->Assign(src->m_name);
  }
  if (src->m_text != nullptr && EnsureString(m_text) != nullptr) {
    m_text->Assign(src->m_text);
  }
  return true;
}

std::int16_t Kel_PZE::ClassId() const {
  return kClassId;
}

std::int16_t Kel_PZE::AltClassId() const {
  return 1;
}

// Reading changes the row: state bits are added and stay until the accumulated word is set anew.
// With 0x41 accumulated and state 2, the word becomes 0x43 and 0x43 is returned. State() reads
// without this effect.
std::int16_t Kel_PZE::GetKind() const {
  m_accumulated = static_cast<std::int16_t>(m_accumulated | m_kind);
  return static_cast<std::int16_t>(m_accumulated & 0xFF);
}

void Kel_PZE::InitNew() {
  m_flags = kFlagNew;
  SetKind(1);
  // Assigned rather than ORed, so marks gathered earlier do not survive.
  m_accumulated = 1;
  SetNameText(kNewName);
}

std::int16_t Kel_PZE::TableNumber() const {
  return -1;
}

// Strict asks for a usage above 0 alone. A row with usage 0, state 0 and name "A" is in use
// loosely but not strictly; an empty string counts like none. The state is read directly, so
// asking accumulates nothing.
bool Kel_PZE::IsInUse(bool strict) const {
  if (m_usage > 0) {
    return true;
  }
  if (strict) {
    return false;
  }
  return m_kind > 0 || LengthOf(m_name) > 0 || LengthOf(m_text) > 0;
}

bool Kel_PZE::IsNameAcceptable(const Kel_BLC* text) {
  return ReadsBack(text, true);
}

bool Kel_PZE::IsTextAcceptable(const Kel_BLC* text) {
  return ReadsBack(text, false);
}

// Typed input that is too long is refused here, while the setters cut it: a plain name of 41 bytes
// fails this test, yet SetName keeps its first 40.
bool Kel_PZE::AcceptsFieldText(std::int16_t fieldId, const Kel_BLC* text) {
  if (fieldId == kFieldName) {
    return IsNameAcceptable(text) && LengthOf(text) <= kNameMax;
  }
  if (fieldId == kFieldText) {
    return IsTextAcceptable(text) && LengthOf(text) <= kTextMax;
  }
  return true;
}

// Checked again because BindBox hands the string slots to form fields, so their content need not
// have come through the setters.
bool Kel_PZE::FieldsFitLine() const {
  return AcceptsFieldText(kFieldName, m_name) && AcceptsFieldText(kFieldText, m_text);
}

bool Kel_PZE::TakeString(Kel_BLC_STR*& slot, const Kel_BLC* text, std::int32_t max, bool name) {
  if (text == nullptr && slot != nullptr) {
    DropString(slot);
    return true;
  }
  return TakeBytes(slot, text != nullptr ? text->Data() : nullptr, LengthOf(text), max, name);
}

bool Kel_PZE::TakeBytes(Kel_BLC_STR*& slot, const unsigned char* p, std::int32_t n,
                        std::int32_t max, bool name) {
  if (p == nullptr) {
    n = 0;
  }
  // The whole input is checked before any cut, so a ';' at byte 45 refuses a name although only 40
  // bytes would be kept. Checking before EnsureString leaves the row unchanged on refusal.
  if (!BytesReadBack(p, n, name)) {
    return false;
  }
  return TakeCheckedBytes(slot, p, n, max);
}

bool Kel_PZE::TakeCheckedBytes(Kel_BLC_STR*& slot, const unsigned char* p, std::int32_t n,
                               std::int32_t max) {
  if (EnsureString(slot) == nullptr) {
    return false;
  }
  return StoreBytes(slot, p, n < max ? n : max);
}

// A capacity equal to n counts as too small, which keeps a byte for the terminator. The source
// must not overlap the string's own buffer, since memcpy needs separate ranges.
bool Kel_PZE::StoreBytes(Kel_BLC_STR* slot, const unsigned char* p, std::int32_t n) {
  // The string's buffer serves again when it is large enough.
  if (slot->Capacity() <= n && !slot->Alloc(n > 8 ? n : 8)) {
    return false;
  }
  // With n at 0 the pointer may be null, which memcpy must not be given.
  if (n > 0) {
    std::memcpy(slot->Data(), p, static_cast<std::size_t>(n));
  }
  slot->SetLen(n);
  slot->Terminate();
  slot->SetPos(0);
  return true;
}

void Kel_PZE::TakeStringsOf(Kel_PZE* other) {
  if (other == nullptr || other == this) {
    return;
  }
  // A string of the other row's own stores stays with that row: its bytes are copied and
  // the other row keeps the buffer for its next read.
  const auto take = [this, other](Kel_BLC_STR*& mine, Kel_BLC_STR*& theirs) {
    // Even an empty string counts as present here and blocks the transfer.
    if (mine != nullptr || theirs == nullptr) {
      return;
    }
    if (theirs != &other->m_nameStore && theirs != &other->m_textStore) {
      // Ownership moves with the pointer; theirs must become null or both rows would delete the
      // same string.
      mine = theirs;
      theirs = nullptr;
      return;
    }
    // The other row lets go of its string only after the copy has succeeded.
    if (EnsureString(mine) != nullptr && StoreBytes(mine, theirs->Data(), theirs->Length())) {
      other->DropString(theirs);
    }
  };
  take(m_name, other->m_name);
  take(m_text, other->m_text);
}

bool Kel_PZE::SetName(const Kel_BLC* text) {
  return TakeString(m_name, text, kNameMax, true);
}

bool Kel_PZE::SetNameText(const char* text) {
  if (text == nullptr) {
    return SetName(nullptr);
  }
  const Kel_BLC_STR s(text);
  return SetName(&s);
}

bool Kel_PZE::SetText(const Kel_BLC* text) {
  return TakeString(m_text, text, kTextMax, false);
}

bool Kel_PZE::SetTextText(const char* text) {
  if (text == nullptr) {
    return SetText(nullptr);
  }
  const Kel_BLC_STR s(text);
  return SetText(&s);
}

// A missing name compares as empty, so it matches "" but never a null argument.
bool Kel_PZE::NameIs(const char* text) const {
  const char* own = m_name != nullptr ? m_name->Text() : "";
  return text != nullptr && std::strcmp(own, text) == 0;
}

// A missing name appends nothing and still succeeds; AppendText follows the same rule.
bool Kel_PZE::AppendName(Kel_BLC* text) const {
  return text != nullptr && (m_name == nullptr || AppendWhole(text, m_name));
}

bool Kel_PZE::AppendText(Kel_BLC* text) const {
  return text != nullptr && (m_text == nullptr || AppendWhole(text, m_text));
}

bool Kel_PZE::FormatListLine(Kel_BLC* text) {
  if (text == nullptr) {
    return false;
  }
  const Kel_BLC_STR none;
  // The widths 7, 1, 8, 5, 6 and 7 start the text 34 characters in, as long as each value fits its
  // column. The state is read directly, so listing a row leaves its accumulated state alone.
  text->AppendInt(m_number, 7, ' ');
  text->PutChar(' ');
  text->AppendLeftAligned(m_name != nullptr ? m_name : &none, 8, ' ');
  text->AppendInt(m_kind, 5, ' ');
  text->AppendInt(m_usage, 6, ' ');
  text->AppendInt(m_group, 7, ' ');
  return AppendText(text);
}

bool Kel_PZE::FormatCaption(Kel_BLC* text) const {
  if (text == nullptr) {
    return false;
  }
  const Kel_BLC_STR none;
  text->AppendRightAligned(m_name != nullptr ? m_name : &none, 8, ':');
  text->PutChar(' ');
  return AppendText(text);
}

void Kel_PZE::DrawLine(Kel_BOX0* view, std::int16_t line, Kel_DC* surface, std::int32_t) {
  if (view == nullptr || surface == nullptr) {
    return;
  }
  Kel_BLC_STR text(kDrawRoom);
  // This call is virtual, so a family that overrides the list line gets it drawn without its own
  // DrawLine.
  FormatListLine(&text);
  surface->TextAtCell(&text, view->Format().column, line);
}

// The caption drawn is that of the row passed in, not of this one, two columns right of the box's
// edge.
void Kel_PZE::DrawRefCaption(const Kel_PZE* row, const Kel_BOX0* box, Kel_DC* surface) const {
  if (row == nullptr || box == nullptr || surface == nullptr) {
    return;
  }
  Kel_BLC_STR text(kDrawRoom);
  row->FormatCaption(&text);
  surface->TextAtCell(&text, box->GetRightEdge() + 2, box->Format().row);
}

char Kel_PZE::StateMark() const {
  // Bit 2 outweighs bit 1, so 2 and 3 look alike; a state of 4 shows blank.
  switch (m_kind & 3) {
    case 1:
      return '.';
    case 2:
    case 3:
      return ':';
    default:
      return ' ';
  }
}

char Kel_PZE::RunStateLetter() const {
  // The letter reflects all states gathered so far, and GetKind folds the current one in first.
  const std::int16_t kind = GetKind();
  switch (kind & 7) {
    case 0:
      return ' ';
    case 1:
      return '.';
    case 3:
      return 'x';
    case 5:
    case 7:
      // Bits 8 and 16 refine 5 and 7: 0x05 gives '+', 0x0D gives 'f', and 0x15 or 0x1D gives 'F'.
      // Values 2, 4 and 6, which lack bit 1, end at '?'.
      if ((kind & 0x18) == 0) {
        return '+';
      }
      return (kind & 0x18) == 8 ? 'f' : 'F';
    default:
      return '?';
  }
}

bool Kel_PZE::HasAccumulatedMark() const {
  // Unlike GetKind this folds nothing in, so a mark present only in the current state is not seen
  // yet.
  return (m_accumulated & 0x60) != 0;
}

bool Kel_PZE::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (field == nullptr) {
    return false;
  }
  if (fieldId < 1) {
    fieldId = field->GetFieldId();
  }
  switch (fieldId) {
    case kFieldAccumulated:
      return field->BindShort(&m_accumulated);
    case kFieldUsage:
      return field->BindShort(&m_usage);
    case kFieldGroup:
      return field->BindShort(&m_group);
    case kFieldName:
      // The field may put a string of its own making into the slot; DropString later deletes it
      // because it is not one of the stores.
      return field->BindOrMakeString(&m_name, true);
    case kFieldText:
      return field->BindOrMakeString(&m_text, true);
    default:
      return Kel_ELE::BindBox(field, fieldId);
  }
}

// The id is a reference so that the family's own switch sees the resolved value after an empty
// result.
std::optional<bool> Kel_PZE::BindCommonBox(Kel_BOX0* field, std::int16_t& fieldId) {
  if (field == nullptr) {
    return false;
  }
  if (fieldId < 1) {
    fieldId = field->GetFieldId();
  }
  if (fieldId < kFirstFamilyField) {
    // The qualified call bypasses virtual dispatch; otherwise a family's BindBox that opens with
    // this helper would call itself without end.
    return Kel_PZE::BindBox(field, fieldId);
  }
  return std::nullopt;
}

// An unchanged row tells the caller that nothing was added: no form, a row not in use, a box kind
// other than 9 or 17, or a box that could not be made.
std::int16_t Kel_PZE::AddBox(std::int16_t& column, std::int16_t& row, Kel_OLLI* form, std::int32_t,
                             std::uint16_t boxKind) {
  if (form == nullptr || !IsInUse(false)) {
    return row;
  }
  if (boxKind == 9) {
    if (!BindIntoBox(column, row, form, 9)) {
      return row;
    }
    auto* box = dynamic_cast<Kel_BOX0*>(form->Current());
    if (box != nullptr) {
      box->Format().classId = AltClassId();
      box->SetNumber(m_number);
    }
  } else if (boxKind == 17) {
    auto* box = dynamic_cast<Kel_BOX0*>(form->AppendNew());
    if (box == nullptr) {
      return row;
    }
    Kel_MASKE& f = box->Format();
    // Only the low six bits are replaced; the higher bits of the type word stay as the new box had
    // them.
    f.typeWord = static_cast<std::int16_t>((f.typeWord & ~0x3F) | Kel_BOX0::kShowOption);
    f.access = Kel_BOX0::kAccessNoInput;
    f.fieldId = 99;
    f.valueWidth = 3;
    f.unitWidth = 8;
    // The row's number travels in this field, narrowed to 16 bits.
    f.decimals = static_cast<std::int16_t>(m_number);
    f.markerBits = 4;
    f.classId = 8;
    f.subElement = 1;
    f.column = column;
    f.row = row;
    box->SetUnitText(m_name != nullptr ? m_name->Text() : "");
  } else {
    return row;
  }
  // The caller's row advances through the reference as well as the return value, so it must not be
  // advanced again.
  ++row;
  return row;
}
