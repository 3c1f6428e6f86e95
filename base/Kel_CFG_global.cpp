// The object where the edition does not define it (a library's own tests): alone in its file,
// so that the linker takes it only when no other definition was linked before.
#include "base/Kel_CFG.h"

Kel_CFG g_Cfg;
