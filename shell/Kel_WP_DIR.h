// The choose pane of the file choice: its cursor gives the chosen name, and typing into the
// name field changes the name only, never the entry under the cursor.
#ifndef SERANTO_SHELL_KEL_WP_DIR_H
#define SERANTO_SHELL_KEL_WP_DIR_H

#include "shell/Kel_WP_EL.h"

class Kel_WP_DIR : public Kel_WP_EL_CHS {
 public:
  // The field groups the current entry is shown with.
  static constexpr std::int32_t kEntryGroups = 3;

  Kel_WP_DIR() = default;
  ~Kel_WP_DIR() override;
  bool CommitField() override;
  bool MoveCursor(std::int32_t step) override;
};

#endif
