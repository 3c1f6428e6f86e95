// Windows drawn the same way through every back end: a table of scenes that the X11 tests
// show on the display and a helper program dumps headless.
#ifndef SERANTO_TESTS_WIN32X11_SCENES_H
#define SERANTO_TESTS_WIN32X11_SCENES_H

#include <windows.h>

#include <string>

namespace scenes {

struct Scene {
  const char* name;
  // Builds the scene's top-level window, shown and painted once messages run; null for
  // the message box scene, which is a MessageBoxA(nullptr, boxText, name, boxType).
  HWND (*build)();
  const char* boxText;
  UINT boxType;
};

extern const Scene kScenes[];
extern const int kSceneCount;

// Registers the scenes' window class (again after a layer reset).
void RegisterClasses();

}  // namespace scenes

#endif
