// Message boxes: modal to the owner's top-level window, with their own message loop run by
// the back end, and the bell.
#include "user/backend.h"
#include "user/internal.h"

using namespace w32::user;

namespace {

class PumpLoop : public ModalLoop {
 public:
  bool DispatchOne(unsigned milliseconds) override {
    Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
    return PumpOne(&until);
  }
};

int DefaultButton(UINT type) {
  static const int kButtons[][3] = {
      {IDOK, 0, 0},
      {IDOK, IDCANCEL, 0},
      {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},
      {IDYES, IDNO, 0},
      {IDRETRY, IDCANCEL, 0},
  };
  UINT kind = type & MB_TYPEMASK;
  if (kind >= sizeof kButtons / sizeof kButtons[0])
    kind = 0;
  UINT index = (type & MB_DEFMASK) >> 8;
  if (index > 2 || kButtons[kind][index] == 0)
    index = 0;
  return kButtons[kind][index];
}

}  // namespace

extern "C" {

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  HWND root;
  {
    Lock lock = Guard();
    root = RootOfLocked(owner);
  }
  // The owner's whole top-level window takes no input while the box is up.
  bool reenable = root && IsWindowEnabled(root);
  if (reenable)
    EnableWindow(root, FALSE);
  MessageBoxRequest request{owner, text ? text : "", caption ? caption : "Error", type,
                            DefaultButton(type)};
  PumpLoop loop;
  int answer = CurrentBackend().RunMessageBox(request, loop);
  if (reenable)
    EnableWindow(root, TRUE);
  return answer;
}

BOOL WINAPI MessageBeep(UINT type) {
  CurrentBackend().Beep(type);
  return TRUE;
}

}  // extern "C"
