// Group-1 record lines: two-digit group and type, a blank, then the record's fields.
#include "testprog/Kel_GroupLines.h"

namespace group_lines {

bool Start(Kel_BLC_STR* line, std::int16_t sub) {
  if (line == nullptr || !line->Alloc(kLineRoom)) {
    return false;
  }
  line->AppendIntPad(kGroup, 2, ' ', '0');
  line->AppendIntPad(sub, 2, ' ', '0');
  return true;
}

bool AppendWhole(Kel_BLC_STR* line, const Kel_BLC* text) {
  if (line == nullptr) {
    return false;
  }
  // An empty text counts as written, so a numbered record keeps its line even when only the number
  // has content.
  if (text == nullptr || text->Length() <= 0) {
    return true;
  }
  return line->Reserve(text->Length()) && line->Append(text);
}

bool Finish(Kel_BLC_ASC* block, const Kel_BLC_STR* line) {
  return block != nullptr && line != nullptr && line->Length() <= kLineRoom &&
         block->AppendLine(line);
}

void ReadHead(Kel_BLC* line, std::int16_t* group, std::int16_t* sub) {
  // Any other position means the head was read before; group and sub then keep the caller's
  // values.
  if (line == nullptr || line->Pos() != 0) {
    return;
  }
  *group = static_cast<std::int16_t>(line->ReadInt());
  *sub = static_cast<std::int16_t>(line->ReadInt());
  line->Skip(1);
}

bool TakeRest(Kel_BLC* line, Kel_BLC* target) {
  if (line == nullptr || target == nullptr) {
    return false;
  }
  // The target is emptied rather than left alone, so an old text does not outlive an empty field.
  if (line->Remaining() <= 0) {
    return target->Alloc(1);
  }
  return line->ReadRest(target);
}

}  // namespace group_lines
