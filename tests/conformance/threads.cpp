// Messages and paints from a worker thread, and nested GetMessage waits taking its results.
#include <windows.h>
#include <process.h>

#include <atomic>

#include "harness.h"
#include "msglog.h"

namespace conf {
namespace {

const UINT kResult = WM_APP + 7;
const UINT_PTR kFailsafe = 99;
const Watched kWatched = {WM_PAINT, WM_ERASEBKGND};

std::atomic<int> workerStep{0};
std::atomic<bool> workerDone{false};
// The windows the worker talks to, handed over before it starts.
HWND workerA = nullptr;
HWND workerB = nullptr;
int depth = 0;
int depths[8];

void Start(void (*fn)(void*)) {
  workerDone = false;
  workerA = Win(kA);
  workerB = Win(kB);
  _beginthread(fn, 0, nullptr);
}

// Waits for the worker to finish, so it cannot outlive its case.
void Join() {
  while (!workerDone) {
    Sleep(1);
  }
}

// Waits in blocking GetMessage calls until `done`; a failsafe timer ends a wait that would hang.
bool WaitUntil(bool (*done)()) {
  SetTimer(Win(kTop), kFailsafe, 20000, nullptr);
  bool ok = true;
  while (!done()) {
    MSG msg;
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
      ok = false;
      break;
    }
    if (msg.message == WM_TIMER && msg.wParam == kFailsafe) {
      Fail(__FILE__, __LINE__, "waited 20 s in GetMessage for the worker");
      ok = false;
      break;
    }
    Dispatch(msg);
  }
  KillTimer(Win(kTop), kFailsafe);
  return ok;
}

void Windows() {
  Make(kTop, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
  ShowWindow(Win(kTop), SW_SHOW);
  Make(kA, WS_CHILD | WS_VISIBLE, 10, 20, 100, 60, Win(kTop), 0, 1);
  Make(kB, WS_CHILD | WS_VISIBLE, 120, 20, 100, 60, Win(kTop), 0, 2);
  UpdateWindow(Win(kTop));
  Settle();
}

void PostLater(void*) {
  Sleep(50);
  PostMessageA(workerA, kResult, 1, 0);
  workerDone = true;
}

void PostThree(void*) {
  for (WPARAM code = 1; code <= 3; ++code) {
    Sleep(30);
    PostMessageA(code == 3 ? workerB : workerA, kResult, code, 0);
  }
  workerDone = true;
}

void PostMany(void*) {
  for (WPARAM i = 0; i < 200; ++i) {
    PostMessageA(i % 2 ? workerA : workerB, kResult, i, 0);
  }
  workerDone = true;
}

void InvalidateFromWorker(void*) {
  Sleep(30);
  InvalidateRect(workerA, nullptr, TRUE);
  workerDone = true;
}

void RepaintFromWorker(void*) {
  InvalidateRect(workerA, nullptr, TRUE);
  workerStep = 1;
  UpdateWindow(workerA);
  PostMessageA(workerB, WM_APP + 8, 0, 0);
  workerDone = true;
}

void Run() {
  {
    Case c("threads", "a message posted by another thread wakes a blocking GetMessage");
    Windows();
    Start(PostLater);
    SetTimer(Win(kTop), kFailsafe, 20000, nullptr);
    MSG msg{};
    CONF_CHECK(GetMessageA(&msg, nullptr, 0, 0) > 0);
    CONF_EQ(msg.hwnd, Win(kA));
    CONF_EQ(msg.message, kResult);
    CONF_EQ(msg.wParam, (WPARAM)1);
    KillTimer(Win(kTop), kFailsafe);
    Join();
    DestroyAll();
  }
  {
    Case c("threads", "a nested wait takes results meant for it and for the outer wait");
    Windows();
    depth = 0;
    for (int& d : depths) {
      d = -1;
    }
    // Result 1 opens a nested wait that ends with result 2; result 3 (to another window)
    // ends the outer wait.
    Of(kA).hook = [](HWND, UINT m, WPARAM w, LPARAM) {
      if (m != kResult) {
        return;
      }
      depths[w] = depth;
      if (w == 1) {
        ++depth;
        WaitUntil([] { return depths[2] >= 0; });
        --depth;
      }
    };
    Of(kB).hook = [](HWND, UINT m, WPARAM w, LPARAM) {
      if (m == kResult) {
        depths[w] = depth;
      }
    };
    Start(PostThree);
    WaitUntil([] { return depths[3] >= 0; });
    CONF_EQ(depths[1], 0);
    CONF_EQ(depths[2], 1);
    CONF_EQ(depths[3], 0);
    ExpectLog({{kA, kResult, kPosted | kWParam, 1},
               {kA, kResult, kPosted | kWParam, 2},
               {kB, kResult, kPosted | kWParam, 3}},
              kWatched);
    Join();
    DestroyAll();
  }
  {
    Case c("threads", "messages posted by another thread keep their order");
    Windows();
    Start(PostMany);
    static int next = 0;
    static bool inOrder = true;
    next = 0;
    inOrder = true;
    auto count = [](HWND, UINT m, WPARAM w, LPARAM) {
      if (m == kResult) {
        inOrder = inOrder && w == (WPARAM)next;
        ++next;
      }
    };
    Of(kA).hook = count;
    Of(kB).hook = count;
    WaitUntil([] { return next == 200; });
    CONF_CHECK(inOrder);
    Join();
    DestroyAll();
  }
  {
    Case c("threads", "InvalidateRect from another thread makes the owner paint");
    Windows();
    Of(kA).paints = 0;
    Start(InvalidateFromWorker);
    WaitUntil([] { return Of(kA).paints > 0; });
    ExpectLog({{kA, WM_PAINT, kPosted}, {kA, WM_ERASEBKGND, kSent}}, kWatched);
    Join();
    DestroyAll();
  }
  {
    Case c("threads", "UpdateWindow from another thread paints before it returns");
    if (c.Runs()) {
      Windows();
      workerStep = 0;
      static bool posted = false;
      posted = false;
      Of(kB).hook = [](HWND, UINT m, WPARAM, LPARAM) { posted = posted || m == WM_APP + 8; };
      Start(RepaintFromWorker);
      // Not pumping until the worker is about to call UpdateWindow, so that its WM_PAINT
      // mostly arrives as a sent message. A slow worker may find the owner already taking the
      // paint from its queue: then UpdateWindow has nothing left to paint, or (when it looked
      // before the owner's BeginPaint) sends a WM_PAINT with nothing in it. Either way the
      // paint is done before the worker's message after UpdateWindow.
      while (workerStep == 0) {
        Sleep(1);
      }
      Sleep(50);
      // Waits for the worker's message itself: its end flag may be set only after the
      // message has woken the wait, and then nothing would wake the next one.
      WaitUntil([] { return posted; });
      Join();
      Pump();
      ExpectLog({{kA, WM_PAINT, 0},
                 {kA, WM_ERASEBKGND, kSent},
                 {kA, WM_PAINT, kSent | kOptional},
                 {kB, WM_APP + 8, kPosted}},
                kWatched);
      DestroyAll();
    }
  }
}

const Area area("threads", Run);

}  // namespace
}  // namespace conf
