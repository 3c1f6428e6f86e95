// The test data's choices in the program's own windows: programs, result files and folders
// chosen through the data-file naming's choose windows. The edition installs it at start-up.
#ifndef SERANTO_RESULTS_KEL_DAT_CHOICE_H
#define SERANTO_RESULTS_KEL_DAT_CHOICE_H

#include <cstdint>

#include "results/Kel_DAT.h"

class Kel_DAT_CHOICE : public Kel_DAT_UI {
 public:
  // Works on the names of the given test data.
  explicit Kel_DAT_CHOICE(Kel_DAT& dat) : m_dat(dat) {}

  bool ChooseFile(Kel_FILE* file, std::int16_t otherFolder, bool create) override;
  bool ChooseProgram(Kel_FILE* file, bool create) override;
  bool ChooseImportFile(Kel_FILE* file) override;
  bool ChooseDupFile(Kel_FILE* file) override;
  bool ChooseResultFile(Kel_FILE* file, bool create) override;
  bool ChooseFolder(Kel_FILE* folder, bool allowNew) override;

 private:
  Kel_DAT& m_dat;
};

#endif
