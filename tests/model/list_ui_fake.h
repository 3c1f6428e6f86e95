// A scripted stand-in for the list's windows layer: pages and sub-windows are recorded as
// text, codes come from a queue (then 10), and every page gets a small form of its own
// (index field id 1, number 12, name 17) so that field commands have a selected field.
#ifndef SERANTO_TESTS_MODEL_LIST_UI_FAKE_H
#define SERANTO_TESTS_MODEL_LIST_UI_FAKE_H

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/Kel_Codes.h"
#include "model/Kel_BOX.h"
#include "model/Kel_ELO.h"
#include "model/Kel_ELO_UI.h"
#include "model/Kel_MSK.h"

class FakeListUI : public Kel_ELO_UI {
 public:
  FakeListUI() { m_previous = Kel_SetListUI(this); }
  ~FakeListUI() override { Kel_SetListUI(m_previous); }

  // Codes the next waits give, page after page.
  void Script(std::initializer_list<std::int16_t> codes) { m_codes.insert(m_codes.end(), codes); }
  void Script(const std::vector<std::int16_t>& codes) {
    m_codes.insert(m_codes.end(), codes.begin(), codes.end());
  }

  Kel_WP_CL* MakePane(Kel_ELO* list, Kel_ELO_PANE kind, Kel_MSK* form) override {
    m_list = list;
    if (noPanes) {
      return nullptr;
    }
    // A token the model only hands back; it is never a window.
    auto* pane = reinterpret_cast<Kel_WP_CL*>(&m_tokens[m_nextToken++ % 8]);
    m_forms[pane] = form;
    log.push_back(std::string("pane ") + KindName(kind));
    return pane;
  }
  void DropPane(Kel_WP_CL* pane) override { m_forms.erase(pane); }
  void SetPaneKeyMask(Kel_WP_CL*, std::uint16_t mask) override { paneKeyMask = mask; }
  Kel_MSK* PaneForm(Kel_WP_CL* pane) override {
    auto it = m_forms.find(pane);
    return it != m_forms.end() ? it->second : nullptr;
  }

  bool OpenFormPage(Kel_WP_CL* pane, const char* file, std::int16_t n) override {
    log.push_back("page " + std::string(file) + " " + std::to_string(n));
    if (missingPages.count(n) != 0) {
      return false;
    }
    FillForm(PaneForm(pane));
    return true;
  }
  std::int16_t WaitForCode() override { return panesMove ? NextMoving() : Next(); }
  bool IsExitCode(std::int16_t code) override {
    return code == KEY_EXIT || labelled.count(code) != 0;
  }
  void SetKeyMask(std::uint16_t mask) override { keyMask = mask; }
  void EndFormPage() override { log.push_back("end page"); }

  void ShowPaneInMain(Kel_WP_CL*, const char* file, std::int16_t n) override {
    log.push_back("frame " + std::string(file) + " " + std::to_string(n));
  }
  void ShowPaneTitled(Kel_WP_CL*, const char* file, std::int16_t keyBar,
                      std::int16_t title) override {
    log.push_back("frame " + std::string(file) + " " + std::to_string(keyBar) + "/" +
                  std::to_string(title));
  }
  std::int16_t RunPaneUntilCommand(Kel_WP_CL* pane, const char* file, std::int16_t n) override {
    ShowPaneInMain(pane, file, n);
    return Next();
  }
  void EndPanePage() override { log.push_back("end frame page"); }

  bool OpenSubWindow(HWND, Kel_WP_CL* body, const char* file, std::int16_t n, Kel_BOX0*) override {
    log.push_back("sub " + std::string(file) + " " + std::to_string(n));
    if (noSubWindow) {
      return false;
    }
    FillForm(PaneForm(body));
    return true;
  }
  bool OpenPopup(HWND, Kel_WP_CL* body, const char* file, std::int16_t keyBar, std::int16_t title,
                 std::int16_t formRecord, std::int16_t column, std::int16_t row) override {
    log.push_back("popup " + std::string(file) + " " + std::to_string(keyBar) + "/" +
                  std::to_string(title) + "/" + std::to_string(formRecord) + " at " +
                  std::to_string(column) + "," + std::to_string(row));
    if (noSubWindow) {
      return false;
    }
    if (formRecord != 0) {
      FillForm(PaneForm(body));
    }
    popupForm = PaneForm(body);
    return true;
  }
  bool OpenSubWindowAt(HWND, Kel_WP_CL* body, const char* file, std::int16_t n, std::int16_t column,
                       std::int16_t row, std::int16_t width, std::int16_t height) override {
    log.push_back("sub " + std::string(file) + " " + std::to_string(n) + " at " +
                  std::to_string(column) + "," + std::to_string(row) + " " + std::to_string(width) +
                  "x" + std::to_string(height));
    if (noSubWindow) {
      return false;
    }
    FillForm(PaneForm(body));
    return true;
  }
  // Up and down move the choose pane's cursor there, as the pane does with the arrow keys.
  std::int16_t WaitSubCode() override {
    if (onPopupWait && popupForm != nullptr) {
      onPopupWait(popupForm);
    }
    return NextMoving();
  }
  bool IsSubExitCode(std::int16_t code) override { return IsExitCode(code); }
  void CloseSubWindow() override { log.push_back("end sub"); }

  std::int16_t ChooseFromFile(Kel_WP_CL*, const char* file, std::int16_t n, std::int16_t column,
                              std::int16_t row) override {
    log.push_back("menu " + std::string(file) + " " + std::to_string(n) + " at " +
                  std::to_string(column) + "," + std::to_string(row));
    return Next();
  }

  // The selected field of every form the fake fills: 0 index, 1 number, 2 name.
  std::int32_t selectField = 1;
  bool noPanes = false;
  // The main page's pane moves its cursor too (as a choose pane of the frame does).
  bool panesMove = false;
  bool noSubWindow = false;
  std::set<std::int16_t> missingPages;
  std::set<std::int16_t> labelled;
  std::vector<std::string> log;
  std::uint16_t keyMask = 0xFFFF;
  std::uint16_t paneKeyMask = 0xFFFF;
  // The form of the last pop-up, while it is up (called at each of its waits).
  Kel_MSK* popupForm = nullptr;
  std::function<void(Kel_MSK*)> onPopupWait;

 private:
  static const char* KindName(Kel_ELO_PANE kind) {
    switch (kind) {
      case Kel_ELO_PANE::kLine:
        return "line";
      case Kel_ELO_PANE::kDetail:
        return "detail";
      case Kel_ELO_PANE::kChoose:
        return "choose";
      case Kel_ELO_PANE::kForm:
        return "form";
      case Kel_ELO_PANE::kDir:
        return "dir";
    }
    return "?";
  }
  void FillForm(Kel_MSK* form) {
    if (form == nullptr) {
      return;
    }
    form->Clear();
    for (std::int16_t id : {std::int16_t{1}, std::int16_t{12}, std::int16_t{17}}) {
      Kel_BOX* box = form->AppendBox();
      box->SetFieldId(id);
      box->SetRow(3);
    }
    form->Select(selectField);
  }
  std::int16_t NextMoving() {
    for (;;) {
      const std::int16_t code = Next();
      if ((code != 38 && code != 40) || m_list == nullptr) {
        return code;
      }
      m_list->Select(m_list->SelectedIndex() + (code == 40 ? 1 : -1));
      m_list->OnSelect();
    }
  }
  std::int16_t Next() {
    if (m_codes.empty()) {
      return KEY_EXIT;
    }
    const std::int16_t code = m_codes.front();
    m_codes.pop_front();
    return code;
  }

  Kel_ELO_UI* m_previous = nullptr;
  Kel_ELO* m_list = nullptr;
  std::deque<std::int16_t> m_codes;
  std::map<Kel_WP_CL*, Kel_MSK*> m_forms;
  int m_tokens[8] = {};
  int m_nextToken = 0;
};

#endif
