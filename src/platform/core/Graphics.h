// Colours and font styles as the scanner's display attributes and the painters exchange them: plain values,
// no Qt.
#pragma once

#include <cstdint>
#include <initializer_list>

// 0x00BBGGRR for a fixed colour (red in the low byte). A value with the high byte 0xFF names a colour of the
// desktop theme instead, with the theme entry in the low byte; the painter resolves it when it draws.
using TColor = std::uint32_t;

// No colour of its own: whoever paints falls back to the colour of the surrounding text area.
inline constexpr TColor clNone = 0x1FFFFFFF;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr TColor clSystemColor = 0xFF000000;
// Theme entries use the traditional desktop colour indices, so a stored value means the same on every
// platform.
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clBtnFace = clSystemColor | 15;

constexpr bool IsSystemColor(TColor color) {
  return (color & 0xFF000000) == clSystemColor;
}

constexpr TColor RgbColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return TColor(red) | TColor(green) << 8 | TColor(blue) << 16;
}

constexpr std::uint8_t ColorRed(TColor color) {
  return color & 0xFF;
}
constexpr std::uint8_t ColorGreen(TColor color) {
  return color >> 8 & 0xFF;
}
constexpr std::uint8_t ColorBlue(TColor color) {
  return color >> 16 & 0xFF;
}

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of font styles; `{}` is the regular face.
class TFontStyles {
public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
    for (TFontStyle style : styles)
      FBits |= Bit(style);
  }

  constexpr bool Contains(TFontStyle style) const { return (FBits & Bit(style)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  friend constexpr bool operator==(TFontStyles, TFontStyles) = default;

private:
  static constexpr std::uint8_t Bit(TFontStyle style) { return std::uint8_t(1u << style); }

  std::uint8_t FBits = 0;
};
