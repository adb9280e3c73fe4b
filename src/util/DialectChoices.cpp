/*
 * Keeps the dialect chosen for each file in a list with the most recent first, capped at
 * kMaxCount. The list is read from and written to "NAME PATH" strings whose path part uses the
 * RecentFiles name encoding.
 */
#include "util/DialectChoices.h"

#include "util/RecentFiles.h"

#include <algorithm>

TDialectChoices::TDialectChoices(const std::vector<std::string>& stored) {
  for (const std::string& value : stored) {
    // The cap counts only accepted choices, so values that are skipped take up no room.
    if (FChoices.size() == kMaxCount)
      break;
    const std::size_t space = value.find(' ');
    // The name must be non-empty and end at the first space, and the path is everything after it,
    // spaces included.
    if (space == 0 || space == std::string::npos)
      continue;
    std::optional<std::string> path = StoredToFileName(std::string_view(value).substr(space + 1));
    // Find keeps only the first stored value for a path, which is the most recent one.
    if (!path || path->empty() || Find(*path))
      continue;
    FChoices.push_back({std::move(*path), value.substr(0, space)});
  }
}

std::vector<std::string> TDialectChoices::Stored() const {
  std::vector<std::string> stored;
  for (const TChoice& choice : FChoices)
    stored.push_back(choice.Dialect + ' ' + FileNameToStored(choice.Path));
  return stored;
}

std::optional<std::string> TDialectChoices::Find(const std::string& path) const {
  const auto found = std::find_if(FChoices.begin(), FChoices.end(),
                                  [&](const TChoice& choice) { return choice.Path == path; });
  return found == FChoices.end() ? std::nullopt : std::optional(found->Dialect);
}

void TDialectChoices::Set(const std::string& path, const std::string& dialect) {
  // A dialect containing a space would not read back intact, because the first space ends the name
  // when the list is parsed again.
  if (path.empty() || dialect.empty() || dialect.find(' ') != std::string::npos)
    return;
  const auto found = std::find_if(FChoices.begin(), FChoices.end(),
                                  [&](const TChoice& choice) { return choice.Path == path; });
  if (found != FChoices.end())
    FChoices.erase(found);
  else if (FChoices.size() == kMaxCount)
    FChoices.pop_back();
  FChoices.insert(FChoices.begin(), {path, dialect});
}
