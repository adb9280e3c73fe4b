// A Windows-1252 document shows each code-page byte as its character and gives the same bytes back: load and
// save, typing, pasting, dropping and copying, and byte offsets beside the engine's positions.
#include "FileContent.h"
#include "QtTestSupport.h"
#include "platform/core/AnsiCodePage.h"
#include "platform/editor/SynEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test writes its bytes to a file, loads it into FEditor and compares what the editor holds
// or saves.
class SynEditCodePage : public testing::Test {
protected:
  // Removes the file even when a test has failed partway through.
  void TearDown() override { fs::remove(FFile); }

  // Binary mode writes the bytes exactly, with no translation of line breaks.
  void WriteFile(std::string_view bytes) { std::ofstream(FFile, std::ios::binary) << bytes; }
  // Read as Windows-1252 whatever the bytes are, as a file whose bytes are no UTF-8 is.
  void Load(std::string_view bytes) {
    WriteFile(bytes);
    FEditor.Lines().LoadFromFile(FFile.string(), nullptr, TTextEncoding::Windows1252);
  }
  // The text a user sees on screen.
  QString Shown() const { return FEditor.ShownTextForTest(); }

  // The process id in the name keeps test processes running at the same time from sharing one
  // file.
  fs::path FFile = fs::temp_directory_path() / ("korvex-codepage-" + std::to_string(::getpid()) + ".ini");
  TSynEdit FEditor;
};

TEST_F(SynEditCodePage, FileOfEveryByteShowsItsCharactersAndSavesTheSameBytes) {
  // Every byte but the two breaks, in lines of 16 bytes joined by CR LF.
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    if (b == '\r' || b == '\n')
      continue;
    bytes += static_cast<char>(b);
    if (b % 16 == 15)
      bytes += "\r\n";
  }
  Load(bytes);
  EXPECT_EQ(FEditor.TextBytes(), bytes);
  EXPECT_EQ(FEditor.Lines().Line(8),
            std::string("\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"));
  const QString shown = Shown();
  EXPECT_TRUE(shown.contains(QString::fromUtf8("€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QString::fromUtf8("ðñòóôõö÷øùúûüýþÿ")));
  EXPECT_EQ(shown.size(), 254 + 2 * 16);

  // Removing the file first makes sure what is compared comes from this save alone.
  fs::remove(FFile);
  FEditor.Lines().SaveToFile(FFile.string());
  EXPECT_EQ(FileContent(FFile), bytes);
}

TEST_F(SynEditCodePage, TypedCharactersEnterAsCodePageBytes) {
  Load("k=");
  // Moves the caret to the end of the text, after "k=".
  FEditor.ProcessCommand({TSynEditorCommand::EditorBottom});
  // One key event per character, as a keyboard sends them; the emoji is one event of two UTF-16 units.
  for (const char* typed : {"€", "“", "é", "😀", "Ω", "”"}) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(typed));
    QCoreApplication::sendEvent(&FEditor, &press);
  }
  // Characters in the code page become their byte; the emoji and the omega are outside it and
  // become one '?' each, the emoji too, though it spans two UTF-16 units. Eight bytes in all, so
  // the caret lands at 8.
  EXPECT_EQ(FEditor.TextBytes(), "k=\x80\x93\xE9??\x94");
  EXPECT_EQ(Shown(), QString::fromUtf8("k=€“é??”"));
  EXPECT_EQ(FEditor.Caret(), 8) << "caret after the text";

  FEditor.Lines().SaveToFile(FFile.string());
  EXPECT_EQ(FileContent(FFile), "k=\x80\x93\xE9??\x94");
}

// The pasted U+0080 has no place in Windows-1252 and becomes '?', while the euro sign becomes
// 0x80. That is five bytes at the caret, which is left at 5.
TEST_F(SynEditCodePage, PastedAndDroppedTextEntersAsCodePageBytes) {
  Load("[a]\r\n");
  QApplication::clipboard()->setText(QString::fromUtf8("x😀€\u0080y"));
  FEditor.ProcessCommand({TSynEditorCommand::Paste});
  EXPECT_EQ(FEditor.TextBytes(), "x?\x80?y[a]\r\n");
  EXPECT_EQ(FEditor.Caret(), 5);

  // The arrow is not in the code page, so it enters as '?'.
  DropText(FEditor.Viewport(), QString::fromUtf8("é→"));
  EXPECT_EQ(FEditor.TextBytes(), "\xE9?x?\x80?y[a]\r\n");
}

// Copying turns each byte back into its character, 0x81 into U+0081. The cut takes bytes 2 to 4,
// the two curly quotes around q, and one undo puts them back.
TEST_F(SynEditCodePage, CopyAndCutPutTheCharactersOnTheClipboard) {
  Load("\x80 \x93q\x94 \xE9\x81");
  FEditor.ProcessCommand({TSynEditorCommand::SelectAll});
  FEditor.ProcessCommand({TSynEditorCommand::Copy});
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("€ “q” é\u0081"));
  FEditor.SetSelection(2, 5);
  FEditor.ProcessCommand({TSynEditorCommand::Cut});
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("“q”"));
  EXPECT_EQ(FEditor.TextBytes(), "\x80  \xE9\x81");
  FEditor.Undo();
  EXPECT_EQ(FEditor.TextBytes(), "\x80 \x93q\x94 \xE9\x81");
}

// Offsets: CR LF at 2-3, \x93 \xE9 z at 4-6, breaks at 7-8 and 9-10, "end" from 11, 14 bytes in
// all.
TEST_F(SynEditCodePage, BytePositionsAndEditorPositionsMeetAtEveryCharacter) {
  Load("a\x80\r\n\x93\xE9z\r\n\r\nend");
  const std::string_view bytes = FEditor.TextBytes();
  // Every byte offset up to and including the end is checked, those between a CR and its LF
  // included; at each one the caret must equal the byte and the selected text must be exactly the
  // bytes before it.
  for (long byte = 0; byte <= static_cast<long>(bytes.size()); ++byte) {
    FEditor.SetSelection(0, byte);
    EXPECT_EQ(FEditor.Caret(), byte);
    EXPECT_EQ(FEditor.SelectedTextForTest(), bytes.substr(0, byte)) << "the same characters on screen";
  }
  EXPECT_EQ(FEditor.TextRange(4, 3), "\x93\xE9z");
  EXPECT_EQ(FEditor.TextRange(11, 10), "end");
}

// Caret 2 is between '=' and 'v', so the typed e acute enters there as the single byte 0xE9.
TEST_F(SynEditCodePage, AsciiFileStaysAsItIsUntil8BitTextArrives) {
  Load("k=v\r\n");
  FEditor.SetSelection(0, 3);
  EXPECT_EQ(FEditor.SelectedTextForTest(), "k=v");
  FEditor.SetCaret(2L);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("é"));
  QCoreApplication::sendEvent(&FEditor, &press);
  EXPECT_EQ(FEditor.TextBytes(), "k=\xE9v\r\n");
  FEditor.SetSelection(0, 4);
  EXPECT_EQ(FEditor.SelectedTextForTest(), "k=\xE9v")
      << "byte 4 after the character that takes two in the engine";
  EXPECT_EQ(FEditor.Lines().Line(0), "k=\xE9v");
  // Clearing leaves no bytes behind, even after 8-bit text was typed.
  FEditor.ClearAll(TTextEncoding::Windows1252);
  EXPECT_EQ(FEditor.TextBytes(), "");
}

} // namespace
