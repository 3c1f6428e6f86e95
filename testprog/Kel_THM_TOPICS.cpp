/*
 * Each call works on a topics table of its own: a choice loads it and copies the picked row's name
 * out, an edit leaves loading and saving to Reload.
 */
#include "testprog/Kel_THM_TOPICS.h"

#include "base/Kel_BLC_View.h"
#include "testprog/Kel_PZE.h"
#include "testprog/Kel_PZO_THM.h"

bool Kel_THM_TOPICS::ChooseTopic(std::string* name) {
  if (name == nullptr) {
    return false;
  }
  Kel_PZO_THM topics;
  if (!topics.Load()) {
    return false;
  }
  std::int32_t number = 0;
  if (!topics.ChooseInFrame(number)) {
    return false;
  }
  const auto* row = dynamic_cast<const Kel_PZE*>(topics.Selected());
  const Kel_BLC_STR* topic = row != nullptr ? row->Name() : nullptr;
  const std::string chosen = topic != nullptr ? Kel_BLC_String(*topic) : std::string();
  // An unnamed row counts as no choice.
  if (chosen.empty()) {
    return false;
  }
  *name = chosen;
  return true;
}

void Kel_THM_TOPICS::EditTopics() {
  Kel_PZO_THM topics;
  topics.Reload();
}
