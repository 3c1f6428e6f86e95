// Menu files as the home-table reader takes them: any file reads without fault, every item
// and entry it registers names a page 1..127 and an item 0..127 (no identifier aliases
// another page's), and reading the same lines twice tells the same. The command-line name
// is taken from the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_ASC.h"
#include "fuzz/fuzz_input.h"
#include "shell/Kel_APP.h"
#include "shell/Kel_FRM.h"

namespace {

// Splits the input into at most 400 lines and parses them twice, each run with its own result and
// its own sink. The sink checks identifiers as the callbacks arrive and logs every callback, so
// comparing the two logs afterwards covers the order as well as the content. The raw bytes then go
// separately to the command-line name reader.
bool InRange(std::uint16_t id) {
  std::int16_t page = 0;
  std::int16_t item = 0;
  Kel_APP::DecodeCommandId(id, &page, &item);
  return page >= 1 && page <= 127 && item >= 0 && item <= 127;
}

class CheckingSink : public Kel_MENU_SINK {
 public:
  void OpenDropDown(const std::string& caption) override { Note('M', 0, caption); }
  void AddItem(UINT flags, std::uint16_t id, const std::string& caption) override {
    // A separator's id is exempt from the range check but still logged.
    if (flags != MF_SEPARATOR) {
      Require(InRange(id));
    }
    // Flags sit above the 16 id bits, so a change in either alters the number: flags 1 with id 258
    // logs 65794.
    Note('I', flags << 16 | id, caption);
  }
  void AddHelpEntry(std::uint16_t id, const std::string& reference, const std::string&) override {
    Require(InRange(id));
    Note('H', id, reference);
  }
  void AddCommandEntry(std::uint16_t id, std::int16_t page, std::int16_t item, std::int16_t,
                       const std::string& file) override {
    // The id must also be exactly what page and item encode to, so the two forms cannot disagree.
    Require(InRange(id) && Kel_APP::EncodeCommandId(page, item) == id);
    Note('C', id, file);
  }
  void Refused(int line) override {
    Require(line >= 10);
    Note('R', static_cast<unsigned>(line), {});
  }
  void Finish() override { Note('E', 0, {}); }
  std::string log;

 private:
  void Note(char what, unsigned number, const std::string& text) {
    log.push_back(what);
    log.append(std::to_string(number));
    log.push_back(':');
    log.append(text);
    log.push_back('\n');
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) {
    return 0;
  }
  std::vector<std::string> lines;
  std::int32_t pos = 0;
  Kel_BLC_STR line(256);
  // The count is tested first, so nothing is read after the 400th line.
  while (lines.size() < 400 &&
         Kel_BLC_ASC::ReadLineFrom(data, static_cast<std::int32_t>(size), pos, &line)) {
    lines.emplace_back(line.Text());
  }
  CheckingSink first;
  CheckingSink second;
  Kel_MENU_HOME home;
  Kel_MENU_HOME again;
  Kel_ParseMenuLines(lines, &home, &first);
  Kel_ParseMenuLines(lines, &again, &second);
  Require(first.log == second.log);
  // Titles are not in the log and need their own comparison.
  Require(home.homeTitle == again.homeTitle && home.homeTitle.size() <= 81);
  Require(home.subtitle.size() <= 81 && home.startFile.size() <= 81);

  const std::string text(reinterpret_cast<const char*>(data), size);
  // The callee sees a C string ending at the first 0 byte, while size() counts every byte.
  const std::string name = Kel_CommandLineMenuName(text.c_str());
  Require(name.size() <= text.size());
  return 0;
}
