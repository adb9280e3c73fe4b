#include "platform/core/FileStream.h"

#include "platform/core/ExecutablePath.h"
#include "platform/core/SysError.h"
#include "platform/core/UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

int (*InPlaceWriteFault)() = nullptr;

void RaiseOpenError(const std::string& path, const std::string& reason) {
  throw EFOpenError("Cannot open file \"" + path + "\". " + reason);
}
int (*LinkFault)() = nullptr;
int (*FolderSyncFault)() = nullptr;

namespace {

constexpr int kMaxLinkDepth = 40;
constexpr int kUniqueNameAttempts = 100;
constexpr size_t kUniqueEndingLength = 6;
constexpr size_t kPieceSize = size_t(4) << 20;
constexpr const char* kNotRegularFile = "Not a regular file";
constexpr const char* kPlantedLink = "It is a link that another user made in a shared folder";
constexpr const char* kForeignBackupFolder = "The folder for backups is not the user's own, closed to others";
// A document's temporary file, named once complete; and a file still being written where the file system has
// no unnamed files, so that a half-written file is never taken for a complete one.
constexpr std::string_view kTemporaryMark = ".~";
constexpr std::string_view kPartialMark = ".#";

[[noreturn]] void RaiseCreateError(const std::string& path, const std::string& reason) {
  throw EFCreateError("Cannot create file \"" + path + "\". " + reason);
}

[[noreturn]] void RaiseCreateError(const std::string& path, int errorNumber) {
  RaiseCreateError(path, SysErrorMessage(errorNumber));
}

// The design's texts, followed by the file's name as the other file errors give it.
[[noreturn]] void RaiseWriteError(const std::string& path, int errorNumber) {
  throw EWriteError("Stream write error \"" + path + "\". " + SysErrorMessage(errorNumber));
}

[[noreturn]] void RaiseWriteErrorKept(const std::string& path, const std::string& backup, int errorNumber) {
  throw EWriteError("Stream write error \"" + path + "\". " + SysErrorMessage(errorNumber) +
                    ". The previous content of the file is kept in \"" + backup + "\"");
}

[[noreturn]] void RaiseReadError(const std::string& path, int errorNumber) {
  throw EReadError("Stream read error \"" + path + "\". " + SysErrorMessage(errorNumber));
}

class TFileDescriptor {
public:
  explicit TFileDescriptor(int fd = -1) : FFd(fd) {}
  TFileDescriptor(TFileDescriptor&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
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

// `mark`, then as much of `name` as leaves room for a "." and a unique ending within the longest file name.
std::string UniquePrefix(std::string_view mark, std::string_view name) {
  const size_t room = NAME_MAX - mark.size() - 1 - kUniqueEndingLength;
  return std::string(mark).append(name.substr(0, room)).append(".");
}

// The system follows a link in a shared folder with the sticky bit (such as /tmp) only for the link's owner
// or the folder's; anyone else following it could be sent wherever the link's maker chose.
bool PlantedLink(const std::string& link, const struct stat& linkInfo) {
  struct stat folder {};
  if (::stat(FolderOf(link).c_str(), &folder) != 0)
    return true;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return shared && linkInfo.st_uid != ::geteuid() && linkInfo.st_uid != folder.st_uid;
}

// Follows a chain of symbolic links to the path they finally name, which need not exist yet. Raises
// EFCreateError (naming `shownPath`) for a link the system would not follow for this user.
std::string ResolveLinks(std::string path, const std::string& shownPath) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return path;
    if (PlantedLink(path, info))
      RaiseCreateError(shownPath, kPlantedLink);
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
    for (size_t i = 0; i < kUniqueEndingLength; ++i)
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
    const std::string_view piece = FBytes.substr(FDone, kPieceSize);
    FDone += piece.size();
    return piece;
  }
  std::uint64_t Done() const override { return FDone; }
  std::uint64_t Total() const override { return FBytes.size(); }

private:
  std::string_view FBytes;
  size_t FDone = 0;
};

// An open file's content from its start to its end, a few megabytes at a time, so that copying a big file
// never holds it whole. A failed read ends the pieces early: Error() tells it apart from the end.
class TFileBytes : public TByteSource {
public:
  explicit TFileBytes(int fd) : FFd(fd) {
    struct stat info {};
    FTotal = ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  }
  std::string_view Next() override {
    FBuffer.resize(kPieceSize);
    size_t filled = 0;
    while (filled < FBuffer.size()) {
      const ssize_t count =
          ::pread(FFd, FBuffer.data() + filled, FBuffer.size() - filled, static_cast<off_t>(FDone + filled));
      if (count < 0 && errno == EINTR)
        continue;
      if (count < 0)
        FError = errno;
      if (count <= 0)
        break;
      filled += static_cast<size_t>(count);
    }
    FDone += filled;
    return std::string_view(FBuffer.data(), filled);
  }
  std::uint64_t Done() const override { return FDone; }
  std::uint64_t Total() const override { return std::max(FTotal, FDone); }
  // 0, or why reading stopped before the end.
  int Error() const { return FError; }

private:
  int FFd;
  std::string FBuffer;
  std::uint64_t FDone = 0;
  std::uint64_t FTotal = 0;
  int FError = 0;
};

// One phase of a save shown as its stretch of the whole: `before` units are done ahead of it, `after` follow.
class TPhaseProgress : public TProgress {
public:
  TPhaseProgress(TProgress* whole, std::uint64_t before, std::uint64_t after)
      : FWhole(whole), FBefore(before), FAfter(after) {}
  bool Step(std::uint64_t done, std::uint64_t total) override {
    return GoOn(FWhole, FBefore + done, FBefore + total + FAfter);
  }

private:
  TProgress* FWhole;
  std::uint64_t FBefore;
  std::uint64_t FAfter;
};

// Writes each piece of `source`, reported to `progress` (which may cancel the save), and has the system start
// putting each on disk while the next is made and written, so that the flush at the end has little left to
// wait for. Gives the number of bytes written, or none on failure with errno set. `changed` is set once a
// byte of the file was written.
std::optional<off_t> WriteAllAt(int fd, TByteSource& source, bool inPlace, TProgress* progress = nullptr,
                                bool* changed = nullptr) {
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
      // A regular file that takes no byte of a write has no room left for it.
      if (written == 0)
        errno = ENOSPC;
      if (written <= 0)
        return std::nullopt;
      if (changed != nullptr)
        *changed = true;
      piece.remove_prefix(static_cast<size_t>(written));
      offset += written;
    }
    ::sync_file_range(fd, pieceStart, offset - pieceStart, SYNC_FILE_RANGE_WRITE);
    if (!GoOn(progress, source.Done(), source.Total()))
      throw TSaveCancelled();
  }
  return offset;
}

// Writes all of `source` over the open file from its start, cuts off what is left of a longer content and
// flushes it; false with errno set on failure.
bool Overwrite(int fd, TByteSource& source, bool inPlace, TProgress* progress = nullptr,
               bool* changed = nullptr) {
  const std::optional<off_t> size = WriteAllAt(fd, source, inPlace, progress, changed);
  if (!size)
    return false;
  if (changed != nullptr)
    *changed = true;
  return ::ftruncate(fd, *size) == 0 && ::fsync(fd) == 0;
}

// The same from a file: false with errno set also when reading `from` fails.
bool OverwriteFromFile(int fd, int from) {
  TFileBytes source(from);
  const bool written = Overwrite(fd, source, true);
  if (source.Error() != 0)
    errno = source.Error();
  return written && source.Error() == 0;
}

// Reads an open regular file from its start to its end, whatever size it reported.
std::string ReadToEnd(const std::string& path, int fd, off_t sizeHint) {
  // One byte more than the size seen, so that the end is found by the read after the last, not by a guess.
  std::string bytes(static_cast<size_t>(sizeHint) + 1, '\0');
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size())
      bytes.resize(bytes.size() * 2);
    const ssize_t count =
        ::pread(fd, bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(filled));
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      RaiseReadError(path, errno);
    if (count == 0)
      break;
    filled += static_cast<size_t>(count);
  }
  bytes.resize(filled);
  return bytes;
}

// A file system that cannot flush a folder says so with EINVAL; nothing more can be done there.
bool SyncFolder(int folder) {
  if (FolderSyncFault != nullptr) {
    if (const int fault = FolderSyncFault(); fault != 0) {
      errno = fault;
      return false;
    }
  }
  return ::fsync(folder) == 0 || errno == EINVAL;
}

// A new name only makes it onto the disk once its folder is flushed too; false with errno set when it could
// not be.
bool SyncFolder(const std::string& folder) {
  TFileDescriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return handle.Valid() && SyncFolder(handle.Get());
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

// The backup folder, made when missing and opened without following a link; only a folder of the user's own
// that nobody else may enter is used, since the backups hold the content of files others may not read.
TFileDescriptor OpenBackupFolder(const std::string& folder) {
  errno = 0;
  if (!MakeFolders(FolderOf(folder)) || (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST))
    RaiseCreateError(folder, errno == 0 ? ENOTDIR : errno);
  TFileDescriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!handle.Valid() && errno != ELOOP && errno != ENOTDIR)
    RaiseCreateError(folder, errno);
  if (!handle.Valid() || ::fstat(handle.Get(), &info) != 0 || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0)
    RaiseCreateError(folder, kForeignBackupFolder);
  return handle;
}

// Errors by which a file system says that it keeps no second name for a file (FAT, exFAT, some shares), or
// no way of renaming that refuses to replace.
bool Unsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL || error == EMLINK;
}

// A hard link, unless a test makes it fail.
int LinkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  if (LinkFault != nullptr) {
    if (const int fault = LinkFault(); fault != 0)
      return fault;
  }
  return ::linkat(fromFolder, from, toFolder, to, flags) == 0 ? 0 : errno;
}

// A file on its way to a name in an open folder: unnamed (O_TMPFILE) until it is complete and flushed, so
// that a killed writer leaves nothing behind; where the file system has no unnamed files, named with
// kPartialMark until then. It stays locked while this object holds it, so that a leftover is told from a file
// in use, and it is removed unless it was kept.
class TTemporaryFile {
public:
  // `name` is what the file's complete name starts with; `partialName` what it starts with until then.
  TTemporaryFile(int folder, const std::string& name, const std::string& partialName)
      : FFolder(folder), FPrefix(name) {
    // The unnamed file is named through /proc, which a stripped-down system may lack, and by a link, which a
    // test may have made fail.
    if (::access("/proc/self/fd", X_OK) == 0 && LinkFault == nullptr)
      FFile.Reset(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    else
      errno = EOPNOTSUPP;
    if (!FFile.Valid() && (errno == EOPNOTSUPP || errno == EISDIR)) {
      FError = CreateUnique(partialName, FName, [&](const std::string& candidate) {
        FFile.Reset(
            ::openat(folder, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!FFile.Valid())
          return errno;
        // Locked by someone else in the moment since it was made: another running copy took it for a
        // leftover and will delete it. A file system without locks is one where no leftover is ever taken.
        if (::flock(FFile.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
          FFile.Close();
          return EEXIST;
        }
        return 0;
      });
      if (FError != 0)
        FName.clear();
    } else {
      FError = FFile.Valid() ? 0 : errno;
      // Nobody else can reach an unnamed file, so its lock is only refused where the file system keeps none.
      if (FFile.Valid())
        ::flock(FFile.Get(), LOCK_EX | LOCK_NB);
    }
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;
  ~TTemporaryFile() { Discard(); }

  // 0, or why the file could not be made.
  int Error() const { return FError; }
  int Get() const { return FFile.Get(); }
  // The file's name in its folder: empty while it has none.
  const std::string& Name() const { return FName; }

  // Unnamed before it is unlocked, so that nobody takes it for a leftover meanwhile.
  void Discard() {
    if (!FName.empty())
      ::unlinkat(FFolder, FName.c_str(), 0);
    FName.clear();
    FFile.Close();
  }

  bool Flush() { return ::fsync(FFile.Get()) == 0; }

  // Gives the flushed file its complete name; false with errno set on failure. A file system without hard
  // links has the partial file renamed to it instead, where it can rename without replacing; where it cannot
  // even that, the file keeps its partial name, to be renamed over the target from there: a kill before that
  // leaves it to be deleted like a half-written one, while the document's journal still holds its text.
  bool Complete() {
    const std::string partial = FName;
    const std::string self = "/proc/self/fd/" + std::to_string(FFile.Get());
    int error = CreateUnique(FPrefix, FName, [&](const std::string& candidate) {
      return partial.empty() ? LinkAt(AT_FDCWD, self.c_str(), FFolder, candidate.c_str(), AT_SYMLINK_FOLLOW)
                             : LinkAt(FFolder, partial.c_str(), FFolder, candidate.c_str(), 0);
    });
    if (!partial.empty() && Unsupported(error)) {
      error = CreateUnique(FPrefix, FName, [&](const std::string& candidate) {
        return ::renameat2(FFolder, partial.c_str(), FFolder, candidate.c_str(), RENAME_NOREPLACE) == 0
                   ? 0
                   : errno;
      });
      if (Unsupported(error)) {
        FName = partial;
        return true;
      }
      if (error == 0)
        return true;
    }
    if (error != 0) {
      FName = partial;
      errno = error;
      return false;
    }
    if (!partial.empty())
      ::unlinkat(FFolder, partial.c_str(), 0);
    return true;
  }

  // Renames the completed file to `target` in its folder; false with errno set on failure.
  bool RenameTo(const std::string& target) {
    if (::renameat(FFolder, FName.c_str(), FFolder, target.c_str()) != 0)
      return false;
    FName.clear();
    return true;
  }

  // Leaves the completed file where it is; gives its name.
  std::string Keep() { return std::exchange(FName, std::string()); }

private:
  int FFolder;
  TFileDescriptor FFile;
  std::string FPrefix;
  std::string FName;
  int FError = 0;
};

// A path's backups are found by a digest of its full name (the name itself may be longer than a file name may
// be); the document's own name follows, for the person who looks into the folder.
std::string BackupPrefix(const std::string& canonicalPath) {
  std::uint64_t digest = 14695981039346656037ull; // FNV-1a
  for (const char c : canonicalPath)
    digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
  return UniquePrefix(std::string(hex) + "-", NameOf(canonicalPath));
}

std::string CanonicalPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr)
    return path;
  std::string canonical(resolved);
  std::free(resolved);
  return canonical;
}

// The previous content of a file about to be written in place, safe on disk until the save is over. Copying
// it is reported to `progress` and may be cancelled, which leaves no backup.
class TBackup {
public:
  TBackup(const std::string& target, const std::string& shownPath, int file, TProgress* progress)
      : FFolderPath(BackupFolder()), FFolder(OpenBackupFolder(FFolderPath)),
        FCopy(FFolder.Get(), BackupPrefix(CanonicalPath(target)), std::string(kPartialMark)) {
    if (FCopy.Error() != 0)
      RaiseCreateError(FFolderPath, FCopy.Error());
    TFileBytes previous(file);
    const bool copied = Overwrite(FCopy.Get(), previous, false, progress);
    const int writeError = errno;
    if (previous.Error() != 0)
      RaiseCreateError(shownPath, previous.Error());
    if (!copied || !FCopy.Complete() || !SyncFolder(FFolder.Get()))
      RaiseCreateError(FFolderPath, copied ? errno : writeError);
  }

  // Writes the previous content back into `file`; false with errno set on failure.
  bool PutBack(int file) { return OverwriteFromFile(file, FCopy.Get()); }

  // Leaves the backup on disk, the only whole copy of the previous content; gives its path.
  std::string Keep() { return FFolderPath + "/" + FCopy.Keep(); }

private:
  std::string FFolderPath;
  TFileDescriptor FFolder;
  TTemporaryFile FCopy;
};

// Writes into the file itself, keeping its inode, its links, its owner and its attributes; the only way to
// save a file in a folder the user may not write to, or someone else's file the user may write to. A
// cancelled write puts the previous content back, as a failed one does; one that changed nothing (a file the
// system refuses every write to, such as the kernel's own) only needs its backup deleted.
void WriteInPlace(const std::string& target, const std::string& shownPath, TByteSource& bytes,
                  TProgress* progress) {
  TFileDescriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (!file.Valid())
    RaiseCreateError(shownPath, errno);
  TPhaseProgress backingUp(progress, 0, bytes.Total());
  TBackup backup(target, shownPath, file.Get(), &backingUp);
  struct stat info {};
  ::fstat(file.Get(), &info);
  TPhaseProgress writing(progress, static_cast<std::uint64_t>(info.st_size), 0);
  bool cancelled = false;
  bool changed = false;
  int writeError = 0;
  try {
    if (Overwrite(file.Get(), bytes, true, &writing, &changed)) {
      // A cancel pressed while the content was being flushed still counts.
      if (!GoOn(&writing, bytes.Total(), bytes.Total()))
        throw TSaveCancelled();
      Finishing(progress);
      return;
    }
    writeError = errno;
  } catch (const TSaveCancelled&) {
    cancelled = true;
  }
  if (changed && !backup.PutBack(file.Get()))
    RaiseWriteErrorKept(shownPath, backup.Keep(), cancelled ? errno : writeError);
  if (cancelled)
    throw TSaveCancelled();
  RaiseWriteError(shownPath, writeError);
}

// Read, not set and set back: the mask is shared with every thread, whose files would meanwhile be made with
// none. A system that does not tell it gets the mask that shares nothing.
mode_t ProcessUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("Umask:"))
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
  return 077;
}

mode_t NewFileMode() {
  return static_cast<mode_t>(0666 & ~ProcessUmask());
}

constexpr const char* kAccessAcl = "system.posix_acl_access";

// The names of a file's extended attributes (its access control list among them); none where the file system
// keeps none.
std::optional<std::vector<std::string>> AttributeNames(const std::string& path) {
  std::string list;
  for (;;) {
    const ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
    if (size < 0)
      return errno == ENOTSUP ? std::optional(std::vector<std::string>()) : std::nullopt;
    list.resize(static_cast<size_t>(size));
    const ssize_t got = ::llistxattr(path.c_str(), list.data(), list.size());
    if (got >= 0) {
      list.resize(static_cast<size_t>(got));
      break;
    }
    if (errno != ERANGE)
      return std::nullopt;
  }
  std::vector<std::string> names;
  for (size_t start = 0; start < list.size();) {
    const size_t end = list.find('\0', start);
    names.push_back(list.substr(start, end - start));
    start = end == std::string::npos ? list.size() : end + 1;
  }
  return names;
}

// Gives the new file `to` the extended attributes of the file at `from`, and no access control list it lacks
// (one the folder's default list gave the new file); false when that cannot be done.
bool CopyAttributes(const std::string& from, int to) {
  const std::optional<std::vector<std::string>> names = AttributeNames(from);
  if (!names)
    return false;
  std::string value;
  for (const std::string& name : *names) {
    ssize_t size = ::lgetxattr(from.c_str(), name.c_str(), nullptr, 0);
    value.resize(static_cast<size_t>(std::max<ssize_t>(size, 0)));
    if (size >= 0)
      size = ::lgetxattr(from.c_str(), name.c_str(), value.data(), value.size());
    if (size < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size), 0) != 0)
      return false;
  }
  const bool hasAcl = std::find(names->begin(), names->end(), kAccessAcl) != names->end();
  return hasAcl || ::fremovexattr(to, kAccessAcl) == 0 || errno == ENODATA || errno == ENOTSUP;
}

} // namespace

bool IsExistingFile(const std::string& path) {
  struct stat info {};
  if (path.empty())
    return false;
  if (::stat(path.c_str(), &info) == 0)
    return S_ISREG(info.st_mode);
  // No file can have a name the system cannot even look up; an empty document under it would hide that.
  if (errno == ENAMETOOLONG)
    RaiseOpenError(path, SysErrorMessage(errno));
  return false;
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
         ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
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
  return ReadToEnd(path, file.Get(), size);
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
      RaiseReadError(path, errno);
    if (count == 0)
      return true;
    if (!piece(std::string_view(buffer.data(), static_cast<size_t>(count)), size))
      return false;
  }
}

namespace {

void Save(const std::string& path, TByteSource& bytes, TProgress* progress) {
  const std::string target = ResolveLinks(path, path);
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
  TFileDescriptor folderHandle(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folderHandle.Valid())
    RaiseCreateError(path, errno);
  TTemporaryFile temporary(folderHandle.Get(), UniquePrefix(kTemporaryMark, NameOf(target)),
                           UniquePrefix(kPartialMark, NameOf(target)));
  if (const int error = temporary.Error(); error != 0) {
    if (exists && (error == EACCES || error == EPERM))
      return WriteInPlace(target, path, bytes, progress);
    RaiseCreateError(path, error);
  }
  // Someone else's file that we may write to: replacing it would make it ours, so write into it instead; and
  // a file whose attributes the new one cannot carry (access lists, labels) is written into as well.
  if (exists && (::fchown(temporary.Get(), existing.st_uid, existing.st_gid) != 0 ||
                 ::fchmod(temporary.Get(), existing.st_mode & 07777) != 0 ||
                 !CopyAttributes(target, temporary.Get()))) {
    temporary.Discard();
    return WriteInPlace(target, path, bytes, progress);
  }
  if ((!exists && ::fchmod(temporary.Get(), NewFileMode()) != 0) ||
      !WriteAllAt(temporary.Get(), bytes, false, progress) || !temporary.Flush())
    RaiseWriteError(path, errno);
  // A cancel pressed while the content was being flushed still counts; after this one, none can.
  if (!GoOn(progress, bytes.Total(), bytes.Total()))
    throw TSaveCancelled();
  Finishing(progress);
  if (!temporary.Complete())
    RaiseWriteError(path, errno);
  if (!temporary.RenameTo(NameOf(target)))
    RaiseCreateError(path, errno);
  // Until the folder is on the disk, a power cut may still bring back the previous file: the save is not
  // done, and whatever waits for it (the recovery journal) must not act as if it were.
  if (!SyncFolder(folder))
    RaiseWriteError(path, errno);
}

} // namespace

bool SaveFileAtomically(const std::string& path, TByteSource& source, TProgress* progress) {
  try {
    Save(path, source, progress);
  } catch (const TSaveCancelled&) {
    return false;
  }
  RemoveInterruptedSaves(path);
  return true;
}

bool SaveFileAtomically(const std::string& path, std::string_view bytes, TProgress* progress) {
  TWholeBytes source(bytes);
  return SaveFileAtomically(path, source, progress);
}

std::string BackupFolder() {
  const std::string folder = UserBaseFolder("XDG_CACHE_HOME", "/.cache");
  const std::string program = NameOf(ExecutablePath());
  return folder + "/" + (program.empty() ? std::string("korvex") : program);
}

namespace {

// Every leftover of an interrupted save of `path`, each with its age, skipping those a running save holds.
struct TLeftOver {
  TInterruptedSave Save;
  timespec Time;
};

// The files in `folder` whose names start with `prefix` and end in a unique ending, that are regular files of
// this user's and not locked by a save running now.
template <typename TFound>
void ForEachLeftOver(const std::string& folder, const std::string& prefix, TFound found) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr)
    return;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (!name.starts_with(prefix) || name.size() != prefix.size() + kUniqueEndingLength)
      continue;
    const std::string path = folder + "/" + std::string(name);
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file.Valid() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
      continue;
    found(path, info);
  }
  ::closedir(listing);
}

// Every leftover to offer back; with `partial`, the files beside the document that a save cut short was still
// writing as well, which may be half written and are only to be deleted.
std::vector<TLeftOver> LeftOvers(const std::string& path, bool partial) {
  std::vector<TLeftOver> leftOvers;
  const std::string canonical = CanonicalPath(path);
  const auto add = [&](TInterruptedSave::TKind kind) {
    return [&leftOvers, kind](const std::string& found, const struct stat& info) {
      leftOvers.push_back({{kind, found}, info.st_mtim});
    };
  };
  ForEachLeftOver(FolderOf(canonical), UniquePrefix(kTemporaryMark, NameOf(canonical)),
                  add(TInterruptedSave::TKind::NewContent));
  if (partial)
    ForEachLeftOver(FolderOf(canonical), UniquePrefix(kPartialMark, NameOf(canonical)),
                    add(TInterruptedSave::TKind::NewContent));
  const std::string backups = BackupFolder();
  struct stat folder {};
  // Only a backup folder that is the user's own holds backups to offer.
  if (::lstat(backups.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid() &&
      (folder.st_mode & 077) == 0)
    ForEachLeftOver(backups, BackupPrefix(canonical), add(TInterruptedSave::TKind::PreviousContent));
  return leftOvers;
}

} // namespace

std::optional<TInterruptedSave> FindInterruptedSave(const std::string& path) {
  const std::vector<TLeftOver> leftOvers = LeftOvers(path, false);
  const auto newest =
      std::max_element(leftOvers.begin(), leftOvers.end(), [](const TLeftOver& a, const TLeftOver& b) {
        return std::tie(a.Time.tv_sec, a.Time.tv_nsec) < std::tie(b.Time.tv_sec, b.Time.tv_nsec);
      });
  if (newest == leftOvers.end())
    return std::nullopt;
  return newest->Save;
}

void RestoreInterruptedSave(const std::string& path, const TInterruptedSave& leftOver) {
  const std::string target = ResolveLinks(path, path);
  if (leftOver.Kind == TInterruptedSave::TKind::NewContent) {
    // The new content was complete, flushed and given the file's owner and mode: its rename is all that was
    // left.
    if (::rename(leftOver.Path.c_str(), target.c_str()) != 0)
      RaiseCreateError(path, errno);
    if (!SyncFolder(FolderOf(target)))
      RaiseWriteError(path, errno);
  } else {
    TFileDescriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!file.Valid())
      RaiseCreateError(path, errno);
    TFileDescriptor backup(::open(leftOver.Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!backup.Valid() || !OverwriteFromFile(file.Get(), backup.Get()))
      RaiseWriteErrorKept(path, leftOver.Path, errno);
  }
  RemoveInterruptedSaves(path);
}

void RemoveInterruptedSaves(const std::string& path) {
  for (const TLeftOver& leftOver : LeftOvers(path, true))
    ::unlink(leftOver.Save.Path.c_str());
}
