// The text-editor pane over the "edit" control.
#include "shell/Kel_WP_ASC.h"

#include <new>
#include <string>

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_Codes.h"
#include "base/Kel_FILE.h"
#include "base/Kel_MSG.h"

namespace {

constexpr DWORD kEditStyle = 0x50B000C4;
// The control's own procedure; every edit control shares its class procedure.
WNDPROC g_editProc = nullptr;

bool IsForwardedKey(WPARAM key) {
  switch (key) {
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
      return true;
    default:
      return key >= VK_F1 && key <= VK_F12;
  }
}

bool Refuse(std::int16_t record) {
  Kel_GetMessageSink()->ShowErrorWithText(kSysMessageFile, record, nullptr);
  return false;
}

}  // namespace

Kel_WP_ASC::~Kel_WP_ASC() = default;

LRESULT CALLBACK Kel_WP_ASC::EditSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND parent = GetParent(hwnd);
  if (parent != nullptr) {
    if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS) {
      SendMessageA(parent, WMU_NOTIFY, msg == WM_SETFOCUS ? 256 : 512,
                   reinterpret_cast<LPARAM>(hwnd));
    } else if (msg == WM_KEYDOWN && IsForwardedKey(wParam)) {
      SendMessageA(parent, WMU_FIELD_KEY, wParam, reinterpret_cast<LPARAM>(hwnd));
    }
  }
  if (g_editProc == nullptr) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  return CallWindowProcA(g_editProc, hwnd, msg, wParam, lParam);
}

HWND Kel_WP_ASC::CreateWindow(HWND parent) {
  HWND hwnd = CreateWindowExA(0, "edit", "", kEditStyle, 0, 0, 200, 200, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(1)), nullptr, nullptr);
  if (hwnd == nullptr) {
    return nullptr;
  }
  const auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Kel_WP_ASC::EditSubclassProc)));
  if (previous != &Kel_WP_ASC::EditSubclassProc) {
    g_editProc = previous;
  }
  return hwnd;
}

bool Kel_WP_ASC::SetText(const Kel_BLC* text) {
  SendMessageA(m_hwnd, EM_LIMITTEXT, kTypingLimit, 0);
  return PutText(text);
}

bool Kel_WP_ASC::PutText(const Kel_BLC* text) {
  if (text == nullptr) {
    return false;
  }
  // An empty text is a text too: the control is emptied.
  const std::int32_t n = text->Data() != nullptr ? text->Length() : 0;
  if (n > kMaxText) {
    return Refuse(kMsgTooLong);
  }
  const std::string copy(reinterpret_cast<const char*>(text->Data()), static_cast<std::size_t>(n));
  if (copy.find('\0') != std::string::npos) {
    // The control ends its text at a 0 byte: what follows would be lost on saving.
    return Refuse(kMsgNotText);
  }
  return SetWindowTextA(m_hwnd, copy.c_str()) != FALSE;
}

bool Kel_WP_ASC::GetText(Kel_BLC* text) {
  if (text == nullptr) {
    return false;
  }
  const int n = GetWindowTextLengthA(m_hwnd);
  if (n < 0) {
    return false;
  }
  if (n > kMaxText) {
    // Reached through the window text, which the typing limit does not hold.
    return Refuse(kMsgTooLong);
  }
  Kel_BLC_STR read;
  if (!read.Alloc(n + 1)) {
    return Refuse(kMsgNoMemory);
  }
  const int got = n > 0 ? GetWindowTextA(m_hwnd, reinterpret_cast<char*>(read.Data()), n + 1) : 0;
  read.SetLen(got);
  read.SetPos(got);
  // The caller's text changes only once the whole text is there.
  if (!text->Assign(&read)) {
    return Refuse(kMsgNoMemory);
  }
  text->SetPos(0);
  return true;
}

bool Kel_WP_ASC::LoadFile(Kel_FILE* file) {
  Kel_BLC_ASC bytes;
  if (file == nullptr || !bytes.LoadFile(file)) {
    return false;
  }
  // The loader pads the text with two zero bytes that are no part of it.
  bytes.Truncate(bytes.Length() - kLoadPadding);
  return SetText(&bytes);
}

bool Kel_WP_ASC::SaveFile(Kel_FILE* file) {
  Kel_BLC_ASC text;
  if (file == nullptr || !GetText(&text)) {
    return false;
  }
  return file->SaveBytes(text.Data(), static_cast<DWORD>(text.Length()));
}
