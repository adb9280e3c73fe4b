// The structure check in each dialect other than INI: small files and the problems listed for them in the
// texts of the dialect's own reader, lines that go on with a value, and a check kept up to date through edits
// of such lines agreeing with a fresh check.
#include "highlight/IniCheck.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One file checked in one dialect. `Problems` holds the expected listing in line order, each entry
// a 1-based line number, ": " and the reader's message, so an empty list means the file must check
// clean.
struct TDialectCase {
  std::string Name;
  TIniDialect Dialect;
  std::string Text;
  std::vector<std::string> Problems;
};

// GoogleTest finds this overload by argument lookup when it prints a failing parameter, so a
// failure shows the case name rather than the whole file text.
void PrintTo(const TDialectCase& dialectCase, std::ostream* out) {
  *out << dialectCase.Name;
}

class DialectCheckFiles : public testing::TestWithParam<TDialectCase> {};

// The whole listing is compared at once, so a missing, extra or reordered problem fails the case,
// not just a wrong message.
TEST_P(DialectCheckFiles, ListsTheProblemsInTheReadersTerms) {
  EXPECT_EQ(ListIniProblems(GetParam().Text, GetParam().Dialect), GetParam().Problems);
}

// Short names for the dialects, so that each row of the case tables fits on a few lines.
constexpr TIniDialect Systemd = TIniDialect::Systemd;
constexpr TIniDialect Desktop = TIniDialect::DesktopEntry;
constexpr TIniDialect Git = TIniDialect::GitConfig;
constexpr TIniDialect Python = TIniDialect::PythonConfig;
constexpr TIniDialect Php = TIniDialect::PhpIni;
constexpr TIniDialect Config = TIniDialect::Config;

// The shared tail of a desktop "not an entry" message; each case puts the line number, `file
// contains line "` and the line's text in front of it, and the quote opened there is closed here.
const std::string kNotAnEntry = "\", which is not a comment, a group or an entry";
// The tail of a desktop bad-key message, which names the group as "Desktop Entry"; every case
// using it has its keys in that group.
const std::string kBadKey = "\" in group \"Desktop Entry\", but key names must contain only the characters "
                            "A-Za-z0-9- (they may have a \"[LOCALE]\" postfix)";
// The git and Python messages carry no part of the line, so one text serves every line and only
// the number before it differs.
const std::string kGitValue = "Bad config line: an unclosed quote or an unknown escape in the value";
const std::string kGitKey = "Bad config line: a key's name is a letter, then letters, digits and '-'";
const std::string kGitHeader = "Bad config line: not a [section] or [section \"subsection\"] header";
const std::string kPythonParse =
    "Source contains parsing errors: neither a [section] header nor a key = value or key: value option";

const TDialectCase DialectCases[] = {
    {"SystemdListsAndRepeatedSections",
     Systemd,
     "[Unit]\nAfter=a\nAfter=b\n# c\n; d\n\n[Service]\nExecStart=/bin/true\n[Unit]\nAfter=c\n",
     {}},
    {"SystemdMissingEquals", Systemd, "[Unit]\nfoo\n  bar baz\n", {"2: Missing '='", "3: Missing '='"}},
    {"SystemdAssignmentOutsideSection",
     Systemd,
     "# c\nKey=1\nfoo\n[Unit]\n",
     {"2: Assignment outside of section", "3: Assignment outside of section"}},
    {"SystemdInvalidHeader",
     Systemd,
     "[Unit\n[Service]x\n[Install] \n",
     {"1: Invalid section header '[Unit'", "2: Invalid section header '[Service]x'"}},
    {"SystemdMissingKeyName", Systemd, "[Unit]\n =x\n", {"2: Missing key name before '='"}},
    {"SystemdPiecesReportedOnTheLastOne",
     Systemd,
     "[Unit]\nDescription=a \\\n  b\nfoo \\\n# c\n bar\n",
     {"6: Missing '='"}},
    {"SystemdEqualsInALaterPiece", Systemd, "[Unit]\nfoo \\\n =bar\n", {}},
    {"SystemdBlankLineEndsTheValue", Systemd, "[Unit]\nA=b \\\n\nfoo\n", {"4: Missing '='"}},
    {"SystemdEscapedBackslashGoesNowhere", Systemd, "[Unit]\nA=\\\\\nfoo\n", {"3: Missing '='"}},
    {"SystemdHeaderInPieces", Systemd, "[Ser\\\nvice]\nA=1\n", {}},
    {"SystemdValueGoingOnAtTheEnd", Systemd, "[Unit]\nfoo \\", {"2: Missing '='"}},

    {"DesktopSoundFile",
     Desktop,
     "# c\n[Desktop Entry]\nName=X\nName[de]=Y\nName[de_DE.UTF-8@euro]=Z\nX-A-1 =2\n\n[X-Other]\nName=A\n",
     {}},
    {"DesktopRepeatedKey",
     Desktop,
     "[Desktop Entry]\nName=X\nName = Y\nname=Z\n",
     {"3: file contains multiple keys named \"Name\" in group \"Desktop Entry\""}},
    {"DesktopRepeatedLocaleKey",
     Desktop,
     "[Desktop Entry]\nName[de]=X\nName[de]=Y\n",
     {"3: file contains multiple keys named \"Name[de]\" in group \"Desktop Entry\""}},
    {"DesktopRepeatedGroup",
     Desktop,
     "[A]\n[B]\n[A]\n",
     {"3: file contains multiple groups named \"A\", but multiple groups may not have the same name"}},
    {"DesktopEntryBeforeTheFirstGroup",
     Desktop,
     "# c\nName=Z\n[Desktop Entry]\n",
     {"2: file contains entry \"Name=Z\" before the first group, but only comments are accepted before the "
      "first group"}},
    {"DesktopSemicolonIsNoComment",
     Desktop,
     "[Desktop Entry]\n; c\n",
     {"2: file contains line \"; c" + kNotAnEntry}},
    {"DesktopLinesThatAreNothing",
     Desktop,
     "[Desktop Entry]\n[X-G2\n=4\n[X-G]tail\n",
     {"2: file contains line \"[X-G2" + kNotAnEntry, "3: file contains line \"=4" + kNotAnEntry,
      "4: file contains line \"[X-G]tail" + kNotAnEntry}},
    {"DesktopKeyNames",
     Desktop,
     "[Desktop Entry]\nNa_me=1\nName[]=2\nName[x y]=3\nX-Foo bar=4\n",
     {"2: file contains key \"Na_me" + kBadKey, "3: file contains key \"Name[]" + kBadKey,
      "4: file contains key \"Name[x y]" + kBadKey, "5: file contains key \"X-Foo bar" + kBadKey}},
    {"DesktopGroupNames",
     Desktop,
     "[X-Bad]]\n",
     {"1: file contains group \"X-Bad]\", but group names may contain all ASCII characters except for [ and "
      "] "
      "and control characters"}},
    {"DesktopLeadingSpace",
     Desktop,
     "[Desktop Entry]\n  # c\n\tName=x\n",
     {"2: line \"  # c\" starts with a space. Comment, group and key-value lines should not start with a "
      "space. "
      "The validation will continue, with the leading spaces ignored.",
      "3: line \"\tName=x\" starts with a space. Comment, group and key-value lines should not start with a "
      "space. The validation will continue, with the leading spaces ignored."}},

    {"GitSoundFile",
     Git,
     "[core]\n\tbare = false\n\tautocrlf\n[remote \"origin\"]\n\turl = x ; c\n[a.b]\nx=1\nx=2\n[a] y=1\n"
     "k=\"a;b\" # c\nk = a\\\n  b\nk=\"ab\\\ncd\"\n[a \"q\\\"x\"]\n",
     {}},
    {"GitKeyBeforeAnySection", Git, "a=1\n", {}},
    {"GitKeyNames",
     Git,
     "[core]\n1x=1\nx_y=1\nx y=1\n-x=1\n",
     {"2: " + kGitKey, "3: " + kGitKey, "4: " + kGitKey, "5: " + kGitKey}},
    {"GitValues",
     Git,
     "[core]\nx=\"abc\nx=a\\q\nx=\\t\\n\\b\\\\\\\"\n",
     {"2: " + kGitValue, "3: " + kGitValue}},
    {"GitHeaders",
     Git,
     "[a b]\n[]\n[a_b]\n[core\n[a \"b]\n[a \"b\"c]\n",
     {"1: " + kGitHeader, "2: " + kGitHeader, "3: " + kGitHeader, "4: " + kGitHeader, "5: " + kGitHeader,
      "6: " + kGitHeader}},
    {"GitBrokenPiece", Git, "[a]\nx=\"ab\\\ncd\n", {"3: " + kGitValue}},
    {"GitCommentEndsTheValueBeforeItsBackslash", Git, "[a]\nx=a ; c \\\ny=2\n", {}},

    {"PythonSoundFile",
     Python,
     "# c\n[a]\nx = 1\ny: 2\n  more\n\n  more after a blank "
     "line\n[b]\nx=1\n[A]\n[DEFAULT]\nk=1\n[DEFAULT]\nj=2\n",
     {}},
    {"PythonNoSectionHeader", Python, "a=1\n[a]\n", {"1: File contains no section headers"}},
    {"PythonRepeatedSection", Python, "[a]\n[b]\n[a]\n", {"3: Section 'a' already exists"}},
    {"PythonRepeatedOptionFoldsCase",
     Python,
     "[a]\nx=1\nX : 2\n",
     {"3: Option 'X' in section 'a' already exists"}},
    {"PythonRepeatedDefaultsKeepTheirOptions",
     Python,
     "[DEFAULT]\nx=1\n[DEFAULT]\nx=2\n",
     {"4: Option 'x' in section 'DEFAULT' already exists"}},
    {"PythonBadLines",
     Python,
     "[a]\nbad\n  cont\n=1\n",
     {"2: " + kPythonParse, "3: " + kPythonParse, "4: " + kPythonParse}},
    {"PythonIndentedLineGoesOnAfterABadLine", Python, "[a]\nx=1\nbad\n  cont\n", {"3: " + kPythonParse}},
    {"PythonIndentedHeader", Python, "[a]\n  [b]\nx=1\n  [b]\n", {}},

    {"PhpRepeatsAndArrays", Php, "extension=a\nextension=b\n[PHP]\nx[]=1\nx[]=2\n[PHP]\n", {}},
    {"PhpHashIsNoComment",
     Php,
     "[PHP]\n# old\n;new\n[PHP\n",
     {"2: Not a key=value line", "4: Section header without ]"}},
    {"ConfigOnlyHeadersWithoutBracket",
     Config,
     "k=1\nk=2\ninclude /etc/x\n=1\n[s]\n[s]\n[t\n",
     {"7: Section header without ]"}},
};

// The name lambda turns each case's `Name` into its test name, so names must be unique and made
// only of letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, DialectCheckFiles, testing::ValuesIn(DialectCases),
                         [](const testing::TestParamInfo<TDialectCase>& info) { return info.param.Name; });

// One edit of a dialect file: `Removed` lines from index `First` of `Before` give way to `Added`;
// `First + Removed` must not pass the end of `Before`, because the test erases that range.
struct TDialectEdit {
  std::string Name;
  TIniDialect Dialect;
  std::vector<std::string> Before;
  std::size_t First;
  std::size_t Removed;
  std::vector<std::string> Added;
};

void PrintTo(const TDialectEdit& edit, std::ostream* out) {
  *out << edit.Name;
}

// Joins the lines with "\n" between them and none after the last, so {"a", "b"} becomes "a\nb" and
// the fresh check gets the same lines as the vector.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t index = 0; index < lines.size(); ++index)
    text += (index ? "\n" : "") + lines[index];
  return text;
}

class DialectCheckEdits : public testing::TestWithParam<TDialectEdit> {};

// An edit of one line changes what the lines after it are when it starts or ends a value that goes on: the
// check, which read only the edited line again, agrees with a fresh check of the edited file.
TEST_P(DialectCheckEdits, AgreeWithAFreshCheckOfTheEditedFile) {
  const TDialectEdit& edit = GetParam();
  // A copy the test edits in place; the line source below reads from it, so the check always sees
  // the current text.
  std::vector<std::string> lines = edit.Before;
  // Every index the check asks for is recorded here, so the test can tell which lines the check
  // read again after the edit.
  std::vector<std::size_t> read;
  // The check reads text only through this callback, by 0-based index. It must run before `Reset`,
  // `Problems` and `ReplaceLines`, which all read from it.
  TIniCheck check(
      [&](std::size_t index) {
        read.push_back(index);
        return std::string_view(lines[index]);
      },
      edit.Dialect);
  // `Reset` gives the line count, and `Problems` runs the whole first pass, so the edit lands on a
  // check that is already finished.
  check.Reset(lines.size());
  check.Problems();
  // The vector is edited before `ReplaceLines`, so any line the check reads during that call is
  // already the new text.
  lines.erase(lines.begin() + std::ptrdiff_t(edit.First),
              lines.begin() + std::ptrdiff_t(edit.First + edit.Removed));
  lines.insert(lines.begin() + std::ptrdiff_t(edit.First), edit.Added.begin(), edit.Added.end());
  // Clearing here keeps only the reads that `ReplaceLines` makes; the `Problems` call below reads
  // again, but those reads are not checked.
  read.clear();
  check.ReplaceLines(edit.First, edit.Removed, edit.Added.size());
  for (const std::size_t index : read) {
    EXPECT_GE(index, edit.First);
    EXPECT_LT(index, edit.First + edit.Added.size());
  }
  // The listing is built the way `ListIniProblems` formats it, a 1-based line, ": " and the
  // message, so the two can be compared directly.
  std::vector<std::string> listing;
  for (const TIniProblem& problem : check.Problems())
    listing.push_back(std::to_string(problem.Line + 1) + ": " + check.Message(problem));
  EXPECT_EQ(listing, ListIniProblems(JoinLines(lines), edit.Dialect));
}

// Each edit changes whether a value goes on past the edited line. Dropping the backslash from "foo
// \" leaves "foo" with a missing '=' and " =bar" with a missing key name, so the meaning of the
// line after the edit changes without that line being edited.
const TDialectEdit DialectEdits[] = {
    {"SystemdBackslashRemoved", Systemd, {"[Unit]", "foo \\", " =bar"}, 1, 1, {"foo"}},
    {"SystemdBackslashAdded", Systemd, {"[Unit]", "A=1", "foo", "bar"}, 1, 1, {"A=1 \\"}},
    {"SystemdCommentInsideAValueUncommented", Systemd, {"[Unit]", "A=1 \\", "# x", "B=2"}, 2, 1, {"x"}},
    {"PythonIndentRemoved", Python, {"[a]", "x=1", "  y", "  z"}, 2, 1, {"y"}},
    {"PythonOptionBecomesBad", Python, {"[a]", "x=1", "  y"}, 1, 1, {"x"}},
    {"GitQuoteOpened", Git, {"[a]", "x=a\\", "b", "c=1"}, 1, 1, {"x=\"a\\"}},
    {"DesktopGroupRenamed", Desktop, {"[A]", "K=1", "[B]", "K=2"}, 2, 1, {"[A]"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DialectCheckEdits, testing::ValuesIn(DialectEdits),
                         [](const testing::TestParamInfo<TDialectEdit>& info) { return info.param.Name; });

TEST(DialectCheck, OutlineCountsAJoinedValueAsOneKeyAndRepeatsAsKeys) {
  const std::vector<std::string> lines = {"[Unit]", "After=a",   "After=b", "Description=x \\",
                                          " y",     "[Service]", "foo"};
  TIniCheck check([&](std::size_t index) { return std::string_view(lines[index]); }, Systemd);
  check.Reset(lines.size());
  check.Problems();
  EXPECT_EQ(check.LastSections(), (std::vector<TIniSection>{{0, 3, 0}, {5, 0, 1}}));
}

// With the dialect the check starts with, the repeated After is one problem. After `SetDialect`,
// the empty listing shows that every line was read again under systemd's rules, where repeats are
// allowed.
TEST(DialectCheck, ChangingTheDialectReadsEveryLineAgain) {
  const std::vector<std::string> lines = {"[Unit]", "After=a", "After=b"};
  TIniCheck check([&](std::size_t index) { return std::string_view(lines[index]); });
  check.Reset(lines.size());
  EXPECT_EQ(check.Problems().size(), 1u);
  check.SetDialect(Systemd);
  EXPECT_EQ(check.Dialect(), Systemd);
  EXPECT_TRUE(check.Problems().empty());
}

// The tab counts as indent 1, and the value ends inside an open quote with a backslash, so it goes
// on. With 10000 leading spaces the indent is held at `kMaxIndent` instead of counting every
// blank.
TEST(DialectCheck, ALineKeepsItsFactsInItsRecord) {
  const TDialectLine line = ClassifyDialectLine(DialectRules(Git), "\tk = \"a\\");
  EXPECT_EQ(line.Facts.Kind, TIniLineKind::Key);
  EXPECT_EQ(line.Name, "k");
  EXPECT_EQ(line.Facts.End, TValueEnd::GoesOnInQuotes);
  EXPECT_EQ(line.Facts.Indent, 1);
  const std::string deep(10000, ' ');
  EXPECT_EQ(ClassifyDialectLine(DialectRules(Python), deep + "x=1").Facts.Indent, kMaxIndent);
}

} // namespace
