// Typed input into the field editor: any run of keys, characters and clicks leaves the editor
// sound, a committed number stays inside its field's range, and a text the owner of the data
// refuses (here: one holding ';' or a control byte) never reaches the bound string.
#include <cstddef>
#include <cstdint>

#include "base/Kel_BLC.h"
#include "fuzz/fuzz_input.h"
#include "model/Kel_BOX.h"
#include "shell/Kel_WP_EDIT.h"

namespace {

bool Storable(const Kel_BLC* text) {
  for (std::int32_t i = 0; text && i < text->Length(); ++i) {
    const unsigned char c = text->Data()[i];
    if (c == ';' || c < 0x20) {
      return false;
    }
  }
  return true;
}

constexpr UINT kKeys[] = {VK_LEFT,   VK_RIGHT,  VK_HOME, VK_END,    VK_BACK,
                          VK_DELETE, VK_INSERT, VK_TAB,  VK_RETURN, VK_F2};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) {
    return 0;
  }
  Kel_WP_EDIT::SetTextCheck([](std::int16_t, const Kel_BLC* text) { return Storable(text); });
  const bool number = data[0] & 1;
  const auto width = static_cast<std::int16_t>(1 + data[1] % 40);
  Kel_BOX box;
  Kel_MASKE& f = box.Format();
  f.typeWord =
      number ? Kel_BOX0::kShowInt : ((data[0] & 2) ? Kel_BOX0::kShowHidden : Kel_BOX0::kShowText);
  f.fieldId = 17;
  f.column = 3;
  f.row = 2;
  f.valueWidth = width;
  f.min = number ? 5 : 0;
  f.max = number ? 500 : 0;
  box.SetEditable(true);
  std::int16_t value = 42;
  Kel_BLC_STR text("start");
  if (number) {
    box.BindShort(&value);
  } else {
    box.BindString(&text);
  }
  Kel_WP_EDIT editor;
  editor.Bind(&box, nullptr);
  for (size_t i = 2; i + 1 < size; i += 2) {
    const uint8_t arg = data[i + 1];
    switch (data[i] % 6) {
      case 0:
        editor.HandleMessage(nullptr, WM_CHAR, arg, 0);
        break;
      case 1:
        editor.HandleMessage(nullptr, WM_KEYDOWN, kKeys[arg % (sizeof kKeys / sizeof kKeys[0])], 0);
        break;
      case 2:
        editor.Commit();
        if (number) {
          Require(value >= 5 && value <= 500);
        } else {
          Require(Storable(&text));
        }
        break;
      case 3:
        editor.ToggleInsert();
        break;
      case 4:
        editor.SetCursor(static_cast<int>(arg) - 128);
        break;
      default:
        editor.LoadField();
        Require(editor.Cursor() >= 1);
        break;
    }
  }
  Kel_WP_EDIT::SetTextCheck(nullptr);
  return 0;
}
