// Header block lines: 3 the time stamp, 4-6 the numbers (or all three slashed in line 4).
#include "base/Kel_KOPF.h"

#include "base/Kel_BLC_View.h"

#include "base/Kel_UHR.h"

namespace {

// The numbers of a line in order, as the record readers find them.
int ReadNumbers(const Kel_BLC& line, std::int32_t* values, int most) {
  // Reading moves a position, so it runs on a copy and the const line stays untouched. Entries of
  // values past the returned count are not written; callers preset them.
  Kel_BLC_STR copy;
  copy.CopyFrom(&line);
  copy.SetPos(0);
  int found = 0;
  while (found < most && copy.TryReadInt(values[found])) {
    ++found;
  }
  return found;
}

// A line without a number gives 0, which cannot be told from a written 0.
std::int32_t FirstNumber(const Kel_BLC& line) {
  std::int32_t value = 0;
  return ReadNumbers(line, &value, 1) == 1 ? value : 0;
}

}  // namespace

Kel_KOPF::Kel_KOPF() {
  AllocLines();
}

Kel_KOPF::~Kel_KOPF() = default;

Kel_BLC_STR* Kel_KOPF::Line(int i) {
  return (i >= 0 && i < kLines) ? &m_lines[i] : nullptr;
}

const Kel_BLC_STR* Kel_KOPF::Line(int i) const {
  return (i >= 0 && i < kLines) ? &m_lines[i] : nullptr;
}

// On failure the lines before the failing one already have their new buffers, while the later ones
// keep their old state.
bool Kel_KOPF::AllocLines() {
  for (Kel_BLC_STR& line : m_lines) {
    if (!line.Alloc(kLineRoom)) {
      return false;
    }
  }
  return true;
}

void Kel_KOPF::Clear() {
  for (Kel_BLC_STR& line : m_lines) {
    line.Clear();
  }
}

bool Kel_KOPF::CopyFrom(const Kel_KOPF* other) {
  if (other == nullptr) {
    return false;
  }
  // Copying a block onto itself skips the assignments and still counts as success.
  if (other != this) {
    for (int i = 0; i < kLines; ++i) {
      m_lines[i].Assign(&other->m_lines[i]);
    }
  }
  return true;
}

void Kel_KOPF::SetLine(const Kel_BLC* text, int i) {
  if (i >= 0 && i < kLines && text != &m_lines[i]) {
    m_lines[i].Assign(text);
  }
}

void Kel_KOPF::SetLineText(const char* text, int i) {
  if (i >= 0 && i < kLines) {
    m_lines[i].SetText(text);
  }
}

void Kel_KOPF::StampTime() {
  SYSTEMTIME now{};
  Kel_UHR::ReadLocalTime(&now);
  Kel_BLC_STR& line = m_lines[3];
  // The appends below build on what the line holds, so the line must be renewed first.
  line.Alloc(40);
  line.AppendDate(&now, 0, false);
  line.AppendText(" @ ");
  line.AppendTime(&now, 0);
}

void Kel_KOPF::SetNumbers(std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int32_t values[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    Kel_BLC_STR& line = m_lines[4 + i];
    line.Clear();
    line.AppendInt(values[i], 4, 0);
  }
}

void Kel_KOPF::SetSlashedNumbers(std::int32_t a, std::int32_t b, std::int32_t c) {
  Kel_BLC_STR& line = m_lines[4];
  line.Clear();
  line.AppendInt(a, 4, '/');
  line.AppendInt(b, 6, '/');
  line.AppendInt(c, 4, '/');
}

bool Kel_KOPF::ParseNumbers(std::int32_t* a, std::int32_t* b, std::int32_t* c) const {
  std::int32_t values[3] = {0, 0, 0};
  const int found = ReadNumbers(m_lines[4], values, 3);
  if (found == 0) {
    return false;
  }
  if (found < 3) {
    values[1] = FirstNumberOfLine5();
    values[2] = FirstNumberOfLine6();
  }
  if (a != nullptr) {
    *a = values[0];
  }
  if (b != nullptr) {
    *b = values[1];
  }
  if (c != nullptr) {
    *c = values[2];
  }
  return true;
}

std::int32_t Kel_KOPF::FirstNumberOfLine5() const {
  return FirstNumber(m_lines[5]);
}

std::int32_t Kel_KOPF::FirstNumberOfLine6() const {
  return FirstNumber(m_lines[6]);
}
