// Windows command lines: split into arguments by the rules of the C runtime, and quoted back.
#ifndef SERANTO_WIN32_KERNEL_COMMAND_LINE_H
#define SERANTO_WIN32_KERNEL_COMMAND_LINE_H

#include <string>
#include <string_view>
#include <vector>

namespace w32::kernel {

// The arguments of a command line: blanks and tabs separate, double quotes group, and
// backslashes are literal unless they come before a quote (2n of them give n and the quote
// groups, 2n+1 give n and a literal quote). Inside quotes "" is a literal quote.
std::vector<std::string> SplitCommandLine(std::string_view line);

// One argument quoted so that SplitCommandLine gives it back unchanged.
std::string QuoteArgument(const std::string& arg);

}  // namespace w32::kernel

#endif
