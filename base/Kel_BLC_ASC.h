// A whole text file in one block: loading and saving it, the line reader with its tab and
// control-byte rules, line positioning, the CR LF line writer and the header-block lines.
#ifndef SERANTO_BASE_KEL_BLC_ASC_H
#define SERANTO_BASE_KEL_BLC_ASC_H

#include "base/Kel_BLC.h"

#include <cstdint>

class Kel_FILE;
class Kel_KOPF;

// The most bytes of a line the reader delivers.
inline constexpr std::int32_t kLineMax = 256;

class Kel_BLC_ASC : public Kel_BLC {
 public:
  Kel_BLC_ASC();
  ~Kel_BLC_ASC() override;

  // Whole files. A loaded block ends in two 0 bytes that count as content; a failed open,
  // size or read gives false and leaves no file content behind.
  bool LoadFile(Kel_FILE* file);
  bool LoadFileMax(Kel_FILE* file, std::uint32_t max);
  // Saves the content by the file's write mode; false, with the old file whole, on failure.
  bool SaveFile(Kel_FILE* file);

  // Reading lines from the position.
  bool ReadLine(Kel_BLC* target);
  // ReadLine over bytes held elsewhere, from pos, which ends after the line; the bytes are
  // only read, so several threads may read lines of one text at once.
  static bool ReadLineFrom(const BYTE* in, std::int32_t length, std::int32_t& pos, Kel_BLC* target);
  // Whether the line reader gives the n bytes back as they stand (none is dropped or
  // expanded) and none of them is the separator.
  static bool ReadsBackAsTheyStand(const BYTE* in, std::int32_t n, BYTE separator);
  // How many of the n bytes, from the first, the line reader gives back as they stand
  // before the first separator: n when all of them.
  static std::int32_t PlainPrefix(const BYTE* in, std::int32_t n, BYTE separator);
  bool ReadLineN(std::int32_t n, Kel_BLC* target);
  bool GotoLine(std::int32_t n);
  bool SkipLine();
  bool AppendNextLine(Kel_BLC* target);
  bool ReadHeaderBlock(Kel_KOPF* header);
  bool ReadByteLines(Kel_BLC* target);

  // Writing lines at the position, each ended by CR LF.
  bool AppendLine(const Kel_BLC* other);
  bool AppendLineText(const char* text);
  bool AppendCRLF();
  bool AppendStopLine(std::int16_t n);
  bool AppendHeaderBlock(const Kel_KOPF* header);
  bool AppendByteDump(const Kel_BLC* source, std::int32_t perLine, std::int32_t group);

 private:
  // n bytes as one line, then CR LF.
  bool AppendLineBytes(const BYTE* from, std::int32_t n);
};

#endif
