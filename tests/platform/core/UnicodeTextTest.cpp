// Characters read from UTF-8 bytes, their case folding and word classes, as the search in a UTF-8 document
// compares and classifies them.
#include "platform/core/UnicodeText.h"
#include "platform/core/TextEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A valid sequence at the offset gives its code point and byte length. Any other start byte gives
// kStrayByteBase plus that byte, with length 1: "\xE2\x82", cut short, gives kStrayByteBase +
// 0xE2.
TEST(UnicodeText, CharactersAreReadWholeAndEveryOtherByteStandsForItself) {
  const struct {
    const char* Case;
    std::string Bytes;
    char32_t CodePoint;
    size_t Length;
  } cases[] = {
      {"ASCII", "a\xC3\xA9", U'a', 1},
      {"NUL", std::string(1, '\0'), 0, 1},
      {"two bytes", "\xC3\xA9z", U'\u00E9', 2},
      {"three bytes", "\xE2\x82\xAC", U'\u20AC', 3},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"cut short", "\xE2\x82", kStrayByteBase + 0xE2, 1},
      {"a continuation byte", "\x80", kStrayByteBase + 0x80, 1},
      {"overlong", "\xC0\xAF", kStrayByteBase + 0xC0, 1},
      {"a surrogate", "\xED\xA0\x80", kStrayByteBase + 0xED, 1},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", kStrayByteBase + 0xF4, 1},
      {"a Windows-1252 letter", "caf\xE9", U'c', 1},
  };
  // Every row is read at offset 0, so only the first character of each byte string counts.
  for (const auto& row : cases) {
    const TUtf8Character character = Utf8CharacterAt(row.Bytes, 0);
    EXPECT_EQ(character.CodePoint, row.CodePoint) << row.Case;
    EXPECT_EQ(character.Length, row.Length) << row.Case;
  }
  // Offset 3 is the final byte 0xE9, a lead byte with nothing after it, so it stands for itself.
  EXPECT_EQ(Utf8CharacterAt("caf\xE9", 3).CodePoint, kStrayByteBase + 0xE9) << "the last byte";
}

// One code point maps to one. U+212A goes to k, U+1E9E to ß and final sigma to sigma, while U+0130
// and stray bytes map to themselves.
TEST(UnicodeText, CaseFoldingIsUnicodesSimpleOne) {
  const struct {
    char32_t From;
    char32_t To;
  } cases[] = {
      {U'A', U'a'},           {U'a', U'a'},
      {U'\u00C9', U'\u00E9'}, {U'\u00E9', U'\u00E9'},
      {U'\u03A9', U'\u03C9'}, {U'\u03A3', U'\u03C3'},
      {U'\u03C2', U'\u03C3'}, {U'\u212A', U'k'},
      {U'\u1E9E', U'\u00DF'}, {U'\u0130', U'\u0130'},
      {U'\u20AC', U'\u20AC'}, {U'\U0001F600', U'\U0001F600'},
      {U'5', U'5'},           {char32_t{kStrayByteBase + 0xC9}, char32_t{kStrayByteBase + 0xC9}},
  };
  for (const auto& row : cases)
    EXPECT_EQ(SimpleCaseFold(row.From), row.To) << std::hex << static_cast<unsigned>(row.From);
}

// The folded value comes first, then every code point folding to it, e.g. k, K and U+212A. Both
// lists are sorted before comparison, since only the first position is fixed.
TEST(UnicodeText, FormsAreEveryCharacterOfTheSameFolding) {
  const struct {
    char32_t Folded;
    std::vector<char32_t> Forms;
  } cases[] = {
      {U'k', {U'k', U'K', U'\u212A'}},
      {U's', {U's', U'S', U'\u017F'}},
      {U'\u00E9', {U'\u00E9', U'\u00C9'}},
      {U'\u03C3', {U'\u03C3', U'\u03A3', U'\u03C2'}},
      {U'\u00DF', {U'\u00DF', U'\u1E9E'}},
      {U'5', {U'5'}},
      {kStrayByteBase + 0xE9, {kStrayByteBase + 0xE9}},
  };
  for (const auto& row : cases) {
    std::vector<char32_t> forms = SimpleCaseFoldForms(row.Folded);
    ASSERT_FALSE(forms.empty());
    EXPECT_EQ(forms.front(), row.Folded) << "itself first";
    std::sort(forms.begin(), forms.end());
    std::vector<char32_t> expected = row.Forms;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(forms, expected) << std::hex << static_cast<unsigned>(row.Folded);
  }
}

// Letters and numbers of any script count as word characters, including U+0663 and superscript
// two, as does the underscore. Punctuation, the no-break space, the euro sign, emoji and stray
// bytes do not.
TEST(UnicodeText, WordCharactersAreLettersNumbersAndTheUnderscore) {
  for (const char32_t word : {U'a', U'Z', U'_', U'5', U'\u00E9', U'\u03A9', U'\u4E2D', U'\u0663', U'\u00B2'})
    EXPECT_TRUE(IsUnicodeWordChar(word)) << std::hex << static_cast<unsigned>(word);
  for (const char32_t other :
       {U' ', U'=', U'-', U'[', U'\u20AC', U'\u00A0', U'\U0001F600', char32_t{kStrayByteBase + 0xE9}})
    EXPECT_FALSE(IsUnicodeWordChar(other)) << std::hex << static_cast<unsigned>(other);
}

} // namespace
