// The editor's edits turned into line changes for the structure check, and its pass run in slices.
#include "app/DocumentCheck.h"

#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditGotoLine.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {

// Lines the check goes over between two looks at the clock: few enough that even lines whose names each
// take a fresh page of memory (the first pass over a big file) stay within a slice.
constexpr std::size_t kLinesPerLook = 256;
// Edits wait this long for the next before the check takes them in, so that a key is painted first and
// typing does not start a pass over the whole file at every key.
constexpr int kSettleMs = 30;

} // namespace

TDocumentCheck::TDocumentCheck(TSynEdit& editor, QObject* parent, TGuard guard)
    : QObject(parent), FEditor(editor), FCheck([this](std::size_t index) -> std::string_view {
        FLine = FEditor.Lines().Line(static_cast<int>(index));
        return FLine;
      }),
      FGuard(std::move(guard)) {
  FSliceTimer.setSingleShot(true);
  connect(&FSliceTimer, &QTimer::timeout, this, [this] {
    if (FGuard)
      FGuard([this] { RunSlice(); });
    else
      RunSlice();
  });
  connect(&FEditor, &TSynEdit::OnTextEdited, this, &TDocumentCheck::TextEdited);
  connect(&FEditor, &TSynEdit::UndoHistoryCleared, this, &TDocumentCheck::TextReplaced);
  TextReplaced();
}

QString TDocumentCheck::Message(const TIniProblem& problem) const {
  return ShownText(FCheck.Message(problem));
}

QString TDocumentCheck::NameOf(std::size_t line) const {
  return ShownText(FCheck.NameOf(line));
}

QString TDocumentCheck::ShownText(std::string_view bytes) const {
  return QString::fromStdString(DocumentBytesToUtf8(bytes, FEditor.Lines().Encoding()));
}

bool TDocumentCheck::Current() const {
  return !FEdited && FCheck.ProblemsCurrent();
}

void TDocumentCheck::Finish() {
  TakeEdits();
  FCheck.Problems();
  FSliceTimer.stop();
  emit Updated();
}

void TDocumentCheck::SetDialect(TIniDialect dialect) {
  if (dialect == FCheck.Dialect())
    return;
  FCheck.SetDialect(dialect);
  TextReplaced();
}

// Only the span of the edits is noted here: the text may not be read while it is being changed.
void TDocumentCheck::TextEdited(long start, long removed, std::string_view inserted) {
  const long added = static_cast<long>(inserted.size());
  const long end = start + removed;
  if (!FEdited) {
    FEditedFrom = start;
    FEditedTo = start + added;
  } else {
    // Offsets behind the edit move with it; one inside the removed bytes comes to its start.
    FEditedTo = FEditedTo >= end ? FEditedTo - removed + added : std::min(FEditedTo, start);
    FEditedFrom = std::min(FEditedFrom, start);
    FEditedTo = std::max(FEditedTo, start + added);
  }
  FEdited = true;
  FSliceTimer.start(kSettleMs);
}

void TDocumentCheck::TextReplaced() {
  FEdited = false;
  FCheck.Reset(static_cast<std::size_t>(FEditor.Lines().Count()));
  FSliceTimer.start(0);
  emit Reloaded();
  emit Updated();
}

void TDocumentCheck::TakeEdits() {
  if (!FEdited)
    return;
  FEdited = false;
  const long oldCount = static_cast<long>(FCheck.LineCount());
  const long newCount = FEditor.Lines().Count();
  long first = 0;
  long added = 0;
  if (newCount > 0) {
    // A break can join the one beside it (CR then LF) or part from it: the lines on either side of the
    // edited bytes are taken in as well.
    first = std::max(0, LineAt(FEditor, FEditedFrom) - 1);
    added = std::min(newCount - 1, static_cast<long>(LineAt(FEditor, FEditedTo)) + 1) - first + 1;
  }
  const long removed = added - (newCount - oldCount);
  if (removed < 0 || first + removed > oldCount) {
    FCheck.Reset(static_cast<std::size_t>(newCount));
    emit Reloaded();
  } else {
    FCheck.ReplaceLines(static_cast<std::size_t>(first), static_cast<std::size_t>(removed),
                        static_cast<std::size_t>(added));
    emit LinesReplaced(static_cast<std::size_t>(first), static_cast<std::size_t>(removed),
                       static_cast<std::size_t>(added));
  }
  if (newCount != oldCount)
    emit Updated();
}

void TDocumentCheck::RunSlice() {
  TakeEdits();
  QElapsedTimer clock;
  clock.start();
  while (!FCheck.UpdateProblems(kLinesPerLook)) {
    if (clock.elapsed() >= kSliceMs) {
      FSliceTimer.start(0);
      return;
    }
  }
  emit Updated();
}
