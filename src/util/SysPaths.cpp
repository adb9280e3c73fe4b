// Program key and command-line path: text rules only, no window system.
#include "util/SysPaths.h"

#include "platform/core/ExecutablePath.h"

#include <filesystem>

std::string AppRegistryKey(const std::string& path) {
  std::string name = path.empty() ? ExecutablePath() : path;
  const std::size_t folderEnd = name.find_last_of("/\\:");
  if (folderEnd != std::string::npos)
    name.erase(0, folderEnd + 1);
  const std::size_t extension = name.rfind('.');
  if (extension != std::string::npos)
    name.erase(extension);
  return "Software\\Maltrice\\" + name;
}

std::string CommandLinePath(const std::vector<std::string>& arguments, const std::string& currentDir) {
  std::string joined;
  for (const std::string& argument : arguments) {
    if (&argument != &arguments.front())
      joined += ' ';
    joined += argument;
  }
  if (joined.empty())
    return joined;
  std::string full = (std::filesystem::path(currentDir) / joined).lexically_normal().string();
  // "dir/.." normalises to "dir/"; the full path of a folder is written without the closing separator.
  if (full.size() > 1 && full.back() == '/')
    full.pop_back();
  return full;
}
