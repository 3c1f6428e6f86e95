// Caption line: defaults, the text form both ways and the shown part of the text.
#include <gtest/gtest.h>

#include <string>

#include "base/Kel_BLC.h"
#include "model/block_text.h"
#include "model/Kel_BIG.h"

namespace {

std::string Written(const Kel_BIG& c) {
  Kel_BLC_STR b;
  c.WriteText(&b);
  return Str(b);
}

// One blank ends the fifth number and the rest is caption, so the second blank before the dashes
// belongs to the text. A reset caption line differs from a new one in its frame height, 3 instead
// of 4.
TEST(CaptionLine, TextForm) {
  Kel_BIG fresh;
  EXPECT_EQ(Written(fresh), "78 4 4 1 7  --- ");
  Kel_BIG reset;
  reset.Reset();
  EXPECT_EQ(Written(reset), "78 3 4 1 7  --- ");

  struct Case {
    const char* text;
    std::int16_t width, frame, font, color, background;
    const char* caption;
  };
  // Numbers too large are limited to 32767, numbers left out become 0 instead of keeping the
  // defaults, and digits inside the caption stay text.
  const Case cases[] = {
      {"78 4 4 1 7  --- ", 78, 4, 4, 1, 7, " --- "},
      {"40 0 11 15 3 Program 12 final", 40, 0, 11, 15, 3, "Program 12 final"},
      {"-5 2 0 1 99999 x", -5, 2, 0, 1, 32767, "x"},
      {"10 3", 10, 3, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    Kel_BIG cap;
    Kel_BLC_STR b(c.text);
    cap.ReadText(&b);
    EXPECT_EQ(cap.width, c.width) << c.text;
    EXPECT_EQ(cap.frameHeight, c.frame) << c.text;
    EXPECT_EQ(cap.font, c.font) << c.text;
    EXPECT_EQ(cap.textColor, c.color) << c.text;
    EXPECT_EQ(cap.background, c.background) << c.text;
    EXPECT_EQ(Str(cap.text), c.caption) << c.text;
  }
}

TEST(CaptionLine, LongCaptionSurvivesTheTextForm) {
  Kel_BIG cap;
  const std::string text(78, 'c');
  cap.text.SetText(text.c_str());
  Kel_BLC_STR b;
  cap.WriteText(&b);
  // Writing moves the position on, so it goes back to 0 before the same block is read.
  b.SetPos(0);
  Kel_BIG back;
  back.ReadText(&b);
  EXPECT_EQ(Str(back.text), text);
}

TEST(CaptionLine, HasText) {
  struct Case {
    std::int16_t font;
    const char* text;
    bool has;
  };
  // Font 0 hides a caption even when it has text.
  for (const Case& c : {Case{4, "x", true}, Case{0, "x", false}, Case{4, "", false}}) {
    Kel_BIG cap;
    cap.font = c.font;
    cap.text.SetText(c.text);
    EXPECT_EQ(cap.HasText(), c.has) << c.font << " '" << c.text << "'";
  }
}

TEST(CaptionLine, ShownTextIsACutCopy) {
  Kel_BIG cap;
  cap.width = 10;
  cap.text.SetText("0123456789abcdefghijklmno");
  Kel_BLC_STR shown;
  cap.ShownText(&shown);
  EXPECT_EQ(Str(shown), "0123456789");
  EXPECT_EQ(cap.text.Length(), 25);
  // Width 0 must also empty a target that still holds the ten characters of the call before.
  cap.width = 0;
  cap.ShownText(&shown);
  EXPECT_EQ(shown.Length(), 0);
  EXPECT_EQ(cap.text.Length(), 25);
}

}  // namespace
