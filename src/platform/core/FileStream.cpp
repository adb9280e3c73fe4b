#include "platform/core/FileStream.h"

#include "platform/core/ExecutablePath.h"
#include "platform/core/SysError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

int (*InPlaceWriteFault)() = nullptr;

namespace {

constexpr int kMaxLinkDepth = 40;
constexpr int kUniqueNameAttempts = 100;
constexpr const char* kNotRegularFile = "Not a regular file";

[[noreturn]] void RaiseOpenError(const std::string& path, const std::string& reason) {
  throw EFOpenError("Cannot open file \"" + path + "\". " + reason);
}

[[noreturn]] void RaiseCreateError(const std::string& path, const std::string& reason) {
  throw EFCreateError("Cannot create file \"" + path + "\". " + reason);
}

[[noreturn]] void RaiseCreateError(const std::string& path, int errorNumber) {
  RaiseCreateError(path, SysErrorMessage(errorNumber));
}

[[noreturn]] void RaiseWriteError() {
  throw EWriteError("Stream write error");
}

class TFileDescriptor {
public:
  explicit TFileDescriptor(int fd = -1) : FFd(fd) {}
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  ~TFileDescriptor() { Close(); }

  int Get() const { return FFd; }
  bool Valid() const { return FFd >= 0; }
  void Reset(int fd) {
    Close();
    FFd = fd;
  }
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

std::string NameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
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

// Tries `create` on `prefix` followed by six random letters until a name is free; gives the name used last.
// `create` returns 0, or the error number, EEXIST asking for another name.
template <typename TCreate> int CreateUnique(const std::string& prefix, std::string& name, TCreate create) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::minstd_rand random(std::random_device{}());
  int error = EEXIST;
  for (int attempt = 0; attempt < kUniqueNameAttempts && error == EEXIST; ++attempt) {
    name = prefix;
    for (int i = 0; i < 6; ++i)
      name += kLetters[random() % (sizeof kLetters - 1)];
    error = create(name);
  }
  return error;
}

// Raised inside a save the user cancelled, and caught where the save began.
struct TSaveCancelled {};

// Bytes held whole, handed over in pieces of a few megabytes so that progress can be told between them.
class TWholeBytes : public TByteSource {
public:
  explicit TWholeBytes(std::string_view bytes) : FBytes(bytes) {}
  std::string_view Next() override {
    constexpr size_t kPiece = size_t(4) << 20;
    const std::string_view piece = FBytes.substr(FDone, kPiece);
    FDone += piece.size();
    return piece;
  }
  std::uint64_t Done() const override { return FDone; }
  std::uint64_t Total() const override { return FBytes.size(); }

private:
  std::string_view FBytes;
  size_t FDone = 0;
};

// Writes each piece of `source`, reported to `progress` (which may cancel the save), and has the system start
// putting each on disk while the next is made and written, so that the flush at the end has little left to
// wait for. Gives the number of bytes written, or none on failure with errno set.
std::optional<off_t> WriteAllAt(int fd, TByteSource& source, bool inPlace, TProgress* progress = nullptr) {
  off_t offset = 0;
  for (std::string_view piece = source.Next(); !piece.empty(); piece = source.Next()) {
    const off_t pieceStart = offset;
    while (!piece.empty()) {
      if (inPlace && InPlaceWriteFault != nullptr) {
        if (const int fault = InPlaceWriteFault(); fault != 0) {
          errno = fault;
          return std::nullopt;
        }
      }
      const ssize_t written = ::pwrite(fd, piece.data(), piece.size(), offset);
      if (written < 0 && errno == EINTR)
        continue;
      if (written <= 0)
        return std::nullopt;
      piece.remove_prefix(static_cast<size_t>(written));
      offset += written;
    }
    ::sync_file_range(fd, pieceStart, offset - pieceStart, SYNC_FILE_RANGE_WRITE);
    if (!GoOn(progress, source.Done(), source.Total()))
      throw TSaveCancelled();
  }
  return offset;
}

bool WriteAllAt(int fd, std::string_view bytes, bool inPlace) {
  TWholeBytes source(bytes);
  return WriteAllAt(fd, source, inPlace).has_value();
}

// Reads an open regular file from its start to its end, whatever size it reported.
std::string ReadToEnd(int fd, off_t sizeHint) {
  // One byte more than the size seen, so that the end is found by the read after the last, not by a guess.
  std::string bytes(static_cast<size_t>(sizeHint) + 1, '\0');
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size())
      bytes.resize(bytes.size() * 2);
    const ssize_t count = ::pread(fd, bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(filled));
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      throw EReadError("Stream read error");
    if (count == 0)
      break;
    filled += static_cast<size_t>(count);
  }
  bytes.resize(filled);
  return bytes;
}

// A new name only makes it onto the disk once its folder is flushed too.
void SyncFolder(const std::string& folder) {
  TFileDescriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.Valid())
    ::fsync(handle.Get());
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty())
    return false;
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0)
    return S_ISDIR(info.st_mode);
  if (folder != FolderOf(folder) && !MakeFolders(FolderOf(folder)))
    return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// The previous content of a file about to be written in place, safe on disk until the save is over.
class TBackup {
public:
  TBackup(const std::string& documentName, std::string_view content) {
    const std::string folder = BackupFolder();
    if (!MakeFolders(folder))
      RaiseCreateError(folder, errno == 0 ? ENOTDIR : errno);
    TFileDescriptor file;
    const int error = CreateUnique(folder + "/" + documentName + ".", FPath, [&](const std::string& name) {
      file.Reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      return file.Valid() ? 0 : errno;
    });
    if (error != 0)
      RaiseCreateError(FPath, error);
    if (!WriteAllAt(file.Get(), content, false) || ::fsync(file.Get()) != 0 || file.Close() != 0) {
      const int writeError = errno;
      Remove();
      RaiseCreateError(FPath, writeError);
    }
    SyncFolder(folder);
  }
  TBackup(const TBackup&) = delete;
  TBackup& operator=(const TBackup&) = delete;
  ~TBackup() { Remove(); }

  // Leaves the backup on disk, the only whole copy of the previous content; gives its path.
  std::string Keep() { return std::exchange(FPath, std::string()); }

private:
  void Remove() {
    if (!FPath.empty())
      ::unlink(FPath.c_str());
    FPath.clear();
  }

  std::string FPath;
};

bool Replace(int fd, TByteSource& source, bool inPlace, TProgress* progress = nullptr) {
  const std::optional<off_t> size = WriteAllAt(fd, source, inPlace, progress);
  return size && ::ftruncate(fd, *size) == 0 && ::fsync(fd) == 0;
}

// Writes into the file itself, keeping its inode, its links and its owner; the only way to save a file in a
// folder the user may not write to, or someone else's file the user may write to.
// A cancelled write puts the previous content back, as a failed one does.
void WriteInPlace(const std::string& target, const std::string& shownPath, TByteSource& bytes,
                  TProgress* progress) {
  TFileDescriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
  if (!file.Valid())
    RaiseCreateError(shownPath, errno);
  std::string previous;
  try {
    previous = ReadToEnd(file.Get(), 0);
  } catch (const EReadError&) {
    RaiseCreateError(shownPath, errno);
  }
  TBackup backup(NameOf(target), previous);
  bool cancelled = false;
  try {
    if (Replace(file.Get(), bytes, true, progress))
      return;
  } catch (const TSaveCancelled&) {
    cancelled = true;
  }
  TWholeBytes previousBytes(previous);
  if (!Replace(file.Get(), previousBytes, true)) {
    const std::string kept = backup.Keep();
    throw EWriteError("Stream write error. The previous content of the file is kept in \"" + kept + "\"");
  }
  if (cancelled)
    throw TSaveCancelled();
  RaiseWriteError();
}

// The new content on its way to the target: an unnamed file in the target's folder (O_TMPFILE), named only
// once it is complete and flushed, so that a killed save leaves nothing behind; a named one where the file
// system has no unnamed files, removed on every failure.
class TTemporaryFile {
public:
  TTemporaryFile(const std::string& folder, const std::string& targetName)
      : FPrefix(folder + "/.~" + targetName + ".") {
    // The unnamed file is named through /proc, which a stripped-down system may lack.
    if (::access("/proc/self/fd", X_OK) == 0)
      FFile.Reset(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    else
      errno = EOPNOTSUPP;
    if (FFile.Valid() || (errno != EOPNOTSUPP && errno != EISDIR)) {
      FError = FFile.Valid() ? 0 : errno;
      return;
    }
    FError = CreateUnique(FPrefix, FPath, [&](const std::string& name) {
      FFile.Reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      return FFile.Valid() ? 0 : errno;
    });
    if (FError != 0)
      FPath.clear();
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;
  ~TTemporaryFile() { Discard(); }

  // 0, or why the file could not be made.
  int Error() const { return FError; }
  int Get() const { return FFile.Get(); }

  void Discard() {
    FFile.Close();
    if (!FPath.empty())
      ::unlink(FPath.c_str());
    FPath.clear();
  }

  // Flushes the file and gives it a name of its own; false with errno set on failure.
  bool Complete() {
    if (::fsync(FFile.Get()) != 0)
      return false;
    if (FPath.empty()) {
      const std::string self = "/proc/self/fd/" + std::to_string(FFile.Get());
      const int error = CreateUnique(FPrefix, FPath, [&](const std::string& name) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
      });
      if (error != 0) {
        FPath.clear();
        errno = error;
        return false;
      }
    }
    return FFile.Close() == 0;
  }

  // Renames the completed file over `target`; false with errno set on failure.
  bool Replace(const std::string& target) {
    if (::rename(FPath.c_str(), target.c_str()) != 0)
      return false;
    FPath.clear();
    return true;
  }

private:
  TFileDescriptor FFile;
  std::string FPrefix;
  std::string FPath;
  int FError = 0;
};

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

bool IsExistingFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

// Opens a document file for reading; gives the size it has now.
off_t OpenForReading(const std::string& path, TFileDescriptor& file) {
  // Checked before opening too: opening a device can have effects of its own, and a FIFO could block.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    RaiseOpenError(path, SysErrorMessage(errno));
  if (!S_ISREG(info.st_mode))
    RaiseOpenError(path, S_ISDIR(info.st_mode) ? SysErrorMessage(EISDIR) : kNotRegularFile);
  // O_NONBLOCK keeps a FIFO put in the file's place meanwhile from blocking the window.
  file.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.Valid())
    RaiseOpenError(path, SysErrorMessage(errno));
  if (::fstat(file.Get(), &info) != 0)
    RaiseOpenError(path, SysErrorMessage(errno));
  if (!S_ISREG(info.st_mode))
    RaiseOpenError(path, kNotRegularFile);
  return info.st_size;
}

} // namespace

std::string ReadFileBytes(const std::string& path) {
  TFileDescriptor file;
  const off_t size = OpenForReading(path, file);
  return ReadToEnd(file.Get(), size);
}

bool ReadFilePieces(const std::string& path, size_t pieceSize, const TFilePiece& piece) {
  TFileDescriptor file;
  const std::uint64_t size = static_cast<std::uint64_t>(OpenForReading(path, file));
  std::string buffer(std::max<size_t>(1, pieceSize), '\0');
  for (;;) {
    const ssize_t count = ::read(file.Get(), buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      throw EReadError("Stream read error");
    if (count == 0)
      return true;
    if (!piece(std::string_view(buffer.data(), static_cast<size_t>(count)), size))
      return false;
  }
}

namespace {

void Save(const std::string& path, TByteSource& bytes, TProgress* progress) {
  const std::string target = ResolveLinks(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode))
    RaiseCreateError(path, EISDIR);
  if (exists && !S_ISREG(existing.st_mode))
    RaiseCreateError(path, kNotRegularFile);
  if (exists && ::access(target.c_str(), W_OK) != 0)
    RaiseCreateError(path, errno);
  // Replacing the file would part it from its other names.
  if (exists && existing.st_nlink > 1)
    return WriteInPlace(target, path, bytes, progress);

  const std::string folder = FolderOf(target);
  TTemporaryFile temporary(folder, NameOf(target));
  if (const int error = temporary.Error(); error != 0) {
    if (exists && (error == EACCES || error == EPERM))
      return WriteInPlace(target, path, bytes, progress);
    RaiseCreateError(path, error);
  }
  if (exists && ::fchown(temporary.Get(), existing.st_uid, existing.st_gid) != 0) {
    // Someone else's file that we may write to: replacing it would make it ours, so write into it instead.
    temporary.Discard();
    return WriteInPlace(target, path, bytes, progress);
  }
  const mode_t mode = exists ? existing.st_mode & 07777 : NewFileMode();
  if (::fchmod(temporary.Get(), mode) != 0 || !WriteAllAt(temporary.Get(), bytes, false, progress))
    RaiseWriteError();
  if (!temporary.Complete())
    RaiseWriteError();
  if (!temporary.Replace(target))
    RaiseCreateError(path, errno);
  SyncFolder(folder);
}

} // namespace

bool SaveFileAtomically(const std::string& path, TByteSource& source, TProgress* progress) {
  try {
    Save(path, source, progress);
  } catch (const TSaveCancelled&) {
    return false;
  }
  return true;
}

bool SaveFileAtomically(const std::string& path, std::string_view bytes, TProgress* progress) {
  TWholeBytes source(bytes);
  return SaveFileAtomically(path, source, progress);
}

std::string BackupFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string folder;
  if (cache != nullptr && cache[0] == '/') {
    folder = cache;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : "") + "/.cache";
  }
  const std::string program = NameOf(ExecutablePath());
  return folder + "/" + (program.empty() ? std::string("korvex") : program);
}
