/*
 * Maps a character-set name to a document encoding, ignoring case, hyphens and underscores, and
 * applies that rule to the codeset of the running locale.
 */
#include "platform/core/LocaleEncoding.h"

#include <cctype>
#include <langinfo.h>
#include <string>

TTextEncoding EncodingOfCharacterSet(std::string_view characterSet) {
  std::string name;
  for (char c : characterSet) {
    if (c != '-' && c != '_')
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name == "utf8" ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
}

TTextEncoding NewDocumentEncoding() {
  return EncodingOfCharacterSet(::nl_langinfo(CODESET));
}
