// The station's hardware and calibration data: the SYS values and flags, an 8-line header
// and the definition table with its module and calibration tables; kept in a block file of
// record lines, read from its text form when that fails, and imported from an older text.
#ifndef SERANTO_MEASURE_KEL_DHW_H
#define SERANTO_MEASURE_KEL_DHW_H

#include <cstdint>

#include "base/Kel_FILE.h"
#include "base/Kel_KOPF.h"
#include "measure/Kel_PZO_MV.h"

class Kel_BLC;
class Kel_BLC_ASC;
class Kel_BLC_PZ;
class Kel_BOX0;
class Kel_ER;

class Kel_DHW {
 public:
  static constexpr const char* kDefaultPath = "SYSDAT\\CALMV.DH1";
  static constexpr const char* kImportPath = "SYSDAT\\CALMV.DSY";
  static constexpr const char* kBlockExtension = "DH1";
  static constexpr const char* kTextExtension = "DHW";
  static constexpr const char* kMessageFile = "DHW.TSY";
  static constexpr std::int16_t kMsgNotLoaded = 52;
  static constexpr std::int16_t kMsgNotSaved = 54;
  // Forms of "DHW.TSY": the header (with its key bar) and the station values.
  static constexpr std::int16_t kHeaderForm = 30;
  static constexpr std::int16_t kHeaderKeyBar = 4;
  static constexpr std::int16_t kStationForm = 70;
  static constexpr std::int16_t kSysRecord = 29;
  static constexpr std::int16_t kEndId = 255;
  static constexpr std::int16_t kImportFormat = 71;
  static constexpr std::int32_t kBlockRoom = 65535;
  static constexpr int kValues = 10;

  Kel_DHW();
  virtual ~Kel_DHW();
  Kel_DHW(const Kel_DHW&) = delete;
  Kel_DHW& operator=(const Kel_DHW&) = delete;

  // ClearData, then LoadDefault.
  bool Load();
  // The block file, else its text form; message 52 of "DHW.TSY" when neither loads.
  bool LoadDefault();
  bool LoadOwnFile() { return LoadBlock(&m_file); }
  bool LoadBlock(Kel_FILE* file);
  bool LoadText(Kel_FILE* file, std::int16_t format);
  bool LoadTextOwnFile() { return LoadText(&m_file, 0); }
  // The older text form of a chosen file; all hardware data is replaced.
  bool ImportFile(Kel_FILE* file) { return LoadText(file, kImportFormat); }

  // Header numbers, the header form, the named copy (asking before overwriting), then the
  // default file; message 54 of "DHW.TSY" when the form is not accepted or a write fails.
  bool Save();
  // Form 30 of "DHW.TSY" on header lines 0..7 (fields 10..17) through the list layer's
  // windows; accepted with F2, Enter or the F2 button.
  virtual bool EditHeader();
  // The calibration table's edit loop (list form 130, detail form 50), then the header's
  // date line; true.
  bool EditCalibration();
  bool SaveBlock(Kel_FILE* file, std::int16_t mode);
  bool SaveToOwnFile(std::int16_t mode) { return SaveBlock(&m_file, mode); }
  // The text form, by the write mode; false, with nothing written, when a table has more
  // rows than the form can address.
  bool SaveText(Kel_FILE* file, std::int16_t mode);

  bool BuildBlock(Kel_BLC_PZ* out);
  // True when, after the 8 header lines, a line carries the end record: what lacks it is no
  // block file (or a cut one), and loading it is refused.
  static bool IsWholeBlock(const Kel_BLC* in);
  void ParseBlock(Kel_BLC_PZ* in);
  bool BuildText(Kel_BLC_ASC* out);
  bool ParseText(Kel_BLC_ASC* text, std::int16_t format);

  // S0..S9 and the three tables emptied; the SYS flags keep their values.
  void ClearData();
  void DefaultFile(Kel_FILE* file);
  static void PrepareBlockFile(Kel_FILE* file);

  // The station-values form: 1..10 S0..S9, 11 F0, 12 F1.
  bool BindBox(Kel_BOX0* box);
  // The module's definition matching the selector, else its default definition; with a
  // reference, the reference is set to it and resolved.
  bool FindMvForModule(std::int32_t module, std::uint16_t selector, Kel_ER* reference);

  // Lines the last load took from nobody, rows it dropped past the text form's reach
  // included; the end line is not counted.
  std::int32_t IgnoredLines() const { return m_ignored; }

  std::int16_t s[kValues] = {};
  std::uint8_t f[2] = {};
  Kel_KOPF header;
  Kel_PZO_MV definitions;
  Kel_BLC_STR heading;
  Kel_BLC_STR dataFileName;

  Kel_FILE& File() { return m_file; }
  Kel_PZO_ZV& Modules() { return definitions.Modules(); }
  Kel_PZO_CAL& Calibrations() { return definitions.Calibrations(); }

 private:
  void AppendSysLine(Kel_BLC_ASC* out) const;
  void ReadSysValues(Kel_BLC* line);
  // After every load or save: the heading and the data file name from the header.
  void TakeNames();
  void FinishLoad();

  Kel_FILE m_file;
  std::int32_t m_ignored = 0;
};

#endif
