// A row's record lines (type 1 row line, family lines, the table's end record) and its text
// lines (kind 1 row line, kind 2 text line, the older layout of format 71).
#include <charconv>
#include <cstdint>
#include <initializer_list>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_PZ.h"
#include "base/Kel_Codes.h"
#include "testprog/Kel_PZE.h"

namespace {

constexpr std::int16_t kRowLine = 1;
constexpr std::int16_t kEndRecord = 255;
constexpr std::int16_t kOlderLayout = 71;

std::int16_t Short(std::int32_t v) {
  return static_cast<std::int16_t>(v);
}

}  // namespace

void Kel_PZE::AppendFields(Kel_BLC* line, std::initializer_list<std::int32_t> numbers) const {
  // The numbers as one text: a row line is written for every row of every table saved.
  char text[16 * 12];
  char* at = text;
  for (const std::int32_t n : numbers) {
    at = std::to_chars(at, text + sizeof text - 2, n).ptr;
    *at++ = ' ';
  }
  *at = 0;
  line->AppendText(text);
  AppendName(line);
  line->PutChar(';');
  AppendText(line);
}

void Kel_PZE::ReadNameAndText(Kel_BLC* line) {
  line->Skip(1);
  const unsigned char* p = line->Data();
  std::int32_t from = line->Pos();
  std::int32_t end = from;
  while (end < line->Length() && p[end] != ';') {
    ++end;
  }
  TakeBytes(m_name, p != nullptr ? p + from : nullptr, end - from, kNameMax, true);
  line->SetPos(end);
  line->Skip(1);
  from = line->Pos();
  TakeBytes(m_text, p != nullptr ? p + from : nullptr, line->Length() - from, kTextMax, false);
  line->SetPosEnd();
}

bool Kel_PZE::StartLine(Kel_BLC_STR& line) {
  // A line string that already has the room is used again.
  if (line.Capacity() > kLineRoom) {
    line.Clear();
    return true;
  }
  return line.Alloc(kLineRoom);
}

std::int16_t Kel_PZE::ReadRecord(Kel_BLC_PZ* stream) {
  if (stream == nullptr) {
    return ST_BAD_ARG;
  }
  if (stream->State() < PZ_HEAD && !stream->EnsureRecord()) {
    return ST_STOP;
  }
  if (stream->Group() != ClassId()) {
    return ST_NOT_HANDLED;
  }
  bool taken = false;
  std::int16_t result = ST_NOT_HANDLED;
  for (;;) {
    if (stream->Group() != ClassId()) {
      return ST_NOT_HANDLED;
    }
    Kel_BLC* line = &stream->Line();
    if (stream->Type() == kRowLine) {
      if (taken) {
        return ST_REDRAW;  // the next row's line stays for the next row
      }
      if (stream->State() < PZ_INDEX) {
        stream->SetIndex(line->ReadInt());
        stream->SetState(PZ_INDEX);
      }
      m_flags = static_cast<std::uint8_t>(line->ReadInt());
      SetKind(Short(line->ReadInt()));
      m_number = line->ReadInt();
      m_sortKey = line->ReadInt();
      m_accumulated = Short(line->ReadInt());
      m_further = Short(line->ReadInt());
      m_usage = Short(line->ReadInt());
      m_group = Short(line->ReadInt());
      ReadNameAndText(line);
      result = ST_OK;
      taken = true;
    } else if (stream->Type() == kEndRecord) {
      const bool more = stream->ReadRecord();
      if (taken) {
        return ST_REDRAW;
      }
      return more ? ST_FOUND : ST_STOP;
    } else {
      result = ReadExtraRecord(stream);
    }
    if (result == ST_END) {
      stream->ReadRecord();
      return ST_OK;
    }
    if (result != ST_OK && result != ST_NOT_MINE) {
      return result;
    }
    if (!stream->ReadRecord()) {
      return ST_STOP;
    }
  }
}

std::int16_t Kel_PZE::ReadExtraRecord(Kel_BLC_PZ*) {
  return ST_NOT_MINE;
}

bool Kel_PZE::WriteRecords(Kel_BLC_PZ* stream) {
  if (stream == nullptr || !FieldsFitLine()) {
    return false;
  }
  Kel_BLC_STR& line = stream->Line();
  if (!StartLine(line)) {
    return false;
  }
  AppendFields(&line, {ClassId(), kRowLine, stream->Index(), m_flags, m_kind, m_number, m_sortKey,
                       m_accumulated, m_further, m_usage, m_group});
  return stream->WriteLine();
}

bool Kel_PZE::WriteTextLines(Kel_BLC_ASC* block, std::int32_t index, std::int16_t firstId,
                             bool strict) {
  if (!IsInUse(strict)) {
    return true;
  }
  if (block == nullptr || !FieldsFitLine()) {
    return false;
  }
  Kel_BLC_STR line;
  if (!line.Alloc(kLineRoom)) {
    return false;
  }
  AppendFields(&line, {firstId + 1, index, m_kind, m_number, m_usage, m_group});
  return block->AppendLine(&line);
}

void Kel_PZE::ReadTextLine(std::int16_t kind, std::int32_t index, std::int16_t format,
                           Kel_BLC* line) {
  if (line == nullptr) {
    return;
  }
  if (kind == 2) {
    Kel_BLC_STR rest;
    line->ReadRest(&rest);
    SetText(&rest);
    return;
  }
  if (kind != 1) {
    return;
  }
  m_flags = kFlagNew;
  m_sortKey = index;
  if (format == kOlderLayout) {
    const std::int16_t value = Short(line->ReadInt());
    if (m_group == 0) {
      m_group = value;
    }
    if (m_usage == 0) {
      m_usage = value;
    }
    m_number = index;
    line->Skip(1);
    Kel_BLC_STR rest;
    line->ReadRest(&rest);
    SetName(&rest);
    return;
  }
  SetKind(Short(line->ReadInt()));
  m_accumulated = 0;
  m_number = line->ReadInt();
  m_usage = Short(line->ReadInt());
  m_group = Short(line->ReadInt());
  ReadNameAndText(line);
}

bool Kel_PZE::ReadFromStream(Kel_BLC_PZ* stream) {
  // The line's first two numbers are the stream's record id and line type.
  if (stream == nullptr || !stream->EnsureRecord() || stream->Group() != 1) {
    return false;
  }
  Kel_BLC* line = &stream->Line();
  m_flags = kFlagNew;
  m_sortKey = stream->Type();
  SetKind(Short(line->ReadInt()));
  m_number = line->ReadInt();
  m_usage = Short(line->ReadInt());
  m_group = Short(line->ReadInt());
  ReadNameAndText(line);
  return true;
}
