#include "platform/forms/Application.h"

#include <QCoreApplication>

QString ApplicationTitle() {
  return QCoreApplication::applicationName();
}

void SetApplicationTitle(const QString& title) {
  QCoreApplication::setApplicationName(title);
}
