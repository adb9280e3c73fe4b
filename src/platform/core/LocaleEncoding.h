// The encoding a new document starts in: the one the user's locale writes text in, where it is one of the
// document encodings.
#pragma once

#include "platform/core/TextEncoding.h"

#include <string_view>

// UTF-8 for a UTF-8 character set, however its name is written ("UTF-8", "utf8"); Windows-1252 for any other.
TTextEncoding EncodingOfCharacterSet(std::string_view characterSet);

// The same for the character set of the locale the program runs in, as the environment set it.
TTextEncoding NewDocumentEncoding();
