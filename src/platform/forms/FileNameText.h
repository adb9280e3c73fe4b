// File names as the system keeps them (bytes, UTF-8 by the system's convention, but any bytes) and as text: the
// one conversion used by the caption, the file dialogs and every message that quotes a file name.
#pragma once

#include <QString>

#include <string>
#include <string_view>

// The name as shown: a byte that is no part of valid UTF-8 shows as the replacement character.
QString FileNameToText(std::string_view fileName);
// The name carried as text, byte for byte (FileNameEscape.h), for the lists Qt hands over as text.
QString FileNameToCarriedText(std::string_view fileName);
// The bytes of a name typed, chosen or carried as text.
std::string TextToFileName(const QString& text);
