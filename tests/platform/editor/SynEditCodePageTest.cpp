// The editor shows each code-page byte as its character and gives the same bytes back: load and save, typing,
// pasting, dropping and copying, and byte offsets beside the engine's positions.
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
using Sci = QsciScintillaBase;

namespace {

class SynEditCodePage : public testing::Test {
protected:
  void TearDown() override { fs::remove(FFile); }

  void WriteFile(std::string_view bytes) { std::ofstream(FFile, std::ios::binary) << bytes; }
  void Load(std::string_view bytes) {
    WriteFile(bytes);
    FEditor.Lines().LoadFromFile(FFile.string());
  }
  // The text a user sees on screen.
  QString Shown() const {
    const long length = FEditor.SendScintilla(Sci::SCI_GETLENGTH);
    return QString::fromUtf8(
        reinterpret_cast<const char*>(FEditor.SendScintilla(Sci::SCI_GETRANGEPOINTER, 0UL, length)), length);
  }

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

  fs::remove(FFile);
  FEditor.Lines().SaveToFile(FFile.string());
  EXPECT_EQ(FileContent(FFile), bytes);
}

TEST_F(SynEditCodePage, TypedCharactersEnterAsCodePageBytes) {
  Load("k=");
  FEditor.SendScintilla(Sci::SCI_DOCUMENTEND);
  // One key event per character, as a keyboard sends them; the emoji is one event of two UTF-16 units.
  for (const char* typed : {"€", "“", "é", "😀", "Ω", "”"}) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(typed));
    QCoreApplication::sendEvent(&FEditor, &press);
  }
  EXPECT_EQ(FEditor.TextBytes(), "k=\x80\x93\xE9??\x94");
  EXPECT_EQ(Shown(), QString::fromUtf8("k=€“é??”"));
  EXPECT_EQ(FEditor.BytePosition(FEditor.SendScintilla(Sci::SCI_GETCURRENTPOS)), 8) << "caret after the text";

  FEditor.Lines().SaveToFile(FFile.string());
  EXPECT_EQ(FileContent(FFile), "k=\x80\x93\xE9??\x94");
}

TEST_F(SynEditCodePage, PastedAndDroppedTextEntersAsCodePageBytes) {
  Load("[a]\r\n");
  QApplication::clipboard()->setText(QString::fromUtf8("x😀€\u0080y"));
  FEditor.paste();
  EXPECT_EQ(FEditor.TextBytes(), "x?\x80?y[a]\r\n");
  EXPECT_EQ(FEditor.BytePosition(FEditor.SendScintilla(Sci::SCI_GETCURRENTPOS)), 5);

  QMimeData data;
  data.setText(QString::fromUtf8("é→"));
  const QPointF point(2, 2);
  QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(FEditor.viewport(), &enter);
  QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(FEditor.viewport(), &drop);
  EXPECT_EQ(FEditor.TextBytes(), "\xE9?x?\x80?y[a]\r\n");
}

TEST_F(SynEditCodePage, CopyAndCutPutTheCharactersOnTheClipboard) {
  Load("\x80 \x93q\x94 \xE9\x81");
  FEditor.selectAll();
  FEditor.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("€ “q” é\u0081"));
  FEditor.SendScintilla(Sci::SCI_SETSEL, FEditor.EditorPosition(2), FEditor.EditorPosition(5));
  FEditor.cut();
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("“q”"));
  EXPECT_EQ(FEditor.TextBytes(), "\x80  \xE9\x81");
  FEditor.undo();
  EXPECT_EQ(FEditor.TextBytes(), "\x80 \x93q\x94 \xE9\x81");
}

TEST_F(SynEditCodePage, BytePositionsAndEditorPositionsMeetAtEveryCharacter) {
  Load("a\x80\r\n\x93\xE9z\r\n\r\nend");
  const std::string_view bytes = FEditor.TextBytes();
  for (long byte = 0; byte <= static_cast<long>(bytes.size()); ++byte) {
    const long position = FEditor.EditorPosition(byte);
    EXPECT_EQ(FEditor.BytePosition(position), byte);
    EXPECT_EQ(Utf8ToAnsi(Shown().toUtf8().left(position).toStdString()), bytes.substr(0, byte));
  }
  EXPECT_EQ(FEditor.TextRange(4, 3), "\x93\xE9z");
  EXPECT_EQ(FEditor.TextRange(11, 10), "end");
}

TEST_F(SynEditCodePage, AsciiFileStaysAsItIsUntil8BitTextArrives) {
  Load("k=v\r\n");
  EXPECT_EQ(FEditor.EditorPosition(3), 3);
  FEditor.SendScintilla(Sci::SCI_GOTOPOS, 2L);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("é"));
  QCoreApplication::sendEvent(&FEditor, &press);
  EXPECT_EQ(FEditor.TextBytes(), "k=\xE9v\r\n");
  EXPECT_EQ(FEditor.EditorPosition(4), 5);
  EXPECT_EQ(FEditor.Lines().Line(0), "k=\xE9v");
  FEditor.ClearAll();
  EXPECT_EQ(FEditor.TextBytes(), "");
}

} // namespace
