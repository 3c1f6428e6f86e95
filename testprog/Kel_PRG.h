// The loaded test program: the table set, the measuring-point list derived from its steps and
// positions (the work list of a test run), the characteristics derived from the points, and
// the options of a selective load.
#ifndef SERANTO_TESTPROG_KEL_PRG_H
#define SERANTO_TESTPROG_KEL_PRG_H

#include <atomic>
#include <cstdint>
#include <vector>

#include "testprog/Kel_DPP.h"
#include "testprog/Kel_PZE_MRK.h"
#include "testprog/Kel_PZO_MS.h"

class Kel_BOX0;
class Kel_BLC_PZ;
class Kel_DHW;
class Kel_FILE;

class Kel_PRG {
 public:
  static constexpr const char* kOptionsFile = "PROG.TXF";
  static constexpr std::int16_t kOptionsForm = 60;
  static constexpr std::int16_t kFieldLoadKind = 3;
  static constexpr std::int16_t kFieldExtraValue = 4;
  static constexpr std::int16_t kFieldTableMask = 5;

  Kel_PRG();
  Kel_PRG(const Kel_PRG&) = delete;
  Kel_PRG& operator=(const Kel_PRG&) = delete;
  virtual ~Kel_PRG();

  // The points to the tables, the characteristics to the points, the tables emptied and the
  // hardware data linked.
  void LinkLists(Kel_DHW* hardware);

  // References resolved, the points derived anew, numbered and counted, the characteristics
  // rebuilt or re-resolved; false when the program has no test steps.
  bool BuildDerived();
  bool RebuildAndMerge();
  bool GenerateMeasPoints();
  void NumberMeasPoints();
  void CountReferences();

  bool SaveFile(Kel_FILE* file);
  bool SaveWithMarks(Kel_FILE* file);
  bool LoadFile(Kel_FILE* file);
  bool LoadWithOptions(Kel_FILE* file);
  bool AskAndLoad(Kel_FILE* file);
  bool LoadTextFile(Kel_FILE* file);
  bool Read(Kel_BLC_PZ* stream);
  bool Write(Kel_BLC_PZ* stream);
  // The text-line form read from a block, as LoadTextFile does after loading the file.
  bool ReadTextBlock(Kel_BLC_ASC* block);

  // The points derived, then the positions walked on their grid with the program's text.
  bool PositionOverview();

  bool BindOptionBoxes(Kel_BOX0* box);
  bool AskOptions(std::int16_t form);

  // The hardware object's service-mode byte, read by the numbering; none reads as 0.
  void SetServiceModeSource(const std::atomic<std::uint8_t>* source) { m_serviceMode = source; }

  Kel_DPP program;
  Kel_PZO_MS points;
  Kel_PZO_MRK characteristics;
  std::int16_t loadKind = 0;
  std::int32_t extraValue = 0;
  std::uint16_t tableMask = 0;

 private:
  // The derivation's walk: loop bounds kept from one loop step to the next, and the
  // repetition counts as the walk takes them, which never go back into the steps.
  struct Walk {
    std::int32_t i = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::int32_t resume = 0;
    std::vector<std::int16_t> counts;
  };

  void LinkTables();
  Kel_PZE_DSE* StepAt(std::int32_t i);
  void FindLoop(Walk& w);
  void RepeatRange(Walk& w, std::int16_t count, Kel_PZE_DPO* position);
  void AddPointsForStep(Walk& w, std::int32_t j, Kel_PZE_DPO* position);
  void ActivePositions(Walk& w, std::int16_t kind, Kel_PZE_DPO* p, bool allGroups);
  void FollowingPositions(Walk& w, std::int16_t kind, Kel_PZE_DPO* p);
  // Walks one position for a spread; false ends the spread.
  bool SpreadTo(Walk& w, std::int32_t own, std::int16_t kind, Kel_PZE_DPO* position);
  bool AddMeasuredPoints(Kel_PZE_DSE* step, std::int16_t count, Kel_PZE_DPO* position);
  bool AddMessagePoints(Kel_PZE_DSE* step, std::int16_t count, Kel_PZE_DPO* position);
  void AppendWithCopies(Kel_PZE_MS* point, std::int16_t count);
  bool ReadBlock(Kel_BLC_PZ* block);

  const std::atomic<std::uint8_t>* m_serviceMode = nullptr;
};

#endif
