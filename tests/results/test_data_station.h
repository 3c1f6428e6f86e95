// A test station in a fresh folder: the demo installation's hardware data under SYSDAT, the
// demo program in the program folder, an empty result folder, and the test data started on
// them; a scripted interface answers the file choices and records the messages.
#ifndef SERANTO_TESTS_RESULTS_TEST_DATA_STATION_H
#define SERANTO_TESTS_RESULTS_TEST_DATA_STATION_H

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/Kel_BLC_View.h"
#include "base/Kel_CFG.h"
#include "base/recording_message_sink.h"
#include "base/temp_folder.h"
#include "measure/Kel_DHW.h"
#include "results/Kel_DAT.h"
#include "testprog/Kel_PZE_MS.h"

// Chooses the files it is given, in turn; cancels when it has none left.
class ScriptedDatUi : public Kel_DAT_UI {
 public:
  ScriptedDatUi() { m_previous = Kel_SetDatUi(this); }
  ~ScriptedDatUi() override { Kel_SetDatUi(m_previous); }

  bool ChooseFile(Kel_FILE* file, std::int16_t, bool create) override { return Take(file, create); }
  bool ChooseResultFile(Kel_FILE* file, bool create) override { return Take(file, create); }
  // The next choice names the folder.
  bool ChooseFolder(Kel_FILE* folder, bool allowNew) override {
    Kel_FILE chosen;
    if (!Take(&chosen, allowNew)) {
      return false;
    }
    folder->SetDrive(chosen.Drive());
    return folder->SetFolder(&chosen.Folder());
  }
  std::int16_t EditHeader(Kel_KOPF* header) override {
    if (editLine >= 0) {
      header->SetLineText(editText.c_str(), editLine);
    }
    return headerKey;
  }
  bool EditSaveOptions(Kel_KOPF* header, Kel_PRG* program) override {
    if (editLine >= 0) {
      header->SetLineText(editText.c_str(), editLine);
    }
    program->tableMask = saveMask;
    return Confirmed(headerKey);
  }
  static bool Confirmed(std::int16_t key) { return key == 2 || key == 52; }
  void Message(std::int16_t record, const char* path) override {
    messages.push_back(record);
    paths.push_back(path != nullptr ? path : "");
  }

  // Offered files as Windows paths; an empty one cancels.
  std::vector<std::string> choices;
  std::vector<bool> asked;
  std::int16_t headerKey = 2;
  std::uint16_t saveMask = 0;
  int editLine = -1;
  std::string editText;
  std::vector<std::int16_t> messages;
  std::vector<std::string> paths;

 private:
  bool Take(Kel_FILE* file, bool create) {
    asked.push_back(create);
    if (choices.empty() || choices.front().empty()) {
      if (!choices.empty()) {
        choices.erase(choices.begin());
      }
      return false;
    }
    const std::int16_t mode = file->Mode();
    file->SetPath(choices.front().c_str());
    file->SetMode(mode);
    choices.erase(choices.begin());
    return true;
  }

  Kel_DAT_UI* m_previous = nullptr;
};

inline constexpr BYTE kDemoGoodRaw[8] = {0xE0, 0x2E, 0xE8, 0x03, 0x40, 0xF6, 0x02, 0x00};
inline constexpr BYTE kDemoBadRaw[8] = {0xE0, 0x2E, 0xB8, 0x0B, 0x40, 0xF6, 0x02, 0x00};

// One piece measured: every measured point gets the demo's good or failed raw bytes, is
// evaluated and stored; false when the piece did not reach the run log.
inline bool MeasurePiece(Kel_DAT& d, bool good) {
  Kel_PZO_MS& points = d.prg.points;
  for (std::int32_t i = 0; i < points.Count(); ++i) {
    Kel_PZE_MS* p = points.PointAt(i);
    if (p != nullptr && p->MvDefinition() != nullptr) {
      for (int k = 0; k < 8; ++k) {
        p->raw.SetByte(k, good ? kDemoGoodRaw[k] : kDemoBadRaw[k]);
      }
      p->state = Kel_PZE_MS::kRead;
    }
  }
  {
    // The evaluation changes what a save reads: it runs under the same lock.
    std::lock_guard<std::mutex> hold(d.Lock());
    d.RecomputeResults();
  }
  return d.StoreRun();
}

// The station's folder: the demo hardware data and program copied in, the counter file, the
// program and result folders of the configuration pointed at it and the current folder in
// it, all restored by Close.
class StationFolder {
 public:
  void Open() {
    namespace fs = std::filesystem;
    const fs::path install = SERANTO_INSTALL_DIR;
    fs::create_directories(dir / "SYSDAT");
    fs::create_directories(dir / "PROG");
    fs::create_directories(dir / "DATA");
    fs::copy_file(install / "SYSDAT" / "CALMV.DH1", dir / "SYSDAT" / "CALMV.DH1");
    fs::copy_file(install / "TestData" / "PROG" / "DEMO.DP1", dir / "PROG" / "DEMO.DP1");
    TempFolder::WriteBytes(dir / "DATEI.DNO", "1 0  8 TEST####\r\n\r\n\r\n");
    GetCurrentDirectoryA(sizeof before, before);
    SetCurrentDirectoryA(dir.WinFolder().c_str());
    for (int i = 0; i < 2; ++i) {
      Kel_BLC_STR* entry = g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_DATA, i);
      ASSERT_NE(entry, nullptr);
      saved[i] = Kel_BLC_String(*entry);
      entry->SetText(dir.Win(i == 0 ? "PROG" : "DATA").c_str());
    }
  }
  // A test data object started on the station, the program named DEMO.
  void Start(std::unique_ptr<Kel_DAT>& dat, Kel_DHW* hw, const Kel_TMOD* mode) {
    dat = std::make_unique<Kel_DAT>();
    dat->names.Counter().File().SetPath(dir.Win("DATEI.DNO").c_str());
    ASSERT_TRUE(dat->Init(hw, mode));
    Kel_BLC_STR name("DEMO");
    dat->names.SetProgramName(&name);
  }
  void Close() {
    for (int i = 0; i < 2; ++i) {
      g_Cfg.Sys().Entry(Kel_CFG_SYS::GROUP_DATA, i)->SetText(saved[i].c_str());
    }
    SetCurrentDirectoryA(before);
  }

  TempFolder dir;

 private:
  char before[1265] = {};
  std::string saved[2];
};

class TestStation : public ::testing::Test {
 protected:
  void SetUp() override {
    station.Open();
    station.Start(dat, &hw, nullptr);
  }

  void TearDown() override {
    dat.reset();
    station.Close();
  }

  // The demo program loaded with its points derived.
  void LoadDemo() { ASSERT_TRUE(dat->LoadCurrentProgram()); }

  // The result data named `name` created in the result folder, with its run log.
  void CreateSeries(const char* name) {
    Kel_BLC_STR data(name);
    dat->names.SetDataName(&data);
    Kel_FILE file;
    dat->names.GetResultFile(&file);
    ASSERT_TRUE(dat->CreateResultFileAt(&file));
  }

  // The demo program's series `name` recorded with the pieces given and saved.
  void RecordSeries(const char* name, std::initializer_list<bool> goods) {
    LoadDemo();
    CreateSeries(name);
    for (bool good : goods) {
      Piece(good);
    }
    ASSERT_TRUE(dat->SaveResults(FILE_MODE_OVERWRITE));
  }

  // One piece measured: every measured point gets the raw bytes, is evaluated and stored.
  bool Piece(bool good) { return Piece(*dat, good); }
  // False when the piece did not reach the run log.
  static bool Piece(Kel_DAT& d, bool good) { return MeasurePiece(d, good); }

  // Another test data object on the same station, with a result file read or loaded into it.
  std::unique_ptr<Kel_DAT> Station() {
    auto d = std::make_unique<Kel_DAT>();
    d->Init(&hw, nullptr);
    return d;
  }
  // One that only reads: it leaves the shared hardware data alone while a worker uses it.
  std::unique_ptr<Kel_DAT> Reader() {
    auto d = std::make_unique<Kel_DAT>();
    d->prg.LinkLists(&hw);
    return d;
  }
  bool Read(Kel_DAT& d, const std::string& path, bool load = false) {
    Kel_FILE file;
    return file.SetPath(Path(path).c_str()) &&
           (load ? d.LoadResults(&file) : d.ReadResultFile(&file));
  }

  std::string ResultBytes(const char* name) {
    return TempFolder::ReadBytes(dir / "DATA" / (std::string(name) + ".DUS"));
  }
  std::string Path(const std::string& name) { return dir.Win(name); }

  StationFolder station;
  TempFolder& dir = station.dir;
  RecordingMessageSink sink;
  ScriptedDatUi ui;
  Kel_DHW hw;
  std::unique_ptr<Kel_DAT> dat;
};

#endif
