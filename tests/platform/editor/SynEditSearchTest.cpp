// The search engine's matching rule over one line: overlap, case, whole words and bytes above 127 in both
// encodings, and the fast scan checked against the rule written out plainly.
#include "platform/editor/SynEditSearch.h"
#include "PlainSearchRule.h"

#include "platform/core/AnsiCharTables.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

using namespace std::string_view_literals;
using TOffsets = std::vector<std::size_t>;

// One line searched with one pattern; sensitive turns on matching case and whole asks for word
// boundaries on both sides.
struct TMatchCase {
  const char* name;
  std::string_view line;
  std::string_view pattern;
  bool sensitive;
  bool whole;
  TOffsets offsets; // 0-based starts, first to last
};

// Run in Windows-1252. Hits never overlap: the pass resumes after a hit's end, so "aaaaa" with
// "aa" gives 0 and 2, not 0 to 3, and an empty pattern has none. For whole words only the bytes
// just outside the hit are tested, so "[key]" inside "a[key]" is refused for its 'a'. A refused
// candidate uses nothing up: in "xa-a-a" the "a-a" at 1 is refused and the overlapping one at 3 is
// still found. Lines with a NUL use sv literals so that the NUL stays in.
const TMatchCase kMatchCases[] = {
    {"OccurrencesNeverOverlap", "aaa", "aa", false, false, {0}},
    {"PassGoesOnAfterAnOccurrence", "aaaaa", "aa", false, false, {0, 2}},
    {"EveryByteOfARun", "aaa", "a", false, false, {0, 1, 2}},
    {"LineShorterThanPattern", "abc", "abcd", false, false, {}},
    {"EmptyLine", "", "a", false, false, {}},
    {"EmptyPatternNeverOccurs", "abc", "", false, false, {}},
    {"CaseIgnored", "Key KEY key kEy", "KEY", false, false, {0, 4, 8, 12}},
    {"CaseMatched", "Key KEY key kEy", "KEY", true, false, {4}},
    {"PatternLiteral", "a.b a*b", "a*b", false, false, {4}},
    {"WholeWordNotInsideAnIdentifier", "my_key", "key", false, true, {}},
    {"WholeWordNotAtTheStartOfALongerWord", "keys", "key", false, true, {}},
    {"WholeWordAfterAHyphen", "my-key", "key", false, true, {3}},
    {"WholeWordInBrackets", "[key]", "key", false, true, {1}},
    {"WholeWordBeforeAnEqualsSign", "key=1", "key", false, true, {0}},
    {"WholeWordAloneOnTheLine", "key", "key", false, true, {0}},
    {"WholeWordNotBeforeADigit", "key1 key", "key", false, true, {5}},
    {"WholeWordTestsOnlyTheNeighbours", "a[key] [key]", "[key]", false, true, {7}},
    {"WholeWordPatternEndingInASign", "k= 1 k=1", "k=", false, true, {0}},
    {"RefusedCandidateHidesNoLaterOne", "xa-a-a", "a-a", false, true, {3}},
    {"RefusedCandidateInARun", "aaa aa", "aa", false, true, {4}},
    {"NulIsNoWordCharacter", "a\0a"sv, "a", false, true, {0, 2}},
    {"NulInThePattern", "x\0y x\0y"sv, "x\0y"sv, false, false, {0, 4}},
    {"AccentedCapitalsFold", "\xe9t\xe9 \xc9T\xc9", "\xc9T\xc9", false, false, {0, 4}},
    {"AccentedCapitalsMatchedExactly", "\xe9t\xe9 \xc9T\xc9", "\xc9T\xc9", true, false, {4}},
    {"CaronAndLigatureFold", "\x8a\x8c\x8e \x9a\x9c\x9e", "\x9a\x8c\x9e", false, false, {0, 4}},
    {"CaronCapitalFindsSmall", "\x9a\x8a", "\x8a", false, false, {0, 1}},
    {"YDiaeresisFromTheHighControlRow", "\x9f\xff", "\xff", false, false, {0, 1}},
    {"MultiplicationSignIsNoCapital", "\xd7\xf7", "\xf7", false, false, {1}},
    {"SharpSIsItsOwn", "\xdf SS ss", "\xdf", false, false, {0}},
    {"AccentedLetterIsAWordCharacter", "caf\xe9 caf", "caf", false, true, {5}},
    {"SuperscriptDigitIsAWordCharacter", "key\xb9 key\xbd", "key", false, true, {5}},
    {"MicroSignIsAWordCharacter", "\xb5key \x81key", "key", false, true, {6}},
    {"OrdinalsAndFlorinAreWordCharacters", "\xaakey key\x83 \xbakey", "key", false, true, {}},
    {"SignsAboveAsciiAreNotWordCharacters", "\xabkey\xbb \x85key\x96", "key", false, true, {1, 7}},
};

// CTest lists a case by its name rather than by the bytes of its pointers.
void PrintTo(const TMatchCase& match, std::ostream* out) {
  *out << match.name;
}

// The same in UTF-8: characters folded by Unicode, word characters by its classes, and every other byte a
// character of its own that matches only itself.
const TMatchCase kUtf8MatchCases[] = {
    {"AccentedCapitalFindsSmall", "café CAFÉ", "CAFÉ", false, false, {0, 6}},
    {"AccentedCapitalMatchedExactly", "café CAFÉ", "CAFÉ", true, false, {6}},
    {"GreekCapitalFindsSmall", "ωμέγα ΩΜΈΓΑ", "Ω", false, false, {0, 11}},
    {"EveryFormOfSigma", "σ Σ ς", "ς", false, false, {0, 3, 6}},
    {"CyrillicFolds", "Ключ КЛЮЧ", "ключ", false, false, {0, 9}},
    {"KelvinSignIsAK", "\u212A k \u212A", "k", false, false, {0, 4, 6}},
    {"KelvinSignFindsBothKs", "key KEY", "\u212A", false, false, {0, 4}},
    {"LongSIsAnS", "ſ S s", "s", false, false, {0, 3, 5}},
    {"LongerFormsAtTheEnd", "x\u212A\u212A", "kk", false, false, {1}},
    {"MatchShorterThanThePattern", "kk", "\u212A\u212A", false, false, {0}},
    {"SharpSFoldsOnlyWithItsCapital", "ß ss ẞ", "ẞ", false, false, {0, 6}},
    {"AsciiPatternBetweenEuroSigns", "€key€KEY", "key", false, false, {3, 9}},
    {"FourByteCharacter", "a😀b😀", "😀", false, false, {1, 6}},
    {"NeverTheStartOfACharacter", "é", "\xc3", false, false, {}},
    {"NeverTheEndOfACharacter", "\xa9é", "\xa9", false, false, {0}},
    {"NeverHalfOfAFourByteCharacter", "😀", "\xf0\x9f", true, false, {}},
    {"MatchingCaseNeverEndsInsideACharacter", "aé a\xc3", "a\xc3", true, false, {4}},
    {"StrayByteFindsOnlyItself", "caf\xe9 café", "\xe9", false, false, {3}},
    {"StrayBytesHaveNoCase", "\xe9\xc9", "\xc9", false, false, {1}},
    {"CharacterNeverFindsAStrayByte", "caf\xe9", "é", false, false, {}},
    {"AccentedLetterIsAWordCharacter", "clé cl", "cl", false, true, {5}},
    {"WordCharacterBeforeTheOccurrence", "écl cl", "cl", false, true, {5}},
    {"SignsAboveAsciiAreNotWordCharacters", "«key» €key", "key", false, true, {2, 11}},
    {"SuperscriptDigitIsAWordCharacter", "key² key", "key", false, true, {6}},
    {"StrayByteIsNoWordCharacter", "\xe9key", "key", false, true, {1}},
    {"WholeWordOfOddLength", "\u212Aö kö", "kÖ", false, true, {0, 6}},
    {"NulInUtf8", "a\0A"sv, "a", false, false, {0, 2}},
};

// Two suites over the same case type, one per table, so both can instantiate under the prefix
// Cases without their names clashing.
class SynEditSearchMatching : public testing::TestWithParam<TMatchCase> {};
class SynEditSearchUtf8Matching : public testing::TestWithParam<TMatchCase> {};

// Sets the encoding first, then the pattern and flags; FindAll's starts, first to last, are
// compared whole with the case's offsets.
void ExpectOccurrences(const TMatchCase& match, TTextEncoding encoding) {
  TSynEditSearch search;
  search.SetEncoding(encoding);
  search.SetPattern(match.pattern);
  search.SetSensitive(match.sensitive);
  search.SetWhole(match.whole);
  EXPECT_EQ(search.FindAll(match.line), match.offsets);
}

TEST_P(SynEditSearchMatching, FindsTheOccurrencesOfTheLine) {
  ExpectOccurrences(GetParam(), TTextEncoding::Windows1252);
}

TEST_P(SynEditSearchUtf8Matching, FindsTheOccurrencesOfTheLine) {
  ExpectOccurrences(GetParam(), TTextEncoding::Utf8);
}

// Names each case by its name field, which must be unique within its suite.
INSTANTIATE_TEST_SUITE_P(Cases, SynEditSearchMatching, testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Cases, SynEditSearchUtf8Matching, testing::ValuesIn(kUtf8MatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// In UTF-8 a hit's length is that of the text it covers: the Kelvin sign (3 bytes) and long s (2
// bytes) fold to "KS", so the first hit starts at 0 and runs 5 bytes, while the plain "KS" at 5
// runs 2. Matching case leaves only the plain one.
TEST(SynEditSearch, OccurrencesInUtf8AreAsLongAsTheirCharacters) {
  TSynEditSearch search;
  search.SetEncoding(TTextEncoding::Utf8);
  search.SetPattern("KS");
  const std::string line = "\u212A\u017FKS";
  EXPECT_EQ(search.FindAll(line), (TOffsets{0, 5}));
  EXPECT_EQ(search.OccurrenceLength(line, 0), 5u);
  EXPECT_EQ(search.OccurrenceLength(line, 5), 2u);
  search.SetSensitive(true);
  EXPECT_EQ(search.FindAll(line), TOffsets{5});
  EXPECT_EQ(search.OccurrenceLength(line, 5), 2u);
}

// EncodeSearchText turns the user's UTF-8 text into the document's bytes, or std::nullopt when it
// cannot: for Windows-1252 a character the code page lacks, or input that is not valid UTF-8; a
// UTF-8 document takes the bytes unchanged, invalid ones included.
TEST(SynEditSearch, TheUsersTextInTheDocumentsEncoding) {
  const struct {
    std::string_view Text;
    TTextEncoding Encoding;
    std::optional<std::string> Bytes;
  } cases[] = {
      {"key", TTextEncoding::Windows1252, "key"},
      {"€uro été", TTextEncoding::Windows1252, "\x80uro \xe9t\xe9"},
      {"\u0081", TTextEncoding::Windows1252, "\x81"},
      {"a\u03A9", TTextEncoding::Windows1252, std::nullopt},
      {"\xe9", TTextEncoding::Windows1252, std::nullopt},
      {"a\u03A9\U0001F600", TTextEncoding::Utf8, "a\u03A9\U0001F600"},
      {"\xe9", TTextEncoding::Utf8Bom, "\xe9"},
  };
  // The row's text is printed with a failure so the failing row can be told apart.
  for (const auto& row : cases)
    EXPECT_EQ(EncodeSearchText(row.Text, row.Encoding), row.Bytes) << row.Text;
}

// SetEncoding after SetPattern still changes how the kept pattern matches. The byte pattern folds
// in Windows-1252, but in UTF-8 it is a stray byte matching only itself at 2; the UTF-8 "É" finds
// both forms at 0 and 3 in UTF-8, but once its bytes are read as Windows-1252 only its own bytes
// at 3.
TEST(SynEditSearch, TheEncodingMayChangeAfterThePattern) {
  TSynEditSearch search;
  search.SetPattern("\xc9");
  EXPECT_EQ(search.FindAll("\xe9 \xc9"), (TOffsets{0, 2}));
  search.SetEncoding(TTextEncoding::Utf8Bom);
  EXPECT_EQ(search.FindAll("\xe9 \xc9"), TOffsets{2}) << "stray bytes have no case";
  search.SetPattern("É");
  EXPECT_EQ(search.FindAll("é É"), (TOffsets{0, 3}));
  search.SetEncoding(TTextEncoding::Windows1252);
  EXPECT_EQ(search.FindAll("é É"), TOffsets{3}) << "bytes of the code page";
}

// Flags set after the pattern apply at once: case ignored gives 3 hits, case matched only "Ab" at
// 6, and whole words refuse the "ab" inside "abc" but take "AB" at 4, case ignored again.
TEST(SynEditSearch, OptionsMayChangeAfterThePattern) {
  TSynEditSearch search;
  search.SetPattern("Ab");
  EXPECT_EQ(search.FindAll("ab AB Ab").size(), 3u);
  search.SetSensitive(true);
  EXPECT_EQ(search.FindAll("ab AB Ab"), TOffsets{6});
  search.SetSensitive(false);
  search.SetWhole(true);
  EXPECT_EQ(search.FindAll("abc AB"), TOffsets{4});
}

TEST(SynEditSearch, CandidatesLeadOnlyToWhereThePatternIsWhole) {
  TSynEditSearch search;
  search.SetPattern("b=1");
  // The scan looks for the '=' first; it must not report a pattern that would start before `from` or run
  // past the end.
  EXPECT_EQ(search.NextCandidate("=1b=1", 0), 2u);
  // In "b=1b=1" from 1, the first '=' would give start 0, before from, so the next '=' gives 3; in
  // "=1b=1" from 0, the '=' at 0 would give start -1, so the one at 3 gives 2.
  EXPECT_EQ(search.NextCandidate("b=1b=1", 1), 3u);
  // In "xb=" the start 1 would run to 4 in a 3-byte line, and from 4 lies past "b=1" altogether,
  // so both give npos.
  EXPECT_EQ(search.NextCandidate("xb=", 0), std::string_view::npos);
  EXPECT_EQ(search.NextCandidate("b=1", 4), std::string_view::npos);
  search.SetPattern("b=1\nb");
  EXPECT_EQ(search.NextCandidate("b=1\nb=1", 0), 0u) << "candidates disregard line breaks";
}

// Random texts and patterns over a few distinct bytes, so that occurrences are frequent, overlap and touch;
// every tenth text is long, so that the scan crosses the lengths it reads at a time. Each round sets the
// search's pattern and options and hands them with the text to `check`.
// Each byte of `bytes` as a text of its own.
std::vector<std::string> SingleBytes(std::string_view bytes) {
  std::vector<std::string> alphabet;
  for (const char byte : bytes)
    alphabet.emplace_back(1, byte);
  return alphabet;
}

// Characters of one, two, three and four bytes, among them forms of one folding of different lengths,
// letters and signs, and bytes that start no character or cut one short.
const std::vector<std::string> kUtf8Alphabet = {"a", "A", "k", "K",    "\u212A", "s",        "S",
                                                "ſ", "é", "É", "ß",    "ẞ",      "_",        " ",
                                                "-", "€", "😀", "\xc3", "\xa9",   "\xe2\x82", "\xe9"};

// The fixed seed makes every run draw the same 3000 rounds, so a failure reproduces. Lengths are
// random() % a limit, so a text may be empty; every tenth round, round 0 included, draws up to
// 1999 items, the others fewer than shortLength. One search object serves all rounds, so each
// round also checks that a new pattern and new options replace the old. HasFatalFailure ends the
// loop at the first failed ASSERT.
template <typename TCheck>
void ForRandomSearches(const std::vector<std::string>& alphabet, TTextEncoding encoding, unsigned seed,
                       std::size_t shortLength, TCheck check) {
  std::mt19937 random(seed);
  TSynEditSearch search;
  search.SetEncoding(encoding);
  auto pick = [&](std::size_t length) {
    std::string text;
    for (std::size_t index = 0; index < length; ++index)
      text += alphabet[random() % alphabet.size()];
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string text = pick(random() % (round % 10 == 0 ? 2000 : shortLength));
    // One to three alphabet items, so in UTF-8 the pattern may hold up to twelve bytes.
    std::string pattern = pick(1 + random() % 3);
    // Now and then a piece of the text, which may cut a character.
    if (round % 7 == 0 && !text.empty()) {
      const std::size_t start = random() % text.size();
      // start is below the size and substr stops at the text's end, so the piece is one to four
      // bytes and never empty.
      pattern = text.substr(start, 1 + random() % 4);
    }
    const bool sensitive = random() % 2 == 0;
    const bool whole = random() % 2 == 0;
    search.SetPattern(pattern);
    search.SetSensitive(sensitive);
    search.SetWhole(whole);
    check(search, text, pattern, sensitive, whole);
    if (testing::Test::HasFatalFailure())
      return;
  }
}

// Nine single bytes, ASCII and above 127, in lines under 40 bytes or, every tenth round, up to
// 1999; FindAll must list exactly what PlainOccurrences lists, and the message prints the round's
// inputs at the first disagreement.
TEST(SynEditSearch, AgreesWithThePlainRuleOnRandomLines) {
  ForRandomSearches(SingleBytes("aA_- \xe9\xc9\x9f\xff"), TTextEncoding::Windows1252, 1234, 40,
                    [](TSynEditSearch& search, const std::string& line, const std::string& pattern,
                       bool sensitive, bool whole) {
                      ASSERT_EQ(search.FindAll(line), PlainOccurrences(line, pattern, sensitive, whole))
                          << "line \"" << line << "\" pattern \"" << pattern << "\" sensitive " << sensitive
                          << " whole " << whole;
                    });
}

TEST(SynEditSearch, FindNextOverManyLinesListsWhatEachLineHolds) {
  // Breaks of every style among the bytes, in the text and in the pattern: an occurrence never spans a break,
  // and a break ends a word.
  ForRandomSearches(
      SingleBytes("aA_- \xe9\r\n"), TTextEncoding::Windows1252, 4321, 60,
      [](TSynEditSearch& search, const std::string& text, const std::string& pattern, bool sensitive,
         bool whole) {
        // Both break bytes are among the eight in the alphabet, so a text of up to 60 bytes
        // usually spans several lines; the pass over the whole text must agree with the per-line
        // listing of the plain rule.
        ASSERT_EQ(FindNextPass(search, text), PlainOccurrencesByLine(text, pattern, sensitive, whole))
            << "text \"" << text << "\" pattern \"" << pattern << "\" sensitive " << sensitive << " whole "
            << whole;
      });
}

TEST(SynEditSearch, AgreesWithThePlainRuleOnRandomUtf8Lines) {
  // Items run from one to four bytes, so a text of 40 items can run well past 40 bytes, and a
  // piece cut from it may split a character.
  ForRandomSearches(kUtf8Alphabet, TTextEncoding::Utf8, 5678, 40,
                    [](TSynEditSearch& search, const std::string& line, const std::string& pattern,
                       bool sensitive, bool whole) {
                      ASSERT_EQ(search.FindAll(line), PlainUtf8Occurrences(line, pattern, sensitive, whole))
                          << "line \"" << line << "\" pattern \"" << pattern << "\" sensitive " << sensitive
                          << " whole " << whole;
                    });
}

TEST(SynEditSearch, FindNextOverManyUtf8LinesListsWhatEachLineHolds) {
  std::vector<std::string> alphabet = kUtf8Alphabet;
  // The three breaks join as items, so texts also hold "\r\n" made of two separate picks and runs
  // like "\r\r\n".
  alphabet.insert(alphabet.end(), {"\r", "\n", "\r\n"});
  ForRandomSearches(alphabet, TTextEncoding::Utf8, 8765, 60,
                    [](TSynEditSearch& search, const std::string& text, const std::string& pattern,
                       bool sensitive, bool whole) {
                      ASSERT_EQ(FindNextPass(search, text),
                                PlainOccurrencesByLine(text, pattern, sensitive, whole, TTextEncoding::Utf8))
                          << "text \"" << text << "\" pattern \"" << pattern << "\" sensitive " << sensitive
                          << " whole " << whole;
                    });
}

// Each length puts "KEY" just before, on or after a round offset, and 3 MiB puts it far in; the k
// run holds no 'e', so the only hit is at before.
TEST(SynEditSearch, FindsAnOccurrenceFarIntoALongLine) {
  TSynEditSearch search;
  search.SetPattern("Key");
  for (const std::size_t before : {255u, 256u, 257u, 511u, 3u << 20}) {
    const std::string line = std::string(before, 'k') + "KEY";
    EXPECT_EQ(search.FindAll(line), TOffsets{before}) << before;
  }
  // In UTF-8 a Kelvin sign far on is a "k" as well, whichever side of a block it falls.
  search.SetEncoding(TTextEncoding::Utf8);
  // The e run holds no k of any form, so before is the only start, whichever of these offsets the
  // three-byte sign begins at.
  for (const std::size_t before : {13u, 14u, 15u, 16u, 255u, 3u << 20}) {
    const std::string line = std::string(before, 'e') + "\u212Aey";
    EXPECT_EQ(search.FindAll(line), TOffsets{before}) << before;
  }
}

} // namespace
