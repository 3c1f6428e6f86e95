// The DPA, position, procedure and step tables: their family lines in both file forms, read
// back in every form and in the older ones, reference checking, renumbering, form binding,
// the editor's tables of titles and masks, the positions' run state and duplication.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Kel_Codes.h"
#include "model/Kel_BOX0.h"
#include "tests/testprog/demo_program.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A fresh program whose table of the same kind as `table` in `p` is emptied, to read into.
struct Fresh {
  DemoProgram q;
  // Finds the counterpart by address, so the table must be a member of p itself; anything else
  // gives null. Both arrays have to list the tables in the same order. Only the matching table is
  // emptied, the other three keep their demo rows.
  Kel_PZO* Same(DemoProgram& p, Kel_PZO* table) {
    Kel_PZO* mine[] = {&q.dpa, &q.positions, &q.procedures, &q.steps};
    Kel_PZO* theirs[] = {&p.dpa, &p.positions, &p.procedures, &p.steps};
    for (int i = 0; i < 4; ++i) {
      if (theirs[i] == table) {
        mine[i]->Clear();
        return mine[i];
      }
    }
    return nullptr;
  }
};

// Pins the two spellings of the same row: the record form starts with a family code such as 540,
// the text form with its own code such as 154 or 90. A procedure needs two lines in each form, 540
// 2 and 540 3 against 154 1 and 153 1. Only the listed pieces are searched for, so other rows of
// the demo program may change freely.
TEST(ProgramTableLines, FamilyLinesOfTheDemoProgram) {
  DemoProgram p;
  struct Case {
    Kel_PZO* table;
    const char* record;
    const char* text;
  };
  const Case cases[] = {
      {&p.dpa, "531 1 3 1 1 3 3 0 0 1 260 K3;\r\n531 255 0 4;EOTAB\r\n", "211 3 1 3 1 260 K3;\r\n"},
      {&p.positions, "530 2 0 2 0 0 0 20 3 0 0 3 0 0 0  0 0 0 0 11 DPO\r\n",
       "220 2 0 2 0 0 0 20 3 0 0 3 0 0 0  C DPO\r\n"},
      {&p.procedures,
       "540 2 7 1 0 0 0 0 0 0 0 0 1/1 2/2 19/3 4/4 6/5 0/0 0/0 0/0  0 0 0 0 11 DPR\r\n"
       "540 3 0 0 0 0 0 0 0 0/5.0 0 0 0 0 0 0 0 1/ 0 0 0 0 11 DPR-mp\r\n",
       "154 1 7 1:0 0 0 0 0 0 0 0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/1/1 2/2 19/3 4/4 6/5 0/0 0/0 "
       "0/0  C DPR\r\n153 1 0 0 0 0 0 0 0 0/5.0 0 0 0 0 0 0 0 1/ C DPR-mp\r\n"},
      {&p.steps, "520 2 0 0 1 2 0 0 0 -0 0 11 DSE\r\n", "90 2 0 0 1 2 0 0 0  C DSE\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Contains(RecordBytes(*c.table), c.record)) << RecordBytes(*c.table);
    EXPECT_TRUE(Contains(TextBytes(*c.table), c.text)) << TextBytes(*c.table);
  }
}

TEST(ProgramTableLines, EveryTableReadsBackAsItWasWritten) {
  DemoProgram p;
  // Values that a careless reader would lose: negative words, a negative real, the high
  // byte of a channel word that the files do not keep.
  p.Position(2)->spare = -7;
  p.Position(2)->grid[Kel_PZE_DPO::kFourth] = 12345;
  Kel_PZE_DPR* proc = p.Procedure(1);
  proc->values.real[7] = -0.25;
  // 200 does not fit a signed byte, so a reader that goes through one would return a negative
  // value.
  proc->values.bytes[2] = 200;
  proc->words[6] = -3;
  for (int c = 0; c < 8; ++c) {
    // Words 0x11 to 0x18 keep the high byte 0. The numbers run 3, 4, 5, 6, 1, 2, 3, 4, so no
    // channel refers to the tolerance of its own number and swapped channels are noticed.
    p.Procedure(2)->channel[c].word = static_cast<std::uint16_t>(0x11 + c);
    p.Procedure(2)->channel[c].SetNumber(1 + (c + 2) % 6);
  }
  p.Step(3)->option = 250;
  p.Step(3)->dpa[3].SetNumber(3);
  // Each form is compared with itself: written, read into an emptied table and written again.
  // Every pass gets a fresh program, since rows left by an earlier pass would hide lines that were
  // not read.
  for (Kel_PZO* table : std::vector<Kel_PZO*>{&p.dpa, &p.positions, &p.procedures, &p.steps}) {
    const std::string record = RecordBytes(*table);
    const std::string text = TextBytes(*table);
    Fresh a;
    Kel_PZO* back = a.Same(p, table);
    ReadRecordBytes(*back, record);
    EXPECT_EQ(RecordBytes(*back), record);
    Fresh b;
    Kel_PZO* fromText = b.Same(p, table);
    ReadTextBytes(*fromText, text, 0);
    EXPECT_EQ(TextBytes(*fromText), text);
    Fresh c;
    Kel_PZO* appended = c.Same(p, table);
    ReadTextBytes(*appended, text, 1);
    EXPECT_EQ(TextBytes(*appended), text) << "rows appended in the order of their lines";
  }
}

// Zero is written as "0", 1.5 as "1.5" and 0.5 in exponent form as "5.0E-1". The fourth value was
// not set and closes the expected piece with another "0".
TEST(ProgramTableLines, ProcedureValuesWriteTheShortestForm) {
  DemoProgram p;
  Kel_PZE_DPR* proc = p.Procedure(2);
  proc->values.real[0] = 0.0;
  proc->values.real[1] = 1.5;
  proc->values.real[2] = 0.5;
  EXPECT_TRUE(Contains(RecordBytes(p.procedures), "540 3 0 0 0 0 0 0 0 0/0 1.5 5.0E-1 0 "));
}

// Each case supplies a table, lines in an older layout and a check of the row they produce. The
// lambdas capture nothing, which lets them be stored as plain function pointers. In each case the
// first line names the row and the second carries its values.
TEST(ProgramTableLines, OlderTextLines) {
  struct Case {
    const char* what;
    Kel_PZO* (*table)(DemoProgram&);
    const char* lines;
    void (*check)(DemoProgram&);
  };
  const Case cases[] = {
      {"a position line with the state first moves rows of the second grid page up",
       [](DemoProgram& p) -> Kel_PZO* { return &p.positions; },
       "221 1 0 1 1 1 P;\r\n223 1 3 5 0 0 0 20 12 0 0 1 0 0 0\r\n"
       "221 2 0 2 1 1 Q;\r\n223 2 67 0 0 0 0 20 8 0 0 0 0 0 0\r\n",
       [](DemoProgram& p) {
         EXPECT_EQ(p.Position(1)->State(), 3);
         EXPECT_EQ(p.Position(1)->output[0], 5);
         EXPECT_EQ(p.Position(1)->grid[Kel_PZE_DPO::kRow], 3);
         EXPECT_EQ(p.Position(1)->dpa[0].Number(), 1);
         EXPECT_EQ(p.Position(2)->State(), 67);
         EXPECT_EQ(p.Position(2)->grid[Kel_PZE_DPO::kRow], 8);
       }},
      {"a step line with the kind first", [](DemoProgram& p) -> Kel_PZO* { return &p.steps; },
       "91 0 1 1 1 0 S;\r\n94 0 2 7 4 0 1 0 0 0\r\n",
       [](DemoProgram& p) {
         Kel_PZE_DSE* s = p.Step(1);
         EXPECT_EQ(s->Kind(), 2);
         EXPECT_EQ(s->option, 7);
         EXPECT_EQ(s->position.Number(), 4);
         EXPECT_EQ(s->procedure.Number(), 0);
         EXPECT_EQ(s->dpa[0].Number(), 1);
       }},
      {"the older pairs of a procedure line give channels 5 to 8 their numbers + 5000",
       [](DemoProgram& p) -> Kel_PZO* { return &p.procedures; },
       "151 1 1 1 1 0 P;\r\n"
       "154 1 3 1:0 0 0 0 0 0 0 0/4/12 6/13 0/9 0/0 0/0 0/0 0/0 0/0 1/1 7/2 0/0 0/0 0/0 0/0 "
       "0/0 0/0\r\n",
       [](DemoProgram& p) {
         Kel_PZE_DPR* r = p.Procedure(1);
         // The first eight pairs after the values are the older ones and the next eight the
         // current ones for channels 1 to 8. Pair 4/12 gives channel 5 the word 4 and the number
         // 12 + 5000 = 5012, and 6/13 gives channel 6 the number 5013. The current pairs 1/1 and
         // 7/2 fill channels 1 and 2.
         EXPECT_EQ(r->channel[4].word, 4);
         EXPECT_EQ(r->channel[4].Number(), 5012);
         EXPECT_EQ(r->channel[5].Number(), 5013);
         EXPECT_EQ(r->channel[6].Number(), 0) << "a pair with a 0 changes nothing";
         EXPECT_EQ(r->channel[0].Number(), 1);
         EXPECT_EQ(r->channel[1].word, 7);
         EXPECT_EQ(r->channel[1].Number(), 2);
         EXPECT_TRUE(r->ReadFromOlderLayout());
       }},
      {"a later pair for channel 5 wins over the older one",
       [](DemoProgram& p) -> Kel_PZO* { return &p.procedures; },
       "151 1 1 1 1 0 P;\r\n"
       "154 1 3 1:0 0 0 0 0 0 0 0/4/12 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 6/5 0/0 "
       "0/0 0/0\r\n",
       [](DemoProgram& p) {
         // Pair 13 is the fifth of the current eight and so belongs to channel 5 again. It is read
         // after the older 4/12 and replaces both word and number, without 5000 being added.
         EXPECT_EQ(p.Procedure(1)->channel[4].word, 6);
         EXPECT_EQ(p.Procedure(1)->channel[4].Number(), 5);
       }},
      {"an older number at the limit stays there",
       [](DemoProgram& p) -> Kel_PZO* { return &p.procedures; },
       "151 1 1 1 1 0 P;\r\n"
       "154 1 3 1:0 0 0 0 0 0 0 0/4/99999999999 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 "
       "0/0 0/0 0/0 0/0\r\n",
       [](DemoProgram& p) { EXPECT_EQ(p.Procedure(1)->channel[4].Number(), 2147483647); }},
      {"the older procedure line takes words and tolerances, not channel bytes",
       [](DemoProgram& p) -> Kel_PZO* { return &p.procedures; },
       "151 1 1 1 1 0 P;\r\n150 1 5 2 9 3 8 4 0 0 0 0 0 0 0 0 0 0 0 0\r\n",
       [](DemoProgram& p) {
         // After the index come the mask 5 and the definition 2, then word and tolerance number in
         // turn: 9 and 3 for channel 1, 8 and 4 for channel 2. The first of each pair goes to
         // words, so the channel's own word stays 0.
         Kel_PZE_DPR* r = p.Procedure(1);
         EXPECT_EQ(r->mask, 5);
         EXPECT_EQ(r->mv.Number(), 2);
         EXPECT_EQ(r->words[0], 9);
         EXPECT_EQ(r->channel[0].Number(), 3);
         EXPECT_EQ(r->words[1], 8);
         EXPECT_EQ(r->channel[1].Number(), 4);
         EXPECT_EQ(r->channel[0].word, 0);
         EXPECT_TRUE(r->ReadFromOlderLayout());
       }},
  };
  for (const Case& c : cases) {
    // Every case starts from its own program, so no check can pass because of rows another case
    // has read.
    DemoProgram p;
    ReadTextBytes(*c.table(p), c.lines, 0);
    SCOPED_TRACE(c.what);
    c.check(p);
  }
}

// With every step unused, the text form still writes both lines of the loop end and the end, while
// START disappears. The record form, with row option 1, drops them all.
TEST(ProgramTableLines, LoopEndsAndTheEndKeepTheirPlaceInTheTextForm) {
  DemoProgram p;
  for (std::int32_t i = 0; i < p.steps.Count(); ++i) {
    p.steps.RowAt(i)->SetUsage(0);
  }
  Kel_BLC_ASC text;
  text.Alloc(4096);
  ASSERT_TRUE(p.steps.WriteTextLines(&text, true));
  const std::string lines = Bytes(text);
  EXPECT_TRUE(Contains(lines, "91 4 3 5 0 0 LEND;\r\n90 4 "));
  EXPECT_TRUE(Contains(lines, "91 6 4 7 0 0 END;\r\n90 6 "));
  EXPECT_FALSE(Contains(lines, "START"));
  Kel_BLC_PZ record;
  record.Alloc(4096);
  record.SetRowOption(1);
  ASSERT_TRUE(p.steps.WriteRecords(&record));
  // Searching for "END" finds "LEND" as well, so one check covers both.
  EXPECT_FALSE(Contains(Bytes(record), "END")) << "the record form leaves every unused step out";
}

// Kind 2 needs a position, kind 1 a procedure and kind 9 both named rows, while kinds 0, 3 and 5
// accept zeros. A number other than 0 must have its row whatever the kind, as 77 shows for kind 0.
TEST(ProgramTableRefs, StepsNeedThePositionOrProcedureOfTheirKind) {
  DemoProgram p;
  struct Case {
    std::int16_t kind;
    std::int32_t position, procedure;
    bool unresolved;
  };
  const Case cases[] = {
      {2, 0, 0, true},  {1, 0, 0, true},  {9, 0, 0, true},  {0, 0, 0, false},
      {2, 1, 0, false}, {1, 0, 1, false}, {5, 0, 0, false}, {1, 0, 77, true},
      {0, 77, 0, true}, {3, 0, 0, false}, {9, 1, 2, false},
  };
  std::vector<Kel_PZE_DSE*> rows;
  for (const Case& c : cases) {
    // Numbers from 100 up stay clear of the demo steps 1 to 8.
    rows.push_back(p.AddStep(static_cast<std::int32_t>(100 + rows.size()), "S", c.kind, 1,
                             c.position, c.procedure, 0));
  }
  // Marks are removed first, so those found afterwards come from CheckRefs alone.
  p.steps.ClearUnresolvedAll();
  ASSERT_TRUE(p.steps.CheckRefs());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->IsUnresolved(), cases[i].unresolved) << i;
  }
  // Without the table to look in, the check as a whole fails; this differs from a missing row,
  // which only marks the step while CheckRefs still returns true.
  p.steps.positions = nullptr;
  EXPECT_FALSE(p.steps.CheckRefs());
}

TEST(ProgramTableRefs, RowZeroAndTheLinksOfEachTable) {
  Kel_PZO_DPA dpa;
  ASSERT_TRUE(dpa.CheckRefs()) << "an empty table gets its row 0";
  ASSERT_EQ(dpa.Count(), 1);
  EXPECT_EQ(dpa.RowAt(0)->GetNumber(), 0);
  ASSERT_TRUE(dpa.CheckRefs());
  EXPECT_EQ(dpa.Count(), 1) << "and keeps it";

  DemoProgram p;
  // Definition 0 leaves the row unresolved, tolerance 1 exists and tolerance 99 does not. The
  // channel with an existing tolerance is still bound, so one missing reference does not stop the
  // others.
  Kel_PZE_DPR* noMv = p.AddProcedure(9, "NOMV", 0, 0, {{1, 1}, {2, 99}});
  Kel_PZE_DPO* badDpa = p.AddPosition(9, "BAD", 3, 0, 1, 1, 99);
  ASSERT_TRUE(p.CheckAll());
  EXPECT_TRUE(noMv->IsUnresolved()) << "the definition is required";
  EXPECT_EQ(noMv->channel[0].Row(), p.Tolerance(1));
  EXPECT_EQ(noMv->channel[1].Row(), nullptr);
  EXPECT_TRUE(badDpa->IsUnresolved());
  EXPECT_FALSE(p.Procedure(1)->IsUnresolved());
  EXPECT_FALSE(p.procedures.RowAt(0)->IsUnresolved()) << "row 0 is not checked";
  p.procedures.hardware = nullptr;
  EXPECT_FALSE(p.procedures.CheckRefs());
  p.positions.dpaTable = nullptr;
  EXPECT_FALSE(p.positions.CheckRefs());
}

// After a reference field was edited: the reference of that field is resolved again, and a
// number without its row marks the row being edited.
TEST(ProgramTableRefs, AnEditedFieldResolvesItsReference) {
  struct Case {
    const char* what;
    Kel_PZO* (*table)(DemoProgram&);
    std::int32_t selected;
    std::int16_t field;
    void (*edit)(DemoProgram&, std::int32_t);
    bool resolved;
  };
  // Every edit receives 2 as n. Then n - 2 is 0, which a required procedure does not accept, and n
  // + 40 is 42, which names no row. The last digit of a field selects the reference: 51 is a
  // position's second DPA, and a procedure's tolerances are reached both as 40 to 47 and as 60 to
  // 67.
  const Case cases[] = {
      {"a step's position", [](DemoProgram& p) -> Kel_PZO* { return &p.steps; }, 3, 22,
       [](DemoProgram& p, std::int32_t n) { p.Step(3)->position.SetNumber(n); }, true},
      {"a step's procedure, required", [](DemoProgram& p) -> Kel_PZO* { return &p.steps; }, 5, 23,
       [](DemoProgram& p, std::int32_t n) { p.Step(5)->procedure.SetNumber(n - 2); }, false},
      {"a step's DPA", [](DemoProgram& p) -> Kel_PZO* { return &p.steps; }, 3, 31,
       [](DemoProgram& p, std::int32_t n) { p.Step(3)->dpa[1].SetNumber(n); }, true},
      {"a position's DPA", [](DemoProgram& p) -> Kel_PZO* { return &p.positions; }, 2, 51,
       [](DemoProgram& p, std::int32_t n) { p.Position(2)->dpa[1].SetNumber(n); }, true},
      {"a position's DPA, missing", [](DemoProgram& p) -> Kel_PZO* { return &p.positions; }, 2, 52,
       [](DemoProgram& p, std::int32_t n) { p.Position(2)->dpa[2].SetNumber(n + 40); }, false},
      {"a procedure's definition", [](DemoProgram& p) -> Kel_PZO* { return &p.procedures; }, 1, 22,
       [](DemoProgram& p, std::int32_t n) { p.Procedure(1)->mv.SetNumber(n - 1); }, true},
      {"a procedure's tolerance", [](DemoProgram& p) -> Kel_PZO* { return &p.procedures; }, 2, 63,
       [](DemoProgram& p, std::int32_t n) { p.Procedure(2)->channel[3].SetNumber(n); }, true},
      {"a procedure's tolerance, missing", [](DemoProgram& p) -> Kel_PZO* { return &p.procedures; },
       2, 47, [](DemoProgram& p, std::int32_t n) { p.Procedure(2)->channel[7].SetNumber(n + 40); },
       false},
  };
  for (const Case& c : cases) {
    DemoProgram p;
    Kel_PZO* table = c.table(p);
    // FieldRef works on the selected row, so the row must be selected before the field is
    // resolved.
    table->SelectNumber(c.selected);
    auto* row = dynamic_cast<Kel_PZE*>(table->Selected());
    ASSERT_NE(row, nullptr) << c.what;
    // Starts without a mark, so a mark seen at the end was set by FieldRef.
    row->ClearUnresolved();
    c.edit(p, 2);
    Kel_BOX0 box;
    box.SetFieldId(c.field);
    bool resolved = false;
    // FieldRef is called on the concrete table type, so the table is cast to find out which of the
    // three it is.
    if (auto* steps = dynamic_cast<Kel_PZO_DSE*>(table)) {
      resolved = steps->FieldRef(&box);
    } else if (auto* positions = dynamic_cast<Kel_PZO_DPO*>(table)) {
      resolved = positions->FieldRef(&box);
    } else if (auto* procedures = dynamic_cast<Kel_PZO_DPR*>(table)) {
      resolved = procedures->FieldRef(&box);
    }
    EXPECT_EQ(resolved, c.resolved) << c.what;
    EXPECT_EQ(row->IsUnresolved(), !c.resolved) << c.what;
  }
}

// A mask bit names the table being moved: 2 for positions, 3 for DPA, 4 for procedures and 6 for
// tolerances; bit 5 touches none of the references checked here. A row's own number moves whatever
// the mask, so step 8 becomes 108 in every case.
TEST(ProgramTableRefs, RenumberingMovesTheReferencesOfTheTablesInTheMask) {
  DemoProgram p;
  struct Case {
    std::int32_t mask;
    std::int32_t position, procedure, dpa;  // of step 8, which names 1, 1 and -
    std::int32_t tolerance;                 // of procedure 1's channel 1 (1)
    std::int32_t posDpa;                    // of position 1's DPA 1 (1)
  };
  const Case cases[] = {
      {1 << 2, 101, 1, 0, 1, 1}, {1 << 4, 1, 101, 0, 1, 1}, {1 << 3, 1, 1, 0, 1, 101},
      {1 << 5, 1, 1, 0, 1, 1},   {1 << 6, 1, 1, 0, 101, 1},
  };
  for (const Case& c : cases) {
    // Renumber changes the rows in place, so each mask needs an untouched program; otherwise the
    // shifts of 100 would add up.
    DemoProgram q;
    Kel_PZE_DSE* step = q.Step(8);
    Kel_PZE_DPR* proc = q.Procedure(1);
    Kel_PZE_DPO* pos = q.Position(1);
    step->Renumber(100, c.mask);
    proc->Renumber(100, c.mask);
    pos->Renumber(100, c.mask);
    EXPECT_EQ(step->GetNumber(), 108) << c.mask;
    EXPECT_EQ(step->position.Number(), c.position) << c.mask;
    EXPECT_EQ(step->procedure.Number(), c.procedure) << c.mask;
    EXPECT_EQ(step->dpa[0].Number(), c.dpa) << c.mask << ": a number 0 never moves";
    EXPECT_EQ(proc->channel[0].Number(), c.tolerance) << c.mask;
    EXPECT_EQ(proc->mv.Number(), 1) << c.mask << ": definitions never move";
    EXPECT_EQ(pos->dpa[0].Number(), c.posDpa) << c.mask;
  }
}

TEST(ProgramTableFields, IdsBindTheFieldsOfTheRowsReferenced) {
  DemoProgram p;
  Kel_PZE_DSE* step = p.Step(8);
  // Bind sets the reference to the row directly, so no CheckAll is needed before the ids are used.
  step->dpa[1].Bind(p.dpa.FindByNumber(2));
  Kel_PZE_DPR* proc = p.Procedure(1);
  proc->channel[3].Bind(p.Tolerance(4));
  struct Case {
    Kel_PZE* row;
    std::int16_t id;
    const void* expected;
  };
  // The leading digits choose whose field is meant and the last two choose the field. For a step,
  // 1021 is field 21 of its position and 2021 field 21 of its procedure. For a procedure, 1331 and
  // 2331 both reach field 31 of the tolerance at channel index 3. Plain ids stay in the row
  // itself: 83 is byte 3, 92 is real 2.
  const Case cases[] = {
      {step, 21, &step->option},
      {step, 1021, &p.Position(1)->spare},
      {step, 2021, &proc->mask},
      {proc, 1331, &p.Tolerance(4)->extra},
      {proc, 2331, &p.Tolerance(4)->extra},
      {proc, 33, &proc->words[3]},
      {proc, 83, &proc->values.bytes[3]},
      {proc, 92, &proc->values.real[2]},
      {proc, 89, &proc->values.status},
      {proc, 57, &proc->channel[7].word},
      {p.Position(1), 43, &p.Position(1)->grid[3]},
      {p.Position(1), 32, &p.Position(1)->output[2]},
  };
  for (const Case& c : cases) {
    Kel_BOX0 box;
    box.SetFieldId(c.id);
    // With 0 as second argument the id set in the box counts; the checks further down pass the id
    // as the argument instead.
    EXPECT_TRUE(c.row->BindBox(&box, 0)) << c.id;
    EXPECT_EQ(box.Bound(), c.expected) << c.id;
  }
  Kel_BOX0 dpaGroup;
  Kel_BOX0 ownGroup;
  // 3116 reads as DPA index 1, field 16, so it must give the same address as field 16 asked from
  // that DPA row itself. 3216 asks for index 2, which holds no row.
  ASSERT_TRUE(step->BindBox(&dpaGroup, 3116));
  ASSERT_TRUE(dynamic_cast<Kel_PZE*>(p.dpa.FindByNumber(2))->BindBox(&ownGroup, 16));
  EXPECT_EQ(dpaGroup.Bound(), ownGroup.Bound()) << "DPA 2's group word, its pattern";
  Kel_BOX0 unbound;
  EXPECT_FALSE(step->BindBox(&unbound, 3216)) << "DPA 3 of the step is not bound";
  Kel_BOX0 noTol;
  noTol.SetFieldId(1731);
  EXPECT_FALSE(proc->BindBox(&noTol, 1731)) << "channel 8 has no tolerance";

  // A field of a DPA form, by its index number: an unbound reference counts as bound.
  Kel_BOX0 other;
  other.SetFieldId(16);
  other.Format().classId = Kel_PZE_DPA::kClassId;
  // Slot 2 exists but holds no row, so the field is recognised and the box stays empty. Slot 5
  // lies beyond the four references of a position and is refused.
  other.Format().subElement = 2;
  EXPECT_TRUE(p.Position(1)->BindBox(&other, 0));
  EXPECT_FALSE(other.IsBound());
  other.Format().subElement = 5;
  EXPECT_FALSE(p.Position(1)->BindBox(&other, 0));
}

TEST(ProgramTableEditor, TitlesMasksAndLineFields) {
  struct Title {
    std::int16_t state;
    std::int16_t step, position, procedure;
  };
  // The three tables read one state differently. A step uses the low four bits, with 20 + kind up
  // to kind 6 and 19 beyond, so 0x43 gives 23. A position follows the highest set bit of the low
  // byte, so 0x47 with bit 6 gives 27 and 0x80 gives 28. A procedure only separates zero from
  // nonzero. 0x100 counts as 0 in all three.
  const Title titles[] = {
      {0, 20, 20, 20},    {1, 21, 21, 21},    {6, 26, 23, 21},    {7, 19, 23, 21},
      {8, 19, 24, 21},    {15, 19, 24, 21},   {0x47, 19, 27, 21}, {0x100, 20, 20, 20},
      {0x80, 20, 28, 21}, {0x25, 25, 26, 21}, {0x43, 23, 27, 21},
  };
  for (const Title& t : titles) {
    Kel_PZE_DSE step;
    step.SetKind(t.state);
    Kel_PZE_DPO pos;
    pos.SetKind(t.state);
    Kel_PZE_DPR proc;
    proc.SetKind(t.state);
    EXPECT_EQ(Kel_PZO_DSE::KindTitle(&step), t.step) << t.state;
    EXPECT_EQ(Kel_PZO_DPO::StateTitle(&pos), t.position) << t.state;
    EXPECT_EQ(Kel_PZO_DPR::StateTitle(&proc), t.procedure) << t.state;
  }
  EXPECT_EQ(Kel_PZO_DSE::KindTitle(nullptr), 19);
  EXPECT_EQ(Kel_PZO_DPO::StateTitle(nullptr), 19);
  EXPECT_EQ(Kel_PZO_DPR::StateTitle(nullptr), 19);

  struct Form {
    std::int16_t kind, lineField, groupMask;
  };
  DemoProgram p;
  Kel_PZE_DSE* step = p.Step(1);
  Kel_PZO_DSE none;
  // An empty table must answer the same as kind 0, here 3 and 31, because the editor may ask
  // before a step is selected.
  EXPECT_EQ(none.LineField(), 3) << "no step selected reads as kind 0";
  EXPECT_EQ(none.GroupMask(), 31);
  for (const Form& f : {Form{0, 3, 31}, Form{3, 3, 31}, Form{4, 3, 31}, Form{8, 3, 31},
                        Form{1, 0, 16}, Form{2, 2, 18}, Form{5, 4, 7}, Form{6, 4, 23},
                        Form{7, 4, 23}, Form{9, 1, 17}, Form{10, 0, 0}}) {
    // Both answers depend on the kind of the selected step, so the kind is set before the step is
    // selected again. Kinds 3, 4 and 8 share the values of kind 0, and 10 gives 0 for both.
    step->SetKind(f.kind);
    p.steps.SelectNumber(1);
    EXPECT_EQ(p.steps.LineField(), f.lineField) << f.kind;
    EXPECT_EQ(p.steps.GroupMask(), f.groupMask) << f.kind;
  }

  struct Keys {
    std::int16_t field, step, position, procedure;
  };
  // Reference fields give 0, and which fields those are differs by table: 22, 23 and 30 to 33 in a
  // step, 50 to 53 in a position, 22, 45 and 66 in a procedure. The pairs 33 and 34 or 53 and 54
  // check the end of such a range.
  for (const Keys& k :
       {Keys{11, 8, 8, 24}, Keys{21, 24, 24, 8}, Keys{22, 0, 24, 0}, Keys{23, 0, 24, 8},
        Keys{30, 0, 24, 24}, Keys{33, 0, 24, 24}, Keys{34, 24, 24, 24}, Keys{45, 24, 24, 0},
        Keys{50, 24, 0, 8}, Keys{53, 24, 0, 8}, Keys{54, 24, 24, 8}, Keys{66, 24, 24, 0},
        Keys{79, 24, 24, 8}, Keys{80, 24, 24, 24}}) {
    EXPECT_EQ(p.steps.FieldKeyMask(k.field), k.step) << k.field;
    EXPECT_EQ(p.positions.FieldKeyMask(k.field), k.position) << k.field;
    EXPECT_EQ(p.procedures.FieldKeyMask(k.field), k.procedure) << k.field;
  }
}

// A position counts as active when both low bits of its state are set, here 3 and 0x43. Mode 3
// adds 0x20 to these, giving 0x23 and 0x63, and numbers them 1 and 2 in table order; the others
// get 0.
TEST(Positions, NumberingTheActivePositions) {
  Kel_PZO_DPO table;
  EXPECT_EQ(table.NumberActive(3), 0) << "empty";
  for (const std::int16_t state : {3, 1, 0x43, 2}) {
    AddRow<Kel_PZE_DPO>(table, table.Count() + 1, state, "P");
  }
  EXPECT_EQ(table.NumberActive(-1), 0);
  // Mode 2 returns 1 although two positions are active, and it leaves the states alone.
  EXPECT_EQ(table.NumberActive(2), 1);
  EXPECT_EQ(table.PositionAt(0)->State(), 3) << "modes 0-2 change nothing";
  EXPECT_EQ(table.NumberActive(4), 0);
  // Mode 3 comes last because it is the one that changes the rows; run earlier, it would spoil the
  // check that the other modes leave them unchanged.
  EXPECT_EQ(table.NumberActive(3), 2);
  const std::int16_t states[] = {0x23, 1, 0x63, 2};
  const std::int16_t running[] = {1, 0, 2, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(table.PositionAt(i)->State(), states[i]) << i;
    EXPECT_EQ(table.PositionAt(i)->grid[Kel_PZE_DPO::kRunning], running[i]) << i;
  }
}

TEST(Positions, GridTextsAndTheRunReset) {
  DemoProgram p;
  Kel_PZE_DPO* pos = p.Position(1);
  pos->SetKind(3);
  pos->SetAccumulated(0x0C);
  pos->SetUsage(3);
  struct Case {
    std::int16_t mode;
    bool diagnosis;
    const char* text;
  };
  // Most results fill eight places: "FAIL_LO" is padded by one blank, "REJ_A" by three, and the
  // usage number is set to the right. Mode 4 with a diagnosis is the exception with two
  // characters. Mode 7 falls back to the usage number even though a diagnosis is held.
  const Case cases[] = {
      {1, false, "      3f"}, {2, false, "      3x"}, {4, false, "      3x"}, {2, true, "FAIL_LO "},
      {3, true, "REJ_A   "},  {4, true, " f"},        {7, true, "      3x"},
  };
  for (const Case& c : cases) {
    // The position is reused by all cases, so a diagnosis held for the previous one has to be
    // dropped first.
    pos->diagnosis.Clear();
    if (c.diagnosis) {
      pos->diagnosis.Hold(p.Diagnosis(51));
    }
    Kel_BLC_STR text(32);
    ASSERT_TRUE(pos->FormatGridText(c.mode, &text));
    EXPECT_EQ(Bytes(text), c.text) << c.mode << " " << c.diagnosis;
  }
  std::int16_t column = 0;
  std::int16_t row = 0;
  EXPECT_TRUE(pos->GridPlace(column, row));
  EXPECT_FALSE(p.Position(4)->GridPlace(column, row)) << "column 0: not on the grid";

  // The reset clears the bits 0x1C: 0xFF becomes 0xE3. The accumulated state ends equal to the
  // state, and the diagnosis is released.
  pos->SetKind(0xFF);
  p.positions.ResetRunState();
  EXPECT_EQ(pos->State(), 0xE3);
  EXPECT_EQ(pos->Accumulated(), 0xE3);
  EXPECT_EQ(pos->diagnosis.Row(), nullptr);

  Kel_BLC_STR print(80);
  ASSERT_TRUE(p.Position(2)->FormatPrintLine(&print, '|'));
  // The line shows the number, then the four outputs, the four grid values and the four DPA
  // numbers, and ends in the separator passed in.
  EXPECT_EQ(Bytes(print), "    2  :   2   0   0   0  :  20   3   0   0  :   3   0   0   0 |");
}

TEST(Positions, NewRowsAndPatterns) {
  Kel_PZE_DPO pos;
  pos.Clear();
  // A new position starts with state 3, both low bits set, so NumberActive would count it.
  pos.InitNew();
  EXPECT_EQ(pos.State(), 3);
  EXPECT_EQ(pos.Group(), 99);
  EXPECT_EQ(pos.grid[Kel_PZE_DPO::kColumn], 70);
  EXPECT_EQ(pos.grid[Kel_PZE_DPO::kRow], 2);
  Kel_PZO_DPA dpa;
  AddRow<Kel_PZE_DPA>(dpa, 1, 1, "ALL", 0x1FF);
  AddRow<Kel_PZE_DPA>(dpa, 2, 1, "B", 0x40);
  pos.dpa[0].Bind(dpa.FindByNumber(1));
  // The pattern 0x1FF is cut to its low eight bits.
  EXPECT_EQ(pos.DpaMask(), 0xFF);
  pos.dpa[0].Clear();
  pos.dpa[3].Bind(dpa.FindByNumber(2));
  pos.dpa[1].SetNumber(1);  // a number without its row adds nothing
  EXPECT_EQ(pos.DpaMask(), 0x40);
}

TEST(Procedures, ChannelsInUse) {
  DemoProgram p;
  // Only channels 1 and 4 are in use. Channel 2 has word 0, channel 5 has tolerance number 0, and
  // channel 6 names tolerance 99, which has no row. Channel 3 is out as well, although its
  // tolerance exists, because of its word 9.
  Kel_PZE_DPR* r = p.AddProcedure(9, "P", 1, 0, {{3, 1}, {0, 2}, {9, 3}, {5, 4}, {2, 0}, {1, 99}});
  ASSERT_TRUE(p.CheckAll());
  const bool inUse[8] = {true, false, false, true, false, false, false, false};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(r->ChannelInUse(i), inUse[i]) << i;
  }
  // The index runs from 0 to 7; values outside answer false instead of reading past the channels.
  EXPECT_FALSE(r->ChannelInUse(-1));
  EXPECT_FALSE(r->ChannelInUse(8));
}

// Three cases: a current file that must stay as it is, a move called directly on one procedure,
// and a move over the table for a row read from older pairs. Channel 5's tolerance gets statistics
// first, so it can be seen whether they arrive at channel 1's tolerance.
TEST(Procedures, ChannelFiveMovesItsStatisticsOnlyForTheOlderLayout) {
  auto setUp = [](DemoProgram& p) {
    Kel_PZE_DTC* t5 = p.Tolerance(5);
    t5->SetKind(0x42);
    t5->x0 = 10;
    t5->dx = 2;
  };
  {
    DemoProgram p;
    setUp(p);
    const std::string text = TextBytes(p.procedures);
    p.procedures.Clear();
    ReadTextBytes(p.procedures, text, 0);
    // No row came from the older layout, so nothing is moved and the count is 0, even though
    // channel 5 is filled.
    EXPECT_EQ(p.procedures.MoveChannel5StatsOfOlderRows(), 0);
    EXPECT_EQ(p.Procedure(1)->channel[4].Number(), 5) << "a current file keeps channel 5";
    EXPECT_EQ(p.Tolerance(1)->State(), 0x43);
  }
  {
    DemoProgram p;
    setUp(p);
    Kel_PZE_DTC* t1 = p.Tolerance(1);
    // State 0x40 leaves tolerance 1 without statistics of its own, which lets it take over state,
    // x0 and dx from tolerance 5. With its usual 0x43 it would keep what it has, as the last case
    // shows.
    t1->SetKind(0x40);
    ReadTextBytes(p.procedures,
                  "151 1 1 1 1 0 PR_UIR;\r\n"
                  "154 1 7 1:0 0 0 0 0 0 0 0/6/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 1/1 2/2 19/3 4/4 "
                  "0/0 0/0 0/0 0/0\r\n",
                  3);
    Kel_PZE_DPR* r = p.Procedure(1);
    // The pair 6/0 contains a 0 and is ignored, so the row does not count as older. The table-wide
    // move would pass it by, which is why MoveChannel5Stats is called on the row itself.
    EXPECT_FALSE(r->ReadFromOlderLayout()) << "the older pairs were empty";
    r->channel[4].word = 6;
    r->channel[4].SetNumber(5);
    // The tolerance numbers were set by hand; they have to be resolved to rows before the
    // statistics can be moved between them.
    p.CheckAll();
    r->MoveChannel5Stats();
    EXPECT_EQ(r->channel[4].Number(), 0);
    EXPECT_EQ(r->channel[4].word, 0);
    EXPECT_EQ(t1->State(), 0x42);
    EXPECT_EQ(t1->x0, 10);
    EXPECT_EQ(t1->dx, 2);
  }
  {
    DemoProgram p;
    setUp(p);
    // Channel 5's tolerance number 5 came from an older pair (5 - 5000 + 5000 = 5).
    ReadTextBytes(p.procedures,
                  "151 1 1 1 1 0 PR_UIR;\r\n"
                  "154 1 7 1:0 0 0 0 0 0 0 0/6/1 0/0 0/0 0/0 0/0 0/0 0/0 0/0 1/1 2/2 19/3 4/4 "
                  "0/0 0/0 0/0 0/0\r\n",
                  3);
    Kel_PZE_DPR* r = p.Procedure(1);
    ASSERT_TRUE(r->ReadFromOlderLayout());
    EXPECT_EQ(r->channel[4].Number(), 5001);
    r->channel[4].SetNumber(5);
    p.CheckAll();
    EXPECT_EQ(p.procedures.MoveChannel5StatsOfOlderRows(), 1);
    // Channel 5 is emptied and the row counted even though tolerance 1 refused the statistics.
    EXPECT_EQ(r->channel[4].Number(), 0);
    EXPECT_EQ(p.Tolerance(1)->State(), 0x43) << "channel 1 keeps statistics of its own";
  }
}

// Channels are counted from 1 here, so 0 is refused. The result mask 0x07 equals the mask in the
// written line of procedure 1. A step without a procedure, such as step 1, gives mask 0 and no
// calibration.
TEST(Steps, WhatTheyTakeFromTheirProcedure) {
  DemoProgram p;
  Kel_PZE_DSE* s = p.Step(3);
  Kel_PZE_CAL* cal = nullptr;
  ASSERT_TRUE(s->ChannelCal(3, cal));
  EXPECT_EQ(NameOf(*cal), "R");
  EXPECT_FALSE(s->ChannelCal(7, cal)) << "slot 7 of the definition is empty";
  EXPECT_FALSE(s->ChannelCal(0, cal));
  EXPECT_EQ(s->ResultChannelMask(), 0x07);
  EXPECT_EQ(s->DpaMask(), 0x02);
  EXPECT_EQ(p.Step(1)->ResultChannelMask(), 0);
  EXPECT_FALSE(p.Step(1)->ChannelCal(1, cal));
  p.steps.SelectNumber(3);
  // Moves the selection in the procedure table to the row the step refers to; the step table's own
  // selection only says which step is meant.
  ASSERT_TRUE(p.steps.SelectStepProcedure());
  EXPECT_EQ(p.procedures.Selected(), p.Procedure(1));
}

TEST(Steps, DuplicatingCopiesWhatTheStepUses) {
  DemoProgram p;
  // Channels 1 and 2 share tolerance 1; tolerance 4 (the raw class, bit 7) is shared.
  p.Procedure(1)->channel[1].SetNumber(1);
  Kel_PZE_DSE* after = p.Step(8);
  after->dpa[0].SetNumber(3);
  p.Position(1)->dpa[2].SetNumber(1);
  // The numbers changed above must be turned into rows before duplicating, because the copy is
  // checked by the rows it shares and not by the numbers.
  ASSERT_TRUE(p.CheckAll());
  const std::int32_t tolerances = p.tolerances.Count();
  p.steps.SelectNumber(8);
  EXPECT_EQ(p.steps.DuplicateCurrent(), ST_OK);

  auto* copy = dynamic_cast<Kel_PZE_DSE*>(p.steps.Selected());
  ASSERT_NE(copy, nullptr);
  // Each copy takes the number after the highest in its table: step 9 after 8, procedure 3 after
  // 2, position 5 after 4. Its name is the old one with an X in front.
  EXPECT_EQ(copy->GetNumber(), 9);
  EXPECT_EQ(NameOf(*copy), "XAFTER");
  Kel_PZE_DPR* proc = copy->procedure.Row();
  ASSERT_NE(proc, nullptr);
  EXPECT_NE(proc, p.Procedure(1));
  EXPECT_EQ(NameOf(*proc), "XPR_UIR");
  EXPECT_EQ(proc->GetNumber(), 3);
  EXPECT_EQ(p.Procedure(1)->channel[0].Row(), p.Tolerance(1)) << "the original keeps its own";
  // Tolerances 1 (shared by two channels, copied once), 3 and 5 are copied; 4 stays.
  EXPECT_EQ(p.tolerances.Count(), tolerances + 3);
  EXPECT_NE(proc->channel[0].Row(), p.Tolerance(1));
  // Sharing has to survive the copy: both channels must point to the one new tolerance, or a
  // change made for one would no longer reach the other.
  EXPECT_EQ(proc->channel[1].Row(), proc->channel[0].Row());
  EXPECT_EQ(NameOf(*proc->channel[0].Row()), "XU");
  EXPECT_EQ(proc->channel[3].Row(), p.Tolerance(4));
  EXPECT_EQ(NameOf(*proc->channel[4].Row()), "XT");

  Kel_PZE_DPO* pos = copy->position.Row();
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(NameOf(*pos), "XPOS_A");
  EXPECT_EQ(pos->GetNumber(), 5);
  ASSERT_NE(pos->dpa[0].Row(), nullptr);
  EXPECT_EQ(NameOf(*pos->dpa[0].Row()), "XK1");
  EXPECT_EQ(pos->dpa[2].Row(), pos->dpa[0].Row()) << "one copy of a row named twice";
  EXPECT_EQ(p.Position(1)->dpa[0].Row(), p.dpa.FindByNumber(1));
  EXPECT_EQ(copy->dpa[0].Row(), p.dpa.FindByNumber(3)) << "the step's own patterns stay";

  // The copies resolve again from their numbers.
  ASSERT_TRUE(p.CheckAll());
  EXPECT_EQ(copy->procedure.Row(), proc);
  EXPECT_EQ(copy->position.Row(), pos);
  EXPECT_FALSE(copy->IsUnresolved());
}

// A step that names neither procedure nor position adds one row to the steps and none elsewhere.
// With nothing selected in an empty table the call still returns ST_OK and adds no row.
TEST(Steps, DuplicatingAStepOfNothingCopiesTheStepAlone) {
  DemoProgram p;
  const std::int32_t procedures = p.procedures.Count();
  const std::int32_t positions = p.positions.Count();
  p.steps.SelectNumber(1);
  EXPECT_EQ(p.steps.DuplicateCurrent(), ST_OK);
  EXPECT_EQ(p.steps.Count(), 9);
  EXPECT_EQ(p.procedures.Count(), procedures);
  EXPECT_EQ(p.positions.Count(), positions);
  Kel_PZO_DSE empty;
  EXPECT_EQ(empty.DuplicateCurrent(), ST_OK);
  EXPECT_EQ(empty.Count(), 0);
}

}  // namespace
