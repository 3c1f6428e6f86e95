// The simulator's script: the tester's channels, its status register model, its timing and
// the faults to inject, read from a small text file (format in tools/README.md).
#ifndef SERANTO_TOOLS_TESTER_SIM_SCRIPT_H
#define SERANTO_TOOLS_TESTER_SIM_SCRIPT_H

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testersim {

struct ChannelHeader {
  std::uint16_t length = 7;  // the block holds length + 1 bytes
  std::uint16_t type = 0;

  bool operator==(const ChannelHeader&) const = default;
};

// When a fault strikes: a command byte taken in command state, or a data byte of a block
// write (`data`); every time, or only the n-th time (counted from 1).
struct Trigger {
  static constexpr int kData = -1;
  int byte = 0;
  int occurrence = 0;  // 0: every time

  bool operator==(const Trigger&) const = default;
};

enum class FaultKind {
  kNoEcho,         // the byte is lost on its way in: no echo, nothing done
  kWrongEcho,      // the byte arrives as `value`: that is echoed and acted on
  kLateEcho,       // the answer starts `value` ms late
  kGarbage,        // `bytes` go out before the echo
  kMissing,        // the header or block sent is `value` bytes short
  kExtra,          // `bytes` go out after the answer
  kPartialHeader,  // only the first `value` header bytes go out
  kUnplug,         // the device goes away before the answer, for `value` ms (0: for good)
  kLines,          // the modem lines become `value` (MS_ bits) before the answer
};

struct Fault {
  Trigger when;
  FaultKind kind = FaultKind::kNoEcho;
  int value = 0;
  std::vector<std::uint8_t> bytes;

  bool operator==(const Fault&) const = default;
};

// Status register bits.
constexpr std::uint8_t kBusy = 0x80;
constexpr std::uint8_t kDeviceError = 0x40;
constexpr std::uint8_t kNotReady = 0x20;
constexpr std::uint8_t kTesterFlag = 0x04;
constexpr std::uint8_t kStart = 0x01;

// Modem line bits as GetCommModemStatus gives them.
constexpr int kCts = 0x10;
constexpr int kDsr = 0x20;
constexpr int kRing = 0x40;
constexpr int kRlsd = 0x80;

struct Script {
  int variant = 3;  // presets of the channel type words: 2 or 3
  std::array<ChannelHeader, 8> channels = Preset(3);
  int baud = 0;             // wire time at this rate; 0: the rate the port was set to
  int turnaroundUs = 0;     // between the last byte in and the first byte out
  int idleMs = 50;          // silence that ends a block write half-way
  bool echoUnknown = true;  // a byte that is no command: echoed, or ignored
  std::uint8_t status = 0;  // bits at rest
  int busyReads = 2;        // status reads with 0x80 after a start command
  int notReadyReads = 1;    // status reads with 0x20 after command 0x20
  int readyAfter = 0;       // status reads with 0x20 from the start on, before any command
  int startAfter = 0;       // the start bit shows from this rest read since a command; 0 never
  int flagAfter = 0;        // the tester flag likewise
  bool stuckBusy = false;
  bool stuckNotReady = false;
  bool deviceError = false;  // 0x40 with every measurement
  int lines = kCts | kRlsd;
  std::map<int, std::vector<std::uint8_t>> results;  // by measuring point 0..127
  // The n-th measurement of a point (counted from 1) in place of its own result.
  std::map<std::pair<int, int>, std::vector<std::uint8_t>> nthResults;
  std::vector<std::uint8_t> defaultResult;          // for points without their own
  std::map<int, std::vector<std::uint8_t>> blocks;  // a channel's data at the start
  std::vector<Fault> faults;

  bool operator==(const Script&) const = default;

  // The channel headers of a tester variant.
  static std::array<ChannelHeader, 8> Preset(int variant);
};

// Reads a script; on a fault `error` says which line and why.
std::optional<Script> ParseScript(std::string_view text, std::string* error);

// Writes a script that reads back as the same one.
std::string FormatScript(const Script& script);

}  // namespace testersim

#endif
