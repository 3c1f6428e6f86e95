// Tables: new rows, counting, the row text, lookups by number and by name, and duplicating
// a row under a marked name.
#include "testprog/Kel_PZO.h"

#include <new>

#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "base/Kel_FILE.h"
#include "base/Kel_REPORT.h"

// Counting, printing and lookups walk the table by index and fetch rows through RowAt, which gives
// null for anything that is not a usable row, so each caller tests for it. Some methods move the
// table's cursor: RowText, and with it printing, and SeekName. Looking up a name by number leaves
// the cursor alone.
Kel_PZO::Kel_PZO() = default;

Kel_PZO::~Kel_PZO() {
  // Rows are deleted while the table is still a Kel_PZO.
  Clear();
}

Kel_ELLI* Kel_PZO::NewElement() {
  // Gives null when memory runs out instead of throwing, so the caller has to test the result.
  return new (std::nothrow) Kel_PZE();
}

bool Kel_PZO::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, "PZ.TSY");
}

Kel_PZE* Kel_PZO::RowAt(std::int32_t i) {
  if (i < 0 || i >= Count()) {
    return nullptr;
  }
  // The cast gives null for an element of another class, just as for an index outside the table.
  return dynamic_cast<Kel_PZE*>(At(i));
}

bool Kel_PZO::RowText(std::int32_t index, Kel_BLC* text) {
  if (text == nullptr) {
    return false;
  }
  // Cleared before any lookup, so a row that cannot be reached leaves an empty text and not the
  // previous row's.
  text->Clear();
  if (!Seek(index)) {
    return false;
  }
  auto* row = dynamic_cast<Kel_PZE*>(Current());
  if (row == nullptr) {
    return false;
  }
  text->AppendInt(index, 5, ' ');
  return row->FormatListLine(text);
}

void Kel_PZO::PrintRow(std::int32_t index, Kel_BLC* text) {
  if (g_Report == nullptr || text == nullptr) {
    return;
  }
  // The result is not checked, so a row without text still takes one line.
  RowText(index, text);
  g_Report->WriteLine(text);
}

void Kel_PZO::PrintTitleLine(std::int16_t which) {
  if (g_Report == nullptr) {
    return;
  }
  Kel_BLC_STR title;
  LoadTitle(which == 1 ? kTextDetailTitle : kTextHeader, &title);
  g_Report->WriteLine(&title);
}

void Kel_PZO::Print(std::int16_t mode, bool skipWhenEmpty, bool onlyUsed) {
  if (g_Report == nullptr || (skipWhenEmpty && Count() == 0)) {
    return;
  }
  Kel_BLC_STR text;
  LoadTitle(kTextListTitle, &text);
  g_Report->WriteLine(&text);
  g_Report->NewLine();
  PrintTitleLine(0);
  // Mode 1 prints by PrintRow alone and mode 2 puts the row text first. Mode 3 has bit 1 set but
  // is not a by-row mode, so it prints row texts only.
  const bool byRow = (mode & 7) == 1 || (mode & 7) == 2;
  const std::int32_t reserve = byRow ? PrintLines() : 3;
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (onlyUsed && !RowInUse(i, true)) {
      continue;
    }
    // The space is tested before the row starts, so the title line closes the old page and opens
    // the new one between two rows.
    if (!g_Report->LinesFit(reserve)) {
      PrintTitleLine(0);
      g_Report->NewPage();
      PrintTitleLine(0);
    }
    if (!byRow || (mode & 2) != 0) {
      RowText(i, &text);
      g_Report->WriteLine(&text);
    }
    if (byRow) {
      PrintRow(i, &text);
    }
  }
  PrintTitleLine(0);
  g_Report->Underline(0);
}

std::int32_t Kel_PZO::CountUsed() {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < Count(); ++i) {
    const Kel_PZE* row = RowAt(i);
    if (row != nullptr && row->Usage() > 0) {
      ++n;
    }
  }
  return n;
}

std::int32_t Kel_PZO::CountUsedUnresolved() {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < Count(); ++i) {
    const Kel_PZE* row = RowAt(i);
    // Counts a subset of CountUsed: an unresolved row with usage 0 is left out.
    if (row != nullptr && row->Usage() > 0 && row->IsUnresolved()) {
      ++n;
    }
  }
  return n;
}

std::int32_t Kel_PZO::CountNew() {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < Count(); ++i) {
    const Kel_PZE* row = RowAt(i);
    if (row != nullptr && row->NameIs(Kel_PZE::kNewName)) {
      ++n;
    }
  }
  return n;
}

void Kel_PZO::ResetUsage() {
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (Kel_PZE* row = RowAt(i)) {
      row->SetUsage(0);
    }
  }
}

bool Kel_PZO::NumberToName(std::int32_t number, Kel_BLC* text) {
  if (text == nullptr) {
    return false;
  }
  // Unlike AppendNameOfNumber, which keeps what the text held, this leaves it empty when the
  // number is not found.
  text->Clear();
  return AppendNameOfNumber(number, text);
}

bool Kel_PZO::AppendNameOfNumber(std::int32_t number, Kel_BLC* text) {
  if (text == nullptr) {
    return false;
  }
  // Names are looked up while other rows are edited or painted: the cursor stays.
  const auto* row = dynamic_cast<const Kel_PZE*>(PeekNumber(number));
  return row != nullptr && row->AppendName(text);
}

bool Kel_PZO::NameEquals(std::int32_t index, const Kel_BLC* text) {
  const Kel_PZE* row = RowAt(index);
  // A row without a name matches nothing, and case is ignored.
  return row != nullptr && row->Name() != nullptr && text != nullptr &&
         row->Name()->EqualsNoCase(text);
}

bool Kel_PZO::SeekName(const Kel_BLC* text) {
  const std::int32_t n = Count();
  if (n <= 0 || text == nullptr) {
    return false;
  }
  // The search starts at the cursor row itself and wraps round: with 5 rows and the cursor on 3 it
  // tries 3, 4, 0, 1, 2. Among equal names the first in that order wins, so repeating the search
  // stays on the same row.
  std::int32_t start = CursorIndex();
  if (start < 0 || start >= n) {
    start = 0;
  }
  for (std::int32_t i = start; i < n; ++i) {
    if (NameEquals(i, text)) {
      return Seek(i);
    }
  }
  for (std::int32_t i = 0; i < start; ++i) {
    if (NameEquals(i, text)) {
      return Seek(i);
    }
  }
  // A miss puts the cursor on the starting row, which is row 0 if it was out of range on entry.
  Seek(start);
  return false;
}

std::int16_t Kel_PZO::GroupAt(std::int32_t index) {
  const Kel_PZE* row = RowAt(index);
  return row != nullptr ? row->Group() : 0;
}

bool Kel_PZO::RowInUse(std::int32_t index, bool strict) {
  const Kel_PZE* row = RowAt(index);
  return row != nullptr && row->IsInUse(strict);
}

bool Kel_PZO::DuplicateWithMark() {
  if (!DuplicateSelected()) {
    return false;
  }
  auto* copy = dynamic_cast<Kel_PZE*>(Selected());
  if (copy == nullptr) {
    return false;
  }
  // The two extra places leave room for the mark in front of a name of full length.
  Kel_BLC_STR name(Kel_PZE::kNameMax + 2);
  name.SetText("X");
  // The position must be behind the mark before the old name is appended, so that "ABC" becomes
  // "XABC".
  name.SetPosEnd();
  copy->AppendName(&name);
  copy->SetName(&name);
  return true;
}
