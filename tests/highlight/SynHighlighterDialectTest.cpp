// The dialect scanner: each dialect's lines as token kinds and texts, lines that go on with a value read from
// the lines above them, and what it reports about itself to the editor.
#include "highlight/SynHighlighterDialect.h"

#include "highlight/IniTokenDump.h"
#include "platform/editor/DocumentText.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Indexed directly by TokenKindCode, so the order must follow the kind codes; index 4 is the end
// kind, which a scanned token never carries.
const char* const kKindNames[] = {"Comment", "Text",   "Section", "Key",    "End",       "Number",
                                  "Space",   "String", "Symbol",  "Locale", "Subsection"};

// "Kind:text" for each token of each line, lines split by " | ", as the painter scans them.
std::string Tokens(TIniDialect dialect, const std::string& text) {
  const std::vector<std::string_view> views = SplitDocumentLines(text);
  // The views are copied into owned strings because StartLine reads a C string up to its NUL,
  // which a view into the middle of the document lacks.
  const std::vector<std::string> lines(views.begin(), views.end());
  TSynDialectSyn scanner(dialect);
  // The line source lets the scanner read earlier lines when a line may continue a value; it
  // captures `lines` by reference, so it is only valid inside this function.
  scanner.SetLineSource([&](int index) { return std::string_view(lines[static_cast<std::size_t>(index)]); });
  std::string listing;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (index > 0)
      listing += " |";
    const std::string& line = lines[index];
    // The painter's protocol: StartLine, read the current token, NextToken, until AtLineEnd.
    for (scanner.StartLine(line.c_str(), int(index)); !scanner.AtLineEnd(); scanner.NextToken()) {
      EXPECT_NE(scanner.TokenStyle(), nullptr);
      listing += std::string(" ") + kKindNames[scanner.TokenKindCode()] + ":" +
                 line.substr(static_cast<std::size_t>(scanner.TokenStart()),
                             static_cast<std::size_t>(scanner.TokenLength()));
    }
    // At the end the start must equal the line's length, so no byte was left unscanned and none
    // past the end was read.
    EXPECT_EQ(scanner.TokenStart(), int(line.size()));
  }
  // Each token was appended with a leading blank; substr(1) drops the first, so "[core]\n\tbare"
  // lists as "Section:[core] | Space:\t Key:bare".
  return listing.empty() ? listing : listing.substr(1);
}

struct TTokenCase {
  std::string Name;
  TIniDialect Dialect;
  std::string Text;
  std::string Expected;
};

// Lets gtest name a failing case instead of printing its bytes.
void PrintTo(const TTokenCase& tokenCase, std::ostream* out) {
  *out << tokenCase.Name;
}

class DialectTokens : public testing::TestWithParam<TTokenCase> {};

TEST_P(DialectTokens, ScanAsTheDialectReads) {
  EXPECT_EQ(Tokens(GetParam().Dialect, GetParam().Text), GetParam().Expected);
}

// Token texts appear verbatim, so two blanks after a kind's text mean the token itself ends in a
// blank, as the systemd key "A " and every Space token do.
const TTokenCase TokenCases[] = {
    {"SystemdHashCommentAndKey", TIniDialect::Systemd, "#Storage=auto\n[Journal]\n  ; x=1",
     "Comment:#Storage=auto | Section:[Journal] | Space:   Comment:; x=1"},
    {"SystemdValueWithNumbersAndStrings", TIniDialect::Systemd, "A = 12 \"x y\" 3px",
     "Key:A  Symbol:= Space:  Number:12 Space:  String:\"x y\" Space:  Text:3px"},
    {"SystemdValueGoesOnThroughAComment", TIniDialect::Systemd, "ExecStart=a \\\n# c\n  b=c",
     "Key:ExecStart Symbol:= Text:a Space:  Symbol:\\ | Comment:# c | Space:   Text:b Symbol:= Text:c"},
    {"DesktopLocale", TIniDialect::DesktopEntry, "Name[de]=X\n; no comment",
     "Key:Name Locale:[de] Symbol:= Text:X | Text:; Space:  Text:no Space:  Text:comment"},
    {"GitSubsectionAndComments", TIniDialect::GitConfig, "[remote \"origin\"] # c\n\turl = a#b",
     "Section:[remote  Subsection:\"origin\" Section:] Space:  Comment:# c | Space:\t Key:url Space:  "
     "Symbol:= "
     "Space:  Text:a Comment:#b"},
    {"GitQuotedValueGoesOnInQuotes", TIniDialect::GitConfig, "k = \"a ;\\\nb\" ; c",
     "Key:k Space:  Symbol:= Space:  String:\"a ; Symbol:\\ | String:b\" Space:  Comment:; c"},
    {"GitBareKey", TIniDialect::GitConfig, "[core]\n\tbare", "Section:[core] | Space:\t Key:bare"},
    {"PythonColonAndIndentedValue", TIniDialect::PythonConfig, "[a]\nk: v\n  x = 1\ny=2",
     "Section:[a] | Key:k Symbol:: Space:  Text:v | Space:   Text:x Space:  Symbol:= Space:  Number:1 | "
     "Key:y "
     "Symbol:= Number:2"},
    {"PythonIndentedLineAfterAHeaderIsItsOwn", TIniDialect::PythonConfig, "[a]\n  k=v",
     "Section:[a] | Space:   Key:k Symbol:= Text:v"},
    {"PhpHashIsText", TIniDialect::PhpIni, "# x\n;c\nextension[]=a",
     "Text:# Space:  Text:x | Comment:;c | Key:extension[] Symbol:= Text:a"},
    {"ConfigHashComment", TIniDialect::Config, "# x=1\nk=v", "Comment:# x=1 | Key:k Symbol:= Text:v"},
};

// Each generated test is named after its case, so the names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DialectTokens, testing::ValuesIn(TokenCases),
                         [](const testing::TestParamInfo<TTokenCase>& info) { return info.param.Name; });

TEST(DialectTokens, WithoutALineSourceEveryLineIsItsOwn) {
  TSynDialectSyn scanner(TIniDialect::Systemd);
  const std::string line = " b=c";
  scanner.StartLine(line.c_str(), 1);
  scanner.NextToken();
  EXPECT_EQ(scanner.TokenKindCode(), ikKey);
}

// Each line of a long value finds the key it belongs to by reading the lines above it.
TEST(DialectTokens, AnIndentedValueOfManyLinesStaysAValue) {
  std::string text = "[a]\nk=\n";
  // The value runs for half of kLookBack indented lines, each shaped like a key of its own.
  for (int index = 0; index < TSynDialectSyn::kLookBack / 2; ++index)
    text += "  v=1\n";
  const std::string dump = DumpIniTokens(text, TIniDialect::PythonConfig);
  const std::size_t key = dump.find("1 Key 0 1\n");
  ASSERT_NE(key, std::string::npos);
  EXPECT_EQ(dump.find("Key", key + 4), std::string::npos);
}

TEST(DialectTokens, TheIniDumpIsTheIniScanners) {
  // Under Ini the dump is the INI scanner's, which reads "# x" at column 0 as a key; Config reads
  // the same line as a comment.
  EXPECT_EQ(DumpIniTokens("# x\n", TIniDialect::Ini), "0 Key 0 3\n");
  EXPECT_EQ(DumpIniTokens("# x\n", TIniDialect::Config), "0 Comment 0 3\n");
}

} // namespace
