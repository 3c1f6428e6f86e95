// The serial-link page: the link settings, the five service pages of the tester link and the
// page's document.
#ifndef SERANTO_EDITION_KEL_PAGE_COM_H
#define SERANTO_EDITION_KEL_PAGE_COM_H

#include <cstdint>

#include "edition/Kel_PAGE.h"
#include "tester/Kel_WP_COM.h"

class Kel_UVT_COM : public Kel_UVT_PAGE {
 public:
  static constexpr std::int16_t kPage = 61;
  static constexpr const char* kTitleFile = "CFG.TSY";
  static constexpr std::int16_t kTitleLine = 4;
  // The two settings forms of the link's text file.
  static constexpr std::int16_t kSettingsForm = 210;
  static constexpr std::int16_t kShortSettingsForm = 190;

  bool Execute(std::int16_t item) override;
  void WriteDocument() override;

  // The service pages on the edition's link; each gives the code that ended it.
  std::int16_t RunChannelPage();
  std::int16_t RunDataPage();
  std::int16_t RunControlPage();
  std::int16_t RunAnalogPage();
  std::int16_t RunTerminalPage();

 private:
  void RunServiceItem(std::int16_t item);
  // The service pages run in the main frame on the edition's link.
  static Kel_COM_SERVICE Service();
};

#endif
