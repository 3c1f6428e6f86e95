/*
 * Service pages that show and change what travels over the tester link: channel headers, control
 * bits, data bytes, analogue values and a raw byte terminal. A runner method builds the pane on
 * its stack, prepares it and shows it, then stays in Loop until an exit code arrives. Meanwhile
 * the service timer polls the pane, whose PollStep reads from the link, and Loop hands key codes
 * to TakeCode, which requests reads, toggles the automatic repeat or writes. The panes share the
 * runner's link, and most members test it for null before use.
 */
#include "tester/Kel_WP_COM.h"

#include <string>

#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "base/Kel_DC.h"
#include "base/Kel_MSG.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_WP_MODU.h"
#include "tester/Kel_FRM_SEAM.h"

namespace {

bool IsKey(UINT msg) {
  return msg == WM_KEYDOWN || msg == WMU_FIELD_KEY;
}

bool IsCommand(UINT msg) {
  return msg == WM_COMMAND || msg == WMU_COMMAND;
}

// Matches a function key and its key-bar button alike: for key 2, both code 2 and KEY_BUTTON_BASE
// + 2 are accepted.
bool Either(std::int16_t code, std::int16_t key) {
  return code == key || code == KEY_BUTTON_BASE + key;
}

void Text(Kel_DC* dc, const Kel_BLC* text, int column, int row) {
  // The form drawn before may leave the surface aligned right.
  dc->TextAlignLeft();
  dc->TextAtCell(text, column, row);
}

// Appends to what out already holds. When the record cannot be read nothing is added, but the text
// is still terminated and can be drawn.
void TextOfRecord(std::int16_t record, Kel_BLC* out) {
  Kel_BLC_STR text(256);
  if (g_Cfg.GetText(kComFormFile, record, &text)) {
    out->Append(&text);
  }
  out->Terminate();
}

// The cell under a click, 1-based as the drawing counts them.
bool ClickedCell(Kel_DC_BILD& surface, LPARAM lParam, int* column, int* row) {
  // The casts through a signed 16-bit value keep coordinates left of or above the window negative;
  // without them -1 would arrive as 65535.
  std::int32_t x = static_cast<std::int16_t>(LOWORD(lParam));
  std::int32_t y = static_cast<std::int16_t>(HIWORD(lParam));
  if (!surface.PixelsToCells(x, y)) {
    return false;
  }
  *column = x + 1 + surface.HorizontalOffset();
  *row = y + 1 + surface.VerticalOffset();
  return true;
}

}  // namespace

// ---- common part

bool Kel_WP_SERVICE::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER && wParam == kServiceTimer) {
    // A poll that waits (a message box of the simulation mode) lets ticks through: they
    // must not start another one inside it.
    if (!m_polling) {
      m_polling = true;
      PollAndRefresh(false);
      m_polling = false;
    }
    return true;
  }
  // The cast keeps the low 16 bits of wParam, which for WM_COMMAND is the command id without the
  // notification code above it. A code the pane does not take goes on to the form's own handling.
  if (IsCommand(msg) && TakeCode(static_cast<std::int16_t>(wParam))) {
    return true;
  }
  return Kel_WP_MSK::HandleMessage(hwnd, msg, wParam, lParam);
}

// ---- channel headers

Kel_WP_KAN::~Kel_WP_KAN() = default;

// Does nothing while a pass is under way, so pressing the key again does not throw the list back
// to channel 0.
void Kel_WP_KAN::StartPass() {
  if (m_running == 0) {
    m_pass = 0;
    m_running = 1;
  }
}

bool Kel_WP_KAN::TakeCode(std::int16_t code) {
  if (Either(code, 2) || code == 52) {
    StartPass();
    return true;
  }
  if (Either(code, 3) || code == 53) {
    ToggleAuto();
    return true;
  }
  return false;
}

// Reads at most one channel header per call, so a full list is spread over several polls and the
// interface is not held for all of them. m_pass is both the next channel to read and the number of
// lines Paint shows. In automatic mode a finished pass starts over here: m_pass goes from 8 to 0,
// channel 0 is read in the same call, and the list shrinks to one line and fills again.
bool Kel_WP_KAN::PollStep() {
  if (m_auto != 0 && (m_pass > 7 || m_running == 0)) {
    m_pass = 0;
    m_running = 1;
  }
  bool did = false;
  if (m_running != 0) {
    if (m_pass < Kel_COM_ZV0::kChannels) {
      // Without a link the pass still counts on and ends; only the read is left out.
      if (m_link != nullptr) {
        m_link->ReadHeader(m_pass);
      }
      ++m_pass;
      did = true;
    }
    if (m_pass > 7) {
      m_running = 0;
    }
  }
  return did;
}

bool Kel_WP_KAN::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The page keys poll at once instead of waiting for the next tick. The data and analogue panes
  // pass their messages through here and get the same behaviour.
  if (IsKey(msg) && (wParam == VK_PRIOR || wParam == VK_NEXT)) {
    PollAndRefresh(true);
    return true;
  }
  return Kel_WP_SERVICE::HandleMessage(hwnd, msg, wParam, lParam);
}

// Appends a line, so the caller clears the text first when it reuses a buffer.
void Kel_WP_KAN::ChannelLine(int channel, Kel_BLC* text) const {
  text->AppendInt(channel, 5, ':');
  if (m_link != nullptr) {
    m_link->Header(channel).FormatLine(text);
  }
  text->Terminate();
}

void Kel_WP_KAN::Paint() {
  Kel_WP_MSK::Paint();
  Kel_BLC_STR text(256);
  TextOfRecord(COM_CHANNEL_HEADING, &text);
  Text(&m_surface, &text, 1, 2);
  // Without a link, -1 matches no line, so none is drawn in the marked font.
  const int selected = m_link != nullptr ? m_link->SelectedChannel() : -1;
  for (int n = 0; n < m_pass && n < Kel_COM_ZV0::kChannels; ++n) {
    text.SetText("");
    ChannelLine(n, &text);
    m_surface.SelectFont(n == selected ? 1 : 0);
    Text(&m_surface, &text, 1, n + 4);
  }
  // Font 0 is put back in case the last line drawn was the selected one; later drawing would
  // otherwise keep its font.
  m_surface.SelectFont(0);
}

// ---- control bits

Kel_WP_CTL::~Kel_WP_CTL() = default;

void Kel_WP_CTL::StartPage() {
  m_block.channel = 1;
  m_request = 1;
  m_reads = 0;
}

// Serves one request per call. Automatic mode raises the request again on the next call, so the
// block is read at each poll. m_reads counts the requests served, whatever the link answered and
// even when there is none.
bool Kel_WP_CTL::PollStep() {
  if (m_auto != 0 && m_request == 0) {
    m_request = 1;
  }
  if (m_request == 0) {
    return false;
  }
  if (m_link != nullptr) {
    m_link->ReadBlock(m_block.channel, &m_block.data);
  }
  ++m_reads;
  m_request = 0;
  return true;
}

bool Kel_WP_CTL::TakeCode(std::int16_t code) {
  if (Either(code, 2) || code == 52) {
    RequestRead();
    return true;
  }
  if (Either(code, 3) || code == 53) {
    ToggleAutoRead();
    return true;
  }
  return false;
}

// Clamps instead of wrapping, so callers may pass any position: page up from row 3 asks for row -5
// and lands on row 0.
void Kel_WP_CTL::SetCursor(int column, int row) {
  m_column =
      static_cast<std::int16_t>(column < 0 ? 0 : (column >= kColumns ? kColumns - 1 : column));
  m_row = static_cast<std::int16_t>(row < 0 ? 0 : (row >= kRows ? kRows - 1 : row));
  Repaint(true);
}

int Kel_WP_CTL::CellRow(int cellRow) {
  // Rows 0-7 lie on cells 4-11, the gap on 12, rows 8-15 on 13-20.
  const int k = cellRow - 4;
  if (k < 0 || k == 8 || k > kRows) {
    return -1;
  }
  // Past the gap k is one too high, and k / 9 takes that one off: cell 13 gives k = 9 and row 8,
  // cell 20 gives k = 16 and row 15. This is also why k may equal kRows above.
  return k - k / 9;
}

bool Kel_WP_CTL::ClickCell(int column, int cellRow) {
  const int row = CellRow(cellRow);
  if (row < 0) {
    return false;
  }
  // RowLine gives each bit two cells, the mark and the digit, from column 10 on: column 14 gives
  // bit 2, and so does 15. Clicks left or right of the bits are not refused; SetCursor moves them
  // to the nearest bit.
  SetCursor((column - 10) / 2, row);
  return true;
}

bool Kel_WP_CTL::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsKey(msg)) {
    switch (wParam) {
      case VK_RETURN:
      case VK_ADD:
      case VK_SUBTRACT:
      case VK_OEM_PLUS:
      case VK_OEM_MINUS:
        // Taken without any action, so these keys do not reach the form's handling below.
        return true;
      case VK_PRIOR:
        SetCursor(m_column, m_row - 8);
        return true;
      case VK_NEXT:
        SetCursor(m_column, m_row + 8);
        return true;
      case VK_LEFT:
        SetCursor(m_column - 1, m_row);
        return true;
      case VK_RIGHT:
        SetCursor(m_column + 1, m_row);
        return true;
      case VK_UP:
        SetCursor(m_column, m_row - 1);
        return true;
      case VK_DOWN:
        SetCursor(m_column, m_row + 1);
        return true;
      default:
        break;
    }
  }
  if (msg == WM_LBUTTONDOWN) {
    int column = 0;
    int row = 0;
    if (ClickedCell(m_surface, lParam, &column, &row)) {
      ClickCell(column, row);
    }
    return true;
  }
  return Kel_WP_SERVICE::HandleMessage(hwnd, msg, wParam, lParam);
}

void Kel_WP_CTL::RowLine(int i, Kel_BLC* text) const {
  text->AppendInt(i, 3, ' ');
  text->AppendInt(m_block.ByteAt(i), 4, ':');
  const std::uint8_t byte = m_block.ByteAt(i);
  // Bit 0 stands leftmost, the reverse of the usual notation: a byte of 5 shows 1, -, 1 and then
  // dashes. The cursor mark goes before its digit, which is the pair ClickCell counts on.
  for (int bit = 0; bit < kColumns; ++bit) {
    text->PutChar(i == m_row && bit == m_column ? '>' : ' ');
    text->PutChar((byte >> bit) & 1 ? '1' : '-');
  }
  text->AppendText("  ");
  text->Terminate();
}

void Kel_WP_CTL::Paint() {
  Kel_WP_MSK::Paint();
  Kel_BLC_STR text(256);
  text.AppendInt(m_reads, 4, '*');
  text.Terminate();
  Text(&m_surface, &text, 1, 1);
  text.SetText("");
  Text(&m_surface, &text, 10, 2);
  // Before a block has arrived just the counter is shown, not rows of bits that were never read.
  if (m_block.data.Length() > 0) {
    for (int i = 0; i < kRows; ++i) {
      text.SetText("");
      RowLine(i, &text);
      Text(&m_surface, &text, 1, RowCell(i));
    }
  }
}

// ---- data bytes

Kel_WP_DBL::~Kel_WP_DBL() = default;

// Builds the form in code with a single box. That box edits the channel number at first and is
// bound to a data byte later, when PickByte moves it there.
void Kel_WP_DBL::BuildForm() {
  auto* form = new Kel_MSK();
  m_box = form->AppendBox();
  if (m_box != nullptr) {
    Kel_MASKE& f = m_box->Format();
    f.typeWord = 15;
    f.fieldId = 1;
    f.valueWidth = 4;
    f.decimals = 0;
    f.min = 0;
    f.max = Kel_COM_ZV0::kChannels - 1;
  }
  BindChannelBox();
  SetMask(form, 0, true);
}

// Puts the box back on the channel number. m_selected = -1 records that no data byte is bound,
// which PollStep and Paint rely on.
void Kel_WP_DBL::BindChannelBox() {
  if (m_box == nullptr) {
    return;
  }
  m_box->Format().column = 2;
  m_box->Format().row = 2;
  // The signed channel is shown and typed as the unsigned word it holds.
  m_box->BindUShort(reinterpret_cast<std::uint16_t*>(&m_block.channel));
  m_selected = -1;
}

void Kel_WP_DBL::StartPage() {
  // Starts from the channel the link has selected; RunDataPage hands the pane's channel back to
  // the link when the page ends.
  m_block.channel = m_link != nullptr ? m_link->SelectedChannel() : 0;
  StartPass();
}

bool Kel_WP_DBL::PollStep() {
  if (m_auto != 0 && m_running == 0) {
    StartPass();
  }
  if (m_running == 0) {
    return false;
  }
  const unsigned char* before = m_block.data.Data();
  if (m_link != nullptr) {
    m_link->ReadBlock(m_block.channel, &m_block.data);
  }
  // The box points straight into the block's buffer. If the read moved that buffer, or left the
  // block too short for the chosen byte, the box must let go before it is drawn or edited again.
  // With byte 18 chosen and a block of 16 read, it returns to the channel.
  if (m_selected >= 0 && (m_block.data.Data() != before || m_selected >= m_block.data.Length())) {
    // The byte the box showed is gone with the old buffer.
    ReleaseField();
    BindChannelBox();
  }
  m_running = 0;
  return true;
}

bool Kel_WP_DBL::WriteData() {
  // A value still open in the editor is not yet in the block; without this commit the old byte
  // would be sent.
  CommitIfEditor();
  return m_link != nullptr && m_link->WriteBlock(m_block.channel, &m_block.data);
}

bool Kel_WP_DBL::TakeCode(std::int16_t code) {
  if (Either(code, 1) || code == 51) {
    return true;
  }
  if (Either(code, 5) || code == 55) {
    WriteData();
    return true;
  }
  return Kel_WP_KAN::TakeCode(code);
}

bool Kel_WP_DBL::PickByte(int column, int cellRow) {
  if (m_box == nullptr) {
    return false;
  }
  if (cellRow == 1) {
    CommitIfEditor();
    ReleaseField();
    BindChannelBox();
    SelectField(m_box);
    Repaint(true);
    return true;
  }
  // The column test is needed because integer division rounds towards zero: column 0 would give (0
  // - 1) / 4 = 0 and pick the first byte of the row.
  if (column < 1 || cellRow < 3) {
    return false;
  }
  // Each byte takes four cells and each row holds 16 bytes: column 9 in row 4 gives 2 + 16 = 18.
  // The limit of 16 below stops a click to the right of the row from counting into the next one,
  // as column 65 in row 3 would give 16.
  const int index = (column - 1) / 4 + 16 * (cellRow - 3);
  if ((column - 1) / 4 >= 16 || index >= m_block.data.Length()) {
    return false;
  }
  // The open edit is committed while the box still points at its old target; bound first to the
  // new byte, the typed value could land there.
  CommitIfEditor();
  ReleaseField();
  m_box->Format().column = static_cast<std::int16_t>(4 * ((column - 1) / 4) + 1);
  m_box->Format().row = static_cast<std::int16_t>(cellRow - 3 + 4);
  m_box->BindByte(m_block.data.Data() + index);
  m_selected = static_cast<std::int16_t>(index);
  SelectField(m_box);
  Repaint(true);
  return true;
}

bool Kel_WP_DBL::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN) {
    int column = 0;
    int row = 0;
    if (ClickedCell(m_surface, lParam, &column, &row)) {
      PickByte(column, row);
    }
    return true;
  }
  return Kel_WP_KAN::HandleMessage(hwnd, msg, wParam, lParam);
}

void Kel_WP_DBL::Paint() {
  Kel_WP_MSK::Paint();
  Kel_BLC_STR text(256);
  TextOfRecord(COM_CHANNEL_HEADING, &text);
  Text(&m_surface, &text, 1, 1);
  text.SetText("");
  // The channel can be typed, so it is checked before it serves as an index for the header.
  // Outside the range just the number is shown, without a header.
  if (m_link != nullptr && m_block.channel >= 0 && m_block.channel < Kel_COM_ZV0::kChannels) {
    ChannelLine(m_block.channel, &text);
  } else {
    text.AppendInt(m_block.channel, 5, ':');
    text.Terminate();
  }
  Text(&m_surface, &text, 1, 2);
  if (m_selected >= 0) {
    text.SetText("");
    text.AppendText("Byte ");
    text.AppendInt(m_selected, 3);
    text.Terminate();
    Text(&m_surface, &text, 1, 3);
  }
  m_surface.ByteDump(&m_block.data, 1, 3);
}

// ---- analogue values

Kel_WP_ADA::~Kel_WP_ADA() = default;

// Clears both blocks before the first read, since Paint shows eight input words from the start.
// The output block is never read back from the tester here: it holds zeros until the operator
// types values and sends them.
void Kel_WP_ADA::StartPage() {
  m_reads = 0;
  m_input.channel = kInputChannel;
  m_output.channel = kOutputChannel;
  m_input.SetZeros(16);
  m_output.SetZeros(8);
  StartPass();
}

// Needs the loaded form in m_content, so RunAnalogPage calls it after the page is shown. Returns
// how many fields were bound to output words.
std::int32_t Kel_WP_ADA::BindOutputFields() {
  std::int32_t bound = 0;
  Kel_BindFormFields(m_content, [this, &bound](Kel_BOX0* box) {
    const bool ok = m_output.BindWordField(-1, box);
    bound += ok ? 1 : 0;
    return ok;
  });
  return bound;
}

// One read of the input block ends the pass, unlike the header list, which needs a call for each
// channel.
bool Kel_WP_ADA::PollStep() {
  if (m_auto != 0 && m_running == 0) {
    StartPass();
  }
  if (m_running == 0) {
    return false;
  }
  if (m_link != nullptr) {
    m_link->ReadBlock(m_input.channel, &m_input.data);
  }
  ++m_reads;
  m_running = 0;
  return true;
}

bool Kel_WP_ADA::WriteOutput() {
  CommitIfEditor();
  return m_link != nullptr && m_link->WriteBlock(m_output.channel, &m_output.data);
}

bool Kel_WP_ADA::TakeCode(std::int16_t code) {
  if (Either(code, 5) || code == 55) {
    WriteOutput();
    return true;
  }
  if (Either(code, 1) || code == 51) {
    return true;
  }
  return Kel_WP_KAN::TakeCode(code);
}

bool Kel_WP_ADA::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Kel_WP_KAN::HandleMessage(hwnd, msg, wParam, lParam);
}

void Kel_WP_ADA::ValueLine(int i, Kel_BLC* text) const {
  text->AppendText("   U");
  text->AppendInt(i, 1, ':');
  text->AppendUInt(m_input.WordAt(i), 8, ' ');
  text->Terminate();
}

void Kel_WP_ADA::Paint() {
  Kel_WP_MSK::Paint();
  Kel_BLC_STR text(256);
  text.AppendInt(m_reads, 4, '*');
  text.Terminate();
  Text(&m_surface, &text, 1, 1);
  for (int i = 0; i < 8; ++i) {
    text.SetText("");
    ValueLine(i, &text);
    Text(&m_surface, &text, 1, i + 6);
  }
}

// ---- terminal

Kel_WP_V24::~Kel_WP_V24() = default;

// Turns typed numbers into bytes, all or nothing: "12 300 5" returns false with 300 in refused and
// an empty list. Reading ends at the first failed read, and the numbers before it stand. A missing
// text counts as an empty list and returns true.
bool Kel_ParseTerminalBytes(Kel_BLC* text, std::vector<std::uint8_t>* bytes,
                            std::int32_t* refused) {
  bytes->clear();
  if (text == nullptr || text->Data() == nullptr) {
    return true;
  }
  text->SetPos(0);
  std::int32_t value = 0;
  while (text->TryReadInt(value)) {
    if (value < 0 || value > 255) {
      if (refused != nullptr) {
        *refused = value;
      }
      bytes->clear();
      return false;
    }
    bytes->push_back(static_cast<std::uint8_t>(value));
  }
  return true;
}

void Kel_FormatTerminalBytes(const std::vector<std::uint8_t>& bytes, Kel_BLC* text) {
  for (std::uint8_t b : bytes) {
    text->AppendInt(b, 0, ' ');
  }
  text->Terminate();
}

// The receive buffer gets its room here, before any poll, because PollStep measures against its
// capacity. The line and typed fields get extensions that draw from the link and from this buffer;
// other fields are offered to the link to fill.
std::int32_t Kel_WP_V24::BindFields(Kel_MSK* form) {
  m_received.Alloc(kReceiveRoom);
  m_typed.Reserve(256);
  return Kel_BindFormFields(form, [this](Kel_BOX0* box0) {
    auto* box = dynamic_cast<Kel_BOX*>(box0);
    const std::int16_t id = box0->GetFieldId();
    if (box != nullptr && id == kLineField) {
      return box->SetExtension(new Kel_BEX_COM(m_link));
    }
    if (box != nullptr && id == kTypedField) {
      box->BindString(&m_typed);
      return box->SetExtension(new Kel_BEX_V24(&m_received));
    }
    return m_link != nullptr && m_link->FieldValue(box0);
  });
}

bool Kel_WP_V24::PollStep() {
  if (m_link == nullptr) {
    return false;
  }
  bool any = false;
  std::uint8_t byte = 0;
  // Bounded by the room: the simulation mode answers every read.
  while (m_received.Length() + 1 < m_received.Capacity() && m_link->ReadOnce(&byte)) {
    m_received.SetLen(m_received.Length() + 1);
    m_received.Data()[m_received.Length() - 1] = byte;
    any = true;
  }
  return any;
}

// Parses the whole input before it touches the link, so one refused number sends nothing and
// leaves the received bytes on screen.
bool Kel_WP_V24::SendTyped() {
  CommitIfEditor();
  std::vector<std::uint8_t> bytes;
  std::int32_t refused = 0;
  if (!Kel_ParseTerminalBytes(&m_typed, &bytes, &refused)) {
    // Its low byte would go out instead of the value typed.
    Kel_ShowSysError(MSG_TERMINAL_BAD_BYTE, std::to_string(refused).c_str());
    return false;
  }
  // Emptied before the first byte goes out, so the dump then holds what arrives after this send.
  m_received.SetLen(0);
  for (std::uint8_t b : bytes) {
    if (m_link != nullptr) {
      m_link->WriteRaw(b);
    }
  }
  // A byte needs at most three digits and a space, hence four characters each plus two spare:
  // three bytes get room for 14.
  Kel_BLC_STR normal(static_cast<std::int32_t>(bytes.size()) * 4 + 2);
  Kel_FormatTerminalBytes(bytes, &normal);
  m_typed.SetText(normal.Text() != nullptr ? normal.Text() : "");
  // The field being edited shows the normal form, and does not write its old text back.
  RebindEditor();
  PollAndRefresh(true);
  return true;
}

bool Kel_WP_V24::TakeCode(std::int16_t code) {
  // Key 2 connects and then sends; key 3 sends on the link as it stands.
  if (Either(code, 2) || code == 52) {
    if (m_link != nullptr) {
      m_link->Connect(1);
    }
    SendTyped();
    return true;
  }
  if (Either(code, 3) || code == 53) {
    SendTyped();
    return true;
  }
  return false;
}

bool Kel_WP_V24::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Kel_WP_SERVICE::HandleMessage(hwnd, msg, wParam, lParam);
}

// ---- box extensions

Kel_BEX_COM::~Kel_BEX_COM() = default;

void Kel_BEX_COM::FormatLine(const Kel_COM& link, Kel_BLC* text) {
  const Kel_COM_SETTINGS s = link.Settings();
  text->AppendInt(s.port, 6, ':');
  text->AppendUInt(s.baud, 9, ' ');
  text->AppendUInt(s.pollMs, 7, ' ');
  text->AppendInt(s.attempts, 7, ' ');
  text->AppendInt(link.ConnectState(), 5, '/');
  text->AppendInt(link.SyncFailed() ? 1 : 0, 7, '/');
  text->AppendInt(link.TransferError(), 3, ':');
  text->Terminate();
}

void Kel_BEX_COM::Draw(Kel_BOX* field, std::int16_t row, Kel_DC* dc, bool focus) {
  if (field == nullptr || m_link == nullptr) {
    return;
  }
  Kel_BLC_STR text(256);
  FormatLine(*m_link, &text);
  text.LimitLen(field->Format().valueWidth > 0 ? field->Format().valueWidth : text.Length());
  text.Terminate();
  // The field is lent a local text for the length of this drawing and must be unbound before that
  // text is destroyed. The qualified call below goes straight to the base drawing, past any
  // override.
  field->BindString(&text);
  field->Kel_BOX0::Draw(row, dc, focus);
  field->Unbind();
}

bool Kel_BEX_COM::PrintToPage(Kel_BOX* field, std::int16_t columnOffset, std::int16_t rowOffset) {
  return field != nullptr && field->Kel_BOX0::PrintToPage(columnOffset, rowOffset);
}

void Kel_BEX_COM::FullRect(Kel_BOX* field, RECT* out) {
  if (field != nullptr) {
    field->Kel_BOX0::FullRect(out);
  }
}

Kel_BEX_V24::~Kel_BEX_V24() = default;

void Kel_BEX_V24::Draw(Kel_BOX* field, std::int16_t row, Kel_DC* dc, bool focus) {
  if (field == nullptr || dc == nullptr) {
    return;
  }
  field->Kel_BOX0::Draw(row, dc, focus);
  if (m_received != nullptr) {
    dc->ByteDump(m_received, field->Format().column, field->Format().row + 2);
  }
}

bool Kel_BEX_V24::PrintToPage(Kel_BOX* field, std::int16_t columnOffset, std::int16_t rowOffset) {
  return field != nullptr && field->Kel_BOX0::PrintToPage(columnOffset, rowOffset);
}

void Kel_BEX_V24::FullRect(Kel_BOX* field, RECT* out) {
  if (field == nullptr || out == nullptr) {
    return;
  }
  field->Kel_BOX0::FullRect(out);
  // Draw puts the byte dump below the field, so the rectangle is extended downwards past the
  // field's own.
  out->bottom += 10;
}

// ---- runners

template <typename Own>
std::int16_t Kel_COM_SERVICE::Loop(Kel_WP_SERVICE* pane, Own own) {
  Kel_FRM::BusyScope busy(*m_frame);
  pane->StartTimer(kServiceTimer, kServiceTimerMs);
  std::int16_t code = KEY_EXIT;
  for (;;) {
    code = m_frame->WaitForCode();
    // The page may have been closed during the wait; in that case the code is not passed to the
    // pane.
    if (m_frame->MainPane().Body() == nullptr || !m_frame->MainPane().Hwnd()) {
      break;
    }
    // The page's codes reach the pane here: its keys and buttons end the main pane's wait.
    if (own(code) || pane->TakeCode(code)) {
      continue;
    }
    if (m_frame->MainPane().IsExitCode(code)) {
      break;
    }
  }
  // Reached on both ways out: the timer is stopped and the page ended before the caller's pane, a
  // local object, is destroyed.
  pane->StopTimer(kServiceTimer);
  m_frame->EndPanePage();
  return code;
}

// Expects the caller to have connected the link and prepared the pane. The port is closed even if
// the page could not be shown, in which case the result is 0.
std::int16_t Kel_COM_SERVICE::RunOnFreshLink(Kel_WP_SERVICE* pane, std::int16_t keyBar) {
  std::int16_t code = 0;
  if (m_frame->ShowPaneInMain(kComFormFile, keyBar, COM_SERVICE_TITLE, pane)) {
    code = Loop(pane, [](std::int16_t) { return false; });
  }
  m_link->ClosePort();
  return code;
}

std::int16_t Kel_COM_SERVICE::RunChannelPage() {
  Kel_WP_KAN pane(m_link);
  m_link->Connect(1);
  pane.StartPass();
  return RunOnFreshLink(&pane, COM_CHANNEL_KEYS);
}

std::int16_t Kel_COM_SERVICE::RunControlPage() {
  Kel_WP_CTL pane(m_link);
  m_link->Connect(1);
  pane.StartPage();
  return RunOnFreshLink(&pane, COM_CHANNEL_KEYS);
}

std::int16_t Kel_COM_SERVICE::RunDataPage() {
  Kel_WP_DBL pane(m_link);
  pane.BuildForm();
  m_link->Connect(1);
  pane.StartPage();
  const std::int16_t code = RunOnFreshLink(&pane, COM_DATA_KEYS);
  // The pane is still alive here, so the channel last typed can be kept in the link for the next
  // visit.
  m_link->SetSelectedChannel(pane.Channel());
  return code;
}

std::int16_t Kel_COM_SERVICE::RunAnalogPage() {
  Kel_WP_ADA pane(m_link);
  pane.SetMask(new Kel_MSK(), 0, true);
  m_link->Connect(1);
  pane.StartPage();
  if (!m_frame->ShowMaskPage(kComFormFile, COM_ANALOG_PAGE, &pane)) {
    m_link->ClosePort();
    return 0;
  }
  // The order matters: StartPage has set up the output block, ShowMaskPage has supplied the form,
  // and just then can its fields be bound. The refresh follows so that the bound fields are taken
  // into account.
  pane.BindOutputFields();
  m_frame->RefreshForm(true, true);
  const std::int16_t code = Loop(&pane, [](std::int16_t) { return false; });
  m_link->ClosePort();
  return code;
}

// Unlike the other pages it does not connect at the start and does not close the port at the end;
// key 2 opens the link from within the pane.
std::int16_t Kel_COM_SERVICE::RunTerminalPage() {
  Kel_WP_V24 pane(m_link);
  auto* form = new Kel_MSK();
  form->Load(kComFormFile, COM_TERMINAL_FORM);
  pane.BindFields(form);
  pane.SetMask(form, 0, true);
  if (!m_frame->ShowPaneInMain(kComFormFile, COM_TERMINAL_KEYS, COM_SERVICE_TITLE, &pane)) {
    return 0;
  }
  // The typed field takes the keys only once the form knows which fields can be edited.
  m_frame->RefreshForm(true, true);
  // Enter re-checks the link; the pane's own codes reconnect and send.
  Kel_COM_ZV0* link = m_link;
  return Loop(&pane, [link](std::int16_t code) {
    if (code == KEY_ENTER) {
      link->Connect(0);
      return true;
    }
    return false;
  });
}
