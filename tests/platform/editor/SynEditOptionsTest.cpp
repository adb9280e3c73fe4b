// The editor's options as small before/after cases sent as real key events: the text with its caret ("|"),
// its anchor ("^") and the columns the caret stands beyond its line's end ("~" each), before and after.
// Then the mouse options, the scroll hint, the caret shapes and the scroll range.
#include "QtTestSupport.h"
#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditScrollHint.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// One key press: a non-zero Character is typed as that character, and Key and Modifiers are then
// ignored; otherwise Key is pressed with Modifiers, as Press decides.
struct TKey {
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
  char Character = 0;
};

// The keys that type `text`.
std::vector<TKey> Typed(std::string_view text) {
  // Each character becomes its own TKey with Key_unknown, so a word is typed one key event at a
  // time, as a user would type it.
  std::vector<TKey> keys;
  for (const char character : text)
    keys.push_back({Qt::Key_unknown, Qt::NoModifier, character});
  return keys;
}

// Takes the left sequence by value, so an expression such as kEnter + kUndo builds a new sequence
// and leaves the shared constants untouched.
std::vector<TKey> operator+(std::vector<TKey> keys, const std::vector<TKey>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

const std::vector<TKey> kEnter{{Qt::Key_Return}};
const std::vector<TKey> kBackspace{{Qt::Key_Backspace}};
const std::vector<TKey> kUndo{{Qt::Key_Z, kCtrl}};
const std::vector<TKey> kRedo{{Qt::Key_Z, kCtrlShift}};
const std::vector<TKey> kRight{{Qt::Key_Right}};
const std::vector<TKey> kBlockIndent{{Qt::Key_I, kCtrlShift}};

TSynEditorOptions Without(std::initializer_list<TSynEditorOption> options) {
  // Starts from the default options and removes each listed one, so an empty list gives the
  // defaults unchanged.
  TSynEditorOptions set = kDefaultEditorOptions;
  for (const TSynEditorOption option : options)
    set.Exclude(option);
  return set;
}

// One row of the table; name becomes the test's suffix through the generator in
// INSTANTIATE_TEST_SUITE_P, so it must be unique and made of letters and digits only.
struct TOptionCase {
  const char* name;
  TSynEditorOptions options;
  const char* before;
  std::vector<TKey> keys;
  const char* after;
};

// In before and after, each text needs exactly one "|"; any "~" marks stand directly before it,
// and "^" may stand on either side. For example "  ab|" with Enter gives "  ab\r\n~~|": the new
// line stays empty and the caret stands two columns beyond its end, under the indentation.
const TOptionCase kOptionCases[] = {
    // Auto-indent and tabs to spaces.
    {"EnterKeepsIndentation", kDefaultEditorOptions, "  ab|cd", kEnter, "  ab\r\n  |cd"},
    {"EnterAtLineEndIndentsBeyondTheEmptyLine", kDefaultEditorOptions, "  ab|", kEnter, "  ab\r\n~~|"},
    {"EnterOnABlankLineKeepsTheCaretsColumn", kDefaultEditorOptions, "  ab\r\n~~|", kEnter,
     "  ab\r\n\r\n~~|"},
    {"EnterInsideIndentationKeepsItWhole", kDefaultEditorOptions, "  |  ab", kEnter, "\r\n    |ab"},
    {"IndentationOfTabsWrittenAsSpaces", kDefaultEditorOptions, "\tab|cd", kEnter, "\tab\r\n        |cd"},
    {"IndentationCopiedWithoutTabsToSpaces", Without({eoTabsToSpaces}), "\tab|cd", kEnter, "\tab\r\n\t|cd"},
    {"EnterReplacesTheSelection", kDefaultEditorOptions, "  a^bc|d", kEnter, "  a\r\n  |d"},
    {"NoIndentWithoutAutoIndent", Without({eoAutoIndent}), "  ab|cd", kEnter, "  ab\r\n|cd"},
    {"EnterAndUndo", kDefaultEditorOptions, "  ab|cd", kEnter + kUndo, "  ab|cd"},
    // Trimming trailing blanks.
    {"TypingWordsAtLineEnd", kDefaultEditorOptions, "k=|", Typed("a b"), "k=a b|"},
    {"BlankTypedAtLineEndMovesTheCaret", kDefaultEditorOptions, "ab|", Typed("  "), "ab~~|"},
    {"BlankTypedAtLineEndWithoutTrimming", Without({eoTrimTrailingSpaces}), "ab|", Typed(" "), "ab |"},
    {"TypingUndoneInOneStep", kDefaultEditorOptions, "k=|", Typed("a b") + kUndo, "k=|"},
    {"EditedLineLosesItsBlanks", kDefaultEditorOptions, "ab|  ", Typed("x"), "abx|"},
    {"UndoBringsTheBlanksBack", kDefaultEditorOptions, "ab|  ", Typed("x") + kUndo, "ab|  "},
    {"OtherLinesKeepTheirBlanks", kDefaultEditorOptions, "a  \r\nb|\r\nc  ", Typed("x"), "a  \r\nbx|\r\nc  "},
    {"SplitLineLosesItsBlanks", kDefaultEditorOptions, "ab  |cd", kEnter, "ab\r\n|cd"},
    {"LineMovedDownWholeKeepsItsBlanks", kDefaultEditorOptions, "|ab  ", kEnter, "\r\n|ab  "},
    {"LineMovedUpWholeKeepsItsBlanks", kDefaultEditorOptions, "a|b\r\ncd  ", {{Qt::Key_Y, kCtrl}}, "|cd  "},
    {"BackspaceLeavingABlank", kDefaultEditorOptions, "a b|", kBackspace, "a~|"},
    {"BackspacesUndoneInOneStep", kDefaultEditorOptions, "a b|", kBackspace + kBackspace + kBackspace + kUndo,
     "a b|"},
    {"DeleteLeavingBlanks", kDefaultEditorOptions, "a  |b", {{Qt::Key_Delete}}, "a~~|"},
    {"BlockIndentOfAnEmptyLineAddsNoBlanks", kDefaultEditorOptions, "^ab\r\n\r\ncd|", kBlockIndent,
     "^  ab\r\n\r\n  cd|"},
    {"NoTrimmingWhenSwitchedOff", Without({eoTrimTrailingSpaces}), "ab|  ", Typed("x"), "abx|  "},
    // Caret beyond the line end.
    {"CaretGoesBeyondTheLineEnd", kDefaultEditorOptions, "ab|", kRight + kRight, "ab~~|"},
    {"TypingBeyondTheEndPadsWithBlanks", kDefaultEditorOptions, "ab|", kRight + kRight + Typed("x"),
     "ab  x|"},
    {"PaddingWithAnsiCharacters", kDefaultEditorOptions, "\xe9|\r\n\x80", kRight + Typed("x"),
     "\xe9 x|\r\n\x80"},
    {"CaretKeepsItsColumnGoingDown", kDefaultEditorOptions, "abcd|\r\nx", {{Qt::Key_Down}}, "abcd\r\nx~~~|"},
    {"CaretStopsAtTheLineEnd", Without({eoScrollPastEol}), "ab|", {{Qt::Key_Right}}, "ab|"},
    // Smart tab delete.
    {"BackspaceToTheIndentationAbove", kDefaultEditorOptions, "  ab\r\n    |cd", kBackspace, "  ab\r\n  |cd"},
    {"BackspaceSkipsBlankLinesAndDeeperLines", kDefaultEditorOptions, "ab\r\n      x\r\n\r\n    |cd",
     kBackspace, "ab\r\n      x\r\n\r\n|cd"},
    {"BackspaceBeyondTheEndOfABlankLine", kDefaultEditorOptions, "  ab\r\n~~~~|", kBackspace, "  ab\r\n~~|"},
    {"BackspaceSplitsATab", kDefaultEditorOptions, "  ab\r\n\t|cd", kBackspace, "  ab\r\n  |cd"},
    {"BackspaceWithNoIndentationAbove", kDefaultEditorOptions, "    |cd", kBackspace, "   |cd"},
    {"BackspaceAfterText", kDefaultEditorOptions, "  ab\r\n  c|d", kBackspace, "  ab\r\n  |d"},
    {"PlainBackspaceWithoutSmartTabDelete", Without({eoSmartTabDelete}), "  ab\r\n    |cd", kBackspace,
     "  ab\r\n   |cd"},
    // Group undo.
    {"TypingUndoneAtOnce", kDefaultEditorOptions, "|", Typed("abc") + kUndo, "|"},
    {"TypingUndoneKeyByKey", Without({eoGroupUndo}), "|", Typed("abc") + kUndo, "ab|"},
    {"DeletingUndoneKeyByKey", Without({eoGroupUndo}), "abc|", kBackspace + kBackspace + kUndo, "ab|"},
    {"BlockIndentUndoneAtOnce", kDefaultEditorOptions, "^ab\r\ncd|", kBlockIndent + kUndo, "|ab\r\ncd"},
    {"RedoAfterUndo", kDefaultEditorOptions, "|", Typed("ab") + kUndo + kRedo, "ab|"},
};

// Puts the marked text into `editor` with its caret and anchor.
void SetMarked(TSynEdit& editor, std::string text) {
  // The '|' is found before the '~' marks are erased, so with marks present its index is too large
  // by their count; the first '~' is taken instead, which is where '|' stands once the marks are
  // gone.
  const size_t caretMark = text.find('|');
  const size_t beyondMark = text.find('~');
  const long beyond = static_cast<long>(std::count(text.begin(), text.end(), '~'));
  std::erase(text, '~');
  const size_t caretAt = beyondMark != std::string::npos ? beyondMark : caretMark;
  // The '|' is erased after the '~' marks, so caretAt, an index into the text before the '^' is
  // removed, is now the caret unless an anchor stands in front of it.
  text.erase(text.find('|'), 1);
  const size_t anchorMark = text.find('^');
  size_t caret = caretAt;
  size_t anchor = caretAt;
  // The '^' is searched for only after '|' has been erased, so anchorMark is already final; only a
  // caret behind the anchor moves back by one. Example "  a^bc|d": caretAt 6, text "  a^bcd",
  // anchor 3, caret 5, which selects "bc".
  if (anchorMark != std::string::npos) {
    text.erase(anchorMark, 1);
    anchor = anchorMark;
    if (anchorMark < caret)
      --caret;
  }
  // The editor is fresh, so replacing its empty selection inserts the whole text; the undo list is
  // then emptied so that a kUndo in a case reaches only the case's own keys.
  editor.ReplaceSelection(text);
  editor.EmptyUndoForTest();
  // Anchor first, caret second: the selection keeps its direction, which Marked reads back through
  // Anchor and Caret.
  editor.SetSelection(static_cast<long>(anchor), static_cast<long>(caret));
  // The columns beyond the line end are set last, for the caret that was just placed.
  editor.PlaceBeyondLineEnd(beyond);
}

// The code-page text with the marks of the caret, its columns beyond the line end and the anchor.
std::string Marked(TSynEdit& editor) {
  std::string text(editor.TextBytes());
  const long caret = editor.Caret();
  const long anchor = editor.Anchor();
  const long beyond = editor.CaretBeyondLineEnd();
  // Of the two marks, the one further right is inserted first, so the other's index is still valid
  // when it goes in. Example "  abcd" with anchor 3 and caret 5: "|" at 5 gives "  abc|d", then
  // "^" at 3 gives "  a^bc|d".
  if (anchor > caret)
    text.insert(static_cast<size_t>(anchor), "^");
  // The "~" marks go in front of "|", in the same order SetMarked expects.
  text.insert(static_cast<size_t>(caret), std::string(static_cast<size_t>(beyond), '~') + "|");
  // With anchor equal to caret nothing is selected, and no "^" is written.
  if (anchor < caret)
    text.insert(static_cast<size_t>(anchor), "^");
  return text;
}

void Press(QWidget& target, const TKey& key) {
  // A character is sent through the char overload of keyClick, which carries it as text; named
  // keys go with their modifiers.
  if (key.Character != 0)
    QTest::keyClick(&target, key.Character);
  else
    QTest::keyClick(&target, key.Key, key.Modifiers);
}

class SynEditOption : public testing::TestWithParam<TOptionCase> {};

TEST_P(SynEditOption, DoesWhatItsSentenceSays) {
  const TOptionCase& c = GetParam();
  // A fresh, shown editor for each case, so no option, text or undo step carries over from the
  // case before.
  TSynEdit editor;
  editor.resize(400, 300);
  editor.show();
  // The case's own text is no edit of the user's, and keeps its blanks.
  editor.SetOptions(Without({eoTrimTrailingSpaces}));
  SetMarked(editor, c.before);
  // Checking the round trip before any key is pressed tells a fault in the marks apart from a
  // fault in the option under test.
  ASSERT_EQ(Marked(editor), c.before);
  // The case's own options are applied only now, after its text is in place, so trimming acts on
  // the keys alone.
  editor.SetOptions(c.options);

  for (const TKey& key : c.keys)
    Press(editor, key);

  EXPECT_EQ(Marked(editor), c.after);
}

// Names each instance by its case, for example
// Table/SynEditOption.DoesWhatItsSentenceSays/EnterKeepsIndentation.
INSTANTIATE_TEST_SUITE_P(Table, SynEditOption, testing::ValuesIn(kOptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

class SynEditMouse : public testing::Test {
protected:
  void SetUp() override {
    FEditor.resize(400, 300);
    FEditor.show();
    // Three lines of four letters, with positions "a" 0 to "d" 3, the break at 4 and 5, "e" 6 to
    // "h" 9, and "i" from 12.
    FEditor.ReplaceSelection("abcd\r\nefgh\r\nijkl");
  }

  QPoint PointOf(long position) { return FEditor.PointOf(position); }
  // Builds the event at the on-screen point of a text position and sends it straight to the
  // viewport; sendEvent is synchronous, so its effect is in place when Send returns. The event's
  // button is always the left one, and buttons tells which are held.
  void Send(QEvent::Type type, long position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    const QPointF point = PointOf(position);
    QMouseEvent event(type, point, FEditor.Viewport()->mapToGlobal(point), Qt::LeftButton, buttons,
                      modifiers);
    QCoreApplication::sendEvent(FEditor.Viewport(), &event);
  }
  // A press, a single move and a release; the release reports no button held, since the left one
  // has just been let go.
  void Drag(long from, long to, Qt::KeyboardModifiers modifiers) {
    Send(QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    Send(QEvent::MouseMove, to, Qt::LeftButton, modifiers);
    Send(QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
  }
  bool Rectangular() { return FEditor.RectangularForTest(); }

  TSynEdit FEditor;
};

TEST_F(SynEditMouse, AltDragSelectsAColumn) {
  // Positions 1 and 9 span columns 1 to 3 on the first two lines, so the column selection is "bc"
  // and "fg", each with its break.
  Drag(1, 9, Qt::AltModifier); // from "a|bcd" to "efg|h"
  EXPECT_TRUE(Rectangular());
  EXPECT_EQ(FEditor.SelectedTextForTest(), "bc\r\nfg\r\n");

  FEditor.SetOptions(TSynEditorOptions(kDefaultEditorOptions).Exclude(eoAltSetsColumnMode));
  Drag(1, 9, Qt::AltModifier);
  EXPECT_FALSE(Rectangular());
  // Without the option, the same Alt drag selects as a stream, bytes 1 to 9: "bcd\r\nefg".
  EXPECT_EQ(FEditor.SelectedBytes(), "bcd\r\nefg");

  Drag(1, 9, Qt::NoModifier);
  EXPECT_FALSE(Rectangular());
}

// A press inside the selection keeps it, to drag it, only with drag-and-drop editing.
TEST_F(SynEditMouse, PressInsideTheSelectionStartsADragOnlyWithDragAndDropEditing) {
  for (const bool dragDrop : {true, false}) {
    FEditor.SetOptions(TSynEditorOptions(kDefaultEditorOptions).Set(eoDragDropEditing, dragDrop));
    // Selects "abcd", positions 0 to 4, so the press at 2 falls inside the selection.
    FEditor.SetSelection(0UL, 4L);
    Send(QEvent::MouseButtonPress, 2, Qt::LeftButton, Qt::NoModifier);
    // With drag-and-drop editing the press keeps the selection for a drag; without it, the press
    // clears the selection at once.
    EXPECT_EQ(FEditor.SelAvail(), dragDrop);
    Send(QEvent::MouseButtonRelease, 2, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(FEditor.Caret(), 2) << "a click without a drag places the caret";
    EXPECT_EQ(FEditor.TextBytes(), "abcd\r\nefgh\r\nijkl");
  }
}

TEST(SynEditScrollHint, NamesTheTopLineWhileTheScrollBoxIsDragged) {
  for (const bool hint : {true, false}) {
    TSynEdit editor;
    editor.resize(300, 200);
    editor.show();
    editor.SetOptions(TSynEditorOptions(kDefaultEditorOptions).Set(eoShowScrollHint, hint));
    editor.ReplaceSelection(std::string(200, '\n'));
    QScrollBar* bar = editor.VerticalScrollBarForTest();
    bar->setSliderDown(true);
    bar->setSliderPosition(41);
    EXPECT_EQ(QToolTip::isVisible(), hint);
    if (hint) {
      EXPECT_EQ(QToolTip::text(), TSynEditScrollHint::Text(42));
    }
    EXPECT_EQ(editor.TopLine(), 41);
    bar->setSliderDown(false);
    // qWaitFor keeps processing events until the condition holds or its timeout runs out, since
    // the tooltip need not vanish in the same event as the release.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); })) << "the hint goes with the release";
  }
}

TEST(SynEditDropFiles, FilesDroppedWithoutTheOptionAreNotReported) {
  TSynEdit editor;
  editor.SetOptions(TSynEditorOptions(kDefaultEditorOptions).Exclude(eoDropFiles));
  // Counts every OnDropFiles the editor emits; a drop with the option off must emit none.
  QSignalSpy drops(&editor, &TSynEdit::OnDropFiles);
  DropUrls(editor.Viewport(), {QUrl::fromLocalFile("/tmp/a.ini")});
  EXPECT_EQ(drops.count(), 0);
}

TEST(SynEditCaret, LineInInsertModeAndBlockInOverwriteMode) {
  TSynEdit editor;
  editor.ReplaceSelection("ab");
  EXPECT_TRUE(editor.InsertMode());
  EXPECT_FALSE(editor.BlockCaret());
  // Insert toggles between insert and overwrite mode, and the caret shape follows the mode both
  // ways.
  QTest::keyClick(&editor, Qt::Key_Insert);
  EXPECT_FALSE(editor.InsertMode());
  EXPECT_TRUE(editor.BlockCaret());
  QTest::keyClick(&editor, Qt::Key_Insert);
  EXPECT_TRUE(editor.InsertMode());
  EXPECT_FALSE(editor.BlockCaret());
}

// Counts the paints of a widget.
class TPaintCounter : public QObject {
public:
  int Count = 0;

protected:
  // Returning false lets every event, paints included, go on to the widget; the filter only
  // counts.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      ++Count;
    return false;
  }
};

// The horizontal range is MaxScrollWidth columns at least, and the view follows the caret along a line of any
// length: after End and Home the caret is in view, and the view then comes to rest, with nothing left to
// paint however often events are processed.
TEST(SynEditScrollWidth, ViewFollowsTheCaretAlongAnyLineAndComesToRest) {
  TSynEdit editor;
  editor.resize(400, 300);
  editor.show();
  // Waits until the window is exposed, since before that no paint reaches the viewport and the
  // counts below would prove nothing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  // No blinking caret: every paint counted is one the view asked for itself.
  editor.StopCaretBlinkingForTest();
  // The width of one column in pixels; the horizontal range starts at kMaxScrollWidth columns of
  // it.
  const long columnWidth = editor.ColumnWidthForTest();
  EXPECT_EQ(editor.ScrollWidthForTest(), TSynEdit::kMaxScrollWidth * columnWidth);
  TPaintCounter paints;
  editor.Viewport()->installEventFilter(&paints);
  // The caret is in view when its x lies right of the gutter and left of the viewport's right
  // edge.
  const auto caretShown = [&] {
    const long caret = editor.Caret();
    const long x = editor.PointOf(caret).x();
    return x >= editor.GutterWidth() && x < editor.Viewport()->width();
  };
  // From a line that fits the view to one of 3 << 20, that is 3145728 characters.
  for (const size_t length : {size_t(2), size_t(1500), size_t(5000), size_t(3) << 20}) {
    // Clears both the text and whatever the last length left behind, including the horizontal
    // range, before the next length.
    editor.ClearAll(TTextEncoding::Windows1252);
    editor.ReplaceSelection(std::string(length, 'x'));
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home, Qt::Key_End}) {
      QTest::keyClick(&editor, key);
      // repaint paints at once, and processEvents then handles any update that was queued, so the
      // counter reads settled before the twenty quiet rounds; any paint in those rounds means the
      // view keeps scheduling itself.
      editor.Viewport()->repaint();
      QCoreApplication::processEvents();
      EXPECT_TRUE(caretShown()) << length << " characters, key " << key;
      const int painted = paints.Count;
      for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents();
      EXPECT_EQ(paints.Count, painted) << length << " characters: the view keeps repainting itself";
    }
  }
  const QScrollBar* bar = editor.HorizontalScrollBarForTest();
  // maximum plus pageStep is the whole horizontal range; after End on the longest line it must
  // have grown beyond its starting width.
  EXPECT_GT(bar->maximum() + bar->pageStep(), TSynEdit::kMaxScrollWidth * columnWidth)
      << "grown with the caret's furthest place";
  editor.ClearAll(TTextEncoding::Windows1252);
  // ClearAll takes the range back to its starting width, whatever the caret reached before.
  EXPECT_EQ(editor.ScrollWidthForTest(), TSynEdit::kMaxScrollWidth * columnWidth)
      << "a fresh text starts again";
}

// Trimming is for the user's edits: a loaded file keeps the blanks at its lines' ends through a save.
TEST(SynEditTrailingBlanks, LoadAndSaveKeepThem) {
  // TempDir ends with a path separator, so the name can be appended directly.
  const std::string path = testing::TempDir() + "blanks.ini";
  // Blanks and a tab at line ends, and a last line of blanks with no break after it.
  const std::string bytes = "[a]  \r\nk=v \t\r\n  ";
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  TSynEdit editor;
  ASSERT_TRUE(editor.Lines().LoadFromFile(path));
  EXPECT_EQ(editor.TextBytes(), bytes);
  ASSERT_TRUE(editor.Lines().SaveToFile(path));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // The 64-byte buffer is larger than the file, and fread's count shrinks it to the bytes actually
  // read.
  std::string saved(64, '\0');
  saved.resize(std::fread(saved.data(), 1, saved.size(), file));
  std::fclose(file);
  EXPECT_EQ(saved, bytes);
  std::remove(path.c_str());
}

} // namespace
