// The organisation's lists: plan lines "112;kind;number;name;text;v1;v2;program;third;second;
// hardware;;;;;" and user lines as every list database writes them.
#include "model/Kel_ORGA.h"

#include <initializer_list>
#include <new>

#include "base/Kel_CFG.h"
#include "base/Kel_Codes.h"
#include "model/Kel_BOX.h"
#include "model/Kel_BOX0.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_FILE_DIR.h"
#include "model/Kel_MSK.h"

namespace {

// Keeps two lists, plans and users, in files of the organisation folder and lets the operator pick
// entries from them. A pick arrives in the list's scratch element and is copied out, so the
// current article and user are separate objects that later edits of a list leave alone. Questions
// about the test program go through one replaceable Kel_ORGA_PROGRAM, with a fallback that answers
// false. Plan entries add two values and four texts to the base entry, and their line writer and
// reader must keep the same field order.
constexpr int kOrganisationFolder = 2;
// The plan fields whose pop-up form opens on F4, a right or a double click.
constexpr std::int16_t kPopupField = Kel_ELE::kFieldKind;
constexpr std::int16_t kPopupFieldAlt = 14;

bool OneOf(std::int16_t code, std::initializer_list<std::int16_t> codes) {
  for (std::int16_t c : codes) {
    if (c == code) {
      return true;
    }
  }
  return false;
}

// A file of the organisation folder.
bool SetOrganisationFile(Kel_FILE& file, const char* name) {
  // The bare name goes in first, because ApplyDataFolder works on the file object that already
  // holds it.
  file.SetPath(name);
  return g_Cfg.Sys().ApplyDataFolder(kOrganisationFolder, &file);
}

// The value field of a plan line: an empty field keeps the cleared value.
void ReadValue(Kel_BLC* line, std::int32_t& value) {
  Kel_BLC_STR field;
  // The field is taken from the line even when it is empty, so the next read starts at the field
  // after it. With "...;;7;" the first value keeps its cleared 48 and the second becomes 7.
  Kel_LDBE::ReadLineField(line, &field);
  field.SetPos(0);
  if (field.Length() > 0) {
    value = field.ReadInt();
  }
}

// A null g_program stands for this fallback, so callers of Kel_GetOrgaProgram need no null test.
Kel_ORGA_PROGRAM g_noProgram;
Kel_ORGA_PROGRAM* g_program = nullptr;

}  // namespace

// ---- the test data's side

Kel_ORGA_PROGRAM::~Kel_ORGA_PROGRAM() = default;

// Like the other fallback answers, this leaves its argument untouched; NewPlanEntry then sees
// empty strings.
bool Kel_ORGA_PROGRAM::ProgramName(Kel_BLC*) {
  return false;
}

bool Kel_ORGA_PROGRAM::LoadProgram(Kel_BLC*) {
  return false;
}

bool Kel_ORGA_PROGRAM::ProgramTexts(Kel_BLC*, Kel_BLC*) {
  return false;
}

bool Kel_ORGA_PROGRAM::ChooseProgramFile(Kel_WP_CL*) {
  return false;
}

bool Kel_ORGA_PROGRAM::EditPlanData(Kel_WP_CL*) {
  return false;
}

Kel_ORGA_PROGRAM* Kel_GetOrgaProgram() {
  return g_program != nullptr ? g_program : &g_noProgram;
}

// Only the pointer is stored, so the object must stay alive while it is installed. The previous
// value may be null, and passing it back restores the earlier state.
Kel_ORGA_PROGRAM* Kel_SetOrgaProgram(Kel_ORGA_PROGRAM* program) {
  Kel_ORGA_PROGRAM* previous = g_program;
  g_program = program;
  return previous;
}

// ---- the plan entry

Kel_LDBE_ATL::~Kel_LDBE_ATL() = default;

bool Kel_LDBE_ATL::CopyFrom(const Kel_BAS* other) {
  // The cast gives null for a null pointer and for an entry of another class, so both are refused
  // before anything is copied.
  const auto* o = dynamic_cast<const Kel_LDBE_ATL*>(other);
  if (o == nullptr || !Kel_LDBE::CopyFrom(o)) {
    return false;
  }
  m_firstValue = o->m_firstValue;
  m_secondValue = o->m_secondValue;
  m_program.Assign(&o->m_program);
  m_secondText.Assign(&o->m_secondText);
  m_thirdText.Assign(&o->m_thirdText);
  m_hardware.Assign(&o->m_hardware);
  return true;
}

void Kel_LDBE_ATL::Clear() {
  Kel_LDBE::Clear();
  m_program.Clear();
  m_secondText.Clear();
  m_thirdText.Clear();
  m_hardware.Clear();
  // The cleared first value is 48, not 0, and this is what an empty field in a line leaves behind.
  m_firstValue = kFirstValueCleared;
  m_secondValue = 0;
}

bool Kel_LDBE_ATL::BindBox(Kel_BOX0* field, std::int16_t fieldId) {
  if (field == nullptr) {
    return false;
  }
  // An id below 1 means the box's own id decides.
  const std::int16_t id = fieldId < 1 ? field->GetFieldId() : fieldId;
  switch (id) {
    case kFieldFirstValue:
      // The box gets the member's address, so the entry must outlive the binding.
      return field->BindLong(&m_firstValue);
    case kFieldSecondValue:
      return field->BindLong(&m_secondValue);
    case kFieldProgram:
      return BindLineText(field, &m_program);
    case kFieldSecondText:
      return BindLineText(field, &m_secondText);
    case kFieldHardware:
      return BindLineText(field, &m_hardware);
    case kFieldThirdText:
      return BindLineText(field, &m_thirdText);
    default:
      // The base gets fieldId as it came, so an id below 1 reaches it unresolved.
      return Kel_LDBE::BindBox(field, fieldId);
  }
}

bool Kel_LDBE_ATL::WriteLine(Kel_BLC* line) const {
  if (line == nullptr || !FitsLine()) {
    return false;
  }
  // All four texts are checked before the line is cleared, so a refused entry leaves the caller's
  // line as it was.
  for (const Kel_BLC_STR* s : {&m_program, &m_secondText, &m_thirdText, &m_hardware}) {
    if (!TakesFieldText(s)) {
      return false;
    }
  }
  line->Clear();
  // The 255 extra covers the code, the numbers and the separators: even four numbers of 11
  // characters with their ';' take only 48.
  line->Alloc(m_name.Length() + m_text.Length() + m_program.Length() + m_secondText.Length() +
              m_thirdText.Length() + m_hardware.Length() + 255);
  // Kind 1, number 5, name A, text B, values 48 and 0, program P, second text S, third text T and
  // hardware H give "112;1;5;A;B;48;0;P;T;S;H;;;;;".
  line->AppendText("112;");
  line->AppendInt(m_kind, 1, ';');
  line->AppendInt(m_number, 1, ';');
  // The third text stands before the second.
  for (const Kel_BLC_STR* s : {&m_name, &m_text}) {
    line->Append(s);
    line->AppendText(";");
  }
  line->AppendInt(m_firstValue, 1, ';');
  line->AppendInt(m_secondValue, 1, ';');
  for (const Kel_BLC_STR* s : {&m_program, &m_thirdText, &m_secondText, &m_hardware}) {
    line->Append(s);
    line->AppendText(";");
  }
  line->AppendText(";;;;");
  line->ExtendLenToPos();
  line->Terminate(0);
  return true;
}

bool Kel_LDBE_ATL::ParseLine(Kel_BLC* line) {
  // Clearing comes first, so a refused line leaves a cleared entry and not the old one.
  Clear();
  if (line == nullptr || line->Length() <= 1) {
    return false;
  }
  line->SetPos(0);
  // The reads below go on field by field from where ParseNumbered stops, so their order must match
  // WriteLine.
  ParseNumbered(line);
  ReadValue(line, m_firstValue);
  ReadValue(line, m_secondValue);
  ReadLineField(line, &m_program);
  ReadLineField(line, &m_thirdText);
  ReadLineField(line, &m_secondText);
  ReadLineField(line, &m_hardware);
  return true;
}

// ---- the plan list

Kel_LDBO_ATL::Kel_LDBO_ATL() = default;

Kel_LDBO_ATL::~Kel_LDBO_ATL() = default;

// Makes the list's entries plan entries, which the casts in ChooseAndLoadProgram and NewPlanEntry
// rely on.
Kel_ELLI* Kel_LDBO_ATL::NewElement() {
  auto* e = new (std::nothrow) Kel_LDBE_ATL();
  if (e != nullptr) {
    e->Clear();
  }
  return e;
}

void Kel_LDBO_ATL::FormFileName(Kel_FILE* file) {
  if (file != nullptr) {
    file->SetNameText("DbArtLi");
  }
}

bool Kel_LDBO_ATL::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, "DbArtLi.TSY");
}

bool Kel_LDBO_ATL::SetPlanFile(bool) {
  SetOrganisationFile(m_file, kFileName);
  return true;
}

std::int16_t Kel_LDBO_ATL::OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) {
  Kel_ELO_UI* ui = Kel_GetListUI();
  Kel_MSK* form = pane != nullptr ? ui->PaneForm(pane) : nullptr;
  Kel_BOX0* field = form != nullptr ? form->SelectedBox() : nullptr;
  if (field == nullptr) {
    return ST_NOT_HANDLED;
  }
  switch (field->GetFieldId()) {
    case kPopupField:
    case kPopupFieldAlt:
      if (!OneOf(code, {4, 20, 22, 54, 84})) {
        return ST_NOT_HANDLED;
      }
      // The code is passed by reference, so the caller sees KEY_F4 whichever of the accepted codes
      // came in.
      code = KEY_F4;
      FieldPopup(kKindPopup, pane);
      return ST_OK;
    case Kel_LDBE_ATL::kFieldProgram:
      if (!OneOf(code, {3, 20, 22, 53, 83, 114})) {
        return ST_NOT_HANDLED;
      }
      // The chosen file goes into the field's text behind the editor, so the editor is bound
      // again; without a choice there is nothing to show. Either way the command counts as
      // handled.
      if (Kel_GetOrgaProgram()->ChooseProgramFile(pane)) {
        ui->RebindEditor(pane);
      }
      return ST_OK;
    case Kel_LDBE_ATL::kFieldHardware:
      if (!OneOf(code, {3, 20, 22, 53, 83, 114})) {
        return ST_NOT_HANDLED;
      }
      Kel_GetOrgaProgram()->EditPlanData(pane);
      return ST_OK;
    default:
      return Kel_LDBO::OnFieldCommand(code, pane);
  }
}

bool Kel_LDBO_ATL::ChooseListFile() {
  Kel_FILE_DIR dir;
  dir.CopyName(&m_file);
  if (!dir.ChooseFileTitled(nullptr)) {
    return false;
  }
  // The new name is taken over before the folder check, so a false result from that check does not
  // bring the old name back.
  m_file.CopyName(&dir);
  return m_file.EnsureFolder(false);
}

bool Kel_LDBO_ATL::ChooseTarget(Kel_FILE* target) {
  Kel_FILE_DIR dir;
  dir.CopyName(&m_file);
  if (!dir.ChooseOrNewFile(nullptr) || !dir.EnsureFolder(false)) {
    return false;
  }
  return target->CopyName(&dir);
}

bool Kel_LDBO_ATL::SaveListAs() {
  Kel_FILE target;
  // Copies the file as it is stored; entries changed only in memory are not part of it. The list
  // moves to the new name only after the copy succeeded.
  if (!ChooseTarget(&target) || !m_file.CopyTo(&target)) {
    return false;
  }
  return m_file.CopyName(&target);
}

bool Kel_LDBO_ATL::NewListFile() {
  Kel_FILE target;
  target.SetMode(FILE_MODE_ASK);
  if (!ChooseTarget(&target) || !target.OpenWrite()) {
    return false;
  }
  // Opening for writing and closing at once leaves the new file empty.
  target.Close();
  return m_file.CopyName(&target);
}

bool Kel_LDBO_ATL::DeleteListFile() {
  Kel_FILE target;
  return ChooseTarget(&target) && target.DeleteAsk();
}

bool Kel_LDBO_ATL::TakeChosenArticle() {
  if (!Choose(0) || Scratch() == nullptr) {
    return false;
  }
  return m_chosen.CopyFrom(Scratch());
}

bool Kel_LDBO_ATL::ChooseAndLoadProgram() {
  if (!Choose(0)) {
    return false;
  }
  const auto* plan = dynamic_cast<const Kel_LDBE_ATL*>(Scratch());
  if (plan == nullptr) {
    return false;
  }
  // LoadProgram changes the name in place, so it gets a copy and the chosen entry stays as it was.
  Kel_BLC_STR name;
  name.Assign(&plan->Program());
  // The load reports its own failures; the choice stands.
  Kel_GetOrgaProgram()->LoadProgram(&name);
  return true;
}

bool Kel_LDBO_ATL::NewPlanEntry() {
  // The index is taken before Load reads the list anew and is selected again afterwards, so the
  // edit still starts there when no new entry can be added.
  const std::int32_t remembered = SelectedIndex();
  if (!Load()) {
    return false;
  }
  Select(remembered);
  // Prepending puts the entry at index 0, and Seek moves the cursor there because Current reads
  // the cursor.
  if (PrependNew() && Seek(0)) {
    // The new plan is the one the edit starts on.
    Select(0);
    if (auto* plan = dynamic_cast<Kel_LDBE_ATL*>(Current())) {
      Kel_ORGA_PROGRAM* program = Kel_GetOrgaProgram();
      Kel_BLC_STR name;
      // The program name first fills all three texts, then a title or header that is not empty
      // replaces its copy. Program "P1" with title "Pump" and no header gives name "Pump" and text
      // "P1".
      program->ProgramName(&name);
      plan->Program().Assign(&name);
      plan->Name().Assign(&name);
      plan->Text().Assign(&name);
      Kel_BLC_STR title;
      Kel_BLC_STR header;
      program->ProgramTexts(&title, &header);
      if (title.Length() > 0) {
        plan->Name().Assign(&title);
      }
      if (header.Length() > 0) {
        plan->Text().Assign(&header);
      }
    }
  }
  SaveAfterEdit(Edit(1, 10, 50));
  // True tells that the list was loaded, not that the edit was confirmed.
  return true;
}

// ---- the user list

Kel_LDBO_USR::Kel_LDBO_USR() = default;

Kel_LDBO_USR::~Kel_LDBO_USR() = default;

void Kel_LDBO_USR::FormFileName(Kel_FILE* file) {
  if (file != nullptr) {
    file->SetNameText("DbUsrLi");
  }
}

bool Kel_LDBO_USR::MaskFile(Kel_FILE* file) {
  return LocateMaskFile(file, "DbUsrLi.TSY");
}

bool Kel_LDBO_USR::SetFile() {
  SetOrganisationFile(m_file, kFileName);
  return true;
}

// ---- the organisation

Kel_ORGA::Kel_ORGA() {
  m_currentArticle.Clear();
  m_currentUser.Clear();
}

Kel_ORGA::~Kel_ORGA() = default;

bool Kel_ORGA::Init(bool flag) {
  const bool plans = m_articles.SetPlanFile(flag);
  // SetFile stands left of the &&, so the user file is set even when plans is false.
  return m_users.SetFile() && plans;
}

bool Kel_ORGA::TakeChosenArticle() {
  if (!m_articles.TakeChosenArticle()) {
    return false;
  }
  return m_currentArticle.CopyFrom(&m_articles.ChosenArticle());
}

bool Kel_ORGA::ChooseAndLoadProgram() {
  if (!m_articles.ChooseAndLoadProgram()) {
    return false;
  }
  // This copy comes straight from the scratch element; the list's chosen article changes only in
  // TakeChosenArticle.
  m_currentArticle.CopyFrom(m_articles.Scratch());
  return true;
}

bool Kel_ORGA::ChooseUser() {
  if (!m_users.Choose(0) || m_users.Scratch() == nullptr) {
    return false;
  }
  return m_currentUser.CopyFrom(m_users.Scratch());
}

// Reads the list anew at each login. On either failure the current user stays the one from before,
// so callers must go by the status. FindName leaves the cursor on the match, which Current then
// returns.
std::int16_t Kel_ORGA::Login(const Kel_BLC* name) {
  if (!m_users.Load()) {
    m_loginStatus = ST_NO_DATA;
  } else if (!m_users.FindName(name)) {
    m_loginStatus = ST_NOT_FOUND;
  } else {
    m_currentUser.CopyFrom(m_users.Current());
    m_loginStatus = ST_OK;
  }
  return m_loginStatus;
}
