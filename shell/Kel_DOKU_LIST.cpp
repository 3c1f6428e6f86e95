// The report writer's document list: a form of text, label, bar and page-mark boxes laid out
// on rows across pages, paginated after the fact and printed box by box.
#include <new>

#include "base/Kel_CFG.h"
#include "base/Kel_MSG.h"
#include "model/Kel_BOX.h"
#include "model/Kel_LDBO_TXT.h"
#include "shell/Kel_DOKU.h"

namespace {

constexpr std::int16_t kTypeText = Kel_BOX0::kShowStatic;
constexpr std::int16_t kTypeGraphic = Kel_BOX0::kShowGraphic;
constexpr std::int16_t kTypePageMark = Kel_BOX0::kShowPageHeader;
constexpr std::uint16_t kGraphicBar = 4;
constexpr std::uint16_t kGraphicScaledBar = 1;
constexpr std::uint16_t kGraphicPageMark = 12;
constexpr std::int16_t kListBack = 15;
constexpr std::int16_t kInsertedFont = 7;

}  // namespace

// Pages stand one below the other with three rows between them: with 50 lines per page, page 1
// ends at row 50, page 2 at 50 + 53 = 103 and page 3 at 156. Page 0 or less means the current
// page.
std::int32_t Kel_DOKU::ListPageEnd(std::int16_t page) const {
  if (page <= 0) {
    page = m_page;
  }
  return m_linesPerPage + static_cast<std::int32_t>(page - 1) * (m_linesPerPage + 3);
}

bool Kel_DOKU::ListRowFits(std::int32_t row) {
  if (row >= 1 && row <= kMaxListRow) {
    return true;
  }
  // Rows past the limit would wrap into the 16-bit box rows and land on earlier pages.
  if (!m_listFullShown) {
    m_listFullShown = true;
    Kel_GetMessageSink()->ShowErrorWithText(kTextFile, kMsgListFull, nullptr);
  }
  return false;
}

// Gives null without a list, off the interface thread or for a row that does not fit. The row is
// tested before AppendBox so that a refused box leaves nothing behind in the list; callers skip
// their formatting on null.
Kel_BOX* Kel_DOKU::NewListBox(std::int16_t type, std::int16_t column, std::int32_t row) {
  if (m_list == nullptr || !OnInterfaceThread() || !ListRowFits(row)) {
    return nullptr;
  }
  Kel_BOX* box = m_list->AppendBox();
  if (box == nullptr) {
    return nullptr;
  }
  Kel_MASKE& f = box->Format();
  f.typeWord = type;
  f.column = column;
  f.row = static_cast<std::int16_t>(row);
  return box;
}

void Kel_DOKU::ClearList(std::int16_t) {
  if (m_list == nullptr || !OnInterfaceThread()) {
    return;
  }
  m_list->Clear();
  ResetList();
}

void Kel_DOKU::ResetList() {
  if (m_list == nullptr || !OnInterfaceThread()) {
    return;
  }
  m_printing = false;
  m_screenOutput = true;
  m_page = 1;
  m_lastPage = 1;
  m_line = 1;
  m_outputEnabled = true;
  m_listFullShown = false;
  g_Cfg.GetText(kTextFile, kRecordPrintLabel, &m_pageLabel);
}

Kel_BOX* Kel_DOKU::AddPlainText(const char* text, std::int16_t column) {
  if (text == nullptr) {
    return nullptr;
  }
  // A positive column counts from the left column, so 1 lands on column 5 with the default
  // margins; 0 and negative values go into the box as they are.
  const std::int16_t c = column > 0 ? static_cast<std::int16_t>(m_leftColumn + column - 1) : column;
  Kel_BOX* box = NewListBox(kTypeText, c, m_line);
  if (box == nullptr) {
    return nullptr;
  }
  Kel_MASKE& f = box->Format();
  f.textColor = 0;
  f.background = kListBack;
  f.font = 0;
  box->SetUnitText(text);
  f.unitWidth = static_cast<std::int16_t>(Kel_BLC_STR(text).Length());
  return box;
}

Kel_BOX* Kel_DOKU::NewTextBox(std::int16_t column, std::int16_t font) {
  Kel_BOX* box =
      NewListBox(kTypeText, static_cast<std::int16_t>(m_leftColumn + column - 1), m_line);
  if (box != nullptr) {
    Kel_MASKE& f = box->Format();
    f.textColor = 0;
    f.background = kListBack;
    f.font = font;
  }
  return box;
}

Kel_BOX* Kel_DOKU::AddTextAt(const char* text, std::int16_t column, std::int16_t font) {
  if (text == nullptr) {
    return nullptr;
  }
  // Column 0 means the first column. A negative one counts back from the right edge: with columns
  // 5 to 76, -1 becomes 71, which NewTextBox turns into column 75.
  if (column == 0) {
    column = 1;
  } else if (column < 0) {
    column = static_cast<std::int16_t>(column + m_rightColumn - m_leftColumn + 1);
  }
  Kel_BOX* box = NewTextBox(column, font);
  if (box != nullptr) {
    box->SetUnitTextFit(text);
  }
  return box;
}

Kel_BOX* Kel_DOKU::AddLabelAt(const char* text, std::int16_t column, std::int16_t font) {
  if (text == nullptr) {
    return nullptr;
  }
  // Unlike in AddTextAt, 0 is the right edge here: 0 + 76 - 5 + 1 = 72, which NewTextBox places on
  // column 76.
  if (column <= 0) {
    column = static_cast<std::int16_t>(column + m_rightColumn - m_leftColumn + 1);
  }
  Kel_BOX* box = NewTextBox(column, font);
  if (box != nullptr) {
    box->SetLabelFit(text);
  }
  return box;
}

bool Kel_DOKU::AddLabelledValue(const char* file, std::int16_t record, const char* value,
                                std::int16_t column, std::int16_t labelFont, std::int16_t valueFont,
                                bool always) {
  if (m_list == nullptr) {
    return false;
  }
  // An empty value drops the label as well unless always is set, so an optional entry leaves no
  // bare label.
  if (!always && (value == nullptr || *value == 0)) {
    return false;
  }
  Kel_BLC_STR label(256);
  g_Cfg.GetText(file, record, &label);
  label.SetPos(0);
  if (label.FindChar(';')) {
    label.Truncate(label.Pos());
  }
  label.Terminate();
  AddLabelAt(label.Text(), column, labelFont);
  AddTextAt(value != nullptr ? value : "", static_cast<std::int16_t>(column + 1), valueFont);
  return true;
}

bool Kel_DOKU::AddLineAt(const char* text, std::int16_t column) {
  AddPlainText(text, column);
  NextListLine();
  return true;
}

bool Kel_DOKU::AddLine(Kel_BLC* text) {
  if (text != nullptr) {
    Kel_BLC_STR copy;
    copy.Assign(text);
    copy.Terminate();
    AddPlainText(copy.Text(), 1);
    // The caller reads the text as the document shows it.
    g_TextTable.ResolveText(text);
  }
  NextListLine();
  return true;
}

bool Kel_DOKU::AddHeaderBlock(const char* title) {
  if (m_list == nullptr) {
    return false;
  }
  if (title != nullptr) {
    m_title.SetText(title);
  }
  Kel_BLC_STR line(128);
  for (int i = 0; i < 4; ++i) {
    g_Cfg.HeaderLine(i, &line);
    AddTextAt(line.Text(), 1, kInsertedFont);
    if (i == 0 && m_title.Length() > 0) {
      AddLabelAt(m_title.Text(), 0, kInsertedFont);
    } else {
      g_Cfg.HeaderLine(i + 4, &line);
      AddLabelAt(line.Text(), 0, kInsertedFont);
    }
    NextListLine();
  }
  return true;
}

void Kel_DOKU::AddSeparator(std::int16_t count, char c) {
  Kel_BLC_STR text;
  SeparatorText(count, c, &text);
  AddText(text.Text(), 1);
  AdvanceListLine();
}

Kel_BOX* Kel_DOKU::AddBar(std::int16_t colour, std::int16_t value) {
  Kel_BOX* box = NewListBox(kTypeGraphic, m_leftColumn, m_line);
  if (box != nullptr) {
    Kel_MASKE& f = box->Format();
    f.graphicKind = kGraphicBar;
    f.valueWidth = value;
    f.unitWidth = static_cast<std::int16_t>(m_rightColumn - m_leftColumn);
    f.textColor = 0;
    f.background = colour;
  }
  AdvanceListLine();
  return box;
}

Kel_BOX* Kel_DOKU::AddScaledBar(double fraction, std::int16_t offset) {
  Kel_BOX* box = NewListBox(kTypeGraphic, static_cast<std::int16_t>(m_leftColumn + offset), m_line);
  if (box != nullptr) {
    Kel_MASKE& f = box->Format();
    f.graphicKind = kGraphicScaledBar;
    f.textColor = 17;
    // The fraction applies to the columns left after the offset: with columns 5 to 76, offset 20
    // and fraction 0.5 this gives (76 - 20 - 5 - 1) * 0.5 = 25. The line is not advanced, so text
    // can share the row.
    f.min = (m_rightColumn - offset - m_leftColumn - 1) * fraction;
  }
  return box;
}

void Kel_DOKU::AdvanceListLine() {
  if (OnInterfaceThread()) {
    ++m_line;
  }
}

// The body runs at least once, so a count of 0 still moves one line; the page end is not tested
// here.
void Kel_DOKU::SkipListLines(std::int16_t count) {
  do {
    AdvanceListLine();
  } while (--count > 0);
}

// False tells the caller that this step began a new page, whose header is already in the list.
bool Kel_DOKU::NextListLine() {
  AdvanceListLine();
  return !ListKeepLines(0);
}

bool Kel_DOKU::ListKeepLines(std::int32_t n) {
  if (m_list == nullptr || ListLinesFit(n)) {
    return false;
  }
  ListNewPage();
  return true;
}

Kel_BOX* Kel_DOKU::AddPageMark() {
  Kel_BOX* box = NewListBox(kTypePageMark, 0, m_line);
  if (box != nullptr) {
    box->Format().graphicKind = kGraphicPageMark;
    box->Format().numberFormat = m_page;
  }
  return box;
}

// Ends the page at its fixed last row, however few lines are used. With 50 lines per page the mark
// goes to row 51, the header of page 2 to row 54, its underline to row 55, and writing goes on at
// row 57. The steps use AdvanceListLine because NextListLine would test for a page end again.
void Kel_DOKU::ListNewPage() {
  if (m_list == nullptr || !OnInterfaceThread()) {
    return;
  }
  m_line = ListPageEnd(0) + 1;
  // The mark carries the number of the page it ends, so it is made before the count goes up.
  AddPageMark();
  ++m_page;
  if (m_page > m_lastPage) {
    m_lastPage = m_page;
  }
  m_line += 3;
  Kel_BLC_STR text(128);
  FormatPageHeader(&text);
  AddText(text.Text(), 1);
  FormatPageLabel(&text);
  AddLabel(text.Text(), static_cast<std::int16_t>(m_rightColumn - m_leftColumn + 1));
  AdvanceListLine();
  AddUnderline(0);
  AdvanceListLine();
}

void Kel_DOKU::FormatPageHeader(Kel_BLC* text) const {
  if (text == nullptr) {
    return;
  }
  text->Clear();
  text->AppendNow();
  text->AppendText("   ");
  text->Append(&m_headerText);
  text->Terminate();
}

void Kel_DOKU::FormatPageLabel(Kel_BLC* text) const {
  if (text == nullptr) {
    return;
  }
  text->Clear();
  text->Append(&m_pageLabel);
  text->AppendInt(m_page, 4);
  text->Terminate();
}

void Kel_DOKU::AppendForm(Kel_MSK* form) {
  if (m_list == nullptr || form == nullptr) {
    return;
  }
  RECT extent{};
  if (!form->GetExtent(&extent)) {
    return;
  }
  const std::int32_t dx = m_leftColumn - extent.left;
  const std::int32_t dy = m_line + 1 - extent.top;
  if (!ListRowFits(dy + extent.bottom)) {
    return;
  }
  // Frozen copies: the document outlives the variables the form is bound to.
  m_list->AppendBoxesFrozen(form, static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy));
  GoToLine(dy + extent.bottom + 1);
}

bool Kel_DOKU::LoadFormDocument(Kel_MSK* form) {
  ClearList();
  AppendForm(form);
  PaginateList();
  return true;
}

namespace {

// A new box at index pos of the list (0: in front).
Kel_BOX* InsertBoxAt(Kel_MSK* list, std::int32_t pos) {
  Kel_BOX* box = new (std::nothrow) Kel_BOX();
  if (box == nullptr) {
    return nullptr;
  }
  bool linked = false;
  if (pos <= 0) {
    linked = list->Prepend(box);
  } else {
    list->Seek(pos - 1);
    linked = list->InsertAfterCursor(box);
  }
  return linked ? box : nullptr;
}

}  // namespace

// Inserts a mark, a page header, a page label and an underline in front of the box at the cursor,
// on rows m_line, + 3, + 3 and + 4, and leaves m_line at + 5. PaginateList counts on these four
// boxes.
bool Kel_DOKU::InsertPageBreak() {
  if (m_list == nullptr || !OnInterfaceThread()) {
    return false;
  }
  std::int32_t pos = m_list->CursorIndex();
  // Tested for the whole block before the first insertion, so a lack of rows cannot leave half a
  // page break.
  if (!ListRowFits(m_line + 5)) {
    return false;
  }
  Kel_BOX* mark = InsertBoxAt(m_list, pos);
  if (mark == nullptr) {
    return false;
  }
  {
    Kel_MASKE& f = mark->Format();
    f.typeWord = kTypePageMark;
    f.graphicKind = kGraphicPageMark;
    f.numberFormat = m_page;
    f.row = static_cast<std::int16_t>(m_line);
    f.column = 2;
    f.background = kListBack;
    Kel_BLC_STR text(16);
    text.AppendText("==");
    text.AppendInt(m_page, 4);
    text.AppendText(" ");
    text.Terminate();
    mark->SetUnitTextFit(text.Text());
  }
  ++m_page;
  if (m_page > m_lastPage) {
    m_lastPage = m_page;
  }
  m_line += 3;
  Kel_BLC_STR text(128);
  struct Inserted {
    bool label;
    std::int16_t column;
  };
  const Inserted parts[] = {{false, m_leftColumn}, {true, m_rightColumn}};
  for (const Inserted& part : parts) {
    if (part.label) {
      FormatPageLabel(&text);
    } else {
      FormatPageHeader(&text);
    }
    if (Kel_BOX* box = InsertBoxAt(m_list, ++pos)) {
      Kel_MASKE& f = box->Format();
      f.typeWord = kTypeText;
      f.column = part.column;
      f.row = static_cast<std::int16_t>(m_line);
      f.textColor = 0;
      f.background = kListBack;
      if (part.label) {
        box->SetLabelFit(text.Text());
      } else {
        box->SetUnitTextFit(text.Text());
      }
    }
  }
  ++m_line;
  if (Kel_BOX* box = InsertBoxAt(m_list, ++pos)) {
    SeparatorText(0, '_', &text);
    Kel_MASKE& f = box->Format();
    f.typeWord = kTypeText;
    f.column = m_leftColumn;
    f.row = static_cast<std::int16_t>(m_line);
    f.textColor = 0;
    f.background = kListBack;
    box->SetUnitTextFit(text.Text());
  }
  ++m_line;
  // pos stands on the underline by now, so this returns the cursor to the box it was on at the
  // start.
  m_list->Seek(pos + 1);
  return true;
}

// Walks the boxes in list order, which has to be row order, and moves each down by the rows that
// earlier breaks added. A box on row 51 of 50-line pages leaves that row to the mark and ends on
// row 57, below the header on 54 and the underline on 55.
void Kel_DOKU::PaginateList() {
  if (m_list == nullptr || !OnInterfaceThread()) {
    return;
  }
  m_list->Rewind();
  std::int32_t count = m_list->Count();
  std::int32_t shift = 0;
  ResetList();
  for (std::int32_t i = 0; i < count; ++i) {
    m_list->Seek(i);
    Kel_BOX* box = dynamic_cast<Kel_BOX*>(m_list->Current());
    if (box == nullptr) {
      continue;
    }
    const std::int32_t row = box->GetRow() + shift;
    if (!ListRowFits(row)) {
      break;
    }
    box->SetRow(static_cast<std::int16_t>(row));
    m_line = row;
    if (m_line > kPaginateStop) {
      break;
    }
    if (m_line <= ListPageEnd(0)) {
      continue;
    }
    if (InsertPageBreak()) {
      count = m_list->Count();
      if (!ListRowFits(row + 6)) {
        break;
      }
      box->SetRow(static_cast<std::int16_t>(row + 6));
      // Together with the addition after this block it makes 6, the distance the box itself moved,
      // so boxes that shared its row stay beside it.
      shift += 3;
      // The inserted boxes took indexes i to i + 3 and pushed the current box to i + 4; the index
      // follows it, so the loop goes on behind it.
      i += 4;
    }
    shift += 3;
  }
}

// Draws only while m_printing is set, and ResetList clears that flag, so the list has to be filled
// and paginated before printing starts.
void Kel_DOKU::PrintList() {
  if (m_list != nullptr && m_printing) {
    m_list->DrawPage(&m_printer, false);
  }
}
