#include "platform/core/FileStream.h"

#include "platform/core/SysError.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxLinkDepth = 40;

[[noreturn]] void RaiseOpenError(const std::string& path, int errorNumber) {
  throw EFOpenError("Cannot open file \"" + path + "\". " + SysErrorMessage(errorNumber));
}

[[noreturn]] void RaiseCreateError(const std::string& path, int errorNumber) {
  throw EFCreateError("Cannot create file \"" + path + "\". " + SysErrorMessage(errorNumber));
}

[[noreturn]] void RaiseWriteError() {
  throw EWriteError("Stream write error");
}

class TFileDescriptor {
public:
  explicit TFileDescriptor(int fd) : FFd(fd) {}
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  ~TFileDescriptor() { Close(); }

  int Get() const { return FFd; }
  bool Valid() const { return FFd >= 0; }
  int Close() {
    const int result = FFd >= 0 ? ::close(FFd) : 0;
    FFd = -1;
    return result;
  }

private:
  int FFd;
};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows a chain of symbolic links to the path they finally name, which need not exist yet.
std::string ResolveLinks(std::string path) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return path;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0)
      return path;
    const std::string linkTarget(target, static_cast<size_t>(length));
    path = linkTarget.starts_with('/') ? linkTarget : FolderOf(path) + "/" + linkTarget;
  }
  return path;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Writes in place when no temporary file can be made beside the target (a folder the user may not write to,
// holding a file they may): the only way such a file can be saved at all.
void OverwriteInPlace(const std::string& target, const std::string& shownPath, std::string_view bytes) {
  TFileDescriptor file(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (!file.Valid())
    RaiseCreateError(shownPath, errno);
  if (!WriteAll(file.Get(), bytes) || ::fdatasync(file.Get()) != 0 || file.Close() != 0)
    RaiseWriteError();
}

} // namespace

bool IsExistingFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ReadFileBytes(const std::string& path) {
  // O_NONBLOCK keeps a FIFO that slipped past the caller's check from blocking the window.
  TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.Valid())
    RaiseOpenError(path, errno);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0)
    RaiseOpenError(path, errno);
  if (!S_ISREG(info.st_mode))
    RaiseOpenError(path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);

  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t count = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      throw EReadError("Stream read error");
    if (count == 0)
      break; // the file shrank while it was read: keep what was there
    filled += static_cast<size_t>(count);
  }
  bytes.resize(filled);
  return bytes;
}

void SaveFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string target = ResolveLinks(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode))
    RaiseCreateError(path, EISDIR);
  if (exists && !S_ISREG(existing.st_mode))
    RaiseCreateError(path, EINVAL);
  if (exists && ::access(target.c_str(), W_OK) != 0)
    RaiseCreateError(path, errno);

  std::string temporary = FolderOf(target) + "/.~" + target.substr(target.rfind('/') + 1) + ".XXXXXX";
  TFileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!file.Valid()) {
    const int error = errno;
    if (exists && (error == EACCES || error == EPERM))
      return OverwriteInPlace(target, path, bytes);
    RaiseCreateError(path, error);
  }

  const mode_t mode = exists ? existing.st_mode & 07777 : [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  if (exists && ::fchown(file.Get(), existing.st_uid, existing.st_gid) != 0) {
    // Someone else's file that we may write to: replacing it would make it ours, so write into it instead.
    ::unlink(temporary.c_str());
    return OverwriteInPlace(target, path, bytes);
  }
  bool written =
      ::fchmod(file.Get(), mode) == 0 && WriteAll(file.Get(), bytes) && ::fdatasync(file.Get()) == 0;
  if (file.Close() != 0)
    written = false;
  if (!written) {
    ::unlink(temporary.c_str());
    RaiseWriteError();
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    RaiseCreateError(path, error);
  }
}
