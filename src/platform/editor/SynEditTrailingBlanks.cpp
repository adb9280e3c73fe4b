// The changed lines are remembered by an engine marker of their own, which moves with its line through the
// later changes of the same edit and so costs nothing per change however many lines the edit shifts.
#include "platform/editor/SynEditTrailingBlanks.h"

#include "platform/editor/SynEdit.h"

#include <algorithm>
#include <utility>

namespace {

using Sci = QsciScintillaBase;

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

long Send(TSynEdit& editor, unsigned int message, unsigned long wParam = 0, long lParam = 0) {
  return editor.SendScintilla(message, wParam, lParam);
}

TPlace PlaceOf(TSynEdit& editor, long position, long virtualSpace) {
  const auto at = static_cast<unsigned long>(position);
  return {Send(editor, Sci::SCI_LINEFROMPOSITION, at), Send(editor, Sci::SCI_GETCOLUMN, at) + virtualSpace};
}

// The position nearest to `place` on its line, and the columns still missing beyond it.
std::pair<long, long> PositionOf(TSynEdit& editor, TPlace place) {
  const long position =
      Send(editor, Sci::SCI_FINDCOLUMN, static_cast<unsigned long>(place.Line), place.Column);
  const long column = Send(editor, Sci::SCI_GETCOLUMN, static_cast<unsigned long>(position));
  return {position, std::max(place.Column - column, 0L)};
}

} // namespace

TSynEditTrailingBlanks::TSynEditTrailingBlanks(TSynEdit& editor) : FEditor(editor) {
  Send(FEditor, Sci::SCI_MARKERDEFINE, kChangedMarker, Sci::SC_MARK_EMPTY);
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
  const long first = Send(FEditor, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
  const long last = Send(FEditor, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position + length));
  if (last > first &&
      position == Send(FEditor, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first)) &&
      position + length == Send(FEditor, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(last)))
    return;
  // The lines the deletion joins become this one, which keeps the marker.
  Mark(first, first);
}

void TSynEditTrailingBlanks::NoteInsertion() {
  if (FInsertStart < 0)
    return;
  const long start = std::exchange(FInsertStart, -1);
  const long end = start + FInsertLength;
  const long first = Send(FEditor, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
  long last = Send(FEditor, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end));
  // Whole lines inserted before a line leave that line as it was.
  if (last > first && start == Send(FEditor, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first)) &&
      end == Send(FEditor, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(last)))
    --last;
  Mark(first, last);
}

void TSynEditTrailingBlanks::Mark(long first, long last) {
  for (long line = first; line <= last; ++line) {
    if ((Send(FEditor, Sci::SCI_MARKERGET, static_cast<unsigned long>(line)) & kChangedMask) == 0)
      Send(FEditor, Sci::SCI_MARKERADD, static_cast<unsigned long>(line), kChangedMarker);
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
  const bool single =
      Send(FEditor, Sci::SCI_GETSELECTIONS) == 1 && Send(FEditor, Sci::SCI_SELECTIONISRECTANGLE) == 0;
  const TPlace caret = PlaceOf(FEditor, Send(FEditor, Sci::SCI_GETCURRENTPOS),
                               Send(FEditor, Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0));
  const TPlace anchor = PlaceOf(FEditor, Send(FEditor, Sci::SCI_GETANCHOR),
                                Send(FEditor, Sci::SCI_GETSELECTIONNANCHORVIRTUALSPACE, 0));
  bool moved = false;
  for (long line = Send(FEditor, Sci::SCI_MARKERNEXT, 0, kChangedMask); line >= 0;
       line = Send(FEditor, Sci::SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), kChangedMask)) {
    if (TrimLine(line) && (line == caret.Line || line == anchor.Line))
      moved = true;
  }
  Send(FEditor, Sci::SCI_MARKERDELETEALL, kChangedMarker);
  if (single && moved) {
    const bool pastEnd = FEditor.Options().Contains(eoScrollPastEol);
    const auto [caretAt, caretBeyond] = PositionOf(FEditor, caret);
    const auto [anchorAt, anchorBeyond] = PositionOf(FEditor, anchor);
    Send(FEditor, Sci::SCI_SETSELECTIONNCARET, 0, caretAt);
    Send(FEditor, Sci::SCI_SETSELECTIONNANCHOR, 0, anchorAt);
    Send(FEditor, Sci::SCI_SETSELECTIONNCARETVIRTUALSPACE, 0, pastEnd ? caretBeyond : 0);
    Send(FEditor, Sci::SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0, pastEnd ? anchorBeyond : 0);
  }
  FTrimming = false;
}

bool TSynEditTrailingBlanks::TrimLine(long line) {
  const long start = Send(FEditor, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  const long end = Send(FEditor, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
  long blanks = end;
  while (blanks > start && IsBlank(Send(FEditor, Sci::SCI_GETCHARAT, static_cast<unsigned long>(blanks - 1))))
    --blanks;
  if (blanks == end)
    return false;
  if (end - blanks > kCoalescedRun) {
    Send(FEditor, Sci::SCI_DELETERANGE, static_cast<unsigned long>(blanks), end - blanks);
    return true;
  }
  for (long position = end - 1; position >= blanks; --position)
    Send(FEditor, Sci::SCI_DELETERANGE, static_cast<unsigned long>(position), 1);
  return true;
}

bool TSynEditTrailingBlanks::AnyBetween(long first, long last) const {
  for (long line = first; line <= last; ++line) {
    const long start = Send(FEditor, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = Send(FEditor, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    if (end > start && IsBlank(Send(FEditor, Sci::SCI_GETCHARAT, static_cast<unsigned long>(end - 1))))
      return true;
  }
  return false;
}

bool TSynEditTrailingBlanks::MoveOverTypedBlanks(long count) {
  if (!Active() || !FEditor.Options().Contains(eoScrollPastEol) || FEditor.isReadOnly())
    return false;
  if (Send(FEditor, Sci::SCI_GETSELECTIONS) != 1 || Send(FEditor, Sci::SCI_GETSELECTIONEMPTY) == 0)
    return false;
  const long caret = Send(FEditor, Sci::SCI_GETCURRENTPOS);
  const long line = Send(FEditor, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
  if (caret != Send(FEditor, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)))
    return false;
  const long beyond = Send(FEditor, Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0) + count;
  Send(FEditor, Sci::SCI_SETSELECTIONNCARETVIRTUALSPACE, 0, beyond);
  Send(FEditor, Sci::SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0, beyond);
  Send(FEditor, Sci::SCI_CHOOSECARETX);
  Send(FEditor, Sci::SCI_SCROLLCARET);
  return true;
}
