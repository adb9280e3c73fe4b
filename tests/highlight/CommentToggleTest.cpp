// Toggling comments by the dialect's rules: which lines are commented or uncommented, what is removed with
// the comment character, and where a place in the lines goes.
#include "highlight/CommentToggle.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using TLines = std::vector<std::string_view>;

std::vector<std::string> Applied(const TLines& lines, const std::vector<TLineEdit>& edits) {
  std::vector<std::string> result(lines.begin(), lines.end());
  for (const TLineEdit& edit : edits)
    result[edit.Line].replace(edit.Column, edit.Removed, edit.Inserted);
  return result;
}

struct TToggleCase {
  TIniDialect Dialect;
  TLines Lines;
  std::vector<std::string> Expected;
};

TEST(CommentToggle, CommentsOrUncommentsEveryLineByTheDialectsRules) {
  using enum TIniDialect;
  const TToggleCase cases[] = {
      {Systemd, {"#Storage=auto"}, {"Storage=auto"}},
      {Systemd, {"Storage=auto"}, {"#Storage=auto"}},
      {Ini, {"key=1"}, {";key=1"}},
      {PhpIni, {"memory_limit = 128M"}, {";memory_limit = 128M"}},
      {Config, {"port = 80"}, {"#port = 80"}},
      // One blank goes with the comment character where the rest is a key's line or a header, and only then.
      {Ini, {"; key=1"}, {"key=1"}},
      {Ini, {";  key=1"}, {"  key=1"}},
      {Ini, {"; just words"}, {" just words"}},
      {PythonConfig, {"# key: value"}, {"key: value"}},
      {Systemd, {"# [Unit]"}, {"[Unit]"}},
      {Systemd, {"# [see below"}, {" [see below"}},
      // Leading blanks stay where they are, before the comment character.
      {Config, {"  # indented = 1"}, {"  indented = 1"}},
      {Config, {"\tindented = 1"}, {"\t#indented = 1"}},
      // Every character the dialect reads as a comment counts; one that it does not is text to comment.
      {Ini, {"#x=1"}, {"x=1"}},
      {Systemd, {";x=1"}, {"x=1"}},
      {PhpIni, {"#x=1"}, {";#x=1"}},
      // One line that is not a comment comments them all, each one more time; blank lines are left alone.
      {Systemd, {"#A=1", "", "B=2"}, {"##A=1", "", "#B=2"}},
      {Systemd, {"#A=1", "  ", ";B=2"}, {"A=1", "  ", "B=2"}},
      {DesktopEntry, {"[Desktop Entry]", "Name=App"}, {"#[Desktop Entry]", "#Name=App"}},
      {DesktopEntry, {"#[Desktop Entry]", "#Name=App"}, {"[Desktop Entry]", "Name=App"}},
      {Ini, {"", " \t"}, {"", " \t"}},
      {Ini, {";"}, {""}},
  };
  for (const TToggleCase& test : cases) {
    const std::vector<TLineEdit> edits = ToggleCommentEdits(DialectRules(test.Dialect), test.Lines);
    EXPECT_EQ(Applied(test.Lines, edits), test.Expected)
        << DialectRules(test.Dialect).Name << ": " << test.Lines.front();
  }
}

struct TColumnCase {
  std::string_view Line;
  std::size_t Column;
  std::size_t Expected;
};

TEST(CommentToggle, APlaceStaysOnTheSameText) {
  const TColumnCase cases[] = {
      {"  A=1", 0, 0}, {"  A=1", 2, 3}, {"  A=1", 5, 6}, // the prefix goes in at column 2
      {"# A=1", 0, 0}, {"# A=1", 1, 0}, {"# A=1", 2, 0}, {"# A=1", 3, 1}, {"# A=1", 5, 3},
  };
  for (const TColumnCase& test : cases) {
    const TLines lines{test.Line};
    const std::vector<TLineEdit> edits = ToggleCommentEdits(DialectRules(TIniDialect::Systemd), lines);
    EXPECT_EQ(ColumnAfterEdits(edits, 0, test.Column), test.Expected) << test.Line << " at " << test.Column;
  }
  // A line no edit touches, between two that are, keeps its columns.
  const TLines lines{"A=1", "  ", "B=2"};
  const std::vector<TLineEdit> edits = ToggleCommentEdits(DialectRules(TIniDialect::Systemd), lines);
  EXPECT_EQ(ColumnAfterEdits(edits, 1, 1), 1u);
  EXPECT_EQ(ColumnAfterEdits(edits, 2, 1), 2u);
}

} // namespace
