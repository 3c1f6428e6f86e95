// Messages and questions of the base services go through this narrow sink, so the file layer
// can tell and ask the user before the main frame exists; the frame installs itself at start-up.
#ifndef SERANTO_BASE_KEL_MSG_H
#define SERANTO_BASE_KEL_MSG_H

#include <cstdint>

// A message record is line `record` of the text file `file` ("caption;text"); the replacement
// stands in for the first "#1" of the text and the first "#2" of the caption.
class Kel_MSG_SINK {
 public:
  virtual ~Kel_MSG_SINK();

  // Shows the record with the error icon; the result is the box's button, 0 when not shown.
  virtual int ShowErrorWithText(const char* file, std::int16_t record, const char* replacement) = 0;

  // Shows the record with a Win32 message-box type (0x34 for the file layer's questions) and
  // gives the button pressed (1 or 6 count as yes), 0 when the record could not be shown.
  virtual int MessageFromCatalogue(const char* file, std::int16_t record, std::uint32_t type,
                                   const char* replacement) = 0;

  // A box with a caption and text of its own (no record), for the few messages that must be
  // shown when no text file can be read; 0 when not shown.
  virtual int ShowBox(const char* caption, const char* text, std::uint32_t type);
};

// The sink in use; never null. Until one is installed, a silent fallback answers 0 (no).
Kel_MSG_SINK* Kel_GetMessageSink();
// Installs a sink (null restores the fallback) and gives the previous one back.
Kel_MSG_SINK* Kel_SetMessageSink(Kel_MSG_SINK* sink);

// The message file of the base services and its records.
inline constexpr const char* kSysMessageFile = "SYS.TSY";
inline constexpr std::int16_t MSG_FILE_NOT_OPENED = 62;
inline constexpr std::int16_t MSG_FILE_NOT_CREATED = 63;
inline constexpr std::int16_t MSG_FILE_OVERWRITE = 64;
inline constexpr std::int16_t MSG_FOLDER_CREATE = 65;
inline constexpr std::int16_t MSG_FILE_DELETE = 66;
inline constexpr std::int16_t MSG_RECFILE_NOT_CREATED = 71;
inline constexpr std::int16_t MSG_RECFILE_NOT_OPENED = 72;

// Yes/No with the warning icon, as every question of the file layer uses it.
inline constexpr std::uint32_t kQuestionBoxType = 0x34;

// Error message `record` of "SYS.TSY" with `path` for "#1".
void Kel_ShowSysError(std::int16_t record, const char* path);
// Question `record` of "SYS.TSY" with `path` for "#1"; true for the answers 1 and 6.
bool Kel_AskSysQuestion(std::int16_t record, const char* path);

#endif
