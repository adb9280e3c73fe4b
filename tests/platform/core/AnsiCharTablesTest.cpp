// The code page's case folding and word characters against a table written out by hand.
#include "platform/core/AnsiCharTables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Every byte whose lower case differs from itself.
std::map<unsigned, unsigned> CapitalsByHand() {
  std::map<unsigned, unsigned> capitals;
  for (unsigned c = 'A'; c <= 'Z'; ++c)
    capitals[c] = c + 32;
  capitals[0x8A] = 0x9A; // S with caron
  capitals[0x8C] = 0x9C; // OE
  capitals[0x8E] = 0x9E; // Z with caron
  capitals[0x9F] = 0xFF; // Y with diaeresis
  for (unsigned c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) // the multiplication sign
      capitals[c] = c + 32;
  return capitals;
}

TEST(AnsiCharTables, LowerCaseChangesOnlyCapitals) {
  const auto capitals = CapitalsByHand();
  const auto& lower = AnsiLowerCaseTable();
  for (unsigned byte = 0; byte < 256; ++byte) {
    const auto capital = capitals.find(byte);
    EXPECT_EQ(lower[byte], capital == capitals.end() ? byte : capital->second) << "byte " << byte;
  }
}

TEST(AnsiCharTables, WordCharactersAreLettersDigitsAndUnderscore) {
  std::set<unsigned> words = {'_',
                              0x83,              // small f with hook
                              0x88,              // modifier letter circumflex
                              0x8A, 0x8C, 0x8E,  // S caron, OE, Z caron
                              0x9A, 0x9C, 0x9E,  // their small letters
                              0x9F,              // Y diaeresis
                              0xAA, 0xBA,        // ordinal indicators
                              0xB5,              // micro sign
                              0xB2, 0xB3, 0xB9}; // superscript two, three, one
  for (unsigned c = '0'; c <= '9'; ++c)
    words.insert(c);
  for (unsigned c = 'A'; c <= 'Z'; ++c)
    words.insert({c, c + 32});
  for (unsigned c = 0xC0; c <= 0xFF; ++c)
    if (c != 0xD7 && c != 0xF7) // multiplication and division signs
      words.insert(c);
  // Not words, among others: the fractions 0xBC-0xBE, the undefined 0x81 0x8D 0x8F 0x90 0x9D, the small
  // tilde 0x98, the trade mark 0x99, quotes, dashes, the euro and every ASCII sign.
  const auto& wordChars = AnsiWordChars();
  for (unsigned byte = 0; byte < 256; ++byte)
    EXPECT_EQ(wordChars[byte], words.count(byte) == 1) << "byte " << byte;
}

} // namespace
