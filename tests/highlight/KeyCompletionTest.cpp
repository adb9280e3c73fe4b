// Key completion's choices: where a key's name is being typed, which keys a section uses, most used first,
// and the specified ones after them.
#include "highlight/KeyCompletion.h"
#include "platform/editor/DocumentText.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct TPlaceCase {
  TIniDialect Dialect;
  std::string_view Line;
  std::size_t Column;
  std::optional<TKeyPlace> Expected;
};

TEST(KeyCompletion, FindsTheKeysNameTheCaretStandsIn) {
  using enum TIniDialect;
  const TPlaceCase cases[] = {
      {DesktopEntry, "Ca", 2, TKeyPlace{0, 2, false}},
      {DesktopEntry, "", 0, TKeyPlace{0, 0, false}},
      {Ini, "  ke", 4, TKeyPlace{2, 4, false}},
      {Ini, "key = 1", 1, TKeyPlace{0, 3, true}},
      {Ini, "key = 1", 3, TKeyPlace{0, 3, true}},
      {PythonConfig, "key: 1", 2, TKeyPlace{0, 3, true}},
      // Not in a name: in the blanks before it or the delimiter, in the value, in a header or a comment.
      {Ini, "  ke", 1, std::nullopt},
      {Ini, "key = 1", 4, std::nullopt},
      {Ini, "key = 1", 6, std::nullopt},
      {Ini, "[sec", 2, std::nullopt},
      {Systemd, "#Stor", 3, std::nullopt},
      {Systemd, ";Stor", 3, std::nullopt},
  };
  for (const TPlaceCase& test : cases)
    EXPECT_EQ(KeyPlaceAt(DialectRules(test.Dialect), test.Line, test.Column), test.Expected)
        << test.Line << " at " << test.Column;
}

struct TKeysCase {
  TIniDialect Dialect;
  std::string_view Document;
  std::size_t Line;
  std::string Section;
  std::vector<TKeyUse> Keys;
};

TEST(KeyCompletion, ASectionsKeysComeFromEverySectionOfItsName) {
  using enum TIniDialect;
  const TKeysCase cases[] = {
      // Most used first, then in the order first given; the caret's own line is not counted.
      {Systemd,
       "[Unit]\nAfter=a\nWants=w\n[Service]\nExecStart=x\n[Unit]\nAfter=b\nAf\n",
       7,
       "Unit",
       {{"After", 2}, {"Wants", 1}}},
      {Systemd,
       "[Unit]\nAfter=a\n[Service]\nExecStart=x\nUser=u\nExecStart=y\n\n",
       6,
       "Service",
       {{"ExecStart", 2}, {"User", 1}}},
      // Sections compare as the dialect compares their names.
      {Ini, "[A]\nk=1\n[a]\nj=1\n\n", 4, "a", {{"k", 1}, {"j", 1}}},
      {Systemd, "[A]\nk=1\n[a]\nj=1\n\n", 4, "a", {{"j", 1}}},
      // Before the first header, the keys there.
      {GitConfig, "\nbare = 1\n[core]\nx = 1\n", 0, "", {{"bare", 1}}},
      // Only the most used are named, as many as asked for.
      {Ini,
       "[s]\na=1\nb=1\nb=2\nc=1\nd=1\ne=1\nf=1\ng=1\nh=1\ni=1\nj=1\nk=1\n\n",
       13,
       "s",
       {{"b", 2}, {"a", 1}, {"c", 1}, {"d", 1}, {"e", 1}, {"f", 1}, {"g", 1}, {"h", 1}, {"i", 1}, {"j", 1}}},
      // Comments and other lines are no keys.
      {Ini, "[s]\n;k=1\nnot a key\nk2=1\n\n", 4, "s", {{"k2", 1}}},
  };
  for (const TKeysCase& test : cases) {
    const std::vector<std::string_view> lines = SplitDocumentLines(test.Document);
    TIniCheck check([&lines](std::size_t index) { return lines[index]; }, test.Dialect);
    check.Reset(lines.size());
    check.Problems();
    const TSectionKeys keys = check.SectionKeys(test.Line, 10);
    EXPECT_EQ(keys.Section, test.Section) << test.Document;
    EXPECT_EQ(keys.Keys, test.Keys) << test.Document;
  }
}

TEST(KeyCompletion, OffersTheSpecifiedKeysAfterThoseInUse) {
  const TDialectRules& desktop = DialectRules(TIniDialect::DesktopEntry);
  const auto specified = SpecifiedKeys(TIniDialect::DesktopEntry, "Desktop Entry");
  ASSERT_EQ(specified.size(), 24u);
  const std::vector<std::string> offered = OfferedKeys(desktop, {{"Exec", 2}, {"X-Mine", 1}}, specified);
  ASSERT_EQ(offered.size(), 25u);
  EXPECT_EQ(offered[0], "Exec");
  EXPECT_EQ(offered[1], "X-Mine");
  EXPECT_EQ(offered[2], "Name");
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "Exec"), 1);
  EXPECT_NE(std::find(offered.begin(), offered.end(), "Categories"), offered.end());
  // Other groups and other dialects have no list of their own.
  EXPECT_TRUE(SpecifiedKeys(TIniDialect::DesktopEntry, "Desktop Action new").empty());
  EXPECT_TRUE(SpecifiedKeys(TIniDialect::Ini, "Desktop Entry").empty());
}

} // namespace
