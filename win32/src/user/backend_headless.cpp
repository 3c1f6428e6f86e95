// The headless back end: a virtual screen, message boxes answered from a script with a
// record of what they showed, and a recorded bell.
#include <deque>
#include <mutex>

#include "user/backend.h"
#include "user/internal.h"
#include "w32/user_test.h"

namespace w32::user {

namespace {

class HeadlessBackend : public Backend {
 public:
  SIZE ScreenSize() override { return SIZE{0, 0}; }

  int RunMessageBox(const MessageBoxRequest& request, ModalLoop& loop) override {
    HWND root;
    {
      Lock lock = Guard();
      root = RootOfLocked(request.owner);
    }
    bool ownerDisabled = root && !IsWindowEnabled(root);
    test::MessageBoxAnswer entry{request.defaultAnswer, nullptr};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      bool scripted = !script_.empty();
      if (scripted) {
        entry = script_.front();
        script_.pop_front();
      }
      shown_.push_back(test::ShownMessageBox{request.owner, request.caption, request.text,
                                             request.type, entry.answer, ownerDisabled, scripted});
    }
    if (entry.until) {
      // The box stays up, its loop dispatching, until the script's condition holds.
      Clock::time_point giveUp = Clock::now() + kModalSafety;
      while (!entry.until() && Clock::now() < giveUp) {
        if (!loop.DispatchOne(50) && QuitPending())
          break;
      }
    }
    return entry.answer;
  }

  void Beep(UINT type) override {
    std::lock_guard<std::mutex> lock(mutex_);
    beeps_.push_back(type);
  }

  void WindowChanged(HWND) override {}

  void Script(std::vector<test::MessageBoxAnswer> answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.assign(answers.begin(), answers.end());
  }

  std::vector<test::ShownMessageBox> Shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
  }

  std::vector<UINT> Beeps() {
    std::lock_guard<std::mutex> lock(mutex_);
    return beeps_;
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.clear();
    shown_.clear();
    beeps_.clear();
  }

 private:
  static bool QuitPending() {
    Lock lock = Guard();
    return CurrentQueueLocked()->quit;
  }

  std::mutex mutex_;
  std::deque<test::MessageBoxAnswer> script_;
  std::vector<test::ShownMessageBox> shown_;
  std::vector<UINT> beeps_;
};

HeadlessBackend& Headless() {
  static auto* backend = new HeadlessBackend;
  return *backend;
}

}  // namespace

Backend& CurrentBackend() {
  return Headless();
}

}  // namespace w32::user

namespace w32::test {

void ScriptMessageBoxes(std::vector<MessageBoxAnswer> answers) {
  w32::user::Headless().Script(std::move(answers));
}

std::vector<ShownMessageBox> ShownMessageBoxes() {
  return w32::user::Headless().Shown();
}

std::vector<UINT> Beeps() {
  return w32::user::Headless().Beeps();
}

std::string WindowText(HWND hwnd) {
  int n = GetWindowTextLengthA(hwnd);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  int got = GetWindowTextA(hwnd, text.data(), n + 1);
  text.resize(static_cast<size_t>(got));
  return text;
}

void Reset() {
  w32::user::ResetLayer();
  w32::user::Headless().Clear();
}

}  // namespace w32::test
