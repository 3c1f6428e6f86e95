// System colours, as Windows' default scheme has them.
#ifndef SERANTO_WIN32_GDI_SYSCOLOR_H
#define SERANTO_WIN32_GDI_SYSCOLOR_H

#include <cstdint>

namespace w32::gdi {

// COLOR_SCROLLBAR .. COLOR_MENUBAR; brush values 1..kSysColorCount stand for COLOR_x + 1.
constexpr std::uintptr_t kSysColorCount = 31;

}  // namespace w32::gdi

#endif
