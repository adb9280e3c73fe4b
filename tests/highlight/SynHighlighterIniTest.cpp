// The INI scanner's tokens line by line, its eight attributes, and what it reports about itself to the
// editor.
#include "highlight/SynHighlighterIni.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// One scanned token: its kind, its byte offset in the line and its text; the defaulted == lets
// whole token vectors be compared.
struct TToken {
  TIniTokenKind Kind;
  int Start;
  std::string Text;
  friend bool operator==(const TToken&, const TToken&) = default;
};

// Prints the kind as a number so a failed comparison shows each token readably.
void PrintTo(const TToken& token, std::ostream* out) {
  *out << '{' << int(token.Kind) << ", " << token.Start << ", \"" << token.Text << "\"}";
}

// The attribute each kind is drawn in, by name, so that TokenStyle is checked on every token scanned.
const char* StyleNameOf(TIniTokenKind kind) {
  // Indexed by kind; index 4 is null because the end kind has no attribute, and Scan checks that
  // TokenStyle is null once the line ends.
  static const char* const names[] = {"Comment", "Text",  "Section", "Key",   nullptr,
                                      "Number",  "Space", "String",  "Symbol"};
  return names[kind];
}

// Scans `line` the way the painter does, up to its first NUL.
std::vector<TToken> Scan(TSynIniSyn& scanner, const std::string& line) {
  std::vector<TToken> tokens;
  // The line index 7 is arbitrary, since the INI scanner reads no other line; because StartLine
  // takes a C string, a NUL inside the std::string ends the scan there, which the NulInside cases
  // rely on.
  for (scanner.StartLine(line.c_str(), 7); !scanner.AtLineEnd(); scanner.NextToken()) {
    // The token is built from several accessors, and the checks below require them to agree: code
    // with kind, length with text size, style name with the kind's attribute.
    const TToken token{scanner.TokenKind(), scanner.TokenStart(), scanner.TokenText()};
    EXPECT_EQ(scanner.TokenKindCode(), int(token.Kind));
    EXPECT_EQ(scanner.TokenLength(), int(token.Text.size()));
    EXPECT_NE(scanner.TokenStyle(), nullptr);
    // Guarded so that a null style fails the check above instead of dereferencing null.
    if (scanner.TokenStyle()) {
      EXPECT_EQ(scanner.TokenStyle()->Name(), StyleNameOf(token.Kind)) << "token at " << token.Start;
    }
    tokens.push_back(token);
  }
  // Past the last token, no style is reported.
  EXPECT_EQ(scanner.TokenStyle(), nullptr);
  return tokens;
}

struct TLineCase {
  std::string Line;
  std::vector<TToken> Tokens;
};

void PrintTo(const TLineCase& lineCase, std::ostream* out) {
  *out << '"' << lineCase.Line << '"';
}

class IniLineTokens : public testing::TestWithParam<TLineCase> {};

TEST_P(IniLineTokens, ScanAsExpected) {
  // A fresh scanner per case, so no state from another line can leak in.
  TSynIniSyn scanner;
  EXPECT_EQ(Scan(scanner, GetParam().Line), GetParam().Tokens);
}

// Sections and comments exist only at column 0, and a line's opening character decides whether it has a key.
INSTANTIATE_TEST_SUITE_P(
    LineStarts, IniLineTokens,
    testing::Values(
        TLineCase{"", {}}, TLineCase{" \t\x01 ", {{ikSpace, 0, " \t\x01 "}}},
        TLineCase{"; Syntax highlighting", {{ikComment, 0, "; Syntax highlighting"}}},
        TLineCase{" [S]", {{ikSpace, 0, " "}, {ikText, 1, "["}, {ikText, 2, "S"}, {ikText, 3, "]"}}},
        TLineCase{" ;c", {{ikSpace, 0, " "}, {ikText, 1, ";"}, {ikText, 2, "c"}}},
        TLineCase{"[A]x]", {{ikSection, 0, "[A]"}, {ikText, 3, "x"}, {ikText, 4, "]"}}},
        TLineCase{"[Unclosed", {{ikSection, 0, "[Unclosed"}}},
        TLineCase{"Key = \"x\" 42",
                  {{ikKey, 0, "Key "},
                   {ikSymbol, 4, "="},
                   {ikSpace, 5, " "},
                   {ikString, 6, "\"x\""},
                   {ikSpace, 9, " "},
                   {ikNumber, 10, "42"}}},
        TLineCase{"no equals", {{ikKey, 0, "no equals"}}},
        TLineCase{"=a=b", {{ikSymbol, 0, "="}, {ikText, 1, "a"}, {ikSymbol, 2, "="}, {ikText, 3, "b"}}},
        TLineCase{"1=2", {{ikKey, 0, "1"}, {ikSymbol, 1, "="}, {ikNumber, 2, "2"}}},
        TLineCase{"# h=", {{ikKey, 0, "# h"}, {ikSymbol, 3, "="}}},
        TLineCase{"-x=", {{ikKey, 0, "-x"}, {ikSymbol, 2, "="}}},
        TLineCase{"\xE9t\xE9=", {{ikKey, 0, "\xE9t\xE9"}, {ikSymbol, 3, "="}}},
        TLineCase{"\tk=", {{ikSpace, 0, "\t"}, {ikText, 1, "k"}, {ikSymbol, 2, "="}}},
        TLineCase{"'q'=x", {{ikString, 0, "'q'"}, {ikSymbol, 3, "="}, {ikText, 4, "x"}}}));

// After column 0: numbers, text runs and the turn of a number into text.
INSTANTIATE_TEST_SUITE_P(
    Values, IniLineTokens,
    testing::Values(
        TLineCase{"k=1e5 1.2.3 12E",
                  {{ikKey, 0, "k"},
                   {ikSymbol, 1, "="},
                   {ikNumber, 2, "1e5"},
                   {ikSpace, 5, " "},
                   {ikNumber, 6, "1.2.3"},
                   {ikSpace, 11, " "},
                   {ikNumber, 12, "12E"}}},
        TLineCase{"k=12px 3.14abc 1e5x",
                  {{ikKey, 0, "k"},
                   {ikSymbol, 1, "="},
                   {ikText, 2, "12px"},
                   {ikSpace, 6, " "},
                   {ikText, 7, "3.14abc"},
                   {ikSpace, 14, " "},
                   {ikText, 15, "1e5x"}}},
        TLineCase{"k=12-34", {{ikKey, 0, "k"}, {ikSymbol, 1, "="}, {ikNumber, 2, "12"}, {ikText, 4, "-34"}}},
        TLineCase{"k=a.exe_c#!",
                  {{ikKey, 0, "k"},
                   {ikSymbol, 1, "="},
                   {ikText, 2, "a"},
                   {ikText, 3, ".exe"},
                   {ikText, 7, "_c"},
                   {ikText, 9, "#"},
                   {ikText, 10, "!"}}},
        TLineCase{"k=\xE9t\xE9\x7F",
                  {{ikKey, 0, "k"},
                   {ikSymbol, 1, "="},
                   {ikText, 2, "\xE9t"},
                   {ikText, 4, "\xE9"},
                   {ikText, 5, "\x7F"}}},
        TLineCase{"k=v ; note",
                  {{ikKey, 0, "k"},
                   {ikSymbol, 1, "="},
                   {ikText, 2, "v"},
                   {ikSpace, 3, " "},
                   {ikText, 4, ";"},
                   {ikSpace, 5, " "},
                   {ikText, 6, "note"}}},
        TLineCase{
            "k=[x]",
            {{ikKey, 0, "k"}, {ikSymbol, 1, "="}, {ikText, 2, "["}, {ikText, 3, "x"}, {ikText, 4, "]"}}}));

// Strings have no escapes; a doubled delimiter closes one string and opens the next.
INSTANTIATE_TEST_SUITE_P(
    Strings, IniLineTokens,
    testing::Values(
        TLineCase{"Name='it''s'",
                  {{ikKey, 0, "Name"}, {ikSymbol, 4, "="}, {ikString, 5, "'it'"}, {ikString, 9, "'s'"}}},
        TLineCase{"k=\"\"\"abc\"\"\"",
                  {{ikKey, 0, "k"}, {ikSymbol, 1, "="}, {ikString, 2, "\"\"\"abc\""}, {ikString, 9, "\"\""}}},
        TLineCase{"k=\"\"x", {{ikKey, 0, "k"}, {ikSymbol, 1, "="}, {ikString, 2, "\"\""}, {ikText, 4, "x"}}},
        TLineCase{"k=\"\"\"", {{ikKey, 0, "k"}, {ikSymbol, 1, "="}, {ikString, 2, "\"\"\""}}},
        TLineCase{"k=\"it's\"", {{ikKey, 0, "k"}, {ikSymbol, 1, "="}, {ikString, 2, "\"it's\""}}},
        TLineCase{"Open='abc", {{ikKey, 0, "Open"}, {ikSymbol, 4, "="}, {ikString, 5, "'abc"}}},
        TLineCase{"k=\"", {{ikKey, 0, "k"}, {ikSymbol, 1, "="}, {ikString, 2, "\""}}}));

// Breaks the caller left in the text are blanks, and they stop sections, comments, keys and strings.
INSTANTIATE_TEST_SUITE_P(
    BreaksInsideText, IniLineTokens,
    testing::Values(
        TLineCase{
            "k=a\r\nb",
            {{ikKey, 0, "k"}, {ikSymbol, 1, "="}, {ikText, 2, "a"}, {ikSpace, 3, "\r\n"}, {ikText, 5, "b"}}},
        TLineCase{"k=\n\r", {{ikKey, 0, "k"}, {ikSymbol, 1, "="}, {ikSpace, 2, "\n"}, {ikSpace, 3, "\r"}}},
        TLineCase{"k=\"ab\rcd",
                  {{ikKey, 0, "k"}, {ikSymbol, 1, "="}, {ikString, 2, "\"ab\r"}, {ikText, 6, "cd"}}},
        TLineCase{"[S\n]", {{ikSection, 0, "[S"}, {ikSpace, 2, "\n"}, {ikText, 3, "]"}}},
        TLineCase{";c\rx", {{ikComment, 0, ";c"}, {ikSpace, 2, "\r"}, {ikText, 3, "x"}}},
        TLineCase{"ab\r=1", {{ikKey, 0, "ab"}, {ikSpace, 2, "\r"}, {ikSymbol, 3, "="}, {ikNumber, 4, "1"}}}));

// A NUL inside the line ends its scan, whatever token it falls in.
INSTANTIATE_TEST_SUITE_P(
    NulInside, IniLineTokens,
    testing::Values(TLineCase{"k=1\0=2"s, {{ikKey, 0, "k"}, {ikSymbol, 1, "="}, {ikNumber, 2, "1"}}},
                    TLineCase{"[S\0]"s, {{ikSection, 0, "[S"}}}, TLineCase{";c\0x"s, {{ikComment, 0, ";c"}}},
                    TLineCase{"k\0=1"s, {{ikKey, 0, "k"}}},
                    TLineCase{"k='\0'"s, {{ikKey, 0, "k"}, {ikSymbol, 1, "="}, {ikString, 2, "'"}}},
                    TLineCase{"k=\"\"\0\""s, {{ikKey, 0, "k"}, {ikSymbol, 1, "="}, {ikString, 2, "\"\""}}}));

// A UTF-8 character is drawn in one colour: its bytes never fall into tokens of different kinds, wherever it
// stands beside numbers, text, keys, strings and symbols.
TEST(IniScanner, KeepsEachUtf8CharacterInTokensOfOneKind) {
  // UTF-8 sequences of two, three, four and two bytes, each put where @ stands in every context
  // below.
  const std::string characters[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC2\xA0"};
  // The contexts set the character in a section, a column-0 key, a value, at each edge of a
  // number, inside strings and a comment, between text and beside delimiters.
  const std::string contexts[] = {"[@]", "@=1", "k=@",   "k=5@",  "k=@5", "k=5.@e", "k=\"@\"", "k='@",
                                  "; @", "@",   "k=a@b", "k= @ ", "5@=x", "k=@;",   "k=1@2"};
  // One scanner is reused for every line, so each StartLine must also start from a clean state.
  TSynIniSyn scanner;
  for (const std::string& character : characters) {
    for (std::string line : contexts) {
      // Only the first @ is replaced; `at` is the character's lead byte.
      const size_t at = line.find('@');
      line.replace(at, 1, character);
      SCOPED_TRACE(line);
      // The kind of the token covering each byte; a byte no token covers keeps the
      // value-initialised kind zero.
      std::vector<TIniTokenKind> kinds(line.size());
      for (const TToken& token : Scan(scanner, line))
        std::fill_n(kinds.begin() + token.Start, token.Text.size(), token.Kind);
      // Every continuation byte must match the lead byte's kind; with a three-byte character in
      // "k=@", bytes 3 and 4 are compared with byte 2.
      for (size_t index = at + 1; index < at + character.size(); ++index)
        EXPECT_EQ(kinds[index], kinds[at]) << "byte " << index;
    }
  }
}

TEST(IniScanner, StaysAtTheNulThatEndedTheLine) {
  TSynIniSyn scanner;
  // The array keeps its embedded NUL, so the scanner sees "k=1" and stops at offset 3.
  const char line[] = "k=1\0=2";
  scanner.StartLine(line, 0);
  scanner.SkipToLineEnd();
  // NextToken is called again at the end to show it never moves past the NUL.
  for (int step = 0; step < 2; ++step) {
    EXPECT_TRUE(scanner.AtLineEnd());
    // The state stays the end kind 4 at offset 3 with no text on both passes.
    EXPECT_EQ(scanner.TokenKindCode(), 4);
    EXPECT_EQ(scanner.TokenStart(), 3);
    EXPECT_EQ(scanner.TokenLength(), 0);
    EXPECT_EQ(scanner.TokenText(), "");
    scanner.NextToken();
  }
}

TEST(IniScanner, NextLineDiscardsTheState) {
  TSynIniSyn scanner;
  // The first line stops inside an unclosed string; the second must scan as if that string never
  // existed.
  const std::string first = "k=\"open";
  const std::string second = "x=1";
  scanner.StartLine(first.c_str(), 0);
  scanner.SkipToLineEnd();
  EXPECT_EQ(Scan(scanner, second),
            (std::vector<TToken>{{ikKey, 0, "x"}, {ikSymbol, 1, "="}, {ikNumber, 2, "1"}}));
  // LineIndex reports whatever index StartLine was given.
  scanner.StartLine(second.c_str(), 42);
  EXPECT_EQ(scanner.LineIndex(), 42);
}

TEST(IniScanner, DescribesItsLanguage) {
  EXPECT_EQ(TSynIniSyn::LanguageTitle(), "INI");
  EXPECT_EQ(TSynIniSyn::DefaultFilter(), "INI Files (*.ini)|*.ini");
  // The sample uses CRLF breaks and gives one line each to a comment, section, plain value, string
  // and number.
  EXPECT_EQ(TSynIniSyn::SampleText(),
            "; Syntax highlighting\r\n[Section]\r\nKey=value\r\nString=\"Arial\"\r\nNumber=123456");
}

TEST(IniScanner, WordCharactersAreAsciiAlnumUnderscoreAndAccentedLetters) {
  const TSynIniSyn scanner;
  const TSynCharSet& words = scanner.WordChars();
  // 214, 216, 246 and 248 are word characters while 215 and 247 between them are not, so the
  // 192-255 range has exactly these two gaps.
  for (int c : std::initializer_list<int>{'0', '9', 'A', 'Z', 'a', 'z', '_', 192, 214, 216, 246, 248, 255})
    EXPECT_TRUE(words.test(c)) << c;
  for (int c : std::initializer_list<int>{0, ' ', '-', '/', ':', '@', '[', '`', '{', 127, 191, 215, 247})
    EXPECT_FALSE(words.test(c)) << c;
}

TEST(IniScanner, NoWordCharacterIsABreakCharacter) {
  // Word operations use the word characters that are not break characters: for INI, all of them.
  const TSynIniSyn scanner;
  // The intersection must be empty, so every word character is used by word operations.
  EXPECT_TRUE((scanner.WordChars() & TSynIniSyn::BreakChars()).none());
}

struct TAttributeDefaults {
  // A member-function pointer lets each row fetch its attribute from the one highlighter built
  // below.
  TSynHighlighterAttributes& (TSynIniSyn::*Attribute)();
  std::string Name;
  TColor Foreground;
  TFontStyles Style;
};

TEST(IniAttributes, StartWithTheirDefaults) {
  // Only comments have a default colour; comments start italic and sections bold, every other
  // attribute with no colour and no style.
  const std::vector<TAttributeDefaults> expected = {
      {&TSynIniSyn::CommentAttri, "Comment", clGreen, {fsItalic}},
      {&TSynIniSyn::TextAttri, "Text", clNone, {}},
      {&TSynIniSyn::SectionAttri, "Section", clNone, {fsBold}},
      {&TSynIniSyn::KeyAttri, "Key", clNone, {}},
      {&TSynIniSyn::NumberAttri, "Number", clNone, {}},
      {&TSynIniSyn::SpaceAttri, "Space", clNone, {}},
      {&TSynIniSyn::StringAttri, "String", clNone, {}},
      {&TSynIniSyn::SymbolAttri, "Symbol", clNone, {}}};
  TSynIniSyn highlighter;
  for (const TAttributeDefaults& row : expected) {
    const TSynHighlighterAttributes& attribute = (highlighter.*row.Attribute)();
    EXPECT_EQ(attribute.Name(), row.Name);
    EXPECT_EQ(attribute.Foreground(), row.Foreground) << row.Name;
    EXPECT_EQ(attribute.Background(), clNone) << row.Name;
    EXPECT_EQ(attribute.Style(), row.Style) << row.Name;
    // Defaults are checked as well as current values, since the styles test compares changed
    // attributes against their defaults.
    EXPECT_EQ(attribute.ForegroundDefault(), row.Foreground) << row.Name;
    EXPECT_EQ(attribute.BackgroundDefault(), clNone) << row.Name;
    EXPECT_EQ(attribute.StyleDefault(), row.Style) << row.Name;
  }
}

TEST(IniAttributes, ListIsInNameOrder) {
  TSynIniSyn highlighter;
  std::vector<std::string> names;
  for (int index = 0; index < highlighter.AttributeCount(); ++index)
    names.push_back(highlighter.Attribute(index).Name());
  // Attribute(index) lists attributes sorted by name, not in declaration order, so index 0 is
  // Comment and index 7 is Text.
  EXPECT_EQ(names, (std::vector<std::string>{"Comment", "Key", "Number", "Section", "Space", "String",
                                             "Symbol", "Text"}));
  EXPECT_EQ(&highlighter.Attribute(0), &highlighter.CommentAttri());
  EXPECT_EQ(&highlighter.Attribute(7), &highlighter.TextAttri());
}

TEST(IniAttributes, RolesNameFiveAttributesAndNothingElse) {
  TSynIniSyn highlighter;
  EXPECT_EQ(highlighter.RoleStyle(arComment), &highlighter.CommentAttri());
  EXPECT_EQ(highlighter.RoleStyle(arKeyword), &highlighter.KeyAttri());
  EXPECT_EQ(highlighter.RoleStyle(arString), &highlighter.StringAttri());
  EXPECT_EQ(highlighter.RoleStyle(arWhitespace), &highlighter.SpaceAttri());
  EXPECT_EQ(highlighter.RoleStyle(arSymbol), &highlighter.SymbolAttri());
  // Identifier and out-of-range role numbers, negative or large, give nullptr rather than failing.
  for (int role : {int(arIdentifier), -1, 6, 1000})
    EXPECT_EQ(highlighter.RoleStyle(role), nullptr) << role;
}

} // namespace
