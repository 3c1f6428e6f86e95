// Rows with every common field set, tables built from them, and a field-by-field comparison
// of two tables, so that a read-back table can be checked against the one written.
#ifndef SERANTO_TESTS_TESTPROG_ROWS_H
#define SERANTO_TESTS_TESTPROG_ROWS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Kel_BLC_PZ.h"
#include "base/block_bytes.h"
#include "testprog/Kel_PZO.h"

struct RowSetup {
  std::uint8_t flags = 1;
  std::int16_t state = 0;
  std::int32_t number = 0;
  std::int32_t sortKey = 0;
  std::int16_t accumulated = 0;
  std::int16_t further = 0;
  std::int16_t usage = 0;
  std::int16_t group = 0;
  const char* name = nullptr;
  const char* text = nullptr;
};

inline void Apply(Kel_PZE* row, const RowSetup& s) {
  row->SetFlags(s.flags);
  row->SetKind(s.state);
  row->SetNumber(s.number);
  row->SetSortKey(s.sortKey);
  row->SetAccumulated(s.accumulated);
  row->SetFurther(s.further);
  row->SetUsage(s.usage);
  row->SetGroup(s.group);
  if (s.name != nullptr) {
    row->SetNameText(s.name);
  }
  if (s.text != nullptr) {
    row->SetTextText(s.text);
  }
}

// Appends one row per setup; a null pointer in the list leaves a cleared gap row.
inline void FillTable(Kel_PZO& table, const std::vector<const RowSetup*>& rows) {
  for (const RowSetup* s : rows) {
    auto* row = dynamic_cast<Kel_PZE*>(table.AppendNew());
    ASSERT_NE(row, nullptr);
    if (s != nullptr) {
      Apply(row, *s);
    }
  }
}

inline std::string NameOf(const Kel_PZE& row) {
  return row.Name() != nullptr ? Bytes(*row.Name()) : "";
}

inline std::string TextOf(const Kel_PZE& row) {
  return row.Text() != nullptr ? Bytes(*row.Text()) : "";
}

// Which fields a line form carries.
enum class Fields { All, TextForm };

inline void ExpectSameRow(const Kel_PZE& a, const Kel_PZE& b, Fields fields,
                          const std::string& where) {
  EXPECT_EQ(a.State(), b.State()) << where;
  EXPECT_EQ(a.GetNumber(), b.GetNumber()) << where;
  EXPECT_EQ(a.Usage(), b.Usage()) << where;
  EXPECT_EQ(a.Group(), b.Group()) << where;
  EXPECT_EQ(NameOf(a), NameOf(b)) << where;
  EXPECT_EQ(TextOf(a), TextOf(b)) << where;
  if (fields == Fields::All) {
    EXPECT_EQ(a.GetFlags(), b.GetFlags()) << where;
    EXPECT_EQ(a.GetSortKey(), b.GetSortKey()) << where;
    EXPECT_EQ(a.Accumulated(), b.Accumulated()) << where;
    EXPECT_EQ(a.Further(), b.Further()) << where;
  }
}

inline void ExpectSameTable(Kel_PZO& a, Kel_PZO& b, Fields fields, const std::string& what) {
  ASSERT_EQ(a.Count(), b.Count()) << what;
  for (std::int32_t i = 0; i < a.Count(); ++i) {
    ExpectSameRow(*a.RowAt(i), *b.RowAt(i), fields, what + " row " + std::to_string(i));
  }
}

// The stream holds exactly these bytes, as a loaded file would: two 0 bytes follow them.
inline void FillLoaded(Kel_BLC& block, const std::string& bytes) {
  Fill(block, bytes + std::string(2, '\0'));
}

#endif
