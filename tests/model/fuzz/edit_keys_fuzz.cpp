// Key sequences into the edit loops and choose dialogs of a list database, through the
// scripted windows layer. Byte 0 gives the rows to start with, byte 1 the current row, byte 2
// the loop, byte 3 the pages that cannot be built; every further byte is one code. Whatever
// the codes, the list keeps its limit, no two rows share a number, at most one row carries
// the selected flag, and it saves and reads back whole.
#include <cstddef>
#include <cstdint>

#include "base/Kel_BLC_ASC.h"
#include "fuzz/fuzz_input.h"
#include "model/Kel_LDBO.h"
#include "model/list_ui_fake.h"

namespace {

void Check(bool property) {
  if (!property) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 4096) {
    return 0;
  }
  FakeListUI ui;
  Kel_LDBO list;
  for (int i = 0; i < data[0] % 12; ++i) {
    list.AppendNew();
  }
  list.Select(data[1] % 12);
  const std::int16_t pages[] = {10, 50, 300, 30};
  for (int bit = 0; bit < 4; ++bit) {
    if ((data[3] >> bit) & 1) {
      ui.missingPages.insert(pages[bit]);
    }
  }
  ui.labelled = {2, 4, 5, 6, 7, 8};
  ui.selectField = data[3] >> 6;
  for (size_t i = 4; i < size; ++i) {
    ui.Script({static_cast<std::int16_t>(data[i])});
  }
  std::int32_t number = data[1];
  Kel_BOX field;
  switch (data[2] % 5) {
    case 0:
      list.EditDefault(1);
      break;
    case 1:
      list.EditDefault(2);
      break;
    case 2:
      list.EditInFrameWith(0, 1, 0);
      break;
    case 3:
      list.EditInFrameWith(0, 2, 0);
      break;
    default:
      list.ChooseInSubWindow(number, &field, nullptr);
      Check(number == 0 || list.PeekNumber(number) != nullptr);
      break;
  }
  Check(list.Count() <= Kel_ELO::kMaxRows);
  Check(list.CountDuplicateNumbers() == 0);
  Check(list.CountWithFlag(4) <= 1);
  Kel_BLC_ASC text;
  Check(list.BuildFileText(&text));
  Kel_BLC_ASC in;
  FillBlock(in, text.Data(), static_cast<size_t>(text.Length()), false);
  Kel_LDBO back;
  back.ReadFileText(&in, false);
  Check(back.Count() == list.Count());
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    Check(back.Peek(i)->GetNumber() == list.Peek(i)->GetNumber());
  }
  return 0;
}
