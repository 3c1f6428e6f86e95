// Text-table files: any text merges without fault into a table that holds each key once, with
// the text of its first line, in the order of the lines; merging the same text again changes
// nothing. The first line of the input is also resolved as a form text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_KOPF.h"
#include "model/Kel_LDBO_TXT.h"
#include "fuzz/fuzz_input.h"

namespace {

std::string Folded(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return s;
}

// What the table must hold: the first line of each key, one by one.
std::vector<std::pair<std::string, std::string>> Expected(Kel_BLC_ASC& text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::unordered_set<std::string> seen;
  text.SetPos(0);
  Kel_KOPF header;
  text.ReadHeaderBlock(&header);
  Kel_BLC_STR line;
  while (text.Pos() < text.Length()) {
    if (!text.ReadLine(&line) && line.Length() == 0) {
      break;
    }
    Kel_LDBE_TXT entry;
    entry.ParseLine(&line);
    const std::string name = Bytes(&entry.Name());
    if (!name.empty() && seen.insert(Folded(name)).second) {
      out.emplace_back(name, Bytes(&entry.Text()));
    }
  }
  return out;
}

bool Holds(Kel_LDBO_TXT& table, const std::vector<std::pair<std::string, std::string>>& want) {
  if (table.Count() != static_cast<std::int32_t>(want.size())) {
    return false;
  }
  for (std::int32_t i = 0; i < table.Count(); ++i) {
    auto* e = dynamic_cast<Kel_LDBE*>(table.At(i));
    const auto& w = want[static_cast<std::size_t>(i)];
    if (e == nullptr || Bytes(&e->Name()) != w.first || Bytes(&e->Text()) != w.second) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) {
    return 0;
  }
  Kel_BLC_ASC text;
  FillBlock(text, data, size, false);
  const auto want = Expected(text);
  Kel_LDBO_TXT table;
  table.ReadFileText(&text, true);
  Require(Holds(table, want));
  table.ReadFileText(&text, true);
  Require(Holds(table, want));

  text.SetPos(0);
  Kel_BLC_STR first;
  text.ReadLine(&first);
  table.ResolveText(&first);
  return 0;
}
