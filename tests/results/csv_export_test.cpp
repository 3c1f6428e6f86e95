// The CSV export of the stored pieces: its head lines and piece lines as a spreadsheet reads
// them (read back with Python's csv module, and converted by LibreOffice where it is
// installed), quoting of texts that hold the separator, decimal commas only in values, and
// the cases that write no file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Kel_BLC_View.h"
#include "measure/Kel_PZE_DIA.h"
#include "pdf_text.h"
#include "results/Kel_CSV.h"
#include "tests/results/test_data_station.h"

namespace fs = std::filesystem;

namespace {

// The file's rows as Python's csv module reads them with ';' as the separator, one string
// per row with the fields separated by '|'.
std::vector<std::string> PythonRows(const fs::path& csv) {
  const std::string script =
      "import csv,sys\n"
      "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
      "  for row in csv.reader(f, delimiter=';'):\n"
      "    print('|'.join(row))\n";
  const fs::path py = csv.parent_path() / "read.py";
  TempFolder::WriteBytes(py, script);
  const std::string all =
      testing_pdf::CommandOutput("python3 '" + py.string() + "' '" + csv.string() + "'");
  std::vector<std::string> rows;
  std::size_t at = 0;
  for (std::size_t end; (end = all.find('\n', at)) != std::string::npos; at = end + 1) {
    rows.push_back(all.substr(at, end - at));
  }
  return rows;
}

std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (std::size_t end; (end = row.find('|', at)) != std::string::npos; at = end + 1) {
    fields.push_back(row.substr(at, end - at));
  }
  fields.push_back(row.substr(at));
  return fields;
}

TEST(CsvFields, QuotedOnlyWhenTheyWouldSplit) {
  struct Case {
    const char* field;
    const char* written;
  } cases[] = {
      {"plain", "plain;"},
      {"", ";"},
      {"a;b", "\"a;b\";"},
      {"say \"hi\"", "\"say \"\"hi\"\"\";"},
      {"two\r\nlines", "\"two\r\nlines\";"},
      {"1.5", "1.5;"},
  };
  for (const Case& c : cases) {
    std::string line;
    Kel_CSV_AppendField(line, c.field);
    EXPECT_EQ(line, c.written) << c.field;
  }
}

TEST(CsvFields, ValuesGetDecimalCommas) {
  struct Case {
    const char* value;
    const char* written;
  } cases[] = {
      {"1200.0", "1200,0;"}, {"  -0.25", "  -0,25;"}, {"F 5.00", "F 5,00;"},   {"1.5e3", "1,5e3;"},
      {"ok.", "ok.;"},       {"...", "...;"},         {"a;1.5", "\"a;1,5\";"},
  };
  for (const Case& c : cases) {
    std::string line;
    Kel_CSV_AppendValue(line, c.value);
    EXPECT_EQ(line, c.written) << c.value;
  }
}

class CsvExport : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    fs::create_directories(dir / "EXPORT");
    Kel_BLC_STR* entry = g_Cfg.Usr().UserEntry(Kel_DAT::kExportEntry);
    ASSERT_NE(entry, nullptr);
    kept = Kel_BLC_String(*entry);
    entry->SetText(dir.Win("EXPORT").c_str());
  }
  void TearDown() override {
    g_Cfg.Usr().UserEntry(Kel_DAT::kExportEntry)->SetText(kept.c_str());
    TestStation::TearDown();
  }
  fs::path Csv(const char* name) { return dir / "EXPORT" / (std::string(name) + ".CSV"); }
  // Every diagnosis named so that quotes and a point stand in the name (names hold no ';').
  void AwkwardDiagnosisNames() {
    Kel_PZO_DIA& d = dat->prg.program.diagnoses;
    for (std::int32_t i = 0; i < d.Count(); ++i) {
      if (Kel_PZE_DIA* row = d.DiagnosisAt(i)) {
        ASSERT_TRUE(row->SetNameText(("D" + std::to_string(i) + " \"v1.2\"").c_str()));
      }
    }
  }

  std::string kept;
};

TEST_F(CsvExport, OneRowPerPieceWithTheTableColumns) {
  LoadDemo();
  // A ';' in the data name stays in its field.
  CreateSeries("CSV;1");
  AwkwardDiagnosisNames();
  for (bool good : {true, false, true}) {
    Piece(good);
  }
  sink.Reset(6);
  ASSERT_TRUE(dat->ExportCsv());
  ASSERT_TRUE(fs::exists(Csv("CSV;1")));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].record, MSG_CSV_WRITTEN);
  EXPECT_NE(sink.messages[0].replacement.find("CSV;1.CSV"), std::string::npos);

  const std::vector<std::string> rows = PythonRows(Csv("CSV;1"));
  ASSERT_EQ(rows.size(), 5u + 3u);
  const std::vector<std::string> head = Fields(rows[0]);
  const std::size_t columns = head.size();
  ASSERT_GT(columns, 5u);
  EXPECT_EQ(head[0], "CSV;1");
  EXPECT_EQ(head[3], "POS:");
  EXPECT_EQ(Fields(rows[3])[0], "DATE");
  EXPECT_EQ(Fields(rows[3])[1], "TIME");
  EXPECT_EQ(Fields(rows[3])[2], "NO");
  // Every line ends with ';': one empty field more than the columns.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(r);
    const std::vector<std::string> f = Fields(rows[r]);
    if (r == 4) {
      EXPECT_EQ(f.size(), 5u);
      continue;
    }
    EXPECT_EQ(f.size(), columns);
    EXPECT_EQ(f.back(), "");
  }
  for (std::size_t r = 5; r < rows.size(); ++r) {
    SCOPED_TRACE(r);
    const std::vector<std::string> f = Fields(rows[r]);
    // Date with its points, time with colons, the number right-aligned.
    ASSERT_EQ(f[0].size(), 8u);
    EXPECT_EQ(f[0][2], '.');
    EXPECT_EQ(f[0][5], '.');
    EXPECT_EQ(f[1][2], ':');
    EXPECT_EQ(f[2].size(), 10u);
    EXPECT_EQ(f[2].back(), ' ');
    // The diagnosis name whole, its point kept.
    EXPECT_TRUE(f[3].empty() || f[3].find(" \"v1.2\"") != std::string::npos) << rows[r];
    for (std::size_t c = 4; c + 1 < f.size(); ++c) {
      EXPECT_EQ(f[c].find('.'), std::string::npos) << f[c];
    }
  }
  EXPECT_NE(rows[5].find(','), std::string::npos) << rows[5];
}

TEST_F(CsvExport, NumberFieldAndEmptyDiagnosis) {
  LoadDemo();
  CreateSeries("CSV2");
  Piece(true);
  // Diagnoses without names: the piece's diagnosis field is empty.
  Kel_PZO_DIA& d = dat->prg.program.diagnoses;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    if (Kel_PZE_DIA* row = d.DiagnosisAt(i)) {
      row->SetNameText("");
    }
  }
  Kel_FILE file;
  ASSERT_TRUE(file.SetPath(Path("EXPORT\\CSV2").c_str()));
  ASSERT_TRUE(dat->WriteCsv(&file));
  const std::string bytes = TempFolder::ReadBytes(Csv("CSV2"));
  std::size_t line6 = 0;
  for (int i = 0; i < 5; ++i) {
    line6 = bytes.find("\r\n", line6) + 2;
  }
  // dd.mm.yy;hh:mm:ss;        1 ;;
  EXPECT_EQ(bytes.substr(line6 + 18, 12), "        1 ;;") << bytes.substr(line6);
}

TEST_F(CsvExport, HeadLinesOnlyWithoutPieces) {
  LoadDemo();
  CreateSeries("CSV3");
  ASSERT_TRUE(dat->ExportCsv());
  EXPECT_EQ(PythonRows(Csv("CSV3")).size(), 5u);
}

TEST_F(CsvExport, NothingWrittenWithoutRunLogOrWhenOverwriteRefused) {
  LoadDemo();
  Kel_BLC_STR name("NOLOG");
  dat->names.SetDataName(&name);
  EXPECT_FALSE(dat->ExportCsv());
  EXPECT_FALSE(fs::exists(Csv("NOLOG")));
  EXPECT_FALSE(dat->WriteCsv(nullptr));

  CreateSeries("CSV4");
  Piece(true);
  ASSERT_TRUE(dat->ExportCsv());
  const std::string first = TempFolder::ReadBytes(Csv("CSV4"));
  Piece(false);
  sink.Reset(7);  // no to the overwrite question
  EXPECT_FALSE(dat->ExportCsv());
  EXPECT_EQ(TempFolder::ReadBytes(Csv("CSV4")), first);
}

// A spreadsheet program opens it as a table of as many rows; skipped where none is installed.
TEST_F(CsvExport, LibreOfficeConvertsIt) {
  if (std::system("command -v libreoffice >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "libreoffice not installed";
  }
  LoadDemo();
  CreateSeries("CSV5");
  Piece(true);
  Piece(false);
  ASSERT_TRUE(dat->ExportCsv());
  const fs::path out = dir / "EXPORT" / "converted";
  const std::string command =
      "libreoffice --headless --infilter=CSV:59,34,76 --convert-to csv --outdir '" + out.string() +
      "' '" + Csv("CSV5").string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<std::string> rows = PythonRows(out / "CSV5.csv");
  EXPECT_EQ(rows.size(), 7u);
}

}  // namespace
