// The positions view of a loaded program: the program's text and every position on its
// grid place in one form, walked position by position in the main frame.
#ifndef SERANTO_TESTPROG_KEL_DPO_VIEW_H
#define SERANTO_TESTPROG_KEL_DPO_VIEW_H

#include <cstdint>

class Kel_DTX;
class Kel_MSK;
class Kel_PZO_DPO;

// Form 132 of the position form file with the text record's box and a grid box per
// position (column type 2), both from column 1, row 6. False when the form is missing.
bool Kel_BuildPositionView(Kel_PZO_DPO& positions, Kel_DTX* text, Kel_MSK* form);

// Shows that form in a detail pane over the positions until a code ends it; Enter goes on
// to the next position. False when no pane could be made.
bool Kel_PositionOverview(Kel_PZO_DPO& positions, Kel_DTX* text);

#endif
