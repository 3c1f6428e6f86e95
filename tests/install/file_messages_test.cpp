// The file layer's message records in both languages of the demo installation: present as
// "caption;text" with the "#1" that takes the path, read through the line reader.
#include "base/Kel_BLC_ASC.h"
#include "base/Kel_BLC_View.h"
#include "base/Kel_FILE.h"
#include "base/Kel_MSG.h"

#include <gtest/gtest.h>

#include <string>

TEST(FileMessages, EveryRecordOfTheFileLayerIsThere) {
  const std::int16_t records[] = {
      MSG_FILE_NOT_OPENED, MSG_FILE_NOT_CREATED,    MSG_FILE_OVERWRITE,    MSG_FOLDER_CREATE,
      MSG_FILE_DELETE,     MSG_RECFILE_NOT_CREATED, MSG_RECFILE_NOT_OPENED};
  for (const char* language : {"DE", "EN"}) {
    std::string path = std::string(SERANTO_INSTALL_DIR) + "/TXT/" + language + "/SYS.TSY";
    for (char& c : path) {
      if (c == '/') {
        c = '\\';
      }
    }
    Kel_FILE file;
    file.SetPath(path.c_str());
    Kel_BLC_ASC text;
    ASSERT_TRUE(text.LoadFile(&file)) << path;
    for (const std::int16_t record : records) {
      Kel_BLC_STR line;
      ASSERT_TRUE(text.ReadLineN(record, &line)) << language << " " << record;
      const std::string content(BlockView(line));
      const std::size_t split = content.find(';');
      ASSERT_NE(split, std::string::npos) << language << " " << record;
      EXPECT_GT(split, 0u) << language << " " << record << ": a caption";
      EXPECT_NE(content.find("#1", split), std::string::npos) << language << " " << record;
    }
  }
}
