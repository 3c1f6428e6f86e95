// Windows file-name patterns: '*' and '?' with the DOS rules FindFirstFileA applies ("*.*"
// and "NAME.*" also match names without a dot, "?" also matches nothing before a dot or
// the end), compared without regard to case.
#ifndef SERANTO_WIN32_KERNEL_WILDCARD_H
#define SERANTO_WIN32_KERNEL_WILDCARD_H

#include <string_view>

namespace w32::kernel {

// Whether the CP1252 name matches the CP1252 pattern.
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace w32::kernel

#endif
