/*
 * Turns the current run-log record into labelled rows and runs the page that shows them. The
 * record number in the log's set is the shared state: Step changes it, ReadIfMoved fetches the
 * record it names, and the repaint leads through Kel_BEX_DUR::Draw to Kel_DUR_DumpRecord, which
 * draws what Kel_DUR_DumpLines returns. Kel_RunRunLogPage sets this up on a log the caller passes
 * in and stays until a code other than Enter arrives.
 */
#include "results/Kel_WP_DUR.h"

#include <cstdio>

#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_WP_MODU.h"

namespace {

// Low byte first: the bytes 0x34, 0x12 give 0x1234, which is 4660. The byte at `at + 1` is read
// too, so it must still lie within the record.
std::uint16_t Word(const BYTE* r, int at) {
  return static_cast<std::uint16_t>(r[at] | (r[at + 1] << 8));
}

Kel_DUR_LINE Title(const char* label) {
  return {label, "", 0, false};
}

Kel_DUR_LINE Empty() {
  return {"", "", 0, false};
}

Kel_DUR_LINE Value(const char* label, std::uint32_t value) {
  return {label, std::to_string(value), 0, true};
}

// The label is empty but hasValue is set, so the drawing loop keeps this row although it skips
// empty ones.
Kel_DUR_LINE Stamp(const Kel_DURset& set) {
  SYSTEMTIME time{};
  set.StampToTime(&time);
  Kel_BLC_STR text(64);
  text.AppendDateTime(&time);
  return {"", text.Text() != nullptr ? text.Text() : "", 20, true};
}

}  // namespace

// A row's place in the list is its distance from the box's first row, so Empty() leaves a gap on
// the page and must not be dropped. The bytes of a record mean different things for different
// kinds: the word at 6 is a finding for kind 1 and a version for kind 3.
std::vector<Kel_DUR_LINE> Kel_DUR_DumpLines(Kel_DUR& log) {
  const Kel_DURset& set = log.Set();
  const BYTE* r = set.record;
  const Kel_BlockDat& block = log.Block();
  const std::uint32_t stamp = block.stamp;
  switch (set.Kind()) {
    case 1:
      return {Title("Startzeile/Ergebnisse "),
              Value("Gesamt Status", r[1]),
              Value("SerNo oder TestNo", Word(r, 2)),
              Empty(),
              Value("Gesamt Befund ID", Word(r, 6)),
              Value("Zeit Marke", stamp),
              Stamp(set)};
    case 2:
      return {Title("Folgezeile/Ergebnisse "), Value("Stand der Messung", r[1]),
              Value("Messung Nr.", Word(r, 2))};
    case 3:
      return {Title("Startzeile/Strukturdaten "),
              Value("Record Laenge", r[1]),
              Value("Records pro TestBlock", Word(r, 2)),
              Empty(),
              Value("Version", Word(r, 6)),
              Value("Zeit Marke", stamp),
              Stamp(set)};
    case 4:
      return {Title("Folgezeile/Strukturdaten "), Empty(),
              Value("Messung Nr.", Word(r, 2)),   Value("ID PROG", Word(r, 4)),
              Value("ID POS", Word(r, 6)),        Value("ID DHW", Word(r, 8))};
    case 5:
    // Both session kinds share one layout; just the title and the label of the word at 2 differ.
    case 7:
      return {Title(set.Kind() == 5 ? "Startzeile/Session " : "Endzeile/Session "),
              Value("Anzahl Folgezeilen", r[1]),
              Value(set.Kind() == 5 ? "TestNo" : "next TestNo", Word(r, 2)),
              Empty(),
              Value("Session No", Word(r, 6)),
              Value("Zeit Marke", stamp),
              Stamp(set)};
    case 6: {
      std::string name;
      // The name takes bytes 2 to 11, so at most ten characters. It stops at the first zero byte,
      // and a full-length name needs no terminator.
      for (int i = 2; i < 12 && r[i] != 0; ++i) {
        name.push_back(static_cast<char>(r[i]));
      }
      return {Title("Folgezeile/Session "),
              Value("Zeile nr", r[1]),
              Empty(),
              {"Name ", name, 20, true}};
    }
    case 8:
      return {Title("Startzeile/Produktkennzeichnung "), Value("Anzahl Folgezeilen", r[1]), Empty(),
              Value("SerNo", static_cast<std::uint16_t>(block.goodPart & 0xFFFF)),
              Value("FehlerNo", static_cast<std::uint16_t>(block.failedPart & 0xFFFF))};
    case 9:
      return {Title("Folgezeile/Produktkennzeichnung ")};
    default:
      return {};
  }
}

// Draws through a temporary box for each row, so the caller's box keeps its own row, label and
// binding.
void Kel_DUR_DumpRecord(Kel_DUR& log, Kel_BOX* box, std::int16_t row, Kel_DC* dc, bool focus) {
  if (box == nullptr || dc == nullptr) {
    return;
  }
  const std::vector<Kel_DUR_LINE> lines = Kel_DUR_DumpLines(log);
  const std::int16_t first = box->GetRow();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Kel_DUR_LINE& line = lines[i];
    if (line.label.empty() && !line.hasValue) {
      // The index still advances, so later rows keep their place: with the box at row 5, a gap at
      // index 3 leaves row 8 blank and index 4 is drawn on row 9.
      continue;
    }
    Kel_BOX temp;
    temp.CopyFrom(box);
    // The copy starts unbound, so a title row cannot show a value bound to the original box.
    temp.Unbind();
    temp.SetRow(static_cast<std::int16_t>(first + static_cast<std::int16_t>(i)));
    temp.SetLabelText(line.label.c_str());
    if (line.width > 0) {
      temp.Format().valueWidth = line.width;
    }
    Kel_BLC_STR value(64);
    value.SetText(line.value.c_str());
    if (line.hasValue) {
      temp.BindString(&value);
    } else {
      temp.Format().valueWidth = 0;
    }
    // The qualified call runs the base drawing directly, without virtual dispatch. Only the first
    // row can carry the focus.
    temp.Kel_BOX0::Draw(row, dc, focus && i == 0);
    // `value` was declared after `temp` and is destroyed before it, so the binding has to go while
    // the text still exists.
    temp.Unbind();
  }
}

// ---- the pane

Kel_WP_DUR::~Kel_WP_DUR() = default;

void Kel_WP_DUR::ShowRecord() {
  // When no record was read, editor and screen are left alone.
  if (m_log != nullptr && m_log->ReadIfMoved()) {
    if (Editor() != nullptr) {
      Editor()->LoadField();
    }
    Repaint(true);
  }
}

void Kel_WP_DUR::Step(std::int32_t n) {
  if (m_log == nullptr) {
    return;
  }
  // A number typed into the form counts before the step, and the step is not undone by
  // the editor giving its old text back.
  CommitIfEditor();
  // Record 0 is the first; the number counts on past the last, where nothing is read.
  if (m_log->Set().number + n < 0) {
    return;
  }
  m_log->Set().Step(n);
  ShowRecord();
  // Loaded again even when ShowRecord read nothing, so that the number in the editor follows a
  // step beyond the last record.
  if (Editor() != nullptr) {
    Editor()->LoadField();
  }
}

bool Kel_WP_DUR::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Page keys are used up here, whether they come straight from the keyboard or are forwarded by
  // an edit field.
  if ((msg == WM_KEYDOWN || msg == WMU_FIELD_KEY) && (wParam == VK_PRIOR || wParam == VK_NEXT)) {
    Step(wParam == VK_PRIOR ? -1 : 1);
    return true;
  }
  // Nearly every other message doubles as a check whether the record number has changed, for
  // example by typing. Painting is left out because a repaint asked for there would cause the next
  // one, and the destroy messages because the window is going away.
  if (m_log != nullptr && msg != WM_PAINT && msg != WM_DESTROY && msg != WM_NCDESTROY &&
      m_log->File().IsOpen() && m_log->ReadIfMoved()) {
    Repaint(true);
  }
  return Kel_WP_MSK::HandleMessage(hwnd, msg, wParam, lParam);
}

// ---- the dump box

Kel_BEX_DUR::~Kel_BEX_DUR() = default;

void Kel_BEX_DUR::Draw(Kel_BOX* field, std::int16_t row, Kel_DC* dc, bool focus) {
  if (m_log != nullptr) {
    Kel_DUR_DumpRecord(*m_log, field, row, dc, focus);
  }
}

bool Kel_BEX_DUR::PrintToPage(Kel_BOX* field, std::int16_t columnOffset, std::int16_t rowOffset) {
  // On paper the field prints as an ordinary box; the record's rows are drawn on screen only.
  return field != nullptr && field->Kel_BOX0::PrintToPage(columnOffset, rowOffset);
}

void Kel_BEX_DUR::FullRect(Kel_BOX* field, RECT* out) {
  if (field == nullptr || out == nullptr) {
    return;
  }
  field->Kel_BOX0::FullRect(out);
  // The bottom edge is moved down by 10, since the rows run on below the field's own.
  out->bottom += 10;
}

// ---- the page

std::int16_t Kel_RunRunLogPage(Kel_FRM* frame, Kel_DUR* log) {
  if (frame == nullptr || log == nullptr) {
    return 0;
  }
  Kel_WP_DUR pane(log);
  auto* form = new Kel_MSK();
  if (!pane.SetMask(form, 0, true) || !frame->ShowMaskPage(kRunLogPageFile, kRunLogPage, &pane)) {
    return 0;
  }
  log->BindRecordForm(pane.Content());
  auto* dump = new Kel_BEX_DUR(log);
  if (pane.Content()->AttachExtension(dump, kRunLogDumpField) == 0) {
    // A result of 0 means the form did not take the extension, so it is freed here.
    delete dump;
  }
  // When no last record can be found, the page still opens, without a record being read.
  if (log->SeekLast()) {
    log->ReadRecord();
  }
  frame->RefreshForm(true, true);
  std::int16_t code = KEY_EXIT;
  {
    Kel_FRM::BusyScope busy(*frame);
    for (;;) {
      code = frame->WaitForCode();
      // Enter keeps the page open. A pane that has lost its body ends the loop whatever the code
      // was.
      if (frame->MainPane().Body() == nullptr || code != KEY_ENTER) {
        break;
      }
    }
  }
  // The pane lives on this function's stack, so the frame has to let go of it before the return.
  frame->EndPanePage();
  return code;
}
