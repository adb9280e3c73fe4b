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
