#include "platform/forms/Application.h"

namespace {

// Kept apart from Qt's application name, which is the window class the desktop entry is matched by.
QString& Title() {
  static QString title;
  return title;
}

} // namespace

QString ApplicationTitle() {
  return Title();
}

void SetApplicationTitle(const QString& title) {
  Title() = title;
}
