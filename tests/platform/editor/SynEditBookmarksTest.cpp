// Bookmarks by digit key on two keyboard layouts: set, move, remove and go to, sent as real key events.
#include "platform/editor/SynEdit.h"

#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A key of the digit row as a layout reports it: the character it gives and its X11 key code.
struct TDigitKeyCase {
  // Each case is one digit-row key as a layout reports it.
  const char* name;
  Qt::Key key;
  const char* text;
  // The native scan code given to the event; 0 stands for a key event that has none.
  quint32 keyCode;
  Qt::KeyboardModifiers modifiers;
  // The digit DigitKey should find, or nullopt when the key is not on the digit row.
  std::optional<int> digit;
};

// The digit comes from the key's place, not its character: code 12 gives 3 whether it yields '#'
// with Shift on a US layout or '"' unshifted on a French one. A keypad 3 is refused, and a key
// without a code falls back to its Qt key.
const TDigitKeyCase kDigitKeyCases[] = {
    {"UsShift3IsNumberSign", Qt::Key_NumberSign, "#", 12, Qt::ControlModifier | Qt::ShiftModifier, 3},
    {"UsDigit9", Qt::Key_9, "9", 18, Qt::ControlModifier, 9},
    {"UsShift0IsParenRight", Qt::Key_ParenRight, ")", 19, Qt::ControlModifier | Qt::ShiftModifier, 0},
    {"GermanShift7IsSlash", Qt::Key_Slash, "/", 16, Qt::ControlModifier | Qt::ShiftModifier, 7},
    {"GermanShift0IsEquals", Qt::Key_Equal, "=", 19, Qt::ControlModifier | Qt::ShiftModifier, 0},
    {"French3IsQuote", Qt::Key_QuoteDbl, "\"", 12, Qt::ControlModifier, 3},
    {"LetterRowIsNoDigit", Qt::Key_Q, "q", 24, Qt::ControlModifier, std::nullopt},
    {"MinusNextToZeroIsNoDigit", Qt::Key_Minus, "-", 20, Qt::ControlModifier, std::nullopt},
    {"KeypadDigitIsNoDigitRowKey", Qt::Key_3, "3", 89, Qt::ControlModifier | Qt::KeypadModifier,
     std::nullopt},
    {"NoKeyCodeFallsBackToTheKey", Qt::Key_5, "5", 0, Qt::ControlModifier, 5},
};

// CTest lists a case by its name rather than by the bytes of its pointers.
void PrintTo(const TDigitKeyCase& c, std::ostream* out) {
  *out << c.name;
}

class BookmarkDigitKey : public testing::TestWithParam<TDigitKeyCase> {};

// The key code goes in as the event's native scan code, with the native virtual key and modifiers
// left 0.
TEST_P(BookmarkDigitKey, FoundFromTheKeysPlace) {
  const TDigitKeyCase& c = GetParam();
  const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.keyCode, 0, 0, QString::fromUtf8(c.text));
  EXPECT_EQ(DigitKey(event), c.digit);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BookmarkDigitKey, testing::ValuesIn(kDigitKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SynEditBookmarks : public testing::Test {
protected:
  void SetUp() override { FEditor.ReplaceSelection("one\r\ntwo \x80x\r\nthree\r\n"); }
  // sendEvent delivers the key synchronously, so its effect can be checked as soon as this
  // returns.
  void Press(const TDigitKeyCase& key) {
    QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.keyCode, 0, 0, QString::fromUtf8(key.text));
    QCoreApplication::sendEvent(&FEditor, &press);
  }
  void CaretTo(long byte) { FEditor.SetCaret(byte); }
  long Caret() const { return FEditor.Caret(); }

  TSynEdit FEditor;
  // Declared after FEditor, so it binds to an editor that already exists; it stays valid as long
  // as the fixture does.
  TSynEditBookmarks& FBookmarks = FEditor.Bookmarks();
  // A bookmark is set with Shift held and gone to without it, both on the same key code; the names
  // stay empty, since these are not test parameters.
  const TDigitKeyCase FUsSet3{"", Qt::Key_NumberSign, "#", 12, Qt::ControlModifier | Qt::ShiftModifier, 3};
  const TDigitKeyCase FUsGo3{"", Qt::Key_3, "3", 12, Qt::ControlModifier, 3};
  const TDigitKeyCase FGermanSet7{"", Qt::Key_Slash, "/", 16, Qt::ControlModifier | Qt::ShiftModifier, 7};
  const TDigitKeyCase FGermanGo7{"", Qt::Key_7, "7", 16, Qt::ControlModifier, 7};
};

TEST_F(SynEditBookmarks, SetTwiceOnOneLineRemovesAndOnAnotherLineMoves) {
  const std::string text(FEditor.TextBytes());
  CaretTo(7);
  Press(FUsSet3);
  EXPECT_EQ(FBookmarks.Line(3), 1);
  Press(FUsSet3);
  EXPECT_EQ(FBookmarks.Line(3), std::nullopt) << "the second press on the same line removes it";
  Press(FUsSet3);
  CaretTo(13);
  Press(FUsSet3);
  EXPECT_EQ(FBookmarks.Line(3), 2) << "on another line it moves";
  EXPECT_EQ(FEditor.MarkersAt(1), 0u);
  // MarkersAt returns a bit mask of bookmarks per line, bit 3 for bookmark 3.
  EXPECT_EQ(FEditor.MarkersAt(2), 1u << 3);
  EXPECT_EQ(FEditor.TextBytes(), text) << "the keys insert nothing";
}

TEST_F(SynEditBookmarks, GoToPutsTheCaretWhereItWasSetOnEitherLayout) {
  CaretTo(10); // after the euro sign on line 1
  Press(FGermanSet7);
  EXPECT_EQ(FBookmarks.Line(7), 1);
  FEditor.SetSelection(0L, 3L);
  Press(FGermanGo7);
  EXPECT_EQ(Caret(), 10);
  EXPECT_EQ(FEditor.Anchor(), FEditor.Caret()) << "selection cleared";

  CaretTo(1);
  QTest::keyClick(&FEditor, Qt::Key_Right); // Up and Down now keep to the third column
  Press(FGermanGo7);
  QTest::keyClick(&FEditor, Qt::Key_Down);
  EXPECT_EQ(Caret(), 18) << "Down from the bookmark keeps the bookmark's column";

  CaretTo(0);
  // Bookmark 3 is never set in this test.
  Press(FUsGo3);
  EXPECT_EQ(Caret(), 0) << "a bookmark not set goes nowhere";
}

TEST_F(SynEditBookmarks, FollowTheirLinesAndGoAwayWithTheText) {
  CaretTo(15); // "th|ree"
  Press(FUsSet3);
  FEditor.SetCaret(0L);
  FEditor.ReplaceSelection("new\r\n");
  EXPECT_EQ(FBookmarks.Line(3), 3) << "a line put in above moves it down";
  CaretTo(0);
  Press(FUsGo3);
  EXPECT_EQ(Caret(), 20);
  // Clearing the document removes every bookmark along with the text.
  FEditor.ClearAll(TTextEncoding::Windows1252);
  EXPECT_EQ(FBookmarks.Line(3), std::nullopt);
}

} // namespace
