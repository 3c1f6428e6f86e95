// The Windows-style command line: the program path in double quotes, then the arguments,
// in CP1252, built from the real argv (or /proc/self/cmdline until SetCommandLine is called).
#include "kernel/command_line.h"
#include "kernel/names.h"
#include "kernel/paths.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "w32/kernel_layer.h"

namespace w32::kernel {

namespace {

// Builds the process's command line once, keeps it for GetCommandLineA, and converts between such
// a line and separate arguments. The text comes from SetCommandLine, or on first request from the
// process's own argument list; both go through Build and share one mutex-guarded record.
// QuoteArgument and SplitCommandLine are inverses, so a change to the quoting rules in one needs
// the same change in the other.
struct CommandLine {
  std::mutex mutex;
  bool set = false;
  std::string text;
};

CommandLine& TheCommandLine() {
  static CommandLine line;
  return line;
}

std::string AsCp1252(const std::string& utf8) {
  std::string out;
  if (Utf8ToCp1252(utf8, out)) {
    return out;
  }
  // Characters without a CP1252 byte become '?', as Windows' ANSI view shows them.
  out.clear();
  // A '?' is written for each lead byte and continuation bytes are skipped, so the three bytes E4
  // B8 AD give one '?'.
  for (unsigned char c : utf8) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c & 0xC0) != 0x80) {
      out += '?';
    }
  }
  return out;
}

std::string Build(const std::vector<std::string>& argv) {
  if (argv.empty()) {
    return "\"\"";
  }
  std::string program = argv[0];
  std::string windows = program.starts_with("/") ? WindowsPathOfPosix(program) : std::string();
  // Relative names, and absolute ones without a Windows form, keep their text with the slashes
  // turned: ./bin/tool becomes .\bin\tool.
  if (windows.empty()) {
    windows = AsCp1252(program);
    for (char& c : windows) {
      if (c == '/') {
        c = '\\';
      }
    }
  }
  // Appended piece by piece: g++ 12 sees a false overlap in "literal" + std::string.
  std::string text = "\"";
  text += windows;
  text += '"';
  for (std::size_t i = 1; i < argv.size(); ++i) {
    text += ' ';
    text += QuoteArgument(AsCp1252(argv[i]));
  }
  return text;
}

// Each argument ends in a NUL, so empty ones survive: "a\0\0b\0" gives a, an empty string and b.
// An unreadable file gives an empty list, which Build turns into a pair of quotes.
std::vector<std::string> ProcessArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> argv;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) {
      end = all.size();
    }
    argv.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return argv;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (true) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) {
      ++i;
    }
    if (i >= n) {
      break;
    }
    std::string arg;
    bool quoted = false;
    // Blanks end the argument only outside quotes; an unclosed quote runs to the end of the line.
    while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '\\') {
        std::size_t backslashes = 0;
        while (i < n && line[i] == '\\') {
          ++backslashes;
          ++i;
        }
        // Three backslashes and a quote give one backslash and a literal quote. After an even
        // number the quote is left unread, so the next pass treats it as a grouping quote.
        if (i < n && line[i] == '"') {
          arg.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            arg.push_back('"');
            ++i;
          }
        } else {
          arg.append(backslashes, '\\');
        }
        continue;
      }
      if (line[i] == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg.push_back('"');
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg.push_back(line[i]);
      ++i;
    }
    // Pushed even when empty, so a bare "" still counts as an argument.
    args.push_back(std::move(arg));
  }
  return args;
}

std::string QuoteArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
    return arg;
  }
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows whether they need doubling: a"b
    // becomes "a\"b", while those before an ordinary character stay as they are.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

void SetCommandLine(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  CommandLine& line = TheCommandLine();
  std::lock_guard lock(line.mutex);
  // Replacing the text can invalidate a pointer GetCommandLineA returned earlier, so this belongs
  // before such pointers are kept.
  line.text = Build(args);
  line.set = true;
}

}  // namespace w32::kernel

extern "C" LPSTR WINAPI GetCommandLineA(void) {
  using namespace w32::kernel;
  CommandLine& line = TheCommandLine();
  std::lock_guard lock(line.mutex);
  if (!line.set) {
    line.text = Build(ProcessArguments());
    line.set = true;
  }
  return line.text.data();
}
