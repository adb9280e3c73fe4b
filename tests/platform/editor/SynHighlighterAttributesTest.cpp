// A display attribute on its own: its defaults, and the change notice a setter sends only for a new value.
#include "platform/editor/SynHighlighterAttributes.h"

#include <gtest/gtest.h>

namespace {

TEST(HighlighterAttributes, NotifyOnlyWhenAValueReallyChanges) {
  TSynHighlighterAttributes comment{"Comment", clGreen, clNone, {fsItalic}};
  int notices = 0;
  comment.SetOnChange([&] { ++notices; });
  // Each setter gets the value the attribute already holds, so none of these three calls may raise
  // a notice.
  comment.SetForeground(clGreen);
  comment.SetBackground(clNone);
  comment.SetStyle({fsItalic});
  EXPECT_EQ(notices, 0);

  // From here each call sets a new value, so the count rises by exactly one per setter.
  comment.SetForeground(clBlack);
  EXPECT_EQ(notices, 1);
  comment.SetBackground(clSilver);
  EXPECT_EQ(notices, 2);
  comment.SetStyle({fsItalic, fsUnderline});
  EXPECT_EQ(notices, 3);
  EXPECT_TRUE(comment.Style().Contains(fsUnderline));
  // The defaults keep the constructor's values even after the current colours and style have
  // changed.
  EXPECT_EQ(comment.ForegroundDefault(), clGreen);
  EXPECT_EQ(comment.BackgroundDefault(), clNone);
  EXPECT_EQ(comment.StyleDefault(), TFontStyles{fsItalic});
}

TEST(Colors, FixedAndThemeColoursAreDistinct) {
  // Red goes in the low byte and blue in the high one: 0 + 128*256 + 255*65536 = 16744448.
  // ColorBlue(0xFF8000) reads that same top byte back as 255.
  EXPECT_EQ(RgbColor(0, 128, 255), 16744448u);
  EXPECT_EQ(RgbColor(0, 115, 170), 11170560u);
  EXPECT_EQ(ColorRed(clMaroon), 128);
  EXPECT_EQ(ColorGreen(clGreen), 128);
  EXPECT_EQ(ColorBlue(0xFF8000), 255);
  for (TColor color : {clWindow, clWindowText, clBtnFace})
    EXPECT_TRUE(IsSystemColor(color)) << color;
  for (TColor color : {clNone, clWhite, clBlack, clGreen, clMaroon, clSilver})
    EXPECT_FALSE(IsSystemColor(color)) << color;
  EXPECT_NE(clWindow, clWindowText);
  EXPECT_NE(clWindow, clBtnFace);
  EXPECT_NE(clWindowText, clBtnFace);
}

} // namespace
