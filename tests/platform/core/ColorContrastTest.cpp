// The readability rule: the measure itself on known pairs, and the colour used for a token on a background.
#include "platform/core/ColorContrast.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TColor Hex(std::uint32_t rrggbb) {
  return RgbColor(rrggbb >> 16 & 0xFF, rrggbb >> 8 & 0xFF, rrggbb & 0xFF);
}

TEST(ColorContrast, RatioRunsFromOneToTwentyOneWhicheverColourIsTheText) {
  EXPECT_DOUBLE_EQ(ContrastRatio(clBlack, clWhite), 21);
  EXPECT_DOUBLE_EQ(ContrastRatio(clWhite, clBlack), 21);
  EXPECT_DOUBLE_EQ(ContrastRatio(Hex(0x1e1e1e), Hex(0x1e1e1e)), 1);
  EXPECT_DOUBLE_EQ(RelativeLuminance(clBlack), 0);
  EXPECT_DOUBLE_EQ(RelativeLuminance(clWhite), 1);
  // Green weighs most, blue least: the same step of each primary is seen that differently.
  EXPECT_GT(RelativeLuminance(Hex(0x00ff00)), RelativeLuminance(Hex(0xff0000)));
  EXPECT_GT(RelativeLuminance(Hex(0xff0000)), RelativeLuminance(Hex(0x0000ff)));
  EXPECT_NEAR(ContrastRatio(Hex(0x767676), clWhite), 4.54, 0.01);
}

struct TReadableCase {
  std::uint32_t Text, Background, Used;
};

// The colours used were worked out apart from this code: the same hue and saturation, stepping the lightness
// away from the token's own in both directions until the ratio reaches 4.5.
const TReadableCase kReadableCases[] = {
    {0x800000, 0xffffff, 0x800000}, // keys on white paper: readable, kept
    {0xffffff, 0x1e1e1e, 0xffffff}, // white on a dark background: kept
    {0x800000, 0x1e1e1e, 0xff2e2e}, // keys on a dark background: a lighter red
    {0x000000, 0x1e1e1e, 0x858585}, // black text on a dark background: grey, the hue of black
    {0x008000, 0x1e1e1e, 0x009b00}, // comments: a lighter green
    {0x0073aa, 0x1e1e1e, 0x008dd0}, // strings: a lighter blue
    {0x008000, 0x2d2d2d, 0x00ac00}, // a dark desktop theme's window colour
    {0xffff00, 0xffffff, 0x7a7a00}, // too light on white: a darker yellow
    {0x808080, 0x777777, 0x060606}, // on mid grey only the dark side reaches the ratio
    {0x000000, 0x000000, 0x757575}, // the same colour as the background
};

TEST(ColorContrast, UnreadableTokensTakeTheNearestReadableLightnessOfTheirHue) {
  for (const TReadableCase& sample : kReadableCases) {
    const TColor used = ReadableColor(Hex(sample.Text), Hex(sample.Background));
    const TColor expected = Hex(sample.Used);
    SCOPED_TRACE(testing::Message() << std::hex << sample.Text << " on " << sample.Background << " gave "
                                    << int(ColorRed(used)) << "," << int(ColorGreen(used)) << ","
                                    << int(ColorBlue(used)));
    EXPECT_GE(ContrastRatio(used, Hex(sample.Background)), kReadableContrast);
    // A step of lightness moves a channel by one either way of the worked-out value.
    EXPECT_LE(std::abs(ColorRed(used) - ColorRed(expected)), 1);
    EXPECT_LE(std::abs(ColorGreen(used) - ColorGreen(expected)), 1);
    EXPECT_LE(std::abs(ColorBlue(used) - ColorBlue(expected)), 1);
  }
}

// Whatever background the user chooses, the caret, the selection and the margins stay readable on it, by the
// same rule as the text.
TEST(ColorContrast, CaretSelectionAndMarginsAreReadableOnAnyBackground) {
  const TColor text = clBlack;
  const TColor selection = Hex(0x308cc6);
  const TColor selectionText = clWhite;
  for (const TColor paper : {clWhite, Hex(0x1e1e1e), clBlack, Hex(0x777777), Hex(0x308cc6), Hex(0xffff00),
                             Hex(0x000080), Hex(0xf0f0f0)}) {
    SCOPED_TRACE(testing::Message() << std::hex << paper);
    for (const TColor margin : {paper, Hex(0xefefef)}) {
      const TEditorChrome chrome = ReadableChrome(paper, margin, text, selection, selectionText);
      EXPECT_GE(ContrastRatio(chrome.Caret, paper), kReadableContrast);
      EXPECT_GE(ContrastRatio(chrome.SelectionBack, paper), kReadableContrast);
      EXPECT_GE(ContrastRatio(chrome.SelectionText, chrome.SelectionBack), kReadableContrast);
      EXPECT_EQ(chrome.MarginBack, margin);
      EXPECT_GE(ContrastRatio(chrome.MarginText, margin), kReadableContrast);
    }
  }
  // Colours already readable are kept as they are.
  EXPECT_EQ(ReadableChrome(clWhite, Hex(0xefefef), clBlack, Hex(0x0050a0), clWhite),
            (TEditorChrome{clBlack, Hex(0x0050a0), clWhite, Hex(0xefefef), clBlack}));
}

} // namespace
