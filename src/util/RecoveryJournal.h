// The crash-recovery journal of the open document: the edits made since its last load or save, appended to a
// file of its own in the user's state folder, so that a crash, a kill or a power cut costs no typed text.
#pragma once

#include "platform/core/Exception.h"
#include "platform/core/FileIdentity.h"
#include "platform/core/TextEncoding.h"
#include "platform/editor/DocumentText.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

DECLARE_EXCEPTION(ERecoveryError);

// A fast checksum of bytes given in pieces; the pieces' sizes do not change it.
class TChecksum {
public:
  void Add(std::string_view bytes);
  std::uint64_t Value() const;

private:
  void Mix(std::uint64_t word);
  std::uint64_t FHash = 0x9E3779B97F4A7C15ull;
  std::uint64_t FLength = 0;
  unsigned char FCarry[8] = {};
  size_t FCarried = 0;
};

// The checksum of a file's whole content; nothing when it cannot be read, or when `stop` was set meanwhile.
std::optional<std::uint64_t> FileChecksum(const std::string& path, const std::atomic<bool>* stop = nullptr);

// What the edits start from: the file at `Path` as it was when it had `Identity` and `Checksum` (Identity
// none: no file was there, and the text was empty), or, with an empty Path, the empty text of an unnamed
// document.
struct TJournalBase {
  std::string Path;
  std::optional<TFileIdentity> Identity;
  std::optional<std::uint64_t> Checksum;
  // What the text's bytes are, and so the edits'. A journal written before documents had an encoding of
  // their own holds Windows-1252.
  TTextEncoding Encoding = TTextEncoding::Windows1252;
  bool operator==(const TJournalBase&) const = default;
};

enum class TJournalEditKind {
  // `Removed` bytes at byte offset `Start` replaced by `Inserted`.
  Replace,
  // The whole text is now `Inserted`, written with `LineBreak`.
  Snapshot,
  // Every break of the text is now `LineBreak`, and the text is written with it.
  LineBreak,
};

struct TJournalEdit {
  std::uint64_t Start = 0;
  std::uint64_t Removed = 0;
  std::string Inserted;
  TJournalEditKind Kind = TJournalEditKind::Replace;
  TLineBreak LineBreak = TLineBreak::CrLf;
  bool operator==(const TJournalEdit&) const = default;
};

struct TJournal {
  TJournalBase Base;
  std::vector<TJournalEdit> Edits;
  // False when bytes after the last whole record could not be read: a record cut short or damaged.
  bool Whole = true;
  // The first edit sets the whole text: the base's file is not needed to recover it.
  bool StartsFromSnapshot() const {
    return !Edits.empty() && Edits.front().Kind == TJournalEditKind::Snapshot;
  }
};

// The journal's bytes: a header naming the base, then one record per edit, each with its own checksum, so
// that a record cut short by a crash is known and left out along with everything after it.
std::string EncodeJournalHeader(const TJournalBase& base);
void EncodeJournalEdit(std::string& out, std::uint64_t start, std::uint64_t removed,
                       std::string_view inserted);
void EncodeJournalSnapshot(std::string& out, std::string_view text, TLineBreak lineBreak);
void EncodeJournalLineBreak(std::string& out, TLineBreak lineBreak);
void EncodeJournal(std::string& out, const TJournalEdit& edit);
// The base and the edits up to the first damaged or incomplete record; nothing when the header is not whole.
std::optional<TJournal> DecodeJournal(std::string_view bytes);
// The base alone, from as much of a journal's start as holds its header; a header needs no more than
// kJournalBaseLimit bytes.
std::optional<TJournalBase> DecodeJournalBase(std::string_view start);
constexpr size_t kJournalBaseLimit = 64 << 10;

// Makes of `text` what the edits make of it, in order; false as soon as one does not fit the text the ones
// before it leave (`text` is then part way).
bool ApplyEdits(std::string& text, const std::vector<TJournalEdit>& edits);
// The break style the edits leave, when one of them sets it.
std::optional<TLineBreak> LineBreakOfEdits(const std::vector<TJournalEdit>& edits);

// Whether the journal's edits may be applied to the file now at its path: the file is the one they started
// from, by its identity or by its content.
bool BaseStillMatches(const TJournalBase& base);

// $XDG_STATE_HOME/korvex/recovery, or ~/.local/state/korvex/recovery.
std::string RecoveryFolder();

// One journal file, locked for this process as long as the object holds it: other running copies neither read
// nor delete it. The folder is made private (0700) and the file 0600, created anew so that no planted link
// or file can stand in for it.
class TRecoveryFile {
public:
  TRecoveryFile() = default;
  TRecoveryFile(TRecoveryFile&& other) noexcept;
  TRecoveryFile& operator=(TRecoveryFile&& other) noexcept;
  ~TRecoveryFile();

  // A new, empty journal file in `folder`.
  static TRecoveryFile Create(const std::string& folder);
  // The journal files in `folder` that no running copy holds, each now held by this process.
  static std::vector<TRecoveryFile> Unclaimed(const std::string& folder);

  bool Valid() const { return FFd >= 0; }
  const std::string& Path() const { return FPath; }
  // The file's bytes, the first `limit` of them at most; a read error raises ERecoveryError.
  std::string Content(size_t limit = SIZE_MAX) const;
  std::time_t ModifiedTime() const;
  // Appends `bytes` and waits until they are on the disk.
  void Append(std::string_view bytes);
  // Deletes the file and lets it go.
  void Remove();

private:
  TRecoveryFile(std::string path, int fd) : FPath(std::move(path)), FFd(fd) {}
  void Release();

  std::string FPath;
  int FFd = -1;
};

// The checksum of a base's file, taken on a thread of its own as soon as the base is known: the first flush
// after a load would otherwise read a big file again while the user waits for the key that caused it. It is
// only kept while the file is still the one the base names by its identity, before and after the reading.
class TBaseChecksum {
public:
  TBaseChecksum() = default;
  TBaseChecksum(const TBaseChecksum&) = delete;
  TBaseChecksum& operator=(const TBaseChecksum&) = delete;
  ~TBaseChecksum() { Stop(); }

  // Starts taking the checksum of `base`'s file, stopping the one taken before.
  void Start(const TJournalBase& base);
  // The checksum, once the thread is done; nothing when none was started or the file had changed.
  std::optional<std::uint64_t> Take();

private:
  void Stop();

  std::shared_ptr<std::atomic<bool>> FStop;
  std::future<std::optional<std::uint64_t>> FResult;
};

// The journal of the open document: edits are kept in memory as they come and written by Flush, which the
// window calls at most two seconds after an edit; the file is made by the first flush after a restart.
class TRecoveryJournal {
public:
  explicit TRecoveryJournal(std::string folder) : FFolder(std::move(folder)) {}

  // The text is now `base` (a load, a save, New): the edits before are dropped and their file deleted.
  void Restart(TJournalBase base);
  // Drops the edits and deletes the file, keeping the base: the text no longer needs recovering.
  void Remove();
  // The text is now `text`, written with `lineBreak`, and no longer depends on the base's file (the file
  // changed under the edits, or went): a new journal starts from a snapshot of it, and the old one goes once
  // the new one is on disk.
  void Rebase(TJournalBase base, std::string_view text, TLineBreak lineBreak);
  void Record(std::uint64_t start, std::uint64_t removed, std::string_view inserted);
  void RecordLineBreak(TLineBreak lineBreak);
  bool HasPending() const { return !FPending.empty(); }
  // Writes the pending edits and flushes them to the disk. A failure raises ERecoveryError the first time;
  // the edits stay pending and later flushes try again, quietly, until one works: that one returns true.
  bool Flush();
  // The last flush failed.
  bool Failing() const { return FFailing; }
  const std::string& FilePath() const { return FFile.Path(); }
  const std::string& Folder() const { return FFolder; }

private:
  std::string FFolder;
  TJournalBase FBase;
  TBaseChecksum FBaseChecksum;
  TRecoveryFile FFile;
  // The journal a rebase replaced, deleted once the new one is written.
  TRecoveryFile FReplaced;
  std::string FPending;
  bool FFailing = false;
};
