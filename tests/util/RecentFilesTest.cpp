// The recent-file list's order and limit, and file names kept byte for byte as settings text.
#include "util/RecentFiles.h"

#include <gtest/gtest.h>
#include <tuple>

namespace {

using TList = std::vector<std::string>;

// Both ends are included, so Numbered(1, 8) is eight names, a list already at its limit.
TList Numbered(int from, int to) {
  TList list;
  for (int number = from; number <= to; ++number)
    list.push_back("/d/" + std::to_string(number));
  return list;
}

TEST(RecentFiles, AddPutsTheFileFirstOnceAndKeepsEight) {
  struct TCase {
    const char* name;
    TList before;
    std::string added;
    TList after;
  };
  // Adding a new name to a full list: it goes first, followed by /d/1 to /d/7, and /d/8, the
  // oldest, is dropped.
  TList pushedOut = Numbered(1, 7);
  pushedOut.insert(pushedOut.begin(), "/d/new");
  // Re-adding /d/5: erasing index 4 takes /d/5 out of /d/1 to /d/8, then it is put first, so the
  // list keeps all eight names and loses none.
  TList movedUp = Numbered(1, 8);
  movedUp.erase(movedUp.begin() + 4);
  movedUp.insert(movedUp.begin(), "/d/5");
  const TCase cases[] = {
      {"first", {}, "/d/a", {"/d/a"}},
      {"newest first", {"/d/a"}, "/d/b", {"/d/b", "/d/a"}},
      {"already first", {"/d/a", "/d/b"}, "/d/a", {"/d/a", "/d/b"}},
      {"moved up, not repeated", {"/d/a", "/d/b", "/d/c"}, "/d/c", {"/d/c", "/d/a", "/d/b"}},
      {"the oldest goes", Numbered(1, 8), "/d/new", pushedOut},
      {"a listed one moves up, none goes", Numbered(1, 8), "/d/5", movedUp},
      {"no name, no entry", {"/d/a"}, "", {"/d/a"}},
      {"names are bytes", {"/d/caf\xE9"}, "/d/caf\xC3\xA9", {"/d/caf\xC3\xA9", "/d/caf\xE9"}},
  };
  for (const TCase& c : cases) {
    TRecentFiles files(c.before);
    files.Add(c.added);
    EXPECT_EQ(files.Files(), c.after) << c.name;
  }
}

TEST(RecentFiles, AStoredListIsCleanedAndClearEmptiesIt) {
  // The empty name and the second /d/a are dropped; ten numbered names follow, but with /d/a and
  // /d/b already kept, only /d/1 to /d/6 fit within the limit of eight.
  TList stored = {"/d/a", "", "/d/b", "/d/a"};
  const TList tail = Numbered(1, 10);
  stored.insert(stored.end(), tail.begin(), tail.end());
  TRecentFiles files(stored);
  TList expected = {"/d/a", "/d/b"};
  const TList kept = Numbered(1, 6);
  expected.insert(expected.end(), kept.begin(), kept.end());
  EXPECT_EQ(files.Files(), expected);
  files.Clear();
  EXPECT_TRUE(files.Files().empty());
}

TEST(RecentFiles, AnEntryShowsTheNameWithItsFolderApart) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"/home/u/conf/a.ini", "a.ini", "/home/u/conf"},
      {"/a.ini", "a.ini", "/"},
      {"a.ini", "a.ini", ""},
  };
  // As the cases show, the folder is what comes before the last slash, a file at the root keeps
  // "/" as its folder, and a bare name has an empty folder.
  for (const auto& [path, name, folder] : cases) {
    const TRecentFileLabel label = RecentFileLabel(path);
    EXPECT_EQ(label.Name, name) << path;
    EXPECT_EQ(label.Folder, folder) << path;
  }
}

TEST(RecentFiles, StoredNamesComeBackByteForByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/u/conf/a-b_c.~1.ini", "/home/u/conf/a-b_c.~1.ini"},
      {"/home/u/My Files/a,b;\"c\".ini", "/home/u/My%20Files/a%2Cb%3B%22c%22.ini"},
      {"/tmp/caf\xE9.ini", "/tmp/caf%E9.ini"},
      {"/tmp/caf\xC3\xA9.ini", "/tmp/caf%C3%A9.ini"},
      {"/tmp/100%\n=\\", "/tmp/100%25%0A%3D%5C"},
      {"", ""},
  };
  for (const auto& [path, stored] : cases) {
    EXPECT_EQ(FileNameToStored(path), stored);
    EXPECT_EQ(StoredToFileName(stored), path) << stored;
  }
  // Every byte value from 1 to 255 goes into one name, so the round trip is checked for each byte
  // the encoder might have to escape.
  std::string everyByte;
  for (int byte = 1; byte < 256; ++byte)
    everyByte += static_cast<char>(byte);
  EXPECT_EQ(StoredToFileName(FileNameToStored(everyByte)), everyByte);
  // Decoding accepts lowercase hex digits even though the encoded cases above are all written in
  // uppercase.
  EXPECT_EQ(StoredToFileName("/tmp/%e9"), "/tmp/\xE9") << "either case of hex digit";
}

TEST(RecentFiles, TextThatIsNoStoredNameNamesNoFile) {
  // Each of these is refused as a whole rather than half decoded: a percent sign at the end, a
  // single hex digit, a digit that is not hex, a percent followed by another percent, and a signed
  // number.
  for (const char* stored : {"/tmp/100%", "/tmp/%4", "/tmp/%G0", "%%41", "/tmp/%-1"})
    EXPECT_EQ(StoredToFileName(stored), std::nullopt) << stored;
}

} // namespace
