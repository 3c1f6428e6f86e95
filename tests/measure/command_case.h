// A field command of a table editor as one case: the field, the code, what the command
// answers, the code afterwards and what the scripted windows layer shows first.
#ifndef SERANTO_TESTS_MEASURE_COMMAND_CASE_H
#define SERANTO_TESTS_MEASURE_COMMAND_CASE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "model/Kel_BOX.h"
#include "model/Kel_ELO.h"
#include "model/Kel_MSK.h"
#include "tests/model/list_ui_fake.h"

inline std::string Log(const FakeListUI& ui) {
  std::string s;
  for (const std::string& line : ui.log) {
    s += line + "|";
  }
  return s;
}

// A detail pane whose selected field has the id, bound to a number of its own.
struct Caller {
  Caller(FakeListUI& ui, Kel_ELO& list, std::int16_t fieldId) {
    Kel_BOX* field = form.AppendBox();
    field->SetFieldId(fieldId);
    field->Format().row = 6;
    field->BindLong(&value);
    form.Select(0);
    pane = ui.MakePane(&list, Kel_ELO_PANE::kDetail, &form);
    ui.log.clear();
  }
  // Names row 1 of whichever table the field refers to.
  std::int32_t value = 1;
  Kel_MSK form;
  Kel_WP_CL* pane = nullptr;
};

struct CommandCase {
  const char* what;
  std::int16_t field;
  std::int16_t code;
  std::int16_t status;
  std::int16_t codeAfter;
  const char* log;  // what the log starts with; "" for nothing shown
};

inline void ExpectCommand(Kel_ELO& list, const CommandCase& c) {
  SCOPED_TRACE(c.what);
  FakeListUI ui;
  Caller caller(ui, list, c.field);
  std::int16_t code = c.code;
  EXPECT_EQ(list.OnFieldCommand(code, caller.pane), c.status);
  EXPECT_EQ(code, c.codeAfter);
  const std::string log = Log(ui);
  if (*c.log == 0) {
    EXPECT_EQ(log, "");
  } else {
    EXPECT_EQ(log.rfind(c.log, 0), 0u) << log;
  }
}

#endif
