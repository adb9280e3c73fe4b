// The editor component on its own: change events, file drops, and the colouring of the scanner's tokens.
#include "platform/editor/SynEdit.h"
#include "QtTestSupport.h"
#include "highlight/KorvexStyles.h"
#include "platform/core/ColorContrast.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <new>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void SetText(TSynEdit& editor, std::string_view text) {
  editor.ClearAll(TTextEncoding::Windows1252);
  editor.ReplaceSelection(text);
}

// An error ending a transaction leaves its step closed, with the change reported from the event loop: what
// comes next is a step of its own.
TEST(SynEditTransaction, EndedByAnErrorIsStillOneUndoStepAndOneChange) {
  TSynEdit editor;
  QSignalSpy changes(&editor, &TSynEdit::OnChange);
  try {
    const TSynEditTransaction transaction(editor);
    editor.ReplaceSelection("a");
    editor.ReplaceSelection("b");
    throw std::runtime_error("stopped half-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(changes.count(), 0) << "nothing that listens runs while the error unwinds";
  QCoreApplication::processEvents();
  EXPECT_EQ(changes.count(), 1);
  editor.ReplaceSelection("c");
  editor.Undo();
  EXPECT_EQ(editor.TextBytes(), "ab");
  editor.Undo();
  EXPECT_EQ(editor.TextBytes(), "") << "both edits of the transaction at once";
}

TEST(SynEdit, ChangeEventFollowsUserEditsOnly) {
  const fs::path file = fs::temp_directory_path() / ("korvex-edit-" + std::to_string(::getpid()) + ".ini");
  std::ofstream(file) << "a\r\n";
  TSynEdit editor;
  QSignalSpy changes(&editor, &TSynEdit::OnChange);

  editor.Lines().LoadFromFile(file.string());
  editor.Lines().SaveToFile(file.string());
  editor.ClearAll(TTextEncoding::Windows1252);
  EXPECT_EQ(changes.count(), 0) << "load, save and clear all send nothing";

  editor.Lines().LoadFromFile(file.string());
  EXPECT_FALSE(editor.CanUndo());
  EXPECT_EQ(editor.Caret(), 0);
  QTest::keyClicks(&editor, "xy");
  EXPECT_EQ(changes.count(), 2);
  editor.Undo();
  EXPECT_EQ(changes.count(), 3) << "undoing the typed run is one change";
  editor.Redo();
  EXPECT_EQ(changes.count(), 4);

  {
    TSynEditTransaction transaction(editor);
    editor.InsertDirectlyForTest(0, "1");
    editor.InsertDirectlyForTest(0, "2");
    EXPECT_EQ(changes.count(), 4);
    transaction.Commit();
  }
  EXPECT_EQ(changes.count(), 5) << "a transaction's edits are one change, sent at its end";

  editor.InsertDirectlyForTest(0, "3"); // an edit from outside any event of the editor's
  EXPECT_EQ(changes.count(), 5);
  QCoreApplication::processEvents();
  EXPECT_EQ(changes.count(), 6) << "reported once control is back in the event loop";
  fs::remove(file);
}

// Whatever changes the text, the edits reported, applied in order to the code-page bytes before it, give the
// bytes after it; a load and a clear report nothing.
TEST(SynEdit, TextEditsReplayToTheTextInCodePageBytes) {
  const fs::path file = fs::temp_directory_path() / ("korvex-edits-" + std::to_string(::getpid()) + ".ini");
  std::ofstream(file, std::ios::binary) << "caf\xE9\r\nna\xEFve\r\n";
  TSynEdit editor;
  std::string replayed;
  int edits = 0;
  QObject::connect(&editor, &TSynEdit::OnTextEdited,
                   [&](long start, long removed, std::string_view inserted) {
                     ++edits;
                     ASSERT_LE(static_cast<size_t>(start + removed), replayed.size());
                     replayed.replace(static_cast<size_t>(start), static_cast<size_t>(removed), inserted);
                   });
  editor.Lines().LoadFromFile(file.string());
  EXPECT_EQ(edits, 0) << "a load is no edit";
  replayed = editor.TextBytes();

  const std::pair<const char*, std::function<void()>> steps[] = {
      {"typing after an 8-bit character",
       [&] {
         editor.SetCaret(4);
         TypeText(&editor, "s\u00E9");
       }},
      {"deleting a selection over 8-bit characters",
       [&] {
         editor.SetSelection(2, 9);
         QTest::keyClick(&editor, Qt::Key_Delete);
       }},
      {"replacing a range with 8-bit bytes", [&] { editor.ReplaceRange(0, 1, "\x80\x80"); }},
      {"undo", [&] { editor.Undo(); }},
      {"undo again", [&] { editor.Undo(); }},
      {"redo", [&] { editor.Redo(); }},
      {"a new line", [&] { QTest::keyClick(&editor, Qt::Key_Return); }},
  };
  for (const auto& [name, step] : steps) {
    const int before = edits;
    step();
    EXPECT_GT(edits, before) << name;
    EXPECT_EQ(replayed, editor.TextBytes()) << name;
  }
  const int beforeClear = edits;
  editor.ClearAll(TTextEncoding::Windows1252);
  EXPECT_EQ(edits, beforeClear) << "a clear is no edit";
  fs::remove(file);
}

TEST(SynEdit, ReportsDroppedLocalFilesInOrderAndInsertsNothing) {
  TSynEdit editor;
  QSignalSpy drops(&editor, &TSynEdit::OnDropFiles);
  DropUrls(editor.Viewport(), {QUrl::fromLocalFile("/tmp/b.ini"), QUrl::fromLocalFile("/tmp/a.ini")});

  ASSERT_EQ(drops.count(), 1);
  EXPECT_EQ(drops.at(0).at(2).toStringList(), QStringList({"/tmp/b.ini", "/tmp/a.ini"}));
  EXPECT_EQ(editor.TextLength(), 0);

  DropUrls(editor.Viewport(), {QUrl("https://example.org/a.ini")});
  EXPECT_EQ(drops.count(), 1) << "only local files are documents";
}

// An entry from the user that fails part way: the text is as it was, the error goes to the handler once, and
// the editor goes on working.
struct TFailedEntry {
  const char* Name;
  std::function<void(TSynEdit&)> Enter;
  // Set while the entry runs.
  void (*PasteFault)();
  bool FailAfterCommand;
  const char* Message;
};

void PrintTo(const TFailedEntry& entry, std::ostream* out) {
  *out << entry.Name;
}

class SynEditFailure : public testing::TestWithParam<TFailedEntry> {
protected:
  void TearDown() override {
    PastedTextFault = nullptr;
    QApplication::clipboard()->clear();
  }
};

TEST_P(SynEditFailure, LeavesTheTextAsItWasAndTellsTheHandler) {
  const TFailedEntry& entry = GetParam();
  TSynEdit editor;
  std::vector<std::string> errors;
  editor.SetErrorHandler([&](const std::string& message) { errors.push_back(message); });
  SetText(editor, "abc");
  editor.SetSelection(1, 2);
  QApplication::clipboard()->setText("clip");
  const bool fail = entry.FailAfterCommand;
  QObject::connect(&editor, &TSynEdit::OnCommand, [&](const TSynCommand&, bool afterProcessing, bool&) {
    if (fail && afterProcessing)
      throw std::runtime_error("The command fell over");
  });
  PastedTextFault = entry.PasteFault;

  entry.Enter(editor);

  EXPECT_EQ(editor.TextBytes(), "abc");
  EXPECT_EQ(errors, std::vector<std::string>{entry.Message});
  PastedTextFault = nullptr;
  QObject::disconnect(&editor, &TSynEdit::OnCommand, nullptr, nullptr);
  editor.SetSelection(1, 2);
  editor.ProcessCommand({TSynEditorCommand::Paste});
  EXPECT_EQ(editor.TextBytes(), "aclipc") << "the editor still works";
  editor.Undo();
  EXPECT_EQ(editor.TextBytes(), "abc") << "the failure left no undo step half open";
}

void ThrowBadAlloc() {
  throw std::bad_alloc();
}

// A key whose edit the engine merged into the typing before it, failing afterwards: only the key is taken
// back, and the typing before it is still one undo step.
TEST(SynEditFailure, AKeyMergedIntoEarlierTypingTakesBackOnlyItself) {
  TSynEdit editor;
  std::vector<std::string> errors;
  editor.SetErrorHandler([&](const std::string& message) { errors.push_back(message); });
  QTest::keyClicks(&editor, "ab");
  bool fail = true;
  QObject::connect(&editor, &TSynEdit::OnCommand, [&](const TSynCommand&, bool afterProcessing, bool&) {
    if (afterProcessing && std::exchange(fail, false))
      throw std::runtime_error("The command fell over");
  });
  QTest::keyClick(&editor, Qt::Key_C);
  EXPECT_EQ(editor.TextBytes(), "ab");
  EXPECT_EQ(errors, std::vector<std::string>{"The command fell over"});
  QTest::keyClick(&editor, Qt::Key_D);
  EXPECT_EQ(editor.TextBytes(), "abd");
  editor.Undo();
  editor.Undo();
  EXPECT_EQ(editor.TextBytes(), "");
}

// Whoever listens to the change event runs in an entry's commit, not in a destructor: what it raises is the
// entry's failure, which takes the entry back.
TEST(SynEditFailure, AChangeListenerThatFailsFailsItsEntry) {
  TSynEdit editor;
  std::vector<std::string> errors;
  editor.SetErrorHandler([&](const std::string& message) { errors.push_back(message); });
  bool fail = true;
  QObject::connect(&editor, &TSynEdit::OnChange, [&] {
    if (std::exchange(fail, false))
      throw std::runtime_error("The listener fell over");
  });
  QTest::keyClick(&editor, Qt::Key_X);
  EXPECT_EQ(editor.TextBytes(), "");
  EXPECT_EQ(errors, std::vector<std::string>{"The listener fell over"});
  QTest::keyClick(&editor, Qt::Key_Y);
  EXPECT_EQ(editor.TextBytes(), "y");
}

const TFailedEntry kFailedEntries[] = {
    {"PasteKeyOutOfMemory", [](TSynEdit& e) { QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier); },
     ThrowBadAlloc, false, "Out of memory"},
    {"PasteCommandOutOfMemory", [](TSynEdit& e) { e.ProcessCommand({TSynEditorCommand::Paste}); },
     ThrowBadAlloc, false, "Out of memory"},
    {"PasteFailingAfterItsEdit", [](TSynEdit& e) { e.ProcessCommand({TSynEditorCommand::Paste}); }, nullptr,
     true, "The command fell over"},
    {"KeyFailingAfterItsEdit", [](TSynEdit& e) { QTest::keyClick(&e, Qt::Key_X); }, nullptr, true,
     "The command fell over"},
};

INSTANTIATE_TEST_SUITE_P(Entries, SynEditFailure, testing::ValuesIn(kFailedEntries),
                         [](const auto& info) { return std::string(info.param.Name); });

class SynEditPainter : public testing::Test {
protected:
  void SetUp() override {
    ApplyKorvexStyles(FHighlighter);
    FEditor.SetHighlighter(&FHighlighter);
    FEditor.resize(400, 300);
  }
  void TearDown() override { FEditor.SetHighlighter(nullptr); }

  void Colourise() { FEditor.ColouriseForTest(); }
  int StyleAt(long position) const { return FEditor.StyleAtForTest(position); }
  TEngineStyle Look(int style) const { return FEditor.StyleLookForTest(style); }
  long ForeAt(long position) const { return Look(StyleAt(position)).Foreground; }
  long BackAt(long position) const { return Look(StyleAt(position)).Background; }
  bool ItalicAt(long position) const { return Look(StyleAt(position)).Italic; }
  bool BoldAt(long position) const { return Look(StyleAt(position)).Bold; }
  // Asked for every character of long lines: whether a style is drawn, which never changes, is asked of the
  // editor once.
  bool DrawnAt(long position) const {
    const int style = StyleAt(position);
    auto [known, added] = FDrawn.try_emplace(style);
    if (added)
      known->second = Look(style).Visible;
    return known->second;
  }
  // The first position of an ASCII text whose style is drawn where it should not be, or not drawn where it
  // should: a line's first 2048 characters are drawn, and on the caret's line the 1024 on either side of the
  // caret; -1 when there is none.
  long WronglyDrawn() const {
    const long lines = FEditor.Lines().Count();
    const long caret = FEditor.Caret();
    for (unsigned long line = 0; line < static_cast<unsigned long>(lines); ++line) {
      const long lineStart = FEditor.LineStart(line);
      const long textEnd = FEditor.LineEnd(line);
      const bool caretLine = caret >= lineStart && caret <= textEnd;
      for (long position = lineStart; position < textEnd; ++position) {
        const bool nearCaret = caretLine && position >= caret - 1024 && position < caret + 1024;
        if (DrawnAt(position) != (position - lineStart < 2048 || nearCaret))
          return position;
      }
    }
    return -1;
  }

  TSynIniSyn FHighlighter;
  TSynEdit FEditor;
  mutable std::map<int, bool> FDrawn;
};

TEST_F(SynEditPainter, DrawsTokensInTheWindowsColours) {
  //                 0         1         2
  //                 0123456789012345678901234567
  SetText(FEditor, "[Sect]\nKey=\"v\" 12\n; note\n");
  Colourise();
  const long text = Look(-1).Foreground;
  const long paper = Look(-1).Background;

  EXPECT_EQ(ForeAt(0), 0xFFFFFF);
  EXPECT_EQ(BackAt(0), 0xFF8000) << "section headers white on blue";
  EXPECT_FALSE(BoldAt(0));
  EXPECT_EQ(ForeAt(7), 0x000080) << "keys maroon";
  EXPECT_EQ(BackAt(7), paper);
  EXPECT_EQ(ForeAt(10), text) << "the equals sign in the font colour";
  EXPECT_EQ(ForeAt(11), 0xAA7300) << "strings blue-grey";
  EXPECT_EQ(ForeAt(15), text) << "numbers in the font colour";
  EXPECT_EQ(ForeAt(18), 0x008000) << "comments green";
  EXPECT_TRUE(ItalicAt(18));
}

TEST_F(SynEditPainter, BackgroundChangesRepaintEveryStyleWithoutAColourOfItsOwn) {
  SetText(FEditor, "[S]\nk=v");
  FEditor.SetColor(0x123456);
  Colourise();
  EXPECT_EQ(BackAt(0), 0xFF8000);
  EXPECT_EQ(BackAt(6), 0x123456);
  EXPECT_EQ(Look(-1).Background, 0x123456);

  FHighlighter.SpaceAttri().SetBackground(
      0x00FF00); // a whitespace background replaces the editor's everywhere
  EXPECT_EQ(BackAt(6), 0x00FF00);
  EXPECT_EQ(BackAt(0), 0xFF8000);

  FHighlighter.KeyAttri().SetStyle({fsBold, fsStrikeOut});
  Colourise();
  EXPECT_TRUE(BoldAt(4));
  EXPECT_TRUE(FEditor.StruckOutForTest(4)) << "strike-out drawn over the key";
  EXPECT_FALSE(FEditor.StruckOutForTest(0));
}

TEST_F(SynEditPainter, EveryTokenOnTheEditorsPaperStaysReadableOnADarkBackground) {
  //                 0         1         2
  //                 0123456789012345678901234567
  SetText(FEditor, "[Sect]\nKey=\"v\" 12\n; note\n");
  FEditor.SetColor(RgbColor(0x1e, 0x1e, 0x1e));
  Colourise();
  for (const long position : {7L, 10L, 11L, 15L, 18L}) {
    EXPECT_EQ(BackAt(position), 0x1e1e1e);
    EXPECT_GE(ContrastRatio(static_cast<TColor>(ForeAt(position)), 0x1e1e1e), kReadableContrast)
        << "at " << position;
  }
  const TColor key = static_cast<TColor>(ForeAt(7));
  EXPECT_GT(ColorRed(key), 0x80) << "keys a lighter red";
  EXPECT_EQ(ColorGreen(key), ColorBlue(key)) << "of the same hue";
  EXPECT_EQ(ForeAt(0), 0xFFFFFF) << "section headers keep their own pair";
  EXPECT_EQ(BackAt(0), 0xFF8000);
}

TEST_F(SynEditPainter, TokensStayReadableOnADarkDesktopThemesWindowColour) {
  const QPalette original = QApplication::palette();
  QPalette dark = original;
  dark.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
  dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
  QApplication::setPalette(dark);
  SetText(FEditor, "[Sect]\nKey=\"v\" 12\n; note\n");
  FEditor.SetColor(clWindow);
  Colourise();
  for (const long position : {7L, 10L, 11L, 15L, 18L}) {
    EXPECT_EQ(BackAt(position), 0x2d2d2d);
    EXPECT_GE(ContrastRatio(static_cast<TColor>(ForeAt(position)), 0x2d2d2d), kReadableContrast)
        << "at " << position;
  }
  EXPECT_EQ(ForeAt(10), 0xe0e0e0) << "the theme's own text colour is readable and kept";
  QApplication::setPalette(original);
}

TEST_F(SynEditPainter, OnlyTheLongLinesPartThatCanBeScrolledIntoViewIsDrawn) {
  // 1024 columns of scrolling and a window of at most 1024 more: past them the line is neither drawn nor
  // measured, whatever its length; the next line is coloured again.
  std::string text = "k=";
  while (text.size() < 100000)
    text += "v;";
  text += "\n[S]";
  SetText(FEditor, text);
  Colourise();
  const long unseen = StyleAt(5000);
  EXPECT_FALSE(Look(unseen).Visible);
  EXPECT_TRUE(DrawnAt(2047));
  EXPECT_EQ(StyleAt(2048), unseen);
  EXPECT_EQ(StyleAt(99999), unseen);
  EXPECT_EQ(ForeAt(100001), 0xFFFFFF) << "the next line's section header";

  FEditor.InsertDirectlyForTest(0, "k=v\n");
  Colourise();
  EXPECT_TRUE(DrawnAt(2047 + 4));
  EXPECT_EQ(StyleAt(2048 + 4), unseen) << "the limit moves with the line";
}

TEST_F(SynEditPainter, EditsKeepTheUnseenPartsOfLongLinesUnseenAndNothingElse) {
  // The unseen parts are written again only where an edit may have changed them: each case's edit, then the
  // colouring that a paint asks for.
  std::string text = "k=";
  while (text.size() < 20000)
    text += "v;";
  text += "\n[S]\n";
  SetText(FEditor, text);
  Colourise();
  ASSERT_EQ(WronglyDrawn(), -1);

  auto insert = [this](long position, const char* bytes) { FEditor.InsertDirectlyForTest(position, bytes); };
  auto remove = [this](long position, long length) { FEditor.DeleteDirectlyForTest(position, length); };
  const std::pair<const char*, std::function<void()>> edits[] = {
      {"typed before the limit", [&] { insert(2, "xyz"); }},
      {"typed past the limit", [&] { insert(10000, "[zz"); }},
      {"a line break splits the unseen part", [&] { insert(10000, "\n"); }},
      {"a line break before the limit", [&] { insert(1000, "\n"); }},
      {"deleted across the limit of the second line", [&] { remove(1001 + 2040, 20); }},
      {"the first line break deleted again", [&] { remove(1000, 1); }},
      {"the long line shortened below the limit", [&] { remove(100, 9000); }},
      {"the line made long again", [&] { insert(50, std::string(5000, 'w').c_str()); }},
      {"undone", [&] { FEditor.Undo(); }},
      {"redone", [&] { FEditor.Redo(); }},
  };
  for (const auto& [what, edit] : edits) {
    edit();
    Colourise();
    EXPECT_EQ(WronglyDrawn(), -1) << what;
  }
  EXPECT_EQ(ForeAt(FEditor.TextLength() - 3), 0xFFFFFF) << "the last line's section header";
}

TEST_F(SynEditPainter, TypingInALongLineColoursItAtOnce) {
  // The engine lays out the edited line right after the edit, before any paint; a line of millions of
  // characters would be laid out a second time if its styles came only with the paint.
  std::string text = "k=";
  while (text.size() < 20000)
    text += "v;";
  SetText(FEditor, text);
  Colourise();
  const long valueStyle = StyleAt(3);
  FEditor.InsertDirectlyForTest(3, "v");
  EXPECT_EQ(StyleAt(3), valueStyle);
  EXPECT_EQ(WronglyDrawn(), -1);
}

TEST_F(SynEditPainter, CaretsPartOfALongLineIsDrawnWhereverItGoes) {
  // Beside the line's start, the part around the caret is drawn and coloured; moving the caret elsewhere on
  // the line draws the part there and no longer the one it left.
  std::string text = "[S]\nk=";
  while (text.size() < 100000)
    text += "v;";
  SetText(FEditor, text);
  Colourise();
  const long valueStyle = StyleAt(6);
  EXPECT_EQ(WronglyDrawn(), -1) << "around the caret at the line's end";
  EXPECT_EQ(StyleAt(99999), valueStyle);
  // The caret's moves are followed as the view shows them.
  FEditor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FEditor));
  for (const long caret : {50001L, 2100L, 99000L}) {
    FEditor.SetCaret(caret);
    FEditor.Viewport()->repaint();
    EXPECT_EQ(WronglyDrawn(), -1) << "caret at " << caret;
    EXPECT_TRUE(DrawnAt(caret - 1) && DrawnAt(caret)) << caret;
  }
}

TEST_F(SynEditPainter, RestOfALineAfterANulIsCommentOrSpace) {
  using namespace std::string_literals;
  SetText(FEditor, "; c\0xx\nk\0yy"s);
  Colourise();
  EXPECT_EQ(StyleAt(5), StyleAt(0)) << "after a comment the rest stays comment";
  EXPECT_EQ(BackAt(10), Look(-1).Background);
  EXPECT_NE(StyleAt(10), StyleAt(7)) << "after a key the rest is blank space, not key";
}

TEST_F(SynEditPainter, WordsAreMadeOfTheHighlightersWordCharacters) {
  SetText(FEditor, "ab_9\xe9\xd7z-x");
  auto wordEnd = [this](long byte) { return FEditor.WordEndForTest(byte); };
  EXPECT_EQ(wordEnd(0), 5) << "letters above 127 count, the multiplication sign does not";
  EXPECT_EQ(wordEnd(6), 7);
}

TEST_F(SynEditPainter, ScansOnlyTheLinesThatAreShown) {
  std::string lines;
  for (int line = 0; line < 200000; ++line)
    lines += "key=1\n";
  SetText(FEditor, lines);
  FEditor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FEditor));

  FEditor.ProcessCommand({TSynEditorCommand::EditorBottom});
  FEditor.repaint();
  const long lastLine = FEditor.LineStart(199999);
  const long middle = FEditor.LineStart(100000);
  EXPECT_EQ(ForeAt(lastLine), 0x000080);
  EXPECT_EQ(StyleAt(middle), 0) << "lines passed over are not scanned";

  FEditor.SetTopLine(100000);
  FEditor.repaint();
  EXPECT_EQ(ForeAt(middle), 0x000080) << "scrolling back up colours what comes into view";
}

TEST_F(SynEditPainter, ColoursFallOnTheCharactersOfALineWith8BitBytes) {
  // "[S\xe9]" is a section header, "k\x80y" a key and "\x93v\x94" a value, "; \xe9" a comment.
  SetText(FEditor, "[S\xe9]\nk\x80y=\x93v\x94\n; \xe9");
  Colourise();
  auto foreAtByte = [this](long byte) { return ForeAt(byte); };
  for (long byte : {0, 2, 3})
    EXPECT_EQ(foreAtByte(byte), 0xFFFFFF) << byte;
  for (long byte : {5, 6, 7})
    EXPECT_EQ(foreAtByte(byte), 0x000080) << byte;
  EXPECT_EQ(foreAtByte(8), foreAtByte(9)) << "the value in the font colour up to the comment";
  EXPECT_EQ(foreAtByte(13), 0x008000);
  EXPECT_EQ(foreAtByte(15), 0x008000) << "the last character is comment too";
}

} // namespace
