// The dialects the user chose for files, most recent first and bounded as the Reopen list is, and how each
// choice is kept in the settings store.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class TDialectChoices {
public:
  static constexpr std::size_t kMaxCount = 32;

  struct TChoice {
    std::string Path;
    // The dialect's name as the table spells it ("systemd", "desktopentry").
    std::string Dialect;
    friend bool operator==(const TChoice&, const TChoice&) = default;
  };

  TDialectChoices() = default;
  // The list as stored, each value "NAME PATH" with PATH written by FileNameToStored; values that are no such
  // choice and repeats of a path are left out, the rest kept in order up to kMaxCount.
  explicit TDialectChoices(const std::vector<std::string>& stored);

  // As the store keeps them, most recent first.
  std::vector<std::string> Stored() const;
  const std::vector<TChoice>& Choices() const { return FChoices; }
  std::optional<std::string> Find(const std::string& path) const;
  // The choice for `path` moves to the front with its new dialect, or enters there pushing the oldest out.
  void Set(const std::string& path, const std::string& dialect);

private:
  std::vector<TChoice> FChoices;
};
