// The test-mode settings: how a run starts, holds, numbers, records, beeps and prints, kept
// in "BMOD.DTS" and edited through forms of the installation's table files.
#ifndef SERANTO_TESTER_KEL_TMOD_H
#define SERANTO_TESTER_KEL_TMOD_H

#include <cstdint>
#include <mutex>

class Kel_BLC_ASC;
class Kel_BOX0;
class Kel_FILE;
class Kel_MSK;

inline constexpr const char* kTmodSettingsFile = "BMOD.DTS";

struct Kel_TMOD_VALUES {
  std::uint16_t formScratch = 0;
  std::uint8_t numberFlags = 0;  // A
  std::uint8_t holdFlags = 0;    // B
  std::uint8_t outputFlags = 0;  // C
  std::uint8_t runFlags = 0;     // D
  std::uint8_t recordMode = 0;
  std::uint8_t spareFlags = 0;
  std::uint8_t targetMode = 0;
  std::uint16_t reportKind = 0;
  std::uint16_t planValue2 = 0;
  std::uint16_t loginMode = 0;
  std::uint16_t planValue1 = 0;
  std::uint16_t databaseValues[5] = {};
  std::int32_t resultDisplay = 0;
  std::int16_t pageAfterGood = 0;
  std::int16_t pageAfterFailed = 0;
  std::int32_t freeValues[8] = {};

  bool operator==(const Kel_TMOD_VALUES&) const = default;
};

class Kel_TMOD {
 public:
  Kel_TMOD();
  virtual ~Kel_TMOD();
  Kel_TMOD(const Kel_TMOD&) = delete;
  Kel_TMOD& operator=(const Kel_TMOD&) = delete;

  virtual bool Reload();
  virtual bool Write(Kel_BLC_ASC* text) const;
  virtual bool Read(Kel_BLC_ASC* text);

  bool Load();
  bool Save();
  bool LoadFrom(Kel_FILE* file);
  bool SaveTo(Kel_FILE* file) const;
  bool ShowForm(const char* formFile, std::int16_t page);
  // How a settings form ended: confirmed and saved, cancelled (the settings read back from
  // their file), or failed (not shown, or not saved).
  enum class EditEnd { kSaved, kCancelled, kFailed };
  EditEnd EditForm(const char* formFile, std::int16_t page);
  bool Edit(const char* formFile, std::int16_t page) {
    return EditForm(formFile, page) == EditEnd::kSaved;
  }
  // Binds a box of a settings form by its field id; false for an id that is not one.
  bool BindField(Kel_BOX0* box);
  // Binds every box of the form by its id; the number of boxes.
  std::int32_t BindForm(Kel_MSK* form);

  // The settings as one copy, safe from any thread (the worker reads them during a run).
  Kel_TMOD_VALUES Values() const;
  void SetValues(const Kel_TMOD_VALUES& values);

  bool NoKeyStart() const;
  bool NoTesterStart() const;
  bool NumberByGoodCounter() const;
  bool AskNumberBeforeRun() const;
  bool GoodHoldBit() const;
  bool NumberFailedApart() const;
  bool HoldAfterResult(std::uint8_t result) const;
  bool HoldAfterGood(std::uint8_t result) const;
  bool HoldOnRepeat() const;
  bool BeepOnGood() const;
  bool BeepOnFailed() const;
  bool IsResultFileOn() const;
  bool PrintAfterPiece(bool good) const;

 private:
  void NameFile(Kel_FILE* file) const;
  // The form shown and waited on: 1 confirmed (taken over), 0 left, -1 not shown.
  int RunForm(const char* formFile, std::int16_t page);

  mutable std::mutex m_lock;
  Kel_TMOD_VALUES m_values;
  // What a settings form edits; taken over when the form is confirmed.
  Kel_TMOD_VALUES m_form;
};

#endif
