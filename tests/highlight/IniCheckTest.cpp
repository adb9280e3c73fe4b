// The structure check: small files and the problems listed for them, and a check kept up to date through
// line edits agreeing with a fresh check of the edited file.
#include "highlight/IniCheck.h"

#include "platform/editor/DocumentText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// One file checked with the default rules; `Problems` lists "line: message" with 1-based line
// numbers, in line order.
struct TFileCase {
  std::string Name;
  std::string Text;
  std::vector<std::string> Problems;
};

void PrintTo(const TFileCase& fileCase, std::ostream* out) {
  *out << fileCase.Name;
}

class IniCheckFiles : public testing::TestWithParam<TFileCase> {};

// The listing is compared as a whole, so the order, the count and the text of the problems all
// matter.
TEST_P(IniCheckFiles, ListsTheProblemsInLineOrder) {
  EXPECT_EQ(ListIniProblems(GetParam().Text), GetParam().Problems);
}

// Duplicates name the key as written on their own line, and the section as it was first written.
// "\r\n", "\r" and "\n" each end a line, but "\n\r" counts as two breaks. Only the ASCII letters
// fold, so \xC4 and \xE4 are different keys. NUL is an ordinary byte inside a name.
const TFileCase FileCases[] = {
    {"Empty", "", {}},
    {"SoundFile", "[s]\nk=v\n; c\n# c\n\n  \t\n[t]\nk=v", {}},
    {"UnclosedSection", "[s]\n[t\n", {"2: Section header without ]"}},
    {"UnnamedKey", "[s]\n=v\n \t= v\n", {"2: Key without a name", "3: Key without a name"}},
    {"NotKeyValue", "[s]\nhello\n  world \n", {"2: Not a key=value line", "3: Not a key=value line"}},
    {"KeysOutsideSectionsAreNotComparedToEachOther",
     "k=1\nk=2\n[s]\nk=3\n",
     {"1: Key outside any section", "2: Key outside any section"}},
    {"AnUnnamedKeyOutsideASectionIsReportedAsUnnamed", "=1\n[s]\n", {"1: Key without a name"}},
    {"DuplicateSection", "[a]\n[b]\n[A]\n", {"3: Duplicate section [A], first at line 1"}},
    {"DuplicateKeyNamedAsOnItsLineAndSectionAsFirstWritten",
     "[Sec]\nKey=1\n[sec]\nKEY=2\n",
     {"3: Duplicate section [sec], first at line 1", "4: Duplicate key KEY in [Sec], first at line 2"}},
    {"RepeatedSectionMergesItsKeys",
     "[s]\nk=1\n[t]\nk=2\n[S]\nk=3\nj=4\n[s]\nj=5\n",
     {"5: Duplicate section [S], first at line 1", "6: Duplicate key k in [s], first at line 2",
      "8: Duplicate section [s], first at line 1", "9: Duplicate key j in [s], first at line 7"}},
    {"UnclosedHeaderKeepsTheCurrentSection",
     "[s]\nk=1\n[t\nk=2\n",
     {"3: Section header without ]", "4: Duplicate key k in [s], first at line 2"}},
    {"CrLfBreaks", "[s]\r\nk=1\r\nj=2\r\nk=3\r\n", {"4: Duplicate key k in [s], first at line 2"}},
    {"CrBreaks", "[s]\rk=1\rj=2\rk=3", {"4: Duplicate key k in [s], first at line 2"}},
    {"MixedBreaksWithLfCrAsTwo", "[s]\r\nk=1\n\rj=2\rk=3", {"5: Duplicate key k in [s], first at line 2"}},
    {"AsciiLettersFoldedOnly",
     "[s]\nkEy_1=\nKeY_1=\n@=1\n`=2\n\xC4=1\n\xE4=2\n\xC3\x84=1\n\xC3\xA4=2\n",
     {"3: Duplicate key KeY_1 in [s], first at line 2"}},
    {"SemicolonAndHashComments", "[s]\n;k\n#k\n  ; k=1\n\t# k=1\nk=1\n", {}},
    {"BlanksAroundNamesIgnored",
     "[ s ]\nk=1\n[\ts\t]\n \t k \t= 2\n",
     {"3: Duplicate section [s], first at line 1", "4: Duplicate key k in [s], first at line 2"}},
    {"BlanksInsideNamesKept", "[a b]\n[a  b]\n[x]\na b=1\na  b=2\n", {}},
    {"OnlySpacesAndTabsAreBlanks", "[s]\nk=1\n\vk=2\n", {}},
    {"BracketInsideAValue", "[s]\nk=[x]\npath=a[1\n  [t]\nk=2\n", {}},
    {"SectionNameEndsAtTheFirstBracket",
     "[a]b]\n[a] trailing = text\n",
     {"2: Duplicate section [a], first at line 1"}},
    {"EmptySectionName", "[]\n[ ]\n", {"2: Duplicate section [], first at line 1"}},
    {"KeyNameEndsAtTheFirstEquals", "[s]\na=b=c\na=d\n", {"3: Duplicate key a in [s], first at line 2"}},
    {"NulBytesAreOrdinaryBytes",
     "[s]\nk\0=1\nk=2\nk\0=3\n"s,
     {"4: Duplicate key k\0 in [s], first at line 2"s}},
};

// The name lambda makes each case's `Name` its test name, so names must stay unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, IniCheckFiles, testing::ValuesIn(FileCases),
                         [](const testing::TestParamInfo<TFileCase>& info) { return info.param.Name; });

// An edit of a document's lines: `Removed` lines from `First` give way to `Added`.
struct TEditCase {
  std::string Name;
  std::vector<std::string> Before;
  // 0-based index of the first replaced line; `First + Removed` must not pass the end of `Before`,
  // because the test erases that range.
  std::size_t First;
  std::size_t Removed;
  std::vector<std::string> Added;
};

void PrintTo(const TEditCase& editCase, std::ostream* out) {
  *out << editCase.Name;
}

// Joins with "\n" between lines and none after the last, so the fresh check gets exactly the
// vector's lines.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t index = 0; index < lines.size(); ++index)
    text += (index ? "\n" : "") + lines[index];
  return text;
}

class IniCheckEdits : public testing::TestWithParam<TEditCase> {};

// Formats problems the way `ListIniProblems` does, as 1-based line, ": " and message, so the
// check's own results can be compared with a fresh listing.
std::vector<std::string> Listing(TIniCheck& check, const std::vector<TIniProblem>& problems) {
  std::vector<std::string> listing;
  for (const TIniProblem& problem : problems)
    listing.push_back(std::to_string(problem.Line + 1) + ": " + check.Message(problem));
  return listing;
}

// However far the pass over the first state got before the edit (none, some lines, all of them), the problems
// found afterwards are those of the edited file; meanwhile the last results keep to lines that exist.
TEST_P(IniCheckEdits, AgreeWithAFreshCheckOfTheEditedFile) {
  const TEditCase& edit = GetParam();
  // The pass is stopped at four points before the edit: not started, after one line, after two
  // lines, and finished. `SIZE_MAX` marks the case where `Problems()` runs the whole pass.
  for (const std::size_t linesCheckedBefore : {std::size_t(0), std::size_t(1), std::size_t(2), SIZE_MAX}) {
    SCOPED_TRACE(linesCheckedBefore);
    std::vector<std::string> lines = edit.Before;
    // The callback reads the vector by reference, so after the edit below the check sees the new
    // lines at their new indexes.
    TIniCheck check([&lines](std::size_t index) { return std::string_view(lines[index]); });
    check.Reset(lines.size());
    if (linesCheckedBefore == SIZE_MAX)
      check.Problems();
    else if (linesCheckedBefore > 0)
      check.UpdateProblems(linesCheckedBefore);

    lines.erase(lines.begin() + std::ptrdiff_t(edit.First),
                lines.begin() + std::ptrdiff_t(edit.First + edit.Removed));
    lines.insert(lines.begin() + std::ptrdiff_t(edit.First), edit.Added.begin(), edit.Added.end());
    // Called after the vector has changed, so a line the check reads during the call is the edited
    // text.
    check.ReplaceLines(edit.First, edit.Removed, edit.Added.size());
    // Results from before the edit may be stale, but they must point only at lines that still
    // exist. `Message` is called so that building each message's text is exercised against the
    // shortened document.
    for (const TIniProblem& problem : check.LastProblems()) {
      EXPECT_LT(problem.Line, lines.size());
      EXPECT_LT(problem.SectionLine, lines.size());
      check.Message(problem);
    }
    for (const TIniSection& section : check.LastSections())
      EXPECT_LT(section.Line, lines.size());

    // The rest of the pass goes line by line.
    while (!check.UpdateProblems(1))
      EXPECT_FALSE(check.ProblemsCurrent());
    EXPECT_EQ(check.LineCount(), lines.size());
    // After the pass, the check's own problems must equal a fresh check of the joined edited text,
    // whatever point the pass had reached before the edit.
    EXPECT_EQ(Listing(check, check.LastProblems()), ListIniProblems(JoinLines(lines)));
  }
}

const TEditCase EditCases[] = {
    {"KeyTypedIntoADuplicate", {"[s]", "k=1", "j=2"}, 2, 1, {"k=2"}},
    {"DuplicateRemoved", {"[s]", "k=1", "k=2"}, 2, 1, {}},
    {"HeaderDeletedMergesIntoTheSectionAbove", {"[s]", "k=1", "[t]", "k=2", "x"}, 2, 1, {}},
    {"HeaderRenamedToAnEarlierSection", {"[s]", "k=1", "[t]", "k=1"}, 2, 1, {"[S]"}},
    {"LinesInsertedBeforeShiftTheFirstOccurrence", {"[s]", "k=1", "k=2"}, 0, 0, {"x", "", "y"}},
    {"OneLineSplitIntoThree", {"[s]", "k=1 j=2", "j=3"}, 1, 1, {"k=1", "j=2", "[s]"}},
    {"ThreeLinesJoinedIntoOne", {"[s]", "k=1", "[t]", "j", "[u]", "k=2"}, 2, 3, {"[t"}},
    {"WholeDocumentReplaced", {"[a]"}, 0, 1, {"k=1", "[a]", "[A]"}},
    {"ValueTypedBesideADuplicate", {"[s]", "k=1", "k=2", "x"}, 2, 1, {"k=23"}},
    {"DuplicateKeyRenamedInItsCase", {"[Sec]", "k=1", "K=2"}, 2, 1, {" KEY = 2"}},
    {"SectionRenamedInItsCaseNamesTheDuplicateKeys", {"[Sec]", "k=1", "k=2"}, 0, 1, {"[SEC]"}},
    {"LineTurnedIntoAComment", {"[s]", "k=1", "k=2"}, 1, 1, {";k=1"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniCheckEdits, testing::ValuesIn(EditCases),
                         [](const testing::TestParamInfo<TEditCase>& info) { return info.param.Name; });

// Each expected entry is header line, key count and problem count. [a] has x, y, x and the unnamed
// key, so four keys; its problems are the repeated x, the missing name and the unclosed "[b". [A]
// has z=1, plus two problems: its repeat of [a] and "junk".
TEST(IniCheck, ListsEachSectionHeaderWithItsKeysAndProblems) {
  const std::vector<std::string> lines = {
      "k=0", // outside any section: counted under no header
      "[a]", "x=1", "y=2", "x=3", "=4",   ";c",
      "[b", // no header: its problem counts under [a]
      "[b]", "",    "[A]", "z=1", "junk",
  };
  TIniCheck check([&lines](std::size_t index) { return std::string_view(lines[index]); });
  check.Reset(lines.size());
  check.Problems();
  const std::vector<TIniSection> expected = {{1, 4, 3}, {8, 0, 0}, {10, 1, 2}};
  EXPECT_EQ(check.LastSections(), expected);
  // `NameOf` gives the name as written on that line, "A", not the first spelling "a".
  EXPECT_EQ(check.NameOf(10), "A");
}

TEST(IniCheck, ClassifiesALineAfterItsLeadingBlanks) {
  // Leading blanks are skipped, the name is trimmed, it ends at the first ']', and the "x=1" after
  // it is ignored.
  const TIniLine section = ClassifyIniLine(" \t[ Name ]x=1");
  EXPECT_EQ(section.Kind, TIniLineKind::Section);
  EXPECT_EQ(section.Name, "Name");
  // Blanks around a key's name are trimmed, but a blank inside it stays; a value in brackets does
  // not make the line a section.
  const TIniLine key = ClassifyIniLine("\t key name\t=[v]");
  EXPECT_EQ(key.Kind, TIniLineKind::Key);
  EXPECT_EQ(key.Name, "key name");
  EXPECT_EQ(ClassifyIniLine(" \t ").Kind, TIniLineKind::Blank);
  EXPECT_EQ(ClassifyIniLine("  #x=1").Kind, TIniLineKind::Comment);
}

} // namespace
