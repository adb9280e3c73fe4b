#include "platform/core/UnicodeText.h"

#include "platform/core/TextEncoding.h"

#include <unicode/uchar.h>

char32_t SimpleCaseFold(char32_t codePoint) {
  if (codePoint >= kStrayByteBase)
    return codePoint;
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(codePoint), U_FOLD_CASE_DEFAULT));
}

bool IsUnicodeWordChar(char32_t codePoint) {
  if (codePoint >= kStrayByteBase)
    return false;
  const auto character = static_cast<UChar32>(codePoint);
  return codePoint == U'_' || (U_GET_GC_MASK(character) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}
