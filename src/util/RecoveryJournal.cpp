/*
 * Writes and reads the crash-recovery journal. The file starts with a magic text and a header
 * record naming the base, followed by records that each hold a kind byte, an 8-byte little-endian
 * length, the payload and a checksum. TRecoveryJournal gathers encoded records in FPending. On its
 * first Flush it creates a locked private file, puts the header in front, appends and syncs, and
 * only then deletes a journal that Rebase replaced. TBaseChecksum works out the base file's
 * checksum on a thread, so that Flush can take it without reading the file. On recovery, Unclaimed
 * locks the files no other process holds, DecodeJournal reads records up to the first bad one,
 * BaseStillMatches checks the file, and ApplyEdits replays the edits.
 */
#include "util/RecoveryJournal.h"

#include "platform/core/FileStream.h"
#include "platform/core/SysError.h"
#include "platform/core/UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::string_view kMagic = "KVXJRNL1";
constexpr char kHeaderRecord = 'H';
constexpr char kEditRecord = 'E';
constexpr char kSnapshotRecord = 'S';
constexpr char kLineBreakRecord = 'L';
constexpr std::string_view kJournalSuffix = ".journal";
// FileChecksum reads in pieces of this many bytes (1 MiB), so a stop request is seen after at most
// one more piece.
constexpr size_t kChecksumPiece = 1 << 20;

// Low byte first whatever the host order: 258 is written as 02 01 00 00 00 00 00 00.
void PutNumber(std::string& out, std::uint64_t value) {
  for (int byte = 0; byte < 8; ++byte)
    out.push_back(static_cast<char>(value >> (8 * byte)));
}

// Consumes bytes from the front; a read that cannot be satisfied returns nothing and consumes
// nothing, so every later read fails too.
class TReader {
public:
  explicit TReader(std::string_view bytes) : FBytes(bytes) {}
  bool AtEnd() const { return FBytes.empty(); }
  std::optional<std::uint64_t> Number() {
    if (FBytes.size() < 8)
      return std::nullopt;
    std::uint64_t value = 0;
    // Walking from byte 7 down leaves byte 0 lowest, undoing PutNumber.
    for (int byte = 7; byte >= 0; --byte)
      value = value << 8 | static_cast<unsigned char>(FBytes[static_cast<size_t>(byte)]);
    FBytes.remove_prefix(8);
    return value;
  }
  std::optional<std::string_view> Bytes(std::uint64_t length) {
    // The comparison is made on the 64-bit length before narrowing, so a huge damaged length fails
    // here instead of being cut to a size that fits.
    if (FBytes.size() < length)
      return std::nullopt;
    const std::string_view taken = FBytes.substr(0, static_cast<size_t>(length));
    FBytes.remove_prefix(static_cast<size_t>(length));
    return taken;
  }

private:
  std::string_view FBytes;
};

// The kind byte is checksummed with the payload, so a record with a damaged kind fails as one with
// a damaged payload does.
std::uint64_t RecordChecksum(char kind, std::string_view payload) {
  TChecksum checksum;
  checksum.Add(std::string_view(&kind, 1));
  checksum.Add(payload);
  return checksum.Value();
}

// Layout is kind (1), length (8), payload, checksum (8); an edit inserting 3 bytes takes 1 + 8 +
// 19 + 8 = 36 bytes.
void PutRecord(std::string& out, char kind, std::string_view payload) {
  out.push_back(kind);
  PutNumber(out, payload.size());
  out.append(payload);
  PutNumber(out, RecordChecksum(kind, payload));
}

// The next whole record: its kind and payload; nothing when it is cut short or damaged.
std::optional<std::pair<char, std::string_view>> NextRecord(TReader& reader) {
  const auto kind = reader.Bytes(1);
  const auto length = reader.Number();
  if (!kind || !length)
    return std::nullopt;
  // A damaged length larger than what remains makes Bytes fail, so the record counts as cut short.
  const auto payload = reader.Bytes(*length);
  const auto checksum = reader.Number();
  if (!payload || !checksum || *checksum != RecordChecksum((*kind)[0], *payload))
    return std::nullopt;
  return std::pair((*kind)[0], *payload);
}

// The header ends with the text's encoding; one written before that is of Windows-1252 text.
constexpr auto kOldEncoding = static_cast<std::uint64_t>(TTextEncoding::Windows1252);
// DecodeBase refuses any encoding number above this one.
constexpr auto kLastEncoding = static_cast<std::uint64_t>(TTextEncoding::Windows1252);

// Fields come in EncodeJournalHeader's order. Flag bit 1 makes the identity fields count and bit 2
// the checksum; otherwise the zeros stored for them are ignored.
std::optional<TJournalBase> DecodeBase(std::string_view payload) {
  TReader reader(payload);
  TJournalBase base;
  const auto pathLength = reader.Number();
  const auto path = pathLength ? reader.Bytes(*pathLength) : std::nullopt;
  const auto flags = reader.Number();
  // Because a failed read fails every later one, the check of `checksum` also covers device
  // through nanoseconds.
  const auto device = reader.Number(), inode = reader.Number(), size = reader.Number();
  const auto seconds = reader.Number(), nanoseconds = reader.Number(), checksum = reader.Number();
  // Only an empty rest after the checksum marks the older header; otherwise exactly one 8-byte
  // number must remain.
  const auto encoding = reader.AtEnd() ? std::optional<std::uint64_t>(kOldEncoding) : reader.Number();
  if (!path || !flags || !checksum || !encoding || *encoding > kLastEncoding || !reader.AtEnd())
    return std::nullopt;
  base.Encoding = static_cast<TTextEncoding>(*encoding);
  base.Path = *path;
  if (*flags & 1)
    base.Identity = TFileIdentity{*device, *inode, *size, static_cast<std::int64_t>(*seconds),
                                  static_cast<std::int64_t>(*nanoseconds)};
  if (*flags & 2)
    base.Checksum = *checksum;
  return base;
}

std::optional<TLineBreak> DecodeLineBreak(TReader& reader) {
  const auto number = reader.Number();
  if (!number || *number > static_cast<std::uint64_t>(TLineBreak::Cr))
    return std::nullopt;
  return static_cast<TLineBreak>(*number);
}

std::optional<TJournalEdit> DecodeEdit(char kind, std::string_view payload) {
  TReader reader(payload);
  switch (kind) {
  case kEditRecord: {
    const auto start = reader.Number();
    const auto removed = reader.Number();
    if (!start || !removed)
      return std::nullopt;
    // Start and Removed took 16 bytes, so the rest of the payload, possibly empty, is the inserted
    // text and this Bytes call cannot fail.
    return TJournalEdit{*start, *removed, std::string(*reader.Bytes(payload.size() - 16))};
  }
  case kSnapshotRecord:
  case kLineBreakRecord: {
    const auto lineBreak = DecodeLineBreak(reader);
    if (!lineBreak)
      return std::nullopt;
    TJournalEdit edit;
    edit.Kind = kind == kSnapshotRecord ? TJournalEditKind::Snapshot : TJournalEditKind::LineBreak;
    edit.LineBreak = *lineBreak;
    // The 8-byte break style was read, so the rest is the snapshot's text.
    edit.Inserted = std::string(*reader.Bytes(payload.size() - 8));
    // A line-break record carries no text; one that does is treated as damaged.
    if (edit.Kind == TJournalEditKind::LineBreak && !edit.Inserted.empty())
      return std::nullopt;
    return edit;
  }
  default:
    return std::nullopt;
  }
}

[[noreturn]] void RaiseRecoveryError(const std::string& path, int errorNumber) {
  throw ERecoveryError("Cannot write the recovery file \"" + path + "\". " + SysErrorMessage(errorNumber));
}

// Makes `folder` and its missing parents, and makes sure the folder itself is a real folder of this user's
// that nobody else may read: the journals hold the user's text.
void MakePrivateFolder(const std::string& folder) {
  // Searching from index 1 skips a leading slash, so "/a/b" makes "/a", then "/a/b", and an
  // existing prefix (EEXIST) is passed over.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      RaiseRecoveryError(part, errno);
    if (slash == std::string::npos)
      break;
  }
  struct stat info {};
  // lstat does not follow a link put in place of the folder, so such a link fails the folder test
  // below.
  if (::lstat(folder.c_str(), &info) != 0)
    RaiseRecoveryError(folder, errno);
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
    RaiseRecoveryError(folder, S_ISDIR(info.st_mode) ? EPERM : ENOTDIR);
  // Only group and other bits are cleared, and chmod runs only when one of them is set.
  if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
    RaiseRecoveryError(folder, errno);
}

// A new name in a folder lasts through a power cut only once the folder itself is synced; errno is
// saved before close can change it.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    RaiseRecoveryError(folder, errno);
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0)
    RaiseRecoveryError(folder, error);
}

std::string UniqueName() {
  // Names are the pid, a dash and 16 hex digits of a 64-bit random number, plus the suffix; the
  // generator is seeded once per process.
  static std::mt19937_64 random{std::random_device{}()};
  char name[64];
  std::snprintf(name, sizeof name, "%d-%016llx", static_cast<int>(::getpid()),
                static_cast<unsigned long long>(random()));
  return std::string(name) + std::string(kJournalSuffix);
}

bool IsJournalName(std::string_view name) {
  // Strictly longer than the suffix, so a file named just ".journal" is skipped.
  return name.size() > kJournalSuffix.size() &&
         name.substr(name.size() - kJournalSuffix.size()) == kJournalSuffix;
}

} // namespace

// Each word is xored in, multiplied and rotated left by 31 bits, so the order of words changes the
// result.
void TChecksum::Mix(std::uint64_t word) {
  FHash ^= word;
  FHash *= 0xFF51AFD7ED558CCDull;
  FHash = FHash << 31 | FHash >> 33;
}

// Bytes are mixed as 8-byte words whatever the piece sizes. With pieces of 5 and 6 bytes, the 5
// wait in FCarry, 3 more complete a word that is mixed, and the last 3 wait.
void TChecksum::Add(std::string_view bytes) {
  FLength += bytes.size();
  // The FCarried > 0 test leaves an empty carry alone, so whole words go straight to the loop
  // below.
  while (FCarried > 0 && FCarried < 8 && !bytes.empty()) {
    FCarry[FCarried++] = static_cast<unsigned char>(bytes.front());
    bytes.remove_prefix(1);
  }
  if (FCarried == 8) {
    std::uint64_t word;
    std::memcpy(&word, FCarry, 8);
    Mix(word);
    FCarried = 0;
  }
  while (bytes.size() >= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data(), 8);
    Mix(word);
    bytes.remove_prefix(8);
  }
  for (const char byte : bytes)
    FCarry[FCarried++] = static_cast<unsigned char>(byte);
}

// Mixes the zero-padded tail and the total length into a copy, leaving this object free to take
// more bytes. The length tells "a" (0x61 ^ 0x100) from "a\0" (0x61 ^ 0x200).
std::uint64_t TChecksum::Value() const {
  std::uint64_t tail = 0;
  std::memcpy(&tail, FCarry, FCarried);
  TChecksum last = *this;
  last.Mix(tail ^ FLength << 8);
  return last.FHash;
}

// A read that stops before the end of the file, as when `stop` is set, gives nothing, as does an
// exception from the read.
std::optional<std::uint64_t> FileChecksum(const std::string& path, const std::atomic<bool>* stop) {
  TChecksum checksum;
  // A file that cannot be read has no checksum; that is an answer, not an error.
  try {
    const bool whole = ReadFilePieces(path, kChecksumPiece, [&](std::string_view piece, std::uint64_t) {
      checksum.Add(piece);
      return stop == nullptr || !stop->load(std::memory_order_relaxed);
    });
    if (!whole)
      return std::nullopt;
  } catch (const Exception&) {
    return std::nullopt;
  }
  return checksum.Value();
}

// No thread is started for an unnamed document, a base without a file or a checksum already known;
// Take then returns nothing.
void TBaseChecksum::Start(const TJournalBase& base) {
  Stop();
  if (base.Path.empty() || !base.Identity || base.Checksum)
    return;
  FStop = std::make_shared<std::atomic<bool>>(false);
  FResult = std::async(
      std::launch::async,
      [path = base.Path, identity = *base.Identity, stop = FStop]() noexcept -> std::optional<std::uint64_t> {
        // A checksum that cannot be taken, for whatever reason, only means that the journal cannot be
        // matched by content later; it is no error of the user's typing.
        try {
          // The identity is compared before and after the read, so a file replaced or written
          // during the read yields nothing rather than a checksum of mixed content.
          if (FileIdentityOf(path) != identity)
            return std::nullopt;
          const std::optional<std::uint64_t> checksum = FileChecksum(path, stop.get());
          if (FileIdentityOf(path) != identity)
            return std::nullopt;
          return checksum;
        } catch (...) {
          return std::nullopt;
        }
      });
}

// get blocks until the thread is done and invalidates the future, so a second Take returns
// nothing.
std::optional<std::uint64_t> TBaseChecksum::Take() {
  if (!FResult.valid())
    return std::nullopt;
  return FResult.get();
}

void TBaseChecksum::Stop() {
  if (FStop)
    FStop->store(true);
  // Waits for the thread, which stops within one piece of the file.
  if (FResult.valid())
    FResult.wait();
  // Both are cleared so that a later Start begins afresh; Start and the destructor call this.
  FResult = {};
  FStop.reset();
}

// Every field is written, with zero for an absent identity or checksum, so the payload takes 72
// bytes plus the path; the flags say which fields count.
std::string EncodeJournalHeader(const TJournalBase& base) {
  std::string payload;
  PutNumber(payload, base.Path.size());
  payload += base.Path;
  const TFileIdentity identity = base.Identity.value_or(TFileIdentity{});
  PutNumber(payload, (base.Identity ? 1u : 0u) | (base.Checksum ? 2u : 0u));
  for (const std::uint64_t number :
       {identity.Device, identity.Inode, identity.Size, static_cast<std::uint64_t>(identity.ModifiedSeconds),
        static_cast<std::uint64_t>(identity.ModifiedNanoseconds), base.Checksum.value_or(0),
        static_cast<std::uint64_t>(base.Encoding)})
    PutNumber(payload, number);
  std::string out(kMagic);
  PutRecord(out, kHeaderRecord, payload);
  return out;
}

void EncodeJournalEdit(std::string& out, std::uint64_t start, std::uint64_t removed,
                       std::string_view inserted) {
  std::string payload;
  payload.reserve(16 + inserted.size());
  PutNumber(payload, start);
  PutNumber(payload, removed);
  payload.append(inserted);
  PutRecord(out, kEditRecord, payload);
}

void EncodeJournalSnapshot(std::string& out, std::string_view text, TLineBreak lineBreak) {
  std::string payload;
  payload.reserve(8 + text.size());
  PutNumber(payload, static_cast<std::uint64_t>(lineBreak));
  payload.append(text);
  PutRecord(out, kSnapshotRecord, payload);
}

void EncodeJournalLineBreak(std::string& out, TLineBreak lineBreak) {
  std::string payload;
  PutNumber(payload, static_cast<std::uint64_t>(lineBreak));
  PutRecord(out, kLineBreakRecord, payload);
}

void EncodeJournal(std::string& out, const TJournalEdit& edit) {
  switch (edit.Kind) {
  case TJournalEditKind::Replace:
    return EncodeJournalEdit(out, edit.Start, edit.Removed, edit.Inserted);
  case TJournalEditKind::Snapshot:
    return EncodeJournalSnapshot(out, edit.Inserted, edit.LineBreak);
  case TJournalEditKind::LineBreak:
    return EncodeJournalLineBreak(out, edit.LineBreak);
  }
}

namespace {

std::optional<TJournalBase> DecodeHeader(TReader& reader) {
  const auto header = NextRecord(reader);
  return header && header->first == kHeaderRecord ? DecodeBase(header->second) : std::nullopt;
}

} // namespace

// Reads no further than the header record, so a start cut anywhere after it decodes the same.
std::optional<TJournalBase> DecodeJournalBase(std::string_view start) {
  if (start.substr(0, kMagic.size()) != kMagic)
    return std::nullopt;
  TReader reader(start.substr(kMagic.size()));
  return DecodeHeader(reader);
}

// The first record that fails its checksum or its decoding ends the reading; the edits before it
// are kept and Whole is cleared.
std::optional<TJournal> DecodeJournal(std::string_view bytes) {
  if (bytes.substr(0, kMagic.size()) != kMagic)
    return std::nullopt;
  TReader reader(bytes.substr(kMagic.size()));
  const auto base = DecodeHeader(reader);
  if (!base)
    return std::nullopt;
  TJournal journal{*base, {}};
  while (!reader.AtEnd()) {
    const auto record = NextRecord(reader);
    auto edit = record ? DecodeEdit(record->first, record->second) : std::nullopt;
    if (!edit) {
      journal.Whole = false;
      break;
    }
    journal.Edits.push_back(std::move(*edit));
  }
  return journal;
}

// Replace bounds are checked without overflow by comparing Removed with the room after Start: in
// 10 bytes, Start 8 with Removed 3 fails because 3 > 2.
bool ApplyEdits(std::string& text, const std::vector<TJournalEdit>& edits) {
  for (const TJournalEdit& edit : edits) {
    switch (edit.Kind) {
    case TJournalEditKind::Replace:
      if (edit.Start > text.size() || edit.Removed > text.size() - edit.Start)
        return false;
      text.replace(static_cast<size_t>(edit.Start), static_cast<size_t>(edit.Removed), edit.Inserted);
      break;
    case TJournalEditKind::Snapshot:
      text = edit.Inserted;
      break;
    case TJournalEditKind::LineBreak:
      // A text already wholly in the requested style is left untouched.
      if (!HasOnlyLineBreak(text, edit.LineBreak))
        text = Rebreak(text, edit.LineBreak);
      break;
    }
  }
  return true;
}

// From the end, the last Snapshot or LineBreak edit decides; Replace edits never set the style.
std::optional<TLineBreak> LineBreakOfEdits(const std::vector<TJournalEdit>& edits) {
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    if (edit->Kind != TJournalEditKind::Replace)
      return edit->LineBreak;
  }
  return std::nullopt;
}

// An unnamed base always matches. A base recorded without a file matches only while there is still
// none. A changed identity matches only by its recorded checksum. An unchanged one is trusted
// unless its time is coarse and a recorded checksum disagrees.
bool BaseStillMatches(const TJournalBase& base) {
  if (base.Path.empty())
    return true;
  const std::optional<TFileIdentity> now = FileIdentityOf(base.Path);
  if (!base.Identity || !now)
    return !base.Identity && !now;
  const bool sameContent = base.Checksum && FileChecksum(base.Path) == base.Checksum;
  if (*now != *base.Identity)
    return sameContent;
  return !now->CoarseTime() || !base.Checksum || sameContent;
}

std::string RecoveryFolder() {
  return UserBaseFolder("XDG_STATE_HOME", "/.local/state") + "/korvex/recovery";
}

// The source is left holding -1, so its destructor closes nothing.
TRecoveryFile::TRecoveryFile(TRecoveryFile&& other) noexcept
    : FPath(std::move(other.FPath)), FFd(std::exchange(other.FFd, -1)) {
}

// Release closes this object's descriptor, and with it its lock, before taking over the other's.
TRecoveryFile& TRecoveryFile::operator=(TRecoveryFile&& other) noexcept {
  if (this != &other) {
    Release();
    FPath = std::move(other.FPath);
    FFd = std::exchange(other.FFd, -1);
  }
  return *this;
}

TRecoveryFile::~TRecoveryFile() {
  Release();
}

void TRecoveryFile::Release() {
  if (FFd >= 0)
    ::close(FFd); // the lock goes with the descriptor
  FFd = -1;
  FPath.clear();
}

// A taken name is retried up to 100 times; after that the EEXIST error is raised.
TRecoveryFile TRecoveryFile::Create(const std::string& folder) {
  MakePrivateFolder(folder);
  for (int attempt = 0;; ++attempt) {
    const std::string path = folder + "/" + UniqueName();
    // O_EXCL: a name that exists, a planted link included, is never opened; the next name is tried.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST && attempt < 100)
      continue;
    if (fd < 0)
      RaiseRecoveryError(path, errno);
    // Wrapped before locking, so a failed lock or sync closes the descriptor while the exception
    // unwinds.
    TRecoveryFile file(path, fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
      RaiseRecoveryError(path, errno);
    // The new name must survive a power cut as well as the records the file will hold.
    SyncFolder(folder);
    return file;
  }
}

// A folder that cannot be opened gives an empty list.
std::vector<TRecoveryFile> TRecoveryFile::Unclaimed(const std::string& folder) {
  std::vector<TRecoveryFile> found;
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr)
    return found;
  while (const dirent* entry = ::readdir(directory)) {
    if (!IsJournalName(entry->d_name))
      continue;
    const std::string path = folder + "/" + entry->d_name;
    // O_NONBLOCK keeps a FIFO bearing the suffix from blocking the open; the S_ISREG test then
    // rejects it.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      continue;
    TRecoveryFile file(path, fd);
    struct stat held {
    }, named{};
    // Held by a running copy, or deleted by one since it was listed: not ours to offer.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) ||
        held.st_uid != ::geteuid() || ::lstat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino ||
        named.st_dev != held.st_dev)
      continue;
    found.push_back(std::move(file));
  }
  ::closedir(directory);
  return found;
}

// pread at offset content.size() leaves the descriptor's position untouched; reading goes on until
// `limit` or the end of the file.
std::string TRecoveryFile::Content(size_t limit) const {
  std::string content;
  char buffer[1 << 16];
  while (content.size() < limit) {
    const ssize_t count = ::pread(FFd, buffer, std::min(sizeof buffer, limit - content.size()),
                                  static_cast<off_t>(content.size()));
    if (count < 0 && errno == EINTR)
      continue;
    // A short text would pass for a journal cut by a crash, and its lost part for edits never made.
    if (count < 0)
      throw ERecoveryError("Cannot read the recovery file \"" + FPath + "\". " + SysErrorMessage(errno));
    if (count == 0)
      break;
    content.append(buffer, static_cast<size_t>(count));
  }
  return content;
}

// 0 when fstat fails.
std::time_t TRecoveryFile::ModifiedTime() const {
  struct stat info {};
  return ::fstat(FFd, &info) == 0 ? info.st_mtim.tv_sec : 0;
}

void TRecoveryFile::Append(std::string_view bytes) {
  // The old end is kept so that a failed write can cut the file back to it.
  const off_t end = ::lseek(FFd, 0, SEEK_END);
  if (end < 0)
    RaiseRecoveryError(FPath, errno);
  while (!bytes.empty()) {
    const ssize_t written = ::write(FFd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR)
      continue;
    // A write of zero bytes is taken as a full disk, so the loop cannot spin.
    if (written <= 0) {
      const int error = written < 0 ? errno : ENOSPC;
      // A record cut short would hide every later one: the file ends where it ended before.
      [[maybe_unused]] const int cut = ::ftruncate(FFd, end);
      RaiseRecoveryError(FPath, error);
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  if (::fdatasync(FFd) != 0)
    RaiseRecoveryError(FPath, errno);
}

// The name is unlinked while the descriptor and lock are still held, then both are let go; an
// empty object only clears its path.
void TRecoveryFile::Remove() {
  if (FFd >= 0)
    ::unlink(FPath.c_str());
  Release();
}

// The checksum starts before Remove; Remove drops both files and every pending record.
void TRecoveryJournal::Restart(TJournalBase base) {
  FBase = std::move(base);
  FBaseChecksum.Start(FBase);
  Remove();
}

void TRecoveryJournal::Remove() {
  FPending.clear();
  FFile.Remove();
  FReplaced.Remove();
}

void TRecoveryJournal::Rebase(TJournalBase base, std::string_view text, TLineBreak lineBreak) {
  FBase = std::move(base);
  FBaseChecksum.Start(FBase);
  FPending.clear();
  // The old journal stays until the snapshot is on disk: a crash meanwhile still finds the edits.
  if (FReplaced.Valid())
    FFile.Remove(); // one that failed to be written over the last good one
  else
    FReplaced = std::move(FFile);
  // FFile is now empty, so the next Flush creates a file and puts the new header in front of this
  // snapshot.
  EncodeJournalSnapshot(FPending, text, lineBreak);
}

// Only memory changes here; nothing reaches the file before Flush.
void TRecoveryJournal::Record(std::uint64_t start, std::uint64_t removed, std::string_view inserted) {
  EncodeJournalEdit(FPending, start, removed, inserted);
}

void TRecoveryJournal::RecordLineBreak(TLineBreak lineBreak) {
  EncodeJournalLineBreak(FPending, lineBreak);
}

// Returns false when nothing is pending, and true only when a write succeeds after failed ones.
bool TRecoveryJournal::Flush() {
  if (FPending.empty())
    return false;
  try {
    if (!FFile.Valid()) {
      if (!FBase.Checksum)
        FBase.Checksum = FBaseChecksum.Take();
      FFile = TRecoveryFile::Create(FFolder);
      // The header goes first; should this write fail, it is still first when the next one is tried.
      FPending.insert(0, EncodeJournalHeader(FBase));
    }
    FFile.Append(FPending);
  } catch (const ERecoveryError&) {
    // Told once; the edits wait for the next try.
    if (std::exchange(FFailing, true))
      return false;
    throw;
  }
  FPending.clear();
  // Only once the new records are on disk does the journal that Rebase replaced go.
  FReplaced.Remove();
  return std::exchange(FFailing, false);
}
