// What tells one version of a file from another without reading it: the file it is, its size and the moment
// it was last written, to the nanosecond.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::uint64_t Size = 0;
  std::int64_t ModifiedSeconds = 0;
  std::int64_t ModifiedNanoseconds = 0;

  bool operator==(const TFileIdentity&) const = default;
};

// The identity of the file `path` names, links followed; nothing when no file is there.
std::optional<TFileIdentity> FileIdentityOf(const std::string& path);
