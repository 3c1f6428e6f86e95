// The edition's start-up: the global objects of data and devices, the start-up routine the
// application runs once the main window exists, and the program's entry.
#ifndef SERANTO_EDITION_KEL_EDITION_H
#define SERANTO_EDITION_KEL_EDITION_H

#include <windows.h>

#include <cstdint>

class Kel_COM_Z81;
class Kel_DHW;
class Kel_HW_Z81;
class Kel_UVT;

extern Kel_DHW g_Dhw;
extern Kel_COM_Z81 g_Com;
extern Kel_HW_Z81 g_Hw;

// The menu pages in the order they are registered, with their page numbers.
inline constexpr std::int16_t kPageNumbers[] = {11, 51, 80, 20, 21, 30, 31, 61, 12, 43, 19};

// The program's title in the title bar and in the configuration.
inline constexpr const char* kProgramTitle = "SERANTO for Z81";

// Starts the configuration, reads the home table, starts the objects, shows the home page and
// registers the menu pages; 0 when the configuration or the home table failed.
std::int16_t EditionStartUp();

// Hands the application what it needs of the edition (start-up and shutdown); WinMain does
// it, tests that start the application do it too.
void EditionInstall();

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

#endif
