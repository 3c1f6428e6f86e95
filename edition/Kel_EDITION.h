// The edition's start-up: the global objects of data and devices, the start-up routine the
// application runs once the main window exists, and the program's entry.
#ifndef SERANTO_EDITION_KEL_EDITION_H
#define SERANTO_EDITION_KEL_EDITION_H

#include <windows.h>

#include <cstdint>

class Kel_COM_Z81;
class Kel_DHW;
class Kel_HW_Z81;
class Kel_TMOD;
class Kel_UVT;

extern Kel_DHW g_Dhw;
extern Kel_COM_Z81 g_Com;
extern Kel_HW_Z81 g_Hw;
extern Kel_TMOD g_Tmod;

// The menu pages; registered, they belong to the application's page list.
extern Kel_UVT* g_PageInfo;
extern Kel_UVT* g_PageCfg;
extern Kel_UVT* g_PageDhw;
extern Kel_UVT* g_PagePrg;
extern Kel_UVT* g_PagePrgEx;
extern Kel_UVT* g_PageStt;
extern Kel_UVT* g_PageSttEx;
extern Kel_UVT* g_PageTst;
extern Kel_UVT* g_PageOrga;
extern Kel_UVT* g_PageCom;
extern Kel_UVT* g_PageZ81;

// The menu pages in the order they are registered, with their page numbers.
inline constexpr std::int16_t kPageNumbers[] = {11, 51, 80, 20, 21, 30, 31, 61, 12, 43, 19};

// The program's title in the title bar and in the configuration.
inline constexpr const char* kProgramTitle = "SERANTO for Z81";

// Starts the configuration, reads the home table, starts the objects, shows the home page and
// registers the menu pages; 0 when the configuration, the home table or a page is missing.
std::int16_t EditionStartUp();

// Where the start-up and the shutdown name their steps as they begin them; none by default.
using Kel_EDITION_LOG = void (*)(const char* step);
void SetEditionLog(Kel_EDITION_LOG log);

// Hands the application what it needs of the edition (start-up and shutdown); WinMain does
// it, tests that start the application do it too.
void EditionInstall();

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

#endif
