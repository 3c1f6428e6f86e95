// File names: any text splits into drive, folder, name and extension without fault, and the
// full path built from the parts splits into the same parts again.
#include "base/Kel_FILE.h"

#include "fuzz/fuzz_input.h"

#include <string>

namespace {

struct Parts {
  char drive;
  std::string folder, name, ext;
  bool operator==(const Parts&) const = default;
};

Parts PartsOf(const Kel_FILE& file) {
  return {file.Drive(), std::string(BlockView(file.Folder())), std::string(BlockView(file.Name())),
          std::string(BlockView(file.Extension()))};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2 * kPathSize) {
    return 0;
  }
  // A name is a C text: it ends at its first 0 byte.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string name = text.substr(0, text.find('\0'));
  for (const std::int16_t flags : {std::int16_t{0}, FILE_FLAG_KEEP_EXT}) {
    Kel_FILE file;
    file.Init(FILE_MODE_NEVER, flags);
    file.SetPath(name.c_str());
    char path[kPathSize];
    const bool whole = file.FullPath(path, kPathSize);
    char folder[kPathSize];
    file.FolderPath(folder, kPathSize);
    file.WildcardPath(folder, kPathSize);
    if (!whole) {
      continue;
    }
    // The path built from the parts names the same file when split again. The split rules
    // read a point in the text's first two places by its place (".." is a folder), so a
    // path with one there is left out; and blanks are trimmed only from a name
    // without a point, so blanks before an empty extension go once, and from then on the
    // path stands.
    if (path[0] != '.' && (path[0] == '\0' || path[1] != '.')) {
      Kel_FILE again;
      again.Init(FILE_MODE_NEVER, 0);
      again.SetPath(path);
      char second[kPathSize];
      Require(again.FullPath(second, kPathSize));
      Kel_FILE third;
      third.Init(FILE_MODE_NEVER, 0);
      third.SetPath(second);
      Require(PartsOf(third) == PartsOf(again));
      const std::string_view own = BlockView(file.Name());
      const bool blankEdge = !own.empty() && (own.front() == ' ' || own.back() == ' ');
      Require(blankEdge || PartsOf(again) == PartsOf(file));
    }
    Kel_BLC_STR block(name.c_str());
    Kel_FILE named;
    named.SetNameAndExt(&block);
    Kel_BLC_STR out;
    named.PopFolder(&out);
  }
  return 0;
}
