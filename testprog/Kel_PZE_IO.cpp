// A row's record lines (type 1 row line, family lines, the table's end record) and its text
// lines (kind 1 row line, kind 2 text line, the older layout of format 71).
#include <charconv>
#include <cstring>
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

// The decimal text of v at `at` ('-' first when negative); the end. Most numbers of a row
// line are below 1000, and those are written without a division loop.
char* PutDecimal(char* at, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  if (v < 0) {
    *at++ = '-';
    u = 0u - u;
  }
  if (u < 10) {
    *at++ = static_cast<char>('0' + u);
    return at;
  }
  if (u < 100) {
    at[0] = static_cast<char>('0' + u / 10);
    at[1] = static_cast<char>('0' + u % 10);
    return at + 2;
  }
  if (u < 1000) {
    at[0] = static_cast<char>('0' + u / 100);
    at[1] = static_cast<char>('0' + u / 10 % 10);
    at[2] = static_cast<char>('0' + u % 10);
    return at + 3;
  }
  return std::to_chars(at, at + 10, u).ptr;
}

}  // namespace

void Kel_PZE::AppendFields(Kel_BLC* line, std::initializer_list<std::int32_t> numbers) const {
  // The numbers as one text: a row line is written for every row of every table saved.
  char text[16 * 12];
  char* at = text;
  for (const std::int32_t n : numbers) {
    at = PutDecimal(at, n);
    *at++ = ' ';
  }
  const auto digits = static_cast<std::int32_t>(at - text);
  const std::int32_t nameLength = m_name != nullptr ? m_name->Length() : 0;
  const std::int32_t textLength = m_text != nullptr ? m_text->Length() : 0;
  const std::int32_t total = digits + nameLength + 1 + textLength;
  // With the room for the whole line at hand it is copied in place, piece by piece.
  if (line->Data() != nullptr && line->Reserve(total)) {
    unsigned char* out = line->Data() + line->Pos();
    std::memcpy(out, text, static_cast<std::size_t>(digits));
    out += digits;
    if (nameLength > 0) {
      std::memcpy(out, m_name->Data(), static_cast<std::size_t>(nameLength));
      out += nameLength;
    }
    *out++ = ';';
    if (textLength > 0) {
      std::memcpy(out, m_text->Data(), static_cast<std::size_t>(textLength));
    }
    const std::int32_t end = line->Pos() + total;
    line->SetLen(end);
    line->SetPos(end);
    return;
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
  const std::int32_t from = line->Pos();
  const std::int32_t length = line->Length();
  if (p == nullptr || from >= length) {
    TakeBytes(m_name, nullptr, 0, kNameMax, true);
    TakeBytes(m_text, nullptr, 0, kTextMax, false);
    line->SetPosEnd();
    return;
  }
  // One pass finds the end of the name and checks it: it ends at the first ';', and a byte
  // that does not read back before that refuses it.
  const std::int32_t plain = Kel_BLC_ASC::PlainPrefix(p + from, length - from, ';');
  std::int32_t end = from + plain;
  if (end == length || p[end] == ';') {
    TakeCheckedBytes(m_name, p + from, plain, kNameMax);
  } else {
    const void* semicolon = std::memchr(p + end, ';', static_cast<std::size_t>(length - end));
    end = semicolon != nullptr
              ? static_cast<std::int32_t>(static_cast<const unsigned char*>(semicolon) - p)
              : length;
  }
  const std::int32_t text = end < length ? end + 1 : length;
  TakeBytes(m_text, p + text, length - text, kTextMax, false);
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
  const std::int16_t classId = ClassId();
  if (stream->Group() != classId) {
    return ST_NOT_HANDLED;
  }
  bool taken = false;
  std::int16_t result = ST_NOT_HANDLED;
  for (;;) {
    if (stream->Group() != classId) {
      return ST_NOT_HANDLED;
    }
    Kel_BLC* line = &stream->Line();
    if (stream->Type() == kRowLine) {
      if (taken) {
        return ST_REDRAW;  // the next row's line stays for the next row
      }
      // The row index (when the stream has not read it yet), then the eight fields: one
      // pass over the numbers.
      std::int32_t v[9];
      std::int32_t* f = v;
      if (stream->State() < PZ_INDEX) {
        line->ReadInts(v, 9);
        stream->SetIndex(v[0]);
        stream->SetState(PZ_INDEX);
        ++f;
      } else {
        line->ReadInts(v, 8);
      }
      m_flags = static_cast<std::uint8_t>(f[0]);
      SetKind(Short(f[1]));
      m_number = f[2];
      m_sortKey = f[3];
      m_accumulated = Short(f[4]);
      m_further = Short(f[5]);
      m_usage = Short(f[6]);
      m_group = Short(f[7]);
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
  std::int32_t v[4];
  line->ReadInts(v, 4);
  SetKind(Short(v[0]));
  m_accumulated = 0;
  m_number = v[1];
  m_usage = Short(v[2]);
  m_group = Short(v[3]);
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
  std::int32_t v[4];
  line->ReadInts(v, 4);
  SetKind(Short(v[0]));
  m_number = v[1];
  m_usage = Short(v[2]);
  m_group = Short(v[3]);
  ReadNameAndText(line);
  return true;
}
