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

// Drags `data` over `target` and drops it at `point`, as a drop from another program arrives.
inline void DropMimeData(QWidget* target, const QMimeData& data, QPointF point) {
  QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}

// Drags `urls` over `target` and drops them there, as a drop from a file manager arrives.
inline void DropUrls(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  DropMimeData(target, data, QPointF(5, 5));
}

// Drops `text` at the top left of `target`, as text dragged from another program.
inline void DropText(QWidget* target, const QString& text) {
  QMimeData data;
  data.setText(text);
  DropMimeData(target, data, QPointF(2, 2));
}
