// The recovery journal: its bytes read back whole and after any cut, the edits applied, the checks that say
// whether they still belong to a file, and the journal files with their permissions and locks.
#include "util/RecoveryJournal.h"
#include "FileContent.h"
#include "TestFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const TJournalBase kBases[] = {
    {"", std::nullopt, std::nullopt, TTextEncoding::Utf8},
    {"/home/u/app.ini", TFileIdentity{1, 2, 3, 4, 5}, 0xFEDCBA9876543210ull, TTextEncoding::Utf8Bom},
    {"/missing \xE9.ini", std::nullopt, std::nullopt, TTextEncoding::Windows1252},
};

const std::vector<TJournalEdit> kEdits = {
    {0, 0, "[s]\r\n"}, {5, 0, std::string("k=\0\xFF", 4)}, {2, 3, ""}, {0, 1, "x"}, {1, 0, ""}};

std::string Journal(const TJournalBase& base, const std::vector<TJournalEdit>& edits) {
  std::string bytes = EncodeJournalHeader(base);
  for (const TJournalEdit& edit : edits)
    EncodeJournalEdit(bytes, edit.Start, edit.Removed, edit.Inserted);
  return bytes;
}

TEST(RecoveryJournal, ReadsBackEveryBaseAndEdit) {
  for (const TJournalBase& base : kBases) {
    const std::optional<TJournal> journal = DecodeJournal(Journal(base, kEdits));
    ASSERT_TRUE(journal) << base.Path;
    EXPECT_EQ(journal->Base, base);
    EXPECT_EQ(journal->Edits, kEdits);
  }
}

// A crash may cut the file anywhere: what is left gives the edits whose records are whole, and a damaged byte
// ends the journal where it is.
TEST(RecoveryJournal, ACutOrDamagedJournalKeepsTheWholeRecordsBeforeIt) {
  const std::string header = EncodeJournalHeader(kBases[1]);
  std::vector<size_t> recordEnds;
  std::string bytes = header;
  for (const TJournalEdit& edit : kEdits) {
    EncodeJournalEdit(bytes, edit.Start, edit.Removed, edit.Inserted);
    recordEnds.push_back(bytes.size());
  }
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    const std::optional<TJournal> journal = DecodeJournal(std::string_view(bytes).substr(0, cut));
    if (cut < header.size()) {
      EXPECT_FALSE(journal) << cut;
      continue;
    }
    ASSERT_TRUE(journal) << cut;
    const auto whole =
        static_cast<size_t>(std::upper_bound(recordEnds.begin(), recordEnds.end(), cut) - recordEnds.begin());
    EXPECT_EQ(journal->Edits,
              std::vector<TJournalEdit>(kEdits.begin(), kEdits.begin() + static_cast<long>(whole)))
        << cut;
  }
  for (size_t damaged = header.size(); damaged < bytes.size(); ++damaged) {
    std::string copy = bytes;
    copy[damaged] = static_cast<char>(copy[damaged] ^ 0x40);
    const auto record = static_cast<size_t>(std::upper_bound(recordEnds.begin(), recordEnds.end(), damaged) -
                                            recordEnds.begin());
    EXPECT_EQ(DecodeJournal(copy)->Edits,
              std::vector<TJournalEdit>(kEdits.begin(), kEdits.begin() + static_cast<long>(record)))
        << damaged;
  }
}

TEST(RecoveryJournal, EditsApplyInOrderOnlyWhereTheyFit) {
  std::string text;
  ASSERT_TRUE(EditsFit(0, kEdits));
  ApplyEdits(text, kEdits);
  EXPECT_EQ(text, std::string("xsk=\0\xFF", 6));
  const std::pair<std::uint64_t, std::vector<TJournalEdit>> misfits[] = {
      {0, {{1, 0, "a"}}},
      {3, {{2, 2, ""}}},
      {3, {{0, 3, ""}, {0, 1, ""}}},
      {2, {{0, 0, "ab"}, {4, 1, ""}}},
      {1, {{~0ull, 2, ""}}},
  };
  for (const auto& [length, edits] : misfits)
    EXPECT_FALSE(EditsFit(length, edits)) << length;
}

TEST(RecoveryJournal, ChecksumDependsOnTheBytesNotOnHowTheyArePieced) {
  const std::string bytes = "[section]\r\nkey=a value of some length\r\n\xE9";
  TChecksum whole;
  whole.Add(bytes);
  for (size_t first = 0; first <= bytes.size(); ++first) {
    for (size_t second = first; second <= bytes.size(); second += 5) {
      TChecksum pieces;
      pieces.Add(bytes.substr(0, first));
      pieces.Add(bytes.substr(first, second - first));
      pieces.Add(bytes.substr(second));
      EXPECT_EQ(pieces.Value(), whole.Value()) << first << " " << second;
    }
  }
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
    fs::permissions(FFolder, fs::perms::owner_all);
    fs::remove_all(FFolder);
  }
  std::string Folder() const { return (FFolder / "state/korvex/recovery").string(); }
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
  journal.Restart({document, FileIdentityOf(document), std::nullopt});
  journal.Record(0, 0, "a");
  EXPECT_TRUE(journal.FilePath().empty()) << "nothing is written before the flush";
  journal.Flush();
  journal.Record(1, 0, "b");
  journal.Flush();

  EXPECT_EQ(Mode(Folder()), 0700u);
  EXPECT_EQ(Mode(journal.FilePath()), 0600u);
  const std::optional<TJournal> read = DecodeJournal(FileContent(journal.FilePath()));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Base.Path, document);
  EXPECT_EQ(read->Base.Identity, FileIdentityOf(document));
  EXPECT_EQ(read->Base.Checksum, FileChecksum(document));
  EXPECT_EQ(read->Edits, (std::vector<TJournalEdit>{{0, 0, "a"}, {1, 0, "b"}}));

  const std::string first = journal.FilePath();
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
  fs::permissions(Folder(), fs::perms::all);
  TRecoveryFile::Create(Folder()).Remove();
  EXPECT_EQ(Mode(Folder()), 0700u);

  fs::remove_all(Folder());
  fs::create_directory(FFolder / "elsewhere");
  fs::create_directory_symlink(FFolder / "elsewhere", Folder());
  EXPECT_THROW(TRecoveryFile::Create(Folder()), ERecoveryError);
  EXPECT_TRUE(fs::is_empty(FFolder / "elsewhere"));
}

TEST_F(RecoveryFiles, AJournalThatCannotBeWrittenIsReportedOnceAndStops) {
  std::ofstream(FFolder / "state") << "a file where the folder should be";
  TRecoveryJournal journal(Folder());
  journal.Restart({});
  journal.Record(0, 0, "a");
  EXPECT_THROW(journal.Flush(), ERecoveryError);
  EXPECT_FALSE(journal.HasPending());
  journal.Record(1, 0, "b");
  EXPECT_FALSE(journal.HasPending());
  EXPECT_NO_THROW(journal.Flush());
}

TEST_F(RecoveryFiles, AJournalHeldByARunningCopyIsNeitherOfferedNorDeleted) {
  TRecoveryFile held = TRecoveryFile::Create(Folder());
  TRecoveryFile left = TRecoveryFile::Create(Folder());
  const std::string leftPath = left.Path();
  left = TRecoveryFile(); // its program ended without deleting it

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
  EXPECT_TRUE(BaseStillMatches({}));

  fs::remove(document);
  EXPECT_FALSE(BaseStillMatches(base));
  EXPECT_TRUE(BaseStillMatches({document, std::nullopt, std::nullopt})) << "no file then, none now";
  std::ofstream(document, std::ios::binary) << "k=v\n";
  EXPECT_TRUE(BaseStillMatches(base)) << "another file with the same content";
  EXPECT_FALSE(BaseStillMatches({document, std::nullopt, std::nullopt}));
  std::ofstream(document, std::ios::binary) << "k=w\n";
  EXPECT_FALSE(BaseStillMatches(base));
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
    EXPECT_EQ(ahead.Take(), row.Taken) << row.Case;
    EXPECT_EQ(ahead.Take(), std::nullopt) << row.Case << ": taken once";
  }

  TBaseChecksum restarted;
  restarted.Start({document, TFileIdentity{}, std::nullopt});
  restarted.Start({document, identity, std::nullopt});
  EXPECT_EQ(restarted.Take(), checksum) << "the later base's";

  std::atomic<bool> stop = true;
  EXPECT_EQ(FileChecksum(document, &stop), std::nullopt) << "a stopped reading is no checksum";
}

TEST(RecoveryFolder, FollowsTheStateHomeOrTheHomeFolder) {
  const char* oldState = std::getenv("XDG_STATE_HOME");
  const std::string saved = oldState != nullptr ? oldState : "";
  ::setenv("XDG_STATE_HOME", "/x/state", 1);
  EXPECT_EQ(RecoveryFolder(), "/x/state/korvex/recovery");
  ::setenv("XDG_STATE_HOME", "relative", 1);
  EXPECT_EQ(RecoveryFolder(), std::string(std::getenv("HOME")) + "/.local/state/korvex/recovery");
  if (oldState != nullptr)
    ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

} // namespace
