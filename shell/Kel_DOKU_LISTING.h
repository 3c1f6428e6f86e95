// The report writer as the listings' document.
#ifndef SERANTO_SHELL_KEL_DOKU_LISTING_H
#define SERANTO_SHELL_KEL_DOKU_LISTING_H

#include "base/Kel_LISTING.h"

// Declared only, because the writer's header includes this one for its m_listing member.
class Kel_DOKU;

// Lets code that knows only the Kel_LISTING interface write into the report writer; it keeps no
// position of its own, so line and page stay with the writer.
class Kel_DOKU_LISTING : public Kel_LISTING {
 public:
  explicit Kel_DOKU_LISTING(Kel_DOKU* doku) : m_doku(doku) {}

  void AddLine(Kel_BLC* text) override;
  void AddLabel(const char* text, std::int16_t column, std::int16_t colour) override;
  void AddText(const char* text, std::int16_t column, std::int16_t colour) override;
  void AddScaledBar(double fraction, std::int16_t offset) override;
  void AddSeparator(char c) override;
  void NextListLine() override;
  void ListKeepLines(std::int32_t n) override;
  void WriteLine(const Kel_BLC* text) override;
  void WriteAtLeft(const Kel_BLC* text) override;
  void DrawBar(double fraction, std::int16_t offset) override;
  void NewLine() override;
  void Separator(char c) override;
  void KeepLines(std::int32_t n) override;

 private:
  // Not owned: the writer contains this adapter and passes its own address in.
  Kel_DOKU* m_doku;
};

#endif
