// Files as a file system with a coarse clock (FAT's two seconds) shows them: for the tests of what is noticed
// when a change keeps a file's size and modification time.
#pragma once

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Gives the file a modification time of whole seconds, as such a file system keeps it.
inline void SetCoarseTime(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  const timespec times[2] = {{info.st_mtim.tv_sec, 0}, {info.st_mtim.tv_sec, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Writes `bytes` over the file's content in place, as another program does, within the same tick of that
// clock: the file keeps its modification time.
inline void RewriteWithinTheSameTick(const std::string& path, const std::string& bytes) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(fd, times);
    ::close(fd);
  }
}
