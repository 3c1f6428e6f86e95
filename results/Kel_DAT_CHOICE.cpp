/*
 * Passes the file choices on to the naming object of the test data it refers to and returns that
 * object's answer. Only the folder choice works here: it builds the chosen path on a copy, so a
 * refused choice leaves the caller's folder alone.
 */
#include "results/Kel_DAT_CHOICE.h"

#include "model/Kel_FILE_DIR.h"

// The two flags change places on the way, and any nonzero otherFolder counts as true.
bool Kel_DAT_CHOICE::ChooseFile(Kel_FILE* file, std::int16_t otherFolder, bool create) {
  return m_dat.names.ChooseFile(file, create, otherFolder != 0);
}

bool Kel_DAT_CHOICE::ChooseProgram(Kel_FILE* file, bool create) {
  return m_dat.names.ChooseProgram(file, create);
}

bool Kel_DAT_CHOICE::ChooseImportFile(Kel_FILE* file) {
  return m_dat.names.ChooseImportFile(file);
}

bool Kel_DAT_CHOICE::ChooseDupFile(Kel_FILE* file) {
  return m_dat.names.ChooseDupFile(file, false);
}

bool Kel_DAT_CHOICE::ChooseResultFile(Kel_FILE* file, bool create) {
  return m_dat.names.ChooseResultFile(file, create);
}

bool Kel_DAT_CHOICE::ChooseFolder(Kel_FILE* folder, bool allowNew) {
  if (folder == nullptr) {
    return false;
  }
  Kel_FILE_DIR dir;
  dir.CopyName(folder);
  Kel_BLC_STR name;
  if (!dir.ChooseFolder(&name, allowNew) || name.Length() == 0) {
    return false;
  }
  // A new folder is made by the caller; a listed one must still be there.
  Kel_FILE chosen;
  chosen.CopyName(folder);
  if (!chosen.AddFolder(&name) || (!allowNew && !chosen.FolderExists())) {
    return false;
  }
  return folder->CopyName(&chosen);
}
