// The two statistics pages: the test data's results read, exported, shown and printed, its
// reports, run log and result tables, and their documents by the last command.
#ifndef SERANTO_EDITION_KEL_PAGE_STAT_H
#define SERANTO_EDITION_KEL_PAGE_STAT_H

#include <cstdint>
#include <functional>

#include "edition/Kel_PAGE.h"

// What both statistics pages share: their help, the document page filled by one writer, and
// the run log of the current result file.
class Kel_UVT_STAT : public Kel_UVT_PAGE {
 public:
  static constexpr const char* kTextFile = "STAT.TSY";
  static constexpr std::int16_t kTitleLine = 13;

  void SetDefaultHelp() override;

 protected:
  // The document list emptied, filled by the writer, and shown on the document page.
  void DocumentPage(const char* writer, const std::function<void()>& fill);
  // The run log of the current result file opened, a new one made when there is none; true
  // when it is open.
  static bool OpenLogOfResults();
  // Line n of the statistics texts in the report language, trimmed.
  static std::string Line(std::int16_t n);
};

class Kel_UVT_STT : public Kel_UVT_STAT {
 public:
  static constexpr std::int16_t kPage = 30;
  static constexpr const char* kHeaderFormFile = "CFG.TSY";
  static constexpr std::int16_t kHeaderForm = 10;

  bool Execute(std::int16_t item) override;
  void WriteDocument() override;
};

class Kel_UVT_STTex : public Kel_UVT_STAT {
 public:
  static constexpr std::int16_t kPage = 31;
  static constexpr std::int16_t kTableTitles = 50;

  bool Execute(std::int16_t item) override;
  void WriteDocument() override;

  // The result data set as text lines in the text editor; stored text is read back.
  void EditDataSetText();
  // The document list of statistic table n (0 all, 1 good, 2 failed pieces).
  void WriteStatTable(std::int16_t n);
  // The current result file (chosen when there is none) with its run log open, a test asked
  // for and its results computed again; false when any of it could not be had.
  bool OpenLogForPage();
  // The run log of a chosen result file, record by record.
  void RunDurPage();
};

#endif
