/*
 * Converts between TColor and QColor: system colours are read from the application palette by
 * role, fixed ones are built from their red, green and blue, and ShownColor goes through both to
 * resolve a theme colour.
 */
#include "platform/editor/QtGraphics.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

QPalette::ColorRole ThemeRole(TColor color) {
  switch (color) {
  case clWindow:
    return QPalette::Base;
  case clWindowText:
    return QPalette::Text;
  case clBtnFace:
    return QPalette::Button;
  // Any other system colour is drawn in the palette's window text colour.
  default:
    return QPalette::WindowText;
  }
}

} // namespace

QColor ToQColor(TColor color) {
  if (IsSystemColor(color))
    return QGuiApplication::palette().color(ThemeRole(color));
  return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color));
}

TColor FromQColor(const QColor& color) {
  return RgbColor(static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
                  static_cast<std::uint8_t>(color.blue()));
}

TColor ShownColor(TColor color) {
  return FromQColor(ToQColor(color));
}
