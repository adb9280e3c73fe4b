/*
 * Converts between file-name bytes and QString: decoded from UTF-8 for display, escaped for
 * carrying, and unescaped back to bytes.
 */
#include "platform/forms/FileNameText.h"

#include "platform/core/FileNameEscape.h"

QString FileNameToText(std::string_view fileName) {
  return QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size()));
}

QString FileNameToCarriedText(std::string_view fileName) {
  return QString::fromStdU16String(EscapeFileName(fileName));
}

std::string TextToFileName(const QString& text) {
  return UnescapeFileName(text.toStdU16String());
}
