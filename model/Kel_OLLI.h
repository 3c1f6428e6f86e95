// The owning list: a singly linked list of elements with a cursor, a selection, numbering of
// new elements, a clipboard for cut, copy and paste, and lookups by number.
#ifndef SERANTO_MODEL_KEL_OLLI_H
#define SERANTO_MODEL_KEL_OLLI_H

#include <cstdint>
#include <vector>

class Kel_ELLI;
class Kel_ER;

class Kel_OLLI {
 public:
  // Numbering modes for an element added with number 0 (any other value m gives m * count).
  static constexpr std::int16_t kNumberKeep = 0;
  static constexpr std::int16_t kNumberNext = 2;
  static constexpr std::int16_t kNumberRecompute = 3;
  // Indices and counts stay below 32768.
  static constexpr std::int32_t kMaxCount = 32767;

  Kel_OLLI() = default;
  Kel_OLLI(const Kel_OLLI&) = delete;
  Kel_OLLI& operator=(const Kel_OLLI&) = delete;
  virtual ~Kel_OLLI();

  // Creates one cleared element of the list's class; null when memory is exhausted.
  virtual Kel_ELLI* NewElement();

  void Clear();
  bool ResetTo(std::int32_t n);

  // Adders: the list owns the element from then on, even on failure (it is deleted).
  // A null element means a new one.
  bool Prepend(Kel_ELLI* element);
  bool Append(Kel_ELLI* element);
  bool InsertAfterCursor(Kel_ELLI* element);
  bool PrependNew() { return Prepend(nullptr); }
  bool AppendOne() { return Append(nullptr); }
  bool InsertNewAfterCursor() { return InsertAfterCursor(nullptr); }
  bool PrependNewN(std::int32_t n);
  bool AppendNewN(std::int32_t n);
  Kel_ELLI* AppendNew();
  Kel_ELLI* AtGrow(std::int32_t i);
  Kel_ELLI* AppendCopyOf(const Kel_ELLI* source);
  Kel_ELLI* PrependCopyOf(Kel_ELLI* source);
  Kel_ELLI* FindOrAppendNumber(std::int32_t n);
  bool EnsureZeroHead();

  bool RemoveAtCursor();

  // Every index is clamped into the list; only an empty list has no element.
  bool Seek(std::int32_t i);
  Kel_ELLI* At(std::int32_t i);
  Kel_ELLI* Current() const;
  bool Next();
  bool SeekLast() { return Seek(m_count - 1); }
  bool SeekRelative(std::int32_t n) { return Seek(m_cursor + n); }
  bool SeekSelected() { return Seek(m_selected); }
  bool Rewind();

  std::int32_t Count() const { return m_count; }
  std::int32_t SelectedIndex() const { return m_selected; }
  std::int32_t CursorIndex() const { return m_cursor; }
  std::int32_t HighestNumber() const { return m_highest; }
  bool IsModified() const { return m_modified; }
  std::int16_t NumberingMode() const { return m_numberingMode; }
  void SetNumberingMode(std::int16_t mode) { m_numberingMode = mode; }
  bool ScanFlag() const { return m_scan; }
  void SetScanFlag(bool on) { m_scan = on; }
  const Kel_ELLI* Clipboard() const { return m_clipboard; }
  const Kel_ELLI* Scratch() const { return m_scratch; }

  Kel_ELLI* Selected();
  Kel_ELLI* PreviousSelected();
  std::int32_t NumberAt(std::int32_t i);
  std::int16_t KindAt(std::int32_t i);

  bool Select(std::int32_t i);
  bool SelectNumber(std::int32_t n);
  bool SelectBack(std::int32_t n) { return Select(m_selected - n); }
  bool SelectForward(std::int32_t n) { return Select(m_selected + n); }
  bool SelectCursor() { return Select(m_cursor); }

  // Lookups that leave the cursor alone, for readers that must not disturb it (paints,
  // another thread): the element at a clamped index, and by number (-1 / null when none).
  Kel_ELLI* Peek(std::int32_t i) const;
  std::int32_t IndexOfNumber(std::int32_t n) const;
  Kel_ELLI* PeekNumber(std::int32_t n) const;
  // The first element from the head that pred (const Kel_ELLI&) accepts, or null.
  template <class Pred>
  Kel_ELLI* FindWhere(Pred pred) const {
    for (const Node* n = m_head; n != nullptr; n = n->next) {
      if (n->element != nullptr && pred(*n->element)) {
        return n->element;
      }
    }
    return nullptr;
  }

  bool HasNumberAt(std::int32_t i, std::int32_t n);
  bool SeekNumber(std::int32_t n);
  Kel_ELLI* FindByNumber(std::int32_t n);
  bool Resolve(Kel_ER* reference, bool required);
  bool ReadFieldOfNumber(std::int32_t n, std::int32_t& out);

  bool CopySelected();
  bool CutSelected();
  bool DeleteSelected();
  bool PasteAfterSelected();
  bool DuplicateSelected();
  bool SaveCurrentToScratch();

  void Swap(std::int32_t a, std::int32_t b);
  bool Sort();
  // Puts the list's own elements, each once, into that order; the selection follows its
  // element. False (nothing changed) for an order of another length.
  bool Arrange(const std::vector<Kel_ELLI*>& order);
  std::int32_t Renumber(std::int32_t start);
  void RecomputeHighest();
  std::int32_t CountDuplicateNumbers() const;
  std::int32_t CountWithFlag(std::int16_t n) const;
  void ClearUnresolvedAll();
  bool AcceptsClassIdAt(std::int16_t classId);

 protected:
  // Readers that set numbers after appending keep the highest number themselves.
  void SetHighestNumber(std::int32_t n) { m_highest = n; }
  // Sets the selected index alone; the elements' selected flags stay as they are.
  void SetSelectedIndexOnly(std::int32_t i) { m_selected = i; }

 private:
  struct Node {
    Kel_ELLI* element;
    Node* next;
  };
  // Nodes come in blocks the list owns, growing with the list; a released node waits on a
  // chain for the next element added, so that a list read again and again allocates its
  // nodes once.
  struct NodeBlock;

  Node* NewNode(Kel_ELLI* element);
  void FreeNode(Node* node);

  bool Link(Kel_ELLI* element, Node* after);
  void ApplyNumbering(Kel_ELLI* element);
  void RaiseHighest(std::int32_t n);
  Node* NodeAt(std::int32_t i) const;
  Kel_ELLI* NewCopyOf(const Kel_ELLI* source);

  std::int32_t m_selected = 0;
  std::int32_t m_prevSelected = 0;
  std::int16_t m_numberingMode = kNumberKeep;
  std::int32_t m_highest = 0;
  std::int32_t m_cursor = 0;
  Node* m_head = nullptr;
  Node* m_tail = nullptr;  // so that appending does not walk the list
  Node* m_cursorNode = nullptr;
  bool m_scan = false;
  std::int32_t m_count = 0;
  Kel_ELLI* m_clipboard = nullptr;
  Kel_ELLI* m_scratch = nullptr;
  bool m_modified = false;
  NodeBlock* m_blocks = nullptr;
  Node* m_freeNodes = nullptr;
};

#endif
