// What every program-table editor does with a field that names a row of another table: one
// set of codes chooses the row, another edits it in its own table with the table's tag in the
// status line; afterwards the reference is resolved again.
#ifndef SERANTO_TESTPROG_KEL_PZO_REF_H
#define SERANTO_TESTPROG_KEL_PZO_REF_H

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "model/Kel_BOX0.h"
#include "model/Kel_MSK.h"

class Kel_DC;
class Kel_ELO;
class Kel_FILE;
class Kel_WP_CL;

// The fields every program-table form has alike: the kind with its pop-up and context
// pop-up, and the types field that opens the same pop-up.
inline constexpr std::int16_t kEditFieldKind = 11;
inline constexpr std::int16_t kEditFieldTypes = 14;
inline constexpr std::int16_t kEditKindPopup = 100;
inline constexpr std::int16_t kEditKindContext = 110;

bool Kel_IsCode(std::int16_t code, std::initializer_list<std::int16_t> codes);
// Whether the id is one of the n ids from first.
bool Kel_InRange(std::int16_t id, std::int16_t first, int n);
void Kel_NameFormFile(Kel_FILE* file, const char* name);

// Every box of the form, in form order.
template <class Fn>
void Kel_ForEachBox(Kel_MSK* form, Fn&& fn) {
  for (std::int32_t i = 0; i < form->Count(); ++i) {
    if (auto* box = dynamic_cast<Kel_BOX0*>(form->At(i))) {
      fn(box);
    }
  }
}

// The referenced table, the status field its tag goes to and the tag itself.
struct Kel_RefTarget {
  Kel_ELO* table;
  std::int16_t statusField;
  const char* tag;
};

// The pane form's selected box; null without pane, form or selection.
Kel_BOX0* Kel_SelectedBox(Kel_WP_CL* pane);

// True when the box's element class is that class (a box without class takes any).
bool Kel_BoxOfClass(const Kel_BOX0* box, std::int16_t classId);

// The row chosen for the pane's field from the table, `resolve` after a choice; false when
// nothing was chosen or there is no table.
bool Kel_RefChoose(Kel_WP_CL* pane, const Kel_RefTarget& target,
                   const std::function<void()>& resolve);
// The page ended, the tag shown while the table edits the row the box names, `resolve`
// when the table changed: ST_REDRAW (ST_NOT_HANDLED without a table or box).
std::int16_t Kel_RefEdit(std::int16_t& code, Kel_BOX0* box, const Kel_RefTarget& target,
                         const std::function<void()>& resolve);

// Codes 3, 20, 53, 83 choose a row (ST_OK), 4, 22, 54, 84 edit the referenced row
// (ST_REDRAW); `resolve` runs after a choice or a change. Without a table or for other codes
// ST_NOT_HANDLED.
std::int16_t Kel_RefFieldCommand(std::int16_t& code, Kel_WP_CL* pane, Kel_BOX0* box,
                                 const Kel_RefTarget& target, const std::function<void()>& resolve);

// The same in a pane of the main frame: 3, 53, 83, 114 choose from a list (false), 4, 54, 84,
// 115 end the pane page and edit through the table (true).
bool Kel_RefFieldDialog(std::int16_t& code, Kel_WP_CL* pane, Kel_BOX0* box,
                        const Kel_RefTarget& target, const std::function<void()>& resolve);

// Codes 4, 20, 22, 54, 84 on the field open pop-up form n; the code becomes 4 when setCode.
std::int16_t Kel_PopupOnCodes(std::int16_t& code, Kel_WP_CL* pane, Kel_ELO* list, std::int16_t n,
                              bool setCode);

// The text of line n of the list's mask file at the cell; nothing when it has none.
void Kel_DrawTitleAt(Kel_ELO* list, std::int16_t n, std::int16_t column, std::int16_t row,
                     Kel_DC* surface);
// The same one row below the box, from its column.
void Kel_DrawTitleBelow(Kel_ELO* list, std::int16_t n, const Kel_BOX0* box, Kel_DC* surface);

#endif
