// The test page: the full automatic test in its variants, the service run modes, the
// laboratory pages, the counters and the test-mode settings forms.
#ifndef SERANTO_EDITION_KEL_PAGE_TST_H
#define SERANTO_EDITION_KEL_PAGE_TST_H

#include <cstdint>

#include "edition/Kel_PAGE.h"

class Kel_UVT_TST : public Kel_UVT_PAGE {
 public:
  static constexpr std::int16_t kPage = 12;
  static constexpr const char* kRunFormFile = "TEST.TSY";
  static constexpr const char* kModeFormFile = "Tmod.TXF";
  static constexpr const char* kServiceModeFormFile = "TM.TXF";
  static constexpr const char* kServiceFile = "SERV.TSY";
  static constexpr const char* kCharacteristicFile = "MESSEN.TXF";
  static constexpr const char* kCounterFormFile = "TEST.TXF";
  static constexpr std::int16_t kFileNumberForm = 70;
  static constexpr std::int16_t kExportCounterForm = 100;
  static constexpr const char* kMessageFile = "Message.TXT";
  static constexpr std::int16_t kDefaultsAskedMessage = 70;

  ~Kel_UVT_TST() override;

  bool Execute(std::int16_t item) override;
  void SetDefaultHelp() override;

 private:
  // The three ways of making the test data ready for the full test; false when a choice
  // was cancelled or a file was not opened.
  bool PrepareFromProgram();
  bool PrepareFromResults();
  bool PrepareFromOpenResults();
  // The full test after a preparation; false when the preparation failed.
  bool FullTest(bool prepared);
  // A test-mode settings form: true unless it was confirmed and could not be saved, or
  // could not be shown. A cancelled form keeps the settings and is no failure.
  bool ModeForm(const char* file, std::int16_t page);
  // A counter's dialog, saved only when confirmed.
  bool CounterForm(const char* what, std::int16_t form);
  void Connect();
  // The hardware data's defaults and the program's derived lists.
  void ResetStation();
  void CharacteristicPage();
  bool RunWithoutStoring();
};

#endif
