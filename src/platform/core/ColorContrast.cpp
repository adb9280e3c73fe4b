/*
 * Measures how readable one colour is on another through relative luminance, and changes text
 * colours that fall below kReadableContrast. ReadableColor keeps the colour's hue and saturation
 * and moves only its HSL lightness. It searches toward white and toward black by bisection, then
 * takes whichever readable lightness lies nearer the original. ReadableChrome applies this to an
 * editor's colours, checking the selection text against the adjusted selection background.
 */
#include "platform/core/ColorContrast.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Removes the sRGB gamma: byte 128 gives 0.502, which is above 0.04045, so ((0.502 + 0.055) /
// 1.055)^2.4 ≈ 0.216.
double LinearChannel(std::uint8_t value) {
  const double channel = value / 255.0;
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

struct THsl {
  double Hue;        // 0 to 6, one unit per sixth of the colour wheel
  double Saturation; // 0 to 1
  double Lightness;  // 0 to 1
};

// For pure red (255, 0, 0), chroma is 1 and lightness 0.5. Hue is fmod(0 + 6, 6) = 0 and
// saturation is 1 / (1 - 0) = 1. Greys return early because a chroma of 0 would divide by zero.
THsl ToHsl(TColor color) {
  const double red = ColorRed(color) / 255.0;
  const double green = ColorGreen(color) / 255.0;
  const double blue = ColorBlue(color) / 255.0;
  const double high = std::max({red, green, blue});
  const double low = std::min({red, green, blue});
  const double chroma = high - low;
  const double lightness = (high + low) / 2;
  if (chroma == 0)
    return {0, 0, lightness};
  double hue;
  if (high == red)
    hue = std::fmod((green - blue) / chroma + 6, 6);
  else if (high == green)
    hue = (blue - red) / chroma + 2;
  else
    hue = (red - green) / chroma + 4;
  return {hue, chroma / (1 - std::abs(2 * lightness - 1)), lightness};
}

TColor FromHsl(const THsl& hsl) {
  const double chroma = (1 - std::abs(2 * hsl.Lightness - 1)) * hsl.Saturation;
  const double second = chroma * (1 - std::abs(std::fmod(hsl.Hue, 2) - 1));
  const double low = hsl.Lightness - chroma / 2;
  double red = 0, green = 0, blue = 0;
  // The integer sixth of the hue picks which channel takes the chroma and which takes `second`; %
  // 6 sends a hue of exactly 6 back to sector 0.
  switch (static_cast<int>(hsl.Hue) % 6) {
  case 0:
    red = chroma, green = second;
    break;
  case 1:
    red = second, green = chroma;
    break;
  case 2:
    green = chroma, blue = second;
    break;
  case 3:
    green = second, blue = chroma;
    break;
  case 4:
    red = second, blue = chroma;
    break;
  default:
    red = chroma, blue = second;
    break;
  }
  const auto byte = [low](double channel) {
    // Rounding and clamping keep floating error from pushing a channel outside 0-255.
    return static_cast<std::uint8_t>(std::clamp(std::lround((channel + low) * 255), 0L, 255L));
  };
  return RgbColor(byte(red), byte(green), byte(blue));
}

// The lightness between `from` (unreadable) and `to` nearest to `from` whose colour is readable, when `to`
// itself is. Luminance grows with lightness, so halving the interval finds it.
std::optional<double> NearestReadableLightness(const THsl& from, double to, TColor background) {
  const auto readable = [&](double lightness) {
    THsl hsl = from;
    hsl.Lightness = lightness;
    return ContrastRatio(FromHsl(hsl), background) >= kReadableContrast;
  };
  if (!readable(to))
    return std::nullopt;
  double unreadable = from.Lightness;
  double good = to;
  // Forty halvings shrink the interval to 2^-40 of its width, far finer than one step of a byte
  // channel.
  for (int step = 0; step < 40; ++step) {
    const double middle = (unreadable + good) / 2;
    (readable(middle) ? good : unreadable) = middle;
  }
  return good;
}

} // namespace

double RelativeLuminance(TColor color) {
  return 0.2126 * LinearChannel(ColorRed(color)) + 0.7152 * LinearChannel(ColorGreen(color)) +
         0.0722 * LinearChannel(ColorBlue(color));
}

double ContrastRatio(TColor first, TColor second) {
  const double a = RelativeLuminance(first);
  const double b = RelativeLuminance(second);
  // The 0.05 keeps the ratio finite against black: white on black gives 1.05 / 0.05 = 21.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TColor ReadableColor(TColor text, TColor background) {
  if (ContrastRatio(text, background) >= kReadableContrast)
    return text;
  THsl hsl = ToHsl(text);
  const std::optional<double> lighter = NearestReadableLightness(hsl, 1, background);
  // When both directions work, the smaller change in lightness wins, with ties going to the
  // lighter colour. When neither works, lightness 0 is used.
  const std::optional<double> darker = NearestReadableLightness(hsl, 0, background);
  // Every hue ends in white and in black, and one of the two is readable on any background.
  if (lighter && (!darker || *lighter - hsl.Lightness <= hsl.Lightness - *darker))
    hsl.Lightness = *lighter;
  else
    hsl.Lightness = darker.value_or(0);
  return FromHsl(hsl);
}

TEditorChrome ReadableChrome(TColor paper, TColor margin, TColor text, TColor selection,
                             TColor selectionText) {
  // The selection background is settled first, because the selection text is then checked against
  // that adjusted colour.
  const TColor selectionBack = ReadableColor(selection, paper);
  return {ReadableColor(text, paper), selectionBack, ReadableColor(selectionText, selectionBack), margin,
          ReadableColor(text, margin)};
}
