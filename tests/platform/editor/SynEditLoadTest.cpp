// Loading files bigger than the pieces they are read in, and loads and saves the user cancels.
#include "FileContent.h"
#include "TestFolder.h"
#include "platform/editor/SynEdit.h"

#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Cancels at its `cancelAt`-th step; counts the steps.
class TCancellingProgress : public TProgress {
public:
  explicit TCancellingProgress(int cancelAt) : FCancelAt(cancelAt) {}
  bool Step(std::uint64_t done, std::uint64_t total) override {
    EXPECT_LE(done, total);
    return ++Steps < FCancelAt;
  }
  int Steps = 0;

private:
  int FCancelAt;
};

class SynEditLoad : public testing::Test {
protected:
  void SetUp() override {
    FFolder = NewTestFolder("korvex-load");
    fs::create_directories(FFolder);
  }
  void TearDown() override { fs::remove_all(FFolder); }

  std::string MakeFile(const std::string& name, const std::string& bytes) const {
    const std::string path = (FFolder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path FFolder;
  TSynEdit FEditor;
};

// Some megabytes of lines of every length from 0 to 96, so that the pieces a file is read in end at every
// place of a line and its break: inside a CR LF pair among them. `breaks` is cycled through, one per line.
std::string ManyLines(const std::vector<std::string>& breaks, size_t bytes) {
  std::string text;
  for (size_t line = 0; text.size() < bytes; ++line) {
    text.append(line % 97, static_cast<char>('a' + line % 26));
    text += breaks[line % breaks.size()];
  }
  return text;
}

// The same text with every letter an 8-bit byte from 0x80 on, most of which take three bytes in UTF-8.
std::string EightBitLetters(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(0x80 + (c - 'a'));
  }
  return text;
}

TEST_F(SynEditLoad, BigFilesKeepEveryByteAndBreak) {
  struct TCase {
    const char* name;
    std::string file;
    TLineBreak lineBreak;
  };
  const std::string lfLines = ManyLines({"\n"}, 3 << 20);
  const TCase cases[] = {
      {"LF", lfLines, TLineBreak::Lf},
      {"CR", ManyLines({"\r"}, 3 << 20), TLineBreak::Cr},
      {"CR LF", ManyLines({"\r\n"}, 3 << 20), TLineBreak::CrLf},
      {"mixed", ManyLines({"\r\n", "\n", "\r\n", "\r"}, 3 << 20), TLineBreak::CrLf},
      // The first megabytes break with LF only: what was handed to the editor is redone with CR LF.
      {"LF, then CR LF", lfLines + ManyLines({"\r\n"}, 1 << 20), TLineBreak::CrLf},
      {"NUL and 8-bit bytes", lfLines + std::string("\0\x80\xff\r", 4), TLineBreak::CrLf},
      // Text that grows in UTF-8 beyond the file's size: from the start, or after a megabyte of ASCII; and
      // with breaks that are redone as well.
      {"8-bit", EightBitLetters(ManyLines({"\r\n"}, 3 << 20)), TLineBreak::CrLf},
      {"ASCII, then 8-bit", lfLines.substr(0, 1 << 20) + EightBitLetters(lfLines), TLineBreak::Lf},
      {"8-bit LF, then CR LF", EightBitLetters(lfLines + ManyLines({"\r\n"}, 1 << 20)), TLineBreak::CrLf},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = MakeFile("big.ini", c.file);
    ASSERT_TRUE(FEditor.Lines().LoadFromFile(path));
    const TDocumentText expected = DecodeDocument(c.file);
    EXPECT_EQ(FEditor.Lines().LineBreak(), c.lineBreak);
    EXPECT_TRUE(FEditor.TextBytes() == expected.Text) << "the text differs from the file read whole";
    EXPECT_EQ(FEditor.Lines().Count(), static_cast<int>(SplitDocumentLines(c.file).size()));
    ASSERT_TRUE(FEditor.Lines().SaveToFile(path + ".saved"));
    EXPECT_TRUE(FileContent(path + ".saved") == Rebreak(c.file, c.lineBreak));
  }
}

TEST_F(SynEditLoad, CancelledLoadLeavesTheDocumentAsItWas) {
  FEditor.Lines().LoadFromFile(MakeFile("small.ini", "a\r\nb"));
  QTest::keyClicks(&FEditor, "x");
  const std::string text(FEditor.TextBytes());

  // An 8-bit file is read twice, its length counted first: the third step is still in the counting, the
  // fifth in the load.
  const std::string lfFile = MakeFile("lf.ini", ManyLines({"\n"}, 3 << 20));
  const std::string eightBitFile = MakeFile("8-bit.ini", EightBitLetters(ManyLines({"\n"}, 3 << 20)));
  for (const auto& [file, cancelAt] :
       {std::pair(lfFile, 1), std::pair(lfFile, 2), std::pair(eightBitFile, 3), std::pair(eightBitFile, 5)}) {
    SCOPED_TRACE(file + " cancelled at step " + std::to_string(cancelAt));
    TCancellingProgress progress(cancelAt);
    EXPECT_FALSE(FEditor.Lines().LoadFromFile(file, &progress));
    EXPECT_EQ(progress.Steps, cancelAt);
    EXPECT_EQ(FEditor.TextBytes(), text);
    EXPECT_EQ(FEditor.Lines().LineBreak(), TLineBreak::CrLf);
    EXPECT_TRUE(FEditor.Modified());
    EXPECT_TRUE(FEditor.CanUndo());
  }
  FEditor.Undo();
  EXPECT_EQ(FEditor.TextBytes(), "a\r\nb") << "the typed key is still the last undo step";
}

TEST_F(SynEditLoad, CancelledSaveLeavesTheFileAsItWas) {
  const std::string path = MakeFile("saved.ini", "old");
  FEditor.Lines().LoadFromFile(MakeFile("big.ini", ManyLines({"\n"}, 9 << 20)));
  TCancellingProgress progress(2);
  EXPECT_FALSE(FEditor.Lines().SaveToFile(path, &progress));
  EXPECT_EQ(FileContent(path), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(FFolder), fs::directory_iterator()), 2)
      << "no file left beside";
}

TEST_F(SynEditLoad, TypingAfterABigLoadKeepsTheText) {
  // The room left for typing: a key at the start and at the end of a loaded file lands where it was typed.
  const std::string file = ManyLines({"\n"}, 3 << 20);
  FEditor.Lines().LoadFromFile(MakeFile("big.ini", file));
  QTest::keyClicks(&FEditor, "ab");
  FEditor.ProcessCommand({TSynEditorCommand::EditorBottom});
  QTest::keyClicks(&FEditor, "z");
  EXPECT_TRUE(FEditor.TextBytes() == "ab" + file + "z");
}

} // namespace
