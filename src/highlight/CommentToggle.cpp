// The comment character is found after a line's leading blanks, where every dialect's reader looks for it,
// and the prefix goes to the same place without a blank, so that a line commented and uncommented again is
// the line it was, and "#Storage=auto" in a shipped systemd file comes back as "Storage=auto".
#include "highlight/CommentToggle.h"

#include <algorithm>

namespace {

constexpr std::string_view kBlanks = " \t";

std::size_t FirstNonBlank(std::string_view line) {
  return std::min(line.find_first_not_of(kBlanks), line.size());
}

bool IsBlank(std::string_view line) {
  return FirstNonBlank(line) == line.size();
}

bool StartsComment(const TDialectRules& rules, char character) {
  return rules.CommentStarts.find(character) != std::string_view::npos;
}

bool IsComment(const TDialectRules& rules, std::string_view line) {
  const std::size_t first = FirstNonBlank(line);
  return first < line.size() && StartsComment(rules, line[first]);
}

// "key=value", a name without blanks before the dialect's delimiter, or "[section]": what a setting switched
// off reads like, as opposed to a comment in words.
bool ReadsAsSetting(const TDialectRules& rules, std::string_view text) {
  if (text.empty() || kBlanks.find(text.front()) != std::string_view::npos ||
      StartsComment(rules, text.front()))
    return false;
  if (text.front() == '[')
    return text.find(']') != std::string_view::npos;
  const std::size_t delimiter = text.find_first_of(rules.Delimiters);
  if (delimiter == std::string_view::npos)
    return false;
  std::string_view key = text.substr(0, delimiter);
  key = key.substr(0, key.find_last_not_of(kBlanks) + 1);
  return !key.empty() && key.find_first_of(kBlanks) == std::string_view::npos;
}

} // namespace

std::vector<TLineEdit> ToggleCommentEdits(const TDialectRules& rules,
                                          std::span<const std::string_view> lines) {
  const bool uncomment =
      std::any_of(lines.begin(), lines.end(), [](std::string_view line) { return !IsBlank(line); }) &&
      std::all_of(lines.begin(), lines.end(),
                  [&](std::string_view line) { return IsBlank(line) || IsComment(rules, line); });
  std::vector<TLineEdit> edits;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string_view line = lines[index];
    if (IsBlank(line))
      continue;
    const std::size_t first = FirstNonBlank(line);
    if (!uncomment) {
      edits.push_back({index, first, 0, rules.CommentPrefix});
      continue;
    }
    const std::string_view rest = line.substr(first + 1);
    const bool blankGoes = !rest.empty() && kBlanks.find(rest.front()) != std::string_view::npos &&
                           ReadsAsSetting(rules, rest.substr(1));
    edits.push_back({index, first, blankGoes ? std::size_t{2} : std::size_t{1}, {}});
  }
  return edits;
}

std::size_t ColumnAfterEdits(std::span<const TLineEdit> edits, std::size_t line, std::size_t column) {
  const auto edit =
      std::lower_bound(edits.begin(), edits.end(), line,
                       [](const TLineEdit& each, std::size_t value) { return each.Line < value; });
  if (edit == edits.end() || edit->Line != line || column < edit->Column)
    return column;
  if (column < edit->Column + edit->Removed)
    return edit->Column;
  return column - edit->Removed + edit->Inserted.size();
}
