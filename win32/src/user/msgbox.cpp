// Message boxes: modal to the owner's top-level window, with their own message loop run by
// the back end, and the bell. A display shows the box as a window of the layer's own: the
// text, a row of buttons, the keyboard (Enter, Esc, Tab and the arrows) and the mouse.
#include <algorithm>
#include <memory>
#include <vector>

#include "user/backend.h"
#include "user/internal.h"
#include "w32/gdi.h"

using namespace w32::user;

namespace {

// Adapts the thread's message pump to the ModalLoop interface, so a back end can keep messages
// flowing while a box is up. The relative timeout becomes a deadline on the real clock. False
// means either that the time ran out or that a quit was seen, and the caller has to tell the two
// apart.
class PumpLoop : public ModalLoop {
 public:
  bool DispatchOne(unsigned milliseconds) override {
    Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
    return PumpOne(&until);
  }
};

// Indexed by the type bits of the style, so the row order must match the numeric values of MB_OK
// to MB_RETRYCANCEL (0 to 5). A zero ends a shorter row. The order within a row is also the order
// on screen, from left to right.
const int kButtons[][3] = {
    {IDOK, 0, 0},     {IDOK, IDCANCEL, 0},    {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
    {IDYES, IDNO, 0}, {IDRETRY, IDCANCEL, 0},
};

// Gives an index that always lies within kButtons: a type past the last row falls back to row 0,
// the single OK button.
UINT Kind(UINT type) {
  UINT kind = type & MB_TYPEMASK;
  return kind < std::size(kButtons) ? kind : 0;
}

// The default-button bits sit at 0x100 steps, so the shift turns them into a column. MB_YESNO with
// MB_DEFBUTTON2 gives row 4, column 1, which is IDNO. A column beyond 2, or one holding zero,
// falls back to the first button, so the result is never 0.
int DefaultButton(UINT type) {
  UINT kind = Kind(type);
  UINT index = (type & MB_DEFMASK) >> 8;
  if (index > 2 || kButtons[kind][index] == 0) {
    index = 0;
  }
  return kButtons[kind][index];
}

const char* Label(int id) {
  switch (id) {
    case IDOK:
      return "OK";
    case IDCANCEL:
      return "Cancel";
    case IDABORT:
      return "Abort";
    case IDRETRY:
      return "Retry";
    case IDIGNORE:
      return "Ignore";
    case IDYES:
      return "Yes";
    default:
      return "No";
  }
}

// The box window's state, kept in its user data.
struct Box {
  std::vector<std::string> lines;
  std::vector<int> ids;
  // Runs parallel to ids: buttons[i] is the rectangle of ids[i], and painting and hit testing rely
  // on that.
  std::vector<RECT> buttons;  // client coordinates
  size_t focused = 0;
  int escapeAnswer = 0;  // 0: Esc and the close box do nothing
  // Points at a variable of whoever created the box, which must outlive the window. Zero there
  // means that no choice has been made yet.
  int* answer = nullptr;
  int lineHeight = 16;
};

constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;

// Null until CreateBoxWindow has attached the state, and null again once WM_NCDESTROY has cleared
// it.
Box* BoxOf(HWND hwnd) {
  return reinterpret_cast<Box*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// The first answer wins, since later ones find a nonzero value. An id of 0 is ignored, which is
// how Esc and the close box do nothing on a Yes/No box. The window is not destroyed here:
// RunBoxWindow sees the answer and does that.
void Choose(Box& box, int id) {
  if (id && box.answer && !*box.answer) {
    *box.answer = id;
  }
}

void Paint(HWND hwnd, Box& box) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) {
    return;
  }
  RECT client;
  GetClientRect(hwnd, &client);
  // A system colour index plus one, cast to a brush handle, is the Windows convention for naming a
  // system colour brush without creating one.
  FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  SetBkMode(dc, TRANSPARENT);
  int y = kMargin;
  for (const std::string& line : box.lines) {
    TextOutA(dc, kMargin, y, line.data(), static_cast<int>(line.size()));
    y += box.lineHeight;
  }
  HPEN thick = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  HPEN thin = CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
  HBRUSH face = CreateSolidBrush(RGB(0xE8, 0xE8, 0xE8));
  HGDIOBJ oldPen = SelectObject(dc, thin);
  HGDIOBJ oldBrush = SelectObject(dc, face);
  for (size_t i = 0; i < box.ids.size(); ++i) {
    const RECT& r = box.buttons[i];
    // The focused button is told apart only by its thicker, darker outline, so a change of focus
    // needs a repaint.
    SelectObject(dc, i == box.focused ? thick : thin);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    const char* label = Label(box.ids[i]);
    int n = static_cast<int>(std::char_traits<char>::length(label));
    SIZE extent{};
    GetTextExtentPoint32A(dc, label, n, &extent);
    TextOutA(dc, (r.left + r.right - extent.cx) / 2, (r.top + r.bottom - extent.cy) / 2, label, n);
  }
  // The old pen and brush go back in first, so that none of the objects deleted next is still
  // selected into the DC.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(thick);
  DeleteObject(thin);
  DeleteObject(face);
  EndPaint(hwnd, &ps);
}

// Wraps at both ends. Adding n keeps the sum from going below zero before it becomes unsigned:
// with three buttons, focus 0 and step -1, it is (0 + 3 + 2) % 3 = 2, the last button.
void MoveFocusBy(HWND hwnd, Box& box, int step) {
  size_t n = box.ids.size();
  box.focused = (box.focused + n + static_cast<size_t>(step + static_cast<int>(n))) % n;
  InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Box* box = BoxOf(hwnd);
  // Messages sent while CreateWindowExA is still running arrive before the state is attached, so
  // they take the default path.
  if (!box) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  switch (message) {
    case WM_PAINT:
      Paint(hwnd, *box);
      return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_RETURN:
          Choose(*box, box->ids[box->focused]);
          break;
        case VK_ESCAPE:
          Choose(*box, box->escapeAnswer);
          break;
        case VK_TAB:
          MoveFocusBy(hwnd, *box, (GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1);
          break;
        case VK_LEFT:
        case VK_UP:
          MoveFocusBy(hwnd, *box, -1);
          break;
        case VK_RIGHT:
        case VK_DOWN:
          MoveFocusBy(hwnd, *box, 1);
          break;
        default:
          break;
      }
      return 0;
    case WM_LBUTTONUP: {
      // The coordinates are signed 16-bit values. Without the cast to short, an x of -5 would
      // arrive as 65531.
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      for (size_t i = 0; i < box->buttons.size(); ++i) {
        const RECT& r = box->buttons[i];
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
          Choose(*box, box->ids[i]);
        }
      }
      return 0;
    }
    case WM_SYSCOMMAND:
      // The low four bits of a system command are used internally by Windows and have to be masked
      // off before comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        Choose(*box, box->escapeAnswer);
        return 0;
      }
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_CLOSE:
      Choose(*box, box->escapeAnswer);
      return 0;
    // The window owns its Box, and this is where it is freed. The pointer is cleared first, so a
    // later message finds null instead of freed memory.
    case WM_NCDESTROY:
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      delete box;
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

// PumpOne puts a quit it meets back into the queue, so the flag is still set when RunBoxWindow
// asks why the pump returned false.
bool QuitPending() {
  Lock lock = Guard();
  return CurrentQueueLocked()->quit;
}

}  // namespace

namespace w32::user {

// Builds the box hidden and hands its state to the window. The choice is later written through
// answer. Returns null if the window can't be created, in which case the unique_ptr frees the
// state.
HWND CreateBoxWindow(const MessageBoxRequest& request, int* answer) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = BoxProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "W32_MESSAGEBOX";
  RegisterClassExA(&wc);  // fails harmlessly when already there

  auto box = std::make_unique<Box>();
  size_t start = 0;
  // Splits at line feeds and drops a carriage return before one. Empty lines are kept, so "a\n\nb"
  // gives three lines and an empty text gives one empty line.
  for (;;) {
    size_t end = request.text.find('\n', start);
    std::string line = request.text.substr(start, end == std::string::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    box->lines.push_back(line);
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  UINT kind = Kind(request.type);
  for (int id : kButtons[kind]) {
    if (id) {
      box->ids.push_back(id);
    }
  }
  // An explicit default answer decides the initial focus before the style bits do. If it names no
  // button in the row, focus stays on the first.
  int preferred = request.defaultAnswer ? request.defaultAnswer : DefaultButton(request.type);
  for (size_t i = 0; i < box->ids.size(); ++i) {
    if (box->ids[i] == preferred) {
      box->focused = i;
    }
    if (box->ids[i] == IDCANCEL) {
      box->escapeAnswer = IDCANCEL;
    }
  }
  // A box with nothing but OK has no Cancel, so Esc and the close box answer OK.
  if (kind == 0) {
    box->escapeAnswer = IDOK;
  }
  box->answer = answer;

  // Measured in the default font that painting uses.
  int textWidth = 0;
  HDC screen = GetDC(nullptr);
  for (const std::string& line : box->lines) {
    SIZE extent{};
    // An empty line is measured as one space, so that it still yields a line height.
    GetTextExtentPoint32A(screen, line.empty() ? " " : line.data(),
                          line.empty() ? 1 : static_cast<int>(line.size()), &extent);
    textWidth = std::max<int>(textWidth, extent.cx);
    box->lineHeight = std::max<int>(extent.cy, 1);
  }
  ReleaseDC(nullptr, screen);
  int n = static_cast<int>(box->ids.size());
  // Three buttons take 3 * 75 + 2 * 8 = 241 pixels. With narrow text the client is 241 + 24 = 265
  // wide and the row starts at 12. A lone OK button is held to the minimum of 160 and starts at
  // (160 - 75) / 2 = 42.
  int row = n * kButtonWidth + (n - 1) * kButtonGap;
  int clientWidth = std::max(textWidth, row) + 2 * kMargin;
  clientWidth = std::max(clientWidth, 160);
  int textHeight = static_cast<int>(box->lines.size()) * box->lineHeight;
  int buttonTop = kMargin + textHeight + kMargin;
  int clientHeight = buttonTop + kButtonHeight + kMargin;
  int x = (clientWidth - row) / 2;
  for (int i = 0; i < n; ++i) {
    box->buttons.push_back(RECT{x, buttonTop, x + kButtonWidth, buttonTop + kButtonHeight});
    x += kButtonWidth + kButtonGap;
  }

  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
  RECT frame{};
  RECT centre{};
  {
    Lock lock = Guard();
    // A temporary Window carrying just the styles lets Insets give the frame size before the real
    // window exists.
    Window probe;
    probe.style = style;
    probe.exStyle = exStyle;
    frame = Insets(probe);
    centre = RECT{0, 0, ScreenWidthLocked(), ScreenHeightLocked()};
    if (Window* root = Find(RootOfLocked(request.owner))) {
      centre = root->rect;
    }
  }
  int width = clientWidth + frame.left + frame.right;
  int height = clientHeight + frame.top + frame.bottom;
  // Centres on the owner's top-level window, or on the screen without one. An owner from 100 to
  // 500 and a box 300 wide give a left edge of 150. Negative results are raised to 0 at creation.
  int left = (centre.left + centre.right - width) / 2;
  int top = (centre.top + centre.bottom - height) / 2;
  HWND owner;
  {
    Lock lock = Guard();
    owner = RootOfLocked(request.owner);
  }
  HWND hwnd =
      CreateWindowExA(exStyle, "W32_MESSAGEBOX", request.caption.c_str(), style, std::max(left, 0),
                      std::max(top, 0), width, height, owner, nullptr, nullptr, nullptr);
  if (!hwnd) {
    return nullptr;
  }
  // Ownership passes to the window here, and BoxProc deletes the state in WM_NCDESTROY.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box.release()));
  InvalidateRect(hwnd, nullptr, TRUE);
  return hwnd;
}

// Shows the box and pumps until a button is chosen, the window disappears or a quit is pending.
// Without a choice the request's default answer is returned.
int RunBoxWindow(const MessageBoxRequest& request, ModalLoop& loop) {
  int answer = 0;
  HWND hwnd = CreateBoxWindow(request, &answer);
  if (!hwnd) {
    return request.defaultAnswer;
  }
  // Read before ShowWindow, which can move activation and focus to the box.
  HWND active = GetActiveWindow();
  HWND focus = GetFocus();
  ShowWindow(hwnd, SW_SHOW);
  while (!answer && IsWindow(hwnd)) {
    // A false result alone may be a plain 100 ms timeout, so the loop ends only when a quit is
    // really waiting. The quit stays queued for the outer message loop.
    if (!loop.DispatchOne(100) && QuitPending()) {
      break;
    }
  }
  DestroyWindow(hwnd);
  // The box took the activation; it goes back to where it was (the owner is still disabled,
  // so nothing else would take it).
  if (active && active != hwnd && IsWindow(active)) {
    ActivateWindow(active);
    if (focus && IsWindow(focus)) {
      SetFocus(focus);
    }
  }
  return answer ? answer : request.defaultAnswer;
}

}  // namespace w32::user

extern "C" {

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  HWND root;
  {
    Lock lock = Guard();
    root = RootOfLocked(owner);
  }
  // The owner's whole top-level window takes no input while the box is up.
  bool reenable = root && IsWindowEnabled(root);
  // Only a window that was enabled is disabled here and enabled again afterwards. With nested
  // boxes on one owner, the inner box then leaves the owner disabled for the outer one.
  if (reenable) {
    EnableWindow(root, FALSE);
  }
  MessageBoxRequest request{owner, text ? text : "", caption ? caption : "Error", type,
                            DefaultButton(type)};
  PumpLoop loop;
  int answer = CurrentBackend().RunMessageBox(request, loop);
  if (reenable) {
    EnableWindow(root, TRUE);
  }
  return answer;
}

BOOL WINAPI MessageBeep(UINT type) {
  CurrentBackend().Beep(type);
  return TRUE;
}

}  // extern "C"
