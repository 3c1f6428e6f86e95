// The object where the edition does not define it (a library's own tests): alone in its file,
// so that the linker takes it only when no other definition was linked before.
#include "model/Kel_ORGA.h"

Kel_ORGA g_Orga;
