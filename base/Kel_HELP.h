// Help pages asked for by the lower layers (a table's own help, a module's page) go through
// this narrow sink, so that they need not know the help viewer; the viewer installs itself
// at start-up. Until then nothing is shown and no page is found.
#ifndef SERANTO_BASE_KEL_HELP_H
#define SERANTO_BASE_KEL_HELP_H

class Kel_HELP_SINK {
 public:
  virtual ~Kel_HELP_SINK();
  // True when the page is in the text folders; nothing is shown.
  virtual bool FindPage(const char* file);
  // The page at the anchor; the viewer says so when the page is missing.
  virtual void Show(const char* file, const char* anchor);
};

// The sink in use; never null.
Kel_HELP_SINK* Kel_GetHelpSink();
// Installs a sink (null restores the fallback) and gives the previous one back.
Kel_HELP_SINK* Kel_SetHelpSink(Kel_HELP_SINK* sink);

#endif
