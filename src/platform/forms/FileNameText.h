// File names as the system keeps them (bytes, UTF-8 by the system's convention) and as the screen shows them:
// the one conversion used by the caption, the file dialogs and every message that quotes a file name.
#pragma once

#include <QString>

#include <string>
#include <string_view>

QString FileNameToText(std::string_view fileName);
std::string TextToFileName(const QString& text);
