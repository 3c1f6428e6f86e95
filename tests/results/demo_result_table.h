// The result table of the demo program's points on a report writer's test surface, and a
// piece of the demo measured into it.
#ifndef SERANTO_TESTS_RESULTS_DEMO_RESULT_TABLE_H
#define SERANTO_TESTS_RESULTS_DEMO_RESULT_TABLE_H

#include <cstdint>

#include "results/Kel_TBL.h"
#include "shell/doku_fixture.h"
#include "tests/testprog/demo_points.h"
#include "tests/testprog/demo_program.h"

class DemoResultTable : public DokuTest {
 protected:
  void SetUp() override {
    DokuTest::SetUp();
    FillDemoPoints(m_program, m_points);
    m_table.heads.BuildFromSteps(&m_program.steps);
    m_table.positions.BuildFromPoints(&m_points);
    m_table.cells.BuildFromPoints(&m_points);
    m_table.LinkCells();
    m_table.pointList = &m_points;
    m_table.blockData = &m_block;
  }
  // One piece of the kind measured, numbered as the run log's block gives it.
  void Piece(char kind, std::int32_t running) {
    RunDemoPiece(m_program, m_points, kind);
    m_block.Clear();
    m_block.running = running;
    m_block.result = m_points.Result().flags & 0x18 ? 12 : 4;
    m_block.SplitNumber();
  }

  DemoProgram m_program;
  Kel_PZO_MS m_points;
  Kel_BlockDat m_block;
  Kel_TBL m_table;
};

#endif
