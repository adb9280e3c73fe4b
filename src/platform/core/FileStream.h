// Whole-file reading and safe replacing of document files, with the file errors the user is shown.
#pragma once

#include "platform/core/Exception.h"
#include "platform/core/Progress.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

DECLARE_EXCEPTION(EFOpenError);
DECLARE_EXCEPTION(EFCreateError);
DECLARE_EXCEPTION(EWriteError);
DECLARE_EXCEPTION(EReadError);

// True only for a regular file (after following links): folders, FIFOs, sockets and devices are not
// documents.
bool IsExistingFile(const std::string& path);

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
// written through to the file it names, and the file keeps its permissions and owner.
// Normally the bytes go to an unnamed temporary file beside the target, which is named and renamed over the
// target only once it is complete and flushed. Where that would break something (the folder may not be written
// to, the owner could not be kept, the file has other hard links), the file is written in place, but only
// after its previous content is flushed to a backup copy in BackupFolder(); a failed write puts that content
// back and deletes the backup, as does a successful one.
// Raises EFCreateError ("Cannot create file "%s". %s") when the file (or the backup) cannot be created or this
// user may not write it, EWriteError when writing fails midway (for instance the disk is full): "Stream write
// error" when the previous file is as it was, or a message naming the backup that holds it when even putting
// it back failed.
// The writing is reported to `progress`; when the user cancels it, the file is left as it was (put back from
// its backup when it was being written in place) and the result is false.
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
// ($XDG_CACHE_HOME, else ~/.cache).
std::string BackupFolder();

// For tests only: when set, asked before each write into a file saved in place (the new content, and the
// previous content put back); a non-zero error number makes that write fail with it.
extern int (*InPlaceWriteFault)();
