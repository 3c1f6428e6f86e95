// The frame's theme topics: chosen from and edited in the topics table "THEMEN.TME".
#ifndef SERANTO_TESTPROG_KEL_THM_TOPICS_H
#define SERANTO_TESTPROG_KEL_THM_TOPICS_H

#include <string>

#include "shell/Kel_FRM.h"

class Kel_THM_TOPICS : public Kel_THEME_TOPICS {
 public:
  // The table is loaded for the choice and discarded after it; nothing is written.
  bool ChooseTopic(std::string* name) override;
  void EditTopics() override;
};

#endif
