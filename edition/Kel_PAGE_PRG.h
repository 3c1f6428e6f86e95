// The two program pages: the loaded test program's header, texts, tables, measuring points
// and files edited, opened and saved, and the program documents.
#ifndef SERANTO_EDITION_KEL_PAGE_PRG_H
#define SERANTO_EDITION_KEL_PAGE_PRG_H

#include <cstdint>

#include "edition/Kel_PAGE.h"

class Kel_BLC_PZ;
class Kel_PRG;
class Kel_PZO;

// What both program pages do alike: table edits framed by the edit status and dated, and a
// new program made from its header onwards.
class Kel_UVT_PROGRAM : public Kel_UVT_PAGE {
 public:
  static constexpr const char* kFormFile = "PROG.TXF";
  static constexpr std::int16_t kNewHeaderForm = 10;
  static constexpr std::int16_t kHeaderForm = 30;
  // The title of a table's mask file that names it in the status line.
  static constexpr std::int16_t kStatusTitle = 3;

  void SetDefaultHelp() override;

 protected:
  // One of the seven tables of the loaded program by its item offset (0 steps .. 7 sort
  // bins, 4 and 5 both the tolerances); null for any other.
  static Kel_PZO* Table(std::int16_t n);
  static const char* TableName(std::int16_t n);
  // The edit status with the program's name; with a field, that field shows the text.
  void EditStatus(std::int16_t field, const char* text);
  // The same with the table's own title in the field.
  void TableStatus(std::int16_t field, Kel_PZO* table);
  void DropStatus();
  void Stamp();
  // The measuring points and characteristics derived anew from the tables.
  void Derive();
  // The program name from header line 2, then the program chosen (new names allowed) and,
  // when chosen, saved there.
  void ChooseAndSave();
  // A new program: header, texts, program header page 5 and, when given, a further page,
  // then the measuring points, then the choice of its file.
  void NewProgram(std::int16_t furtherPage);
};

class Kel_UVT_PRG : public Kel_UVT_PROGRAM {
 public:
  static constexpr std::int16_t kPage = 20;
  static constexpr const char* kTextsFile = "DTX.TXF";
  static constexpr const char* kCounterFormFile = "DVG.TXF";
  static constexpr std::int16_t kCounterForm = 360;
  static constexpr const char* kMessageFile = "Message.TXT";
  static constexpr std::int16_t kTableFooterLine = 22;
  static constexpr std::int16_t kTableHeaderLine = 50;

  bool Execute(std::int16_t item) override;
  void WriteDocument() override;
  // The program as record lines in the text editor; stored text is read back.
  void ShowProgramText();
  // An edited program text read into the program; false, the program as it was, when the
  // text cannot be read.
  static bool TakeProgramText(Kel_PRG& prg, Kel_BLC_PZ* text);
};

class Kel_UVT_PRGex : public Kel_UVT_PROGRAM {
 public:
  static constexpr std::int16_t kPage = 21;

  bool Execute(std::int16_t item) override;
};

#endif
