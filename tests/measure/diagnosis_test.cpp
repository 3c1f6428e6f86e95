// Diagnoses and sort bins: the priority rule, bin routing with capacities over a run of
// pieces, and the rows' record and text lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/Kel_PZE_DIA.h"
#include "measure/Kel_PZE_DSO.h"
#include "tests/measure/hw_rows.h"

namespace {

// Tests hold several of these pointers while they go on appending, so the table must keep its rows
// in place. The priority is stored as the row's group.
Kel_PZE_DIA* AddDiagnosis(Kel_PZO_DIA& table, std::int32_t number, std::int16_t priority,
                          const char* name) {
  auto* row = dynamic_cast<Kel_PZE_DIA*>(table.AppendNew());
  row->SetKind(7);
  row->SetNumber(number);
  row->SetGroup(priority);
  row->SetNameText(name);
  return row;
}

Kel_PZE_DSO* AddBin(Kel_PZO_DSO& table, std::int32_t number, std::int32_t capacity) {
  auto* row = dynamic_cast<Kel_PZE_DSO*>(table.AppendNew());
  row->SetKind(1);
  row->SetNumber(number);
  row->capacity = capacity;
  return row;
}

// TakeIfHigher updates the holder it is given and fills an empty one at once. Only a strictly
// higher priority displaces a holder, so of the two rows with 20 the first one offered keeps the
// place.
TEST(DiagnosisPriority, TheHighestOfferedFirstWins) {
  Kel_PZO_DIA table;
  Kel_PZE_DIA* p10 = AddDiagnosis(table, 1, 10, "P10");
  Kel_PZE_DIA* p20a = AddDiagnosis(table, 2, 20, "P20a");
  Kel_PZE_DIA* p20b = AddDiagnosis(table, 3, 20, "P20b");
  Kel_PZE_DIA* p5 = AddDiagnosis(table, 4, 5, "P5");
  struct Offer {
    Kel_PZE_DIA* row;
    bool taken;
  };
  const std::vector<Offer> offers = {{p10, true}, {p20a, true}, {p20b, false}, {p5, false}};
  Kel_PZE_DIA* holder = nullptr;
  for (const Offer& o : offers) {
    EXPECT_EQ(o.row->TakeIfHigher(holder), o.taken) << NameOf(*o.row);
  }
  EXPECT_EQ(holder, p20a);

  Kel_PZE_DIA* equal = p10;
  EXPECT_FALSE(AddDiagnosis(table, 5, 10, "Q10")->TakeIfHigher(equal));
  EXPECT_EQ(equal, p10);
}

TEST(DiagnosisPriority, ReferencesOfferTheirRowAndKeepTheHoldersNumber) {
  Kel_PZO_DIA table;
  Kel_PZE_DIA* low = AddDiagnosis(table, 1, 10, "LOW");
  Kel_PZE_DIA* high = AddDiagnosis(table, 2, 30, "HIGH");
  Kel_ER_DIA a;
  Kel_ER_DIA b;
  Kel_ER_DIA unbound;
  a.Bind(low);
  b.Bind(high);
  Kel_MWerg result;
  // 9 matches neither row, so it shows that an offer swaps the bound row and leaves the number
  // alone. Row() and Number() can therefore disagree after an offer.
  result.diagnosis[0].SetNumber(9);
  EXPECT_FALSE(unbound.OfferDiagnosis(result.diagnosis[0]));
  EXPECT_TRUE(a.OfferDiagnosis(result.diagnosis[0]));
  EXPECT_TRUE(b.OfferDiagnosis(result.diagnosis[0]));
  EXPECT_FALSE(a.OfferDiagnosis(result.diagnosis[0]));
  EXPECT_EQ(result.diagnosis[0].Row(), high);
  EXPECT_EQ(result.diagnosis[0].Number(), 9);

  Kel_BLC_STR text;
  text.Alloc(32);
  // Positions count from 1: position 1 is diagnosis[0], position 2 has no row bound, and 0 and 9
  // are out of range.
  EXPECT_TRUE(result.DiagnosisText(1, &text));
  EXPECT_EQ(Bytes(text), "HIGH");
  EXPECT_FALSE(result.DiagnosisText(2, &text));
  EXPECT_FALSE(result.DiagnosisText(0, &text));
  EXPECT_FALSE(result.DiagnosisText(9, &text));

  Kel_MWerg copy;
  copy.CopyFrom(&result);
  EXPECT_EQ(copy.diagnosis[0].Row(), high);
  copy.Clear();
  EXPECT_EQ(copy.diagnosis[0].Row(), nullptr);
}

TEST(DiagnosisKind, TheRestOfThePositionSkipSeesEditsAndAccumulatedState) {
  struct Case {
    std::int16_t state, accumulated;
    bool skips;
  };
  // Bits 0x20 and 0x40 decide, whether they sit in the state or in the accumulated state. The last
  // case sets the five bits below them and the one above, and must not skip.
  for (const Case& c : std::vector<Case>{{0x20, 0, true},
                                         {0x40, 0, true},
                                         {0, 0x20, true},
                                         {0, 0x40, true},
                                         {0x1F, 0x80, false}}) {
    Kel_PZE_DIA row;
    row.SetKind(c.state);
    row.SetAccumulated(c.accumulated);
    EXPECT_EQ(row.SkipsRestOfPosition(), c.skips) << c.state << " " << c.accumulated;
  }
}

TEST(DiagnosisTitle, ByKind) {
  // 19 is the fallback title, used for 0x80, for the even values 2 and 12, and for a null row.
  const std::vector<std::pair<std::int16_t, std::int16_t>> cases = {
      {0x80, 19}, {0, 20},  {1, 21},  {3, 22},  {5, 23}, {7, 23}, {9, 24},
      {15, 24},   {16, 25}, {28, 25}, {31, 25}, {2, 19}, {12, 19}};
  for (const auto& [state, title] : cases) {
    Kel_PZE_DIA row;
    row.SetKind(state);
    EXPECT_EQ(Kel_PZO_DIA::KindTitle(&row), title) << state;
  }
  EXPECT_EQ(Kel_PZO_DIA::KindTitle(nullptr), 19);
}

// A program's diagnoses with their bins, resolved the way a loaded program is.
class Routing : public ::testing::Test {
 protected:
  // CheckRefs on the diagnoses fails without a bin table, as the orphan below shows. The bins are
  // declared first and so are destroyed last, which keeps this pointer valid for as long as the
  // diagnoses exist.
  void SetUp() override { dias.bins = &bins; }
  void Resolve() { ASSERT_TRUE(dias.CheckRefs()); }
  Kel_PZO_DSO bins;
  Kel_PZO_DIA dias;
};

// Row 0 goes in front, so rows added by a test move up by one and the last of them is at Count() -
// 1. A second check finds it there and adds nothing.
TEST_F(Routing, TheCheckInsertsAClearedRowZero) {
  AddBin(bins, 1, 0);
  AddDiagnosis(dias, 4, 10, "GOOD");
  ASSERT_TRUE(bins.CheckRefs());
  Resolve();
  for (Kel_PZO* table : {static_cast<Kel_PZO*>(&bins), static_cast<Kel_PZO*>(&dias)}) {
    ASSERT_EQ(table->Count(), 2);
    Kel_PZE* head = table->RowAt(0);
    EXPECT_EQ(head->GetNumber(), 0);
    EXPECT_EQ(head->Name(), nullptr);
    EXPECT_EQ(head->Group(), 0);
    EXPECT_FALSE(head->IsInUse(false));
  }
  EXPECT_TRUE(bins.CheckRefs());
  EXPECT_EQ(bins.Count(), 2);
  Kel_PZO_DIA orphan;
  EXPECT_FALSE(orphan.CheckRefs());
}

// Only altBin refers to bin 2, the one bin added, so CurrentBin must settle on it, with
// kAltCurrent set. A diagnosis with no bin gets false from CurrentBin, yet CountIntoBin answers
// true and still counts the piece on the diagnosis.
TEST_F(Routing, OnlyTheAlternativeBinBecomesCurrent) {
  Kel_PZE_DSO* b2 = AddBin(bins, 2, 0);
  Kel_PZE_DIA* d = AddDiagnosis(dias, 1, 10, "D");
  d->altBin.SetNumber(2);
  Resolve();
  Kel_PZE_DSO* current = nullptr;
  ASSERT_TRUE(d->CurrentBin(current));
  EXPECT_EQ(current, b2);
  EXPECT_EQ(d->binFlags & Kel_PZE_DIA::kAltCurrent, Kel_PZE_DIA::kAltCurrent);

  Kel_PZE_DIA* none = AddDiagnosis(dias, 2, 10, "N");
  none->bin.SetNumber(0);
  Resolve();
  EXPECT_FALSE(none->CurrentBin(current));
  EXPECT_TRUE(none->CountIntoBin(1));
  EXPECT_EQ(none->counter, 1);
}

struct PieceRun {
  const char* what;
  std::int32_t capA, capB;
  bool twoBins;
  // Per piece: the bin number the piece went to and whether that bin still had room.
  std::vector<std::pair<std::int32_t, bool>> pieces;
};

TEST_F(Routing, PiecesToBins) {
  // The false comes with the piece that fills a bin, and the next piece goes to the other one.
  // With 3 and 2, pieces 1 to 3 fill bin 1, pieces 4 and 5 fill bin 2, and piece 6 starts bin 1
  // afresh. With a single bin the fill starts over in place, so capacity 2 alternates true and
  // false.
  const std::vector<PieceRun> runs = {
      {"capacity 1, two bins", 1, 1, true, {{1, false}, {2, false}, {1, false}, {2, false}}},
      {"capacity 1, one bin", 1, 0, false, {{1, false}, {1, false}, {1, false}}},
      {"capacity 3 and 2",
       3,
       2,
       true,
       {{1, true},
        {1, true},
        {1, false},
        {2, true},
        {2, false},
        {1, true},
        {1, true},
        {1, false},
        {2, true}}},
      {"capacity 2, one bin", 2, 0, false, {{1, true}, {1, false}, {1, true}, {1, false}}},
      {"unlimited", 0, 0, true, {{1, true}, {1, true}, {1, true}}},
  };
  for (const PieceRun& r : runs) {
    Kel_PZO_DSO b;
    Kel_PZO_DIA d;
    d.bins = &b;
    AddBin(b, 1, r.capA);
    AddBin(b, 2, r.capB);
    Kel_PZE_DIA* dia = AddDiagnosis(d, 1, 10, "D");
    dia->bin.SetNumber(1);
    dia->altBin.SetNumber(r.twoBins ? 2 : 0);
    ASSERT_TRUE(d.CheckRefs());
    std::int32_t piece = 0;
    for (const auto& [number, room] : r.pieces) {
      ++piece;
      Kel_PZE_DSO* current = nullptr;
      // The bin has to be asked for before the piece is counted, since counting may fill it and
      // the answer would then be the next piece's bin.
      ASSERT_TRUE(dia->CurrentBin(current));
      EXPECT_EQ(current->GetNumber(), number) << r.what << " piece " << piece;
      EXPECT_EQ(dia->CountIntoBin(1), room) << r.what << " piece " << piece;
    }
    EXPECT_EQ(dia->counter, piece) << r.what;
    std::int32_t binned = 0;
    for (std::int32_t i = 0; i < b.Count(); ++i) {
      binned += b.BinAt(i)->counter;
    }
    EXPECT_EQ(binned, piece) << r.what;
    // The flag stays set once a bin has filled: the run with 3 and 2 ends with room in bin 2 and
    // still has it.
    EXPECT_EQ((dia->binFlags & Kel_PZE_DIA::kBinFull) != 0, r.capA > 0) << r.what;
  }
}

TEST(SortBin, AddPartsAgainstTheCapacity) {
  struct Case {
    std::int32_t capacity, fill;
    std::int16_t n;
    bool room;
  };
  // There is room while the fill plus the new parts stays below the capacity: 8 + 1 is below 10,
  // but 9 + 1 reaches it and answers false. A capacity of 0 or less sets no limit.
  const std::vector<Case> cases = {
      {0, 100, 5, true}, {-3, 0, 1, true}, {1, 0, 1, false}, {10, 8, 1, true},
      {10, 9, 1, false}, {5, 0, 7, false}, {5, 0, 4, true},
  };
  for (const Case& c : cases) {
    Kel_PZE_DSO bin;
    bin.capacity = c.capacity;
    bin.fillCount = c.fill;
    bin.runningCount = 40;
    EXPECT_EQ(bin.AddParts(c.n), c.room) << c.capacity << " " << c.fill << " " << c.n;
    EXPECT_EQ(bin.counter, c.n);
    EXPECT_EQ(bin.runningCount, 40 + c.n);
  }
}

TEST(SortBinLines, RecordAndTextLinesRoundTrip) {
  Kel_PZO_DSO table;
  Kel_PZE_DSO* b = AddBin(table, 3, 12);
  b->SetNameText("GOOD");
  b->outputNumber = 5;
  b->counter = 30;
  b->runningCount = 30;
  b->fillCount = 6;
  ASSERT_TRUE(table.CheckRefs());
  const std::string records = RecordBytes(table);
  EXPECT_NE(records.find("543 2 5 30 12  0 0 11 DSO\r\n"), std::string::npos) << records;
  Kel_PZO_DSO back;
  ReadRecordBytes(back, records);
  EXPECT_EQ(RecordBytes(back), records);

  // The text form keeps the box's cycle, so a reload goes on where it stopped.
  const std::string text = TextBytes(table);
  EXPECT_NE(text.find("110 1 5 30 12  C DSO\r\n113 1 6 30  C DSO\r\n"), std::string::npos) << text;
  Kel_PZO_DSO fromText;
  ReadTextBytes(fromText, text, 0);
  EXPECT_EQ(TextBytes(fromText), text);
  Kel_PZE_DSO* r = fromText.BinAt(fromText.Count() - 1);
  EXPECT_EQ(r->fillCount, 6);
  EXPECT_EQ(r->runningCount, 30);
  EXPECT_EQ(r->outputNumber, 5);

  fromText.ResetCounters();
  EXPECT_EQ(r->counter + r->runningCount + r->fillCount, 0);
}

TEST(DiagnosisLines, RecordAndTextLinesRoundTrip) {
  Kel_PZO_DIA table;
  Kel_PZE_DIA* d = AddDiagnosis(table, 2, 20, "FAIL");
  d->SetKind(12);
  d->binFlags = 0xA0;
  d->counter = 17;
  d->bin.SetNumber(3);
  d->altBin.SetNumber(4);
  d->spare = 9;
  Kel_PZO_DSO bins;
  table.bins = &bins;
  // The table has no bin 3 or 4, and the check still passes and leaves both numbers in place. The
  // flags 0xA0 are written as 160.
  ASSERT_TRUE(table.CheckRefs());
  const std::string records = RecordBytes(table);
  EXPECT_NE(records.find("542 2 160 17 3 4 9  0 0 11 DIA\r\n"), std::string::npos) << records;
  Kel_PZO_DIA back;
  ReadRecordBytes(back, records);
  EXPECT_EQ(RecordBytes(back), records);

  const std::string text = TextBytes(table);
  EXPECT_NE(text.find("120 1 160 17 3 4 9  C DIA\r\n"), std::string::npos) << text;
  Kel_PZO_DIA fromText;
  ReadTextBytes(fromText, text, 0);
  EXPECT_EQ(TextBytes(fromText), text);
}

TEST(DiagnosisLines, OlderTextForms) {
  struct Case {
    const char* what;
    std::int16_t format;
    const char* lines;
    std::int16_t state;
    std::uint16_t flags;
    std::int32_t counter, bin, alt;
  };
  const std::vector<Case> cases = {
      {"format 71 carries the state", 71, "120 0 12 5 1 2\r\n", 12, 0, 5, 1, 2},
      {"kind bits taken from the flags", 0, "121 0 1 1 0 10 D;\r\n120 0 12 5 1 2 0\r\n", 13, 12, 5,
       1, 2},
      {"the state's own kind stays", 0, "121 0 7 1 0 10 D;\r\n120 0 12 5 1 2 0\r\n", 7, 12, 5, 1,
       2},
      {"kind 3", 0, "121 0 7 1 0 10 D;\r\n123 0 28 6 2 1 0\r\n", 28, 0, 6, 2, 1},
  };
  for (const Case& c : cases) {
    Kel_PZO_DIA table;
    ReadTextBytes(table, c.lines, c.format);
    ASSERT_GE(table.Count(), 1) << c.what;
    const Kel_PZE_DIA* d = table.DiagnosisAt(table.Count() - 1);
    EXPECT_EQ(d->State(), c.state) << c.what;
    EXPECT_EQ(d->binFlags, c.flags) << c.what;
    EXPECT_EQ(d->counter, c.counter) << c.what;
    EXPECT_EQ(d->bin.Number(), c.bin) << c.what;
    EXPECT_EQ(d->altBin.Number(), c.alt) << c.what;
  }
}

TEST(DiagnosisRow, RenumberMovesBinsOnlyWithTheBinTable) {
  Kel_PZE_DIA d;
  d.SetNumber(3);
  d.bin.SetNumber(1);
  d.altBin.SetNumber(0);
  d.Renumber(10, 0);
  EXPECT_EQ(d.GetNumber(), 13);
  EXPECT_EQ(d.bin.Number(), 1);
  // The second argument has one bit per table, and only with the bin table's bit do the bin
  // references move, 1 to 11. A reference of 0 means no bin and has to stay 0.
  d.Renumber(10, 1 << Kel_PZE_DSO::kTable);
  EXPECT_EQ(d.bin.Number(), 11);
  EXPECT_EQ(d.altBin.Number(), 0);

  Kel_PZE_DIA fresh;
  fresh.InitNew();
  EXPECT_EQ(fresh.State(), 7);
  EXPECT_EQ(fresh.Priority(), 10);
  EXPECT_EQ(fresh.bin.Number(), 1);
}

}  // namespace
