// Starts the global configuration on the demo installation, so that text files are found
// along its text folders as the program finds them.
#ifndef SERANTO_TESTS_MODEL_INSTALL_CFG_H
#define SERANTO_TESTS_MODEL_INSTALL_CFG_H

#include <windows.h>

#include <algorithm>
#include <string>

#include "base/Kel_CFG.h"

inline bool StartOnInstallation(int textLanguage) {
  char before[1265];
  GetCurrentDirectoryA(sizeof before, before);
  std::string root = SERANTO_INSTALL_DIR;
  std::replace(root.begin(), root.end(), '/', '\\');
  SetCurrentDirectoryA(root.c_str());
  const bool started = g_Cfg.Start("SERANTO for Z81");
  SetCurrentDirectoryA(before);
  g_Cfg.Usr().SetNumber(Kel_CFG_USR::NUM_TEXT_LANGUAGE, textLanguage);
  g_Cfg.Usr().SetNumber(Kel_CFG_USR::NUM_REPORT_LANGUAGE, textLanguage);
  return started;
}

#endif
