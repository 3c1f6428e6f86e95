// The text table: keys to texts from the installation's text-table files, and the
// resolution of "#{key}" and whole-text "#B" references in form and report texts.
#ifndef SERANTO_MODEL_KEL_LDBO_TXT_H
#define SERANTO_MODEL_KEL_LDBO_TXT_H

#include "model/Kel_LDBO.h"

class Kel_LDBE_TXT : public Kel_LDBE {
 public:
  Kel_LDBE_TXT() = default;
  ~Kel_LDBE_TXT() override;
  // "{KEY}text;" lines, or numbered lines whose tag has at most two characters.
  bool ParseLine(Kel_BLC* line) override;
};

class Kel_LDBO_TXT : public Kel_LDBO {
 public:
  Kel_LDBO_TXT();
  ~Kel_LDBO_TXT() override;

  Kel_ELLI* NewElement() override;
  // Empties the table, then merges "REPORT.TXT", "USR.TXT" and "SYS.TXT" in that order; for
  // a key that several hold, the file loaded first wins. The result is that of "SYS.TXT".
  bool LoadDefault() override;
  bool SetFile() override { return true; }

  // From then on the form fields' text setters resolve through g_TextTable; loading the
  // defaults does this too.
  static void PlugIntoFields();
  // Merges the named file (located by the report or the interface language) into the table.
  bool MergeFile(const char* name, bool reportLanguage);

  // Rewrites the first reference of the text in place; unchanged when the key is unknown.
  void ResolveText(Kel_BLC* text);
  // Label and unit texts that begin with '#'.
  void ResolveInField(Kel_BOX0* field);
};

extern Kel_LDBO_TXT g_TextTable;

#endif
