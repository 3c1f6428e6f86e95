// The stored pieces exported as a ';'-separated file for a spreadsheet: head lines that
// describe the result table's columns, then one line per piece of the run log.
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/Kel_BLC_View.h"
#include "base/Kel_CFG.h"
#include "results/Kel_CSV.h"
#include "results/Kel_DAT.h"
#include "base/Kel_MSG.h"

namespace {

// Builds the whole export as text in memory and saves it in one go, so a failure while reading the
// pieces leaves the target file unwritten. ExportCsv settles folder and path, and WriteCsv builds
// the result table, then the head lines, then one line per stored piece. Head and piece lines all
// put four columns before the table's own, so a change to one must be made in the others or the
// columns shift.
constexpr std::int32_t kHeadLineRoom = 1024;
constexpr std::uint32_t kInformationBox = 64;
constexpr std::size_t kPathShown = 1265;

bool NeedsQuotes(const std::string& field) {
  return field.find_first_of(";\"\r\n") != std::string::npos;
}

}  // namespace

// The field a;"b" is written as "a;""b"""; with the last ';' outside the quotes as the separator.
void Kel_CSV_AppendField(std::string& line, const std::string& field) {
  if (!NeedsQuotes(field)) {
    line += field;
  } else {
    line += '"';
    for (const char c : field) {
      if (c == '"') {
        line += '"';
      }
      line += c;
    }
    line += '"';
  }
  line += ';';
}

void Kel_CSV_AppendValue(std::string& line, const std::string& value) {
  // Marks where this field begins, so points in fields already on the line are not touched.
  const std::size_t from = line.size();
  Kel_CSV_AppendField(line, value);
  // A spreadsheet set to the decimal comma reads "1,5" as a number: the decimal point of the
  // value becomes a comma, any other point of the text stays.
  for (std::size_t i = from; i + 1 < line.size(); ++i) {
    // Only a point followed by a digit changes: "1.5" becomes "1,5", while "No. 3" stays.
    if (line[i] == '.' && line[i + 1] >= '0' && line[i + 1] <= '9') {
      line[i] = ',';
    }
  }
}

void Kel_DAT::AppendCsvHead(Kel_BLC_ASC* text) {
  const auto columns = [this](std::string& line, int kind) {
    table.ColumnFields(kind, [&line](const std::string& f) { Kel_CSV_AppendField(line, f); });
  };
  std::string line;
  line.reserve(kHeadLineRoom);
  Kel_CSV_AppendField(line, Kel_BLC_String(names.DataName()));
  line += ";;POS:;";
  columns(line, 0);
  Kel_CSV_AppendLine(text, line);
  for (int kind = 1; kind <= 2; ++kind) {
    line.assign(";;;;");
    columns(line, kind);
    Kel_CSV_AppendLine(text, line);
  }
  line.assign("DATE;TIME;NO;;");
  columns(line, 3);
  Kel_CSV_AppendLine(text, line);
  Kel_CSV_AppendLine(text, ";;;;");
}

void Kel_DAT::AppendCsvPiece(Kel_BLC_ASC* text, std::string& line) {
  // The appenders add to what the buffer holds, so it is cleared here and again before the
  // diagnosis name.
  m_csvField.Clear();
  log.AppendBlockDate(&m_csvField, ';');
  log.AppendBlockTime(&m_csvField, ';');
  line.assign(reinterpret_cast<const char*>(m_csvField.Data()),
              static_cast<std::size_t>(m_csvField.Length()));
  char number[16];
  // The longest int has 11 characters; with the space, the ';' and the ending zero that makes 14,
  // which fits the 16.
  std::snprintf(number, sizeof number, "%9d ;", log.Block().DisplayNumber());
  line += number;
  m_csvField.Clear();
  prg.program.diagnoses.AppendNameOfNumber(log.Block().diagnosis, &m_csvField);
  Kel_CSV_AppendField(line, Kel_BLC_String(m_csvField));
  table.ValueFields([&line](const std::string& v) { Kel_CSV_AppendValue(line, v); });
  Kel_CSV_AppendLine(text, line);
}

void Kel_CSV_AppendLine(Kel_BLC_ASC* text, const std::string& line) {
  text->AppendLineText(line.c_str());
}

bool Kel_DAT::WriteCsv(Kel_FILE* file) {
  if (file == nullptr) {
    return false;
  }
  // The head and the piece lines both read this table, so it must be built before either.
  BuildResultTable(2);
  Kel_BLC_ASC text;
  AppendCsvHead(&text);
  std::string line;
  if (!ForEachStoredPiece([this, &text, &line] { AppendCsvPiece(&text, line); })) {
    return false;
  }
  file->SetExtension("CSV");
  return text.SaveFile(file);
}

bool Kel_DAT::ExportCsv() {
  Kel_FILE file;
  names.GetResultFile(&file);
  if (!g_Cfg.Usr().ApplyEntryFolder(kExportEntry, &file) || !file.RootExists() ||
      !file.EnsureFolder(true)) {
    return false;
  }
  if (!WriteCsv(&file)) {
    return false;
  }
  std::string path = PathOf(&file);
  // Shortens the path for the message only; the file is already written under its full path.
  if (path.size() > kPathShown) {
    path.resize(kPathShown);
  }
  Kel_GetMessageSink()->MessageFromCatalogue(kSysMessageFile, MSG_CSV_WRITTEN, kInformationBox,
                                             path.c_str());
  return true;
}
