// Per-thread message queues: posting, sending (also across threads), the blocking take in
// Windows' order (sent, posted, input, quit, paint, timer), timers and the queue status.
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "user/backend.h"
#include "user/internal.h"

namespace w32::user {

namespace {

// Gives the thread's queue up when the thread ends, so that posts to it fail.
struct ThreadQueue {
  // Windows and waiting senders may share this queue and keep it alive after the thread has ended,
  // which is why the alive flag is needed.
  std::shared_ptr<Queue> queue;
  ~ThreadQueue() {
    if (!queue) {
      return;
    }
    Lock lock = Guard();
    queue->alive = false;
    // Threads blocked in Send on this queue would otherwise wait forever. Marking their messages
    // done and waking them lets them return.
    for (auto& m : queue->sent) {
      m->done = true;
      if (m->sender) {
        Wake(*m->sender);
      }
    }
    queue->sent.clear();
    queue->posted.clear();
    queue->input.clear();
    queue->timers.clear();
    if (queue->wakeFd >= 0) {
      close(queue->wakeFd);
    }
    queue->wakeFd = -1;
    S().queues.erase(queue->threadId);
  }
};

thread_local ThreadQueue t_queue;

const Clock::time_point kStart = Clock::now();

// Sent messages from other threads run on this one, in the order they came.
void ProcessSentLocked(Lock& lock, Queue& q) {
  // Called with the lock held and returns with it held, but releases it around each window
  // procedure, which may call back into this code. Each message is removed before it runs, so a
  // nested call goes on with the next one. A window that is gone answers 0.
  while (!q.sent.empty()) {
    std::shared_ptr<SentMessage> m = q.sent.front();
    q.sent.pop_front();
    Window* w = Find(m->hwnd);
    WNDPROC proc = w ? w->proc : nullptr;
    lock.unlock();
    LRESULT r = proc ? proc(m->hwnd, m->message, m->wParam, m->lParam) : 0;
    lock.lock();
    m->result = r;
    // Set under the lock before the wake-up, so the sender finds both the result and the flag when
    // it looks.
    m->done = true;
    if (m->sender) {
      Wake(*m->sender);
    }
  }
}

// Searches from the front window to the back, and offers a window before its children. A window
// that is hidden, minimized or owned by another queue is skipped together with everything below
// it.
HWND PaintCandidateLocked(const std::vector<HWND>& list, const Queue& q) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Window* w = Find(*it);
    if (!w || w->queue.get() != &q || !IsVisibleLocked(*w) || (w->style & WS_MINIMIZE)) {
      continue;
    }
    if (NeedsPaintLocked(*w)) {
      return w->handle;
    }
    if (HWND h = PaintCandidateLocked(w->children, q)) {
      return h;
    }
  }
  return nullptr;
}

// Picks the timer that has been due longest, so a short interval can't starve the others. With a
// cutoff, timers due after that moment are passed over. The pointer goes stale as soon as the
// timer list changes.
Timer* DueTimerLocked(Queue& q, Clock::time_point now, const Clock::time_point* cutoff) {
  Timer* best = nullptr;
  for (Timer& t : q.timers) {
    if (t.due > now || (cutoff && t.due > *cutoff)) {
      continue;
    }
    if (!best || t.due < best->due) {
      best = &t;
    }
  }
  return best;
}

bool IsKeyMessage(UINT m) {
  return m >= WM_KEYDOWN && m <= WM_SYSCHAR;
}

// Input is aimed when it is taken, so that a focus change queued before it counts.
bool DisabledLocked(HWND hwnd) {
  // A disabled parent disables everything inside it, so the whole chain of parents is checked.
  for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
    if (w->style & WS_DISABLED) {
      return true;
    }
  }
  return false;
}

HWND InputTargetLocked(const Queue& q, const MSG& m) {
  // Keys and the wheel follow the keyboard focus, or the active window if nothing has it. Other
  // mouse input keeps the window it was queued with.
  if (IsKeyMessage(m.message) || m.message == WM_MOUSEWHEEL) {
    return q.focus ? q.focus : q.active;
  }
  return m.hwnd;
}

// A disabled window (one under a message box) takes no input: what is aimed at one is
// dropped as soon as the queue is looked at, so it neither counts nor comes later.
void DropUndeliverableInputLocked(Queue& q) {
  q.input.erase(std::remove_if(q.input.begin(), q.input.end(),
                               [&q](const MSG& m) {
                                 HWND target = InputTargetLocked(q, m);
                                 return target && DisabledLocked(target);
                               }),
                q.input.end());
}

void TakeInputLocked(Queue& q, MSG& m) {
  m.hwnd = InputTargetLocked(q, m);
  // Key state changes as the message is taken, not when the key is hit, so it matches what the
  // program has seen so far. Bit 0x80 means down. Bit 0x01 flips on the first press only:
  // auto-repeat finds the key already down and leaves it alone.
  if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
    BYTE& k = q.keys[m.wParam & 0xFF];
    if (!(k & 0x80)) {
      k ^= 0x01;
    }
    k |= 0x80;
  } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
    q.keys[m.wParam & 0xFF] &= static_cast<BYTE>(~0x80);
  }
}

// Computes what is waiting right now from the queue's contents. A pending quit counts as a posted
// message, in line with the bits PostQuitMessage sets, and the wheel counts as a mouse button.
UINT CurrentBitsLocked(Queue& q) {
  UINT bits = 0;
  if (!q.posted.empty() || q.quit) {
    bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  }
  DropUndeliverableInputLocked(q);
  for (const MSG& m : q.input) {
    if (IsKeyMessage(m.message)) {
      bits |= QS_KEY;
    } else if (m.message == WM_MOUSEMOVE) {
      bits |= QS_MOUSEMOVE;
    } else {
      bits |= QS_MOUSEBUTTON;
    }
  }
  if (!q.sent.empty()) {
    bits |= QS_SENDMESSAGE;
  }
  if (PaintCandidateLocked(S().topLevels, q)) {
    bits |= QS_PAINT;
  }
  if (DueTimerLocked(q, NowLocked(), nullptr)) {
    bits |= QS_TIMER;
  }
  return bits;
}

bool PostLocked(Queue& q, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A queue whose thread has ended takes nothing more, and the caller learns of it by false.
  if (!q.alive) {
    return false;
  }
  q.posted.push_back(MSG{hwnd, message, wParam, lParam, MessageTime(), POINT{0, 0}});
  q.newBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  Wake(q);
  return true;
}

}  // namespace

// Creates and registers the thread's queue the first time it is needed, so a thread that never
// touches windows has none. The shared pointer lets callers keep the queue across an unlock.
std::shared_ptr<Queue> CurrentQueueLocked() {
  if (!t_queue.queue) {
    auto q = std::make_shared<Queue>();
    q->threadId = S().nextThreadId++;
    S().queues[q->threadId] = q;
    t_queue.queue = q;
  }
  return t_queue.queue;
}

std::shared_ptr<Queue> CurrentQueue() {
  Lock lock = Guard();
  return CurrentQueueLocked();
}

// Timers run on this clock, which may be virtual. Message times and the deadlines given to
// NextMessage stay on the real one.
Clock::time_point NowLocked() {
  return S().virtualClock ? S().virtualNow : Clock::now();
}

DWORD MessageTime() {
  return static_cast<DWORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - kStart).count());
}

// Wakes both kinds of sleeper: a thread in a condition wait and one polling the descriptor, if
// that has been created.
void Wake(Queue& q) {
  q.cv.notify_all();
  if (q.wakeFd >= 0) {
    uint64_t one = 1;
    ssize_t written = write(q.wakeFd, &one, sizeof one);
    (void)written;  // a full counter is still a pending wake-up
  }
}

int WakeFdLocked(Queue& q) {
  if (q.wakeFd < 0) {
    // Made only on request. It is non-blocking, so the write in Wake can't hang on a full counter.
    q.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  }
  return q.wakeFd;
}

void WakeAll() {
  // Takes no lock itself, so the caller must hold it while the map is walked.
  for (auto& [id, q] : S().queues) {
    Wake(*q);
  }
}

bool NeedsPaintLocked(const Window& w) {
  return w.hasUpdate && w.update.right > w.update.left && w.update.bottom > w.update.top;
}

// Removes what is queued for a window, so nothing is delivered to its handle later. Messages sent
// by other threads are left in place: ProcessSentLocked answers them with 0 once the window can't
// be found, which releases their senders.
void PurgeWindowLocked(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !w->queue) {
    return;
  }
  Queue& q = *w->queue;
  auto same = [hwnd](const MSG& m) { return m.hwnd == hwnd; };
  q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), same), q.posted.end());
  q.input.erase(std::remove_if(q.input.begin(), q.input.end(), same), q.input.end());
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                 q.timers.end());
  if (q.caret.hwnd == hwnd) {
    q.caret = Caret{};
  }
}

// Runs the window procedure and returns its result, directly if the window belongs to this thread.
// Call it without the lock, because the procedure needs to take it. An unknown window or one whose
// thread has ended gives 0.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Lock lock = Guard();
  std::shared_ptr<Window> w = FindShared(hwnd);
  if (!w) {
    return 0;
  }
  std::shared_ptr<Queue> self = CurrentQueueLocked();
  if (w->queue == self) {
    WNDPROC proc = w->proc;
    lock.unlock();
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
  }
  if (!w->queue->alive) {
    return 0;
  }
  // Another thread's window: its own thread runs the procedure while this one waits, still
  // answering what is sent to it meanwhile.
  auto m = std::make_shared<SentMessage>();
  m->hwnd = hwnd;
  m->message = message;
  m->wParam = wParam;
  m->lParam = lParam;
  m->sender = self;
  w->queue->sent.push_back(m);
  w->queue->newBits |= QS_SENDMESSAGE;
  Wake(*w->queue);
  while (!m->done) {
    // Two threads sending to each other would deadlock if a waiting one did not answer.
    ProcessSentLocked(lock, *self);
    // ProcessSentLocked releases the lock, so the reply may have come in the meantime and its
    // wake-up be spent. Waiting without this check could then sleep with the answer already there.
    if (m->done) {
      break;
    }
    self->cv.wait(lock);
  }
  return m->result;
}

void DropQueuedCharsOfKey(LPARAM scan) {
  Lock lock = Guard();
  std::shared_ptr<Queue> q = CurrentQueueLocked();
  // Removes only an unbroken run at the front of the input and stops at the first message that
  // doesn't fit. Bits 16 to 23 of lParam hold the scan code, which ties a character to its key.
  while (!q->input.empty() && q->input.front().message == WM_CHAR &&
         q->input.front().wParam < 0x80 && ((q->input.front().lParam >> 16) & 0xFF) == scan) {
    q->input.pop_front();
  }
}

// Takes one message, trying the sources in a fixed order. With block false it returns false when
// nothing is ready. Otherwise it sleeps until a wake-up, a due timer or the real-time limit until,
// where null means no limit.
bool NextMessage(MSG* out, bool block, const Clock::time_point* until,
                 const Clock::time_point* timerCutoff) {
  Backend& backend = CurrentBackend();
  bool display = backend.PumpsCallingThread();
  Lock lock = Guard();
  std::shared_ptr<Queue> q = CurrentQueueLocked();
  for (;;) {
    if (display) {
      // The back end is pumped without the lock, since it may itself have to queue input.
      lock.unlock();
      backend.Pump();
      lock.lock();
    }
    ProcessSentLocked(lock, *q);
    // Taking a message counts as having looked at the queue, so what arrived before is no longer
    // new to GetQueueStatus.
    q->newBits = 0;
    if (!q->posted.empty()) {
      *out = q->posted.front();
      q->posted.pop_front();
      return true;
    }
    DropUndeliverableInputLocked(*q);
    if (!q->input.empty()) {
      *out = q->input.front();
      q->input.pop_front();
      TakeInputLocked(*q, *out);
      return true;
    }
    if (q->quit) {
      // WM_QUIT is given out once. A nested loop that takes it must post it again for the loop
      // outside, as PumpOne does.
      q->quit = false;
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, MessageTime(), {0, 0}};
      return true;
    }
    if (HWND h = PaintCandidateLocked(S().topLevels, *q)) {
      *out = MSG{h, WM_PAINT, 0, 0, MessageTime(), {0, 0}};
      return true;
    }
    Clock::time_point now = NowLocked();
    if (Timer* t = DueTimerLocked(*q, now, timerCutoff)) {
      // One tick however late: the next is due one interval from now.
      *out = MSG{t->hwnd, WM_TIMER, t->id, 0, MessageTime(), {0, 0}};
      // A timer of 100 ms due at 1000 but taken at 1350 yields a single WM_TIMER and is next due
      // at 1450.
      t->due = now + std::chrono::milliseconds(t->interval);
      return true;
    }
    if (!block) {
      return false;
    }
    Clock::time_point wakeAt = Clock::time_point::max();
    // Under a virtual clock, due times say nothing about how long to sleep in real time, so they
    // are left out of the wait.
    if (!S().virtualClock) {
      for (const Timer& t : q->timers) {
        wakeAt = std::min(wakeAt, t.due);
      }
    }
    if (until) {
      // Checked only after every source came up empty, so a message that is ready is delivered
      // even when the limit has passed.
      if (Clock::now() >= *until) {
        return false;
      }
      wakeAt = std::min(wakeAt, *until);
    }
    // The wait may end for any reason. The loop starts over and looks at all sources again instead
    // of trusting the cause.
    backend.Wait(lock, *q, wakeAt == Clock::time_point::max() ? nullptr : &wakeAt);
  }
}

bool PumpOne(const Clock::time_point* until) {
  MSG m;
  // Returns true only if a message was dispatched. False covers both a timeout and a quit.
  if (!NextMessage(&m, true, until, nullptr)) {
    return false;
  }
  if (m.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(m.wParam));  // left for the outer loop
    return false;
  }
  TranslateMessage(&m);
  DispatchMessageA(&m);
  return true;
}

}  // namespace w32::user

using namespace w32::user;

extern "C" {

BOOL WINAPI GetMessageA(LPMSG msg, HWND, UINT, UINT) {
  if (!msg) {
    return -1;
  }
  NextMessage(msg, true, nullptr, nullptr);
  return msg->message != WM_QUIT;
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Lock lock = Guard();
  if (!hwnd) {
    // A message without a window goes to the calling thread's own queue. DispatchMessageA ignores
    // such messages, so the loop has to handle them itself.
    return PostLocked(*CurrentQueueLocked(), nullptr, message, wParam, lParam);
  }
  Window* w = Find(hwnd);
  if (!w) {
    return FALSE;
  }
  return PostLocked(*w->queue, hwnd, message, wParam, lParam);
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Send(hwnd, message, wParam, lParam);
}

void WINAPI PostQuitMessage(int code) {
  Lock lock = Guard();
  std::shared_ptr<Queue> q = CurrentQueueLocked();
  // Sets a flag rather than queueing a message, so posted messages and input already waiting are
  // still delivered first. A second call just replaces the code.
  q->quit = true;
  q->quitCode = code;
  q->newBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  Wake(*q);
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) {
    return 0;
  }
  return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam,
                               LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

DWORD WINAPI GetQueueStatus(UINT flags) {
  Lock lock = Guard();
  std::shared_ptr<Queue> q = CurrentQueueLocked();
  UINT current = CurrentBitsLocked(*q);
  // "New" kinds are reported only while still queued; paints and ticks count as new
  // whenever they are pending.
  UINT fresh = current & (q->newBits | QS_PAINT | QS_TIMER);
  // Only the kinds asked about stop being new. After one posted message, asking for QS_POSTMESSAGE
  // (8) gives 0x00080008, and asking again gives 0x00080000: still queued, but no longer new.
  q->newBits &= ~flags;
  return ((current & flags) << 16) | (fresh & flags);
}

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC) {
  // Keeps the interval above zero, so a timer can't be due again at once and crowd out everything
  // else.
  elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  Lock lock = Guard();
  std::shared_ptr<Queue> q;
  if (hwnd) {
    Window* w = Find(hwnd);
    if (!w) {
      return 0;
    }
    q = w->queue;
  } else {
    q = CurrentQueueLocked();
    // A timer without a window keeps the given id only if it renews an existing one. Otherwise a
    // fresh number is assigned, and the caller must use the returned value with KillTimer.
    bool known = std::any_of(q->timers.begin(), q->timers.end(),
                             [id](const Timer& t) { return !t.hwnd && t.id == id; });
    if (!known || !id) {
      id = S().nextThreadTimer++;
    }
  }
  Clock::time_point due = NowLocked() + std::chrono::milliseconds(elapse);
  auto it = std::find_if(q->timers.begin(), q->timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it != q->timers.end()) {
    // Setting a timer that already exists restarts it with the new interval instead of adding a
    // second one.
    it->interval = elapse;
    it->due = due;
  } else {
    q->timers.push_back(Timer{hwnd, id, elapse, due});
  }
  // A thread already asleep worked out its wake-up time without this timer and has to do so again.
  Wake(*q);
  // Zero would mean failure, so a window timer with id 0 reports 1 while WM_TIMER still carries 0.
  return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  Lock lock = Guard();
  std::shared_ptr<Queue> q;
  if (hwnd) {
    Window* w = Find(hwnd);
    if (!w) {
      return FALSE;
    }
    q = w->queue;
  } else {
    q = CurrentQueueLocked();
  }
  // Window and id must both match, since different windows may use the same id. Without a window,
  // only the calling thread's own timers are searched.
  auto it = std::find_if(q->timers.begin(), q->timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == q->timers.end()) {
    return FALSE;
  }
  q->timers.erase(it);
  return TRUE;
}

}  // extern "C"
