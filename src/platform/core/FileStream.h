// Whole-file reading and safe replacing of document files, with the file errors the user is shown.
#pragma once

#include "platform/core/Exception.h"
#include "platform/core/Progress.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

DECLARE_EXCEPTION(EFOpenError);
DECLARE_EXCEPTION(EFCreateError);
DECLARE_EXCEPTION(EWriteError);
DECLARE_EXCEPTION(EReadError);

// Raises EFOpenError: "Cannot open file "%s". %s".
[[noreturn]] void RaiseOpenError(const std::string& path, const std::string& reason);

// True only for a regular file (after following links): folders, FIFOs, sockets and devices are not
// documents. Raises EFOpenError ("Cannot open file "%s". File name too long") for a name longer than the
// system's limits.
bool IsExistingFile(const std::string& path);

// True for a regular file the user may not write, or one whose permissions let no one write it: such a file
// says it is not to be changed, even to root, who could.
bool IsReadOnlyFile(const std::string& path);

// The file's whole content, read to its end (a file may hold more than its size says, as /proc files do).
// Only a regular file is opened: anything else raises EFOpenError ("Cannot open file "%s". %s") before it
// could block or be read without end, as does a file that cannot be opened; a failing read raises EReadError.
std::string ReadFileBytes(const std::string& path);

// The same content, read to its end and handed to `piece` in pieces of at most `pieceSize` bytes together
// with the file's size when it was opened, so that a big file is never held whole. Stops early, returning
// false, when `piece` returns false. Raises the same errors as ReadFileBytes.
using TFilePiece = std::function<bool(std::string_view piece, std::uint64_t fileSize)>;
bool ReadFilePieces(const std::string& path, size_t pieceSize, const TFilePiece& piece);

// Replaces (or creates) the file at `path` with `bytes` so that its previous content is never lost. A link is
// written through to the file it names, but only where the system itself would follow it for this user: a
// link in a shared folder with the sticky bit, made by someone who owns neither it nor the folder, is
// refused. The file keeps its permissions, owner, extended attributes and access control lists. Normally the
// bytes go to an unnamed temporary file beside the target, which is named (".~NAME.XXXXXX", cut to fit the
// system's limit) and renamed over the target only once it is complete and flushed; where the file system
// has neither unnamed files nor hard links (FAT, exFAT, some shares), it is made under a fresh name
// (".#NAME.XXXXXX") and renamed from there. Where that would break
// something (the folder may not be written to, the owner or the attributes could not be kept, the file has
// other hard links), the file is written in place, but only after its previous content is flushed to a backup
// copy in BackupFolder(); a failed write puts that content back and deletes the backup, as does a successful
// one. Raises EFCreateError ("Cannot create file "%s". %s", naming the document, or the backup folder when
// the backup cannot be made there) when the file (or the backup) cannot be created or this user may not write
// it, EWriteError when writing fails midway (for instance the disk is full) or the new name could not be
// flushed to the disk: "Stream write error "%s". %s", naming the document, when the previous file is as it
// was (a write that changed nothing leaves no backup), with the backup that holds it named too when even
// putting it back failed. So a save that returns has its content, and its name, on the disk.
// The backup and the writing are reported to `progress`. A cancel is honoured until the new content is
// complete and flushed: the file is then left as it was (put back from its backup when it was being written
// in place) and the result is false. From there on `progress` is told that the save is finishing. A
// successful save removes what interrupted saves of the same file left behind.
bool SaveFileAtomically(const std::string& path, std::string_view bytes, TProgress* progress = nullptr);

// Bytes handed over in pieces, so that a text kept in another form is converted piece by piece as it is
// written instead of whole beside it.
class TByteSource {
public:
  virtual ~TByteSource() = default;
  // The next piece, empty once all were given; valid until the next call.
  virtual std::string_view Next() = 0;
  // How far the pieces given so far reach, of how far they go, in units of the source's own: for progress.
  virtual std::uint64_t Done() const = 0;
  virtual std::uint64_t Total() const = 0;
};

// The same safe save, of the bytes `source` gives; it is read once, from its first piece on.
bool SaveFileAtomically(const std::string& path, TByteSource& source, TProgress* progress = nullptr);

// Where in-place saves keep their backups: the running program's folder in the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache). It is made when missing, and used only while it is a folder (not a link)
// owned by the user and closed to everyone else.
std::string BackupFolder();

// What a save that was killed midway left behind for a document: the backup of its previous content (the file
// itself may be half written), or the complete new content under its temporary name (the file itself is as it
// was before that save).
struct TInterruptedSave {
  enum class TKind { PreviousContent, NewContent };
  TKind Kind;
  std::string Path;
};

// The newest such leftover of the file at `path`, if any. Leftovers of a save running now, in this program or
// another, are not counted, and neither are temporary files owned by another user.
std::optional<TInterruptedSave> FindInterruptedSave(const std::string& path);

// Puts the content `leftOver` holds into the file at `path`, exactly (the previous content written back in
// place; the new content renamed over the file, as its save would have), then removes every leftover of that
// file. Raises EFCreateError when the file cannot be written, EWriteError naming the backup when writing
// fails.
void RestoreInterruptedSave(const std::string& path, const TInterruptedSave& leftOver);

// Removes what interrupted saves of the file at `path` left behind, the files a save was still writing
// beside it when it was cut short included.
void RemoveInterruptedSaves(const std::string& path);

// For tests only: when set, asked before each write into a file saved in place (the new content, and the
// previous content put back); a non-zero error number makes that write fail with it.
extern int (*InPlaceWriteFault)();
// For tests only: when set, saves make no unnamed temporary file (only a link could name it) and ask it
// before giving a temporary file a name by a hard link; a non-zero error number makes that link fail with it,
// as a file system without hard links (FAT, exFAT, some shares) does.
extern int (*LinkFault)();
// For tests only: when set, asked before a folder is flushed to the disk; a non-zero error number makes that
// flush fail with it.
extern int (*FolderSyncFault)();
