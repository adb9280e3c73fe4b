/*
 * Fills a TFileIdentity from one stat call, which follows links, so a link reports the file it
 * names.
 */
#include "platform/core/FileIdentity.h"

#include <sys/stat.h>

std::optional<TFileIdentity> FileIdentityOf(const std::string& path) {
  struct stat info {};
  // Any failure, not only a missing file, gives nothing.
  if (::stat(path.c_str(), &info) != 0)
    return std::nullopt;
  return TFileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                       static_cast<std::uint64_t>(info.st_size),
                       static_cast<std::int64_t>(info.st_mtim.tv_sec),
                       static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}
