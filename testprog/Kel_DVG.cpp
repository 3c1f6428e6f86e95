// General record lines: 01 01 to 01 06, 01 17 and 01 09 per note line, in this order.
#include "testprog/Kel_DVG.h"

#include "base/Kel_CFG.h"
#include "base/Kel_LISTING.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"
#include "testprog/Kel_FORM_PAGE.h"
#include "testprog/Kel_GroupLines.h"

namespace gl = group_lines;

namespace {

// For example sub 1 with "Pump" gives "01 01 Pump". The line is built in a local string and
// reaches the block only through Finish, so a step that fails leaves the block as it was.
bool WriteText(Kel_BLC_ASC* block, std::int16_t sub, const Kel_BLC* text) {
  Kel_BLC_STR line;
  return gl::Start(&line, sub) && gl::AppendWhole(&line, text) && gl::Finish(block, &line);
}

// The blank that AppendInt puts after the number is the one ParseLine skips before it takes the
// text. Number 12 with "Pump" under sub 3 becomes "01 03 12 Pump".
bool WriteNumbered(Kel_BLC_ASC* block, std::int16_t sub, std::int32_t number, const Kel_BLC* text) {
  Kel_BLC_STR line;
  return gl::Start(&line, sub) && line.AppendInt(number, 0, ' ') && gl::AppendWhole(&line, text) &&
         gl::Finish(block, &line);
}

// The tag stands behind the eight numbers, and ReadWords stops before it, so it has no effect on
// reading.
bool WriteWords(Kel_BLC_ASC* block, std::int16_t sub, const std::int16_t* words, const char* tag) {
  Kel_BLC_STR line;
  if (!gl::Start(&line, sub)) {
    return false;
  }
  for (int i = 0; i < Kel_DVG::kWords; ++i) {
    line.AppendInt(words[i], 0, ' ');
  }
  return line.AppendText(tag) && gl::Finish(block, &line);
}

void ReadWords(Kel_BLC* line, std::int16_t* words) {
  for (int i = 0; i < Kel_DVG::kWords; ++i) {
    words[i] = static_cast<std::int16_t>(line->ReadInt());
  }
}

}  // namespace

Kel_DVG::Kel_DVG() {
  // The in-class initialisers have already set the note pointers to null, so the deletes in Clear
  // find nothing to delete here.
  Clear();
}

Kel_DVG::~Kel_DVG() {
  for (Kel_BLC_STR*& note : m_notes) {
    delete note;
    note = nullptr;
  }
}

void Kel_DVG::Clear() {
  // Alloc empties each text and sets its room anew; TakeRest may have left one with a room of 1.
  for (Kel_BLC_STR* text : {&text1, &text2, &text3, &text4}) {
    text->Alloc(kTextRoom);
  }
  number1 = 0;
  number2 = 0;
  serial.ResetAll();
  for (int i = 0; i < kWords; ++i) {
    flags[i] = 0;
    modes[i] = 0;
  }
  // Pointers got earlier from Note, also those held by bound boxes, end here, so a form must be
  // unbound before the record is cleared.
  for (Kel_BLC_STR*& note : m_notes) {
    delete note;
    note = nullptr;
  }
}

// Notes are made on first demand and belong to the record until Clear or the destructor deletes
// them. NoteOrNull leaves a missing note missing.
Kel_BLC_STR* Kel_DVG::Note(int i) {
  if (i < 0 || i >= kNotes) {
    return nullptr;
  }
  if (m_notes[i] == nullptr) {
    m_notes[i] = new Kel_BLC_STR(kTextRoom);
  }
  return m_notes[i];
}

const Kel_BLC_STR* Kel_DVG::NoteOrNull(int i) const {
  return (i >= 0 && i < kNotes) ? m_notes[i] : nullptr;
}

// Empty texts 1 and 2 leave out their lines, while subs 3 and 4 are written even with an empty
// text because they carry a number too. Lines appended before a failure stay in the block.
bool Kel_DVG::WriteRecords(Kel_BLC_ASC* block) const {
  if (block == nullptr) {
    return false;
  }
  if (text1.Length() > 0 && !WriteText(block, 1, &text1)) {
    return false;
  }
  if (text2.Length() > 0 && !WriteText(block, 2, &text2)) {
    return false;
  }
  if (!WriteNumbered(block, 3, number1, &text3) || !WriteNumbered(block, 4, number2, &text4) ||
      !WriteWords(block, 5, flags, "DVGFlag C") || !WriteWords(block, 6, modes, "DVGmod C")) {
    return false;
  }
  Kel_BLC_STR line;
  if (!gl::Start(&line, 17) || !serial.Serialize(&line) || !gl::Finish(block, &line)) {
    return false;
  }
  // The index goes into the line, so gaps survive: with only notes 0 and 3 filled the lines start
  // "01 09 0 " and "01 09 3 ".
  for (int i = 0; i < kNotes; ++i) {
    if (m_notes[i] != nullptr && m_notes[i]->Length() > 0 &&
        !WriteNumbered(block, 9, i, m_notes[i])) {
      return false;
    }
  }
  return true;
}

// Changes just the fields the line names, so a caller that wants nothing left from an earlier
// record clears first. The group and sub passed in count only when the head has been read already;
// at position 0 ReadHead takes both from the line.
bool Kel_DVG::ParseLine(Kel_BLC* line, std::int16_t group, std::int16_t sub) {
  if (line == nullptr) {
    return false;
  }
  gl::ReadHead(line, &group, &sub);
  if (group != gl::kGroup) {
    return false;
  }
  switch (sub) {
    case 1:
      return gl::TakeRest(line, &text1);
    case 2:
      return gl::TakeRest(line, &text2);
    case 3:
      number1 = line->ReadInt();
      line->Skip(1);
      return gl::TakeRest(line, &text3);
    case 4:
      number2 = line->ReadInt();
      line->Skip(1);
      return gl::TakeRest(line, &text4);
    case 5:
      ReadWords(line, flags);
      return true;
    case 6:
      ReadWords(line, modes);
      return true;
    case 9: {
      const std::int32_t i = line->ReadInt();
      line->Skip(1);
      Kel_BLC_STR* note = Note(i);
      // An index outside the note lines is passed over; the line still counts as taken.
      return note == nullptr || gl::TakeRest(line, note);
    }
    case 17:
      serial.Parse(line);
      return true;
    // The refusal makes ReadRecord answer ST_DONE without reading on, so the line stays current in
    // the stream for the text record.
    case 8:
    case 10:
      return false;
    // Other subs are taken and dropped, so they do not stop the reading of the lines behind them.
    default:
      return true;
  }
}

std::int16_t Kel_DVG::ReadRecord(Kel_BLC_PZ* stream) {
  return gl::ReadRecord(stream, kMaskBit,
                        [this](Kel_BLC* line, std::int16_t group, std::int16_t sub) {
                          return ParseLine(line, group, sub);
                        });
}

bool Kel_DVG::BindBox(Kel_BOX0* box, std::int16_t base) {
  if (box == nullptr) {
    return false;
  }
  const std::int32_t id = box->GetFieldId() - base;
  switch (id) {
    case 1:
      return box->BindString(&text1);
    case 2:
      return box->BindString(&text2);
    case 3:
      return box->BindString(&text3);
    case 4:
      return box->BindLong(&number1);
    case 5:
      return box->BindString(&text4);
    case 6:
      return box->BindLong(&number2);
    default:
      break;
  }
  // Eight ids stand for each word array: field 12 is flags[2] and field 27 is modes[7].
  if (id >= 10 && id <= 17) {
    return box->BindShort(&flags[id - 10]);
  }
  if (id >= 20 && id <= 27) {
    return box->BindShort(&modes[id - 20]);
  }
  if (id >= 30 && id <= 37) {
    // Note makes a missing string, because the box needs one to point at; if it stays empty,
    // WriteRecords leaves it out.
    return box->BindString(Note(id - 30));
  }
  if (id >= 50 && id <= 69) {
    return serial.MapFormField(box, static_cast<std::int16_t>(id - 50));
  }
  return false;
}

std::int32_t Kel_DVG::BindForm(Kel_MSK* form) {
  return Kel_BindBoxes(form, [this](Kel_BOX0* box) { return BindBox(box, 0); });
}

std::int16_t Kel_DVG::Edit(std::int16_t page) {
  // The page is clamped, so 3 opens form 160 and 12 opens form 460, the same as page 9.
  const std::int16_t n = page < 0 ? 0 : page > 9 ? 9 : page;
  Kel_FORM_PAGE* formPage = Kel_GetFormPage();
  Kel_MSK* form = formPage != nullptr ? formPage->Show(kFormFile, n * 50 + 10) : nullptr;
  if (form == nullptr) {
    return 0;
  }
  BindForm(form);
  const std::int16_t code = formPage->Run();
  // The boxes point into this record, so they are released before the page ends. No earlier values
  // are put back, whatever the code, as Edit keeps no copy of them.
  form->UnbindAll();
  formPage->End();
  return code;
}

bool Kel_DVG::FormatCaption(Kel_BLC* text) const {
  if (text == nullptr || !g_Cfg.GetReportText("Message.TXT", 27, text)) {
    return false;
  }
  // The position goes back to 0 before each replacement, so both marks are looked for from the
  // start. Mark #2 takes text 3, not text 2.
  text->SetPos(0);
  text->ReplaceTextC("#1", &text1);
  text->SetPos(0);
  text->ReplaceTextC("#2", &text3);
  return true;
}

namespace {

constexpr const char* kMessageFile = "Message.TXT";
constexpr std::int16_t kLabelColumn = 17;
constexpr std::int16_t kLabelColour = 7;
constexpr std::int16_t kValueColour = 1;
constexpr std::int16_t kNotesColour = 11;

// Line n of the report texts up to its first ';'.
void ReportLabel(std::int16_t n, Kel_BLC_STR* label) {
  label->Clear();
  g_Cfg.GetReportText(kMessageFile, n, label);
  label->SetPos(0);
  if (label->FindChar(';')) {
    label->Truncate(label->Pos());
  }
  label->Terminate();
}

// A note worth printing: more than a stray character.
bool Printable(const Kel_BLC_STR* note) {
  return note != nullptr && note->Length() > 1;
}

}  // namespace

void Kel_DVG::PrintHeader() const {
  Kel_LISTING* out = g_Listing;
  if (out == nullptr) {
    return;
  }
  struct Line {
    std::int16_t label;
    const Kel_BLC_STR* value;
  };
  for (const Line& l : {Line{31, &text3}, Line{32, &text1}, Line{41, &text2}}) {
    Kel_BLC_STR label(kTextRoom);
    ReportLabel(l.label, &label);
    out->AddLabel(label.Text(), kLabelColumn, kLabelColour);
    out->AddText(l.value->Text(), kLabelColumn + 1, kValueColour);
    out->NextListLine();
  }
}

void Kel_DVG::WriteNoteLines() const {
  if (g_Listing == nullptr) {
    return;
  }
  for (const Kel_BLC_STR* note : m_notes) {
    if (Printable(note)) {
      g_Listing->WriteLine(note);
    }
  }
}

void Kel_DVG::AddNoteCells() const {
  Kel_LISTING* out = g_Listing;
  if (out == nullptr) {
    return;
  }
  Kel_BLC_STR label(kTextRoom);
  ReportLabel(33, &label);
  out->AddLabel(label.Text(), kLabelColumn, kNotesColour);
  bool any = false;
  for (const Kel_BLC_STR* note : m_notes) {
    if (Printable(note)) {
      out->AddText(note->Text(), kLabelColumn + 1, 0);
      out->NextListLine();
      any = true;
    }
  }
  // Without a printable note nothing has ended the label's line yet; this keeps the next entry off
  // it.
  if (!any) {
    out->NextListLine();
  }
}
