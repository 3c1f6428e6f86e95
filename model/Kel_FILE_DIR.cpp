// Folder listings, their choose windows and the file object that chooses its name from one.
#include "model/Kel_FILE_DIR.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_View.h"
#include "base/Kel_Codes.h"
#include "base/Kel_MSG.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_ELO_Pane.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_MSK.h"

namespace {

// Lists the files or folders that match a file object's path, shows them in a modal window and
// hands back the chosen name. A choice starts with a local Kel_ELO_DIR, which is filled by a
// search, sorted in descending order, given the starting name in Chosen and run by one of the
// window methods, which all meet in RunWindow. OnSelect copies the selected entry's name to
// m_chosen, so the result is read from Chosen once the window is accepted. The sort has to come
// before the window, because SelectByName relies on descending names.
constexpr const char* kFrameFile = "PZ.TSY";
constexpr std::int16_t kNewNameBar = 17;
constexpr std::int16_t kFrameTitle = 8;
// Without new names the key of the new-name action is hidden.
constexpr std::uint16_t kMaskNoNewName = 8;
// The cells where the sub-window's form stands.
constexpr std::int16_t kSubColumn = 2;
constexpr std::int16_t kSubRow = 5;

bool IsFolder(const WIN32_FIND_DATAA& found) {
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The name as the list shows it: before its first point unless the pattern's extension is a
// wildcard, upper case.
void ListName(const char* fileName, bool wholeName, Kel_BLC* out) {
  Kel_BLC_STR found(fileName);
  if (wholeName) {
    out->Assign(&found);
  } else {
    out->AssignBaseName(&found);
  }
  out->ToUpper();
}

// Runs the search of the pattern; each found record goes to take. False when the search
// itself found nothing.
template <typename Take>
bool Search(const char* pattern, Take take) {
  WIN32_FIND_DATAA found{};
  HANDLE h = FindFirstFileA(pattern, &found);
  if (h == INVALID_HANDLE_VALUE) {
    return false;
  }
  // FindFirstFileA has already filled the first record, so it is taken before the next is asked
  // for; testing first would lose it.
  do {
    take(found);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return true;
}

void ShowDirError(std::int16_t record) {
  Kel_GetMessageSink()->ShowErrorWithText(Kel_ELO_DIR::kMaskFile, record, nullptr);
}

// The name and extension of a file object, to put back when a choice does not stand.
class NameKeeper {
 public:
  explicit NameKeeper(Kel_FILE& file) : m_file(file) {
    m_name.Assign(&file.Name());
    m_ext.Assign(&file.Extension());
  }
  // Runs only when called: a keeper that goes out of scope leaves the file's name as it stands, so
  // a failing path has to call it.
  void Restore() {
    m_file.Name().Assign(&m_name);
    m_file.Extension().Assign(&m_ext);
  }

 private:
  Kel_FILE& m_file;
  Kel_BLC_STR m_name;
  Kel_BLC_STR m_ext;
};

}  // namespace

// ---- the entry

Kel_ELE_DIR::~Kel_ELE_DIR() = default;

bool Kel_ELE_DIR::CopyFrom(const Kel_BAS*) {
  return false;
}

void Kel_ELE_DIR::Clear() {}

void Kel_ELE_DIR::Reset() {
  // Called for their side effect of creating the strings; a string that already exists keeps its
  // text.
  Name();
  Description();
  SetSize(0);
  m_time = SYSTEMTIME{};
}

Kel_BLC_STR& Kel_ELE_DIR::Name() {
  if (!m_name) {
    m_name = std::make_unique<Kel_BLC_STR>();
  }
  return *m_name;
}

Kel_BLC_STR& Kel_ELE_DIR::Description() {
  if (!m_description) {
    m_description = std::make_unique<Kel_BLC_STR>();
  }
  return *m_description;
}

// The number and its text change together, because the size field is bound to the text: 1536 is
// shown as "1536".
void Kel_ELE_DIR::SetSize(std::uint64_t size) {
  m_size = size;
  m_sizeText.SetText(std::to_string(size).c_str());
}

bool Kel_ELE_DIR::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (field == nullptr) {
    return false;
  }
  // An id below 1 means the field's own id, which is how BindElement calls it with 0.
  const std::int16_t id = fieldId < 1 ? field->GetFieldId() : fieldId;
  switch (id) {
    case kFieldFlags:
    case kFieldKind:
    case kFieldNumber:
    case kFieldSortKey:
      return Kel_ELE::BindBox(field, id);
    case kFieldDate:
    case kFieldTime:
      // Date and time fields are both bound to the one m_time.
      return field->BindTime(&m_time);
    case kFieldSize:
      return field->BindString(&m_sizeText);
    case kFieldName:
      return field->BindString(&Name());
    case kFieldDescription:
      return field->BindString(&Description());
    default:
      return false;
  }
}

// ---- the listing

Kel_ELO_DIR::Kel_ELO_DIR() = default;

Kel_ELO_DIR::~Kel_ELO_DIR() = default;

Kel_ELLI* Kel_ELO_DIR::NewElement() {
  auto* e = new (std::nothrow) Kel_ELE_DIR();
  if (e != nullptr) {
    e->Reset();
  }
  return e;
}

bool Kel_ELO_DIR::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, kMaskFile);
}

// Without an entry at the selected index the chosen name stays as it is.
void Kel_ELO_DIR::OnSelect() {
  auto* entry = dynamic_cast<Kel_ELE_DIR*>(Peek(SelectedIndex()));
  if (entry != nullptr) {
    m_chosen.Assign(&entry->Name());
  }
}

void Kel_ELO_DIR::BindChooseForm(Kel_MSK* form) {
  if (form == nullptr) {
    return;
  }
  for (std::int32_t i = 0; i < form->Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX0*>(form->Peek(i));
    if (box != nullptr && box->GetFieldId() == 0) {
      box->Unbind();
    }
  }
  BindIndexBoxes(form, 0);
  // The chosen name belongs to the list and not to an entry; BindElement passes over this id, so
  // binding a row does not take the field away.
  form->BindStringById(kFieldChosen, &m_chosen);
}

// The mode is the form's row, and 0 stands for the whole form. The row is unbound first, so one
// without an entry does not keep the fields of the element it showed before.
void Kel_ELO_DIR::BindElement(std::int32_t i, Kel_MSK* form, std::int32_t mode) {
  if (form == nullptr) {
    return;
  }
  const auto row = static_cast<std::int16_t>(mode);
  form->UnbindRow(row);
  auto* entry = dynamic_cast<Kel_ELE_DIR*>(Peek(i));
  for (std::int32_t k = 0; entry != nullptr && k < form->Count(); ++k) {
    auto* box = dynamic_cast<Kel_BOX0*>(form->Peek(k));
    if (box != nullptr && box->GetFieldId() > kFieldChosen && (row == 0 || box->GetRow() == row)) {
      entry->BindBox(box, 0);
    }
  }
  if (row == 0) {
    BindChooseForm(form);
  }
}

// Puts the entry in front, so the list stands in reverse search order until it is sorted. False
// means that no entry was added; trouble with the time or the description does not count as
// failure.
bool Kel_ELO_DIR::AddEntry(const WIN32_FIND_DATAA& found, const Kel_FILE_DIR& file) {
  auto* entry = dynamic_cast<Kel_ELE_DIR*>(NewElement());
  if (entry == nullptr || !Prepend(entry)) {
    return false;
  }
  entry->Reset();
  // The full file name serves as description until the first lines of the file can be read, and
  // stays when they cannot.
  entry->Description().SetText(found.cFileName);
  ListName(found.cFileName, file.HasWildcard(), &entry->Name());
  // The halves are joined in 64 bits: high 1 and low 0 give 4294967296. Without the cast the shift
  // by 32 would exceed the width of the 32-bit value.
  entry->SetSize((static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
  FILETIME local{};
  if (!FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) ||
      !FileTimeToSystemTime(&local, &entry->Time())) {
    // A failed conversion may leave the time half done, so it is set to zero as a whole.
    entry->Time() = SYSTEMTIME{};
  }
  std::string path = Kel_JoinPath(Kel_BLC_String(file.Folder()), found.cFileName);
  if (file.Kind() == Kel_FILE_DIR::kProgramFolders) {
    // For program folders the description comes from a file inside the folder found, not from the
    // folder's own path.
    path = Kel_JoinPath(path, kProgramFile);
  }
  Kel_FILE source;
  source.SetPath(path.c_str());
  source.SetDrive(file.Drive());
  Kel_BLC_ASC head;
  if (head.LoadFileMax(&source, kDescriptionBytes)) {
    Kel_BLC_STR first;
    Kel_BLC_STR second;
    head.SetPos(0);
    head.ReadLine(&first);
    head.ReadLine(&second);
    // The first two lines become one text with a bar between them: lines "A" and "B" give "A|B".
    entry->Description().SetText((Kel_BLC_String(first) + "|" + Kel_BLC_String(second)).c_str());
  }
  return true;
}

// Call it after sorting: the entry goes to index 0, and m_offered makes SelectByName pass over
// that index whatever stands there. A later sort could move it away.
Kel_ELE_DIR* Kel_ELO_DIR::OfferEntry(const WIN32_FIND_DATAA& found, const Kel_FILE_DIR& file) {
  if (!AddEntry(found, file)) {
    return nullptr;
  }
  m_offered = true;
  return dynamic_cast<Kel_ELE_DIR*>(Peek(0));
}

bool Kel_ELO_DIR::AddMatchingFiles(const Kel_FILE_DIR& file) {
  char pattern[kPathSize] = {};
  if (!file.WildcardPath(pattern, kPathSize)) {
    return false;
  }
  // True says that the search matched something, not that an entry was added: matches that are all
  // folders give true and add nothing.
  return Search(pattern, [&](const WIN32_FIND_DATAA& found) {
    if (!IsFolder(found)) {
      AddEntry(found, file);
    }
  });
}

bool Kel_ELO_DIR::AddFolders(const Kel_FILE_DIR& file) {
  char pattern[kPathSize] = {};
  if (!file.WildcardPathAll(pattern, kPathSize)) {
    return false;
  }
  return Search(pattern, [&](const WIN32_FIND_DATAA& found) {
    // The test on the first character drops "." and "..", and with them a folder such as ".data".
    if (IsFolder(found) && found.cFileName[0] != '.') {
      AddEntry(found, file);
    }
  });
}

void Kel_ELO_DIR::SortByName(std::int16_t mode) {
  // The names are copied out once and sorted side by side with their entries: a large
  // folder is sorted by comparing contiguous keys, not by chasing every entry's name.
  std::vector<std::pair<std::string, Kel_ELLI*>> keyed;
  keyed.reserve(static_cast<std::size_t>(Count()));
  for (bool more = Rewind(); more; more = Next()) {
    auto* entry = dynamic_cast<Kel_ELE_DIR*>(Current());
    const Kel_BLC_STR* name = entry != nullptr ? entry->NameOrNull() : nullptr;
    // An element of another type gets an empty key instead of being left out, so Arrange receives
    // the complete list.
    keyed.emplace_back(name != nullptr ? Kel_BLC_String(*name) : std::string(), Current());
  }
  // Byte order, as Kel_BLC::Compare gives it.
  auto bytes = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      // Plain char may be signed, and then a byte such as 0xC4 would sort before "A"; as unsigned
      // it comes after "Z".
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  };
  if (mode == kAscending) {
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const auto& a, const auto& b) { return bytes(a.first, b.first); });
  } else {
    // The arguments are swapped rather than the result reversed, so entries with equal names keep
    // their order here too. A mode other than kAscending ends up here.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const auto& a, const auto& b) { return bytes(b.first, a.first); });
  }
  std::vector<Kel_ELLI*> order;
  order.reserve(keyed.size());
  for (const auto& k : keyed) {
    order.push_back(k.second);
  }
  Arrange(order);
}

// Selects the first entry whose name is not above the chosen one, and is true only for an equal
// name. With D, C, A and the chosen name B, D and C are above it, A at index 2 is selected and the
// result is false; with C it is index 1 and true. When all names are above it, the selection
// stays.
bool Kel_ELO_DIR::SelectByName() {
  m_chosen.ToUpper();
  std::int32_t i = 0;
  Kel_BLC_STR name;
  for (bool more = Rewind(); more; more = Next(), ++i) {
    auto* entry = dynamic_cast<Kel_ELE_DIR*>(Current());
    if (entry == nullptr || (m_offered && i == 0)) {
      // Skipping still counts i up in the loop head, so the index keeps in step with the list.
      continue;
    }
    name.AssignBaseName(&entry->Name());
    name.ToUpper();
    const std::int16_t c = name.Compare(&m_chosen);
    if (c <= 0) {
      Select(i);
      return c == 0;
    }
  }
  return false;
}

void Kel_ELO_DIR::OfferNewName() {
  auto* entry = dynamic_cast<Kel_ELE_DIR*>(NewElement());
  if (entry == nullptr || !Prepend(entry)) {
    return;
  }
  entry->Reset();
  // The name is copied before the entry is selected, so that selecting it gives the same chosen
  // name back.
  entry->Name().Assign(&m_chosen);
  entry->Description().SetText(kNewEntryText);
  m_offered = true;
  Select(0);
}

bool Kel_ELO_DIR::Accepted(std::int16_t code) {
  return code == KEY_F2 || code == 52 || code == 113;
}

bool Kel_ELO_DIR::Choose(bool allowNew) {
  return RunWindow(Place::kMain, kFrameFile, kNewNameBar, allowNew);
}

bool Kel_ELO_DIR::ChooseTitled(const char* file, std::int16_t record) {
  return RunWindow(Place::kTitled, file, record, false);
}

bool Kel_ELO_DIR::ChooseInSubWindow(const char* file, std::int16_t record, bool allowNew) {
  return RunWindow(Place::kSubWindow, file, record, allowNew);
}

// Runs the window in one of three places and tells whether it was left with an accepting code. The
// form is loaded and bound first, then the starting entry selected, then the window opened; the
// chosen name is left in m_chosen even when the result is false, so callers must look at the
// result before using it.
bool Kel_ELO_DIR::RunWindow(Place place, const char* file, std::int16_t record, bool allowNew) {
  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_MSK form;
  Kel_ELO_PaneScope pane(this, Kel_ELO_PANE::kDir, &form);
  if (pane.get() == nullptr || file == nullptr) {
    return false;
  }
  if (place == Place::kTitled) {
    // The titled page has its form two records after its key bar; the other places use the
    // listing's own masks.
    form.Load(file, static_cast<std::int16_t>(record + 2));
  } else {
    LoadMask(&form, place == Place::kMain ? kChooseForm : kSubWindowForm);
  }
  BindChooseForm(&form);
  if (allowNew) {
    form.UpdateEditable(0);
    // Typing goes into the name.
    for (std::int32_t i = 0; i < form.Count(); ++i) {
      auto* box = dynamic_cast<Kel_BOX0*>(form.Peek(i));
      if (box != nullptr && box->GetFieldId() == kFieldChosen) {
        form.Select(i);
        break;
      }
    }
  }
  // An empty listing has one blank entry by now, made by the pane scope. Compared with a name such
  // as "ABC" the blank is lower, so the result is false and the new name is put in front of it.
  if (!SelectByName() && allowNew) {
    // A name that is no file is a new one: the offered entry when there is one (a numbered
    // name), never a second new entry beside it.
    if (m_offered) {
      Select(0);
    } else {
      OfferNewName();
    }
  }
  // The name field starts with the entry under the cursor, as every move of it does.
  OnSelect();
  const bool titled = place == Place::kTitled;
  ui->SetPaneKeyMask(pane.get(), titled || allowNew ? 0 : kMaskNoNewName);
  ShowInMask(&form);
  const bool sub = place == Place::kSubWindow;
  if (sub) {
    // Form record 0 says that the form is loaded already; reading it again here would replace the
    // boxes bound above.
    if (!ui->OpenPopup(nullptr, pane.get(), file, record, static_cast<std::int16_t>(record + 1), 0,
                       kSubColumn, kSubRow)) {
      // Nothing was opened, so nothing is closed; the pane scope still drops the pane.
      return false;
    }
    // Comes after the popup is made and the form bound, as the editor takes the form's selected
    // field.
    ui->AttachEditor(pane.get());
  } else {
    ui->ShowPaneTitled(pane.get(), file, record, titled ? kTitleText : kFrameTitle);
  }
  std::int16_t code = 0;
  for (;;) {
    code = sub ? ui->WaitSubCode() : ui->WaitForCode();
    if (code == KEY_F3 || code == 53) {
      // The new name's entry: the first one.
      if (allowNew) {
        Select(0);
        OnSelect();
        ui->MoveCursor(pane.get(), 0);
      }
      // Taken here even when new names are not allowed, so this key does not end the window as a
      // labelled key otherwise would.
      continue;
    }
    if (code == KEY_DOUBLE_CLICK) {
      // A double click counts as F2, so that Accepted gives true for it.
      code = KEY_F2;
      break;
    }
    if (sub ? ui->IsSubExitCode(code) : ui->IsExitCode(code)) {
      break;
    }
  }
  if (sub) {
    ui->CloseSubWindow();
  } else {
    ui->EndPanePage();
  }
  return Accepted(code);
}

// ---- the file object

Kel_FILE_DIR::~Kel_FILE_DIR() = default;

bool Kel_FILE_DIR::ChooseAmongFiles(Kel_BLC* name, bool allowNew, bool titled, bool withExt) {
  Kel_ELO_DIR list;
  const bool found = list.AddMatchingFiles(*this);
  // An empty search is an error only when an existing file is required; otherwise the window opens
  // with the new name alone.
  if (!found && !allowNew) {
    ShowDirError(Kel_ELO_DIR::kMsgNoFiles);
    return false;
  }
  if (found) {
    list.SortByName(Kel_ELO_DIR::kDescending);
  }
  list.Chosen().Assign(&Name());
  const bool accepted = titled ? list.ChooseTitled(Kel_ELO_DIR::kMaskFile, Kel_ELO_DIR::kTitledPage)
                               : list.Choose(allowNew);
  if (!accepted) {
    return false;
  }
  // The file object changes only after acceptance: with the extension taken from the chosen text,
  // or with the name alone so that its own extension stays.
  if (withExt) {
    SetNameAndExt(&list.Chosen());
  } else {
    SetName(&list.Chosen());
  }
  if (name != nullptr) {
    name->Assign(&list.Chosen());
  }
  return true;
}

bool Kel_FILE_DIR::ChooseExisting(Kel_BLC* name, bool titled, bool withExt) {
  // A file that vanished since the listing is no choice: the file object and the caller's
  // name stay as they were.
  NameKeeper keep(*this);
  Kel_BLC_STR chosen;
  // Exists is asked last, because it tests the name that ChooseAmongFiles has just set.
  if (!ChooseAmongFiles(&chosen, false, titled, withExt) || !Exists()) {
    keep.Restore();
    return false;
  }
  if (name != nullptr) {
    name->Assign(&chosen);
  }
  return true;
}

bool Kel_FILE_DIR::ChooseFile(Kel_BLC* name, bool allowNew) {
  if (allowNew) {
    // A new name need not exist yet, so this way goes round the test in ChooseExisting.
    return ChooseAmongFiles(name, true, false, true);
  }
  return ChooseExisting(name, false, true);
}

bool Kel_FILE_DIR::ChooseFileTitled(Kel_BLC* name) {
  return ChooseExisting(name, true, false);
}

bool Kel_FILE_DIR::ChooseExistingFile(Kel_BLC* name) {
  return ChooseExisting(name, false, false);
}

bool Kel_FILE_DIR::ChooseOrNewFile(Kel_BLC* name) {
  return ChooseAmongFiles(name, true, false, false);
}

// Works on the caller's name alone: it gives the starting entry and receives the choice, while the
// file object's own name is not set. With a null name the window still runs and only the result
// tells of it.
bool Kel_FILE_DIR::ChooseByName(Kel_BLC* name, bool allowNew, bool folders, bool sub) {
  Kel_ELO_DIR list;
  const bool found = folders ? list.AddFolders(*this) : list.AddMatchingFiles(*this);
  if (!found && !allowNew) {
    ShowDirError(Kel_ELO_DIR::kMsgNoFolders);
    return false;
  }
  list.SortByName(Kel_ELO_DIR::kDescending);
  if (name != nullptr) {
    list.Chosen().Assign(name);
  }
  const bool accepted =
      sub ? list.ChooseInSubWindow(Kel_ELO_DIR::kMaskFile, Kel_ELO_DIR::kSubWindowPage, allowNew)
          : list.Choose(allowNew);
  if (accepted && name != nullptr) {
    name->Assign(&list.Chosen());
  }
  return accepted;
}

bool Kel_FILE_DIR::ChooseFolder(Kel_BLC* name, bool allowNew) {
  return ChooseByName(name, allowNew, true, false) && FolderExists();
}

bool Kel_FILE_DIR::ChooseFileInForm(Kel_WP_CL* pane, Kel_BLC* name, bool allowNew) {
  if (pane == nullptr) {
    // The pane is only tested, not used: without one the choice goes among folders in the frame's
    // page, with one among files in a sub-window.
    return ChooseFolder(name, allowNew);
  }
  return ChooseByName(name, allowNew, false, true);
}

// Changes the last folder of the path for one beside it. From A\B the last part B is taken off,
// the folders of A are listed with B as starting name, and choosing C gives A\C.
bool Kel_FILE_DIR::ChooseSiblingFolder(Kel_BLC* name) {
  Kel_BLC_STR saved;
  saved.Assign(&Folder());
  Kel_BLC_STR last;
  PopFolder(&last);
  Kel_ELO_DIR list;
  const bool found = list.AddFolders(*this);
  if (!found) {
    ShowDirError(Kel_ELO_DIR::kMsgNoFiles);
    Folder().Assign(&saved);
    return false;
  }
  list.SortByName(Kel_ELO_DIR::kDescending);
  list.Chosen().Assign(&last);
  if (!list.Choose(false)) {
    // PopFolder has already shortened the path, so a choice that is given up must put the saved
    // one back.
    Folder().Assign(&saved);
    return false;
  }
  AddFolder(&list.Chosen());
  if (name != nullptr) {
    name->Assign(&list.Chosen());
  }
  return FolderExists();
}
