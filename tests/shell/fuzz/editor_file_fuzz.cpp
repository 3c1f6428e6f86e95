// Text files through the text editor: any file loads without fault; a text the editor takes
// (no 0 byte, at most 32767 bytes) saves back byte for byte, and any other is refused and
// leaves the file as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "base/Kel_FILE.h"
#include "fuzz/fuzz_input.h"
#include "shell/Kel_WP_ASC.h"

namespace {

struct Editor {
  std::string path = "/tmp/seranto-editor-fuzz-" + std::to_string(getpid()) + ".txt";
  HWND host = nullptr;
  Kel_WP_ASC pane;
  Editor() {
    setenv("SERANTO_W32_BACKEND", "headless", 1);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "EDITOR_FUZZ_HOST";
    RegisterClassExA(&wc);
    host = CreateWindowExA(0, "EDITOR_FUZZ_HOST", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                           nullptr, nullptr, nullptr);
    pane.Attach(host);
  }
  ~Editor() { std::remove(path.c_str()); }
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 40000) {
    return 0;
  }
  static Editor editor;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(editor.path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string win = editor.path;
  for (char& c : win) {
    if (c == '/') {
      c = '\\';
    }
  }
  Kel_FILE file;
  file.SetPath(win.c_str());
  file.SetMode(FILE_MODE_OVERWRITE);
  const bool loaded = editor.pane.LoadFile(&file);
  if (bytes.size() > static_cast<std::size_t>(Kel_WP_ASC::kMaxText) ||
      bytes.find('\0') != std::string::npos) {
    Require(!loaded);
    Require(ReadAll(editor.path) == bytes);
    return 0;
  }
  Require(loaded);
  Require(editor.pane.SaveFile(&file));
  const std::string saved = ReadAll(editor.path);
  Require(saved == bytes);
  return 0;
}
