// Threads started the C run time's way, on std::thread.
#include <process.h>

#include <atomic>
#include <thread>

#include "user/internal.h"

using namespace w32::user;

extern "C" uintptr_t __cdecl _beginthread(void(__cdecl* start)(void*), unsigned, void* arg) {
  static std::atomic<uintptr_t> nextHandle{0x7000};
  if (!start) {
    return static_cast<uintptr_t>(-1);
  }
  std::shared_ptr<Queue> starter = CurrentQueue();
  try {
    std::thread worker([start, arg, starter] {
      start(arg);
      // A starter blocked in GetMessageA waiting for the end must see it.
      Lock lock = Guard();
      if (!starter->alive) {
        return;
      }
      starter->posted.push_back(MSG{nullptr, WM_NULL, 0, 0, MessageTime(), POINT{0, 0}});
      starter->newBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
      Wake(*starter);
    });
    worker.detach();
  } catch (...) {
    return static_cast<uintptr_t>(-1);
  }
  return nextHandle += 4;
}
