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
  // Whether the file system keeps the time only to a hundredth of a second or coarser (FAT's two seconds,
  // exFAT's hundredths): a change of the same size made within that step keeps the identity, and only the
  // content tells it.
  bool CoarseTime() const { return ModifiedNanoseconds % 10'000'000 == 0; }
};

// The identity of the file `path` names, links followed; nothing when no file is there.
std::optional<TFileIdentity> FileIdentityOf(const std::string& path);
