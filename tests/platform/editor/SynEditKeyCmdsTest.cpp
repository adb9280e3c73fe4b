// The keystroke table sent as real key events: each case is the text with its caret ("|") and anchor ("^")
// before, the keys pressed, and the text, caret and anchor after.
#include "platform/editor/SynEdit.h"

#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One key pressed, with no modifier unless one is given.
struct TKey {
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
};

// `before` and `after` are texts marked as Marked writes them.
struct TKeyCase {
  const char* name;
  const char* before;
  std::vector<TKey> keys;
  const char* after;
  // Whether a column selection is expected at the end; if so, the caret and anchor are read from
  // the rectangular selection.
  bool rectangular = false;
};

// Shorthands that keep the table's rows short.
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Enter, Ctrl+M and Ctrl+N insert CR LF even into text broken by LF alone. Insert toggles
// overwrite, so the next x replaces b. In CutAndPasteByShift, Shift+Delete cuts "ab", End goes
// after "c", and Shift+Insert pastes, giving "cab". Block indent and unindent move by two spaces,
// and a selection that ends at a line's start leaves that line alone.
const TKeyCase kKeyCases[] = {
    {"Left", "ab|c", {{Qt::Key_Left}}, "a|bc"},
    {"KeypadLeft", "ab|c", {{Qt::Key_Left, Qt::KeypadModifier}}, "a|bc"},
    {"ShiftLeftExtends", "abc|", {{Qt::Key_Left, kShift}, {Qt::Key_Left, kShift}}, "a|bc^"},
    {"UpKeepsColumn", "abc\nde|f", {{Qt::Key_Up}}, "ab|c\ndef"},
    {"CtrlRightWord", "|ab cd", {{Qt::Key_Right, kCtrl}}, "ab |cd"},
    {"CtrlShiftLeftWord", "ab cd|", {{Qt::Key_Left, kCtrlShift}}, "ab |cd^"},
    {"CtrlUpScrollsOnly", "a|b\ncd", {{Qt::Key_Up, kCtrl}, {Qt::Key_Down, kCtrl}}, "a|b\ncd"},
    {"HomeIsColumnOne", "x\n  ab|c", {{Qt::Key_Home}}, "x\n|  abc"},
    {"ShiftEnd", "a|bc\nd", {{Qt::Key_End, kShift}}, "a^bc|\nd"},
    {"CtrlShiftEnd", "|ab\ncd", {{Qt::Key_End, kCtrlShift}}, "^ab\ncd|"},
    {"CtrlHome", "ab\ncd|", {{Qt::Key_Home, kCtrl}}, "|ab\ncd"},
    {"CtrlPageDownBottomOfPage", "a|b\ncd\nef", {{Qt::Key_PageDown, kCtrl}}, "ab\ncd\ne|f"},
    {"CtrlPageUpTopOfPage", "ab\ncd\nef|", {{Qt::Key_PageUp, kCtrl}}, "ab|\ncd\nef"},
    {"CtrlShiftPageDownExtends", "a|b\ncd", {{Qt::Key_PageDown, kCtrlShift}}, "a^b\nc|d"},
    {"InsertTogglesOverwrite", "a|bc", {{Qt::Key_Insert}, {Qt::Key_X}}, "ax|c"},
    {"InsertTwiceInsertsAgain", "a|bc", {{Qt::Key_Insert}, {Qt::Key_Insert}, {Qt::Key_X}}, "ax|bc"},
    {"Delete", "a|bc", {{Qt::Key_Delete}}, "a|c"},
    {"Backspace", "ab|c", {{Qt::Key_Backspace}}, "a|c"},
    {"ShiftBackspace", "ab|c", {{Qt::Key_Backspace, kShift}}, "a|c"},
    {"CtrlBackspaceToWordStart", "ab cd|x", {{Qt::Key_Backspace, kCtrl}}, "ab |x"},
    {"CtrlTToWordEnd", "ab |cd ef", {{Qt::Key_T, kCtrl}}, "ab | ef"},
    {"CtrlYDeletesLine", "ab\nc|d\nef", {{Qt::Key_Y, kCtrl}}, "ab\n|ef"},
    {"CtrlShiftYToLineEnd", "ab\nc|d\nef", {{Qt::Key_Y, kCtrlShift}}, "ab\nc|\nef"},
    {"Enter", "a|b", {{Qt::Key_Return}}, "a\r\n|b"},
    {"ShiftEnter", "a|b", {{Qt::Key_Return, kShift}}, "a\r\n|b"},
    {"KeypadEnter", "a|b", {{Qt::Key_Enter, Qt::KeypadModifier}}, "a\r\n|b"},
    {"CtrlM", "a|b", {{Qt::Key_M, kCtrl}}, "a\r\n|b"},
    {"CtrlNInsertsLineAfterCaret", "a|b", {{Qt::Key_N, kCtrl}}, "a|\r\nb"},
    {"CtrlShiftIIndentsBlock", "^ab\ncd|", {{Qt::Key_I, kCtrlShift}}, "^  ab\n  cd|"},
    {"CtrlShiftIIndentsCaretLine", "a|b\ncd", {{Qt::Key_I, kCtrlShift}}, "  a|b\ncd"},
    {"SelectionEndingAtLineStartLeavesThatLine", "^ab\n|cd", {{Qt::Key_I, kCtrlShift}}, "^  ab\n|cd"},
    {"CtrlShiftUUnindentsBlock", "^   ab\n cd\n\tef|", {{Qt::Key_U, kCtrlShift}}, "^ ab\ncd\nef|"},
    {"UnindentCaretInBlanksGoesToLineStart", " | ab", {{Qt::Key_U, kCtrlShift}}, "|ab"},
    {"CtrlAll", "a|b", {{Qt::Key_A, kCtrl}}, "^ab|"},
    {"CutAndPasteByShift",
     "^ab|c",
     {{Qt::Key_Delete, kShift}, {Qt::Key_End}, {Qt::Key_Insert, kShift}},
     "cab|"},
    {"CopyByCtrlInsert", "^ab|c", {{Qt::Key_Insert, kCtrl}, {Qt::Key_End}, {Qt::Key_V, kCtrl}}, "abcab|"},
    // Undo leaves the caret after the text it puts back.
    {"AltBackspaceUndoes", "a|bc", {{Qt::Key_Delete}, {Qt::Key_Backspace, kAlt}}, "ab|c"},
    {"CtrlZUndoes", "a|bc", {{Qt::Key_Delete}, {Qt::Key_Z, kCtrl}}, "ab|c"},
    {"ShiftAltBackspaceRedoes",
     "a|bc",
     {{Qt::Key_Delete}, {Qt::Key_Z, kCtrl}, {Qt::Key_Backspace, kShift | kAlt}},
     "a|c"},
    {"CtrlShiftZRedoes", "a|bc", {{Qt::Key_Delete}, {Qt::Key_Z, kCtrl}, {Qt::Key_Z, kCtrlShift}}, "a|c"},
    {"CtrlShiftBToClosingBracket", "|(a(b)c)", {{Qt::Key_B, kCtrlShift}}, "(a(b)c|)"},
    {"CtrlShiftBFromBracketBeforeCaret", "(a(b)|c)", {{Qt::Key_B, kCtrlShift}}, "(a|(b)c)"},
    {"CtrlShiftBWithoutBracket", "a|b", {{Qt::Key_B, kCtrlShift}}, "a|b"},
    {"LineModeSelectsWholeLines",
     "ab\nc|d\nef\ngh",
     {{Qt::Key_L, kCtrlShift}, {Qt::Key_Right, kShift}, {Qt::Key_Down, kShift}},
     "ab\n^cd\nef|\ngh"},
    {"LineModeUpwards", "ab\nc|d\nef", {{Qt::Key_L, kCtrlShift}, {Qt::Key_Up, kShift}}, "|ab\ncd^\nef"},
    {"NormalModeAgain",
     "a|bc",
     {{Qt::Key_L, kCtrlShift}, {Qt::Key_N, kCtrlShift}, {Qt::Key_Right, kShift}},
     "a^b|c"},
    {"ColumnMode",
     "a|bc\ndef",
     {{Qt::Key_C, kCtrlShift}, {Qt::Key_Down, kShift}, {Qt::Key_Right, kShift}},
     "a^bc\nde|f",
     true},
    // The engine's own bindings that the table lacks: duplicate, cut or transpose the line, lower or upper
    // case, select the line.
    {"CtrlDIsNoKey", "a|b", {{Qt::Key_D, kCtrl}}, "a|b"},
    {"CtrlLIsNoKey", "a|b\ncd", {{Qt::Key_L, kCtrl}}, "a|b\ncd"},
    {"CtrlUIsNoKey", "^AB|", {{Qt::Key_U, kCtrl}}, "^AB|"},
    {"CtrlShiftTIsNoKey", "ab\nc|d", {{Qt::Key_T, kCtrlShift}}, "ab\nc|d"},
    {"CtrlShiftDeleteIsNoKey", "a|b cd", {{Qt::Key_Delete, kCtrlShift}}, "a|b cd"},
    {"CtrlDeleteIsNoKey", "a|b cd", {{Qt::Key_Delete, kCtrl}}, "a|b cd"},
    {"AltLetterTypesNothing", "a|b", {{Qt::Key_X, kAlt}}, "a|b"},
    {"EscapeIsNoKey", "^ab|", {{Qt::Key_Escape}}, "^ab|"},
    {"F1IsNoKey", "a|b", {{Qt::Key_F1}}, "a|b"},
    {"CtrlF1ContextHelpDoesNothing", "a|b", {{Qt::Key_F1, kCtrl}}, "a|b"},
};

// The text with "|" at the caret and, when there is a selection, "^" at its anchor.
std::string Marked(TSynEdit& editor, long caret, long anchor) {
  // When the anchor is after the caret, its mark goes in first, so the caret offset still points
  // at the same place. When it is before, the caret mark lies after it and does not move it. Caret
  // 1 with anchor 3 in "abc" gives "a|bc^".
  std::string text(editor.TextBytes());
  if (anchor != caret && anchor > caret)
    text.insert(static_cast<size_t>(anchor), "^");
  text.insert(static_cast<size_t>(caret), "|");
  if (anchor != caret && anchor < caret)
    text.insert(static_cast<size_t>(anchor), "^");
  return text;
}

class SynEditKeystroke : public testing::TestWithParam<TKeyCase> {};

TEST_P(SynEditKeystroke, DoesWhatTheTableSays) {
  const TKeyCase& c = GetParam();
  // Resized and shown so that keys that work by the visible page have one to work with.
  TSynEdit editor;
  editor.resize(400, 300);
  editor.show();
  std::string text(c.before);
  // Every `before` must hold a '|'; it is taken out first, so the anchor is found in text without
  // it.
  const long caret = static_cast<long>(text.find('|'));
  text.erase(static_cast<size_t>(caret), 1);
  const size_t anchorMark = text.find('^');
  long anchor = caret;
  if (anchorMark != std::string::npos) {
    anchor = static_cast<long>(anchorMark);
    text.erase(anchorMark, 1);
  }
  // Taking out a '^' that comes before the caret moves the caret back one: "^ab|c" finds the caret
  // at 3 and the anchor at 0, and gives "abc" with the caret at 2.
  const long caretAfterAnchorRemoval = anchorMark != std::string::npos && anchor < caret ? caret - 1 : caret;
  editor.ReplaceSelection(text);
  // Putting the text in is not undoable, so Ctrl+Z and Alt+Backspace undo only the keys the case
  // presses.
  editor.EmptyUndoForTest();
  // The anchor goes first and the caret second; equal values leave no selection.
  editor.SetSelection(anchor, caretAfterAnchorRemoval);

  for (const TKey& key : c.keys)
    QTest::keyClick(&editor, key.Key, key.Modifiers);

  const bool rectangular = editor.RectangularForTest();
  EXPECT_EQ(rectangular, c.rectangular);
  const long caretAfter = rectangular ? editor.RectangularCaretForTest() : editor.Caret();
  const long anchorAfter = rectangular ? editor.RectangularAnchorForTest() : editor.Anchor();
  EXPECT_EQ(Marked(editor, caretAfter, anchorAfter), c.after);
}

INSTANTIATE_TEST_SUITE_P(Table, SynEditKeystroke, testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Ctrl+T, which the table binds to a word deletion, is taken over by DeleteLine.
TEST(SynEditKeystrokes, AKeyAddedTakesThePlaceOfItsBinding) {
  TSynEditKeystrokes keystrokes;
  keystrokes.Add({Qt::Key_T, Qt::ControlModifier, TSynEditorCommand::DeleteLine});
  EXPECT_EQ(keystrokes.Find(Qt::Key_T, Qt::ControlModifier), TSynEditorCommand::DeleteLine);
  // Removing a command drops every key bound to it, Ctrl+Y along with the new Ctrl+T;
  // Ctrl+Shift+Y, bound to another command, stays.
  keystrokes.Remove(TSynEditorCommand::DeleteLine);
  EXPECT_EQ(keystrokes.Find(Qt::Key_T, Qt::ControlModifier), std::nullopt);
  EXPECT_EQ(keystrokes.Find(Qt::Key_Y, Qt::ControlModifier), std::nullopt) << "every key of the command goes";
  EXPECT_EQ(keystrokes.Find(Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier),
            TSynEditorCommand::DeleteEol);
}

// A command made of several edits, given by its key while the key event is being handled, is undone at once.
TEST(SynEditKeystrokes, BlockIndentIsOneUndoStep) {
  // Three lines, all selected and then indented by a single keystroke.
  TSynEdit editor;
  editor.ReplaceSelection("a\nb\nc");
  editor.EmptyUndoForTest();
  editor.SetSelection(0, editor.TextLength());
  QTest::keyClick(&editor, Qt::Key_I, kCtrlShift);
  ASSERT_EQ(editor.TextBytes(), "  a\n  b\n  c");
  // A single Ctrl+Z takes back all three indents at once.
  QTest::keyClick(&editor, Qt::Key_Z, kCtrl);
  EXPECT_EQ(editor.TextBytes(), "a\nb\nc");
}

} // namespace
