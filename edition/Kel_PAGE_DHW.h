// The hardware-data page: loading, importing, saving and editing the station's hardware and
// calibration data, and its document.
#ifndef SERANTO_EDITION_KEL_PAGE_DHW_H
#define SERANTO_EDITION_KEL_PAGE_DHW_H

#include <cstdint>

#include "edition/Kel_PAGE.h"

class Kel_MSK;

class Kel_UVT_DHW : public Kel_UVT_PAGE {
 public:
  static constexpr std::int16_t kPage = 80;
  static constexpr const char* kTextFile = "DHW.TSY";
  // The file's own title line; line 4 is the header form's key bar.
  static constexpr std::int16_t kTitleLine = 1;
  static constexpr std::int16_t kHeaderForms = 10;
  // The header line that takes a chosen block file's name.
  static constexpr int kNameLine = 7;

  bool Execute(std::int16_t item) override;
  void SetDefaultHelp() override;
  void WriteDocument() override;

  // The station-values form run as a page: its ending code, 0 when no field was taken.
  std::int16_t EditEntries();
  // Form 70 of the table file bound to the station values; true when any field was taken.
  static bool BindStationForm(Kel_MSK* form, std::int16_t mode);

 private:
  bool ImportText();
  bool LoadChosenBlock();
  bool SaveChosenBlock();
};

#endif
