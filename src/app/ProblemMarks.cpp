// Marks kept in step with the check. An edit takes the marks off the lines it replaced, and each new result
// puts on and takes off only the marks that differ from those shown, so that their cost follows what changed.
#include "app/ProblemMarks.h"

#include "app/DocumentCheck.h"
#include "platform/editor/SynEdit.h"

#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

namespace {

constexpr TColor kProblemColor = 0x0000D0; // red, as 0x00BBGGRR

} // namespace

TProblemMarks::TProblemMarks(TSynEdit& editor, TDocumentCheck& check, QObject* parent)
    : QObject(parent), FEditor(editor), FCheck(check) {
  FEditor.DefineMarker(kMarker, TMarkerShape::Circle, kProblemColor, kProblemColor);
  FEditor.DefineIndicator(kIndicator, TIndicatorStyle::WavyUnderline, kProblemColor);
  FEditor.Viewport()->installEventFilter(this);
  connect(&FCheck, &TDocumentCheck::Reloaded, this, &TProblemMarks::Reloaded);
  connect(&FCheck, &TDocumentCheck::LinesReplaced, this, &TProblemMarks::LinesReplaced);
  connect(&FCheck, &TDocumentCheck::Updated, this, &TProblemMarks::Updated);
  // A click in the gutter takes a line's plain marks away, and is to change nothing the user sees: a problem
  // keeps its mark, put back once the click's handlers are done.
  connect(
      &FEditor, &TSynEdit::OnGutterClick, this,
      [this](int line) {
        if (std::binary_search(FMarked.begin(), FMarked.end(), std::size_t(line)))
          Mark(std::size_t(line));
      },
      Qt::QueuedConnection);
}

void TProblemMarks::SetShown(bool shown) {
  FShown = shown;
  Reloaded();
  Updated();
}

QString TProblemMarks::MessageAt(int line) const {
  const auto marked = std::lower_bound(FMarked.begin(), FMarked.end(), std::size_t(line));
  if (line < 0 || marked == FMarked.end() || *marked != std::size_t(line))
    return {};
  const std::vector<TIniProblem>& problems = FCheck.Check().LastProblems();
  const auto problem =
      std::lower_bound(problems.begin(), problems.end(), std::size_t(line),
                       [](const TIniProblem& item, std::size_t value) { return item.Line < value; });
  return problem != problems.end() && problem->Line == std::size_t(line) ? FCheck.Message(*problem)
                                                                         : QString();
}

bool TProblemMarks::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip || watched != FEditor.Viewport())
    return QObject::eventFilter(watched, event);
  const auto* help = static_cast<QHelpEvent*>(event);
  // The mark in the gutter, or the underlined text itself.
  int line = -1;
  if (help->pos().x() < FEditor.GutterWidth()) {
    line = FEditor.LineAtPoint(help->pos());
  } else {
    const long offset = FEditor.OffsetAtPoint(help->pos());
    if (offset < 0 || !FEditor.HasIndicator(kIndicator, offset))
      return QObject::eventFilter(watched, event);
    line = FEditor.LineOf(offset);
  }
  const QString message = MessageAt(line);
  if (message.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), message, FEditor.Viewport());
  return true;
}

void TProblemMarks::LinesReplaced(std::size_t first, std::size_t removed, std::size_t added) {
  if (FMarked.empty())
    return;
  // The editor moved the marks with the lines; those on the replaced lines may stand anywhere among them, or
  // on the one line left when every line went.
  Unmark(first, std::max<std::size_t>(added, 1));
  const auto from = std::lower_bound(FMarked.begin(), FMarked.end(), first);
  const auto to = std::lower_bound(from, FMarked.end(), first + removed);
  for (auto later = to; later != FMarked.end(); ++later)
    *later = *later - removed + added;
  FMarked.erase(from, to);
}

void TProblemMarks::Reloaded() {
  FEditor.RemoveMarker(-1, kMarker);
  FEditor.ClearIndicator(kIndicator, 0, FEditor.TextLength());
  FMarked.clear();
}

void TProblemMarks::Updated() {
  if (!FShown || !FCheck.Current())
    return;
  std::vector<std::size_t> lines;
  for (const TIniProblem& problem : FCheck.Check().LastProblems())
    lines.push_back(problem.Line);
  // Both lists ascend: one walk finds the marks to take off and to put on.
  auto marked = FMarked.begin();
  for (const std::size_t line : lines) {
    for (; marked != FMarked.end() && *marked < line; ++marked)
      Unmark(*marked, 1);
    if (marked != FMarked.end() && *marked == line)
      ++marked;
    else
      Mark(line);
  }
  for (; marked != FMarked.end(); ++marked)
    Unmark(*marked, 1);
  FMarked = std::move(lines);
}

void TProblemMarks::Mark(std::size_t line) {
  const int index = static_cast<int>(line);
  // A line holds a marker as often as it was added, and one removal takes one away.
  if ((FEditor.MarkersAt(index) & (1u << kMarker)) == 0)
    FEditor.AddMarker(index, kMarker);
  const long start = FEditor.LineStart(index);
  FEditor.FillIndicator(kIndicator, start, FEditor.LineEnd(index) - start);
}

void TProblemMarks::Unmark(std::size_t first, std::size_t count) {
  if (count == 0)
    return;
  for (std::size_t line = first; line < first + count; ++line)
    FEditor.RemoveMarker(static_cast<int>(line), kMarker);
  const long start = FEditor.LineStart(static_cast<int>(first));
  FEditor.ClearIndicator(kIndicator, start, FEditor.LineEnd(static_cast<int>(first + count - 1)) - start);
}
