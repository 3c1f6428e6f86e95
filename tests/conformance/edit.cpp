// The "edit" control: whole texts in and out, typing through WM_CHAR and WM_KEYDOWN with
// CR LF lines, the limit, and a subclass that passes every message on.
#include <windows.h>

#include <string>

#include "harness.h"
#include "msglog.h"

namespace conf {
namespace {

// The window text by way of its length. The buffer has one byte more for the terminator, which
// GetWindowTextA writes but does not count, and the string is then cut to the count returned.
std::string TextOf(HWND edit) {
  int n = GetWindowTextLengthA(edit);
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  int got = GetWindowTextA(edit, &out[0], n + 1);
  out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return out;
}

void Chars(HWND edit, const char* text) {
  for (const char* p = text; *p; ++p) {
    // The cast keeps bytes from 0x80 up positive; a signed char would be sign-extended in the
    // message parameter.
    SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*p), 1);
  }
}

void Key(HWND edit, UINT vk) {
  // The message goes straight to the window procedure and not through a message loop, so no
  // WM_CHAR is made from it. Text therefore has to be sent with Chars.
  SendMessageA(edit, WM_KEYDOWN, vk, 1);
  // Bits 30 and 31 say that the key was down and is now being released.
  SendMessageA(edit, WM_KEYUP, vk, 1 | (3u << 30));
}

// Kept outside the procedure, because Subclass needs it on each call and gets nothing but the
// message.
WNDPROC g_original = nullptr;
int g_seen = 0;

LRESULT CALLBACK Subclass(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  // Key releases are passed on without being counted.
  if (m == WM_CHAR || m == WM_KEYDOWN) {
    ++g_seen;
  }
  return CallWindowProcA(g_original, hwnd, m, w, l);
}

struct EditCase {
  const char* name;
  void (*run)(HWND edit);
  Mark mark = NO_MARK;
};

const std::vector<EditCase> kEdits = {
    {"SetWindowTextA and GetWindowTextA keep CR LF and CP1252 bytes",
     [](HWND edit) {
       const std::string text = "ab\r\n\xE4\x80\xDF\r\n\r\nz";
       CONF_CHECK(SetWindowTextA(edit, text.c_str()));
       CONF_EQ(GetWindowTextLengthA(edit), static_cast<int>(text.size()));
       CONF_EQ(TextOf(edit), text);
     }},
    {"typed characters go in at the caret; Enter makes CR LF",
     [](HWND edit) {
       // Enter arrives as a lone CR; the control adds the LF itself.
       Chars(edit, "ab\rc");
       CONF_EQ(TextOf(edit), std::string("ab\r\nc"));
     }},
    {"End and Down move the caret by lines",
     [](HWND edit) {
       SetWindowTextA(edit, "ab\r\ncd");
       Key(edit, VK_END);
       Chars(edit, "x");
       // The caret stands behind "abx", at column 3. The second line has two characters, so Down
       // puts it at that line's end.
       Key(edit, VK_DOWN);
       Chars(edit, "y");
       CONF_EQ(TextOf(edit), std::string("abx\r\ncdy"));
     }},
    {"Backspace at a line start joins the lines",
     [](HWND edit) {
       SetWindowTextA(edit, "ab\r\ncd");
       Key(edit, VK_DOWN);
       Key(edit, VK_HOME);
       // Backspace is sent as a character, Delete in the next row as a key. Both must remove CR
       // and LF together.
       Chars(edit, "\b");
       CONF_EQ(TextOf(edit), std::string("abcd"));
     }},
    {"Delete at a line end joins the lines",
     [](HWND edit) {
       SetWindowTextA(edit, "ab\r\ncd");
       Key(edit, VK_END);
       Key(edit, VK_DELETE);
       CONF_EQ(TextOf(edit), std::string("abcd"));
     }},
    {"EM_LIMITTEXT stops typing but not SetWindowTextA",
     [](HWND edit) {
       // Three characters fit, so the "d" is refused. The seven set afterwards go in whole.
       SendMessageA(edit, EM_LIMITTEXT, 3, 0);
       Chars(edit, "abcd");
       CONF_EQ(TextOf(edit), std::string("abc"));
       SetWindowTextA(edit, "0123456");
       CONF_EQ(TextOf(edit), std::string("0123456"));
     }},
    {"a subclass sees the keys and passes them on",
     [](HWND edit) {
       g_seen = 0;
       g_original = reinterpret_cast<WNDPROC>(
           SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
       CONF_CHECK(g_original != nullptr);
       Chars(edit, "zq");
       Key(edit, VK_HOME);
       Chars(edit, "a");
       // "z", "q", the Home key press and "a" make four.
       CONF_EQ(g_seen, 4);
       CONF_EQ(TextOf(edit), std::string("azq"));
       // The control gets its own procedure back before Run destroys it.
       SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_original));
     }},
};

void Run() {
  for (const EditCase& row : kEdits) {
    Case c("edit", row.name, row.mark);
    if (!c.Runs()) {
      continue;
    }
    Make(kTop, WS_OVERLAPPEDWINDOW, 100, 100, 400, 300);
    HWND edit = CreateWindowExA(0, "edit", nullptr, 0x50B000C4, 0, 0, 200, 200, Win(kTop),
                                reinterpret_cast<HMENU>(1), nullptr, nullptr);
    CONF_CHECK(edit != nullptr);
    if (edit) {
      row.run(edit);
      // The control was not created through Make, so it is destroyed here, ahead of its parent.
      DestroyWindow(edit);
    }
    DestroyAll();
  }
}

const Area area("edit", Run);

}  // namespace
}  // namespace conf
