#include "base/Kel_REPORT.h"

Kel_REPORT* g_Report = nullptr;
