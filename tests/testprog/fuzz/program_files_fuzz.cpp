// Any bytes offered to every program-file reader: the record-line, selective and text-line
// forms and the older per-table files. A load that fails leaves the program as it was; a load
// that succeeds writes a file that loads again, and from the second pass on the written bytes
// do not change. A program whose lines are too long to read back whole is not written.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Kel_BLC_PZ.h"
#include "fuzz/fuzz_input.h"
#include "testprog/Kel_DPP.h"

namespace {

enum class Form { kRecord, kSelective, kText };

// Empty when the writer refuses.
std::string Written(Kel_DPP& set, Form form) {
  Kel_BLC_PZ out;
  bool ok = false;
  switch (form) {
    case Form::kRecord:
      ok = set.WriteRecordBlock(&out);
      break;
    case Form::kSelective:
      ok = set.WriteSelectiveBlock(&out, 0xFFFF);
      break;
    case Form::kText:
      ok = set.WriteTextBlock(&out);
      break;
  }
  return ok ? Bytes(&out) : std::string();
}

bool ReadForm(Kel_DPP& set, Form form, const std::uint8_t* data, std::size_t size) {
  Kel_BLC_PZ in;
  FillBlock(in, data, size);
  switch (form) {
    case Form::kRecord:
      return set.ReadRecordBlock(&in);
    case Form::kSelective:
      return set.ReadSelectiveBlock(&in);
    case Form::kText:
      return set.ReadTextBlock(&in);
  }
  return false;
}

bool ReadForm(Kel_DPP& set, Form form, const std::string& bytes) {
  return ReadForm(set, form, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A small program every failed load must leave whole.
constexpr const char* kBefore =
    "H0\r\nH1\r\nH2\r\nH3\r\nH4\r\nH5\r\nH6\r\nH7\r\n01 01 KEPT\r\n"
    "520 1 0 1 5 1 1 0 0 1 500 START;\r\n520 255 0 1;EOTAB\r\n255 1 11.05 0 0 EOF\r\n";

void Check(Form form, const std::uint8_t* data, std::size_t size) {
  Kel_DPP set;
  if (!ReadForm(set, Form::kRecord, kBefore)) {
    std::abort();
  }
  const std::string before = Written(set, Form::kRecord);
  if (!ReadForm(set, form, data, size)) {
    if (Written(set, Form::kRecord) != before) {
      std::abort();
    }
    return;
  }
  const std::string first = Written(set, form);
  if (first.empty()) {
    return;
  }
  Kel_DPP again;
  if (!ReadForm(again, form, first)) {
    std::abort();
  }
  const std::string second = Written(again, form);
  Kel_DPP third;
  if (second.empty() || !ReadForm(third, form, second) || Written(third, form) != second) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) {
    return 0;
  }
  Check(Form::kRecord, data, size);
  Check(Form::kSelective, data, size);
  Check(Form::kText, data, size);
  // The older files hold no end mark: any bytes are taken as far as they go.
  Kel_DPP older;
  void (Kel_DPP::*imports[])(Kel_BLC_ASC*) = {&Kel_DPP::ImportGeneral, &Kel_DPP::ImportSteps,
                                              &Kel_DPP::ImportPositions, &Kel_DPP::ImportEvaluation,
                                              &Kel_DPP::ImportDpa};
  for (auto import : imports) {
    Kel_BLC_ASC text;
    FillBlock(text, data, size);
    (older.*import)(&text);
  }
  older.ResolveAll();
  return 0;
}
