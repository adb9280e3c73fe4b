// A document is UTF-8 or Windows-1252 as its file's bytes show, or as the reader asks: it keeps its bytes
// through a load and a save, the byte-order mark included, and text typed, pasted or dropped enters it in its
// encoding.
#include "FileContent.h"
#include "QtTestSupport.h"
#include "platform/editor/SynEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;

constexpr std::string_view kTypedUtf8 = "\xC3\xA9\xE2\x82\xAC\xCE\xA9\xF0\x9F\x98\x80"; // é€Ω😀
// Typing é, €, Ω and the emoji into a Windows-1252 document gives these bytes: é and € each have
// one byte in that code page, while Ω and the emoji have none and each enter as a single '?'.
constexpr std::string_view kTypedCodePage = "\xE9\x80??";

class SynEditUtf8 : public testing::Test {
protected:
  // Each test writes its file under the same name, so removing it here keeps one test's bytes from
  // reaching the next.
  void TearDown() override { fs::remove(FFile); }

  // The bytes are written in binary mode so no line break is translated on the way to disk. With
  // no encoding given, the editor decides from the bytes. A failed ASSERT here only leaves this
  // helper, so the calling test carries on.
  void Load(std::string_view bytes, std::optional<TTextEncoding> encoding = std::nullopt) {
    std::ofstream(FFile, std::ios::binary) << bytes;
    ASSERT_TRUE(FEditor.Lines().LoadFromFile(FFile.string(), nullptr, encoding));
  }
  // The old file is removed first, so the bytes read back can only come from this save. With no
  // encoding given, the save keeps the document's own.
  std::string Saved(std::optional<TTextEncoding> encoding = std::nullopt) {
    fs::remove(FFile);
    EXPECT_TRUE(FEditor.Lines().SaveToFile(FFile.string(), nullptr, encoding));
    return FileContent(FFile);
  }
  // One key event per character, as a keyboard sends them; the emoji is one event of two UTF-16 units.
  void TypeAtEnd(std::initializer_list<const char*> characters) {
    // With the caret at the document's end, the typed text lands after the loaded bytes, so the
    // expected file is simply the loaded bytes plus the typed tail.
    FEditor.ProcessCommand({TSynEditorCommand::EditorBottom});
    for (const char* typed : characters) {
      // The event carries no key code, only text, so the editor takes it as typed characters
      // rather than as a command.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(typed));
      QCoreApplication::sendEvent(&FEditor, &press);
    }
  }
  QString Shown() const { return FEditor.ShownTextForTest(); }

  // The process id in the name keeps runs going on at the same time from sharing one file.
  fs::path FFile = fs::temp_directory_path() / ("korvex-utf8-" + std::to_string(::getpid()) + ".ini");
  TSynEdit FEditor;
};

struct TFileRow {
  const char* Name;
  std::string Bytes;
  TTextEncoding Encoding;
  // What the editor shows of it, where it is short enough to write down.
  std::optional<std::string> Shown;
};

TEST_F(SynEditUtf8, EachKindOfFileKeepsItsBytesAndTakesTypedTextInItsEncoding) {
  // This is 3 MiB of ASCII, so in the row that uses it the UTF-8 é at the start and the lone 0xE9
  // at the end lie far apart, and the lone byte must still decide the encoding.
  const std::string bigAscii(size_t(3) << 20, 'x');
  const TFileRow rows[] = {
      {"empty", "", TTextEncoding::Utf8, ""},
      {"ASCII", "[a]\r\nk=v\r\n", TTextEncoding::Utf8, "[a]\r\nk=v\r\n"},
      {"UTF-8", "k=caf\xC3\xA9 5 \xE2\x82\xAC\n", TTextEncoding::Utf8, "k=café 5 €\n"},
      {"UTF-8 with BOM",
       "\xEF\xBB\xBFk=Gr\xC3\xB6\xC3\x9F"
       "e\n",
       TTextEncoding::Utf8Bom, "k=Größe\n"},
      {"only a BOM", "\xEF\xBB\xBF", TTextEncoding::Utf8Bom, ""},
      {"Windows-1252", "k=caf\xE9 \x80\r\n", TTextEncoding::Windows1252, "k=café €\r\n"},
      {"Windows-1252 that reads as UTF-8", "k=\xC3\xA9", TTextEncoding::Utf8, "k=é"},
      {"UTF-8 cut short at the end", "k=\xC3\xA9\xC3", TTextEncoding::Windows1252, "k=Ã©Ã"},
      {"overlong form", "k=\xC0\xAF", TTextEncoding::Windows1252, "k=À¯"},
      {"surrogate", "k=\xED\xA0\x80", TTextEncoding::Windows1252, "k=í\u00A0€"},
      {"NUL bytes", "a\0b\r\n"s, TTextEncoding::Utf8, "a\0b\r\n"s},
      {"UTF-8 first, code page past the first piece", "\xC3\xA9" + bigAscii + "\xE9",
       TTextEncoding::Windows1252, std::nullopt},
      {"BOM and a stray byte", "\xEF\xBB\xBFk=\xE9\n", TTextEncoding::Utf8Bom, std::nullopt},
  };
  // One editor and one file serve every row: each Load replaces the whole document left by the row
  // before.
  for (const TFileRow& row : rows) {
    SCOPED_TRACE(row.Name);
    Load(row.Bytes);
    EXPECT_EQ(FEditor.Lines().Encoding(), row.Encoding);
    // Rows too long to write out give no Shown, and only their saved bytes are checked.
    if (row.Shown) {
      EXPECT_EQ(Shown(), QString::fromStdString(*row.Shown));
    }
    EXPECT_EQ(Saved(), row.Bytes) << "byte for byte";
    TypeAtEnd({"é", "€", "Ω", "😀"});
    // The expected tail is kTypedUtf8 wherever IsUtf8 holds for the row's encoding, and the
    // code-page bytes otherwise.
    EXPECT_EQ(Saved(), row.Bytes + std::string(IsUtf8(row.Encoding) ? kTypedUtf8 : kTypedCodePage));
  }
}

// Files made of pieces of every kind, some beyond the first piece the load reads: each comes back as the
// whole-file decoding says, in the encoding its bytes show.
TEST_F(SynEditUtf8, RandomFilesComeBackAsTheirBytesSay) {
  // The pieces mix complete UTF-8, a cut-short lead byte, a surrogate, a BOM in mid-file, a NUL
  // and bare code-page bytes, so random joins land on both sides of the encoding decision.
  const std::string pieces[] = {"a",
                                "=",
                                "\r",
                                "\n",
                                "\r\n",
                                "\xC3\xA9",
                                "\0"s,
                                "\xE2\x82\xAC",
                                "\xE9",
                                "\x80",
                                "\xF0\x9F\x98\x80",
                                "\xC3",
                                "\xED\xA0\x80",
                                "\xEF\xBB\xBF"};
  // A fixed seed makes every run draw the same 300 files, so a failure can be repeated.
  std::mt19937 random(19);
  for (int round = 0; round < 300; ++round) {
    // Every 7th round starts with a BOM and every 30th puts 1 MiB + 7 bytes of 'x' first; round 0
    // gets both.
    std::string bytes = round % 7 == 0 ? std::string(kUtf8Bom) : "";
    if (round % 30 == 0)
      bytes += std::string((size_t(1) << 20) + 7, 'x');
    // Counts run from 0 to 12, so some files hold nothing beyond the BOM or the padding.
    const auto count = std::uniform_int_distribution<int>(0, 12)(random);
    for (int index = 0; index < count; ++index)
      bytes += pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(random)];
    // Only the last 64 bytes go into the trace, since a padded file is over a megabyte.
    SCOPED_TRACE(testing::PrintToString(bytes.substr(bytes.size() > 64 ? bytes.size() - 64 : 0)));
    Load(bytes);
    // The whole-file decoding is the reference. Its Text keeps the BOM, which the editor's bytes
    // leave out, so the comparison below strips it.
    const TDocumentText decoded = DecodeDocument(bytes);
    EXPECT_EQ(FEditor.Lines().Encoding(), decoded.Encoding);
    EXPECT_EQ(FEditor.Lines().LineBreak(), decoded.LineBreak);
    const std::string_view text = decoded.Encoding == TTextEncoding::Utf8Bom
                                      ? std::string_view(decoded.Text).substr(kUtf8Bom.size())
                                      : std::string_view(decoded.Text);
    // EXPECT_TRUE on == keeps a failure from printing both megabyte strings.
    EXPECT_TRUE(FEditor.TextBytes() == text);
    EXPECT_EQ(Shown(), QString::fromStdString(DocumentBytesToUtf8(text, decoded.Encoding)));
    EXPECT_TRUE(Saved() == decoded.Text);
  }
}

// ReadAs forces the encoding of the load and SavedAs that of the save; nullopt in either lets the
// document decide.
TEST_F(SynEditUtf8, AFileReadOrWrittenInTheOtherEncodingKeepsWhatItsBytesSay) {
  struct TRow {
    const char* Name;
    std::string Bytes;
    std::optional<TTextEncoding> ReadAs;
    TTextEncoding Encoding;
    const char* Shown;
    std::optional<TTextEncoding> SavedAs;
    std::string Saved;
  };
  const TRow rows[] = {
      {"UTF-8 read as Windows-1252", "caf\xC3\xA9", TTextEncoding::Windows1252, TTextEncoding::Windows1252,
       "cafÃ©", std::nullopt, "caf\xC3\xA9"},
      {"BOM read as Windows-1252", "\xEF\xBB\xBFk", TTextEncoding::Windows1252, TTextEncoding::Windows1252,
       "ï»¿k", std::nullopt, "\xEF\xBB\xBFk"},
      {"Windows-1252 read as UTF-8", "caf\xE9", TTextEncoding::Utf8, TTextEncoding::Utf8, nullptr,
       std::nullopt, "caf\xE9"},
      {"BOM read as UTF-8", "\xEF\xBB\xBFk", TTextEncoding::Utf8, TTextEncoding::Utf8Bom, "k", std::nullopt,
       "\xEF\xBB\xBFk"},
      {"UTF-8 saved as Windows-1252", "\xCE\xA9 \xC3\xA9", std::nullopt, TTextEncoding::Utf8, "Ω é",
       TTextEncoding::Windows1252, "? \xE9"},
      {"Windows-1252 saved as UTF-8 with BOM", "caf\xE9", std::nullopt, TTextEncoding::Windows1252, "café",
       TTextEncoding::Utf8Bom,
       "\xEF\xBB\xBF"
       "caf\xC3\xA9"},
      {"UTF-8 with BOM saved without", "\xEF\xBB\xBFk\xC3\xA9", std::nullopt, TTextEncoding::Utf8Bom, "ké",
       TTextEncoding::Utf8, "k\xC3\xA9"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    Load(row.Bytes, row.ReadAs);
    EXPECT_EQ(FEditor.Lines().Encoding(), row.Encoding);
    // A null Shown leaves the displayed text unchecked for that row.
    if (row.Shown != nullptr) {
      EXPECT_EQ(Shown(), QString::fromUtf8(row.Shown));
    }
    // Saving UTF-8 as Windows-1252 turns Ω, which has no byte there, into '?', while é becomes
    // 0xE9.
    EXPECT_EQ(Saved(row.SavedAs), row.Saved);
    EXPECT_EQ(FEditor.Lines().Encoding(), row.Encoding) << "a save leaves the document as it is";
  }
}

TEST_F(SynEditUtf8, MixedLineBreaksAreKnownUntilTheNextSaveOrStyle) {
  const std::pair<std::string, bool> files[] = {
      {"a\r\nb\r\n", false}, {"a\nb\n", false},  {"a\rb", false},      {"a\r\nb\nc", true},
      {"a\nb\rc", true},     {"a\r\nb\r", true}, {"a\r\rb\r\n", true},
  };
  for (const auto& [bytes, mixed] : files) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    Load(bytes);
    EXPECT_EQ(FEditor.Lines().MixedLineBreaks(), mixed);
    // Only the save's effect on the document matters here: its line breaks are made uniform, so
    // the flag is cleared.
    Saved();
    EXPECT_FALSE(FEditor.Lines().MixedLineBreaks());
  }
  Load("a\nb\rc");
  // Choosing a line-break style clears the flag as a save does.
  FEditor.Lines().SetLineBreak(TLineBreak::Lf);
  EXPECT_FALSE(FEditor.Lines().MixedLineBreaks());
}

TEST_F(SynEditUtf8, OffsetsAreTheDocumentsBytesAndTheCaretStopsBetweenCharacters) {
  // The offsets are é 2 bytes + € 3 + CRLF 2 = 7 for the second line's start, then the emoji 4 + x
  // 1, giving 12 in all.
  Load("\xC3\xA9\xE2\x82\xAC\r\n\xF0\x9F\x98\x80x");
  EXPECT_EQ(FEditor.TextLength(), 12);
  EXPECT_EQ(FEditor.LineStart(1), 7);
  EXPECT_EQ(FEditor.Lines().Line(1), "\xF0\x9F\x98\x80x");
  FEditor.SetCaret(7L);
  // Right from 7 skips all four bytes of the emoji and stops at 11, never inside it.
  FEditor.ProcessCommand({TSynEditorCommand::Right});
  EXPECT_EQ(FEditor.Caret(), 11) << "over the whole emoji";
  // DeleteLastChar at 11 removes the emoji's four bytes as one character.
  FEditor.ProcessCommand({TSynEditorCommand::DeleteLastChar});
  EXPECT_EQ(FEditor.TextBytes(), "\xC3\xA9\xE2\x82\xAC\r\nx");
  FEditor.SetCaret(0L);
  FEditor.ProcessCommand({TSynEditorCommand::DeleteChar});
  EXPECT_EQ(FEditor.TextBytes(), "\xE2\x82\xAC\r\nx") << "the whole é";
}

TEST_F(SynEditUtf8, PastedDroppedAndCopiedTextIsWhole) {
  Load("[a]\n");
  // The paste goes in at the caret, at 0, and the caret ends after it: x 1 + emoji 4 + € 3 + y 1 =
  // 9.
  QApplication::clipboard()->setText(QString::fromUtf8("x😀€y"));
  FEditor.ProcessCommand({TSynEditorCommand::Paste});
  EXPECT_EQ(FEditor.TextBytes(), "x\xF0\x9F\x98\x80\xE2\x82\xACy[a]\n");
  EXPECT_EQ(FEditor.Caret(), 9);

  DropText(FEditor.Viewport(), QString::fromUtf8("é→"));
  // The first five bytes must be é (2) followed by → (3) in UTF-8.
  EXPECT_EQ(FEditor.TextBytes().substr(0, 5), "\xC3\xA9\xE2\x86\x92");

  FEditor.ProcessCommand({TSynEditorCommand::SelectAll});
  FEditor.ProcessCommand({TSynEditorCommand::Copy});
  // Copying the whole document gives the clipboard Unicode text, not the document's bytes.
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("é→x😀€y[a]\n"));
}

} // namespace
