// Text record lines: 01 08 the caption's text form, 01 10 "nn line" per text line.
#include "testprog/Kel_DTX.h"

#include "base/Kel_DC.h"
#include "model/Kel_BOX.h"
#include "model/Kel_MSK.h"
#include "testprog/Kel_FORM_PAGE.h"
#include "testprog/Kel_GroupLines.h"

namespace gl = group_lines;

// Keeps a caption and a fixed number of text lines, and carries them between record lines, form
// boxes and the screen. Lines are made on demand: a null entry is a line not used so far, which
// writing and drawing skip, while parsing and field binding create it through Line. The object
// owns the lines, and bound boxes are given pointers into it, so a form has to be unbound before
// Clear or destruction. The constructor's Clear deletes through the array, so its entries must be
// null by then.
Kel_DTX::Kel_DTX() {
  Clear();
}

Kel_DTX::~Kel_DTX() {
  for (Kel_BLC_STR*& line : m_lines) {
    delete line;
    line = nullptr;
  }
}

void Kel_DTX::Clear() {
  caption.Reset();
  for (Kel_BLC_STR*& line : m_lines) {
    delete line;
    // Nulled so that a later Clear or the destructor does not delete the line twice, and Line can
    // make a new one.
    line = nullptr;
  }
}

Kel_BLC_STR* Kel_DTX::Line(int nn) {
  if (nn < 0 || nn >= kLines) {
    return nullptr;
  }
  if (m_lines[nn] == nullptr) {
    m_lines[nn] = new Kel_BLC_STR(kTextBoxWidth);
  }
  return m_lines[nn];
}

// Looks without creating, so a const reader does not turn unused lines into empty ones.
const Kel_BLC_STR* Kel_DTX::LineOrNull(int nn) const {
  return (nn >= 0 && nn < kLines) ? m_lines[nn] : nullptr;
}

bool Kel_DTX::WriteRecords(Kel_BLC_ASC* block) const {
  if (block == nullptr) {
    return false;
  }
  Kel_BLC_STR line;
  if (caption.HasText()) {
    if (!gl::Start(&line, 8)) {
      return false;
    }
    caption.WriteText(&line);
    if (!gl::Finish(block, &line)) {
      return false;
    }
  }
  for (int nn = 0; nn < kLines; ++nn) {
    if (m_lines[nn] == nullptr || m_lines[nn]->Length() <= 0) {
      continue;
    }
    if (!gl::Start(&line, 10) || !line.AppendInt(nn, 2, ' ') ||
        !gl::AppendWhole(&line, m_lines[nn]) || !gl::Finish(block, &line)) {
      return false;
    }
  }
  return true;
}

bool Kel_DTX::ParseLine(Kel_BLC* line, std::int16_t group, std::int16_t sub) {
  if (line == nullptr) {
    return false;
  }
  gl::ReadHead(line, &group, &sub);
  if (group != gl::kGroup) {
    return false;
  }
  if (sub == 8) {
    caption.ReadText(line);
    // A caption with nothing to show is never written: read as none, it saves as it reads.
    if (!caption.HasText()) {
      caption.Reset();
    }
  } else if (sub == 10) {
    // A number outside 0 to kLines - 1 stores nothing, because Line gives null for it, yet the
    // record still counts as taken. The same holds for sub numbers other than 8 and 10.
    const std::int32_t nn = line->ReadInt();
    line->Skip(1);
    SetLine(line, nn);
  }
  return true;
}

void Kel_DTX::SetLine(Kel_BLC* line, std::int32_t nn) {
  Kel_BLC_STR* target = Line(nn);
  if (target != nullptr) {
    gl::TakeRest(line, target);
  }
}

std::int16_t Kel_DTX::ReadRecord(Kel_BLC_PZ* stream) {
  return gl::ReadRecord(stream, kMaskBit,
                        [this](Kel_BLC* line, std::int16_t group, std::int16_t sub) {
                          return ParseLine(line, group, sub);
                        });
}

bool Kel_DTX::BindBox(Kel_BOX0* box, std::int16_t base) {
  if (box == nullptr) {
    return false;
  }
  // The base lets the same fields sit at an offset: with base 100, field 140 gives 40, the
  // caption.
  const std::int32_t id = box->GetFieldId() - base;
  switch (id) {
    case 39:
      return m_programName != nullptr && box->BindString(m_programName);
    case 40:
      return box->BindCaption(&caption);
    case 41:
      return box->BindString(&caption.text);
    case 42:
      return box->BindShort(&caption.background);
    case 43:
      return box->BindShort(&caption.textColor);
    case 44:
      return box->BindShort(&caption.font);
    case 45:
      return box->BindShort(&caption.frameHeight);
    case 46:
      return box->BindShort(&caption.width);
    default:
      break;
  }
  if (id >= 50 && id < 50 + kLines) {
    return box->BindString(Line(id - 50));
  }
  return false;
}

std::int32_t Kel_DTX::BindForm(Kel_MSK* form) {
  return Kel_BindBoxes(form, [this](Kel_BOX0* box) { return BindBox(box, 0); });
}

bool Kel_DTX::EditForm(std::int16_t n) {
  Kel_FORM_PAGE* page = Kel_GetFormPage();
  Kel_MSK* form = page != nullptr ? page->Show(kFormFile, n) : nullptr;
  if (form == nullptr) {
    return false;
  }
  BindForm(form);
  // The answer is kept because the form must be unbound, and the page ended, before returning on
  // either answer.
  const bool confirmed = page->Confirm();
  form->UnbindAll();
  page->End();
  return confirmed;
}

void Kel_DTX::DrawLines(std::int16_t column, std::int16_t firstRow, Kel_DC* dc) const {
  if (dc == nullptr) {
    return;
  }
  for (int i = 0; i < kLines; ++i) {
    if (m_lines[i] != nullptr) {
      // The row follows the index, so an unused line leaves its row free instead of pulling later
      // lines up.
      dc->TextAtCell(m_lines[i], column, firstRow + i);
    }
  }
}

void Kel_DTX::DrawCaption(Kel_DC* dc, std::int16_t row) const {
  caption.Draw(1, row, dc);
}

bool Kel_DTX::AddTextBox(std::int16_t column, std::int16_t row, Kel_MSK* form) {
  if (form == nullptr) {
    return false;
  }
  auto* box = new Kel_BOX_TXT();
  box->Format().typeWord = kTextBoxType;
  box->Format().column = column;
  box->Format().row = row;
  box->Format().valueWidth = kTextBoxWidth;
  // The list owns the box from here on, also when it cannot take it.
  if (!form->Append(box)) {
    return false;
  }
  // Binds the pointer array itself without creating lines, so entries may be null here.
  return box->BindStringArray(m_lines, kLines);
}
