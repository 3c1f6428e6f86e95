// Caption line: defaults and the text form.
#include "model/Kel_BIG.h"

#include <initializer_list>

#include "model/Kel_Append.h"
#include "model/Kel_Saturate.h"

namespace {

constexpr const char* kNoCaption = " --- ";

std::int16_t ReadShort(Kel_BLC* block) {
  return SaturateTo<std::int16_t>(static_cast<std::int64_t>(block->ReadInt()));
}

}  // namespace

Kel_BIG::Kel_BIG() {
  Reset();
  frameHeight = 4;
  text.SetText(kNoCaption);
}

Kel_BIG::~Kel_BIG() = default;

void Kel_BIG::Reset() {
  background = 7;
  textColor = 1;
  font = 4;
  frameHeight = 3;
  width = kWidth;
  text.Alloc(kWidth);
  text.SetText(kNoCaption);
}

void Kel_BIG::WriteText(Kel_BLC* block) const {
  if (block == nullptr)
    return;
  for (std::int16_t v : {width, frameHeight, font, textColor, background}) {
    block->AppendInt(v, 1, ' ');
  }
  AppendWhole(block, &text);
}

void Kel_BIG::ReadText(Kel_BLC* block) {
  if (block == nullptr)
    return;
  width = ReadShort(block);
  frameHeight = ReadShort(block);
  font = ReadShort(block);
  textColor = ReadShort(block);
  background = ReadShort(block);
  block->Skip(1);
  block->ReadRest(&text);
}

void Kel_BIG::ShownText(Kel_BLC* out) const {
  if (out == nullptr)
    return;
  out->Assign(&text);
  out->Truncate(width > 0 ? width : 0);
}
