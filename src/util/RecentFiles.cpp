/*
 * Holds the Reopen list, with the most recent first and capped at kMaxCount, and the percent-style
 * encoding that carries file names through the text-only settings store.
 * StoredToFileName(FileNameToStored(x)) gives back x for any byte string.
 */
#include "util/RecentFiles.h"

#include <algorithm>

namespace {

bool KeptAsItIs(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
         byte == '/' || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

std::optional<int> HexDigit(char digit) {
  if (digit >= '0' && digit <= '9')
    return digit - '0';
  if (digit >= 'A' && digit <= 'F')
    return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f')
    return digit - 'a' + 10;
  return std::nullopt;
}

} // namespace

TRecentFiles::TRecentFiles(const std::vector<std::string>& files) {
  for (const std::string& path : files) {
    if (FFiles.size() == kMaxCount)
      break;
    // A repeat is dropped after its first appearance, which is the most recent one.
    if (!path.empty() && std::find(FFiles.begin(), FFiles.end(), path) == FFiles.end())
      FFiles.push_back(path);
  }
}

void TRecentFiles::Add(const std::string& path) {
  if (path.empty())
    return;
  const auto found = std::find(FFiles.begin(), FFiles.end(), path);
  if (found != FFiles.end())
    FFiles.erase(found);
  else if (FFiles.size() == kMaxCount)
    FFiles.pop_back();
  FFiles.insert(FFiles.begin(), path);
}

TRecentFileLabel RecentFileLabel(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return {path, ""};
  // "/a/b.txt" gives name "b.txt" and folder "/a"; "/b.txt" gives folder "/"; "b.txt" gives an
  // empty folder.
  return {path.substr(slash + 1), slash == 0 ? "/" : path.substr(0, slash)};
}

std::string FileNameToStored(std::string_view path) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string stored;
  stored.reserve(path.size());
  for (const char character : path) {
    const auto byte = static_cast<unsigned char>(character);
    if (KeptAsItIs(byte)) {
      stored += character;
    } else {
      stored += '%';
      // The high nibble is written first, then the low one, in upper case, so a space byte (0x20)
      // becomes "%20".
      stored += kDigits[byte >> 4];
      stored += kDigits[byte & 0xF];
    }
  }
  return stored;
}

std::optional<std::string> StoredToFileName(std::string_view stored) {
  std::string path;
  path.reserve(stored.size());
  for (size_t index = 0; index < stored.size(); ++index) {
    if (stored[index] != '%') {
      path += stored[index];
      continue;
    }
    // Fewer than two characters after "%" means the escape is cut off, as in a name ending in
    // "%4".
    if (stored.size() - index < 3)
      return std::nullopt;
    const std::optional<int> high = HexDigit(stored[index + 1]);
    const std::optional<int> low = HexDigit(stored[index + 2]);
    if (!high || !low)
      return std::nullopt;
    // Lower-case hex digits are accepted as well, although FileNameToStored writes only upper
    // case.
    path += static_cast<char>(*high << 4 | *low);
    index += 2;
  }
  return path;
}
