// Helper of the X11 tests: `scene --backend` prints the back end the layer chose; `scene N
// OUT.png` builds scene N and writes its picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scenes.h"
#include "w32/user_test.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--backend") == 0) {
    std::printf("%s\n", w32::test::BackendName());
    return 0;
  }
  if (argc != 3) {
    return 2;
  }
  int index = std::atoi(argv[1]);
  if (index < 0 || index >= scenes::kSceneCount) {
    return 2;
  }
  scenes::RegisterClasses();
  const scenes::Scene& scene = scenes::kScenes[index];
  bool ok;
  if (scene.build) {
    HWND top = scene.build();
    w32::test::RunUntilIdle();
    ok = w32::test::DumpWindowPng(top, argv[2]);
  } else {
    ok = w32::test::DumpMessageBoxPng(nullptr, scene.boxText, scene.name, scene.boxType, argv[2]);
  }
  return ok ? 0 : 1;
}
