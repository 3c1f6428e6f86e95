// The document the listings of the lower layers write into: lines of boxes in the document
// list (the printed form) or plain lines written at once (the plain form). The report writer
// implements it and registers it in g_Listing, so that the tables need not know the writer.
#ifndef SERANTO_BASE_KEL_LISTING_H
#define SERANTO_BASE_KEL_LISTING_H

#include <cstdint>

class Kel_BLC;

class Kel_LISTING {
 public:
  virtual ~Kel_LISTING() = default;

  // ---- document list; a column of 0 or less counts from the right edge for labels
  virtual void AddLine(Kel_BLC* text) = 0;
  virtual void AddLabel(const char* text, std::int16_t column, std::int16_t colour) = 0;
  virtual void AddText(const char* text, std::int16_t column, std::int16_t colour) = 0;
  virtual void AddScaledBar(double fraction, std::int16_t offset) = 0;
  // A line of the character over the whole width.
  virtual void AddSeparator(char c) = 0;
  virtual void NextListLine() = 0;
  // A new page unless n more lines fit.
  virtual void ListKeepLines(std::int32_t n) = 0;

  // ---- plain document
  virtual void WriteLine(const Kel_BLC* text) = 0;
  virtual void WriteAtLeft(const Kel_BLC* text) = 0;
  virtual void DrawBar(double fraction, std::int16_t offset) = 0;
  virtual void NewLine() = 0;
  virtual void Separator(char c) = 0;
  virtual void KeepLines(std::int32_t n) = 0;
};

// Null until the report writer is set up; listings then write nothing.
extern Kel_LISTING* g_Listing;

#endif
