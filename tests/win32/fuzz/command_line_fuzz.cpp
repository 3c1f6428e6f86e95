// The command line split: quoting the arguments it gives and splitting again gives them back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "win32/src/kernel/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  auto args = w32::kernel::SplitCommandLine(line);
  std::string rebuilt;
  for (const std::string& arg : args) {
    rebuilt += w32::kernel::QuoteArgument(arg);
    rebuilt += ' ';
  }
  if (w32::kernel::SplitCommandLine(rebuilt) != args) {
    __builtin_trap();
  }
  return 0;
}
