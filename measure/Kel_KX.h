// Statistics of a run: an accumulator (minimum, maximum, count, sum, sum of squares) and a
// twelve-class histogram, each with its text form.
#ifndef SERANTO_MEASURE_KEL_KX_H
#define SERANTO_MEASURE_KEL_KX_H

#include <cstdint>

class Kel_BLC;

class Kel_KX {
 public:
  Kel_KX() = default;
  virtual ~Kel_KX();

  void Clear();
  void Add(double x);
  void CopyFrom(const Kel_KX* other);
  void Merge(const Kel_KX* other);
  double Mean() const;
  // From the stored sums, so the figure follows what the files keep.
  double StdDev() const;
  bool HasValues() const { return count > 0; }
  bool ReadText(Kel_BLC* line);
  bool WriteText(Kel_BLC* line) const;

  double minimum = 0.0;
  double maximum = 0.0;
  std::int32_t count = 0;
  double sum = 0.0;
  double sumSquares = 0.0;
};

class Kel_HISTO {
 public:
  static constexpr int kClasses = 12;
  static constexpr std::int32_t kLogMode = 1;

  Kel_HISTO() = default;
  virtual ~Kel_HISTO();

  void ClearCounts();
  void SetScale(double start, double step, std::int32_t scaleMode);
  // The class a value falls into, 0-11.
  int ClassOf(double x) const;
  void Add(double x);
  double ClassBound(int k) const;
  void CopyFrom(const Kel_HISTO* other);
  void AddCounts(const Kel_HISTO* other);
  std::int32_t Total() const;
  bool ReadText(Kel_BLC* line);
  bool WriteText(Kel_BLC* line) const;
  static constexpr std::int16_t ListingLines() { return 15; }

  double x0 = 0.0;
  double dx = 0.0;
  std::int32_t mode = 0;
  std::int32_t counts[kClasses] = {};

 private:
  // Counting and bounds agree on when the scale is logarithmic.
  bool IsLog() const { return (mode & 0xFF) == kLogMode && x0 > 0.0; }
};

// A count as a percentage of a total, in double: no 32-bit product to overflow.
double Percentage(std::int32_t count, std::int32_t total);

#endif
