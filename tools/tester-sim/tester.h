// The simulated tester: plays the tester's side of the echoed byte protocol over a wire, on
// its own thread, with each byte taking its wire time, and records every byte it sees.
#ifndef SERANTO_TOOLS_TESTER_SIM_TESTER_H
#define SERANTO_TOOLS_TESTER_SIM_TESTER_H

#include "tools/tester-sim/script.h"
#include "tools/tester-sim/wire.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testersim {

struct Entry {
  enum Direction { kIn, kOut, kEvent };
  long long us = 0;  // since the tester started
  Direction direction = kIn;
  int byte = 0;       // kIn, kOut
  std::string state;  // channel state when the byte was taken or sent; the event's text

  // "  12.345 in  0x1C idle"
  std::string Text() const;
};

class Tester {
 public:
  Tester(Script script, std::unique_ptr<Wire> wire);
  ~Tester();  // stops the tester thread

  std::vector<Entry> Transcript() const;
  // Called from the tester thread for every entry as it is recorded.
  void OnEntry(std::function<void(const Entry&)> callback);
  void ClearTranscript();

  // Waits until the transcript holds `count` entries; false after `timeoutMs`.
  bool WaitForEntries(std::size_t count, int timeoutMs) const;

  // The data of a channel as the tester holds it (the register's first byte is the status).
  std::vector<std::uint8_t> ChannelData(int channel) const;

 private:
  enum class Mode { kCommand, kReceive };
  struct Out {
    std::uint8_t byte;
    std::string state;
  };

  void Run();
  void Take(int byte);
  const Fault* FaultFor(int byte, int occurrence) const;
  std::vector<std::uint8_t> Block(int channel);
  std::uint8_t StatusRead();
  void Command(std::uint8_t command);
  void PostResult();
  void Send(const std::vector<Out>& out, long long delayUs);
  long long ByteTimeUs();
  std::string StateText() const;
  void Record(Entry::Direction direction, int byte, std::string state);

  Script script_;
  std::unique_ptr<Wire> wire_;
  std::chrono::steady_clock::time_point start_;
  std::atomic<bool> stop_{false};

  // Tester state, under stateMutex_ (taken before mutex_).
  mutable std::mutex stateMutex_;
  Mode mode_ = Mode::kCommand;
  int channel_ = 0;
  std::size_t received_ = 0;
  std::vector<std::uint8_t> pending_;  // the block being written, kept once complete
  std::array<std::vector<std::uint8_t>, 8> data_;
  std::map<int, int> commandCount_;
  int dataCount_ = 0;
  std::chrono::steady_clock::time_point lastIn_;
  int busyLeft_ = 0;
  int notReadyLeft_ = 0;
  bool error_ = false;
  int point_ = 0;
  std::map<int, int> measured_;  // measurements by point
  int restReads_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable recorded_;
  std::vector<Entry> transcript_;
  std::function<void(const Entry&)> onEntry_;
  std::thread thread_;
};

}  // namespace testersim

#endif
