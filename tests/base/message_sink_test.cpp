// The message sink: a fail-closed fallback until a sink is installed, yes only for 1 and 6.
#include "base/Kel_MSG.h"

#include "base/recording_message_sink.h"

#include <gtest/gtest.h>

// No test object is installed here, so the calls go to the fallback. Its answer of 0 is neither 1
// nor 6, which is why the question comes out as no.
TEST(MessageSink, FallbackShowsNothingAndAnswersNo) {
  EXPECT_EQ(Kel_GetMessageSink()->MessageFromCatalogue("SYS.TSY", 64, 0x34, "x"), 0);
  EXPECT_FALSE(Kel_AskSysQuestion(MSG_FILE_OVERWRITE, "C:\\x"));
  Kel_ShowSysError(MSG_FILE_NOT_OPENED, "C:\\x");  // must not crash without a frame
  EXPECT_EQ(Kel_GetMessageSink()->ShowBox("c", "t", 16), 0);
}

TEST(MessageSink, InstalledSinkGetsRecordTypeAndPathAndIsRemovedAgain) {
  // Kept to compare after the inner scope: the recorder's destructor must put back this very
  // pointer, whatever it was.
  Kel_MSG_SINK* before = Kel_GetMessageSink();
  {
    RecordingMessageSink sink;
    Kel_ShowSysError(MSG_FILE_NOT_CREATED, "C:\\data\\A.TXT");
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].file, "SYS.TSY");
    EXPECT_EQ(sink.messages[0].record, 63);
    EXPECT_EQ(sink.messages[0].type, 16u);
    EXPECT_EQ(sink.messages[0].replacement, "C:\\data\\A.TXT");
  }
  EXPECT_EQ(Kel_GetMessageSink(), before);
}

TEST(MessageSink, OnlyButtonsOneAndSixCountAsYes) {
  struct Case {
    int button;
    bool yes;
  };
  const Case cases[] = {{0, false}, {1, true}, {2, false}, {6, true}, {7, false}};
  for (const Case& c : cases) {
    // A new recorder for each button starts with no messages, so size 1 and index 0 refer to this
    // case's question alone.
    RecordingMessageSink sink(c.button);
    EXPECT_EQ(Kel_AskSysQuestion(MSG_FILE_DELETE, "F"), c.yes) << c.button;
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].type, 0x34u);
    EXPECT_EQ(sink.messages[0].record, 66);
  }
}
