/*
 * Finds where the key name under the caret lies on a line, and builds the list of names to offer
 * there. KeyPlaceAt works on the line's bytes alone and takes only the comment characters and
 * delimiters from the dialect's rules. SpecifiedKeys supplies a fixed list for one group of one
 * dialect. OfferedKeys puts the section's used keys first and then adds the specified ones,
 * comparing names with ASCII case folded where the dialect folds key case.
 */
#include "highlight/KeyCompletion.h"

#include <algorithm>
#include <array>

namespace {

// Only space and tab count as blanks here, unlike the scanner, which takes every control
// character.
constexpr std::string_view kBlanks = " \t";

// The keys of the Desktop Entry group, as the format defines them.
constexpr std::array<std::string_view, 24> kDesktopEntryKeys = {"Name",
                                                                "GenericName",
                                                                "Comment",
                                                                "Exec",
                                                                "Icon",
                                                                "Type",
                                                                "Categories",
                                                                "MimeType",
                                                                "Terminal",
                                                                "NoDisplay",
                                                                "Hidden",
                                                                "OnlyShowIn",
                                                                "NotShowIn",
                                                                "StartupNotify",
                                                                "StartupWMClass",
                                                                "TryExec",
                                                                "Path",
                                                                "Keywords",
                                                                "Actions",
                                                                "URL",
                                                                "Version",
                                                                "DBusActivatable",
                                                                "PrefersNonDefaultGPU",
                                                                "SingleMainWindow"};

} // namespace

std::optional<TKeyPlace> KeyPlaceAt(const TDialectRules& rules, std::string_view line, std::size_t column) {
  if (column > line.size())
    return std::nullopt;
  // On an empty or all-blank line, start is the line's length, so only a caret at the very end
  // gets a place, and that place is empty: "  " with column 2 gives {2, 2, false}.
  const std::size_t start = std::min(line.find_first_not_of(kBlanks), line.size());
  if (column < start)
    return std::nullopt;
  // A line opening with '[' is a header and one opening with a comment character is a comment;
  // neither holds a key.
  if (start < line.size() &&
      (line[start] == '[' || rules.CommentStarts.find(line[start]) != std::string_view::npos))
    return std::nullopt;
  // The first delimiter after the name's start counts. For "  Name = x" with column 4: start is 2,
  // the delimiter is at 7, end steps back over the blank to 6, and the result is {2, 6, true};
  // column 7 is past end and gives none.
  const std::size_t delimiter = std::min(line.find_first_of(rules.Delimiters, start), line.size());
  std::size_t end = delimiter;
  while (end > start && kBlanks.find(line[end - 1]) != std::string_view::npos)
    --end;
  // The caret in the blanks before the delimiter, or past it, is no longer in the name.
  if (column > end)
    return std::nullopt;
  return TKeyPlace{start, end, delimiter < line.size()};
}

std::span<const std::string_view> SpecifiedKeys(TIniDialect dialect, std::string_view section) {
  // The section name compares exactly, case included; every other section and dialect gets an
  // empty span.
  if (dialect == TIniDialect::DesktopEntry && section == "Desktop Entry")
    return kDesktopEntryKeys;
  return {};
}

std::vector<std::string> OfferedKeys(const TDialectRules& rules, const std::vector<TKeyUse>& used,
                                     std::span<const std::string_view> specified) {
  std::vector<std::string> offered;
  offered.reserve(used.size() + specified.size());
  for (const TKeyUse& key : used)
    offered.push_back(key.Name);
  // Each specified key is checked only against the used names, not against the specified keys
  // already added, so a name listed twice in specified would be offered twice. Example: with
  // folded case, used {"name"} and specified {"Name", "Exec"} give {"name", "Exec"}.
  const std::size_t usedCount = offered.size();
  for (const std::string_view key : specified) {
    const auto same = [&](const std::string& name) {
      return rules.FoldKeyCase ? SameIniName(name, key) : name == key;
    };
    if (std::none_of(offered.begin(), offered.begin() + static_cast<std::ptrdiff_t>(usedCount), same))
      offered.emplace_back(key);
  }
  return offered;
}
