// The main window's colouring: three attributes changed, the rest left at their defaults, one notice sent.
#include "highlight/KorvexStyles.h"

#include <gtest/gtest.h>

namespace {

TEST(KorvexStyles, ChangeSectionKeyAndStringOnly) {
  TSynIniSyn highlighter;
  int notices = 0;
  // The listener is keyed by the counter's address and registered before the call, so every notice
  // ApplyKorvexStyles sends is counted; exactly one is required although three attributes change.
  highlighter.AddChangeListener(&notices, [&] { ++notices; });
  ApplyKorvexStyles(highlighter);
  EXPECT_EQ(notices, 1);

  TSynHighlighterAttributes& section = highlighter.SectionAttri();
  EXPECT_EQ(section.Foreground(), clWhite);
  // The background is checked both packed and by channel (red 0, green 128, blue 255), which also
  // pins how ColorRed, ColorGreen and ColorBlue unpack a colour.
  EXPECT_EQ(section.Background(), 16744448u);
  EXPECT_EQ(ColorRed(section.Background()), 0);
  EXPECT_EQ(ColorGreen(section.Background()), 128);
  EXPECT_EQ(ColorBlue(section.Background()), 255);
  // The section loses its font style, although the INI scanner's Section attribute defaults to
  // bold.
  EXPECT_TRUE(section.Style().Empty());
  EXPECT_EQ(highlighter.KeyAttri().Foreground(), clMaroon);
  EXPECT_EQ(highlighter.StringAttri().Foreground(), 11170560u);

  // Attributes are compared by address, so only the section attribute itself is skipped; every
  // other one keeps its default background and style, and only key and string may change
  // foreground.
  for (int index = 0; index < highlighter.AttributeCount(); ++index) {
    const TSynHighlighterAttributes& attribute = highlighter.Attribute(index);
    if (&attribute == &section)
      continue;
    EXPECT_EQ(attribute.Background(), clNone) << attribute.Name();
    EXPECT_EQ(attribute.Style(), attribute.StyleDefault()) << attribute.Name();
    if (&attribute != &highlighter.KeyAttri() && &attribute != &highlighter.StringAttri()) {
      EXPECT_EQ(attribute.Foreground(), attribute.ForegroundDefault()) << attribute.Name();
    }
  }
  EXPECT_TRUE(highlighter.CommentAttri().Style().Contains(fsItalic));
}

// The other dialects look alike: a desktop locale as the key it belongs to, a git subsection as its section.
TEST(KorvexStyles, DialectsShowLocalesAsKeysAndSubsectionsAsSections) {
  TSynDialectSyn highlighter;
  int notices = 0;
  highlighter.AddChangeListener(&notices, [&] { ++notices; });
  ApplyKorvexStyles(highlighter);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(highlighter.SectionAttri().Background(), 16744448u);
  EXPECT_EQ(highlighter.KeyAttri().Foreground(), clMaroon);
  // A locale takes the key's foreground and a subsection the section's colours, so each reads as
  // part of the key or section it belongs to.
  EXPECT_EQ(highlighter.LocaleAttri().Foreground(), clMaroon);
  EXPECT_EQ(highlighter.SubsectionAttri().Foreground(), clWhite);
  EXPECT_EQ(highlighter.SubsectionAttri().Background(), 16744448u);
  EXPECT_TRUE(highlighter.CommentAttri().Style().Contains(fsItalic));
}

} // namespace
