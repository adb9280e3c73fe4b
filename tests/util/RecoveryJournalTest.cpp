// The recovery journal: its bytes read back whole and after any cut, the edits applied, the checks that say
// whether they still belong to a file, and the journal files with their permissions and locks.
#include "util/RecoveryJournal.h"
#include "CoarseClock.h"
#include "FileContent.h"
#include "TestFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Three bases: an unnamed document with nothing known about it, a named file with an identity, a
// checksum and a BOM encoding, and a missing file whose name holds a byte outside ASCII, with yet
// another encoding.
const TJournalBase kBases[] = {
    {"", std::nullopt, std::nullopt, TTextEncoding::Utf8},
    {"/home/u/app.ini", TFileIdentity{1, 2, 3, 4, 5}, 0xFEDCBA9876543210ull, TTextEncoding::Utf8Bom},
    {"/missing \xE9.ini", std::nullopt, std::nullopt, TTextEncoding::Windows1252},
};

// The position and length stay zero because, as the tests below show, a snapshot replaces the
// whole text whatever stood before it.
TJournalEdit Snapshot(std::string text, TLineBreak lineBreak) {
  return {0, 0, std::move(text), TJournalEditKind::Snapshot, lineBreak};
}

// A line break record carries only the style; it has no position, length or text.
TJournalEdit LineBreak(TLineBreak lineBreak) {
  return {0, 0, "", TJournalEditKind::LineBreak, lineBreak};
}

// An edit is a position, a count of bytes removed there and the text inserted there; the second
// edit is given an explicit length of 4 because its text contains a zero byte.
const std::vector<TJournalEdit> kEdits = {{0, 0, "[s]\r\n"}, {5, 0, std::string("k=\0\xFF", 4)},
                                          {2, 3, ""},        {0, 1, "x"},
                                          {1, 0, ""},        LineBreak(TLineBreak::Lf),
                                          {2, 0, "\r\n"},    Snapshot("a\rb\r\n", TLineBreak::Cr),
                                          {0, 1, "A"}};

// The header comes first, then each edit is appended in order with the same encoder the journal
// itself uses.
std::string Journal(const TJournalBase& base, const std::vector<TJournalEdit>& edits) {
  std::string bytes = EncodeJournalHeader(base);
  for (const TJournalEdit& edit : edits)
    EncodeJournal(bytes, edit);
  return bytes;
}

TEST(RecoveryJournal, ReadsBackEveryBaseAndEdit) {
  for (const TJournalBase& base : kBases) {
    const std::optional<TJournal> journal = DecodeJournal(Journal(base, kEdits));
    ASSERT_TRUE(journal) << base.Path;
    EXPECT_EQ(journal->Base, base);
    EXPECT_EQ(journal->Edits, kEdits);
    // Whole means the bytes ended exactly at the end of a record, with no partial record left
    // over.
    EXPECT_TRUE(journal->Whole);
    // DecodeJournalBase must read the base from a prefix of at most kJournalBaseLimit bytes, even
    // when that prefix also holds the start of the records.
    EXPECT_EQ(DecodeJournalBase(Journal(base, kEdits).substr(0, kJournalBaseLimit)), base)
        << "the header alone, from the journal's start";
  }
}

// A crash may cut the file anywhere: what is left gives the edits whose records are whole, and a damaged byte
// ends the journal where it is.
TEST(RecoveryJournal, ACutOrDamagedJournalKeepsTheWholeRecordsBeforeIt) {
  // kBases[1] is used because it fills every field of the base, so a cut inside any of them is
  // exercised.
  const std::string header = EncodeJournalHeader(kBases[1]);
  std::vector<size_t> recordEnds;
  std::string bytes = header;
  for (const TJournalEdit& edit : kEdits) {
    EncodeJournal(bytes, edit);
    // recordEnds holds the offset just past each record, in ascending order, so any cut can be
    // mapped to the number of complete records before it.
    recordEnds.push_back(bytes.size());
  }
  // Every length from empty to complete is tried, which includes each record boundary.
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    const std::optional<TJournal> journal = DecodeJournal(std::string_view(bytes).substr(0, cut));
    if (cut < header.size()) {
      EXPECT_FALSE(journal) << cut;
      continue;
    }
    ASSERT_TRUE(journal) << cut;
    // upper_bound counts the record ends at or before the cut, so a cut that falls exactly on a
    // record's end counts that record as whole; with ends {h+10, h+20}, a cut at h+10 gives 1 and
    // a cut at h+19 also gives 1.
    const auto whole =
        static_cast<size_t>(std::upper_bound(recordEnds.begin(), recordEnds.end(), cut) - recordEnds.begin());
    EXPECT_EQ(journal->Edits,
              std::vector<TJournalEdit>(kEdits.begin(), kEdits.begin() + static_cast<long>(whole)))
        << cut;
    // Whole holds only on a boundary: right after the header or at one of the record ends, which
    // are distinct, so the count is 0 or 1.
    EXPECT_EQ(journal->Whole, cut == header.size() || std::ranges::count(recordEnds, cut) == 1) << cut;
  }
  for (size_t damaged = header.size(); damaged < bytes.size(); ++damaged) {
    std::string copy = bytes;
    // XOR with 0x40 flips one bit, so the byte always differs from the original whatever its
    // value.
    copy[damaged] = static_cast<char>(copy[damaged] ^ 0x40);
    // This counts the records ending at or before the damaged offset, which are the records lying
    // wholly before the damaged byte; an offset equal to a record end is the first byte of the
    // next record.
    const auto record = static_cast<size_t>(std::upper_bound(recordEnds.begin(), recordEnds.end(), damaged) -
                                            recordEnds.begin());
    const std::optional<TJournal> journal = DecodeJournal(copy);
    // The header is never damaged here, so a journal is expected; it keeps only the records before
    // the damaged one and is never reported as whole.
    EXPECT_EQ(journal->Edits,
              std::vector<TJournalEdit>(kEdits.begin(), kEdits.begin() + static_cast<long>(record)))
        << damaged;
    EXPECT_FALSE(journal->Whole) << damaged;
  }
}

TEST(RecoveryJournal, EditsApplyInOrderOnlyWhereTheyFit) {
  const std::vector<TJournalEdit> firstFive(kEdits.begin(), kEdits.begin() + 5);
  std::string text;
  ASSERT_TRUE(ApplyEdits(text, firstFive));
  // Traced from empty: "[s]\r\n", then "k=" with a zero byte and a 0xFF byte appended at 5, then
  // the 3 bytes "]\r\n" removed at 2, then "[" replaced by "x", then a no-op, which leaves the 6
  // bytes shown.
  EXPECT_EQ(text, std::string("xsk=\0\xFF", 6));
  // None of the first five edits is a line break record or a snapshot, so they set no style.
  EXPECT_EQ(LineBreakOfEdits(firstFive), std::nullopt);
  // Each of these edits reaches past the text: an insert beyond the end of an empty text, a
  // removal of 2 bytes at 2 in a 3-byte text, a removal from text already emptied, a removal at 4
  // in "abab", a position so large that adding the length would wrap around, and an insert at 4
  // after LF conversion has shortened "a\r\nb" to 3 bytes.
  const std::pair<std::string, std::vector<TJournalEdit>> misfits[] = {
      {"", {{1, 0, "a"}}},
      {"abc", {{2, 2, ""}}},
      {"abc", {{0, 3, ""}, {0, 1, ""}}},
      {"ab", {{0, 0, "ab"}, {4, 1, ""}}},
      {"a", {{~0ull, 2, ""}}},
      {"a\r\nb", {LineBreak(TLineBreak::Lf), {4, 0, "c"}}},
  };
  // The binding copies each row, so ApplyEdits can change start without touching the table.
  for (auto [start, edits] : misfits)
    EXPECT_FALSE(ApplyEdits(start, edits)) << start;
}

// A line break record makes every break the style's; a snapshot is the whole text, whatever came before.
TEST(RecoveryJournal, LineBreaksAndSnapshotsMakeTheTextAsItWas) {
  const struct {
    const char* Case;
    std::string Start;
    std::vector<TJournalEdit> Edits;
    std::string Text;
    std::optional<TLineBreak> Style;
  } cases[] = {
      {"to LF", "a\r\nb\rc\n", {LineBreak(TLineBreak::Lf)}, "a\nb\nc\n", TLineBreak::Lf},
      {"to CR, then typed", "a\r\nb", {LineBreak(TLineBreak::Cr), {2, 0, "x"}}, "a\rxb", TLineBreak::Cr},
      {"a snapshot",
       "old",
       {{0, 1, ""}, Snapshot("new\n", TLineBreak::Lf), {0, 1, "N"}},
       "New\n",
       TLineBreak::Lf},
      {"a snapshot, then a style",
       "",
       {Snapshot("a\n", TLineBreak::Lf), LineBreak(TLineBreak::CrLf)},
       "a\r\n",
       TLineBreak::CrLf},
  };
  // "to CR, then typed": "a\r\nb" becomes "a\rb", then x is inserted at 2, giving "a\rxb"; in "a
  // snapshot", the removal applied to "old" is overwritten by "new\n", which then becomes "New\n".
  for (const auto& row : cases) {
    std::string text = row.Start;
    EXPECT_TRUE(ApplyEdits(text, row.Edits)) << row.Case;
    EXPECT_EQ(text, row.Text) << row.Case;
    // The style reported is the one set last, whether by a snapshot or by a line break record, as
    // the fourth case shows.
    EXPECT_EQ(LineBreakOfEdits(row.Edits), row.Style) << row.Case;
  }
}

TEST(RecoveryJournal, ChecksumDependsOnTheBytesNotOnHowTheyArePieced) {
  const std::string bytes = "[section]\r\nkey=a value of some length\r\n\xE9";
  TChecksum whole;
  whole.Add(bytes);
  for (size_t first = 0; first <= bytes.size(); ++first) {
    // The first cut covers every offset, including empty pieces; the second advances by 5 to keep
    // the number of splits small.
    for (size_t second = first; second <= bytes.size(); second += 5) {
      TChecksum pieces;
      pieces.Add(bytes.substr(0, first));
      pieces.Add(bytes.substr(first, second - first));
      pieces.Add(bytes.substr(second));
      EXPECT_EQ(pieces.Value(), whole.Value()) << first << " " << second;
    }
  }
  // Three near misses: the first byte dropped, a zero byte added, and one character changed.
  for (const std::string& other : {bytes.substr(1), bytes + '\0', std::string(bytes).replace(3, 1, "S")}) {
    TChecksum changed;
    changed.Add(other);
    EXPECT_NE(changed.Value(), whole.Value());
  }
}

class RecoveryFiles : public testing::Test {
public:
  void SetUp() override {
    FFolder = NewTestFolder("korvex-recovery");
    fs::create_directories(FFolder);
  }
  void TearDown() override {
    // Permissions are restored first so that remove_all can enter and delete the folder whatever a
    // test left on it.
    fs::permissions(FFolder, fs::perms::owner_all);
    fs::remove_all(FFolder);
  }
  // The recovery folder lies three levels below FFolder; the first test shows that the journal
  // creates the missing levels itself.
  std::string Folder() const { return (FFolder / "state/korvex/recovery").string(); }
  // lstat reports a symbolic link's own mode rather than its target's; the mask drops the file
  // type bits and keeps the permission and special bits.
  static unsigned Mode(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
  }

  fs::path FFolder;
};

TEST_F(RecoveryFiles, JournalFileIsPrivateAndHoldsTheBaseAndTheEditsFlushed) {
  const std::string document = (FFolder / "app.ini").string();
  std::ofstream(document, std::ios::binary) << "k=v\n";
  TRecoveryJournal journal(Folder());
  // The base is given no checksum; the journal file read back below carries the document's
  // checksum anyway.
  journal.Restart({document, FileIdentityOf(document), std::nullopt});
  journal.Record(0, 0, "a");
  EXPECT_TRUE(journal.FilePath().empty()) << "nothing is written before the flush";
  journal.Flush();
  journal.Record(1, 0, "b");
  journal.Flush();

  // The folder must be 0700 and the journal file 0600, owner only, whatever the process umask
  // would have given.
  EXPECT_EQ(Mode(Folder()), 0700u);
  EXPECT_EQ(Mode(journal.FilePath()), 0600u);
  const std::optional<TJournal> read = DecodeJournal(FileContent(journal.FilePath()));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Base.Path, document);
  EXPECT_EQ(read->Base.Identity, FileIdentityOf(document));
  EXPECT_EQ(read->Base.Checksum, FileChecksum(document));
  EXPECT_EQ(read->Edits, (std::vector<TJournalEdit>{{0, 0, "a"}, {1, 0, "b"}}));

  const std::string first = journal.FilePath();
  // Restarting drops the first journal file at once; the next flush writes a new file under a new
  // path.
  journal.Restart({document, FileIdentityOf(document), std::nullopt});
  EXPECT_FALSE(fs::exists(first)) << "a restart deletes the journal";
  journal.Record(0, 1, "");
  journal.Flush();
  const std::string second = journal.FilePath();
  journal.Remove();
  EXPECT_FALSE(fs::exists(second));
}

TEST_F(RecoveryFiles, AFolderOpenToOthersIsMadePrivateAndAPlantedLinkIsRefused) {
  fs::create_directories(Folder());
  // fs::perms::all is 0777, a folder anyone can write to.
  fs::permissions(Folder(), fs::perms::all);
  TRecoveryFile::Create(Folder()).Remove();
  EXPECT_EQ(Mode(Folder()), 0700u);

  fs::remove_all(Folder());
  fs::create_directory(FFolder / "elsewhere");
  // The recovery folder is replaced by a link to another folder; Create must throw and leave the
  // link's target empty.
  fs::create_directory_symlink(FFolder / "elsewhere", Folder());
  EXPECT_THROW(TRecoveryFile::Create(Folder()), ERecoveryError);
  EXPECT_TRUE(fs::is_empty(FFolder / "elsewhere"));
}

// A disk that is full, or a folder that cannot be made: told once, tried again quietly, and the edits of
// meanwhile are all written once it works again.
TEST_F(RecoveryFiles, AJournalThatCannotBeWrittenIsReportedOnceAndTriedAgain) {
  // A plain file named "state" makes the path of the recovery folder impossible to create.
  std::ofstream(FFolder / "state") << "a file where the folder should be";
  TRecoveryJournal journal(Folder());
  journal.Restart({});
  journal.Record(0, 0, "a");
  // Only the first failing flush throws; the flush after it, still failing, returns quietly.
  EXPECT_THROW(journal.Flush(), ERecoveryError);
  EXPECT_TRUE(journal.Failing());
  journal.Record(1, 0, "b");
  EXPECT_TRUE(journal.HasPending());
  bool again = true;
  EXPECT_NO_THROW(again = journal.Flush());
  // Flush returns false on a quiet retry that fails, and, as the end of this test shows, after an
  // ordinary successful flush as well.
  EXPECT_FALSE(again);

  fs::remove(FFolder / "state");
  journal.Record(2, 0, "c");
  // Flush returns true only on the flush that ends a run of failures, and that flush writes every
  // edit held back meanwhile.
  EXPECT_TRUE(journal.Flush()) << "working again";
  EXPECT_FALSE(journal.Failing());
  const std::optional<TJournal> read = DecodeJournal(FileContent(journal.FilePath()));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Edits, (std::vector<TJournalEdit>{{0, 0, "a"}, {1, 0, "b"}, {2, 0, "c"}}));
  journal.Record(3, 0, "d");
  EXPECT_FALSE(journal.Flush());
}

// A rebase starts a journal of its own from the text; the one before stays until the new one is written.
TEST_F(RecoveryFiles, ARebaseKeepsTheOldJournalUntilTheSnapshotIsWritten) {
  TRecoveryJournal journal(Folder());
  journal.Restart({});
  journal.Record(0, 0, "a");
  journal.Flush();
  const std::string old = journal.FilePath();
  journal.Rebase({"/gone.ini", std::nullopt, std::nullopt, TTextEncoding::Utf8}, "ab\n", TLineBreak::Lf);
  // After Rebase and before any flush, the old journal file must still exist, so a crash at that
  // point still leaves something to recover.
  EXPECT_TRUE(fs::exists(old));
  journal.Record(2, 0, "c");
  journal.Flush();
  EXPECT_FALSE(fs::exists(old));
  const std::optional<TJournal> read = DecodeJournal(FileContent(journal.FilePath()));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->StartsFromSnapshot());
  EXPECT_EQ(read->Base.Path, "/gone.ini");
  // The new journal starts with a snapshot of the text given to Rebase, followed by the edits
  // recorded after it.
  EXPECT_EQ(read->Edits, (std::vector<TJournalEdit>{Snapshot("ab\n", TLineBreak::Lf), {2, 0, "c"}}));
  journal.Remove();
}

TEST_F(RecoveryFiles, AJournalHeldByARunningCopyIsNeitherOfferedNorDeleted) {
  // held stays open in this process for the whole test; left is replaced by an empty
  // TRecoveryFile, which gives up its file without deleting it.
  TRecoveryFile held = TRecoveryFile::Create(Folder());
  TRecoveryFile left = TRecoveryFile::Create(Folder());
  const std::string leftPath = left.Path();
  left = TRecoveryFile(); // its program ended without deleting it

  // Only the file that no one holds is found; held must not be offered.
  std::vector<TRecoveryFile> unclaimed = TRecoveryFile::Unclaimed(Folder());
  ASSERT_EQ(unclaimed.size(), 1u);
  EXPECT_EQ(unclaimed[0].Path(), leftPath);
  EXPECT_TRUE(TRecoveryFile::Unclaimed(Folder()).empty()) << "the one found is now held by its finder";
  unclaimed[0].Remove();
  EXPECT_TRUE(fs::exists(held.Path()));
  EXPECT_FALSE(fs::exists(leftPath));
}

TEST_F(RecoveryFiles, BaseMatchesTheFileByIdentityOrContent) {
  const std::string document = (FFolder / "app.ini").string();
  std::ofstream(document, std::ios::binary) << "k=v\n";
  const TJournalBase base{document, FileIdentityOf(document), FileChecksum(document)};
  EXPECT_TRUE(BaseStillMatches(base));
  // An empty base, an unnamed document, always matches.
  EXPECT_TRUE(BaseStillMatches({}));

  fs::remove(document);
  EXPECT_FALSE(BaseStillMatches(base));
  // A base with neither identity nor checksum records that no file was there; it matches as long
  // as the file is still absent.
  EXPECT_TRUE(BaseStillMatches({document, std::nullopt, std::nullopt})) << "no file then, none now";
  std::ofstream(document, std::ios::binary) << "k=v\n";
  // The recreated file matches through its checksum, since its content is the same.
  EXPECT_TRUE(BaseStillMatches(base)) << "another file with the same content";
  // The file now exists where the base says there was none, so it does not match.
  EXPECT_FALSE(BaseStillMatches({document, std::nullopt, std::nullopt}));
  std::ofstream(document, std::ios::binary) << "k=w\n";
  EXPECT_FALSE(BaseStillMatches(base));
}

// Where the clock is coarse, a change of the same size keeps the file's identity: its content decides.
TEST_F(RecoveryFiles, OnACoarseClockTheBaseMatchesByContent) {
  const std::string document = (FFolder / "app.ini").string();
  std::ofstream(document, std::ios::binary) << "k=v\n";
  // SetCoarseTime and RewriteWithinTheSameTick come from CoarseClock.h; the ASSERT below makes
  // sure the identity really is unchanged, so only the content check can tell the files apart.
  SetCoarseTime(document);
  const TJournalBase base{document, FileIdentityOf(document), FileChecksum(document)};

  RewriteWithinTheSameTick(document, "k=w\n");
  ASSERT_EQ(FileIdentityOf(document), base.Identity);
  EXPECT_FALSE(BaseStillMatches(base));
  RewriteWithinTheSameTick(document, "k=v\n");
  EXPECT_TRUE(BaseStillMatches(base));
}

TEST_F(RecoveryFiles, BaseChecksumIsTakenAheadOnlyOfTheFileTheBaseNames) {
  const std::string document = (FFolder / "app.ini").string();
  std::ofstream(document, std::ios::binary) << "k=v\n";
  const std::optional<TFileIdentity> identity = FileIdentityOf(document);
  const std::optional<std::uint64_t> checksum = FileChecksum(document);
  const struct {
    const char* Case;
    TJournalBase Base;
    std::optional<std::uint64_t> Taken;
  } cases[] = {
      {"the loaded file", {document, identity, std::nullopt}, checksum},
      {"a file changed since",
       {document, TFileIdentity{identity->Device, identity->Inode, 1, 0, 0}, std::nullopt},
       std::nullopt},
      {"no file was there", {document, std::nullopt, std::nullopt}, std::nullopt},
      {"an unnamed document", {}, std::nullopt},
      {"a base that has one already", {document, identity, 7}, std::nullopt},
  };
  for (const auto& row : cases) {
    TBaseChecksum ahead;
    ahead.Start(row.Base);
    // Take gives a checksum only when the base names a file whose identity still matches and has
    // no checksum yet; every other row gives nothing.
    EXPECT_EQ(ahead.Take(), row.Taken) << row.Case;
    EXPECT_EQ(ahead.Take(), std::nullopt) << row.Case << ": taken once";
  }

  TBaseChecksum restarted;
  // The second Start replaces the first, so Take returns the checksum belonging to the later base.
  restarted.Start({document, TFileIdentity{}, std::nullopt});
  restarted.Start({document, identity, std::nullopt});
  EXPECT_EQ(restarted.Take(), checksum) << "the later base's";

  // A stop flag that is already set ends the reading, and FileChecksum then returns no value
  // rather than a checksum of part of the file.
  std::atomic<bool> stop = true;
  EXPECT_EQ(FileChecksum(document, &stop), std::nullopt) << "a stopped reading is no checksum";
}

TEST(RecoveryFolder, FollowsTheStateHomeOrTheHomeFolder) {
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr) << "HOME is not set";
  const char* oldState = std::getenv("XDG_STATE_HOME");
  const std::string saved = oldState != nullptr ? oldState : "";
  ::setenv("XDG_STATE_HOME", "/x/state", 1);
  EXPECT_EQ(RecoveryFolder(), "/x/state/korvex/recovery");
  ::setenv("XDG_STATE_HOME", "relative", 1);
  EXPECT_EQ(RecoveryFolder(), std::string(home) + "/.local/state/korvex/recovery");
  // The variable is put back as it was, or removed if it was not set before, so that later tests
  // see the original environment.
  if (oldState != nullptr)
    ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

} // namespace
