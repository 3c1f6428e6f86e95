// The status line: what a field shows, which field a click hits, the three field sets of
// the frame, and writes from a worker thread while the interface thread paints.
#include "shell/Kel_WP_SZ.h"

#include <atomic>
#include <thread>

#include "frame_fixture.h"

namespace {

TEST(StatusFields, ShownText) {
  struct Case {
    const char* text;  // null: no text
    std::int16_t width;
    const char* shown;
  };
  const Case cases[] = {
      {"Run;Lead line;More", 8, "Run     "},
      {"Automatic", 4, "Auto"},
      {nullptr, 3, "   "},
      {"", 2, "  "},
      {"x", 0, ""},
      {";after", 3, "   "},
  };
  for (const Case& c : cases) {
    Kel_ELE_SZ field;
    field.Define(1, 1, 2, c.width, 7, 1);
    field.SetText(c.text);
    EXPECT_EQ(field.ShownText(), c.shown) << (c.text ? c.text : "(none)");
  }
}

TEST(StatusFields, ClickHitsTheFirstFieldThatHoldsTheColumn) {
  Kel_ELO_SZ fields;
  fields.DefineField(1, 1, 2, 8, 7, 1);    // 2..10 (the cell after its last counts)
  fields.DefineField(3, 3, 10, 7, 8, 15);  // touches field 1 at column 10
  fields.DefineField(5, 5, 30, 0, 7, 1);   // width 0: its own column only
  fields.DefineField(0, 0, 40, 5, 7, 1);   // number 0 is never defined
  struct Case {
    std::int16_t column;
    std::int16_t hit;
  };
  const Case cases[] = {{1, 0},  {2, 1},  {9, 1},  {10, 1}, {11, 3}, {17, 3},
                        {18, 0}, {29, 0}, {30, 5}, {31, 0}, {42, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(fields.HitTest(c.column, 1, WM_LBUTTONDOWN), c.hit) << c.column;
  }
  // A field cleared through the list is hidden but still hit.
  fields.Field(3)->Clear();
  EXPECT_EQ(fields.HitTest(12, 1, WM_LBUTTONDOWN), 3);
  EXPECT_EQ(Kel_ELO_SZ().HitTest(5, 1, WM_LBUTTONDOWN), 0);
}

TEST(StatusFields, TheTestDataIsOfferedTheClickFirst) {
  Kel_ELO_SZ fields;
  fields.DefineField(5, 5, 49, 8, 8, 1);
  std::vector<std::pair<int, UINT>> offered;
  fields.SetClickHandler([&](std::int16_t field, UINT msg) {
    offered.emplace_back(field, msg);
    return msg != WM_LBUTTONDOWN;
  });
  EXPECT_EQ(fields.HitTest(50, 1, WM_RBUTTONDOWN), 5);
  EXPECT_EQ(fields.HitTest(50, 1, WM_LBUTTONDOWN), 5);
  EXPECT_EQ(offered, (std::vector<std::pair<int, UINT>>{{5, WM_RBUTTONDOWN}, {5, WM_LBUTTONDOWN}}));
}

TEST(StatusFields, NumbersAreRightAlignedAndFollowedByTheCharacter) {
  struct Case {
    std::int32_t value;
    std::int16_t width;
    char pad;
    const char* text;
  };
  const Case cases[] = {
      {42, 5, 0, "   42"}, {7, 3, '%', "  7%"}, {-12, 2, 0, "-12"}, {0, 0, 's', "0s"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Kel_SZ_NumberText(c.value, c.width, c.pad), c.text) << c.value;
  }
}

class StatusLineTest : public FrameTest {
 protected:
  struct Row {
    int field, sortKey, column, width, background, text;
    bool operator==(const Row&) const = default;
  };
  static std::vector<Row> Rows() {
    std::vector<Row> rows;
    if (!g_Frame.StatusPane()) {
      return rows;
    }
    Kel_ELO_SZ& list = g_Frame.StatusPane()->Fields();
    for (int i = 0; i < list.Count(); ++i) {
      auto* f = dynamic_cast<Kel_ELE_SZ*>(list.At(i));
      rows.push_back({f->GetNumber(), f->GetSortKey(), f->Column(), f->FieldWidth(),
                      f->Background(), f->TextColor()});
    }
    return rows;
  }
};

TEST_F(StatusLineTest, TheThreeFieldSets) {
  const std::vector<Row> command = {{1, 1, 2, 8, 7, 1}, {3, 3, 15, 7, 8, 15}, {4, 4, 23, 45, 7, 1}};
  const std::vector<Row> run = {{2, 2, 1, 4, 7, 1},    {1, 1, 6, 8, 8, 15}, {3, 3, 15, 7, 8, 15},
                                {4, 4, 23, 25, 27, 0}, {5, 5, 49, 8, 8, 1}, {6, 6, 58, 23, 15, 1}};
  const std::vector<Row> edit = {
      {7, 1, 2, 10, 15, 1},   {8, 2, 14, 10, 14, 1},  {9, 3, 25, 10, 12, 1}, {10, 4, 36, 10, 11, 1},
      {11, 5, 47, 10, 17, 1}, {12, 6, 58, 10, 15, 1}, {13, 7, 69, 10, 15, 1}};
  g_Frame.DefineRunStatusFields();
  EXPECT_EQ(Rows(), run);
  // The command set starts from an empty line; the others add to what is there.
  g_Frame.DefineCommandStatusFields();
  EXPECT_EQ(Rows(), command);
  g_Frame.DefineEditStatusFields();
  std::vector<Row> both = command;
  both.insert(both.end(), edit.begin(), edit.end());
  EXPECT_EQ(Rows(), both);
  g_Frame.DropStatusLine();
  g_Frame.ShowEditStatus(9, "Steps", "DEMO");
  EXPECT_EQ(Rows(), edit);
  EXPECT_EQ(*g_Frame.StatusPane()->Fields().Field(7)->Text(), "DEMO");
  EXPECT_EQ(*g_Frame.StatusPane()->Fields().Field(9)->Text(), "Steps");
}

TEST_F(StatusLineTest, SettersWithoutAStatusLineOrFieldDoNothing) {
  g_Frame.SetStatusText(1, "x");
  g_Frame.SetStatusNumber(1, 5, 3, 0);
  g_Frame.ClearStatusField(1);
  EXPECT_EQ(g_Frame.StatusPane(), nullptr);
  g_Frame.DefineCommandStatusFields();
  g_Frame.SetStatusText(2, "no such field");
  g_Frame.SetStatusNumber(3, 17, 4, '%');
  EXPECT_EQ(g_Frame.StatusPane()->Fields().Field(2), nullptr);
  EXPECT_EQ(*g_Frame.StatusPane()->Fields().Field(3)->Text(), "  17%");
  g_Frame.ClearStatusField(3);
  EXPECT_EQ(g_Frame.StatusPane()->Fields().Field(3)->Text(), nullptr);
}

// The worker writes the run's cells while the interface thread paints, drops and defines the
// status line again; the worker never touches the pane, and the last write is what shows.
TEST_F(StatusLineTest, WorkerThreadWritesWhileTheInterfacePaints) {
  g_Frame.DefineRunStatusFields();
  std::atomic<bool> looped{false};
  std::atomic<bool> settled{false};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 300; ++i) {
      g_Frame.SetStatusNumber(1, i, 6, 0);
      g_Frame.SetStatusText(6, i % 2 ? "Piece good;Lead;More" : "Piece failed");
      g_Frame.ClearStatusField(4);
      g_Frame.SetStatusColors(2, static_cast<std::int16_t>(i % 20), 1);
    }
    // The last writes come once the interface no longer makes the status line anew.
    looped = true;
    while (!settled) {
      std::this_thread::yield();
    }
    g_Frame.SetStatusText(5, "last");
    g_Frame.SetStatusColors(2, 13, 1);
    done = true;
  });
  int rounds = 0;
  while (!done || GetQueueStatus(QS_POSTMESSAGE) != 0) {
    w32::test::RunUntilIdle();
    if (looped) {
      settled = true;
    } else if (++rounds % 50 == 0) {
      g_Frame.DropStatusLine();
      g_Frame.DefineRunStatusFields();
    }
    g_Frame.StatusPane()->Repaint(true);
  }
  worker.join();
  w32::test::RunUntilIdle();
  ASSERT_NE(g_Frame.StatusPane(), nullptr);
  ASSERT_NE(g_Frame.StatusPane()->Fields().Field(5)->Text(), nullptr);
  EXPECT_EQ(*g_Frame.StatusPane()->Fields().Field(5)->Text(), "last");
  EXPECT_EQ(g_Frame.StatusPane()->Fields().Field(2)->Background(), 13);
}

class StatusLineThread : public StatusLineTest {};

// A worker that writes a field at every poll (the runner's state cell) must not keep the
// interface's queue busy: writes of what the field shows already post nothing, and of several
// queued writes to one field the last shows.
TEST_F(StatusLineThread, AWorkerRepeatingWhatAFieldShowsPostsNothing) {
  auto fromWorker = [](auto write) { std::thread(write).join(); };
  auto posted = [] { return GetQueueStatus(QS_POSTMESSAGE) != 0; };
  auto text = [](std::int16_t field) {
    const std::string* t = g_Frame.StatusPane()->Fields().Field(field)->Text();
    return t != nullptr ? *t : std::string();
  };
  g_Frame.DefineRunStatusFields();
  w32::test::RunUntilIdle();
  fromWorker([] { g_Frame.SetStatusNumber(2, 4, 3, 'M'); });
  EXPECT_TRUE(posted());
  w32::test::RunUntilIdle();
  EXPECT_EQ(text(2), "  4M");

  fromWorker([] {
    for (int i = 0; i < 100; ++i) {
      g_Frame.SetStatusNumber(2, 4, 3, 'M');
    }
  });
  EXPECT_FALSE(posted());

  fromWorker([] {
    g_Frame.SetStatusNumber(2, 5, 3, 'M');
    g_Frame.SetStatusNumber(2, 6, 3, 'M');
    g_Frame.SetStatusColors(2, 13, 1);
  });
  w32::test::RunUntilIdle();
  EXPECT_EQ(text(2), "  6M");
  EXPECT_EQ(g_Frame.StatusPane()->Fields().Field(2)->Background(), 13);

  // What the interface writes itself counts too, and a field defined anew shows nothing yet.
  g_Frame.ClearStatusField(2);
  fromWorker([] { g_Frame.SetStatusNumber(2, 6, 3, 'M'); });
  w32::test::RunUntilIdle();
  EXPECT_EQ(text(2), "  6M");
  g_Frame.DropStatusLine();
  g_Frame.DefineRunStatusFields();
  fromWorker([] { g_Frame.SetStatusNumber(2, 6, 3, 'M'); });
  w32::test::RunUntilIdle();
  EXPECT_EQ(text(2), "  6M");
}

}  // namespace
