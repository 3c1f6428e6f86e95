// A rendered counter kept in a three-line counter file (by default "SYSDAT\DATEI.DNO"): read
// once, written when it changed, and stepped past names of files that already exist.
#ifndef SERANTO_RESULTS_KEL_CTR_DNO_H
#define SERANTO_RESULTS_KEL_CTR_DNO_H

#include <cstdint>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_FILE.h"
#include "testprog/Kel_CTR.h"
#include "testprog/Kel_FORM_PAGE.h"

// Message record of "SYS.TSY": no free file name within the counter's search (#1 the last
// name tried).
inline constexpr std::int16_t MSG_COUNTER_NO_FREE_NAME = 92;

class Kel_CTR_DNO : public Kel_CTR_TX {
 public:
  static constexpr const char* kDefaultPath = "SYSDAT\\DATEI.DNO";
  // Names tried past the first one before the search for a free name gives up.
  static constexpr int kSearchSteps = 100;

  Kel_CTR_DNO();
  ~Kel_CTR_DNO() override;

  void ResetAll() override;
  void Set(std::int32_t value, bool pending) override;
  std::int32_t CommitAndGet() override;
  // The counter file's name part; folder and extension stay.
  virtual bool SetFile(const Kel_BLC* name);
  // When the current rendering equals the text, one step is taken and saved.
  virtual bool StepIfNameMatches(const Kel_BLC* text);

  bool Load();
  bool Save();
  // The three lines from a loaded file's text, and into a text; Load and Save use them.
  bool ReadText(Kel_BLC_ASC* text);
  bool WriteText(Kel_BLC_ASC* text) const;
  void Sync();
  // The first name from the current value on whose file does not exist; the stored value is
  // the number after it. False, after a message, when every name of the search exists.
  bool NextFreeFile(Kel_FILE* file);

  // The settings form of any counter on the installed form page: its boxes bound to the
  // counter, box 19 showing the rendered name and box 18 the full path as they follow each
  // key, until 2, 9, 10, 13, 52 or 59; the code that ended it, 0 when the form could not be
  // shown.
  static std::int16_t EditDialog(Kel_CTR* counter, const char* formFile, std::int16_t form);
  std::int16_t EditDialog(const char* formFile, std::int16_t form) {
    return EditDialog(this, formFile, form);
  }
  // Load and the dialog. Confirmed: a pattern longer than the width cut to it, then Save,
  // its result. Left without confirming: the counter as loaded, nothing saved, true.
  // False when the form could not be shown.
  bool EditAndSave(const char* formFile, std::int16_t form);

  Kel_FILE& File() { return m_file; }
  bool Loaded() const { return m_loaded; }
  bool Changed() const { return m_changed; }

 private:
  Kel_FILE m_file;
  bool m_loaded = false;
  bool m_changed = false;
};

#endif
