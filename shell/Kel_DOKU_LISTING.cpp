/*
 * Forwards listing calls to the report writer: the Add and List calls build boxes in its document
 * list, the others write directly to its current output.
 */
#include "shell/Kel_DOKU_LISTING.h"

#include "shell/Kel_DOKU.h"

void Kel_DOKU_LISTING::AddLine(Kel_BLC* text) {
  m_doku->AddLine(text);
}

// The third argument reaches AddLabelAt as the font and is stored in the box as such.
void Kel_DOKU_LISTING::AddLabel(const char* text, std::int16_t column, std::int16_t colour) {
  m_doku->AddLabelAt(text, column, colour);
}

void Kel_DOKU_LISTING::AddText(const char* text, std::int16_t column, std::int16_t colour) {
  m_doku->AddTextAt(text, column, colour);
}

void Kel_DOKU_LISTING::AddScaledBar(double fraction, std::int16_t offset) {
  m_doku->AddScaledBar(fraction, offset);
}

// A count of 0 asks for the full width between the left and right columns.
void Kel_DOKU_LISTING::AddSeparator(char c) {
  m_doku->AddSeparator(0, c);
}

void Kel_DOKU_LISTING::NextListLine() {
  m_doku->NextListLine();
}

void Kel_DOKU_LISTING::ListKeepLines(std::int32_t n) {
  m_doku->ListKeepLines(n);
}

void Kel_DOKU_LISTING::WriteLine(const Kel_BLC* text) {
  m_doku->WriteLine(text);
}

void Kel_DOKU_LISTING::WriteAtLeft(const Kel_BLC* text) {
  m_doku->WriteAtLeft(text);
}

void Kel_DOKU_LISTING::DrawBar(double fraction, std::int16_t offset) {
  m_doku->DrawBar(fraction, offset);
}

void Kel_DOKU_LISTING::NewLine() {
  m_doku->NewLine();
}

void Kel_DOKU_LISTING::Separator(char c) {
  m_doku->Separator(0, c);
}

void Kel_DOKU_LISTING::KeepLines(std::int32_t n) {
  m_doku->KeepLines(n);
}
