// The in-process line: COM<n> opens a device whose bytes go straight to the simulator, with
// modem lines, unplugging and exclusive opening as a real port has them.
#include "tools/tester-sim/wire.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace testersim {

namespace {

using Clock = std::chrono::steady_clock;

// The state both ends share, held by PortWire and by each ProgramEnd. What the program writes goes
// through toTester to PortWire::Read(), and what the tester writes goes through toProgram to
// ProgramEnd::Read(). The mutex guards every other field, and `changed` serves the readers of both
// directions, which is why it is signalled with notify_all.
struct SharedLine {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::uint8_t> toTester;
  std::deque<std::uint8_t> toProgram;
  int generation = 0;  // each unplug starts a new one; older devices are gone
  bool plugged = true;
  bool open = false;
  w32::serial::LineSettings settings;
  int lines = 0;
};

// One opening of the port by the program. It belongs to the generation it was opened in and fails
// for good once that has passed, even after a re-plug.
class ProgramEnd : public w32::serial::Device {
 public:
  ProgramEnd(std::shared_ptr<SharedLine> line, int generation)
      : line_(std::move(line)), generation_(generation) {}

  // An outdated device must not free the port for others: if one of generation 0 is closed after
  // an unplug, a re-plug and a new open, the line is at generation 1 and `open` belongs to the
  // newer device.
  ~ProgramEnd() override {
    std::lock_guard lock(line_->mutex);
    if (line_->generation == generation_) {
      line_->open = false;
    }
  }

  // Returns as soon as there is a byte, without waiting for `count` of them. 0 means the time ran
  // out, -1 that the device is gone, and a negative timeout waits without limit.
  long Read(BYTE* buffer, DWORD count, int timeoutMs) override {
    std::unique_lock lock(line_->mutex);
    auto ready = [&] { return GoneLocked() || !line_->toProgram.empty(); };
    if (timeoutMs < 0) {
      line_->changed.wait(lock, ready);
    } else {
      line_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    if (GoneLocked()) {
      return Gone();
    }
    DWORD n = 0;
    while (n < count && !line_->toProgram.empty()) {
      buffer[n++] = line_->toProgram.front();
      line_->toProgram.pop_front();
    }
    return static_cast<long>(n);
  }

  // Never waits, since the queue has no upper size, so the timeout goes unused.
  long Write(const BYTE* buffer, DWORD count, int) override {
    std::lock_guard lock(line_->mutex);
    if (GoneLocked()) {
      return Gone();
    }
    line_->toTester.insert(line_->toTester.end(), buffer, buffer + count);
    line_->changed.notify_all();
    return static_cast<long>(count);
  }

  // Write() has already handed its bytes over, so nothing is left to wait for, though the tester
  // may not have read them yet.
  bool Drain() override { return Alive(); }

  bool Apply(const w32::serial::LineSettings& settings) override {
    std::lock_guard lock(line_->mutex);
    if (GoneLocked()) {
      return Lost();
    }
    line_->settings = settings;
    return true;
  }

  bool Escape(DWORD) override { return Alive(); }

  bool ModemStatus(DWORD* status) override {
    std::lock_guard lock(line_->mutex);
    if (GoneLocked()) {
      return Lost();
    }
    *status = static_cast<DWORD>(line_->lines);
    return true;
  }

  bool Queues(DWORD* input, DWORD* output) override {
    std::lock_guard lock(line_->mutex);
    if (GoneLocked()) {
      return Lost();
    }
    *input = static_cast<DWORD>(line_->toProgram.size());
    *output = 0;
    return true;
  }

  DWORD TakeErrors() override { return 0; }

  // Only the receive side has something to clear; bytes already written count as sent and stay
  // with the tester.
  bool Purge(DWORD flags) override {
    std::lock_guard lock(line_->mutex);
    if (GoneLocked()) {
      return Lost();
    }
    if (flags & (PURGE_RXABORT | PURGE_RXCLEAR)) {
      line_->toProgram.clear();
    }
    return true;
  }

  bool Removed() const override {
    std::lock_guard lock(line_->mutex);
    return GoneLocked();
  }

 private:
  // The caller holds the mutex. It is not recursive, so Alive() and Removed(), which lock it
  // themselves, must not be called with it held.
  bool GoneLocked() const { return line_->generation != generation_; }

  long Gone() const {
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }

  bool Lost() const {
    Gone();
    return false;
  }

  bool Alive() {
    std::lock_guard lock(line_->mutex);
    return GoneLocked() ? Lost() : true;
  }

  std::shared_ptr<SharedLine> line_;
  int generation_;
};

class PortWire : public Wire {
 public:
  explicit PortWire(int port) : port_(port), line_(std::make_shared<SharedLine>()) {
    // A weak pointer, so the registered opener does not keep the line alive; an open after the
    // wire has gone reports a missing port.
    std::weak_ptr<SharedLine> weak = line_;
    w32::serial::AttachDevice(port_, [weak]() -> std::shared_ptr<w32::serial::Device> {
      auto line = weak.lock();
      if (!line) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
      }
      std::lock_guard lock(line->mutex);
      if (!line->plugged) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
      }
      if (line->open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
      // Each opening starts with empty queues, while the modem lines and the last settings carry
      // over.
      line->open = true;
      line->toTester.clear();
      line->toProgram.clear();
      return std::make_shared<ProgramEnd>(line, line->generation);
    });
  }

  // A device still open keeps the line alive through its own pointer, and Unplug() wakes its
  // blocked read with an error.
  ~PortWire() override {
    w32::serial::DetachDevice(port_);
    Unplug();
  }

  // Returns 0 to 255, or -1 when no byte came in time. An unplug empties the queue, so the wait
  // then runs to its full time.
  int Read(int timeoutMs) override {
    std::unique_lock lock(line_->mutex);
    line_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return !line_->toTester.empty(); });
    if (line_->toTester.empty()) {
      return -1;
    }
    int byte = line_->toTester.front();
    line_->toTester.pop_front();
    return byte;
  }

  // With the port closed or unplugged the byte is lost, as on a wire with nobody listening.
  void Write(std::uint8_t byte) override {
    std::lock_guard lock(line_->mutex);
    if (line_->plugged && line_->open) {
      line_->toProgram.push_back(byte);
      line_->changed.notify_all();
    }
  }

  w32::serial::LineSettings Line() override {
    std::lock_guard lock(line_->mutex);
    return line_->settings;
  }

  void SetModemLines(int lines) override {
    std::lock_guard lock(line_->mutex);
    line_->lines = lines;
  }

  // The generation has to change before the readers wake, because their wait ends on it; otherwise
  // a read without a time limit would go on sleeping.
  void Unplug() override {
    std::lock_guard lock(line_->mutex);
    ++line_->generation;
    line_->plugged = false;
    line_->open = false;
    line_->toTester.clear();
    line_->toProgram.clear();
    line_->changed.notify_all();
  }

  // Only allows new opens. The generation stays as it is, so devices from before the unplug remain
  // gone.
  void Replug() override {
    std::lock_guard lock(line_->mutex);
    line_->plugged = true;
  }

 private:
  int port_;
  std::shared_ptr<SharedLine> line_;
};

}  // namespace

std::unique_ptr<Wire> ServeInProcess(int port) {
  return std::make_unique<PortWire>(port);
}

}  // namespace testersim
