// The process-wide help sink and its fallback, which shows nothing.
#include "base/Kel_HELP.h"

namespace {

Kel_HELP_SINK g_noHelp;
Kel_HELP_SINK* g_help = &g_noHelp;

}  // namespace

Kel_HELP_SINK::~Kel_HELP_SINK() = default;

bool Kel_HELP_SINK::FindPage(const char*) {
  return false;
}

void Kel_HELP_SINK::Show(const char*, const char*) {}

Kel_HELP_SINK* Kel_GetHelpSink() {
  return g_help;
}

Kel_HELP_SINK* Kel_SetHelpSink(Kel_HELP_SINK* sink) {
  Kel_HELP_SINK* previous = g_help;
  g_help = sink != nullptr ? sink : &g_noHelp;
  return previous == &g_noHelp ? nullptr : previous;
}
