// The changed lines are remembered by an engine marker of their own, which moves with its line through the
// later changes of the same edit and so costs nothing per change however many lines the edit shifts.
#include "platform/editor/SynEditTrailingBlanks.h"

#include "platform/editor/SynEdit.h"
#include "platform/editor/engine/SynEditEngine.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kChangedMarker = 24;
constexpr unsigned long kChangedMask = 1UL << kChangedMarker;
// Up to this many blanks are removed one at a time, from the right: the engine then counts them with the
// Backspace or Delete that left them at the line end as one undo step.
constexpr long kCoalescedRun = 64;

bool IsBlank(long character) {
  return character == ' ' || character == '\t';
}

// A place in the text as the user sees it: a column may lie beyond the end of its line.
struct TPlace {
  long Line;
  long Column;
};

TPlace PlaceOf(const TSynEditEngine& engine, long position, long virtualSpace) {
  return {engine.LineOf(position), engine.Column(position) + virtualSpace};
}

// The position nearest to `place` on its line, and the columns still missing beyond it.
std::pair<long, long> PositionOf(const TSynEditEngine& engine, TPlace place) {
  const long position = engine.FindColumn(place.Line, place.Column);
  return {position, std::max(place.Column - engine.Column(position), 0L)};
}

} // namespace

TSynEditTrailingBlanks::TSynEditTrailingBlanks(const TSynEdit& editor, TSynEditEngine& engine)
    : FEditor(editor), FEngine(engine) {
  FEngine.DefineMarker(kChangedMarker, TMarkerShape::Empty);
}

bool TSynEditTrailingBlanks::Active() const {
  return FEditor.Options().Contains(eoTrimTrailingSpaces) && !FTrimming;
}

void TSynEditTrailingBlanks::BeforeChange(bool inserting, long position, long length, bool undoing) {
  if (!Active())
    return;
  NoteInsertion();
  if (undoing)
    return;
  if (inserting) {
    FInsertStart = position;
    FInsertLength = length;
    return;
  }
  // Whole lines that go leave no changed line behind.
  const long first = FEngine.LineOf(position);
  const long last = FEngine.LineOf(position + length);
  if (last > first && position == FEngine.LineStart(first) && position + length == FEngine.LineStart(last))
    return;
  // The lines the deletion joins become this one, which keeps the marker.
  Mark(first, first);
}

void TSynEditTrailingBlanks::NoteInsertion() {
  if (FInsertStart < 0)
    return;
  const long start = std::exchange(FInsertStart, -1);
  const long end = start + FInsertLength;
  const long first = FEngine.LineOf(start);
  long last = FEngine.LineOf(end);
  // Whole lines inserted before a line leave that line as it was.
  if (last > first && start == FEngine.LineStart(first) && end == FEngine.LineStart(last))
    --last;
  Mark(first, last);
}

void TSynEditTrailingBlanks::Mark(long first, long last) {
  for (long line = first; line <= last; ++line) {
    if ((FEngine.MarkersAt(line) & kChangedMask) == 0)
      FEngine.AddMarker(line, kChangedMarker);
  }
  FAnyMarked = true;
}

void TSynEditTrailingBlanks::Trim() {
  if (FTrimming)
    return;
  NoteInsertion();
  if (!std::exchange(FAnyMarked, false))
    return;
  FTrimming = true;
  const bool single = FEngine.SinglePlainSelection();
  const TPlace caret = PlaceOf(FEngine, FEngine.Caret(), FEngine.CaretVirtualSpace());
  const TPlace anchor = PlaceOf(FEngine, FEngine.Anchor(), FEngine.AnchorVirtualSpace());
  bool moved = false;
  for (long line = FEngine.NextMarker(0, kChangedMask); line >= 0;
       line = FEngine.NextMarker(line + 1, kChangedMask)) {
    if (TrimLine(line) && (line == caret.Line || line == anchor.Line))
      moved = true;
  }
  FEngine.DeleteMarkerEverywhere(kChangedMarker);
  if (single && moved) {
    const bool pastEnd = FEditor.Options().Contains(eoScrollPastEol);
    const auto [caretAt, caretBeyond] = PositionOf(FEngine, caret);
    const auto [anchorAt, anchorBeyond] = PositionOf(FEngine, anchor);
    FEngine.SetMainCaret(caretAt);
    FEngine.SetMainAnchor(anchorAt);
    FEngine.SetCaretVirtualSpace(pastEnd ? caretBeyond : 0);
    FEngine.SetAnchorVirtualSpace(pastEnd ? anchorBeyond : 0);
  }
  FTrimming = false;
}

bool TSynEditTrailingBlanks::TrimLine(long line) {
  const long start = FEngine.LineStart(line);
  const long end = FEngine.LineEnd(line);
  long blanks = end;
  while (blanks > start && IsBlank(FEngine.CharAt(blanks - 1)))
    --blanks;
  if (blanks == end)
    return false;
  if (end - blanks > kCoalescedRun) {
    FEngine.Delete(blanks, end - blanks);
    return true;
  }
  for (long position = end - 1; position >= blanks; --position)
    FEngine.Delete(position, 1);
  return true;
}

bool TSynEditTrailingBlanks::AnyBetween(long first, long last) const {
  for (long line = first; line <= last; ++line) {
    const long start = FEngine.LineStart(line);
    const long end = FEngine.LineEnd(line);
    if (end > start && IsBlank(FEngine.CharAt(end - 1)))
      return true;
  }
  return false;
}

bool TSynEditTrailingBlanks::MoveOverTypedBlanks(long count) {
  if (!Active() || !FEditor.Options().Contains(eoScrollPastEol) || FEngine.ReadOnly())
    return false;
  if (!FEngine.SingleSelection() || !FEngine.SelectionEmpty())
    return false;
  const long caret = FEngine.Caret();
  const long line = FEngine.LineOf(caret);
  if (caret != FEngine.LineEnd(line))
    return false;
  const long beyond = FEngine.CaretVirtualSpace() + count;
  FEngine.SetCaretVirtualSpace(beyond);
  FEngine.SetAnchorVirtualSpace(beyond);
  FEngine.ChooseCaretX();
  FEngine.ScrollCaret();
  return true;
}
