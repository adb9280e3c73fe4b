// What a screen reader is told of the editor's text: characters counted as the document's bytes, and the
// pieces around an offset taken from its line.
#include "platform/editor/SynEdit.h"

#include <QAccessible>
#include <gtest/gtest.h>

#include <string>

namespace {

// One query of the text interface. Step picks textBeforeOffset, textAtOffset or textAfterOffset,
// and Start and End are the offsets expected back.
struct TPieceCase {
  const char* Name;
  int Offset;
  QAccessible::TextBoundaryType Boundary;
  int Step; // -1 before the offset, 0 at it, 1 after it
  const char* Text;
  int Start;
  int End;
};

//                        0 1   2 3 4 5 6   7 8 9 0 1 2 3 4 5 6
constexpr char kText[] = "a\x80"
                         "b\r\nc\xE9 word\r\nend";

// The editor holds kText as Windows-1252, so \x80 shows as the euro sign and \xE9 as e acute, each
// still one character. The lines are [0, 5), [5, 14) and [14, 17), and a line piece includes its
// own CR LF. Asking for the line before the first one gives empty text at 0, 0.
const TPieceCase kPieces[] = {
    {"LineAt", 6, QAccessible::LineBoundary, 0, "c\u00e9 word\r\n", 5, 14},
    {"LineBefore", 6, QAccessible::LineBoundary, -1, "a\u20acb\r\n", 0, 5},
    {"LineAfter", 6, QAccessible::LineBoundary, 1, "end", 14, 17},
    {"NoLineBeforeTheFirst", 2, QAccessible::LineBoundary, -1, "", 0, 0},
    {"CharacterAt", 1, QAccessible::CharBoundary, 0, "\u20ac", 1, 2},
    {"WordAt", 9, QAccessible::WordBoundary, 0, "word", 8, 12},
    {"WordBefore", 9, QAccessible::WordBoundary, -1, " ", 7, 8},
    {"WordOfEightBitLetters", 5, QAccessible::WordBoundary, 0, "c\u00e9", 5, 7},
};

class SynEditAccessiblePiece : public testing::TestWithParam<TPieceCase> {};

// ClearAll sets the code page before the text is put in, so the 8-bit bytes are read as
// Windows-1252.
TEST_P(SynEditAccessiblePiece, ComesFromTheLineAroundTheOffset) {
  const TPieceCase& c = GetParam();
  TSynEdit editor;
  editor.ClearAll(TTextEncoding::Windows1252);
  editor.ReplaceSelection(kText);
  // The accessible interface belongs to the widget that takes focus, not to the TSynEdit itself.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(editor.FocusWidget());
  ASSERT_NE(accessible, nullptr);
  QAccessibleTextInterface* text = accessible->textInterface();
  ASSERT_NE(text, nullptr);
  int start = -1;
  int end = -1;
  const QString piece = c.Step < 0   ? text->textBeforeOffset(c.Offset, c.Boundary, &start, &end)
                        : c.Step > 0 ? text->textAfterOffset(c.Offset, c.Boundary, &start, &end)
                                     : text->textAtOffset(c.Offset, c.Boundary, &start, &end);
  EXPECT_EQ(piece, QString::fromUtf8(c.Text));
  EXPECT_EQ(start, c.Start);
  EXPECT_EQ(end, c.End);
}

INSTANTIATE_TEST_SUITE_P(Pieces, SynEditAccessiblePiece, testing::ValuesIn(kPieces),
                         [](const auto& info) { return std::string(info.param.Name); });

// The count of 17 is kText's byte count: each 8-bit byte is one character, and each CR LF is two.
TEST(SynEditAccessible, OffsetsAreTheDocumentsBytes) {
  TSynEdit editor;
  editor.ClearAll(TTextEncoding::Windows1252);
  editor.ReplaceSelection(kText);
  QAccessibleTextInterface* text =
      QAccessible::queryAccessibleInterface(editor.FocusWidget())->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), 17);
  // Bytes 1 to 3 are \x80 and 'b', shown as the euro sign and b.
  EXPECT_EQ(text->text(1, 3), QString::fromUtf8("\u20acb"));
  editor.SetCaret(6);
  EXPECT_EQ(text->cursorPosition(), 6);
  // setSelection's second and third arguments become the editor's anchor and caret.
  text->setSelection(0, 2, 7);
  EXPECT_EQ(editor.Anchor(), 2);
  EXPECT_EQ(editor.Caret(), 7);
  int start = -1;
  int end = -1;
  text->selection(0, &start, &end);
  EXPECT_EQ(text->selectionCount(), 1);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 7);
  // The caret set through the interface lands on the same byte offset in the editor.
  text->setCursorPosition(16);
  EXPECT_EQ(editor.Caret(), 16);
}

} // namespace
