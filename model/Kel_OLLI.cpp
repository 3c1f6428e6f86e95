// The owning list: adding and numbering, clamped cursor access, selection, lookups by number,
// clipboard editing and the whole-list operations.
#include "model/Kel_OLLI.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "model/Kel_ELLI.h"
#include "model/Kel_ER.h"

#if defined(__SANITIZE_ADDRESS__)
#define SERANTO_NODE_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SERANTO_NODE_POISON 1
#endif
#endif
#if defined(SERANTO_NODE_POISON)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// A node on the free chain is poisoned under the address checker, so that a use after its
// element went is still reported.
void MarkNodes(void* p, std::size_t n, bool free) {
#if defined(SERANTO_NODE_POISON)
  if (free) {
    __asan_poison_memory_region(p, n);
  } else {
    __asan_unpoison_memory_region(p, n);
  }
#else
  // Without the address checker the three parameters have no use; the casts keep the compiler from
  // warning about them.
  static_cast<void>(p);
  static_cast<void>(n);
  static_cast<void>(free);
#endif
}

// Block sizes run 8, 16, 32 and so on up to 1024, and stay at 1024 from there.
constexpr std::int32_t kFirstBlockNodes = 8;
constexpr std::int32_t kMostBlockNodes = 1024;

// The count must be at least 1: with a count of 0 the result for index 0 would be -1. Callers
// therefore turn away an empty list first.
std::int32_t ClampInto(std::int32_t i, std::int32_t count) {
  if (i < 0) {
    return 0;
  }
  if (i >= count) {
    return count - 1;
  }
  return i;
}

// The order of the stable insertion by neighbour exchanges: an element goes before an earlier
// one unless it SortsAfter it. Merging asks only that question, so an odd row order cannot
// lead it out of bounds.
void StableMergeSort(std::vector<Kel_ELLI*>& v) {
  // Merges bottom-up: runs of width 1, then 2, then 4, until one run covers the vector. On each
  // comparison the later element is asked whether it SortsAfter the earlier one, so equal elements
  // keep their order only if SortsAfter answers true for them.
  std::vector<Kel_ELLI*> scratch(v.size());
  for (std::size_t width = 1; width < v.size(); width *= 2) {
    for (std::size_t lo = 0; lo < v.size(); lo += 2 * width) {
      // The bounds are cut to the vector's end. With 5 elements and width 2, the run at lo = 4
      // gets mid = hi = 5, so the odd element is simply copied over by the first tail loop.
      const std::size_t mid = std::min(lo + width, v.size());
      const std::size_t hi = std::min(lo + 2 * width, v.size());
      std::size_t a = lo;
      std::size_t b = mid;
      std::size_t out = lo;
      while (a < mid && b < hi) {
        scratch[out++] = v[b]->SortsAfter(v[a]) ? v[a++] : v[b++];
      }
      while (a < mid) {
        scratch[out++] = v[a++];
      }
      while (b < hi) {
        scratch[out++] = v[b++];
      }
    }
    // Each pass fills every slot of scratch, so after the swap v holds the merged runs and the old
    // contents may be overwritten.
    v.swap(scratch);
  }
}

}  // namespace

// One allocation of nodes. The size is kept because the next block's size is derived from it and
// the destructor needs it to unmark the whole array.
struct Kel_OLLI::NodeBlock {
  NodeBlock* next;
  std::int32_t size;
  Node* nodes;
};

// Clear deletes the elements but only returns the nodes to the free chain, so the blocks are
// released here. The clipboard and scratch elements are not linked into the list and have to be
// deleted on their own.
Kel_OLLI::~Kel_OLLI() {
  Clear();
  delete m_clipboard;
  delete m_scratch;
  while (m_blocks != nullptr) {
    NodeBlock* next = m_blocks->next;
    // Nodes on the free chain are still poisoned at this point; the mark has to go before the
    // memory returns to the allocator.
    MarkNodes(m_blocks->nodes, sizeof(Node) * static_cast<std::size_t>(m_blocks->size), false);
    delete[] m_blocks->nodes;
    delete m_blocks;
    m_blocks = next;
  }
}

// Takes a node from the free chain and allocates a block only when the chain is empty. Returns
// null when memory runs out, with the chain and the block list as they were.
Kel_OLLI::Node* Kel_OLLI::NewNode(Kel_ELLI* element) {
  if (m_freeNodes == nullptr) {
    // Each block doubles the room of the one before, up to a most.
    std::int32_t size = m_blocks != nullptr ? m_blocks->size * 2 : kFirstBlockNodes;
    size = size < kMostBlockNodes ? size : kMostBlockNodes;
    auto* block = new (std::nothrow) NodeBlock{m_blocks, size, nullptr};
    if (block == nullptr) {
      return nullptr;
    }
    block->nodes = new (std::nothrow) Node[static_cast<std::size_t>(size)];
    if (block->nodes == nullptr) {
      delete block;
      return nullptr;
    }
    m_blocks = block;
    // FreeNode pushes at the front, so going from the last node to the first makes the chain hand
    // them out in ascending array order.
    for (std::int32_t i = size - 1; i >= 0; --i) {
      FreeNode(&block->nodes[i]);
    }
  }
  Node* node = m_freeNodes;
  // The chain's link lies inside the node itself, so the poison must be lifted before next is
  // read.
  MarkNodes(node, sizeof(Node), false);
  m_freeNodes = node->next;
  node->element = element;
  node->next = nullptr;
  return node;
}

// Gives back the node only. The element must already have been deleted by the caller, since the
// pointer to it is dropped here. Marking comes last because the writes above it would otherwise
// hit poisoned memory.
void Kel_OLLI::FreeNode(Node* node) {
  node->element = nullptr;
  node->next = m_freeNodes;
  m_freeNodes = node;
  MarkNodes(node, sizeof(Node), true);
}

// The hook through which a derived list supplies its own element type; Kel_MSK overrides it. Link,
// NewCopyOf, the clipboard and the scratch element get their objects from here, and each copes
// with null.
Kel_ELLI* Kel_OLLI::NewElement() {
  auto* e = new (std::nothrow) Kel_ELLI();
  if (e != nullptr) {
    e->Clear();
  }
  return e;
}

void Kel_OLLI::Clear() {
  Node* n = m_head;
  while (n != nullptr) {
    // The successor is read first, because FreeNode overwrites next with the free chain's link.
    Node* next = n->next;
    delete n->element;
    FreeNode(n);
    n = next;
  }
  // Clipboard, scratch element and node blocks survive, so refilling the list reuses the nodes.
  m_head = nullptr;
  m_tail = nullptr;
  m_cursorNode = nullptr;
  m_count = 0;
  m_selected = -1;
  m_cursor = -1;
  m_highest = 0;
}

bool Kel_OLLI::ResetTo(std::int32_t n) {
  Clear();
  return PrependNewN(n);
}

// The mark only rises here; removing an element does not lower it, so its number is not handed out
// again until RecomputeHighest runs.
void Kel_OLLI::RaiseHighest(std::int32_t n) {
  if (n > m_highest) {
    m_highest = n;
  }
}

// Runs after the count was raised, so the first element gets sort key 1. A number the element
// already carries is kept and only raises the highest.
void Kel_OLLI::ApplyNumbering(Kel_ELLI* element) {
  if (element->GetSortKey() == 0) {
    element->SetSortKey(m_count);
  }
  const std::int32_t n = element->GetNumber();
  RaiseHighest(n);
  if (n != 0 || m_numberingMode == kNumberKeep) {
    return;
  }
  // The new element is already linked but still has number 0, so it does not affect the result.
  // With 1, 2 and 3 in use and 3 removed, this mode gives out 3 again, while kNumberNext gives 4.
  if (m_numberingMode == kNumberRecompute) {
    RecomputeHighest();
  }
  if (m_numberingMode == kNumberNext || m_numberingMode == kNumberRecompute) {
    // At the top of the range no free number is left; the element stays unnumbered.
    if (m_highest == std::numeric_limits<std::int32_t>::max()) {
      return;
    }
    element->SetNumber(++m_highest);
    return;
  }
  // Any other mode value acts as a step: a step of 10 gives the third element number 30.
  const std::int32_t number = m_numberingMode * m_count;
  element->SetNumber(number);
  RaiseHighest(number);
}

// Takes ownership of the element whatever the outcome: on failure it is deleted, so a caller must
// not touch it after false. A null element asks for a new one, and a null after means the front of
// the list.
bool Kel_OLLI::Link(Kel_ELLI* element, Node* after) {
  if (element == nullptr) {
    element = NewElement();
  }
  if (element == nullptr) {
    return false;
  }
  if (m_count >= kMaxCount) {
    delete element;
    return false;
  }
  Node* node = NewNode(element);
  if (node == nullptr) {
    delete element;
    return false;
  }
  if (after == nullptr) {
    node->next = m_head;
    m_head = node;
    // The cursor moves to the new head, since all indices behind it have shifted by one. Inserting
    // behind a node leaves the cursor alone, which keeps its index right only if that node is the
    // cursor's or a later one.
    m_cursor = 0;
    m_cursorNode = node;
  } else {
    node->next = after->next;
    after->next = node;
  }
  if (node->next == nullptr) {
    m_tail = node;
  }
  m_modified = true;
  ++m_count;
  ApplyNumbering(element);
  return true;
}

bool Kel_OLLI::Prepend(Kel_ELLI* element) {
  return Link(element, nullptr);
}

// The first element goes through Prepend and so sets the cursor; later appends leave the cursor
// where it is.
bool Kel_OLLI::Append(Kel_ELLI* element) {
  if (m_head == nullptr) {
    return Prepend(element);
  }
  return Link(element, m_tail);
}

bool Kel_OLLI::InsertAfterCursor(Kel_ELLI* element) {
  if (m_head == nullptr) {
    return Prepend(element);
  }
  return Link(element, m_cursorNode != nullptr ? m_cursorNode : m_head);
}

bool Kel_OLLI::PrependNewN(std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    if (!PrependNew()) {
      return false;
    }
  }
  return true;
}

bool Kel_OLLI::AppendNewN(std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    if (!AppendOne()) {
      return false;
    }
  }
  return true;
}

Kel_ELLI* Kel_OLLI::AppendNew() {
  if (!AppendOne()) {
    return nullptr;
  }
  SeekLast();
  return Current();
}

// Unlike At, an index past the end makes the list longer: AtGrow(5) on three elements appends
// three more and returns the sixth. If an append fails, those already added stay.
Kel_ELLI* Kel_OLLI::AtGrow(std::int32_t i) {
  if (i < 0) {
    i = 0;
  }
  if (i >= kMaxCount) {
    return nullptr;
  }
  while (m_count <= i) {
    if (!AppendOne()) {
      return nullptr;
    }
  }
  return At(i);
}

Kel_ELLI* Kel_OLLI::NewCopyOf(const Kel_ELLI* source) {
  Kel_ELLI* e = NewElement();
  if (e != nullptr && source != nullptr) {
    e->CopyFrom(source);
  }
  return e;
}

Kel_ELLI* Kel_OLLI::AppendCopyOf(const Kel_ELLI* source) {
  Kel_ELLI* e = NewCopyOf(source);
  // When Append fails, Link has already deleted the copy, so nothing is left to free here.
  if (e == nullptr || !Append(e)) {
    return nullptr;
  }
  return e;
}

Kel_ELLI* Kel_OLLI::PrependCopyOf(Kel_ELLI* source) {
  Kel_ELLI* e = NewCopyOf(source);
  if (e == nullptr || !Prepend(e)) {
    return nullptr;
  }
  if (source != nullptr) {
    // Source and copy end up with the same number. An unnumbered source takes over the number the
    // copy got when it was linked, which is why the source is not const.
    if (source->GetNumber() > 0) {
      e->SetNumber(source->GetNumber());
    } else {
      source->SetNumber(e->GetNumber());
    }
  }
  return e;
}

// SeekNumber refuses numbers below 1, so such an n is not looked up and each call appends another
// element.
Kel_ELLI* Kel_OLLI::FindOrAppendNumber(std::int32_t n) {
  if (Kel_ELLI* found = FindByNumber(n)) {
    return found;
  }
  Kel_ELLI* e = AppendNew();
  if (e == nullptr) {
    return nullptr;
  }
  e->SetNumber(n);
  RaiseHighest(n);
  return e;
}

bool Kel_OLLI::EnsureZeroHead() {
  if (m_head != nullptr && m_head->element->GetNumber() == 0) {
    return true;
  }
  if (!PrependNew()) {
    return false;
  }
  // Linking may have numbered the new head automatically, so the zero is set afterwards.
  m_head->element->SetNumber(0);
  return true;
}

// The cursor keeps its index and lands on the follower; if the last element goes, it steps back to
// the one before. When the only element goes, the cursor node becomes null. Finding the
// predecessor means a walk from the head, as nodes link forward only.
bool Kel_OLLI::RemoveAtCursor() {
  Node* victim = m_cursorNode;
  if (victim == nullptr) {
    return false;
  }
  if (victim == m_head) {
    m_head = victim->next;
    m_cursorNode = m_head;
    if (victim == m_tail) {
      m_tail = nullptr;
    }
  } else {
    Node* prev = m_head;
    while (prev->next != victim) {
      prev = prev->next;
    }
    prev->next = victim->next;
    if (victim == m_tail) {
      m_tail = prev;
    }
    if (victim->next != nullptr) {
      m_cursorNode = victim->next;
    } else {
      m_cursorNode = prev;
      --m_cursor;
    }
  }
  delete victim->element;
  FreeNode(victim);
  --m_count;
  m_modified = true;
  return true;
}

// Stops at the last node for an index that is too large; the result is null only for an empty
// list.
Kel_OLLI::Node* Kel_OLLI::NodeAt(std::int32_t i) const {
  Node* n = m_head;
  for (std::int32_t k = 0; k < i && n != nullptr && n->next != nullptr; ++k) {
    n = n->next;
  }
  return n;
}

// Clamps rather than fails: Seek(10) on three elements moves to index 2 and returns true. False
// means an empty list or a node without an element.
bool Kel_OLLI::Seek(std::int32_t i) {
  if (m_count <= 0 || m_head == nullptr) {
    return false;
  }
  i = ClampInto(i, m_count);
  if (i == 0) {
    m_cursor = 0;
    m_cursorNode = m_head;
    return m_head->element != nullptr;
  }
  if (m_cursor == i && m_cursorNode != nullptr) {
    return m_cursorNode->element != nullptr;
  }
  Node* n = m_head;
  std::int32_t idx = 0;
  // Links run forward only, so the walk may start at the cursor just for a target behind it. From
  // cursor 40, index 42 costs two steps but index 39 costs 39 from the head; loops calling At
  // should therefore run upwards.
  if (m_cursorNode != nullptr && m_cursor > 0 && i > m_cursor) {
    n = m_cursorNode;
    idx = m_cursor;
  }
  while (idx < i && n->next != nullptr) {
    n = n->next;
    ++idx;
  }
  m_cursor = idx;
  m_cursorNode = n;
  return n->element != nullptr;
}

Kel_ELLI* Kel_OLLI::At(std::int32_t i) {
  if (!Seek(i)) {
    return nullptr;
  }
  return Current();
}

Kel_ELLI* Kel_OLLI::Current() const {
  return m_cursorNode != nullptr ? m_cursorNode->element : nullptr;
}

bool Kel_OLLI::Next() {
  if (m_cursorNode == nullptr || m_cursorNode->next == nullptr) {
    return false;
  }
  m_cursorNode = m_cursorNode->next;
  ++m_cursor;
  return true;
}

bool Kel_OLLI::Rewind() {
  m_scan = false;
  return Seek(0);
}

Kel_ELLI* Kel_OLLI::Selected() {
  // The test for a negative index is needed because At would clamp -1 to 0 and return the first
  // element.
  if (m_selected < 0 || m_count <= 0) {
    return nullptr;
  }
  return At(m_selected);
}

Kel_ELLI* Kel_OLLI::PreviousSelected() {
  return At(m_prevSelected);
}

std::int32_t Kel_OLLI::NumberAt(std::int32_t i) {
  if (i < 0) {
    return 0;
  }
  Kel_ELLI* e = At(i);
  return e != nullptr ? e->GetNumber() : 0;
}

std::int16_t Kel_OLLI::KindAt(std::int32_t i) {
  Kel_ELLI* e = At(i);
  return e != nullptr ? e->GetKind() : 0;
}

// An index outside the list selects the nearest element but returns false: Select(-1) marks the
// first one. Only on an empty list does the selection become -1.
bool Kel_OLLI::Select(std::int32_t i) {
  m_prevSelected = m_selected;
  if (m_count <= 0) {
    m_selected = -1;
    return false;
  }
  const bool inside = i >= 0 && i < m_count;
  i = ClampInto(i, m_count);
  // The cursor stays: panes select each line they paint.
  if (i != m_selected) {
    if (Kel_ELLI* old = Peek(m_prevSelected)) {
      old->ClearSelected();
    }
    m_selected = i;
  }
  // Set even when the index stays, so a fresh list's first selection carries its flag.
  if (Kel_ELLI* now = Peek(i)) {
    now->SetSelected();
  }
  return inside;
}

bool Kel_OLLI::SelectNumber(std::int32_t n) {
  // Puts the selection on the first element, where it stays if the number is not found.
  Select(-1);
  if (!SeekNumber(n)) {
    return false;
  }
  Select(m_cursor);
  return true;
}

// Leaves the cursor alone, at the price of a walk from the head on each call. The index is clamped
// as in Seek.
Kel_ELLI* Kel_OLLI::Peek(std::int32_t i) const {
  if (m_count <= 0) {
    return nullptr;
  }
  const Node* n = NodeAt(ClampInto(i, m_count));
  return n != nullptr ? n->element : nullptr;
}

std::int32_t Kel_OLLI::IndexOfNumber(std::int32_t n) const {
  if (n < 1) {
    return -1;
  }
  std::int32_t idx = 0;
  for (const Node* node = m_head; node != nullptr; node = node->next, ++idx) {
    if (node->element != nullptr && node->element->HasNumber(n)) {
      return idx;
    }
  }
  return -1;
}

Kel_ELLI* Kel_OLLI::PeekNumber(std::int32_t n) const {
  return FindWhere([n](const Kel_ELLI& e) { return e.HasNumber(n); });
}

bool Kel_OLLI::HasNumberAt(std::int32_t i, std::int32_t n) {
  Kel_ELLI* e = At(i);
  return e != nullptr && e->HasNumber(n);
}

// Searches from the cursor to the end, then from the head up to the starting point. With
// duplicates the result depends on the cursor: for number 7 at indices 1 and 4 and the cursor at 3
// it finds 4, while IndexOfNumber gives 1.
bool Kel_OLLI::SeekNumber(std::int32_t n) {
  if (n < 1 || m_count <= 0) {
    return false;
  }
  std::int32_t start = m_cursor;
  if (start < 0 || start >= m_count) {
    start = 0;
  }
  // From where the cursor stands: no walk from the head to reach it first.
  Node* node = start == m_cursor && m_cursorNode != nullptr ? m_cursorNode : NodeAt(start);
  for (std::int32_t idx = start; node != nullptr; ++idx, node = node->next) {
    if (node->element != nullptr && node->element->HasNumber(n)) {
      m_cursor = idx;
      m_cursorNode = node;
      return true;
    }
  }
  node = m_head;
  // Skipped when the search began at 0, as the first pass then covered the whole list.
  for (std::int32_t idx = 0; start > 0 && idx <= start && node != nullptr;
       ++idx, node = node->next) {
    if (node->element != nullptr && node->element->HasNumber(n)) {
      m_cursor = idx;
      m_cursorNode = node;
      return true;
    }
  }
  Seek(start);
  return false;
}

Kel_ELLI* Kel_OLLI::FindByNumber(std::int32_t n) {
  return SeekNumber(n) ? Current() : nullptr;
}

// Number 0 stands for no reference: it binds null and passes unless one is required. A nonzero
// number that is not in the list also binds null but always fails.
bool Kel_OLLI::Resolve(Kel_ER* reference, bool required) {
  if (reference == nullptr) {
    return false;
  }
  const std::int32_t n = reference->Number();
  if (n != 0) {
    // Resolving runs while tables are read by the run, so it must not move the cursor.
    Kel_ELLI* e = PeekNumber(n);
    reference->Bind(e);
    return e != nullptr;
  }
  reference->Bind(nullptr);
  return !required;
}

// An unknown number falls back to the first element's word, so true does not prove the number was
// found. When false is returned, out is unchanged.
bool Kel_OLLI::ReadFieldOfNumber(std::int32_t n, std::int32_t& out) {
  if (m_count <= 0) {
    return false;
  }
  // Panes read this while painting; the cursor stays where the editing left it.
  Kel_ELLI* e = PeekNumber(n);
  if (e == nullptr) {
    e = Peek(0);
  }
  if (e == nullptr) {
    return false;
  }
  out = e->DataWord();
  return true;
}

// Leaves the cursor on the selected element, which CutSelected relies on to remove the right one.
bool Kel_OLLI::CopySelected() {
  if (!Seek(m_selected)) {
    return false;
  }
  if (m_clipboard == nullptr) {
    m_clipboard = NewElement();
  }
  if (m_clipboard == nullptr) {
    return false;
  }
  m_clipboard->CopyFrom(Current());
  return true;
}

bool Kel_OLLI::CutSelected() {
  // Removal happens only after the copy succeeded, so a failed allocation loses no element.
  return CopySelected() && RemoveAtCursor();
}

bool Kel_OLLI::DeleteSelected() {
  return Seek(m_selected) && RemoveAtCursor();
}

bool Kel_OLLI::PasteAfterSelected() {
  if (!Seek(m_selected)) {
    return false;
  }
  if (!InsertNewAfterCursor() || !Next()) {
    return false;
  }
  Kel_ELLI* e = Current();
  // The index is remembered because the search for the clipboard's number below may move the
  // cursor.
  const std::int32_t at = m_cursor;
  if (m_clipboard != nullptr) {
    const std::int32_t n = e->GetNumber();
    const std::int32_t c = m_clipboard->GetNumber();
    e->CopyFrom(m_clipboard);
    // The number given on insertion is put back in case CopyFrom replaced it, so the search below
    // does not find the new element merely through a copied number.
    e->SetNumber(n);
    // A cut element comes back under its own number while no other element took it.
    if (c > 0 && !SeekNumber(c)) {
      e->SetNumber(c);
      RaiseHighest(c);
    }
    Seek(at);
  }
  // Catches an element still without a number, as under kNumberKeep.
  if (e->GetNumber() < 1) {
    RecomputeHighest();
    if (m_highest < std::numeric_limits<std::int32_t>::max()) {
      e->SetNumber(++m_highest);
    }
  }
  Select(at);
  return true;
}

bool Kel_OLLI::DuplicateSelected() {
  if (!Seek(m_selected)) {
    return false;
  }
  Kel_ELLI* source = Current();
  if (!InsertNewAfterCursor() || !Next()) {
    return false;
  }
  Kel_ELLI* e = Current();
  // The source pointer is still good after the insertion, because elements stay at their address
  // and only nodes are relinked.
  e->CopyFrom(source);
  RecomputeHighest();
  // The copy's number becomes the highest, so the next new element cannot take it again.
  if (m_highest < std::numeric_limits<std::int32_t>::max()) {
    e->SetNumber(++m_highest);
  } else {
    e->SetNumber(0);
  }
  return Select(m_cursor);
}

bool Kel_OLLI::SaveCurrentToScratch() {
  Kel_ELLI* cur = Current();
  if (cur == nullptr) {
    return false;
  }
  if (m_scratch == nullptr) {
    m_scratch = NewElement();
  }
  if (m_scratch == nullptr) {
    return false;
  }
  m_scratch->CopyFrom(cur);
  return true;
}

// Exchanges the elements between two nodes and leaves the links as they are. The cursor keeps its
// index, so it may now show the other element.
void Kel_OLLI::Swap(std::int32_t a, std::int32_t b) {
  if (a == b || m_count <= 0) {
    return;
  }
  a = ClampInto(a, m_count);
  b = ClampInto(b, m_count);
  Node* na = NodeAt(a);
  Node* nb = NodeAt(b);
  std::swap(na->element, nb->element);
  // The selection follows its element, as its selected flag does.
  if (m_selected == a) {
    m_selected = b;
  } else if (m_selected == b) {
    m_selected = a;
  }
  m_modified = true;
}

bool Kel_OLLI::Sort() {
  if (m_count < 2) {
    return false;
  }
  std::vector<Kel_ELLI*> v;
  v.reserve(static_cast<std::size_t>(m_count));
  for (Node* n = m_head; n != nullptr; n = n->next) {
    v.push_back(n->element);
  }
  const std::vector<Kel_ELLI*> before = v;
  StableMergeSort(v);
  // An order that did not change returns false and leaves the modified flag untouched.
  if (v == before) {
    return false;
  }
  return Arrange(v);
}

// The order must hold each of the list's own elements exactly once; only the length is checked
// here. An element missing from it would never be deleted, and a repeated one would be deleted
// twice by Clear.
bool Kel_OLLI::Arrange(const std::vector<Kel_ELLI*>& order) {
  if (static_cast<std::int32_t>(order.size()) != m_count) {
    return false;
  }
  // Fetched before the nodes are rewritten, since afterwards the old index leads to another
  // element.
  const Kel_ELLI* selected = m_selected >= 0 && m_selected < m_count ? Peek(m_selected) : nullptr;
  std::size_t i = 0;
  for (Node* n = m_head; n != nullptr; n = n->next) {
    // The current element stays current where it went, with its selected flag.
    if (order[i] == selected) {
      m_selected = static_cast<std::int32_t>(i);
    }
    n->element = order[i++];
  }
  m_modified = true;
  return true;
}

std::int32_t Kel_OLLI::Renumber(std::int32_t start) {
  std::int32_t i = 0;
  for (Node* n = m_head; n != nullptr; n = n->next, ++i) {
    // Added in 64 bits so that passing the top of the range is noticed instead of overflowing.
    // Elements from there on keep their old numbers, and the return value is still the full count.
    const std::int64_t number = static_cast<std::int64_t>(start) + i;
    if (number > std::numeric_limits<std::int32_t>::max()) {
      break;
    }
    n->element->SetNumber(static_cast<std::int32_t>(number));
    // Numbers raised above the highest would otherwise be handed out again.
    RaiseHighest(static_cast<std::int32_t>(number));
  }
  return m_count;
}

void Kel_OLLI::RecomputeHighest() {
  m_highest = 0;
  for (Node* n = m_head; n != nullptr; n = n->next) {
    RaiseHighest(n->element->GetNumber());
  }
}

// Numbers 4, 4, 4 and 9 give 2. Unnumbered elements are left out, so they do not count as twins of
// each other.
std::int32_t Kel_OLLI::CountDuplicateNumbers() const {
  // Every element but the last of each number has a later twin.
  std::vector<std::int32_t> numbers;
  numbers.reserve(static_cast<std::size_t>(m_count));
  for (Node* n = m_head; n != nullptr; n = n->next) {
    if (n->element->GetNumber() > 0) {
      numbers.push_back(n->element->GetNumber());
    }
  }
  std::sort(numbers.begin(), numbers.end());
  std::int32_t dup = 0;
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    if (numbers[i] == numbers[i - 1]) {
      ++dup;
    }
  }
  return dup;
}

std::int32_t Kel_OLLI::CountWithFlag(std::int16_t n) const {
  std::int32_t count = 0;
  for (Node* node = m_head; node != nullptr; node = node->next) {
    if (node->element->TestFlag(n)) {
      ++count;
    }
  }
  return count;
}

void Kel_OLLI::ClearUnresolvedAll() {
  for (Node* n = m_head; n != nullptr; n = n->next) {
    n->element->ClearUnresolved();
  }
}

// The class id doubles as the index. At clamps it, so an id past the end is put to the last
// element, and the cursor moves there.
bool Kel_OLLI::AcceptsClassIdAt(std::int16_t classId) {
  Kel_ELLI* e = At(classId);
  return e != nullptr && e->AcceptsClassId(classId);
}
