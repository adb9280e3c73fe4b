#include "platform/forms/FileNameText.h"

#include <QByteArray>
#include <QFile>

QString FileNameToText(std::string_view fileName) {
  return QFile::decodeName(QByteArray(fileName.data(), static_cast<qsizetype>(fileName.size())));
}

std::string TextToFileName(const QString& text) {
  return QFile::encodeName(text).toStdString();
}
