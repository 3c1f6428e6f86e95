// The settings in forms: every setting bound to a form field by its id, the settings pages,
// the printer choice among the installed printers and the access check of the lock command.
#include <cstring>
#include <string>
#include <vector>

#include "base/Kel_BLC.h"
#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "base/Kel_PWD.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_LDBO.h"
#include "model/Kel_MSK.h"
#include "shell/Kel_DOKU.h"
#include "shell/Kel_FRM.h"
#include "shell/Kel_WP_MSK.h"

namespace {

// What a field id (less the base) stands for in the configuration.
struct Target {
  enum Kind { kNone, kUnbind, kString, kLong, kShort, kBits };
  Kind kind = kNone;
  // Points at the live setting, not at a copy. The kind decides the cast: Kel_BLC for kString, 32
  // bits for kLong, 16 for kShort and 8 for kBits, so kind and pointer must be changed together.
  void* p = nullptr;
};

// The one map from id to storage. Both BindSettingField and SettingsSnapshot go through it, so an
// id added here is bound and is also put back on dismissal. For example, 43 yields usr.Setting(3).
// String and long targets may carry a null pointer, which the callers test.
Target SettingTarget(Kel_CFG& cfg, int d) {
  Kel_CFG_USR& usr = cfg.Usr();
  auto str = [](Kel_BLC* s) { return Target{Target::kString, s}; };
  if (d == 5) {
    return str(&cfg.Title());
  }
  if (d == 6) {
    return str(&cfg.StartMenuFile());
  }
  if (d == 7) {
    return str(&cfg.CommandLine());
  }
  if (d == 9) {
    return str(&cfg.Sys().WorkingFolder());
  }
  if (d >= 10 && d <= 19) {
    return d <= 17 ? str(usr.HeaderLineText(d - 10)) : Target{Target::kUnbind};
  }
  if (d >= 20 && d <= 29) {
    return d <= 27 ? Target{Target::kLong, usr.NumberSlot(d - 20)} : Target{Target::kUnbind};
  }
  if (d == 30) {
    return {Target::kShort, &cfg.formNumberA};
  }
  if (d == 31) {
    return {Target::kShort, &cfg.formNumberB};
  }
  if (d == 32) {
    return {Target::kBits, &cfg.formFlags};
  }
  if (d == Kel_CFG::kFieldPassword) {
    // The stored hash is never shown nor overwritten in place.
    return str(&cfg.NewPassword());
  }
  if (d >= 40 && d <= 49) {
    return d <= 47 ? str(usr.Setting(d - 40)) : Target{Target::kUnbind};
  }
  if (d >= 60 && d <= 89) {
    return d <= 81 ? str(usr.UserEntry(d - 60)) : Target{Target::kUnbind};
  }
  if (d >= 90 && d <= 99) {
    return d <= 97 ? str(cfg.FreeText(d - 90)) : Target{Target::kUnbind};
  }
  return {};
}

// The values a form may change, taken before it is shown and put back when it is left
// without confirming: a dismissed page must not leave its edits in force.
class SettingsSnapshot {
 public:
  // Must be built before the form is bound, because the boxes write straight into the settings. It
  // copies every mapped setting, not just those on the form about to be shown.
  explicit SettingsSnapshot(Kel_CFG& cfg) : m_cfg(cfg) {
    for (int d = 0; d < kIds; ++d) {
      const Target t = SettingTarget(cfg, d);
      Value& v = m_values[d];
      if (t.p == nullptr) {
        continue;
      }
      if (t.kind == Target::kString) {
        const auto* text = static_cast<const Kel_BLC*>(t.p);
        // An empty block leaves the saved text empty without reading its data, and Restore then
        // writes that empty text back.
        if (text->Length() > 0) {
          v.text.assign(reinterpret_cast<const char*>(text->Data()),
                        static_cast<std::size_t>(text->Length()));
        }
      } else if (t.kind == Target::kLong) {
        // All three number kinds fit in 32 bits, so the narrowing casts in Restore give back the
        // exact old value.
        v.number = *static_cast<std::int32_t*>(t.p);
      } else if (t.kind == Target::kShort) {
        v.number = *static_cast<std::int16_t*>(t.p);
      } else if (t.kind == Target::kBits) {
        v.number = *static_cast<std::uint8_t*>(t.p);
      }
    }
  }
  SettingsSnapshot(const SettingsSnapshot&) = delete;
  SettingsSnapshot& operator=(const SettingsSnapshot&) = delete;

  // Asks SettingTarget for each address again instead of keeping pointers from the constructor.
  // Text goes back through c_str, so it ends at its first zero byte.
  void Restore() {
    for (int d = 0; d < kIds; ++d) {
      const Target t = SettingTarget(m_cfg, d);
      const Value& v = m_values[d];
      if (t.p == nullptr) {
        continue;
      }
      if (t.kind == Target::kString) {
        static_cast<Kel_BLC*>(t.p)->SetText(v.text.c_str());
      } else if (t.kind == Target::kLong) {
        *static_cast<std::int32_t*>(t.p) = v.number;
      } else if (t.kind == Target::kShort) {
        *static_cast<std::int16_t*>(t.p) = static_cast<std::int16_t>(v.number);
      } else if (t.kind == Target::kBits) {
        *static_cast<std::uint8_t*>(t.p) = static_cast<std::uint8_t>(v.number);
      }
    }
  }

 private:
  // Covers d from 0 to 99, the range BindSettingField accepts. The two limits must move together,
  // or a bound setting would miss its restore.
  static constexpr int kIds = 100;
  struct Value {
    std::string text;
    std::int32_t number = 0;
  };
  // A reference only: the configuration must outlive the snapshot.
  Kel_CFG& m_cfg;
  Value m_values[kIds];
};

// Room for every text a password field takes, so that typing never moves it elsewhere.
constexpr std::int32_t kPasswordRoom = 256;

// Clears the whole capacity rather than the length, because characters deleted while typing can
// still lie behind the current end. The block keeps its memory and can be used again.
void WipeBlock(Kel_BLC& block) {
  if (block.Data() != nullptr && block.Capacity() > 0) {
    Kel_PWD::Wipe(block.Data(), static_cast<std::size_t>(block.Capacity()));
  }
  block.SetLen(0);
  block.SetPos(0);
}

// Trailing blanks off a copy; the copy's length.
std::int32_t TrimmedLength(const Kel_BLC& text) {
  // Only spaces are cut: "abc  " gives 3, and a text of nothing but spaces gives 0.
  std::int32_t n = text.Length();
  while (n > 0 && text.Data()[n - 1] == ' ') {
    --n;
  }
  return n;
}

bool IsConfirm(std::int16_t code) {
  return code == KEY_F2 || code == KEY_ENTER || code == KEY_BUTTON_BASE + 2;
}

}  // namespace

// The base lets a form shift its ids: field 143 with base 100 becomes d 43. True means the box is
// now bound; an unknown id and an unbound box both give false.
bool Kel_CFG::BindSettingField(Kel_BOX0* box, std::int16_t base) {
  if (box == nullptr) {
    return false;
  }
  const int d = box->GetFieldId() - base;
  if (d < 0 || d > 99) {
    return false;
  }
  // Done before the box receives the block's address, and skipped when the room is already there.
  if (d == kFieldPassword && m_newPassword.Capacity() < kPasswordRoom) {
    m_newPassword.Alloc(kPasswordRoom);
  }
  const Target t = SettingTarget(*this, d);
  switch (t.kind) {
    case Target::kString:
      return t.p != nullptr && box->BindString(static_cast<Kel_BLC*>(t.p));
    case Target::kLong:
      return t.p != nullptr && box->BindLong(static_cast<std::int32_t*>(t.p));
    case Target::kShort:
      return box->BindShort(static_cast<std::int16_t*>(t.p));
    case Target::kBits:
      return box->BindBitByte(static_cast<std::uint8_t*>(t.p));
    case Target::kUnbind:
      box->Unbind();
      return false;
    case Target::kNone:
      break;
  }
  return false;
}

bool Kel_CFG::BindSettingsForm(Kel_MSK* form, std::int16_t base) {
  if (form == nullptr) {
    return false;
  }
  bool any = false;
  for (std::int32_t i = 0; i < form->Count(); ++i) {
    // The cast gives null for any element that is not a Kel_BOX0, and BindSettingField turns null
    // away, so no test is needed here.
    if (BindSettingField(dynamic_cast<Kel_BOX0*>(form->Peek(i)), base)) {
      any = true;
    }
  }
  return any;
}

// The tens digit of the id picks the group and the units digit the entry, so id 23 means group 2,
// entry 3. Units past the last entry unbind the box; ids of other groups are left alone.
void Kel_CFG_SYS::BindSysForm(Kel_MSK* form) {
  if (form == nullptr) {
    return;
  }
  for (std::int32_t i = 0; i < form->Count(); ++i) {
    auto* box = dynamic_cast<Kel_BOX0*>(form->Peek(i));
    if (box == nullptr) {
      continue;
    }
    const int d = box->GetFieldId();
    const int group = d / 10;
    // The sign needs its own test because division rounds toward zero: -5 / 10 is 0, not a
    // negative group.
    if (d < 0 || group < GROUP_INSTALL || group > GROUP_DATA) {
      continue;
    }
    if (d % 10 < kEntries) {
      box->BindString(Entry(group, d % 10));
    } else {
      box->Unbind();
    }
  }
}

bool Kel_CFG_SYS::EditSysSettings() {
  if (!g_Frame.ShowFormPage(Kel_CFG::kFormFile, Kel_CFG::kSysForm, 0)) {
    return false;
  }
  // Copied before BindSysForm, since the form edits the live entries.
  std::string before[kGroups][kEntries];
  for (int g = 0; g < kGroups; ++g) {
    for (int i = 0; i < kEntries; ++i) {
      before[g][i] = m_entries[g][i].Text();
    }
  }
  BindSysForm(g_Frame.CurrentForm());
  // False from this method covers both a dismissed page and a failed save, but the old entries
  // come back only after a dismissal.
  if (g_Frame.ConfirmCurrentForm(true)) {
    return SaveSysCfg();
  }
  for (int g = 0; g < kGroups; ++g) {
    for (int i = 0; i < kEntries; ++i) {
      m_entries[g][i].SetText(before[g][i].c_str());
    }
  }
  return false;
}

// An empty field returns before anything is asked, so confirming a page without touching the
// password opens no second page. A field of blanks only is wiped and leaves the old password in
// place.
bool Kel_CFG::TakeNewPassword() {
  if (m_newPassword.Length() == 0) {
    return false;
  }
  const std::int32_t n = TrimmedLength(m_newPassword);
  // The old password first: a settings page must not lift or change a lock it cannot open.
  bool taken = n > 0 && CheckPassword() &&
               m_usr.SetPassword(reinterpret_cast<const char*>(m_newPassword.Data()),
                                 static_cast<std::size_t>(n));
  WipeBlock(m_newPassword);
  return taken;
}

// Confirmed values stay in force in memory; nothing is written to storage here, unlike in
// EditSettings. The result tells whether the page was confirmed, not whether a new password was
// accepted.
bool Kel_CFG::ShowSettingsForm(std::int16_t n) {
  if (!g_Frame.ShowFormPage(kFormFile, n, 0)) {
    return false;
  }
  SettingsSnapshot before(*this);
  BindSettingsForm(g_Frame.CurrentForm(), 0);
  const bool confirmed = g_Frame.ConfirmCurrentForm(true);
  if (confirmed) {
    TakeNewPassword();
  } else {
    before.Restore();
  }
  // Needed besides the wipe in TakeNewPassword, which is not reached for a dismissed page or for a
  // field emptied again by hand.
  WipeBlock(m_newPassword);
  return confirmed;
}

// Runs its own wait loop instead of ConfirmCurrentForm, because the printer key has to open a
// choice and then return to the same page.
bool Kel_CFG::EditSettings(const char* file, std::int16_t n) {
  if (!g_Frame.ShowFormPage(file, n, 0)) {
    return false;
  }
  SettingsSnapshot before(*this);
  BindSettingsForm(g_Frame.CurrentForm(), 0);
  g_Frame.RefreshForm(true, true);
  bool save = false;
  for (;;) {
    const std::int16_t code = g_Frame.WaitForCode();
    if (code == KEY_F2 || code == KEY_BUTTON_BASE + 2 || code == KEY_MARKER_BASE + 2) {
      save = true;
      break;
    }
    if (code == KEY_F3 || code == KEY_BUTTON_BASE + 3 || code == KEY_MARKER_BASE + 3) {
      OnPrinterField(g_Frame.MainPane().Body());
    } else if (code == 9 || code == KEY_EXIT || code == KEY_BUTTON_BASE + 9) {
      break;
    }
    // A page whose body went has nothing left to wait for.
    if (g_Frame.MainPane().Body() == nullptr) {
      break;
    }
  }
  g_Frame.EndFormPage();
  bool saved = false;
  if (save) {
    // After the page: the old password is asked on a page of its own.
    TakeNewPassword();
    // Saves the other settings even when the new password was not taken.
    saved = m_usr.SaveUsrCfg();
    // The report writer reads the printer's name anew, so a changed printer counts at once,
    // whether or not the save succeeded.
    g_Doku.Setup(1);
  } else {
    before.Restore();
  }
  WipeBlock(m_newPassword);
  return saved;
}

// Appends without clearing, which lets ChoosePrinter join local and network printers in one list.
// If a row cannot be added, the rows so far stay and the result is still true.
bool Kel_CFG::ListPrinters(DWORD flags, Kel_LDBO* list) {
  if (list == nullptr) {
    return false;
  }
  for (const Kel_CFG_PRINTER& printer : Kel_CFG_EnumPrinters(flags)) {
    auto* row = dynamic_cast<Kel_LDBE*>(list->AppendNew());
    if (row == nullptr) {
      break;
    }
    row->Name().SetText(printer.name.c_str());
    row->Text().SetText(printer.description.c_str());
  }
  return true;
}

bool Kel_CFG::ChoosePrinter(int which, Kel_WP_CL* pane, Kel_BOX0* box) {
  if (which != 1 && which != 2) {
    return false;
  }
  Kel_BLC_STR* current =
      m_usr.Setting(which == 2 ? Kel_CFG_USR::SET_PRINTER_2 : Kel_CFG_USR::SET_PRINTER_1);
  if (current == nullptr) {
    return false;
  }
  Kel_LDBO printers;
  ListPrinters(PRINTER_ENUM_LOCAL, &printers);
  ListPrinters(PRINTER_ENUM_NETWORK, &printers);
  if (printers.Count() == 0) {
    g_Frame.ShowError(kTextFile, kMsgNoPrinter);
    return false;
  }
  printers.Renumber(10);
  // Zero means no preselection: the setting is empty or names a printer that is not in the list.
  std::int32_t number = 0;
  if (const Kel_LDBE* preselected = current->Length() > 0 ? printers.PeekName(current) : nullptr) {
    number = preselected->GetNumber();
  }
  HWND owner = pane != nullptr ? pane->Hwnd() : nullptr;
  // The number goes in as the preselected row and comes back as the chosen one.
  if (!printers.ChooseBelowBoxFrom(number, kTextFile, kPrinterChoosePage, owner, box) ||
      number <= 0) {
    return false;
  }
  auto* chosen = dynamic_cast<Kel_LDBE*>(printers.PeekNumber(number));
  return chosen != nullptr && current->SetText(chosen->Name().Text());
}

// Returns the selected field's id, or 0 without one, whether or not a printer was chosen.
std::int16_t Kel_CFG::OnPrinterField(Kel_WP_CL* pane) {
  Kel_MSK* form = pane != nullptr ? pane->Content() : nullptr;
  Kel_BOX* field = form != nullptr ? form->SelectedBox() : nullptr;
  if (field == nullptr) {
    return 0;
  }
  const std::int16_t id = field->GetFieldId();
  if (id != kFieldPrinter1 && id != kFieldPrinter2) {
    return id;
  }
  if (ChoosePrinter(id == kFieldPrinter1 ? 1 : 2, pane, field)) {
    if (auto* formPane = dynamic_cast<Kel_WP_MSK*>(pane)) {
      // The name was written into the setting behind the open editor, so the editor has to take it
      // up again.
      formPane->RebindEditor();
    }
  }
  return id;
}

bool Kel_CFG::CheckPassword() {
  return AskPassword(m_usr.Setting(Kel_CFG_USR::SET_PASSWORD));
}

// Without a stored entry, or with one of blanks only, access is granted and no page appears. If
// the page cannot be shown, access is refused.
bool Kel_CFG::AskPassword(const Kel_BLC* stored) {
  const std::int32_t storedLen = stored != nullptr ? TrimmedLength(*stored) : 0;
  if (storedLen == 0) {
    return true;
  }
  // The stored entry is copied: the page may run code that changes the settings.
  const std::string lock(reinterpret_cast<const char*>(stored->Data()),
                         static_cast<std::size_t>(storedLen));
  if (!g_Frame.ShowFormPage(kTextFile, kPasswordPage, 0)) {
    return false;
  }
  Kel_BLC_STR typed(kPasswordRoom);
  if (Kel_MSK* form = g_Frame.CurrentForm()) {
    form->BindStringById(kPasswordField, &typed);
  }
  const std::int16_t code = g_Frame.RunCurrentForm(true);
  // The typed text is compared only after a confirming code; leaving the page any other way
  // refuses access.
  const bool granted =
      IsConfirm(code) &&
      Kel_PWD::Matches(lock.data(), lock.size(), reinterpret_cast<const char*>(typed.Data()),
                       static_cast<std::size_t>(typed.Length()));
  WipeBlock(typed);
  return granted;
}
