// Unicode's simple case folding and word characters, for searching UTF-8 text character by character.
#pragma once

#include <vector>

// Unicode's simple case folding (one character for one): "É" and "é" both become "é", "K" (Kelvin) "k".
// A stray byte (see TUtf8Character) stays as it is.
char32_t SimpleCaseFold(char32_t codePoint);

// Every character whose simple case folding is `folded`, which must be a folding's result: `folded` itself
// first, then the others in code point order ("k" gives "k", "K" and the Kelvin sign). A stray byte has only
// itself.
std::vector<char32_t> SimpleCaseFoldForms(char32_t folded);

// Letters, numbers (the superscript digits included, as in the code page) and the underscore. No stray byte
// is one.
bool IsUnicodeWordChar(char32_t codePoint);
