// The topics table: named topics in the text file "THEMEN.TME", one row text line each;
// a topic's name names its theme-menu file.
#ifndef SERANTO_TESTPROG_KEL_PZO_THM_H
#define SERANTO_TESTPROG_KEL_PZO_THM_H

#include <cstdint>

#include "base/Kel_FILE.h"
#include "testprog/Kel_PZO.h"

class Kel_PZE_THM : public Kel_PZE {
 public:
  Kel_PZE_THM() = default;
  ~Kel_PZE_THM() override;
};

class Kel_PZO_THM : public Kel_PZO {
 public:
  static constexpr const char* kFileName = "THEMEN.TME";
  // Room of the text block a save builds.
  static constexpr std::int32_t kSaveRoom = 65535;

  Kel_PZO_THM() = default;
  ~Kel_PZO_THM() override;

  Kel_ELLI* NewElement() override;
  bool MaskFile(Kel_FILE* file) override;

  // Locates the file along the text folders and reads it; false when it is found nowhere.
  virtual bool Load();
  // One new row per line of the located file.
  virtual bool ReadFile();
  // Every row in use as a text line, into the file by the write mode.
  virtual bool SaveFile(std::int16_t mode);
  // Load, the edit loop, then a save that asks before overwriting: into the file Load
  // located, or into the first text folder when it located none.
  virtual void Reload();

  Kel_FILE& File() { return m_file; }
  bool IsLocated() const { return m_located; }

 private:
  // The file's place when no text folder held it: the first text folder.
  void NameInFirstTextFolder();

  Kel_FILE m_file;
  bool m_located = false;
};

#endif
