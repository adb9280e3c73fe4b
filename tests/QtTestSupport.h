// Helpers for the window-side tests: Qt strings printed as text, typing any characters, and drag and drop as
// the desktop delivers it.
#pragma once

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '(' << list.join(", ").toStdString() << ')';
}

// Types `text` one key a character, as a keyboard layout with every one of its characters would.
inline void TypeText(QWidget* target, const QString& text) {
  for (const QChar character : text)
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

// Drags `urls` over `target` and drops them there, as a drop from a file manager arrives.
inline void DropUrls(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const QPointF point(5, 5);
  QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}
