// Set-up of the kernel half of the layer: names of the layer's own, not Win32 names. Only the
// layer's start-up code and tests use them; the program itself never does.
#ifndef SERANTO_WIN32_KERNEL_LAYER_H
#define SERANTO_WIN32_KERNEL_LAYER_H

#include <optional>
#include <string>
#include <string_view>

namespace w32::kernel {

// Hands the real argv to GetCommandLineA; call before anything reads the command line.
void SetCommandLine(int argc, char** argv);

// A layer setting: SERANTO_W32_<name> from the environment, else NAME=value from the file
// named by SERANTO_W32_SETTINGS; nothing when neither has it.
std::optional<std::string> Setting(std::string_view name);

// Reads the settings again (drive roots, registry file); the current folder stays.
void ReloadSettings();

}  // namespace w32::kernel

#endif
