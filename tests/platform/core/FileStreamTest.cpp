/*
 * Tests reading and atomic saving of files in a scratch folder, with a docs folder for documents
 * and a cache folder that XDG_CACHE_HOME points at, so that Backups() can count what saves leave
 * there. The fixture sets that variable in SetUp and restores it in TearDown. TearDown also clears
 * the fault hooks InPlaceWriteFault, LinkFault and FolderSyncFault that tests install, so every
 * test starts with no injected errors. Helpers fork children that save as another user, under a
 * file size limit, or until they are killed at a chosen moment, and report the result as an exit
 * code. Two ways of saving are checked throughout: a new file renamed over the document, and a
 * hard-linked document written in place with a backup in the cache folder. FindInterruptedSave and
 * RestoreInterruptedSave are checked against what killed or failing saves leave behind.
 */
#include "platform/core/FileStream.h"
#include "FileContent.h"
#include "KilledSave.h"
#include "TestFolder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder from NewTestFolder; the tests that switch to another user rely on
// the modes set in SetUp, so that the child can still reach docs and cache.
class FileStream : public testing::Test {
protected:
  void SetUp() override {
    // docs holds the documents; cache becomes XDG_CACHE_HOME below, so that every backup a save
    // makes lands where Backups() counts it.
    FFolder = NewTestFolder("korvex-files");
    fs::create_directories(FFolder / "docs");
    fs::create_directories(FFolder / "cache");
    ::chmod(FFolder.c_str(), 0755);
    ::chmod((FFolder / "cache").c_str(), 0777); // the ordinary user's backups go here too
    // The previous value, or the fact that there was none, is kept so that TearDown can put the
    // environment back exactly: an unset variable is not the same as an empty one.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    FOldCache = cache != nullptr ? std::optional<std::string>(cache) : std::nullopt;
    ::setenv("XDG_CACHE_HOME", (FFolder / "cache").c_str(), 1);
  }
  void TearDown() override {
    // Tests install fault hooks; clearing them here keeps one test's injected errors from reaching
    // the next test.
    InPlaceWriteFault = nullptr;
    LinkFault = nullptr;
    FolderSyncFault = nullptr;
    if (FOldCache)
      ::setenv("XDG_CACHE_HOME", FOldCache->c_str(), 1);
    else
      ::unsetenv("XDG_CACHE_HOME");
    // This runs after the environment is restored, and removes docs and cache together with
    // whatever the saves left in them.
    fs::remove_all(FFolder);
  }

  std::string PathOf(const std::string& name) const { return (FFolder / "docs" / name).string(); }
  fs::path Documents() const { return FFolder / "docs"; }
  // Counts regular files at any depth, so a backup in a subfolder of cache, such as the other-user
  // folder InChild sets, is counted too; folders and FIFOs are not.
  static size_t FilesIn(const fs::path& folder) {
    size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      count += entry.is_regular_file() ? 1 : 0;
    return count;
  }
  size_t Backups() const { return FilesIn(FFolder / "cache"); }

  // Writes without going through the code under test, to set up previous content; the temporary
  // stream is flushed and closed at the end of the statement.
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Same keeps the test's own user. Ordinary switches user only when the tests run as root;
  // otherwise it also runs as the current user.
  enum class TUser { Same, Ordinary };

  // Runs `body` in a child process, as an ordinary user if asked and the tests run as root; gives its exit
  // code.
  static int InChild(TUser user, const std::function<int()>& body) {
    // The child runs body and leaves through _exit, which skips the atexit handlers and gtest
    // state it inherited from the parent.
    const pid_t child = ::fork();
    if (child == 0) {
      if (user == TUser::Ordinary && ::geteuid() == 0) {
        // Backups are kept in a folder of each user's own.
        ::setenv("XDG_CACHE_HOME", (std::string(std::getenv("XDG_CACHE_HOME")) + "/other-user").c_str(), 1);
        // setuid comes after setenv, so the per-user cache path is in place before the switch.
        // Exit code 100 marks a failed switch, and no SaveOutcome code can be mistaken for it.
        if (::setuid(65534) != 0)
          ::_exit(100);
      }
      ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal gives 200, which no body that returns through SaveOutcome can
    // produce.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
  }

  // 0: saved; 1: "Cannot create file"; 2: "Stream write error"; 3: anything else.
  static int SaveOutcome(const std::string& path, std::string_view bytes) {
    try {
      // Any other exception type falls into 3, so a test that expects 1 or 2 fails if the save
      // reports the wrong kind of error.
      SaveFileAtomically(path, bytes);
      return 0;
    } catch (const EFCreateError&) {
      return 1;
    } catch (const EWriteError&) {
      return 2;
    } catch (...) {
      return 3;
    }
  }

  // Saves 1 MiB to `path`, in a child process whose disk fills up after 4 KiB; gives the SaveOutcome.
  static int SaveOnAFullDisk(const std::string& path) {
    // The lambda captures path by reference; after fork the child has its own copy of the parent's
    // memory, so the reference is still valid there.
    return InChild(TUser::Same, [&] {
      // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
      // child, so the save gets to report it.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      // 1 << 20 is 1,048,576 bytes against a limit of 4,096, so the write fails after the first 4
      // KiB; callers expect outcome 2.
      return SaveOutcome(path, std::string(1 << 20, 'x'));
    });
  }

  // Saves in a child that is killed after `delay`: whatever the moment, no other outcome may be seen.
  static void SaveKilledAfter(const std::string& path, const std::string& bytes,
                              std::chrono::microseconds delay) {
    // Unlike InChild, this helper ignores the child's exit status; the test judges the result only
    // by what is left on disk.
    const pid_t child = ::fork();
    if (child == 0) {
      SaveFileAtomically(path, bytes);
      ::_exit(0);
    }
    // The kill can land at any stage of the save. A delay of 0 may stop the child before it has
    // started.
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
  }

  // A file with a second name, both in the documents folder.
  std::string MakeLinkedPair(const std::string& bytes) {
    // b.ini becomes a second name for the same file, which puts saves of a.ini on the in-place
    // path that uses a backup.
    WriteFile(PathOf("a.ini"), bytes);
    fs::create_hard_link(PathOf("a.ini"), PathOf("b.ini"));
    return PathOf("a.ini");
  }

  // The root of this test's files; TearDown deletes it.
  fs::path FFolder;
  // XDG_CACHE_HOME as it was before SetUp, or nullopt when it was unset.
  std::optional<std::string> FOldCache;
};

// The bytes include NUL, 0x80, 0xff and CR LF, which a text-mode or C-string path would alter; the
// empty save then checks that the file is cut to zero length.
TEST_F(FileStream, ReadsAndReplacesBytesExactly) {
  const std::string path = PathOf("a.ini");
  const std::string bytes("x\0\x80\xff\r\n", 6);
  SaveFileAtomically(path, bytes);
  EXPECT_EQ(ReadFileBytes(path), bytes);
  SaveFileAtomically(path, "");
  EXPECT_EQ(ReadFileBytes(path), "");
  EXPECT_EQ(FilesIn(Documents()), 1u) << "no temporary file is left behind";
}

// The link is relative, so it resolves inside docs. The save must change real.ini's content and
// keep its 0640 mode, not replace the link itself.
TEST_F(FileStream, KeepsPermissionsAndWritesThroughLinks) {
  const std::string real = PathOf("real.ini");
  const std::string link = PathOf("link.ini");
  WriteFile(real, "old");
  ::chmod(real.c_str(), 0640);
  fs::create_symlink("real.ini", link);

  SaveFileAtomically(link, "new");

  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(FileContent(real), "new");
  struct stat info {};
  ::stat(real.c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FileStream, OpenAndCreateErrorsNameThePathAndTheReason) {
  const std::string missing = PathOf("nofolder/a.ini");
  // The inner try checks the message and then rethrows, so EXPECT_THROW still sees the exception
  // type.
  EXPECT_THROW(
      {
        try {
          ReadFileBytes(missing);
        } catch (const EFOpenError& e) {
          EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\". No such file or directory");
          throw;
        }
      },
      EFOpenError);
  EXPECT_THROW(
      {
        try {
          SaveFileAtomically(missing, "x");
        } catch (const EFCreateError& e) {
          EXPECT_EQ(e.Message(), "Cannot create file \"" + missing + "\". No such file or directory");
          throw;
        }
      },
      EFCreateError);
  // Naming a folder as the target also gives a create error.
  EXPECT_THROW(SaveFileAtomically(Documents().string(), "x"), EFCreateError);
}

// The symlink counts because it resolves to a regular file; the FIFO, the folder, /dev/null and
// the empty path do not.
TEST_F(FileStream, OnlyRegularFilesCountAsDocuments) {
  const std::string fifo = PathOf("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(PathOf("a.ini"), "");
  fs::create_symlink("a.ini", PathOf("link"));

  EXPECT_TRUE(IsExistingFile(PathOf("a.ini")));
  EXPECT_TRUE(IsExistingFile(PathOf("link")));
  EXPECT_FALSE(IsExistingFile(fifo));
  EXPECT_FALSE(IsExistingFile(Documents().string()));
  EXPECT_FALSE(IsExistingFile("/dev/null"));
  EXPECT_FALSE(IsExistingFile(""));
  EXPECT_THROW(ReadFileBytes(fifo), EFOpenError) << "reading a FIFO must not block";
}

// /dev/zero never reaches end of file. Both it and the FIFO are refused before any read, and the
// FIFO is still a FIFO after the attempted save.
TEST_F(FileStream, FifosAndDevicesAreNeitherReadNorReplaced) {
  const std::string fifo = PathOf("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    try {
      ReadFileBytes(path);
      ADD_FAILURE() << path << " was read";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Message(), "Cannot open file \"" + path + "\". Not a regular file");
    }
  }
  try {
    SaveFileAtomically(fifo, "x");
    ADD_FAILURE() << "the FIFO was replaced";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + fifo + "\". Not a regular file");
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// Files in /proc report a size of 0 but have content, so reading must go on until read reports end
// of file, not stop at st_size.
TEST_F(FileStream, ReadsToTheEndWhateverTheSizeSaid) {
  struct stat info {};
  ASSERT_EQ(::stat("/proc/version", &info), 0);
  ASSERT_EQ(info.st_size, 0) << "the kernel's files report no size";
  const std::string bytes = ReadFileBytes("/proc/version");
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes, FileContent("/proc/version"));
}

// Saving through one name of a hard-linked pair must keep the inode, so the content is written
// into the existing file instead of a new one being renamed over it.
TEST_F(FileStream, HardLinkedFileIsWrittenInPlaceAndStaysLinked) {
  const std::string path = MakeLinkedPair("old");
  SaveFileAtomically(path, "new");
  EXPECT_EQ(FileContent(PathOf("b.ini")), "new");
  EXPECT_TRUE(fs::equivalent(path, PathOf("b.ini")));
  EXPECT_EQ(FilesIn(Documents()), 2u);
  EXPECT_EQ(Backups(), 0u) << "the backup is deleted once the file is written";

  // A longer content followed by a shorter one checks that the in-place write cuts the file to the
  // new length.
  SaveFileAtomically(path, "shorter, then longer than before");
  SaveFileAtomically(path, "ab");
  EXPECT_EQ(FileContent(PathOf("b.ini")), "ab") << "a shorter content leaves no tail of the longer one";
}

// On the full disk the in-place write fails. The backup in cache puts the old bytes back and is
// then deleted, and both names still point to one file.
TEST_F(FileStream, FailedWriteInPlacePutsThePreviousContentBack) {
  const std::string path = MakeLinkedPair("previous content");
  EXPECT_EQ(SaveOnAFullDisk(path), 2);
  EXPECT_EQ(FileContent(path), "previous content");
  EXPECT_TRUE(fs::equivalent(path, PathOf("b.ini")));
  EXPECT_EQ(Backups(), 0u);
}

TEST_F(FileStream, WhenThePreviousContentCannotBePutBackTheErrorNamesItsBackup) {
  const std::string path = MakeLinkedPair("previous content");
  // The first piece of the new content is written; every write after it fails, putting back included.
  static int writes = 0;
  // Because writes is static, a lambda that captures nothing can reach it; it is reset here so
  // that each run starts counting from zero.
  writes = 0;
  // The hook returns an errno value to inject, or 0 for none: the first call passes and every
  // later call gives EIO.
  InPlaceWriteFault = [] { return writes++ > 0 ? EIO : 0; };
  try {
    // 9 << 20 is 9 MiB, more than one piece, so a second write happens and fails after the first
    // piece has overwritten part of the file.
    SaveFileAtomically(path, std::string(9 << 20, 'n'));
    ADD_FAILURE() << "the save succeeded";
  } catch (const EWriteError& e) {
    const std::string prefix = "Stream write error \"" + path +
                               "\". Input/output error. The previous content of the file is kept in \"";
    ASSERT_TRUE(e.Message().starts_with(prefix)) << e.Message();
    // The backup path is the text between the prefix and the closing quote: the message's length,
    // minus the prefix, minus one for the quote.
    const std::string backup = e.Message().substr(prefix.size(), e.Message().size() - prefix.size() - 1);
    EXPECT_TRUE(backup.starts_with((FFolder / "cache").string() + "/")) << backup;
    EXPECT_EQ(FileContent(backup), "previous content");
  }
  // The backup stays, because it now holds the only whole copy of the previous content.
  EXPECT_EQ(Backups(), 1u);
}

TEST_F(FileStream, WriteErrorSaysWhyTheWriteFailed) {
  const std::string path = MakeLinkedPair("previous content");
  static int faults = 0;
  faults = 1;
  // faults starts at 1, so only the first write fails with ENOSPC; the writes that put the
  // previous content back then succeed.
  InPlaceWriteFault = [] { return faults-- > 0 ? ENOSPC : 0; };
  try {
    SaveFileAtomically(path, "new");
    ADD_FAILURE() << "the save succeeded";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Stream write error \"" + path + "\". No space left on device");
  }
  EXPECT_EQ(FileContent(path), "previous content");
}

// umask(027) sets the new mask and returns the old one. A new file at 0666 minus 027 gets 0640,
// and the second umask call returns 027 only if the save left the mask as it was.
TEST_F(FileStream, NewFileIsMadeWithTheProcessUmaskWhichStaysAsItWas) {
  const mode_t before = ::umask(027);
  SaveFileAtomically(PathOf("new.ini"), "x");
  const mode_t after = ::umask(before);
  struct stat info {};
  ::stat(PathOf("new.ini").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(after, 027u);
}

TEST_F(FileStream, BackupThatCannotBeMadeLeavesTheFileUntouched) {
  const std::string path = MakeLinkedPair("previous content");
  ::setenv("XDG_CACHE_HOME", path.c_str(), 1); // a file where the cache folder should be
  // XDG_CACHE_HOME now names a regular file, so the backup folder cannot be made and the in-place
  // save must stop before it touches the document.
  EXPECT_THROW(SaveFileAtomically(path, "new"), EFCreateError);
  EXPECT_EQ(FileContent(path), "previous content");
}

// A save killed at any moment leaves the previous content whole, in the file or in its backup, or the new
// content whole in the file; and never a temporary file beside the document.
TEST_F(FileStream, KilledSaveNeverLosesThePreviousContent) {
  // previous and next differ in both length and byte, so any mix of the two in the file compares
  // unequal to each of them.
  const std::string previous(2 << 20, 'o');
  const std::string next(3 << 20, 'n');
  for (const bool linked : {false, true}) {
    // Delays run from 0 to 60 ms. Every run starts with fresh docs and cache folders, so that what
    // one run leaves cannot satisfy the next.
    for (const int delay : {0, 200, 1000, 3000, 8000, 20000, 60000}) {
      SCOPED_TRACE(testing::Message()
                   << (linked ? "in place" : "replaced") << ", killed after " << delay << " us");
      fs::remove_all(Documents());
      fs::remove_all(FFolder / "cache");
      fs::create_directories(Documents());
      fs::create_directories(FFolder / "cache");
      const std::string path = linked ? MakeLinkedPair(previous) : PathOf("a.ini");
      if (!linked)
        WriteFile(path, previous);

      SaveKilledAfter(path, next, std::chrono::microseconds(delay));

      const std::string now = FileContent(path);
      // A killed in-place save may leave the file a mix of old and new bytes; that is acceptable
      // only when a regular file in cache still holds the whole previous content.
      bool previousKept = now == previous || now == next;
      for (const auto& entry : fs::recursive_directory_iterator(FFolder / "cache"))
        previousKept = previousKept || (entry.is_regular_file() && FileContent(entry.path()) == previous);
      EXPECT_TRUE(previousKept);
      // A kill between naming the temporary file and renaming it leaves the complete new content beside the
      // document; that one is offered back on the next open. Anything else left there would be litter.
      const size_t documentFiles = linked ? 2u : 1u;
      // In linked runs b.ini is a second document file, hence documentFiles is 2.
      const auto leftOver = FindInterruptedSave(path);
      if (leftOver && leftOver->Kind == TInterruptedSave::TKind::NewContent) {
        EXPECT_EQ(FileContent(leftOver->Path), next);
        EXPECT_EQ(FilesIn(Documents()), documentFiles + 1);
      } else {
        EXPECT_EQ(FilesIn(Documents()), documentFiles) << "no temporary file beside the document";
      }
    }
  }
}

// Outcome 1 means the save gave a create error instead of renaming a new file over the read-only
// one, even though the folder's 0777 mode would allow such a rename.
TEST_F(FileStream, ReadOnlyFileCannotBeReplacedByAnOrdinaryUser) {
  const std::string path = PathOf("locked.ini");
  WriteFile(path, "keep");
  ::chmod(path.c_str(), 0444);
  ::chmod(Documents().c_str(), 0777); // the folder is writable: only the file's own mode protects it

  EXPECT_EQ(InChild(TUser::Ordinary, [&] { return SaveOutcome(path, "lost"); }), 1);
  EXPECT_EQ(FileContent(path), "keep");
}

// The folder's 0755 mode denies the other user a new file beside the document, but the file's 0666
// mode lets it be written, so the save must still succeed, and the backup it used must be gone
// afterwards.
TEST_F(FileStream, FileInAFolderTheUserMayNotWriteIsStillSaved) {
  const std::string path = PathOf("shared.ini");
  WriteFile(path, "old");
  ::chmod(path.c_str(), 0666);
  ::chmod(Documents().c_str(), 0755);

  EXPECT_EQ(InChild(TUser::Ordinary, [&] { return SaveOutcome(path, "new"); }), 0);
  EXPECT_EQ(FileContent(path), "new");
  EXPECT_EQ(Backups(), 0u) << "the backup is deleted once the file is written";
}

// On the renaming path the temporary file hits the 4 KiB limit, so the save fails with a write
// error, the document is unchanged and the temporary file is deleted.
TEST_F(FileStream, FailedWriteLeavesThePreviousFileIntact) {
  const std::string path = PathOf("big.ini");
  WriteFile(path, "previous content");
  EXPECT_EQ(SaveOnAFullDisk(path), 2);
  EXPECT_EQ(FileContent(path), "previous content");
  EXPECT_EQ(FilesIn(Documents()), 1u) << "the temporary file is removed";
}

} // namespace

namespace {

// Lets the work go on for `steps` steps, then cancels it.
class TCancelAfter : public TProgress {
public:
  explicit TCancelAfter(int steps) : FSteps(steps) {}
  // Returns true while steps remain: with 1, the first step goes on and the second one cancels.
  bool Step(std::uint64_t, std::uint64_t) override { return FSteps-- > 0; }

private:
  int FSteps;
};

TEST_F(FileStream, CancelledSaveLeavesThePreviousFileAndNothingBeside) {
  // Both ways of saving: a new file renamed over the old one, and a hard-linked file written in place.
  const std::string big(9 << 20, 'x');
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "in place" : "renamed");
    const std::string path = linked ? MakeLinkedPair("previous") : PathOf("a.ini");
    if (!linked)
      WriteFile(path, "previous");
    // One step is allowed and then the save is cancelled, so SaveFileAtomically returns false
    // instead of throwing.
    TCancelAfter progress(1);
    EXPECT_FALSE(SaveFileAtomically(path, big, &progress));
    EXPECT_EQ(FileContent(path), "previous");
    EXPECT_EQ(FilesIn(Documents()), linked ? 2u : 1u);
    EXPECT_EQ(Backups(), 0u);
    // Empties docs, so the second pass of the loop starts without the first pass's files.
    fs::remove_all(Documents());
    fs::create_directories(Documents());
  }
}

TEST_F(FileStream, ReadsInPiecesToTheEnd) {
  // 10000 + 2 + 5000 = 15002 bytes, read in pieces of at most 4096, so there are at least four
  // calls, and each one is given the whole size.
  const std::string bytes = std::string(10000, 'a') + "\r\n" + std::string(5000, 'b');
  WriteFile(PathOf("a.ini"), bytes);
  std::string read;
  EXPECT_TRUE(ReadFilePieces(PathOf("a.ini"), 4096, [&](std::string_view piece, std::uint64_t size) {
    EXPECT_LE(piece.size(), 4096u);
    EXPECT_EQ(size, bytes.size());
    read.append(piece);
    return true;
  }));
  EXPECT_EQ(read, bytes);
  int pieces = 0;
  // The callback returns false on its second call, so ReadFilePieces stops there and returns
  // false.
  EXPECT_FALSE(
      ReadFilePieces(PathOf("a.ini"), 4096, [&](std::string_view, std::uint64_t) { return ++pieces < 2; }));
  EXPECT_EQ(pieces, 2) << "stops at the piece that says so";
  EXPECT_THROW(
      ReadFilePieces(PathOf("missing.ini"), 4096, [](std::string_view, std::uint64_t) { return true; }),
      EFOpenError);
}

} // namespace

namespace {

// Cancels at its `cancelAt`-th step, as a user's click at that moment would; a click that comes once the save
// has said it is finishing finds no Cancel to press.
class TCancelAtStep : public TProgress {
public:
  explicit TCancelAtStep(int cancelAt) : FCancelAt(cancelAt) {}
  // Only the step numbered FCancelAt counts as a click. If Finishing was already called, the click
  // is not offered and the save goes on.
  bool Step(std::uint64_t, std::uint64_t) override {
    if (FSteps++ != FCancelAt)
      return true;
    FClicked = true;
    FClickOffered = !FFinishing;
    return !FClickOffered;
  }
  // The save calls this when it starts to land the new content; any click after that point is
  // treated as never offered.
  void Finishing() override { FFinishing = true; }

  bool Clicked() const { return FClicked; }
  bool ClickOffered() const { return FClickOffered; }
  bool Finished() const { return FFinishing; }

private:
  int FCancelAt;
  int FSteps = 0;
  bool FFinishing = false;
  bool FClicked = false;
  bool FClickOffered = false;
};

// A cancel clicked at any step of either way of saving either leaves the file exactly as it was, or was never
// offered because the new content was already landing.
TEST_F(FileStream, CancelAtAnyStepLeavesTheFileOldOrWasNotOffered) {
  const std::string next(9 << 20, 'n');
  for (const bool linked : {false, true}) {
    // The loop has no fixed end: step grows until a save finishes without reaching the cancel
    // step, that is until it took fewer steps than step, and the run then breaks.
    for (int step = 0;; ++step) {
      SCOPED_TRACE(testing::Message() << (linked ? "in place" : "renamed") << ", cancelled at step " << step);
      fs::remove_all(Documents());
      fs::create_directories(Documents());
      const std::string previous(5 << 20, 'o');
      const std::string path = linked ? MakeLinkedPair(previous) : PathOf("a.ini");
      if (!linked)
        WriteFile(path, previous);

      TCancelAtStep progress(step);
      const bool saved = SaveFileAtomically(path, next, &progress);

      // The file is saved exactly when no click was offered. A click before Finishing cancels; a
      // click after it, or no click at all, lets the save land.
      EXPECT_EQ(saved, !progress.ClickOffered());
      EXPECT_EQ(FileContent(path), saved ? next : previous);
      EXPECT_EQ(FilesIn(Documents()), linked ? 2u : 1u);
      EXPECT_EQ(Backups(), 0u);
      EXPECT_TRUE(!saved || progress.Finished()) << "the save landed without saying that it was finishing";
      if (!progress.Clicked())
        break;
    }
  }
}

// The shared folder is 01777: anyone may add entries, and the sticky bit lets only owners remove
// them. The link belongs to the ordinary user and its target to root.
TEST_F(FileStream, LinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root, to save as the folder's owner against a link another user made";
  const fs::path shared = FFolder / "shared";
  fs::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  const std::string secret = PathOf("secret.ini");
  WriteFile(secret, "root only");
  ::chmod(secret.c_str(), 0600);
  const std::string planted = (shared / "app.ini").string();
  // The link is made in the child, so that it is owned by the other user.
  ASSERT_EQ(InChild(TUser::Ordinary, [&] { return ::symlink(secret.c_str(), planted.c_str()) == 0 ? 0 : 1; }),
            0);

  try {
    SaveFileAtomically(planted, "overwritten");
    ADD_FAILURE() << "the save followed the link";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + planted +
                               "\". It is a link that another user made in a shared folder");
  }
  EXPECT_EQ(FileContent(secret), "root only");
  EXPECT_TRUE(fs::is_symlink(planted));

  // The user's own link in the same folder is followed, as the system itself would.
  const std::string own = (shared / "own.ini").string();
  // This link is made by the test's own user, so the save follows it and writes the target.
  fs::create_symlink(secret, own);
  SaveFileAtomically(own, "new");
  EXPECT_EQ(FileContent(secret), "new");
}

// The access list of a file and the extended attributes it carries, as the system reports them.
std::string AttributesOf(const std::string& path) {
  // Builds one string that can be compared: the user.note attribute if it is present, getfacl's
  // listing without its header, and the permission bits.
  std::string text;
  char note[64] = {};
  // getxattr returns the value's length, or -1 when the attribute is absent, in which case text
  // stays empty.
  if (const ssize_t size = ::getxattr(path.c_str(), "user.note", note, sizeof note); size >= 0)
    text = "user.note=" + std::string(note, static_cast<size_t>(size)) + "\n";
  const std::string list = path + ".acl";
  // The listing goes through a temporary file beside path, which is removed whether getfacl
  // succeeded or not.
  if (std::system(("getfacl -cp '" + path + "' > '" + list + "' 2>/dev/null").c_str()) == 0)
    text += FileContent(list);
  fs::remove(list);
  struct stat info {};
  ::stat(path.c_str(), &info);
  // The mode is printed in decimal; that is enough, since only equality is compared.
  return text + "mode=" + std::to_string(info.st_mode & 07777);
}

TEST_F(FileStream, AccessListsAndExtendedAttributesSurviveBothWaysOfSaving) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "in place" : "renamed");
    fs::remove_all(Documents());
    fs::create_directories(Documents());
    const std::string path = linked ? MakeLinkedPair("old") : PathOf("a.ini");
    if (!linked)
      WriteFile(path, "old");
    ::chmod(path.c_str(), 0640);
    if (::setxattr(path.c_str(), "user.note", "kept", 4, 0) != 0)
      GTEST_SKIP() << "the temporary folder's file system keeps no extended attributes";
    if (std::system(("setfacl -m u:nobody:rw '" + path + "'").c_str()) != 0)
      GTEST_SKIP() << "the temporary folder's file system keeps no access lists";
    const std::string before = AttributesOf(path);
    // Confirms that the access entry took hold, without which the comparisons below would prove
    // nothing.
    ASSERT_NE(before.find("user:nobody:rw-"), std::string::npos) << before;

    SaveFileAtomically(path, "new");

    EXPECT_EQ(FileContent(path), "new");
    EXPECT_EQ(AttributesOf(path), before);
    // The ordinary user's save must succeed through the list's entry, and the attributes are
    // checked again after that second save.
    EXPECT_EQ(InChild(TUser::Ordinary, [&] { return SaveOutcome(path, "by nobody"); }), 0)
        << "the user the list lets write can still write";
    EXPECT_EQ(AttributesOf(path), before);
  }
}

TEST_F(FileStream, BackupFolderThatIsNotTheUsersOwnIsRefused) {
  // Each case plants something at BackupFolder() before a save that needs a backup.
  const fs::path backups = fs::path(BackupFolder());
  const fs::path elsewhere = FFolder / "elsewhere";
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"a link to another folder", [&] { fs::create_directory_symlink(elsewhere, backups); }},
      {"a folder others may enter",
       [&] {
         fs::create_directory(backups);
         ::chmod(backups.c_str(), 0755);
       }},
      {"another user's folder",
       [&] {
         fs::create_directory(backups);
         ::chmod(backups.c_str(), 0700);
         EXPECT_EQ(::chown(backups.c_str(), 65534, 65534), 0);
       }},
  };
  for (const auto& [name, plant] : cases) {
    SCOPED_TRACE(name);
    if (std::string_view(name) == "another user's folder" && ::geteuid() != 0)
      continue; // only root can give a folder away
    fs::remove_all(backups);
    fs::remove_all(Documents());
    fs::create_directories(Documents());
    fs::create_directories(elsewhere);
    plant();
    // The linked pair forces the in-place path, which is the one that makes a backup.
    const std::string path = MakeLinkedPair("previous");
    try {
      SaveFileAtomically(path, "new");
      ADD_FAILURE() << "the backup folder was used";
    } catch (const EFCreateError& e) {
      EXPECT_EQ(e.Message(), "Cannot create file \"" + backups.string() +
                                 "\". The folder for backups is not the user's own, closed to others");
    }
    EXPECT_EQ(FileContent(path), "previous");
    // elsewhere stays empty, so no backup was written through the link.
    EXPECT_TRUE(fs::is_empty(elsewhere));
    fs::remove_all(backups);
  }
}

TEST_F(FileStream, BackupErrorNamesTheBackupFolderAndTheReason) {
  const std::string path = MakeLinkedPair(std::string(1 << 20, 'p'));
  // The 4 KiB limit stops the copy of the 1 MiB content into the backup, so the save fails before
  // it writes the document. The child returns 0 for the expected message, 1 for any other create
  // error, and 2 when no create error is thrown.
  const int outcome = InChild(TUser::Same, [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      SaveFileAtomically(path, "new");
    } catch (const EFCreateError& e) {
      return e.Message() == "Cannot create file \"" + BackupFolder() + "\". File too large" ? 0 : 1;
    }
    return 2;
  });
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(FileContent(path), std::string(1 << 20, 'p'));
}

TEST_F(FileStream, NamesAtTheSystemsLimitSave) {
  // A stem of length minus 4 plus ".ini" gives names of 240, 247 and 255 bytes. Adding 9 bytes, as
  // .~a.ini.Ab3dE9 adds to a.ini, would give 249, 256 and 264, and the last two are past 255.
  for (const size_t length : {size_t(240), size_t(247), size_t(255)}) {
    for (const bool linked : {false, true}) {
      SCOPED_TRACE(testing::Message() << length << " bytes, " << (linked ? "in place" : "renamed"));
      fs::remove_all(Documents());
      fs::create_directories(Documents());
      const std::string path = PathOf(std::string(length - 4, 'n') + ".ini");
      WriteFile(path, "old");
      if (linked)
        fs::create_hard_link(path, PathOf("other.ini"));
      SaveFileAtomically(path, "new");
      EXPECT_EQ(FileContent(path), "new");
      EXPECT_EQ(FilesIn(Documents()), linked ? 2u : 1u);
      EXPECT_EQ(Backups(), 0u);
    }
  }
}

// An in-place save killed after it wrote the first few megabytes of the new content: half old, half new.
TEST_F(FileStream, InPlaceSaveKilledMidwayIsOfferedBackAndRestoredExactly) {
  // The trailing "end" marks the tail, so a restore that lost the last bytes would compare
  // unequal.
  const std::string previous = std::string(6 << 20, 'o') + "end";
  const std::string path = MakeLinkedPair(previous);
  ASSERT_TRUE(SaveKilledAfterFirstPiece(path, std::string(9 << 20, 'n')));
  // The document must really have changed, or the restore below would prove nothing.
  ASSERT_NE(FileContent(path), previous);

  const std::optional<TInterruptedSave> found = FindInterruptedSave(path);
  ASSERT_TRUE(found);
  // PreviousContent means it is the backup that is offered, not a new file beside the document.
  EXPECT_EQ(found->Kind, TInterruptedSave::TKind::PreviousContent);
  RestoreInterruptedSave(path, *found);

  EXPECT_EQ(FileContent(path), previous);
  EXPECT_TRUE(fs::equivalent(path, PathOf("b.ini")));
  EXPECT_EQ(Backups(), 0u);
  // Restoring uses up the backup, so nothing is offered any more.
  EXPECT_FALSE(FindInterruptedSave(path));
}

TEST_F(FileStream, NewContentLeftUnrenamedIsOfferedBackAndPutInPlace) {
  const std::string path = PathOf("a.ini");
  WriteFile(path, "old");
  // Of these three files, only the first is a leftover of a.ini: the second has a longer ending
  // than Ab3dE9, and the third belongs to b.ini.
  WriteFile(PathOf(".~a.ini.Ab3dE9"), "the new content");
  WriteFile(PathOf(".~a.ini.longer-ending"), "not a temporary file of ours");
  WriteFile(PathOf(".~b.ini.Ab3dE9"), "another document's");

  const std::optional<TInterruptedSave> found = FindInterruptedSave(path);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Kind, TInterruptedSave::TKind::NewContent);
  EXPECT_EQ(FileContent(path), "old") << "finding changes nothing";
  RestoreInterruptedSave(path, *found);

  EXPECT_EQ(FileContent(path), "the new content");
  EXPECT_FALSE(FindInterruptedSave(path));
  EXPECT_EQ(FilesIn(Documents()), 3u) << "the files that are not leftovers of this document stay";
}

TEST_F(FileStream, LeftoversAreNotOfferedWhenAnotherUserMadeThemAndGoOnceASaveSucceeds) {
  const std::string path = PathOf("a.ini");
  WriteFile(path, "old");
  ::chmod(Documents().c_str(), 0777);
  // The child, as the other user when the tests run as root, makes .~a.ini.Zz9Zz9 by saving to it;
  // the folder's 0777 mode allows that.
  ASSERT_EQ(InChild(TUser::Ordinary, [&] { return SaveOutcome(PathOf(".~a.ini.Zz9Zz9"), "planted"); }), 0);
  EXPECT_TRUE(::geteuid() != 0 || !FindInterruptedSave(path)) << "another user's file is no leftover of ours";

  WriteFile(PathOf(".~a.ini.Ab3dE9"), "left over");
  ASSERT_TRUE(FindInterruptedSave(path));
  // A successful save of a.ini deletes its leftover, so nothing is offered afterwards.
  SaveFileAtomically(path, "saved");
  EXPECT_FALSE(FindInterruptedSave(path));
}

} // namespace

namespace {

// The files of a folder, by name.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Sorted, so that the comparisons do not depend on the order in which the folder lists its
  // entries.
  std::sort(names.begin(), names.end());
  return names;
}

// What a file system without hard links does to a save: each way it refuses a link.
TEST_F(FileStream, SavesWhereFilesCannotBeLinked) {
  for (const int refusal : {EPERM, EOPNOTSUPP}) {
    SCOPED_TRACE(refusal);
    fs::remove_all(Documents());
    fs::create_directories(Documents());
    static int error = 0;
    error = refusal;
    // Being static, error is reachable from a lambda that captures nothing.
    LinkFault = [] { return error; };
    const std::string path = PathOf("a.ini");

    // With linking refused, the first save creates the file and the second replaces a file at 0640
    // while keeping that mode.
    SaveFileAtomically(path, "first");
    EXPECT_EQ(FileContent(path), "first");
    ::chmod(path.c_str(), 0640);
    SaveFileAtomically(path, "second, longer");
    EXPECT_EQ(FileContent(path), "second, longer");

    struct stat info {};
    ::stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(NamesIn(Documents()), std::vector<std::string>{"a.ini"}) << "nothing is left beside it";
    EXPECT_EQ(Backups(), 0u);
    EXPECT_FALSE(FindInterruptedSave(path));
  }
}

// A save killed while it wrote the file it renames from leaves that file half written: never offered, since
// the document itself is whole, and deleted by the next save.
TEST_F(FileStream, HalfWrittenFileOfASaveWithoutLinksIsDeletedNotOffered) {
  const std::string path = PathOf("a.ini");
  WriteFile(path, "previous");
  // A .# name, unlike the .~ names above, marks a half-written file of a save without links; it is
  // never offered.
  WriteFile(PathOf(".#a.ini.Ab3dE9"), "half of the");
  WriteFile(PathOf(".#b.ini.Ab3dE9"), "another document's");

  EXPECT_FALSE(FindInterruptedSave(path));
  LinkFault = [] { return EPERM; };
  SaveFileAtomically(path, "saved");

  EXPECT_EQ(FileContent(path), "saved");
  // Only a.ini's half-written file is deleted; b.ini's stays, and it sorts first because '.' comes
  // before 'a'.
  EXPECT_EQ(NamesIn(Documents()), (std::vector<std::string>{".#b.ini.Ab3dE9", "a.ini"}));
}

TEST_F(FileStream, SaveIsNotDoneUntilItsFolderIsOnTheDisk) {
  const std::string path = PathOf("a.ini");
  WriteFile(path, "previous");
  // Only the sync of the folder fails; the error still names the document and gives the errno
  // text.
  FolderSyncFault = [] { return EIO; };
  try {
    SaveFileAtomically(path, "new");
    ADD_FAILURE() << "the save said it was done";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Stream write error \"" + path + "\". Input/output error");
  }
}

// The kernel's own files take no write: a save into one fails and leaves no backup of it behind.
TEST_F(FileStream, FileThatTakesNoWriteLeavesNoBackup) {
  const std::string path = "/proc/self/status";
  // Any failure will do; the checks are that no backup is kept in cache and that no leftover is
  // offered afterwards.
  EXPECT_NE(SaveOutcome(path, "new"), 0);
  EXPECT_EQ(Backups(), 0u);
  EXPECT_FALSE(FindInterruptedSave(path));
}

// A real exFAT file system, in an image file mounted through FUSE for the test's length. It needs root (for
// the loop device that the FUSE driver mounts) and /dev/fuse; Unavailable() says why it could not be had.
class TExfatImage {
public:
  // Each step sets FUnavailable and returns when it fails, so the destructor undoes only what was
  // done: FMounted records the mount and FDevice the loop device.
  explicit TExfatImage(const fs::path& folder) : FImage(folder / "exfat.img"), FMount(folder / "exfat") {
    if (::geteuid() != 0) {
      FUnavailable = "mounting a file system image needs root";
      return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      FUnavailable = "FUSE is unavailable here (no usable /dev/fuse)";
      return;
    }
    fs::create_directories(FMount);
    std::ofstream(FImage).close();
    // An empty file of 32 MiB for mkfs.exfat to format.
    fs::resize_file(FImage, 32 << 20);
    if (Run("mkfs.exfat '" + FImage.string() + "' > /dev/null") != 0) {
      FUnavailable = "mkfs.exfat (exfatprogs) failed or is missing";
      return;
    }
    const std::string device = FMount.string() + ".device";
    if (Run("losetup -f --show '" + FImage.string() + "' > '" + device + "'") != 0) {
      FUnavailable = "no loop device for the image";
      return;
    }
    FDevice = FileContent(device);
    // losetup prints the device name followed by a newline, which is trimmed here before the name
    // goes into commands.
    FDevice.erase(FDevice.find_last_not_of('\n') + 1);
    if (Run("mount.exfat-fuse '" + FDevice + "' '" + FMount.string() + "'") != 0) {
      FUnavailable = "mount.exfat-fuse (exfat-fuse) failed or is missing";
      return;
    }
    FMounted = true;
  }
  // A copy would unmount and detach the loop device a second time.
  TExfatImage(const TExfatImage&) = delete;
  TExfatImage& operator=(const TExfatImage&) = delete;
  // Unmounts with fusermount, falling back to umount, before detaching the loop device the mount
  // is using.
  ~TExfatImage() {
    if (FMounted)
      Run("fusermount -u '" + FMount.string() + "' || umount '" + FMount.string() + "'");
    if (!FDevice.empty())
      Run("losetup -d '" + FDevice + "'");
  }

  const std::string& Unavailable() const { return FUnavailable; }
  const fs::path& Folder() const { return FMount; }

private:
  // stderr is discarded, so a missing tool shows only as a nonzero status.
  static int Run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

  fs::path FImage;
  fs::path FMount;
  std::string FDevice;
  std::string FUnavailable;
  bool FMounted = false;
};

TEST_F(FileStream, SavesOnExfatAndLeavesNothingBehind) {
  const TExfatImage exfat(FFolder);
  if (!exfat.Unavailable().empty())
    GTEST_SKIP() << exfat.Unavailable();
  const std::string path = (exfat.Folder() / "config.ini").string();
  WriteFile(path, "old");
  // The failed link shows that the mount really keeps no hard links, so the saves below take the
  // way without links.
  ASSERT_NE(::link(path.c_str(), (path + ".second").c_str()), 0) << "exFAT keeps no hard links";

  SaveFileAtomically(path, "[a]\r\nkey=1\r\n");
  SaveFileAtomically(path, "[a]\r\nkey=2\r\n");
  // A 9 MiB save between small ones checks that the larger file is replaced and then shrinks back.
  SaveFileAtomically(path, std::string(9 << 20, 'x'));
  SaveFileAtomically(path, "[a]\r\nkey=3\r\n");

  EXPECT_EQ(FileContent(path), "[a]\r\nkey=3\r\n");
  EXPECT_EQ(NamesIn(exfat.Folder()), std::vector<std::string>{"config.ini"});
  EXPECT_EQ(Backups(), 0u);

  // A save killed midway leaves nothing that outlives the next save.
  SaveKilledAfter(path, std::string(20 << 20, 'k'), std::chrono::microseconds(20000));
  // The killed save may or may not have landed, but either way only one whole content is seen, and
  // the next save leaves config.ini alone in the folder.
  const std::string now = FileContent(path);
  EXPECT_TRUE(now == "[a]\r\nkey=3\r\n" || now == std::string(20 << 20, 'k'));
  SaveFileAtomically(path, "[a]\r\nkey=4\r\n");
  EXPECT_EQ(FileContent(path), "[a]\r\nkey=4\r\n");
  EXPECT_EQ(NamesIn(exfat.Folder()), std::vector<std::string>{"config.ini"});
}

} // namespace
