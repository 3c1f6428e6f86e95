// Folder entries: any file's first bytes give a description of its first two lines, and any
// name an entry, without fault; the description never holds more than those lines can.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_input.h"
#include "model/Kel_FILE_DIR.h"

namespace {

// One folder for the whole run, with one file in it, removed at the end.
struct RunFolder {
  RunFolder()
      : path(std::filesystem::temp_directory_path() /
             ("seranto-fuzz-dir-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~RunFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

const std::filesystem::path& Folder() {
  static const RunFolder folder;
  return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) {
    return 0;
  }
  const std::filesystem::path file = Folder() / "ENTRY.DP1";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Kel_FILE_DIR dir;
  std::string folder = Folder().string();
  for (char& c : folder) {
    c = c == '/' ? '\\' : c;
  }
  dir.SetFolderText(folder.c_str());
  dir.SetExtension("DP1");
  // The found record's name: the file's, then the input's first bytes as a name of its own.
  WIN32_FIND_DATAA found{};
  std::strcpy(found.cFileName, "ENTRY.DP1");
  found.nFileSizeHigh = size > 0 ? data[0] : 0;
  found.nFileSizeLow = static_cast<DWORD>(size);
  Kel_ELO_DIR list;
  Require(list.AddEntry(found, dir));
  std::memset(found.cFileName, 0, sizeof found.cFileName);
  if (size > 0) {
    std::memcpy(found.cFileName, data, size < MAX_PATH - 1 ? size : MAX_PATH - 1);
  }
  Require(list.AddEntry(found, dir));
  auto* entry = dynamic_cast<Kel_ELE_DIR*>(list.Peek(1));
  Require(entry != nullptr);
  // At most the 80 bytes read, each TAB grown to 8 columns, and the '|' between the lines.
  Require(entry->Description().Length() <= 8 * 80 + 1);
  Require(entry->Size() == ((static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | size));
  list.SortByName(Kel_ELO_DIR::kDescending);
  list.Chosen().SetText("ENTRY");
  list.SelectByName();
  return 0;
}
