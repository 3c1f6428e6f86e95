/*
 * Defines the two global pointers, both null until something assigns them.
 */
#include "base/Kel_REPORT.h"

#include "base/Kel_LISTING.h"

Kel_REPORT* g_Report = nullptr;
Kel_LISTING* g_Listing = nullptr;
