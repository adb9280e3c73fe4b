/*
 * Wraps ICU's simple case folding and its letter and number categories, leaving stray-byte values
 * at or above kStrayByteBase unfolded and never word characters. Folding is inverted through a
 * table of every code point it changes, sorted by folded value.
 */
#include "platform/core/UnicodeText.h"

#include "platform/core/TextEncoding.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <utility>

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

// Each character that folding changes, as (its folding, itself), in that order; built once, on first use.
const std::vector<std::pair<char32_t, char32_t>>& FoldedPairs() {
  static const std::vector<std::pair<char32_t, char32_t>> pairs = [] {
    std::vector<std::pair<char32_t, char32_t>> built;
    for (char32_t codePoint = 0; codePoint <= kLastCodePoint; ++codePoint) {
      if (const char32_t folded = SimpleCaseFold(codePoint); folded != codePoint)
        built.emplace_back(folded, codePoint);
    }
    std::sort(built.begin(), built.end());
    return built;
  }();
  return pairs;
}

} // namespace

char32_t SimpleCaseFold(char32_t codePoint) {
  if (codePoint >= kStrayByteBase)
    return codePoint;
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(codePoint), U_FOLD_CASE_DEFAULT));
}

std::vector<char32_t> SimpleCaseFoldForms(char32_t folded) {
  std::vector<char32_t> forms{folded};
  if (folded >= kStrayByteBase)
    return forms;
  const auto& pairs = FoldedPairs();
  // Pairing with 0 lands on the first pair with this folding; 'k' gives 'k', 'K' and U+212A KELVIN
  // SIGN.
  for (auto pair = std::lower_bound(pairs.begin(), pairs.end(), std::pair<char32_t, char32_t>(folded, 0));
       pair != pairs.end() && pair->first == folded; ++pair)
    forms.push_back(pair->second);
  return forms;
}

bool IsUnicodeWordChar(char32_t codePoint) {
  if (codePoint >= kStrayByteBase)
    return false;
  const auto character = static_cast<UChar32>(codePoint);
  // Letters, numbers of any kind and the underscore count; marks do not.
  return codePoint == U'_' || (U_GET_GC_MASK(character) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}
