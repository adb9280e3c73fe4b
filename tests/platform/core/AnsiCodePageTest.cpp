// The code page's byte-to-character table over all 256 bytes, its inverse, and whole-text conversion to and
// from UTF-8.
#include "platform/core/AnsiCodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Bytes 0x80-0x9F as the code page defines them; every other byte is its own Latin-1 character.
const char32_t kHighControlRow[32] = {
    U'€', U'\u0081', U'‚',      U'ƒ', U'„',      U'…',      U'†', U'‡',      U'ˆ', U'‰', U'Š',
    U'‹', U'Œ',      U'\u008D', U'Ž', U'\u008F', U'\u0090', U'‘', U'’',      U'“', U'”', U'•',
    U'–', U'—',      U'˜',      U'™', U'š',      U'›',      U'œ', U'\u009D', U'ž', U'Ÿ',
};

// Bytes 0x80-0x9F look up kHighControlRow; any other byte stands for the code point of its own
// value, so 0xE9 gives U+00E9.
char32_t ExpectedCodePoint(unsigned byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControlRow[byte - 0x80] : byte;
}

// All 256 byte values in order, the widest input for round trips.
std::string EveryByte() {
  std::string bytes;
  for (unsigned b = 0; b < 256; ++b)
    bytes += static_cast<char>(b);
  return bytes;
}

TEST(AnsiCodePage, EveryByteHasItsCharacterAndComesBack) {
  std::set<char32_t> seen;
  for (unsigned b = 0; b < 256; ++b) {
    const char32_t c = AnsiToCodePoint(static_cast<unsigned char>(b));
    EXPECT_EQ(c, ExpectedCodePoint(b)) << "byte " << b;
    EXPECT_EQ(CodePointToAnsi(c), static_cast<unsigned char>(b)) << "byte " << b;
    // The UTF-8 length follows from the code point: below 0x80 one byte, below 0x800 two,
    // otherwise three; no character of the page needs four.
    EXPECT_EQ(AnsiUtf8Length(static_cast<unsigned char>(b)), c < 0x80    ? 1u
                                                             : c < 0x800 ? 2u
                                                                         : 3u)
        << "byte " << b;
    seen.insert(c);
  }
  // 256 distinct code points make the mapping one to one, which is what lets CodePointToAnsi
  // invert it.
  EXPECT_EQ(seen.size(), 256u);
}

TEST(AnsiCodePage, CharactersOutsideThePageHaveNoByte) {
  // The C1 controls the page gives to other characters, and characters from elsewhere.
  for (char32_t c : {U'\u0080', U'\u0082', U'\u0093', U'\u009F', U'\u0100', U'\u2015', U'\uFFFD', U'😀',
                     char32_t{0x110000}})
    EXPECT_EQ(CodePointToAnsi(c), std::nullopt) << "U+" << std::hex << static_cast<unsigned>(c);
}

TEST(AnsiCodePage, TextOfEveryByteRoundTripsThroughUtf8) {
  const std::string bytes = EveryByte();
  const std::string utf8 = AnsiToUtf8(bytes);
  EXPECT_EQ(Utf8ToAnsi(utf8), bytes);
  EXPECT_EQ(AnsiToUtf8("a\x80\x93x\x94\xE9"), "a€“x”é");
  // The view is given an explicit length of 2 so the leading NUL survives; the unassigned byte
  // 0x81 becomes U+0081, two bytes in UTF-8.
  EXPECT_EQ(AnsiToUtf8(std::string_view("\0\x81", 2)), std::string_view("\0\xC2\x81", 3));
  // Utf8LengthOfAnsi must predict the converted size exactly.
  EXPECT_EQ(Utf8LengthOfAnsi(bytes), utf8.size());
}

TEST(AnsiCodePage, ConversionIntoAReusedBufferKeepsNothingOfItsOldText) {
  // The 50-byte buffer is longer than every result, so a conversion that only overwrote its start
  // would leave x's behind; the empty input must leave it empty.
  std::string utf8(50, 'x');
  for (const std::string_view bytes : {"\x80\x80\x80", "a", "", "\xE9\x80z"}) {
    AnsiToUtf8(bytes, utf8);
    EXPECT_EQ(utf8, AnsiToUtf8(bytes));
  }
}

struct TUtf8Case {
  const char* name;
  std::string utf8;
  std::string ansi;
};

// CTest shows a case by its name, not by its bytes.
void PrintTo(const TUtf8Case& c, std::ostream* out) {
  *out << c.name;
}

// Each unmappable code point becomes one '?', as in "a😀b€Ω", and each byte of a malformed sequence
// becomes its own '?', so the four-byte sequence beyond Unicode gives four.
const TUtf8Case kUtf8Cases[] = {
    {"Ascii", "key=value", "key=value"},
    {"PageCharacters", "€ “quotes” é", "\x80 \x93quotes\x94 \xE9"},
    {"MissingCharacters", "a😀b€Ω", "a?b\x80?"},
    {"C1ControlTheCodePageReplaces", "\xC2\x80", "?"},
    {"StrayContinuation", "a\x80z", "a?z"},
    {"TruncatedAtEnd", "a\xE2\x82", "a??"},
    {"TruncatedBeforeAscii", "\xE2\x82z", "??z"},
    {"Overlong", "\xC0\xAF", "??"},
    {"Surrogate", "\xED\xA0\x80", "???"},
    {"BeyondUnicode", "\xF4\x90\x80\x80", "????"},
    {"InvalidLead", "\xFF", "?"},
    {"Empty", "", ""},
};

class Utf8ToAnsiText : public testing::TestWithParam<TUtf8Case> {};

TEST_P(Utf8ToAnsiText, Converts) {
  EXPECT_EQ(Utf8ToAnsi(GetParam().utf8), GetParam().ansi);
}

TEST_P(Utf8ToAnsiText, ConvertsAmongAsciiRunsOfEveryLength) {
  // ASCII is taken eight bytes at a time: the case lands at every place of such a word, and a buffer that
  // held a longer text before is reused.
  std::string reused(100, 'x');
  // before runs 0-9 and after takes 0, 1, 7, 8 and 9, so the case starts at every offset of an
  // eight-byte word and its tail ends before, at and past a word boundary.
  for (std::size_t before = 0; before <= 9; ++before) {
    for (std::size_t after : {0u, 1u, 7u, 8u, 9u}) {
      const std::string ascii = std::string(before, 'a');
      const std::string tail = std::string(after, 'z');
      // The two-argument overload writes into `reused`, which still holds the previous result.
      Utf8ToAnsi(ascii + GetParam().utf8 + tail, reused);
      EXPECT_EQ(reused, ascii + GetParam().ansi + tail) << before << " before, " << after << " after";
    }
  }
}

TEST_P(Utf8ToAnsiText, ShortfallCountsTheCharactersReplaced) {
  // The expected count is the '?' the conversion adds: those in the result minus those already in
  // the input.
  const auto replacements = [](std::string_view text) { return std::count(text.begin(), text.end(), '?'); };
  // Line breaks of both kinds and ASCII around the case check that they add nothing to the count.
  const std::string text = "ab\ncd" + GetParam().utf8 + "\r\nend";
  EXPECT_EQ(AnsiShortfall(text).Count,
            static_cast<std::size_t>(replacements(GetParam().ansi) - replacements(GetParam().utf8)));
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToAnsiText, testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TShortfallCase {
  const char* name;
  std::string utf8;
  std::size_t count;
  std::size_t firstLine;
};

void PrintTo(const TShortfallCase& c, std::ostream* out) {
  *out << c.name;
}

const TShortfallCase kShortfallCases[] = {
    {"None", "[a]\r\nk=caf\xC3\xA9 \xE2\x82\xAC\r\n", 0, 0},
    {"Empty", "", 0, 0},
    {"FirstLine", "\xCE\xA9", 1, 0},
    {"AfterLf", "a\nb\n\xCE\xA9\xCE\xA9", 2, 2},
    {"AfterCrLf", "a\r\n\r\nx\xF0\x9F\x98\x80", 1, 2},
    {"AfterCr", "a\r\r\xE2\x86\x92 \xCE\xA9\n\xCE\xA9", 3, 2},
    {"MixedBreaks", "a\r\nb\nc\rd\n\n\xE2\x86\x92", 1, 5},
    {"StrayByte", "ok\n\xE9t\xC3\xA9", 1, 1},
    {"PastALongAsciiRun", std::string(20, 'a') + "\n" + std::string(17, 'b') + "\xCE\xA9", 1, 1},
};

class AnsiShortfallText : public testing::TestWithParam<TShortfallCase> {};

TEST_P(AnsiShortfallText, CountsAndFindsTheFirstLine) {
  const TAnsiShortfall shortfall = AnsiShortfall(GetParam().utf8);
  EXPECT_EQ(shortfall.Count, GetParam().count);
  EXPECT_EQ(shortfall.FirstLine, GetParam().firstLine);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnsiShortfallText, testing::ValuesIn(kShortfallCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnsiCodePage, AsciiScanFindsAHighBitAnywhere) {
  std::string text(37, 'a');
  EXPECT_TRUE(IsAsciiText(text));
  EXPECT_TRUE(IsAsciiText(""));
  // A high byte is planted at each of 37 positions, covering every offset of an eight-byte block
  // and the five-byte tail after the last full one.
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string t = text;
    t[i] = '\x80';
    EXPECT_FALSE(IsAsciiText(t)) << i;
  }
}

} // namespace
