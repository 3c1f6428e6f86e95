// The program's entry where the layer stands in for Windows: the process's own command line
// reaches the program through GetCommandLineA, as on Windows.
#include <windows.h>

#include "edition/Kel_EDITION.h"

int main() {
  return WinMain(nullptr, nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
}
