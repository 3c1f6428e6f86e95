// The tester's side of the protocol. In command state a byte is a command: 0x1C is echoed
// alone; n*16+5 is echoed and answered with channel n's header (length, type, low bytes
// first); n*16+4 is echoed and answered with the block of length + 1 bytes; n*16+0x84 is
// echoed and makes the next length + 1 bytes the block's new data, each echoed. Channel 0's
// block is the register: its first byte read is the status, a block written to it is a
// command. Silence of the idle time in the middle of a block write drops it.
#include "tools/tester-sim/tester.h"

#include <algorithm>
#include <cstdio>

namespace testersim {

namespace {

using Clock = std::chrono::steady_clock;

// Masking to the low byte keeps the text at four characters, so a fault value or line mask above
// 0xFF shows only its low eight bits.
std::string HexByte(int byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte & 0xFF);
  return text;
}

}  // namespace

// The time is in milliseconds to the microsecond: 1500 us and byte 0x1C in command state give "
// 1.500 in  0x1C command". Events leave the byte out, since theirs is a filler 0.
std::string Entry::Text() const {
  char head[48];
  const char* what = direction == kIn ? "in " : direction == kOut ? "out" : "---";
  std::snprintf(head, sizeof head, "%10.3f %s ", static_cast<double>(us) / 1000.0, what);
  std::string text = head;
  if (direction != kEvent) {
    text += HexByte(byte) + " ";
  }
  return text + state;
}

Tester::Tester(Script script, std::unique_ptr<Wire> wire)
    : script_(std::move(script)), wire_(std::move(wire)), start_(Clock::now()) {
  for (std::size_t n = 0; n < data_.size(); ++n) {
    // The sum is unsigned int, so a length of 65535 gives 65536 bytes instead of wrapping to 0. No
    // block is ever empty, which the accesses to byte 0 of channel 0 rely on.
    data_[n].assign(script_.channels[n].length + 1u, 0);
    // Cut or padded to the block, as a result is.
    auto it = script_.blocks.find(static_cast<int>(n));
    if (it != script_.blocks.end()) {
      std::copy_n(it->second.begin(), std::min(it->second.size(), data_[n].size()),
                  data_[n].begin());
    }
  }
  lastIn_ = start_;
  notReadyLeft_ = script_.readyAfter;
  wire_->SetModemLines(script_.lines);
  // Started last, because Run uses the wire, the channel data and lastIn_ as soon as it begins.
  thread_ = std::thread([this] { Run(); });
}

Tester::~Tester() {
  // Run looks at the flag between bytes, so joining can take one 20 ms read, or the rest of an
  // answer or of a timed unplug. The join must come before the members the thread uses are
  // destroyed.
  stop_ = true;
  thread_.join();
}

std::vector<Entry> Tester::Transcript() const {
  std::lock_guard lock(mutex_);
  return transcript_;
}

void Tester::OnEntry(std::function<void(const Entry&)> callback) {
  // Record runs the callback while it holds mutex_, so a callback must not call Transcript,
  // ClearTranscript, WaitForEntries or OnEntry on the same tester: the mutex is not recursive.
  std::lock_guard lock(mutex_);
  onEntry_ = std::move(callback);
}

void Tester::ClearTranscript() {
  std::lock_guard lock(mutex_);
  transcript_.clear();
}

bool Tester::WaitForEntries(std::size_t count, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  // The test is on the present size, not on entries added since the call: entries already there
  // count, and ClearTranscript starts the count from nothing.
  return recorded_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return transcript_.size() >= count; });
}

std::vector<std::uint8_t> Tester::ChannelData(int channel) const {
  std::lock_guard lock(stateMutex_);
  // A channel outside 0..7 throws std::out_of_range; a negative one becomes a huge index and ends
  // the same way.
  return data_.at(static_cast<std::size_t>(channel));
}

void Tester::Record(Entry::Direction direction, int byte, std::string state) {
  Entry entry;
  entry.us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
  entry.direction = direction;
  entry.byte = byte;
  entry.state = std::move(state);
  // Callers may hold stateMutex_ here, never the reverse: taking stateMutex_ under mutex_ could
  // deadlock.
  std::lock_guard lock(mutex_);
  transcript_.push_back(entry);
  if (onEntry_) {
    onEntry_(entry);
  }
  recorded_.notify_all();
}

void Tester::Run() {
  while (!stop_) {
    // The short time-out lets the loop notice stop_ and the idle time even when the line is
    // silent.
    int byte = wire_->Read(20);
    if (byte >= 0) {
      Take(byte);
      continue;
    }
    std::lock_guard lock(stateMutex_);
    if (mode_ == Mode::kReceive &&
        Clock::now() - lastIn_ > std::chrono::milliseconds(script_.idleMs)) {
      mode_ = Mode::kCommand;
      Record(Entry::kEvent, 0, "idle time-out: the block write is dropped");
    }
  }
}

const Fault* Tester::FaultFor(int byte, int occurrence) const {
  // The first match in script order wins, so a fault for every occurrence hides later ones for the
  // same byte.
  for (const Fault& fault : script_.faults) {
    if (fault.when.byte == byte &&
        (fault.when.occurrence == 0 || fault.when.occurrence == occurrence)) {
      return &fault;
    }
  }
  return nullptr;
}

std::string Tester::StateText() const {
  if (mode_ == Mode::kCommand) {
    return "command";
  }
  return "write ch" + std::to_string(channel_) + " " + std::to_string(received_) + "/" +
         std::to_string(data_[channel_].size());
}

// The answer is worked out under stateMutex_ and sent after its release. Send sleeps between bytes
// and takes that mutex itself, so calling it inside the block would deadlock.
void Tester::Take(int byte) {
  std::vector<Out> out;
  std::vector<std::uint8_t> extra;
  long long delayUs = 0;
  int unplugMs = -1;
  {
    std::lock_guard lock(stateMutex_);
    Clock::time_point now = Clock::now();
    // Run checks this only when a read comes back empty. A byte that arrives late but before such
    // a check must still end the old write, and is then taken as a command.
    if (mode_ == Mode::kReceive && now - lastIn_ > std::chrono::milliseconds(script_.idleMs)) {
      mode_ = Mode::kCommand;
      Record(Entry::kEvent, 0, "idle time-out: the block write is dropped");
    }
    lastIn_ = now;
    // Counts go by the byte as it came in, before a fault changes it, and include lost bytes. Data
    // bytes share one count over all block writes, which does not start again with a new block.
    const Fault* fault = mode_ == Mode::kCommand ? FaultFor(byte, ++commandCount_[byte])
                                                 : FaultFor(Trigger::kData, ++dataCount_);
    Record(Entry::kIn, byte, StateText());
    int shortBy = 0;
    std::size_t headerBytes = 4;
    if (fault != nullptr) {
      switch (fault->kind) {
        case FaultKind::kNoEcho:
          Record(Entry::kEvent, 0, "fault: the byte is lost");
          // lastIn_ has already moved, so a lost data byte still restarts the idle time, but
          // received_ stays and the block needs one byte more.
          return;
        case FaultKind::kWrongEcho:
          byte = fault->value;
          Record(Entry::kEvent, 0, "fault: heard as " + HexByte(byte));
          break;
        case FaultKind::kLateEcho:
          delayUs = fault->value * 1000LL;
          break;
        case FaultKind::kGarbage:
          for (std::uint8_t b : fault->bytes) {
            out.push_back({b, "garbage"});
          }
          break;
        case FaultKind::kMissing:
          shortBy = fault->value;
          break;
        case FaultKind::kExtra:
          extra = fault->bytes;
          break;
        case FaultKind::kPartialHeader:
          headerBytes = static_cast<std::size_t>(fault->value);
          break;
        case FaultKind::kUnplug:
          unplugMs = fault->value;
          break;
        case FaultKind::kLines:
          wire_->SetModemLines(fault->value);
          Record(Entry::kEvent, 0, "fault: modem lines " + HexByte(fault->value));
          break;
      }
    }
    if (unplugMs < 0) {
      // Queues the first `count` bytes less the fault's shortfall, while the labels keep the full
      // size: 8 bytes with 3 missing go out as 1/8 to 5/8. A shortfall above the count sends none.
      // The echo does not pass through here and is never shortened.
      auto put = [&](const std::vector<std::uint8_t>& bytes, std::size_t count,
                     const std::string& what) {
        count = count > static_cast<std::size_t>(shortBy) ? count - shortBy : 0;
        for (std::size_t i = 0; i < count && i < bytes.size(); ++i) {
          out.push_back(
              {bytes[i], what + " " + std::to_string(i + 1) + "/" + std::to_string(bytes.size())});
        }
      };
      // Bits 4 to 6 carry the channel, and the mask 0x8F below drops them to leave the operation:
      // 0x65 gives channel 6 and 0x05, a header read; 0xE4 gives channel 6 and 0x84, a block
      // write.
      const int n = (byte >> 4) & 7;
      if (mode_ == Mode::kReceive) {
        out.push_back({static_cast<std::uint8_t>(byte), "echo"});
        pending_[received_++] = static_cast<std::uint8_t>(byte);
        if (received_ == pending_.size()) {
          mode_ = Mode::kCommand;
          // The channel changes only once the block is whole, so a write dropped half-way leaves
          // the old data in place.
          data_[channel_] = pending_;
          if (channel_ == 0) {
            Command(data_[0][0]);
          }
        }
      } else if (byte == 0x1C) {
        out.push_back({0x1C, "echo"});
      } else if ((byte & 0x8F) == 0x05) {
        out.push_back({static_cast<std::uint8_t>(byte), "echo"});
        const ChannelHeader& h = script_.channels[n];
        std::vector<std::uint8_t> header = {
            static_cast<std::uint8_t>(h.length), static_cast<std::uint8_t>(h.length >> 8),
            static_cast<std::uint8_t>(h.type), static_cast<std::uint8_t>(h.type >> 8)};
        put(header, std::min<std::size_t>(headerBytes, 4), "header ch" + std::to_string(n));
      } else if ((byte & 0x8F) == 0x04) {
        out.push_back({static_cast<std::uint8_t>(byte), "echo"});
        std::vector<std::uint8_t> block = Block(n);
        put(block, block.size(), "block ch" + std::to_string(n));
      } else if ((byte & 0x8F) == 0x84) {
        out.push_back({static_cast<std::uint8_t>(byte), "echo"});
        mode_ = Mode::kReceive;
        channel_ = n;
        received_ = 0;
        pending_.assign(data_[n].size(), 0);
      } else if (script_.echoUnknown) {
        out.push_back({static_cast<std::uint8_t>(byte), "echo"});
      }
      for (std::uint8_t b : extra) {
        out.push_back({b, "extra"});
      }
    }
  }
  if (unplugMs >= 0) {
    Record(Entry::kEvent, 0, "fault: unplugged");
    wire_->Unplug();
    if (unplugMs > 0) {
      // Sleeps without stateMutex_, so ChannelData still answers while the device is away.
      std::this_thread::sleep_for(std::chrono::milliseconds(unplugMs));
      wire_->Replug();
      Record(Entry::kEvent, 0, "re-plugged");
    }
    std::lock_guard lock(stateMutex_);
    // Whatever write was under way is forgotten, as is the byte that set off the fault: it was
    // never acted on.
    mode_ = Mode::kCommand;
    return;
  }
  Send(out, delayUs);
}

std::vector<std::uint8_t> Tester::Block(int channel) {
  std::vector<std::uint8_t> block = data_[channel];
  if (channel == 0) {
    // The status goes into the copy, not into data_. Each block read of channel 0 therefore moves
    // the busy, not-ready and rest counts on by one, while header reads leave them alone.
    block[0] = StatusRead();
  }
  return block;
}

std::uint8_t Tester::StatusRead() {
  std::uint8_t status = script_.status;
  if (script_.stuckBusy || busyLeft_ > 0) {
    status |= kBusy;
    // The result is posted during the last busy read. With busyReads 2, two reads show 0x80 and
    // the third does not, by which time channel 6 already holds the result. A stuck busy bit stays
    // on, but the count still runs down and posts.
    if (busyLeft_ > 0 && --busyLeft_ == 0) {
      PostResult();
    }
  }
  if (script_.stuckNotReady || notReadyLeft_ > 0) {
    status |= kNotReady;
    if (notReadyLeft_ > 0) {
      --notReadyLeft_;
    }
  }
  if (error_) {
    status |= kDeviceError;
  }
  // A rest read shows neither bit, whether from the counts or from the script's own status. With
  // startAfter 3 the start bit appears on the third rest read and stays until a command resets the
  // count.
  if (!(status & (kBusy | kNotReady))) {
    ++restReads_;
    if (script_.startAfter > 0 && restReads_ >= script_.startAfter) {
      status |= kStart;
    }
    if (script_.flagAfter > 0 && restReads_ >= script_.flagAfter) {
      status |= kTesterFlag;
    }
  }
  return status;
}

void Tester::Command(std::uint8_t command) {
  restReads_ = 0;
  if (command == 0x00) {
    // Ends a measurement under way without a result: PostResult runs only when the count falls to
    // 0 in StatusRead, so channel 6 keeps its old data.
    busyLeft_ = 0;
    notReadyLeft_ = 0;
    error_ = false;
  } else if (command == 0x20) {
    notReadyLeft_ = script_.notReadyReads;
  } else if (command & 0x80) {
    // The low seven bits are the measuring point: 0x85 measures point 5.
    point_ = command & 0x7F;
    error_ = script_.deviceError;
    busyLeft_ = script_.busyReads;
    // With no busy reads there is no later read to post the result, so it is posted now.
    if (busyLeft_ == 0) {
      PostResult();
    }
  }
  Record(Entry::kEvent, 0, "command " + HexByte(command));
}

void Tester::PostResult() {
  // Counts results posted, not commands given, so a measurement cancelled by 0x00 does not use up
  // a number. A result for this very count goes before the point's own, and that before the
  // default.
  auto nth = script_.nthResults.find({point_, ++measured_[point_]});
  auto it = script_.results.find(point_);
  const std::vector<std::uint8_t>& result = nth != script_.nthResults.end() ? nth->second
                                            : it != script_.results.end()   ? it->second
                                                                            : script_.defaultResult;
  std::vector<std::uint8_t>& block = data_[6];
  // Cleared first, so a result shorter than the block leaves zeros behind it rather than the end
  // of the previous one.
  std::fill(block.begin(), block.end(), 0);
  std::copy_n(result.begin(), std::min(result.size(), block.size()), block.begin());
}

long long Tester::ByteTimeUs() {
  w32::serial::LineSettings line = wire_->Line();
  long long baud = script_.baud > 0 ? script_.baud : line.baudRate;
  // One start bit, the data bits, a parity bit if any, and the stop bits. 8 data bits, no parity
  // and one stop bit make 10 bits, 1041 us at 9600 baud. A rate of 0 or less means no wire time.
  long long bits = 1 + line.byteSize + (line.parity != NOPARITY ? 1 : 0) +
                   (line.stopBits == TWOSTOPBITS ? 2 : 1);
  return baud > 0 ? bits * 1000000 / baud : 0;
}

void Tester::Send(const std::vector<Out>& out, long long delayUs) {
  if (out.empty()) {
    return;
  }
  const long long byteUs = ByteTimeUs();
  Clock::time_point at;
  {
    std::lock_guard lock(stateMutex_);
    // The program's byte is on the wire for one byte time before the tester has it whole.
    at = lastIn_ + std::chrono::microseconds(byteUs + script_.turnaroundUs + delayUs);
  }
  for (const Out& o : out) {
    // Times add up from lastIn_ rather than from the last wake-up, so late wake-ups do not
    // accumulate. At 1041 us a byte with no turnaround or delay, the first byte is written 2082 us
    // after lastIn_ and the second at 3123 us.
    at += std::chrono::microseconds(byteUs);
    std::this_thread::sleep_until(at);
    Record(Entry::kOut, o.byte, o.state);
    wire_->Write(o.byte);
  }
}

}  // namespace testersim
