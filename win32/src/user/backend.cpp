// The choice of back end at start-up, the interface's defaults, and the records of boxes and
// bells that the test API reads.
#include "user/backend.h"

#include <cstdio>
#include <cstdlib>

#include "w32/kernel_layer.h"

namespace w32::user {

namespace {

bool QuitPending() {
  Lock lock = Guard();
  return CurrentQueueLocked()->quit;
}

// BACKEND=x11|headless decides; without it a display is used when one opens.
Backend* Choose() {
  std::optional<std::string> wanted = kernel::Setting("BACKEND");
  if (wanted && wanted->empty()) {
    wanted.reset();
  }
  if (wanted && *wanted == "headless") {
    return MakeHeadlessBackend().release();
  }
  if (wanted && *wanted != "x11") {
    std::fprintf(stderr, "win32 layer: unknown BACKEND \"%s\" (x11 or headless)\n",
                 wanted->c_str());
    std::_Exit(2);  // the window system's lock may be held here
  }
  std::string error;
  if (std::unique_ptr<Backend> x11 = MakeX11Backend(&error)) {
    return x11.release();
  }
  if (wanted) {
    std::fprintf(stderr, "win32 layer: BACKEND=x11 but %s\n", error.c_str());
    std::_Exit(2);
  }
  return MakeHeadlessBackend().release();
}

}  // namespace

Backend& CurrentBackend() {
  static Backend* backend = Choose();  // lives as long as any thread may still use it
  return *backend;
}

int Backend::RunMessageBox(const MessageBoxRequest& request, ModalLoop& loop) {
  HWND root;
  {
    Lock lock = Guard();
    root = RootOfLocked(request.owner);
  }
  bool ownerDisabled = root && !IsWindowEnabled(root);
  std::optional<test::MessageBoxAnswer> scripted = TakeScriptedAnswer();
  test::MessageBoxAnswer entry =
      scripted ? *scripted : test::MessageBoxAnswer{request.defaultAnswer, nullptr};
  RecordShownBox(request, entry.answer, ownerDisabled, scripted.has_value());
  if (entry.until) {
    // The box stays up, its loop dispatching, until the script's condition holds.
    Clock::time_point giveUp = Clock::now() + kModalSafety;
    while (!entry.until() && Clock::now() < giveUp) {
      if (!loop.DispatchOne(50) && QuitPending()) {
        break;
      }
    }
  }
  return entry.answer;
}

void Backend::Beep(UINT type) {
  RecordBeep(type);
}

void Backend::Wait(Lock& lock, Queue& q, const Clock::time_point* until) {
  if (until) {
    q.cv.wait_until(lock, *until);
  } else {
    q.cv.wait(lock);
  }
}

}  // namespace w32::user
