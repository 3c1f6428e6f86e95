// The organisation: the test-plan (article) list from which the operator picks what to test,
// the user list, and the current article and user that the test run names.
#ifndef SERANTO_MODEL_KEL_ORGA_H
#define SERANTO_MODEL_KEL_ORGA_H

#include <cstdint>

#include "model/Kel_LDBO.h"

class Kel_BOX0;
class Kel_WP_CL;

// What the organisation asks of the test data: the current program's name, loading a program
// by name, the loaded program's titles, and the dialogs of two plan fields. The test data
// installs its implementation; until then nothing is loaded or chosen.
class Kel_ORGA_PROGRAM {
 public:
  virtual ~Kel_ORGA_PROGRAM();
  // The current program's name; false when there is none.
  virtual bool ProgramName(Kel_BLC* name);
  // The name becomes the current program's name (upper-cased in place) and is loaded.
  virtual bool LoadProgram(Kel_BLC* name);
  // The loaded program's general-record title and the first line of its header block.
  virtual bool ProgramTexts(Kel_BLC* title, Kel_BLC* headerLine);
  // A program file chosen into the text of the pane's selected field; false when none was
  // chosen.
  virtual bool ChooseProgramFile(Kel_WP_CL* pane);
  // The hardware data of a plan edited for the pane; false when nothing changed.
  virtual bool EditPlanData(Kel_WP_CL* pane);
};

// The implementation in use; never null.
Kel_ORGA_PROGRAM* Kel_GetOrgaProgram();
// Installs one (null restores the fallback) and gives the previous one back.
Kel_ORGA_PROGRAM* Kel_SetOrgaProgram(Kel_ORGA_PROGRAM* program);

// A plan entry: what to test (program name), its texts and its hardware data.
class Kel_LDBE_ATL : public Kel_LDBE {
 public:
  static constexpr std::int16_t kFieldFirstValue = 21;
  static constexpr std::int16_t kFieldSecondValue = 31;
  static constexpr std::int16_t kFieldProgram = 35;
  static constexpr std::int16_t kFieldSecondText = 36;
  static constexpr std::int16_t kFieldHardware = 37;
  static constexpr std::int16_t kFieldThirdText = 39;
  static constexpr std::int32_t kFirstValueCleared = 48;

  Kel_LDBE_ATL() = default;
  ~Kel_LDBE_ATL() override;

  bool CopyFrom(const Kel_BAS* other) override;
  void Clear() override;
  bool BindBox(Kel_BOX0* field, std::int16_t fieldId) override;
  bool WriteLine(Kel_BLC* line) const override;
  bool ParseLine(Kel_BLC* line) override;

  std::int32_t& FirstValue() { return m_firstValue; }
  std::int32_t& SecondValue() { return m_secondValue; }
  Kel_BLC_STR& Program() { return m_program; }
  const Kel_BLC_STR& Program() const { return m_program; }
  Kel_BLC_STR& SecondText() { return m_secondText; }
  Kel_BLC_STR& ThirdText() { return m_thirdText; }
  Kel_BLC_STR& Hardware() { return m_hardware; }

 private:
  std::int32_t m_firstValue = kFirstValueCleared;
  std::int32_t m_secondValue = 0;
  Kel_BLC_STR m_program;
  Kel_BLC_STR m_secondText;
  Kel_BLC_STR m_thirdText;
  Kel_BLC_STR m_hardware;
};

// The test-plan list ("PLAN.DB1" in the organisation folder).
class Kel_LDBO_ATL : public Kel_LDBO {
 public:
  static constexpr const char* kFileName = "PLAN.DB1";
  // The pop-up page of the kind and sort-key fields.
  static constexpr std::int16_t kKindPopup = 100;

  Kel_LDBO_ATL();
  ~Kel_LDBO_ATL() override;

  Kel_ELLI* NewElement() override;
  void FormFileName(Kel_FILE* file) override;
  bool MaskFile(Kel_FILE* file) override;
  std::int16_t OnFieldCommand(std::int16_t& code, Kel_WP_CL* pane) override;
  virtual bool SetPlanFile(bool flag);

  // The list's file chosen among the files of its folder; true when its folder exists.
  bool ChooseListFile();
  // A file chosen (or named anew) in the list's folder takes a copy of the list's file, is
  // made empty, or is deleted; the first two become the list's file.
  bool SaveListAs();
  bool NewListFile();
  bool DeleteListFile();
  // A plan chosen from the list goes into the chosen article; false when none was chosen.
  bool TakeChosenArticle();
  // A plan chosen from the list: its program becomes the current one and is loaded.
  bool ChooseAndLoadProgram();
  // A new plan at the head, filled from the loaded program, then the list edited and saved.
  bool NewPlanEntry();

  Kel_LDBE_ATL& ChosenArticle() { return m_chosen; }

 private:
  // A file of the list's folder chosen with new names offered, whose folder exists.
  bool ChooseTarget(Kel_FILE* target);

  Kel_LDBE_ATL m_chosen;
};

// The user list ("USR.DB3" in the organisation folder).
class Kel_LDBO_USR : public Kel_LDBO {
 public:
  static constexpr const char* kFileName = "USR.DB3";

  Kel_LDBO_USR();
  ~Kel_LDBO_USR() override;

  void FormFileName(Kel_FILE* file) override;
  bool MaskFile(Kel_FILE* file) override;
  bool SetFile() override;
};

class Kel_ORGA {
 public:
  // The lists' detail and list pages.
  static constexpr std::int16_t kListPage = 10;
  static constexpr std::int16_t kDetailPage = 50;

  Kel_ORGA();
  virtual ~Kel_ORGA();
  Kel_ORGA(const Kel_ORGA&) = delete;
  Kel_ORGA& operator=(const Kel_ORGA&) = delete;

  // The lists' file names; true when both were set.
  bool Init(bool flag);
  // The organisation page's edits of either list (0 when its file cannot be read).
  std::int16_t EditArticles() { return m_articles.EditList(0, kListPage, kDetailPage); }
  std::int16_t EditUsers() { return m_users.EditList(0, kListPage, kDetailPage); }
  // A plan chosen becomes the chosen and the current article.
  bool TakeChosenArticle();
  // A plan chosen, its program loaded; the plan becomes the current article.
  bool ChooseAndLoadProgram();
  // A user chosen from the user list becomes the current user.
  bool ChooseUser();
  // The user of that name (any case) becomes the current user; ST_OK, ST_NOT_FOUND when the
  // list holds no such name, ST_NO_DATA when the list cannot be read.
  std::int16_t Login(const Kel_BLC* name);

  Kel_LDBO_ATL& Articles() { return m_articles; }
  Kel_LDBO_USR& Users() { return m_users; }
  Kel_LDBE_ATL& CurrentArticle() { return m_currentArticle; }
  Kel_LDBE& CurrentUser() { return m_currentUser; }
  std::int16_t LoginStatus() const { return m_loginStatus; }

 private:
  Kel_LDBO_ATL m_articles;
  Kel_LDBE_ATL m_currentArticle;
  Kel_LDBO_USR m_users;
  Kel_LDBE m_currentUser;
  std::int16_t m_loginStatus = 0;
};

extern Kel_ORGA g_Orga;

#endif
