// File choice in the program's own windows: the entries of a folder that match a file
// object's extension (or its sub-folders) listed with size, time and a two-line
// description, sorted by name, shown in a choose pane; the chosen name goes back into the
// file object.
#ifndef SERANTO_MODEL_KEL_FILE_DIR_H
#define SERANTO_MODEL_KEL_FILE_DIR_H

#include <windows.h>

#include <cstdint>
#include <memory>

#include "base/Kel_BLC.h"
#include "base/Kel_FILE.h"
#include "model/Kel_ELLI.h"
#include "model/Kel_ELO.h"

class Kel_MSK;
class Kel_WP_CL;

// One folder entry.
class Kel_ELE_DIR : public Kel_ELE {
 public:
  static constexpr std::int16_t kFieldDate = 14;
  static constexpr std::int16_t kFieldTime = 15;
  static constexpr std::int16_t kFieldSize = 16;
  static constexpr std::int16_t kFieldName = 17;
  static constexpr std::int16_t kFieldDescription = 18;

  Kel_ELE_DIR() = default;
  ~Kel_ELE_DIR() override;

  bool CopyFrom(const Kel_BAS* other) override;
  void Clear() override;
  void Reset() override;
  bool BindBox(Kel_BOX0* field, std::int16_t fieldId) override;

  // The whole size, beyond 32 bits too; the form shows it as text.
  std::uint64_t Size() const { return m_size; }
  void SetSize(std::uint64_t size);
  SYSTEMTIME& Time() { return m_time; }
  Kel_BLC_STR& Name();
  Kel_BLC_STR& Description();
  const Kel_BLC_STR* NameOrNull() const { return m_name.get(); }

 private:
  std::uint64_t m_size = 0;
  SYSTEMTIME m_time{};
  std::unique_ptr<Kel_BLC_STR> m_name;
  std::unique_ptr<Kel_BLC_STR> m_description;
  Kel_BLC_STR m_sizeText;
};

class Kel_FILE_DIR;

// The entries of one listing and the name chosen from them.
class Kel_ELO_DIR : public Kel_ELO {
 public:
  static constexpr const char* kMaskFile = "DIR.TSY";
  static constexpr std::int16_t kChooseForm = 40;
  static constexpr std::int16_t kSubWindowForm = 60;
  static constexpr std::int16_t kSubWindowPage = 100;
  static constexpr std::int16_t kTitledPage = 140;
  static constexpr std::int16_t kTitleText = 8;
  static constexpr std::int16_t kMsgNoFiles = 20;
  static constexpr std::int16_t kMsgNoFolders = 21;
  static constexpr std::int16_t kFieldIndex = 1;
  static constexpr std::int16_t kFieldChosen = 2;
  // Sort modes: ascending, descending (every listing).
  static constexpr std::int16_t kAscending = 1;
  static constexpr std::int16_t kDescending = 2;
  static constexpr const char* kNewEntryText = " -- neu -- ";
  // The description file of a test-program folder (file kind kProgramFolders).
  static constexpr const char* kProgramFile = "TESTPROG.DP1";
  // Bytes of a file read for its description.
  static constexpr std::uint32_t kDescriptionBytes = 80;

  Kel_ELO_DIR();
  ~Kel_ELO_DIR() override;

  Kel_ELLI* NewElement() override;
  bool MaskFile(Kel_FILE* file) override;
  // The chosen name follows the selected entry.
  void OnSelect() override;
  // Entry i on the boxes of one row (all rows for 0); the choose form's own fields stay.
  void BindElement(std::int32_t i, Kel_MSK* form, std::int32_t mode) override;

  // Listing: every match of the file object's pattern, each entry put at the head; true
  // when the list is not empty.
  bool AddMatchingFiles(const Kel_FILE_DIR& file);
  bool AddFolders(const Kel_FILE_DIR& file);
  // One entry at the head from a find record; its description read from the file (for
  // program folders from the folder's program file).
  bool AddEntry(const WIN32_FIND_DATAA& found, const Kel_FILE_DIR& file);
  // A name that is not a file yet, offered at the head as the new-name entry (the one F3
  // takes); the window then offers no other. Offered after the sort, which would move it.
  // Null when it could not be added.
  Kel_ELE_DIR* OfferEntry(const WIN32_FIND_DATAA& found, const Kel_FILE_DIR& file);
  void SortByName(std::int16_t mode);
  // The cursor on the first entry whose name is not greater than the chosen name (upper-cased
  // in place); true when that name is equal. An offered head entry is no file and is passed
  // over: it would stand out of order before the sorted ones.
  bool SelectByName();
  void BindChooseForm(Kel_MSK* form);

  // The windows; true when the choice was accepted.
  bool Choose(bool allowNew);
  bool ChooseTitled(const char* file, std::int16_t record);
  bool ChooseInSubWindow(const char* file, std::int16_t record, bool allowNew);

  Kel_BLC_STR& Chosen() { return m_chosen; }

 private:
  // Puts the entry " -- neu -- " for the chosen name at the head, selected, when no entry
  // holds that name.
  void OfferNewName();
  // The choose loop's end: true for the accepting codes (a double click accepts).
  static bool Accepted(std::int16_t code);
  // The frame's page (key bar 17, title 8 of the frame's file), a page of a file of its own
  // (key bar record, title 8), or a sub-window (key bar record, title record + 1).
  enum class Place : std::uint8_t { kMain, kTitled, kSubWindow };
  bool RunWindow(Place place, const char* file, std::int16_t record, bool allowNew);

  Kel_BLC_STR m_chosen;
  // The head entry is the new-name entry.
  bool m_offered = false;
};

// A file object that lets the user choose its name (or folder) from a listing.
class Kel_FILE_DIR : public Kel_FILE {
 public:
  // File kind of a folder whose sub-folders are test-program folders.
  static constexpr std::int16_t kProgramFolders = 5;

  Kel_FILE_DIR() = default;
  ~Kel_FILE_DIR() override;

  std::int16_t Kind() const { return m_kind; }
  void SetKind(std::int16_t kind) { m_kind = kind; }

  // Each gives the chosen name into name (when given). The file choices that allow new names
  // are true once something was chosen; the others only when the chosen file exists at the
  // moment of the choice.
  bool ChooseFile(Kel_BLC* name, bool allowNew);
  bool ChooseFileTitled(Kel_BLC* name);
  bool ChooseExistingFile(Kel_BLC* name);
  bool ChooseOrNewFile(Kel_BLC* name);
  // Sub-folders: name is the starting choice and takes the chosen folder name.
  bool ChooseFolder(Kel_BLC* name, bool allowNew);
  bool ChooseFileInForm(Kel_WP_CL* pane, Kel_BLC* name, bool allowNew);
  bool ChooseSiblingFolder(Kel_BLC* name);

 private:
  // Lists the files, shows the window and takes the chosen text as the name (with the
  // extension too when withExt); false when nothing was chosen.
  bool ChooseAmongFiles(Kel_BLC* name, bool allowNew, bool titled, bool withExt);
  // Folders (or files) with name as the starting choice and taking the chosen one, in the
  // frame's page (or a sub-window); false when nothing was chosen.
  bool ChooseByName(Kel_BLC* name, bool allowNew, bool folders, bool sub);
  // A file choice that stands only when the chosen file exists now.
  bool ChooseExisting(Kel_BLC* name, bool titled, bool withExt);

  std::int16_t m_kind = 0;
};

#endif
