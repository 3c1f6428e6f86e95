// Result counts of a production run: results counted by verdict, the run's part counters with
// their stored values, and the part numbers of one run-log block.
#ifndef SERANTO_RESULTS_KEL_SUM_H
#define SERANTO_RESULTS_KEL_SUM_H

#include <windows.h>

#include <cstdint>
#include <functional>

#include "base/Kel_BLC.h"
#include "testprog/Kel_CTR.h"

// Verdict of a state or result byte: its bits 2-4.
inline constexpr std::uint8_t VERDICT_MASK = 0x1C;
inline constexpr std::uint8_t VERDICT_GOOD = 4;
inline constexpr std::uint8_t VERDICT_FAILED = 12;
inline constexpr std::uint8_t VERDICT_ERROR = 20;
inline constexpr std::uint8_t VERDICT_ERROR2 = 28;

class Kel_DOKU;

class Kel_SUM {
 public:
  static constexpr const char* kReportFile = "DOKU.TSY";

  Kel_SUM() = default;
  virtual ~Kel_SUM();

  void Clear();
  // The total grows by n, and the count of the result's verdict.
  void Add(std::uint8_t result, std::int32_t n);
  // 0 total, 1 good, 2 failed, 3 error; 0 for any other i.
  std::int32_t Get(int i) const;
  // "total good failed error " as the result data file stores them.
  void WriteText(Kel_BLC* text) const;
  void ReadText(Kel_BLC* text);
  // A count's share of the total in percent, without overflow for any count.
  double Percent(std::int32_t count) const;
  // The report lines (one when the total is below 1, else five), each handed to `line`.
  void WriteReport(const std::function<void(const Kel_BLC&)>& line) const;
  // One line: the good count, then its label in the interface language.
  void WriteGoodLine(const std::function<void(const Kel_BLC&)>& line) const;
  // The same lines written by the report writer.
  void WriteReport(Kel_DOKU& doku) const;
  void WriteGoodLine(Kel_DOKU& doku) const;
  // The same as document-list lines of the report writer.
  void PrintReport(Kel_DOKU& doku) const;
  void PrintReport() const;
  void PrintGoodLine(Kel_DOKU& doku) const;
  void PrintGoodLine() const;

  std::int32_t good = 0;
  std::int32_t failed = 0;
  std::int32_t error = 0;
  std::int32_t total = 0;

 private:
  static void Suffix(Kel_BLC_STR* suffix);
  void PrintLine(Kel_DOKU& doku, std::int16_t label, std::int32_t count, double percent,
                 const Kel_BLC& suffix) const;
  void ReportLine(std::int16_t label, std::int32_t count, double percent, const Kel_BLC& suffix,
                  const std::function<void(const Kel_BLC&)>& line) const;
};

class Kel_DEX {
 public:
  Kel_DEX();
  virtual ~Kel_DEX();

  // Every counter at 1 with nothing pending, the values 0.
  void Clear();
  // Nine numbers, each followed by a blank: E, C, D, A, B, then counters 1 to 4 (committed).
  void Write(Kel_BLC* text);
  // The same nine, then the blank before the data name is passed over.
  void Read(Kel_BLC* text);
  void CommitPending();
  std::int32_t CommitAndGet(bool good);

  Kel_CTR counter1;
  Kel_CTR counter2;  // running test number
  Kel_CTR counter3;  // good-part number
  Kel_CTR counter4;  // failed-part number
  std::int32_t valueA = 0;
  std::int32_t valueB = 0;
  std::int16_t valueC = 0;  // active positions of the loaded program
  std::int16_t valueD = 0;
  std::int16_t valueE = 0;
};

// The numbers of the run-log block read last.
class Kel_BlockDat {
 public:
  Kel_BlockDat() = default;
  virtual ~Kel_BlockDat();

  void Clear();
  // Older logs keep one number: a good run's is its good-part number, any other's its
  // failed-part number.
  void SplitNumber();
  // The number a listing shows for the run.
  std::int32_t DisplayNumber() const;

  std::uint8_t status = 0;
  std::uint8_t result = 0;
  std::uint16_t diagnosis = 0;
  std::int32_t running = 0;
  DWORD stamp = 0;
  std::int32_t block = 0;
  std::int32_t goodPart = 0;
  std::int32_t failedPart = 0;
};

#endif
