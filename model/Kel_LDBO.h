// List databases: the entry of kind, number, name and text, and the list that keeps such
// entries in a text file of its own (header block, then one line per entry).
#ifndef SERANTO_MODEL_KEL_LDBO_H
#define SERANTO_MODEL_KEL_LDBO_H

#include <cstdint>

#include "base/Kel_BLC.h"
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_FILE.h"
#include "base/Kel_KOPF.h"
#include "model/Kel_ELLI.h"
#include "model/Kel_ELO.h"

class Kel_BLC_ASC;

class Kel_LDBE : public Kel_ELE {
 public:
  static constexpr std::int16_t kFieldName = 17;
  static constexpr std::int16_t kFieldNameAlt = 25;
  static constexpr std::int16_t kFieldText = 18;
  static constexpr std::int16_t kFieldTextAlt = 38;

  Kel_LDBE() = default;
  ~Kel_LDBE() override;

  bool CopyFrom(const Kel_BAS* other) override;
  void Clear() override;
  bool BindBox(Kel_BOX0* field, std::int16_t fieldId) override;

  virtual bool HasKind(std::int16_t k) const { return m_kind == k; }
  // False for a null line, and for a name or text that would break the line's fields.
  virtual bool WriteLine(Kel_BLC* line) const;
  virtual bool ParseLine(Kel_BLC* line);

  // True when name and text can stand in an entry line: no ';' and no byte the line
  // reader ends a line at, expands or drops (below 0x14).
  bool FitsLine() const;
  // The field up to the next ';' (or the end) into out; the position passes the ';'.
  static void ReadLineField(Kel_BLC* line, Kel_BLC* out);
  // True when the line reader gives the written line back whole.
  static bool FitsLineLength(const Kel_BLC& line);
  // The rule for what may be typed into a text of an entry line (no ';', no line break).
  static bool TakesFieldText(const Kel_BLC* text);

  Kel_BLC_STR& Name() { return m_name; }
  const Kel_BLC_STR& Name() const { return m_name; }
  Kel_BLC_STR& Text() { return m_text; }
  const Kel_BLC_STR& Text() const { return m_text; }

 protected:
  // Fields 1 (passed over) to 5 of a "tag;kind;number;name;text" line; the position is
  // at the line's start.
  void ParseNumbered(Kel_BLC* line);
  // Binds a text of the entry line, under the rule of TakesFieldText.
  static bool BindLineText(Kel_BOX0* field, Kel_BLC* text);

  Kel_BLC_STR m_name;
  Kel_BLC_STR m_text;
};

class Kel_LDBO : public Kel_ELO {
 public:
  // The message shown when an entry holds a character the file line cannot keep.
  static constexpr std::int16_t kMsgBadEntryText = 73;
  // The file held more entries than a list keeps: the list was cut and is not saved.
  static constexpr std::int16_t kMsgListCut = 74;
  // An entry's line is longer than the line reader keeps.
  static constexpr std::int16_t kMsgEntryTooLong = 75;
  // An edited list could not be saved; the edits are lost (#1 the path).
  static constexpr std::int16_t kMsgNotSaved = 150;

  Kel_LDBO();
  ~Kel_LDBO() override;

  Kel_ELLI* NewElement() override;
  // The list's mask file, located along the text folders.
  bool MaskFile(Kel_FILE* file) override;
  bool EnsureCurrent() override;
  virtual bool LoadDefault();
  virtual bool Load();
  virtual bool Save();
  // The default list edited in the frame and saved; the result is the save's.
  virtual bool Reload();
  virtual bool SetFile();
  // Loads the list and lets the user choose an entry in the frame's page, starting on the one
  // chosen last; with kind above 0 the chosen entry takes that kind and the list is saved.
  // The choice is copied into the scratch element. False when nothing was chosen.
  virtual bool Choose(std::int16_t kind);

  // The list loaded and edited by the loop, then saved unless the loop was left with Esc
  // (or could not show its page); a failed save is shown. 0 when the file cannot be read,
  // else the code that ended the loop.
  std::int16_t EditList(std::int16_t mode, std::int16_t listForm, std::int16_t detailForm);
  // True when an edit ended by that code is kept.
  static bool KeepsEdit(std::int16_t code);

  // Case-blind search from the cursor with wrap-around; a hit leaves the cursor on it.
  bool FindName(const Kel_BLC* name);
  // The same search from the head, leaving the cursor alone (for readers on other threads).
  Kel_LDBE* PeekName(const Kel_BLC* name) const;

  // The entries of a list file's text, as Load reads them (merge: see LoadFrom); no message.
  void ReadFileText(Kel_BLC_ASC* text, bool merge);
  // The file's text as Save writes it; false, with a message, for a list that cannot be
  // written whole or that was cut on loading.
  bool BuildFileText(Kel_BLC_ASC* text);
  // True when the last load found more entries than a list keeps.
  bool WasCut() const { return m_cut; }

  Kel_FILE& File() { return m_file; }
  Kel_KOPF& Header() { return m_header; }
  const Kel_KOPF& Header() const { return m_header; }

 protected:
  // Reads the file's entries; with merge set the list is not cleared first and an entry
  // whose name the list already holds is dropped.
  bool LoadFrom(bool merge);
  void ReportCut();
  // Saves the list after an edit ended by code; a save that fails is shown. True when saved.
  bool SaveAfterEdit(std::int16_t code);

  Kel_FILE m_file;
  Kel_KOPF m_header;
  bool m_cut = false;
};

#endif
