// The file choice's pane over a folder listing.
#include "shell/Kel_WP_DIR.h"

#include "model/Kel_BOX.h"
#include "model/Kel_ELO.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_WP_EDIT.h"

Kel_WP_DIR::~Kel_WP_DIR() = default;

bool Kel_WP_DIR::CommitField() {
  return Kel_WP_MSK::CommitField();
}

// The order matters: the open field is committed while the old entry is still selected, then the
// new entry fills the form, and only then does the editor reload and bind to the selected box.
bool Kel_WP_DIR::MoveCursor(std::int32_t step) {
  if (m_list == nullptr || Form() == nullptr) {
    return false;
  }
  CommitField();
  m_list->SelectForward(step);
  m_list->ShowInMask(Form());
  Form()->SetGroupMask(kEntryGroups);
  m_list->OnSelect();
  if (Kel_WP_EDIT* editor = Editor()) {
    editor->LoadField();
    editor->Bind(Form()->SelectedBox(), this);
  }
  RepaintIfContent();
  return true;
}
