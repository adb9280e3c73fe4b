// Find Next, Replace and Replace All on the editor: each case a text with its caret and selection marked,
// one request, and the text, caret, selection and count that follow.
#include "platform/editor/SynEditSearchReplace.h"
#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditSearch.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// In a marked text '^' is the caret and '{' the other end of the selection, when there is one.
constexpr char kCaretMark = '^';
constexpr char kAnchorMark = '{';

// Strips the marks and records each as a byte offset into the stripped text, taken before the mark
// itself is dropped: "ab{cd^" gives text "abcd", anchor 2, caret 4. Without a '{' the anchor stays
// -1 and the selection is empty at the caret. The editor is cleared, loaded and its undo emptied,
// so a test sees only the undo steps its own request makes.
void SetMarkedText(TSynEdit& editor, std::string_view marked,
                   TTextEncoding encoding = TTextEncoding::Windows1252) {
  std::string text;
  long caret = 0;
  long anchor = -1;
  for (const char c : marked) {
    // A mark that appears twice keeps its later offset.
    if (c == kCaretMark)
      caret = static_cast<long>(text.size());
    else if (c == kAnchorMark)
      anchor = static_cast<long>(text.size());
    else
      text += c;
  }
  editor.ClearAll(encoding);
  // The case's text is no edit of the user's: its lines keep their trailing blanks.
  const TSynEditorOptions options = editor.Options();
  editor.SetOptions(TSynEditorOptions(options).Exclude(eoTrimTrailingSpaces));
  editor.ReplaceSelection(text);
  // The user's options come back before the selection is set, so the request under test runs with
  // them.
  editor.SetOptions(options);
  editor.EmptyUndoForTest();
  // Anchor first, caret second; with no anchor both ends are the caret.
  editor.SetSelection(anchor < 0 ? caret : anchor, caret);
}

// Writes the editor's bytes back in the marked form, so a case's result is checked as one string
// against its "after". With anchor equal to caret only '^' is written, which is why an empty
// selection reads "^ab" and never "{^ab". Example: bytes "ab ab", anchor 3, caret 5: '^' goes in
// at 5 giving "ab ab^", then '{' at 3 giving "ab {ab^".
std::string MarkedText(const TSynEdit& editor) {
  std::string text(editor.TextBytes());
  // Caret and Anchor are used as byte offsets into TextBytes, matching how SetMarkedText counted
  // them.
  const auto caret = static_cast<std::size_t>(editor.Caret());
  const auto anchor = static_cast<std::size_t>(editor.Anchor());
  // Inserting at the later place first keeps the earlier one where it is.
  if (anchor > caret)
    text.insert(anchor, 1, kAnchorMark);
  text.insert(caret, 1, kCaretMark);
  if (anchor < caret)
    text.insert(anchor, 1, kAnchorMark);
  return text;
}

// One request and its outcome: before and after are marked texts as read by SetMarkedText and
// MarkedText, and count is what FindAndReplace must return, the number of hits selected or
// replaced, 0 when none.
struct TSearchCase {
  const char* name;
  std::string_view before;
  std::string_view search;
  std::string_view replace;
  TEditorSearchOptions options;
  std::string_view after;
  int count;
};

// Run in a Windows-1252 document. A forward hit is selected with the caret at its end, a backward
// one with the caret at its start; the search starts from the caret and never wraps. Replace
// changes the next hit after the caret, not the one already selected, and leaves the caret after
// the new text. Replace All covers only the part from the caret in the search direction ("ab\nab
// ^ab\nab" replaces 2 of 4) and never searches its own replacement. The NUL case is a sized
// string_view, since a plain literal would end at the NUL.
const TSearchCase kSearchCases[] = {
    {"FindNextSelectsTheNextOccurrence", "^ab ab", "ab", "", {}, "{ab^ ab", 1},
    {"FindNextSkipsTheOccurrenceAroundTheCaret", "a^b ab", "ab", "", {}, "ab {ab^", 1},
    {"FindBackSkipsTheOccurrenceAroundTheCaret", "ab a^b", "ab", "", {soBackwards}, "^ab{ ab", 1},
    {"ReversingAfterAForwardHitFindsItAgain", "ab {ab^ ab", "ab", "", {soBackwards}, "ab ^ab{ ab", 1},
    {"ReversingAfterABackwardHitFindsItAgain", "ab ^ab{ ab", "ab", "", {}, "ab {ab^ ab", 1},
    {"NextLineAfterTheCaretLinesOnlyOccurrence", "a^aa\naa", "aa", "", {}, "aaa\n{aa^", 1},
    {"CaretInsideTheLinesOnlyOccurrence", "a^aa", "aa", "", {}, "a^aa", 0},
    {"AfterTheLastOccurrenceNothingChanges", "ab {ab^", "ab", "", {}, "ab {ab^", 0},
    {"NeverWrapsToTheEnd", "^ab", "ab", "", {soBackwards}, "^ab", 0},
    {"BackwardOnTheCaretLineUpToTheCaret", "ab\ncd\nab^", "ab", "", {soBackwards}, "ab\ncd\n^ab{", 1},
    {"BackwardToAnEarlierLine", "ab\ncd^\nab", "ab", "", {soBackwards}, "^ab{\ncd\nab", 1},
    {"BackwardTakesTheLastOfALine", "ab ab\n^", "ab", "", {soBackwards}, "ab ^ab{\n", 1},
    {"EmptyDocument", "^", "ab", "", {}, "^", 0},
    {"EmptySearchText", "^ab", "", "x", {soReplaceAll}, "^ab", 0},
    {"MatchCaseOff", "^kEy", "KEY", "", {}, "{kEy^", 1},
    {"MatchCaseOn", "^key Key KEY", "KEY", "", {soMatchCase}, "key Key {KEY^", 1},
    {"WholeWord", "^my_key keys [key]", "key", "", {soWholeWord}, "my_key keys [{key^]", 1},
    {"ReplaceAfterFindNextReplacesTheNextOne", "{ab^ ab", "ab", "X", {soReplace}, "ab X^", 1},
    {"ReplaceRightBeforeAnOccurrence", "^ab ab", "ab", "X", {soReplace}, "X^ ab", 1},
    {"ReplaceFindingNothing", "{ab^", "zz", "X", {soReplace}, "{ab^", 0},
    {"ReplaceAllFromTheMiddle", "ab\nab ^ab\nab", "ab", "X", {soReplaceAll}, "ab\nab X\nX^", 2},
    {"ReplaceAllNeverSearchesWhatItPutIn", "^aaa", "a", "aa", {soReplaceAll}, "aaaaaa^", 3},
    {"ReplaceAllWithNothingDeletes", "^a-b-c", "-", "", {soReplaceAll}, "ab^c", 2},
    {"ReplaceAllFindingNothing", "{ab^", "zz", "X", {soReplaceAll}, "{ab^", 0},
    {"ReplaceAllShiftsTheLinesLaterOccurrences", "^a.a.a\na", "a", "bb", {soReplaceAll}, "bb.bb.bb\nbb^", 4},
    {"ReplaceAllBackwardEndsAtTheFirst",
     "ab ab ^ab",
     "ab",
     "xyz",
     {soBackwards, soReplaceAll},
     "xyz^ xyz ab",
     2},
    {"ForwardOverEveryBreakStyle", "^x\rx\n\r\nab", "ab", "", {}, "x\rx\n\r\n{ab^", 1},
    {"BackwardOverEveryBreakStyle", "ab\r\n\r\n\ncd\rx^", "ab", "", {soBackwards}, "^ab{\r\n\r\n\ncd\rx", 1},
    {"BackwardFromTheCaretLinesStart", "ab\n^ab", "ab", "", {soBackwards}, "^ab{\nab", 1},
    {"ReplaceAllOverCrLfLines", "ab\r\n^ab\r\nab", "ab", "c", {soReplaceAll}, "ab\r\nc\r\nc^", 2},
    {"ReplaceAllOfEightBitLetters", "^\xe9t\xe9 \xc9T\xc9", "\xc9T\xc9", "x", {soReplaceAll}, "x x^", 2},
    {"ReplaceAllWithEightBitText",
     "^\x80-\x80-",
     "-",
     "\x93\x94",
     {soReplaceAll},
     "\x80\x93\x94\x80\x93\x94^",
     2},
    {"BackwardOverEightBitLetters", "\x80x \x93\x80x ^", "\x80x", "", {soBackwards}, "\x80x \x93^\x80x{ ", 1},
    {"ColumnsCountBytesAfterEightBitLetters", "\xe9\xe9 a^b ab", "ab", "", {}, "\xe9\xe9 ab {ab^", 1},
    {"ReplacementWithANul",
     "^a",
     "a",
     std::string_view("x\0y", 3),
     {soReplace},
     std::string_view("x\0y^", 4),
     1},
};

// CTest lists a case by its name rather than by the bytes of its pointers.
void PrintTo(const TSearchCase& request, std::ostream* out) {
  *out << request.name;
}

// The same in a UTF-8 document, whose hits are characters folded by Unicode: a hit may be longer or shorter
// than the text searched for ("k" finds the Kelvin sign, three bytes).
const TSearchCase kUtf8SearchCases[] = {
    {"CaseFolded", "^x CAFÉ", "café", "", {}, "x {CAFÉ^", 1},
    {"HitOfAnotherLengthSelectedWhole", "^a \u212A", "k", "", {}, "a {\u212A^", 1},
    {"BackwardOverHitsOfAnotherLength", "\u212A \u212A^", "k", "", {soBackwards}, "\u212A ^\u212A{", 1},
    {"BackwardSkipsTheHitAroundTheCaret",
     "\u212A \u212A^\u212A",
     "kk",
     "",
     {soBackwards},
     "\u212A \u212A^\u212A",
     0},
    {"ReplaceTheNextAfterAShorterHit", "{\u212A^ k", "K", "x", {soReplace}, "\u212A x^", 1},
    {"ReplaceAllOfEveryForm", "^k K \u212A", "k", "€", {soReplaceAll}, "€ € €^", 3},
    {"ReplaceAllBackwardOfEveryForm", "é É é^", "É", "e", {soBackwards, soReplaceAll}, "e^ e e", 3},
    {"WholeWordAroundAccentedLetters", "^clé cl", "cl", "", {soWholeWord}, "clé {cl^", 1},
    {"ColumnsCountBytesAfterWideCharacters", "😀😀 a^b ab", "ab", "", {}, "😀😀 ab {ab^", 1},
};

// Two suites over the same case type, one per table, so both can instantiate under the prefix
// Cases without their names clashing.
class SynEditFindAndReplace : public testing::TestWithParam<TSearchCase> {};
class SynEditFindAndReplaceUtf8 : public testing::TestWithParam<TSearchCase> {};

// Each case gets a fresh editor and engine, so no pattern, option or encoding carries over from
// one case to the next; the count and the marked result are checked separately, so each can fail
// on its own.
void ExpectRequest(const TSearchCase& request, TTextEncoding encoding) {
  TSynEdit editor;
  TSynEditSearch engine;
  SetMarkedText(editor, request.before, encoding);
  EXPECT_EQ(FindAndReplace(editor, engine, request.search, request.replace, request.options), request.count);
  EXPECT_EQ(MarkedText(editor), request.after);
}

TEST_P(SynEditFindAndReplace, LeavesTextCaretAndSelection) {
  ExpectRequest(GetParam(), TTextEncoding::Windows1252);
}

TEST_P(SynEditFindAndReplaceUtf8, LeavesTextCaretAndSelection) {
  ExpectRequest(GetParam(), TTextEncoding::Utf8);
}

// Names each case by its name field; gtest accepts only letters, digits and underscores here and
// needs each name unique within the suite.
INSTANTIATE_TEST_SUITE_P(Cases, SynEditFindAndReplace, testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Cases, SynEditFindAndReplaceUtf8, testing::ValuesIn(kUtf8SearchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The engine is set to UTF-8 beforehand, yet the counts follow the document: in Windows-1252 both
// three-byte words match with case folded, giving 2; in a UTF-8 document the same bytes are stray
// bytes that match only themselves, giving 1.
TEST(SynEditFindAndReplaceEdits, TheEngineFollowsTheDocumentsEncoding) {
  TSynEdit editor;
  TSynEditSearch engine;
  engine.SetEncoding(TTextEncoding::Utf8);
  SetMarkedText(editor, "^\xe9t\xe9 \xc9T\xc9", TTextEncoding::Windows1252);
  EXPECT_EQ(FindAndReplace(editor, engine, "\xc9T\xc9", "x", {soReplaceAll}), 2);
  SetMarkedText(editor, "^\xe9t\xe9 \xc9T\xc9", TTextEncoding::Utf8);
  EXPECT_EQ(FindAndReplace(editor, engine, "\xc9T\xc9", "x", {soReplaceAll}), 1)
      << "stray bytes have no case";
}

// Three replacements across four lines must emit OnChange once and undo in one step back to the
// original, with nothing left to undo after it.
TEST(SynEditFindAndReplaceEdits, ReplaceAllIsOneUndoStepAndOneChange) {
  TSynEdit editor;
  TSynEditSearch engine;
  SetMarkedText(editor, "^k=1\nk=2\nx\nk=3");
  QSignalSpy changes(&editor, &TSynEdit::OnChange);
  EXPECT_EQ(FindAndReplace(editor, engine, "k", "key", {soReplaceAll}), 3);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(editor.TextBytes(), "key=1\nkey=2\nx\nkey=3");
  editor.Undo();
  EXPECT_EQ(editor.TextBytes(), "k=1\nk=2\nx\nk=3");
  EXPECT_FALSE(editor.CanUndo());

  // From the start the single Replace finds the "x" on the third line, the only one; the spy keeps
  // counting from before, so it sees the undo and the replacement as two more changes.
  editor.SetCaret(0L);
  EXPECT_EQ(FindAndReplace(editor, engine, "x", "yy", {soReplace}), 1);
  EXPECT_EQ(changes.count(), 3) << "the undo, then the replacement";
  // The single replacement is one undo step as well.
  editor.Undo();
  EXPECT_EQ(editor.TextBytes(), "k=1\nk=2\nx\nk=3");
}

// Counts the steps reported and has the user cancel at the one given.
class TCountingProgress : public TProgress {
public:
  explicit TCountingProgress(std::size_t cancelAt) : FCancelAt(cancelAt) {}
  bool Step(std::uint64_t done, std::uint64_t total) override {
    Steps.push_back({done, total});
    // Returns false on the cancelAt-th call: with cancelAt 1 the very first report cancels, with
    // SIZE_MAX none ever does.
    return Steps.size() < FCancelAt;
  }
  // Every (done, total) pair reported, in order.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> Steps;

private:
  std::size_t FCancelAt;
};

TEST(SynEditFindAndReplaceEdits, ReplaceAllReportsByStretchesAndCancelledChangesNothing) {
  // A hit on every line of 3 MB, the caret in the middle line after its hit, so that either direction has
  // 1.5 MB to go.
  std::string text;
  while (text.size() < (3u << 20))
    text += "k=1\n";
  const int halfOfTheLines = static_cast<int>(text.size() / 4 / 2);
  for (const TEditorSearchOptions options :
       {TEditorSearchOptions{soReplaceAll}, {soReplaceAll, soBackwards}}) {
    // A fresh editor per direction; within it the full run follows the cancelled one on the same
    // document, which holds only because cancelling changed nothing.
    TSynEdit editor;
    TSynEditSearch engine;
    std::string marked = text;
    marked.insert(text.size() / 2, "{");
    marked.insert(text.size() / 2 + 3, "^");
    SetMarkedText(editor, marked);
    QSignalSpy changes(&editor, &TSynEdit::OnChange);

    // Cancelling at the first report must return 0 and leave text, selection, change count and
    // undo history as they were, even though hits were passed before that report.
    TCountingProgress cancelling(1);
    EXPECT_EQ(FindAndReplace(editor, engine, "k", "key", options, &cancelling), 0);
    EXPECT_EQ(cancelling.Steps.size(), 1u);
    EXPECT_EQ(MarkedText(editor), marked);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(editor.CanUndo());

    TCountingProgress watching(SIZE_MAX);
    // With progress reported but never cancelled, every hit from the caret onward in the chosen
    // direction is replaced.
    EXPECT_EQ(FindAndReplace(editor, engine, "k", "key", options, &watching),
              options.Contains(soBackwards) ? halfOfTheLines + 1 : halfOfTheLines - 1);
    // One step for each megabyte passed, not one for each hit.
    ASSERT_EQ(watching.Steps.size(), 1u);
    // The run passes 1.5 MiB, crossing the first megabyte but not the second, so exactly one
    // report, whose done is short of its total and whose total is above 1 MiB.
    EXPECT_LT(watching.Steps[0].first, watching.Steps[0].second);
    EXPECT_GT(watching.Steps[0].second, 1u << 20);
    EXPECT_EQ(changes.count(), 1);
  }
}

class SynEditFindAndReplaceView : public testing::Test {
protected:
  void SetUp() override {
    FEditor.resize(400, 300);
    FEditor.show();
    std::string text;
    for (int line = 0; line < 300; ++line)
      text += (line == 150 ? "hit" : "line " + std::to_string(line)) + '\n';
    text += std::string(400, '-') + "far" + '\n';
    SetMarkedText(FEditor, "^" + text);
  }
  long FirstShown() const { return FEditor.TopLine(); }
  long Shown() const { return FEditor.LinesShown(); }
  long XOffset() const { return FEditor.HorizontalScroll(); }

  TSynEdit FEditor;
  TSynEditSearch FEngine;
};

TEST_F(SynEditFindAndReplaceView, HitOutOfViewComesToTheMiddle) {
  // The view must show enough lines for its middle to be a distinct place.
  ASSERT_GT(Shown(), 4);
  FindAndReplace(FEditor, FEngine, "hit", "", {});
  EXPECT_NEAR(FirstShown() + Shown() / 2, 150, 1);

  const long first = FirstShown();
  FindAndReplace(FEditor, FEngine, "line 15", "", {}); // line 151, in view already
  EXPECT_EQ(FirstShown(), first);
  FindAndReplace(FEditor, FEngine, "nowhere", "", {});
  EXPECT_EQ(FirstShown(), first);
  EXPECT_EQ(FEditor.CaretLine(), 151);
}

TEST_F(SynEditFindAndReplaceView, LineShownFromItsStartUnlessTheCaretWouldBeHidden) {
  FindAndReplace(FEditor, FEngine, "far", "", {});
  EXPECT_GT(XOffset(), 0) << "the caret at column 403 needs the view scrolled";
  FindAndReplace(FEditor, FEngine, "hit", "", {soBackwards});
  EXPECT_EQ(XOffset(), 0);
}

} // namespace
