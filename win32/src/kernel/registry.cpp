// A read-only registry over the layer's text file (SERANTO_W32_REGISTRY): one value a line,
// "ROOT\key\path\name=data", data as UTF-8 text, read as REG_SZ. Key and value names
// compare without regard to case. An opened key keeps the values it had when it was opened.
#include "kernel/handles.h"
#include "kernel/names.h"

#include <windows.h>

#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "w32/kernel_layer.h"

namespace w32::kernel {

namespace {

// Upper-case key path with single backslashes and none at either end.
std::string NormalKey(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c == '\\' && (out.empty() || out.back() == '\\')) {
      continue;
    }
    out += static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
  }
  if (!out.empty() && out.back() == '\\') {
    out.pop_back();
  }
  return out;
}

struct RootName {
  HKEY key;
  const char* name;
};

const RootName kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
};

class RegistryKey : public KernelObject {
 public:
  RegistryKey(std::string path, std::map<std::string, std::string> values)
      : path_(std::move(path)), values_(std::move(values)) {}
  const std::string& Path() const { return path_; }
  // Values by upper-case name ("" is the default value), data in CP1252.
  const std::map<std::string, std::string>& Values() const { return values_; }

 private:
  std::string path_;
  std::map<std::string, std::string> values_;
};

struct Entry {
  std::string key;   // normal form, root included
  std::string name;  // upper case
  std::string data;  // CP1252
};

std::vector<Entry> ReadRegistryFile() {
  std::vector<Entry> entries;
  auto file = Setting("REGISTRY");
  if (!file) {
    return entries;
  }
  std::ifstream in(*file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    std::size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || line[0] == ';' || eq == std::string::npos) {
      continue;
    }
    std::string left;
    std::string data;
    if (!Utf8ToCp1252(line.substr(0, eq), left) || !Utf8ToCp1252(line.substr(eq + 1), data)) {
      continue;
    }
    std::size_t slash = left.rfind('\\');
    if (slash == std::string::npos) {
      continue;
    }
    entries.push_back({NormalKey(left.substr(0, slash)), NormalKey(left.substr(slash + 1)), data});
  }
  return entries;
}

// An opened key; the registry functions return their errors and leave the last error alone.
std::shared_ptr<RegistryKey> OpenedKey(HKEY key) {
  DWORD saved = GetLastError();
  auto opened = LookupHandleAs<RegistryKey>(key);
  SetLastError(saved);
  return opened;
}

// The normal path of an open or predefined key; false for an unknown handle.
bool PathOfKey(HKEY key, std::string& path) {
  for (const RootName& root : kRoots) {
    if (root.key == key) {
      path = root.name;
      return true;
    }
  }
  auto opened = OpenedKey(key);
  if (!opened) {
    return false;
  }
  path = opened->Path();
  return true;
}

}  // namespace

}  // namespace w32::kernel

using namespace w32::kernel;

extern "C" LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM,
                                        PHKEY phkResult) {
  if (phkResult == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  *phkResult = nullptr;
  std::string path;
  if (!PathOfKey(hKey, path)) {
    return ERROR_INVALID_HANDLE;
  }
  if (lpSubKey != nullptr && NormalKey(lpSubKey).size() > 0) {
    path += '\\';
    path += NormalKey(lpSubKey);
  }
  bool exists = false;
  std::map<std::string, std::string> values;
  for (const Entry& entry : ReadRegistryFile()) {
    if (entry.key == path) {
      values[entry.name] = entry.data;
      exists = true;
    } else if (entry.key.starts_with(path + "\\")) {
      exists = true;  // a key exists when a key below it does
    }
  }
  if (!exists && path.find('\\') != std::string::npos) {
    return ERROR_FILE_NOT_FOUND;
  }
  *phkResult = static_cast<HKEY>(AddHandle(std::make_shared<RegistryKey>(path, std::move(values))));
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                                           LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  auto key = OpenedKey(hKey);
  if (!key) {
    return ERROR_INVALID_HANDLE;
  }
  if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  auto it = key->Values().find(lpValueName == nullptr ? std::string() : NormalKey(lpValueName));
  if (it == key->Values().end()) {
    return ERROR_FILE_NOT_FOUND;
  }
  if (lpType != nullptr) {
    *lpType = REG_SZ;
  }
  DWORD size = static_cast<DWORD>(it->second.size() + 1);  // with its terminating 0
  if (lpcbData == nullptr) {
    return ERROR_SUCCESS;
  }
  DWORD room = *lpcbData;
  *lpcbData = size;
  if (lpData == nullptr) {
    return ERROR_SUCCESS;
  }
  if (room < size) {
    return ERROR_MORE_DATA;
  }
  std::memcpy(lpData, it->second.c_str(), size);
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegCloseKey(HKEY hKey) {
  for (const RootName& root : kRoots) {
    if (root.key == hKey) {
      return ERROR_SUCCESS;
    }
  }
  if (!OpenedKey(hKey)) {
    return ERROR_INVALID_HANDLE;
  }
  RemoveHandle(hKey);
  return ERROR_SUCCESS;
}
