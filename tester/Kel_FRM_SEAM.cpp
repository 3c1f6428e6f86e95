// The frame seam of the tester link and its silent fallback.
#include "tester/Kel_FRM_SEAM.h"

#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"

#include <atomic>
#include <thread>

namespace {

// A static object stands behind the pointer from the start, so callers can use the seam without
// testing for null.
Kel_FRM_SEAM g_fallbackSeam;
std::atomic<Kel_FRM_SEAM*> g_seam{&g_fallbackSeam};

// Built during static initialisation, on the thread that builds the global objects.
std::atomic<std::thread::id> g_interfaceThread{std::this_thread::get_id()};

}  // namespace

Kel_FRM_SEAM::~Kel_FRM_SEAM() = default;

Kel_MSK* Kel_FRM_SEAM::OpenFormPage(const char*, std::int16_t) {
  return nullptr;
}

void Kel_FRM_SEAM::RefreshForm() {}

std::int16_t Kel_FRM_SEAM::WaitForCode() {
  // Not a confirm code, so a page that was never shown cannot count as confirmed.
  return 10;
}

void Kel_FRM_SEAM::EndPage() {}

void Kel_FRM_SEAM::SetStatusNumber(std::int16_t, std::int32_t, std::int16_t, char) {}

Kel_FRM_SEAM* Kel_GetFrameSeam() {
  return g_seam.load();
}

// The fallback is reported as null, so the returned value can be passed back later to restore
// exactly the previous state.
Kel_FRM_SEAM* Kel_SetFrameSeam(Kel_FRM_SEAM* seam) {
  Kel_FRM_SEAM* previous = g_seam.exchange(seam != nullptr ? seam : &g_fallbackSeam);
  return previous == &g_fallbackSeam ? nullptr : previous;
}

// Entries that are not boxes are skipped. The count is of boxes offered to bind, whether or not
// bind accepted them.
std::int32_t Kel_BindFormFields(Kel_MSK* form, const std::function<bool(Kel_BOX0*)>& bind) {
  if (form == nullptr) {
    return 0;
  }
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < form->Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX0*>(form->At(i));
    if (box != nullptr) {
      bind(box);
      ++count;
    }
  }
  return count;
}

bool Kel_IsConfirmCode(std::int16_t code) {
  return code == 2 || code == 13 || code == 52;
}

void Kel_SetInterfaceThread() {
  g_interfaceThread.store(std::this_thread::get_id());
}

bool Kel_IsInterfaceThread() {
  return g_interfaceThread.load() == std::this_thread::get_id();
}
