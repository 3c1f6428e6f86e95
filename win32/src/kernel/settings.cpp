// Settings from the environment and an optional NAME=value file, read once and on request.
#include "kernel/settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

namespace w32::kernel {

namespace {

constexpr std::string_view kPrefix = "SERANTO_W32_";

// The mutex guards both other members; Setting and ReloadSettings take it before they touch them.
struct Settings {
  std::mutex mutex;
  bool loaded = false;
  std::map<std::string, std::string> fromFile;
};

Settings& TheSettings() {
  static Settings settings;
  return settings;
}

std::string Trim(const std::string& text) {
  auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) {
    return {};
  }
  auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// The caller must hold the mutex.
void LoadLocked(Settings& settings) {
  settings.fromFile.clear();
  // Set before the path is looked at, so a missing or unreadable file also counts as read and is
  // not tried again until ReloadSettings.
  settings.loaded = true;
  const char* path = std::getenv("SERANTO_W32_SETTINGS");
  if (path == nullptr || *path == '\0') {
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    auto eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) {
      continue;
    }
    std::string name = Trim(line.substr(0, eq));
    // The prefix is optional in the file: SERANTO_W32_DRIVE_C=/mnt and DRIVE_C=/mnt both end up
    // under DRIVE_C, and the later line wins.
    if (name.starts_with(kPrefix)) {
      name.erase(0, kPrefix.size());
    }
    settings.fromFile[name] = Trim(line.substr(eq + 1));
  }
}

}  // namespace

std::optional<std::string> Setting(std::string_view name) {
  std::string key(kPrefix);
  key += name;
  // The environment wins over the file, even when the variable is set but empty.
  if (const char* value = std::getenv(key.c_str())) {
    return std::string(value);
  }
  Settings& settings = TheSettings();
  std::lock_guard lock(settings.mutex);
  if (!settings.loaded) {
    LoadLocked(settings);
  }
  auto it = settings.fromFile.find(std::string(name));
  if (it == settings.fromFile.end()) {
    return std::nullopt;
  }
  return it->second;
}

void ReloadSettings() {
  Settings& settings = TheSettings();
  std::lock_guard lock(settings.mutex);
  LoadLocked(settings);
}

std::string DriveRoot(char letter) {
  unsigned char upper =
      static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(letter)));
  if (upper < 'A' || upper > 'Z') {
    return {};
  }
  char name[] = "DRIVE_?";
  // Index 6 is the '?' in DRIVE_?, so 'c' asks for DRIVE_C.
  name[6] = static_cast<char>(upper);
  std::string root = "/";
  if (auto configured = Setting(name); configured && !configured->empty()) {
    root = *configured;
  }
  // "/mnt/c//" becomes "/mnt/c"; the size test keeps "/" from shrinking to nothing.
  while (root.size() > 1 && root.back() == '/') {
    root.pop_back();
  }
  return root;
}

}  // namespace w32::kernel
