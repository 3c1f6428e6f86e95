// The fallback of the list's windows layer: nothing can be shown, every wait ends at once.
#include "model/Kel_ELO_UI.h"

#include "base/Kel_Codes.h"

// Answers the list's requests while no frame is installed, and keeps the pointer to the
// implementation that is. MakePane gives null, which ends the list's views before they show
// anything, and the waits give KEY_EXIT, which the exit tests accept, so a modal loop would end at
// its first pass. Kel_GetListUI decides between fallback and installed object at each call.
Kel_ELO_UI::~Kel_ELO_UI() = default;

Kel_WP_CL* Kel_ELO_UI::MakePane(Kel_ELO*, Kel_ELO_PANE, Kel_MSK*) {
  return nullptr;
}

void Kel_ELO_UI::DropPane(Kel_WP_CL*) {}

void Kel_ELO_UI::SetPaneKeyMask(Kel_WP_CL*, std::uint16_t) {}

Kel_MSK* Kel_ELO_UI::PaneForm(Kel_WP_CL*) {
  return nullptr;
}

HWND Kel_ELO_UI::PaneWindow(Kel_WP_CL*) {
  return nullptr;
}

void Kel_ELO_UI::MoveCursor(Kel_WP_CL*, std::int32_t) {}

void Kel_ELO_UI::RebindEditor(Kel_WP_CL*) {}

void Kel_ELO_UI::AttachEditor(Kel_WP_CL*) {}

bool Kel_ELO_UI::OpenFormPage(Kel_WP_CL*, const char*, std::int16_t) {
  return false;
}

void Kel_ELO_UI::RefreshForm() {}

std::int16_t Kel_ELO_UI::WaitForCode() {
  return KEY_EXIT;
}

bool Kel_ELO_UI::IsExitCode(std::int16_t code) {
  return code == KEY_EXIT;
}

void Kel_ELO_UI::SetKeyMask(std::uint16_t) {}

void Kel_ELO_UI::EndFormPage() {}

void Kel_ELO_UI::ShowPaneInMain(Kel_WP_CL*, const char*, std::int16_t) {}

void Kel_ELO_UI::ShowPaneTitled(Kel_WP_CL* pane, const char* file, std::int16_t keyBar,
                                std::int16_t) {
  // The title record is dropped and the virtual ShowPaneInMain called, so a class overriding only
  // that one is still reached; bar 17 with title 8 then gets title 18.
  ShowPaneInMain(pane, file, keyBar);
}

std::int16_t Kel_ELO_UI::RunPaneUntilCommand(Kel_WP_CL*, const char*, std::int16_t) {
  return KEY_EXIT;
}

void Kel_ELO_UI::EndPanePage() {}

bool Kel_ELO_UI::OpenSubWindow(HWND, Kel_WP_CL*, const char*, std::int16_t, Kel_BOX0*) {
  return false;
}

bool Kel_ELO_UI::OpenPopup(HWND, Kel_WP_CL*, const char*, std::int16_t, std::int16_t, std::int16_t,
                           std::int16_t, std::int16_t) {
  return false;
}

bool Kel_ELO_UI::OpenSubWindowAt(HWND, Kel_WP_CL*, const char*, std::int16_t, std::int16_t,
                                 std::int16_t, std::int16_t, std::int16_t) {
  return false;
}

std::int16_t Kel_ELO_UI::WaitSubCode() {
  return KEY_EXIT;
}

bool Kel_ELO_UI::IsSubExitCode(std::int16_t code) {
  return code == KEY_EXIT;
}

void Kel_ELO_UI::CloseSubWindow() {}

std::int16_t Kel_ELO_UI::ChooseFromFile(Kel_WP_CL*, const char*, std::int16_t, std::int16_t,
                                        std::int16_t) {
  return ST_NOT_HANDLED;
}

namespace {

Kel_ELO_UI g_fallback;
// Not owned: nothing here deletes it, so the object must live until it is replaced.
Kel_ELO_UI* g_ui = nullptr;

}  // namespace

Kel_ELO_UI* Kel_GetListUI() {
  return g_ui != nullptr ? g_ui : &g_fallback;
}

// Exchange it only while no pane is open: Kel_ELO_PaneScope asks for the implementation again when
// it drops its pane.
Kel_ELO_UI* Kel_SetListUI(Kel_ELO_UI* ui) {
  Kel_ELO_UI* previous = g_ui;
  g_ui = ui;
  return previous;
}
