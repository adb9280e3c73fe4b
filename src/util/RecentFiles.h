// The documents the user opened or saved lately, for File > Reopen, and how their names are kept in the
// settings store.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TRecentFiles {
public:
  static constexpr size_t kMaxCount = 8;

  TRecentFiles() = default;
  // The list as stored: empty names and repeats are dropped, the rest kept in order up to kMaxCount.
  explicit TRecentFiles(const std::vector<std::string>& files);

  // Most recent first.
  const std::vector<std::string>& Files() const { return FFiles; }
  // `path` moves to the front, or enters there pushing the oldest out.
  void Add(const std::string& path);
  void Clear() { FFiles.clear(); }

private:
  std::vector<std::string> FFiles;
};

// How an entry shows: the file's name, and the folder that holds it (for its tooltip).
struct TRecentFileLabel {
  std::string Name;
  std::string Folder;
};
TRecentFileLabel RecentFileLabel(const std::string& path);

// A file name is bytes, but the store keeps text: every byte other than an ASCII letter, digit, "/", "-",
// ".", "_" or "~" is written as "%XX", so that a name which is not UTF-8, or holds a comma, a quote or a line
// break, comes back byte for byte.
std::string FileNameToStored(std::string_view path);
// Nothing for text that is no such encoding (a stray "%" or a bad digit): it names no file of the list's.
std::optional<std::string> StoredToFileName(std::string_view stored);
