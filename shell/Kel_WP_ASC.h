// The text-editor pane: a whole text edited in the system's multi-line edit control, whose
// function keys go on to the page above it.
#ifndef SERANTO_SHELL_KEL_WP_ASC_H
#define SERANTO_SHELL_KEL_WP_ASC_H

#include <windows.h>

#include <cstdint>

#include "shell/Kel_WP_CL.h"

class Kel_BLC;
class Kel_FILE;

class Kel_WP_ASC : public Kel_WP_CL {
 public:
  // The typing limit of the control.
  static constexpr std::int32_t kTypingLimit = 32000;
  // The program's text operations count in 16 bits: longer texts are refused.
  static constexpr std::int32_t kMaxText = 32767;
  static constexpr std::int16_t kMsgNoMemory = 60;
  static constexpr std::int16_t kMsgTooLong = 69;
  static constexpr std::int16_t kMsgNotText = 68;
  // The zero bytes a loaded file ends in.
  static constexpr std::int32_t kLoadPadding = 2;

  Kel_WP_ASC() = default;
  ~Kel_WP_ASC() override;
  HWND CreateWindow(HWND parent) override;
  // Keeps the pane's layout and repaint away from the control.
  bool HandleMessage(HWND, UINT, WPARAM, LPARAM) override { return false; }

  bool SetText(const Kel_BLC* text);
  bool PutText(const Kel_BLC* text);
  bool GetText(Kel_BLC* text);

  // The file's bytes into the control, and the control's text back into the file through
  // a replace that leaves the old file whole on failure; unchanged text saves byte for byte.
  bool LoadFile(Kel_FILE* file);
  bool SaveFile(Kel_FILE* file);

  // The edit subclass: the keys a page acts on and the focus changes go to the parent as
  // well; the control still handles every message.
  static LRESULT CALLBACK EditSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

#endif
