// The serial settings form: the codes of its page, and settings the port cannot take.
#include "base/recording_message_sink.h"
#include "form_seam.h"
#include "tester/Kel_COM_ZV0.h"

#include <gtest/gtest.h>

namespace {

// Each entry in codes is a code the page returns and what is done to the form just before it. Code
// 7 overwrites the first edit with the defaults, so the edit must run again with code 2 for 4 and
// 57600 to reach the link.
TEST(LinkSettingsForm, CodesOfThePage) {
  FormSeam seam;
  Kel_BOX* port = seam.AddField(11);
  Kel_BOX* baud = seam.AddField(12);
  Kel_BOX* mode = seam.AddField(15);
  Kel_BOX* reg = seam.AddField(70);
  Kel_COM_ZV0 com;
  // The type given to BoundTo sets how many bytes are written, so it has to match the bound value:
  // one byte for the port, 32 bits for a rate such as 57600.
  auto edit = [&] {
    *FormSeam::BoundTo<std::uint8_t>(port) = 4;
    *FormSeam::BoundTo<std::uint32_t>(baud) = 57600;
    *FormSeam::BoundTo<std::int16_t>(mode) = 1;
    *FormSeam::BoundTo<std::int16_t>(reg) = 2;
  };
  // 82 is ignored, 7 sets the defaults in the form, 2 confirms.
  seam.codes = {{82, edit}, {7, nullptr}, {2, edit}};
  EXPECT_TRUE(com.SettingsDialog(210));
  EXPECT_EQ(seam.opened, "COM.TSY 210");
  EXPECT_EQ(seam.pages, 0);
  EXPECT_EQ(com.Settings().port, 4);
  EXPECT_EQ(com.Settings().baud, 57600u);
  EXPECT_TRUE(com.IsSimulation());
  EXPECT_EQ(com.Register().channel, 2);

  // Code 7 puts the defaults into the form only. Leaving with 10 drops them, so the port is still
  // the 4 confirmed above.
  seam.codes = {{7, nullptr}, {10, nullptr}};
  EXPECT_FALSE(com.SettingsDialog(190)) << "an exit code does not confirm";
  EXPECT_EQ(com.Settings().port, 4) << "a cancelled form leaves the link as it was";
}

// The mode is set only in the form when code 4 arrives, so a connect without a tester shows that
// the trial uses the form's values, not those the link held before.
TEST(LinkSettingsForm, TheTestKeyTriesTheLinkWithTheFormsValues) {
  RecordingMessageSink sink(6);
  FormSeam seam;
  Kel_BOX* mode = seam.AddField(15);
  Kel_BOX* state = seam.AddField(10);
  Kel_COM_ZV0 com;
  // The state is checked in the second entry because the trial runs only after the first action
  // has returned.
  seam.codes = {{4, [&] { *FormSeam::BoundTo<std::int16_t>(mode) = 1; }},
                {13, [&] { EXPECT_EQ(*FormSeam::BoundTo<std::uint8_t>(state), 5); }}};
  EXPECT_TRUE(com.SettingsDialog(210));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].record, 45) << "connected in simulation";
  EXPECT_EQ(sink.messages[0].type, 64u);
}

// The refusal must do three things: return false, name the rate in the message and leave the
// link's own rate alone.
TEST(LinkSettingsForm, AnUnsupportedRateIsRefusedAndNotStored) {
  RecordingMessageSink sink;
  FormSeam seam;
  Kel_BOX* baud = seam.AddField(12);
  Kel_COM com;
  seam.codes = {{52, [&] { *FormSeam::BoundTo<std::uint32_t>(baud) = 12345; }}};
  EXPECT_FALSE(com.EditSettings(210));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].file, "SYS.TSY");
  EXPECT_EQ(sink.messages[0].record, MSG_COM_BAD_BAUD);
  EXPECT_EQ(sink.messages[0].replacement, "12345");
  EXPECT_NE(com.Settings().baud, 12345u);
}

// No FormSeam is set up here, so there is nothing to show the page. All five settings are
// compared, since a failed dialog must not alter even one.
TEST(LinkSettingsForm, WithoutAFrameThereIsNoPage) {
  Kel_COM com;
  com.SetSettings({3, 9600, 2, 5, 0});
  EXPECT_FALSE(com.SettingsDialog(210));
  EXPECT_EQ(com.Settings(), (Kel_COM_SETTINGS{3, 9600, 2, 5, 0}));
}

}  // namespace
