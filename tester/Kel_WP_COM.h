// The link's service pages: the channel headers, the control bits of channel 1, the data
// bytes of one channel, the analogue values and a serial terminal. Each pane polls the
// tester on its own timer and takes the page's command codes, which its runner hands on.
#ifndef SERANTO_TESTER_KEL_WP_COM_H
#define SERANTO_TESTER_KEL_WP_COM_H

#include <cstdint>
#include <vector>

#include "base/Kel_BLC.h"
#include "model/Kel_BOX.h"
#include "shell/Kel_WP_MSK.h"
#include "tester/Kel_COM_ZV0.h"
#include "tester/Kel_DBL.h"

class Kel_FRM;

// Texts of "COM.TSY" and messages of "SYS.TSY" the pages use.
inline constexpr std::int16_t COM_SERVICE_TITLE = 7;
inline constexpr std::int16_t COM_TERMINAL_KEYS = 10;
inline constexpr std::int16_t COM_TERMINAL_FORM = 12;
inline constexpr std::int16_t COM_CHANNEL_KEYS = 20;
inline constexpr std::int16_t COM_CHANNEL_HEADING = 21;
inline constexpr std::int16_t COM_DATA_KEYS = 30;
inline constexpr std::int16_t COM_ANALOG_PAGE = 160;
inline constexpr std::int16_t MSG_TERMINAL_BAD_BYTE = 180;

// The timer every service pane polls on.
inline constexpr std::uint16_t kServiceTimer = 1;
inline constexpr UINT kServiceTimerMs = 100;

// The common part of the service panes: the poll on every tick and the page's own codes.
class Kel_WP_SERVICE : public Kel_WP_MSK {
 public:
  explicit Kel_WP_SERVICE(Kel_COM_ZV0* link) : m_link(link) {}
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // A code of the page (a key or button the runner's wait gave back); true when the pane
  // took it, which keeps the page open.
  virtual bool TakeCode(std::int16_t code) {
    (void)code;
    return false;
  }
  Kel_COM_ZV0* Link() const { return m_link; }

 protected:
  Kel_COM_ZV0* m_link;

 private:
  bool m_polling = false;
};

class Kel_WP_KAN : public Kel_WP_SERVICE {
 public:
  using Kel_WP_SERVICE::Kel_WP_SERVICE;
  ~Kel_WP_KAN() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  bool PollStep() override;
  bool TakeCode(std::int16_t code) override;

  void StartPass();
  void ToggleAuto() { m_auto = m_auto != 0 ? 0 : 1; }
  std::uint8_t Auto() const { return m_auto; }
  std::uint8_t Running() const { return m_running; }
  std::int16_t PassCounter() const { return m_pass; }
  // The text of the list drawn on row `row` (row 2 the heading, rows 4.. the channels).
  void ChannelLine(int channel, Kel_BLC* text) const;

 protected:
  std::uint8_t m_auto = 0;
  std::uint8_t m_running = 0;
  std::int16_t m_pass = 0;
};

class Kel_WP_CTL : public Kel_WP_SERVICE {
 public:
  static constexpr int kRows = 16;
  static constexpr int kColumns = 8;

  using Kel_WP_SERVICE::Kel_WP_SERVICE;
  ~Kel_WP_CTL() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  bool PollStep() override;
  bool TakeCode(std::int16_t code) override;
  virtual void StartPage();

  void RequestRead() { m_request = 1; }
  void ToggleAutoRead() { m_auto = m_auto != 0 ? 0 : 1; }
  void SetCursor(int column, int row);
  // The cell row a control row is drawn on; the one drawn on a cell row, -1 for none (the
  // gap between rows 7 and 8 and the rows outside the list).
  static int RowCell(int row) { return row + row / 8 + 4; }
  static int CellRow(int cellRow);
  // A left click on a cell (1-based): the cursor moves when the cell holds a bit.
  bool ClickCell(int column, int cellRow);
  // The text drawn for control row i.
  void RowLine(int i, Kel_BLC* text) const;

  int CursorRow() const { return m_row; }
  int CursorColumn() const { return m_column; }
  std::int16_t Reads() const { return m_reads; }
  std::uint8_t Auto() const { return m_auto; }
  Kel_DBL& Block() { return m_block; }

 private:
  std::uint8_t m_auto = 0;
  std::uint8_t m_request = 0;
  std::int16_t m_row = 0;
  std::int16_t m_column = 0;
  Kel_DBL m_block;
  std::int16_t m_reads = 0;
};

class Kel_WP_DBL : public Kel_WP_KAN {
 public:
  using Kel_WP_KAN::Kel_WP_KAN;
  ~Kel_WP_DBL() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  bool PollStep() override;
  bool TakeCode(std::int16_t code) override;
  virtual void StartPage();

  // The one-box form of the page, bound to the page channel.
  void BuildForm();
  // A left click on a cell (1-based): the channel box on row 1, else the byte under it.
  bool PickByte(int column, int cellRow);
  bool WriteData();

  std::int16_t Channel() const { return m_block.channel; }
  std::int16_t SelectedByte() const { return m_selected; }
  Kel_DBL& Block() { return m_block; }

 private:
  void BindChannelBox();
  Kel_BOX* m_box = nullptr;
  Kel_DBL m_block;
  std::int16_t m_selected = -1;
};

class Kel_WP_ADA : public Kel_WP_KAN {
 public:
  static constexpr std::int16_t kInputChannel = 7;
  static constexpr std::int16_t kOutputChannel = 2;

  using Kel_WP_KAN::Kel_WP_KAN;
  ~Kel_WP_ADA() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  bool PollStep() override;
  bool TakeCode(std::int16_t code) override;
  virtual void StartPage();

  // Binds every box of the form to the output word at its field id; the boxes bound.
  std::int32_t BindOutputFields();
  bool WriteOutput();
  void ValueLine(int i, Kel_BLC* text) const;

  std::uint8_t Reads() const { return m_reads; }
  Kel_DBL& Output() { return m_output; }
  Kel_DBL& Input() { return m_input; }

 private:
  std::uint8_t m_reads = 0;
  Kel_DBL m_output;
  Kel_DBL m_input;
};

class Kel_WP_V24 : public Kel_WP_SERVICE {
 public:
  static constexpr std::int32_t kReceiveRoom = 3000;
  static constexpr std::int16_t kLineField = 18;
  static constexpr std::int16_t kTypedField = 19;

  using Kel_WP_SERVICE::Kel_WP_SERVICE;
  ~Kel_WP_V24() override;
  bool HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PollStep() override;
  bool TakeCode(std::int16_t code) override;

  std::int32_t BindFields(Kel_MSK* form);
  // Sends every number of the typed text as one byte and writes the text back in normal
  // form. A number outside 0..255 is refused with a message and nothing is sent.
  bool SendTyped();

  Kel_BLC_STR& Typed() { return m_typed; }
  Kel_BLC& Received() { return m_received; }

 private:
  Kel_BLC_STR m_typed;
  Kel_BLC m_received;
};

// The numbers of a typed text; false, with the first refused value, when one lies outside
// 0..255.
bool Kel_ParseTerminalBytes(Kel_BLC* text, std::vector<std::uint8_t>* bytes, std::int32_t* refused);
// The bytes as the terminal writes them back: each value followed by one blank.
void Kel_FormatTerminalBytes(const std::vector<std::uint8_t>& bytes, Kel_BLC* text);

// The link line of the terminal page.
class Kel_BEX_COM : public Kel_BEX {
 public:
  explicit Kel_BEX_COM(const Kel_COM_ZV0* link) : m_link(link) {}
  ~Kel_BEX_COM() override;
  void Draw(Kel_BOX* field, std::int16_t row, Kel_DC* dc, bool focus) override;
  bool PrintToPage(Kel_BOX* field, std::int16_t columnOffset, std::int16_t rowOffset) override;
  void FullRect(Kel_BOX* field, RECT* out) override;
  static void FormatLine(const Kel_COM& link, Kel_BLC* text);

 private:
  const Kel_COM_ZV0* m_link;
};

// The typed text with the bytes received as a dump below it.
class Kel_BEX_V24 : public Kel_BEX {
 public:
  explicit Kel_BEX_V24(const Kel_BLC* received) : m_received(received) {}
  ~Kel_BEX_V24() override;
  void Draw(Kel_BOX* field, std::int16_t row, Kel_DC* dc, bool focus) override;
  bool PrintToPage(Kel_BOX* field, std::int16_t columnOffset, std::int16_t rowOffset) override;
  void FullRect(Kel_BOX* field, RECT* out) override;

 private:
  const Kel_BLC* m_received;
};

// The runners of the five pages, for the serial-link menu page. Each opens its page in the
// frame's main pane, polls on the pane's timer, hands the codes of the page to the pane and
// ends on a code that ends the page; the code that ended it.
class Kel_COM_SERVICE {
 public:
  Kel_COM_SERVICE(Kel_FRM* frame, Kel_COM_ZV0* link) : m_frame(frame), m_link(link) {}

  std::int16_t RunChannelPage();
  std::int16_t RunControlPage();
  std::int16_t RunDataPage();
  std::int16_t RunAnalogPage();
  std::int16_t RunTerminalPage();

 private:
  // Waits with the pane's timer running until a code ends the page; codes the pane takes
  // never do. `own` sees the codes first (the terminal's link commands).
  template <typename Own>
  std::int16_t Loop(Kel_WP_SERVICE* pane, Own own);
  // A page on the link opened for it, which closes with the page.
  std::int16_t RunOnFreshLink(Kel_WP_SERVICE* pane, std::int16_t keyBar);

  Kel_FRM* m_frame;
  Kel_COM_ZV0* m_link;
};

#endif
