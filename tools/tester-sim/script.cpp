// Reading and writing simulator scripts: one setting a line, words apart, '#' to the end of
// the line a comment. Every number is checked against its range before it is kept.
#include "tools/tester-sim/script.h"

#include <cstdio>
#include <sstream>

namespace testersim {

namespace {

// Ten minutes, the limit for the idle time and for the delays of faults.
constexpr long kMaxMs = 600000;
constexpr long kMaxCount = 65535;
// Counts the bytes of a single line, whereas kMaxFaults counts the "on" lines of the whole script.
constexpr std::size_t kMaxBytes = 1024;
constexpr std::size_t kMaxFaults = 10000;

// The words are views into the line, so they are valid only as long as the script text is. Blanks
// at the end of a line add no empty word.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
      ++at;
    }
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') {
      ++end;
    }
    if (end > at) {
      words.push_back(line.substr(at, end - at));
    }
    at = end;
  }
  return words;
}

// A decimal or 0x hexadecimal number from 0 to `max`.
std::optional<long> Number(std::string_view word, long max) {
  // A bare "0x" is too short for the prefix rule, stays decimal and fails on the 'x'. A leading
  // zero does not mean octal: "010" is 10.
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  }
  if (word.empty() || word.size() > 12) {
    return std::nullopt;
  }
  long value = 0;
  for (char c : word) {
    // 99 is above both bases, so one comparison refuses signs and other characters as well as a
    // hexadecimal letter in a decimal number.
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : 99;
    if (digit >= base) {
      return std::nullopt;
    }
    value = value * base + digit;
    // Checked after every digit, so the value is never above `max` when it is multiplied and
    // cannot overflow. With a `max` of 255, "300" goes 3, 30, 300 and is refused at the last step.
    if (value > max) {
      return std::nullopt;
    }
  }
  return value;
}

// `from` must not be beyond the end of `words`, because the unsigned subtraction would wrap; the
// callers check the word count first. When it equals the size the result is an empty list, not a
// failure.
std::optional<std::vector<std::uint8_t>> Bytes(const std::vector<std::string_view>& words,
                                               std::size_t from) {
  if (words.size() - from > kMaxBytes) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = from; i < words.size(); ++i) {
    auto value = Number(words[i], 255);
    if (!value) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(*value));
  }
  return bytes;
}

// The same table serves Lines() for reading and PutLines() for writing, so a name added here works
// both ways.
struct LineName {
  const char* name;
  int bit;
};
constexpr LineName kLineNames[] = {{"cts", kCts}, {"dsr", kDsr}, {"ring", kRing}, {"rlsd", kRlsd}};

// "cts=1 rlsd=0 ...": changes `lines` word by word.
bool Lines(const std::vector<std::string_view>& words, std::size_t from, int* lines) {
  if (from >= words.size()) {
    return false;
  }
  // Lines not named keep their bit, and a later word overrides an earlier one. "cts=1" matches as
  // three letters, '=' and a digit, five characters in all. After a bad word the earlier changes
  // remain in `lines`, which does no harm because the whole script is then refused.
  for (std::size_t i = from; i < words.size(); ++i) {
    std::string_view w = words[i];
    bool known = false;
    for (const LineName& line : kLineNames) {
      std::string_view name = line.name;
      if (w.size() == name.size() + 2 && w.substr(0, name.size()) == name &&
          w[name.size()] == '=' && (w.back() == '0' || w.back() == '1')) {
        *lines = w.back() == '1' ? (*lines | line.bit) : (*lines & ~line.bit);
        known = true;
      }
    }
    if (!known) {
      return false;
    }
  }
  return true;
}

// "0x1C#2" becomes byte 28 with occurrence 2. "#0" is refused because FormatScript() takes an
// occurrence of 0 to mean that no number was given.
std::optional<Trigger> TriggerOf(std::string_view word) {
  Trigger trigger;
  std::size_t hash = word.find('#');
  if (hash != std::string_view::npos) {
    auto n = Number(word.substr(hash + 1), 1000000);
    if (!n || *n == 0) {
      return std::nullopt;
    }
    trigger.occurrence = static_cast<int>(*n);
    word = word.substr(0, hash);
  }
  if (word == "data") {
    trigger.byte = Trigger::kData;
    return trigger;
  }
  auto byte = Number(word, 255);
  if (!byte) {
    return std::nullopt;
  }
  trigger.byte = static_cast<int>(*byte);
  return trigger;
}

// Describes how a fault is spelled and which arguments it takes; `max` is read for kValue alone.
// FaultOf() and FormatScript() both search the table, so a kind without a row could be neither
// read nor written by name.
struct FaultName {
  const char* name;
  FaultKind kind;
  enum { kNone, kValue, kByteList, kLineList } args;
  long max;
};
constexpr FaultName kFaultNames[] = {
    {"no-echo", FaultKind::kNoEcho, FaultName::kNone, 0},
    {"wrong-echo", FaultKind::kWrongEcho, FaultName::kValue, 255},
    {"late-echo", FaultKind::kLateEcho, FaultName::kValue, kMaxMs},
    {"garbage", FaultKind::kGarbage, FaultName::kByteList, 0},
    {"missing", FaultKind::kMissing, FaultName::kValue, kMaxCount},
    {"extra", FaultKind::kExtra, FaultName::kByteList, 0},
    {"partial-header", FaultKind::kPartialHeader, FaultName::kValue, 3},
    {"unplug", FaultKind::kUnplug, FaultName::kValue, kMaxMs},
    {"lines", FaultKind::kLines, FaultName::kLineList, 0},
};

// "on <trigger> <fault> [arguments]"
bool FaultOf(const std::vector<std::string_view>& w, Fault* fault) {
  if (w.size() < 3) {
    return false;
  }
  auto trigger = TriggerOf(w[1]);
  if (!trigger) {
    return false;
  }
  fault->when = *trigger;
  for (const FaultName& f : kFaultNames) {
    if (w[2] != f.name) {
      continue;
    }
    fault->kind = f.kind;
    switch (f.args) {
      case FaultName::kNone:
        // Exactly the three words "on", trigger and fault; anything after them makes the line
        // invalid.
        return w.size() == 3;
      case FaultName::kValue: {
        auto value = w.size() == 4 ? Number(w[3], f.max) : std::nullopt;
        fault->value = value ? static_cast<int>(*value) : 0;
        return value.has_value();
      }
      case FaultName::kByteList: {
        auto bytes = Bytes(w, 3);
        // A fault that sends bytes needs at least one, unlike "result" and "block", which accept
        // an empty list.
        if (!bytes || bytes->empty()) {
          return false;
        }
        fault->bytes = *bytes;
        return true;
      }
      case FaultName::kLineList:
        // Starts from zero, so lines the fault does not name are off: "lines cts=1" here also
        // means dsr, ring and rlsd at 0. The setting of the same name changes the script's current
        // value instead.
        fault->value = 0;
        return Lines(w, 3, &fault->value);
    }
  }
  return false;
}

// One setting; false when the line is not one.
bool Apply(const std::vector<std::string_view>& w, Script* s) {
  // Needs at least one word, which ParseScript() ensures by skipping empty lines. A refused line
  // may already have changed the script, so the caller must drop it on false.
  std::string_view key = w[0];
  // For settings with exactly one number: `set` runs only when the number is in range. Callers
  // that do not allow 0 add their own test, which sees the value just stored.
  auto single = [&](long max, auto set) {
    auto value = w.size() == 2 ? Number(w[1], max) : std::nullopt;
    if (value) {
      set(*value);
    }
    return value.has_value();
  };
  if (key == "variant") {
    auto value = w.size() == 2 ? Number(w[1], 3) : std::nullopt;
    if (!value || *value < 2) {
      return false;
    }
    s->variant = static_cast<int>(*value);
    // Replaces all eight channels, so a "channel" line takes effect only when it comes after
    // "variant".
    s->channels = Script::Preset(s->variant);
    return true;
  }
  if (key == "channel") {
    if (w.size() != 6 || w[2] != "length" || w[4] != "type") {
      return false;
    }
    // -1 stands for a number that was refused, as Number() itself never returns a negative one.
    // The three can then be tested together.
    long n = Number(w[1], 7).value_or(-1);
    long length = Number(w[3], kMaxCount - 1).value_or(-1);
    long type = Number(w[5], 0xFFFF).value_or(-1);
    if (n < 0 || length < 0 || type < 0) {
      return false;
    }
    s->channels[static_cast<std::size_t>(n)] = {static_cast<std::uint16_t>(length),
                                                static_cast<std::uint16_t>(type)};
    return true;
  }
  if (key == "baud") {
    // 0 is kept for "baud port", which is why "baud 0" is refused below.
    if (w.size() == 2 && w[1] == "port") {
      s->baud = 0;
      return true;
    }
    return single(1000000, [&](long v) { s->baud = static_cast<int>(v); }) && s->baud > 0;
  }
  if (key == "turnaround-us") {
    return single(1000000, [&](long v) { s->turnaroundUs = static_cast<int>(v); });
  }
  if (key == "idle") {
    return single(kMaxMs, [&](long v) { s->idleMs = static_cast<int>(v); }) && s->idleMs > 0;
  }
  if (key == "unknown") {
    if (w.size() != 2 || (w[1] != "echo" && w[1] != "ignore")) {
      return false;
    }
    s->echoUnknown = w[1] == "echo";
    return true;
  }
  if (key == "status") {
    return single(255, [&](long v) { s->status = static_cast<std::uint8_t>(v); });
  }
  if (key == "busy") {
    return single(kMaxCount, [&](long v) { s->busyReads = static_cast<int>(v); });
  }
  if (key == "not-ready") {
    return single(kMaxCount, [&](long v) { s->notReadyReads = static_cast<int>(v); });
  }
  if (key == "ready-after") {
    return single(kMaxCount, [&](long v) { s->readyAfter = static_cast<int>(v); });
  }
  if (key == "start-after") {
    return single(kMaxCount, [&](long v) { s->startAfter = static_cast<int>(v); });
  }
  if (key == "flag-after") {
    return single(kMaxCount, [&](long v) { s->flagAfter = static_cast<int>(v); });
  }
  // The two can be set together by two lines, and no setting turns either off again.
  if (key == "stuck") {
    if (w.size() != 2 || (w[1] != "busy" && w[1] != "not-ready")) {
      return false;
    }
    (w[1] == "busy" ? s->stuckBusy : s->stuckNotReady) = true;
    return true;
  }
  if (key == "device-error") {
    s->deviceError = true;
    return w.size() == 1;
  }
  if (key == "lines") {
    // Works on the current value, so several "lines" settings add up: "lines cts=1" followed by
    // "lines dsr=1" leaves both on.
    return Lines(w, 1, &s->lines);
  }
  if (key == "result") {
    if (w.size() < 2) {
      return false;
    }
    // No bytes at all is valid, so "result 33" stores an empty result for point 33.
    auto bytes = Bytes(w, 2);
    if (!bytes) {
      return false;
    }
    if (w[1] == "default") {
      s->defaultResult = *bytes;
      return true;
    }
    // "33#4": only the fourth measurement of point 33.
    std::string_view word = w[1];
    // Stays empty without a '#', and the bytes then go to `results` under the point alone. "33#4"
    // goes to `nthResults` under the pair (33, 4), so both forms can exist for one point.
    // Repeating the same key replaces the earlier bytes.
    std::optional<long> nth;
    std::size_t hash = word.find('#');
    if (hash != std::string_view::npos) {
      nth = Number(word.substr(hash + 1), 1000000);
      if (!nth || *nth == 0) {
        return false;
      }
      word = word.substr(0, hash);
    }
    auto point = Number(word, 127);
    if (!point) {
      return false;
    }
    if (nth) {
      s->nthResults[{static_cast<int>(*point), static_cast<int>(*nth)}] = *bytes;
    } else {
      s->results[static_cast<int>(*point)] = *bytes;
    }
    return true;
  }
  if (key == "block") {
    if (w.size() < 2) {
      return false;
    }
    auto channel = Number(w[1], 7);
    auto bytes = Bytes(w, 2);
    if (!channel || !bytes) {
      return false;
    }
    s->blocks[static_cast<int>(*channel)] = *bytes;
    return true;
  }
  if (key == "on") {
    Fault fault;
    // Faults are kept in script order and duplicates stay, whereas a repeated "result" or "block"
    // replaces the one before.
    if (s->faults.size() >= kMaxFaults || !FaultOf(w, &fault)) {
      return false;
    }
    s->faults.push_back(std::move(fault));
    return true;
  }
  return false;
}

// The mask keeps the text to "0xFFFF" at most, seven characters with the final zero, which fits
// the buffer. Small values get two digits, so 5 is written as 0x05.
std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFFFF);
  return text;
}

void PutBytes(std::ostringstream& out, const std::vector<std::uint8_t>& bytes) {
  for (std::uint8_t b : bytes) {
    out << ' ' << Hex(b);
  }
}

// Writes the lines that are off too, so reading the text back gives the same state whatever the
// value was before.
void PutLines(std::ostringstream& out, int lines) {
  for (const LineName& line : kLineNames) {
    out << ' ' << line.name << '=' << ((lines & line.bit) ? 1 : 0);
  }
}

}  // namespace

// The lengths are the same for both variants and only three types differ; channels 2 to 5 keep
// length 7 and type 0. A number other than 3 gets the types of variant 2.
std::array<ChannelHeader, 8> Script::Preset(int variant) {
  std::array<ChannelHeader, 8> channels{};
  for (ChannelHeader& c : channels) {
    c = {7, 0};
  }
  channels[1].length = 11;  // the configuration telegram: a byte and 11 zeros
  channels[7].length = 15;  // the analogue inputs
  bool three = variant == 3;
  channels[0].type = three ? 0x24 : 0x25;
  channels[1].type = three ? 0xB2 : 0x5A;
  channels[6].type = three ? 0xB8 : 0x5E;
  return channels;
}

// Stops at the first line it cannot use and returns nothing, so a half-applied script never gets
// out. An empty text gives a script with its default values. `error` may be null.
std::optional<Script> ParseScript(std::string_view text, std::string* error) {
  Script script;
  int number = 0;
  while (!text.empty()) {
    // Blank and comment lines count too, so the number in the message matches the one an editor
    // shows.
    ++number;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // A comment starts with a word that starts with '#'; "0x1C#2" is a trigger.
    for (std::size_t i = 0; i < line.size(); ++i) {
      // In "on 0x1C#2 no-echo # note" the first '#' follows a 'C' and stays, while the second
      // follows a blank and cuts the line there.
      if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
        line = line.substr(0, i);
        break;
      }
    }
    // For files with CR LF line ends: Words() does not split at '\r', so "baud 4800" would
    // otherwise end in a character that Number() refuses.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    std::vector<std::string_view> words = Words(line);
    if (words.empty()) {
      continue;
    }
    if (!Apply(words, &script)) {
      if (error != nullptr) {
        *error = "line " + std::to_string(number) + ": cannot use \"" + std::string(line) + "\"";
      }
      return std::nullopt;
    }
  }
  return script;
}

// Writes the syntax ParseScript() reads. "variant" has to come before the channels, since reading
// it resets them.
std::string FormatScript(const Script& s) {
  std::ostringstream out;
  out << "variant " << s.variant << '\n';
  for (std::size_t n = 0; n < s.channels.size(); ++n) {
    out << "channel " << n << " length " << s.channels[n].length << " type "
        << Hex(s.channels[n].type) << '\n';
  }
  if (s.baud == 0) {
    out << "baud port\n";
  } else {
    out << "baud " << s.baud << '\n';
  }
  out << "turnaround-us " << s.turnaroundUs << '\n';
  out << "idle " << s.idleMs << '\n';
  out << "unknown " << (s.echoUnknown ? "echo" : "ignore") << '\n';
  out << "status " << Hex(s.status) << '\n';
  out << "busy " << s.busyReads << '\n';
  out << "not-ready " << s.notReadyReads << '\n';
  out << "ready-after " << s.readyAfter << '\n';
  out << "start-after " << s.startAfter << '\n';
  out << "flag-after " << s.flagAfter << '\n';
  if (s.stuckBusy) {
    out << "stuck busy\n";
  }
  if (s.stuckNotReady) {
    out << "stuck not-ready\n";
  }
  if (s.deviceError) {
    out << "device-error\n";
  }
  out << "lines";
  PutLines(out, s.lines);
  out << '\n';
  for (const auto& [point, bytes] : s.results) {
    out << "result " << point;
    PutBytes(out, bytes);
    out << '\n';
  }
  for (const auto& [which, bytes] : s.nthResults) {
    out << "result " << which.first << '#' << which.second;
    PutBytes(out, bytes);
    out << '\n';
  }
  // An empty default is left out, so a script's "result default" without bytes does not appear in
  // the output of --check.
  if (!s.defaultResult.empty()) {
    out << "result default";
    PutBytes(out, s.defaultResult);
    out << '\n';
  }
  for (const auto& [channel, bytes] : s.blocks) {
    out << "block " << channel;
    PutBytes(out, bytes);
    out << '\n';
  }
  for (const Fault& f : s.faults) {
    out << "on " << (f.when.byte == Trigger::kData ? std::string("data") : Hex(f.when.byte));
    if (f.when.occurrence != 0) {
      out << '#' << f.when.occurrence;
    }
    // The row with the fault's kind gives both its name and the form of its arguments, the reverse
    // of the search in FaultOf(). Values are written in decimal and bytes in hexadecimal; Number()
    // reads both.
    for (const FaultName& name : kFaultNames) {
      if (name.kind != f.kind) {
        continue;
      }
      out << ' ' << name.name;
      if (name.args == FaultName::kValue) {
        out << ' ' << f.value;
      } else if (name.args == FaultName::kByteList) {
        PutBytes(out, f.bytes);
      } else if (name.args == FaultName::kLineList) {
        PutLines(out, f.value);
      }
    }
    out << '\n';
  }
  return out.str();
}

}  // namespace testersim
