// Marks kept in step with the checks. An edit takes the marks off the lines it replaced, and each new result
// puts on and takes off only the marks that differ from those shown, so that their cost follows what changed.
#include "app/ProblemMarks.h"

#include "app/DocumentCheck.h"
#include "app/FormatCheck.h"
#include "platform/editor/SynEdit.h"

#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

namespace {

// As 0x00BBGGRR.
constexpr TColor kProblemColor = 0x0000D0; // red
constexpr TColor kToolColor = 0x0090E0;    // amber

} // namespace

TProblemMarks::TProblemMarks(TSynEdit& editor, TDocumentCheck& check, TFormatCheck& formatCheck,
                             QObject* parent)
    : QObject(parent), FEditor(editor), FCheck(check),
      FFormatCheck(formatCheck), FProblems{kMarker, kIndicator, {}}, FTools{kToolMarker, kToolIndicator, {}} {
  FEditor.DefineMarker(kMarker, TMarkerShape::Circle, kProblemColor, kProblemColor);
  FEditor.DefineIndicator(kIndicator, TIndicatorStyle::WavyUnderline, kProblemColor);
  FEditor.DefineMarker(kToolMarker, TMarkerShape::Circle, kToolColor, kToolColor);
  FEditor.DefineIndicator(kToolIndicator, TIndicatorStyle::WavyUnderline, kToolColor);
  FEditor.Viewport()->installEventFilter(this);
  connect(&FCheck, &TDocumentCheck::Reloaded, this, &TProblemMarks::Reloaded);
  connect(&FCheck, &TDocumentCheck::LinesReplaced, this, &TProblemMarks::LinesReplaced);
  connect(&FCheck, &TDocumentCheck::Updated, this, &TProblemMarks::Updated);
  connect(&FFormatCheck, &TFormatCheck::Updated, this, &TProblemMarks::ToolsUpdated);
  // A click in the gutter takes a line's plain marks away, and is to change nothing the user sees: a problem
  // keeps its mark, put back once the click's handlers are done.
  connect(
      &FEditor, &TSynEdit::OnGutterClick, this,
      [this](int line) {
        for (const TKind* kind : {&FProblems, &FTools}) {
          if (Holds(*kind, std::size_t(line)))
            Mark(*kind, std::size_t(line));
        }
      },
      Qt::QueuedConnection);
}

void TProblemMarks::SetShown(bool shown) {
  FShown = shown;
  Clear(FProblems);
  Updated();
}

QString TProblemMarks::MessageAt(int line) const {
  if (line < 0)
    return {};
  QStringList messages;
  const std::vector<TIniProblem>& problems = FCheck.Check().LastProblems();
  const auto problem =
      std::lower_bound(problems.begin(), problems.end(), std::size_t(line),
                       [](const TIniProblem& item, std::size_t value) { return item.Line < value; });
  if (Holds(FProblems, std::size_t(line)) && problem != problems.end() && problem->Line == std::size_t(line))
    messages.append(FCheck.Message(*problem));
  if (Holds(FTools, std::size_t(line)))
    messages.append(FFormatCheck.MessagesAt(std::size_t(line)));
  return messages.join('\n');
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
  for (TKind* kind : {&FProblems, &FTools}) {
    std::vector<std::size_t>& marked = kind->Marked;
    if (marked.empty())
      continue;
    // The editor moved the marks with the lines; those on the replaced lines may stand anywhere among them,
    // or on the one line left when every line went.
    Unmark(*kind, first, std::max<std::size_t>(added, 1));
    const auto from = std::lower_bound(marked.begin(), marked.end(), first);
    const auto to = std::lower_bound(from, marked.end(), first + removed);
    for (auto later = to; later != marked.end(); ++later)
      *later = *later - removed + added;
    marked.erase(from, to);
  }
}

void TProblemMarks::Reloaded() {
  Clear(FProblems);
  Clear(FTools);
}

void TProblemMarks::Updated() {
  if (!FShown || !FCheck.Current())
    return;
  std::vector<std::size_t> lines;
  for (const TIniProblem& problem : FCheck.Check().LastProblems())
    lines.push_back(problem.Line);
  MarkLines(FProblems, std::move(lines));
}

void TProblemMarks::ToolsUpdated() {
  std::vector<std::size_t> lines;
  for (const TToolMessage& message : FFormatCheck.Messages()) {
    if (lines.empty() || lines.back() != message.Line)
      lines.push_back(message.Line);
  }
  MarkLines(FTools, std::move(lines));
}

void TProblemMarks::MarkLines(TKind& kind, std::vector<std::size_t> lines) {
  // Both lists ascend: one walk finds the marks to take off and to put on.
  auto marked = kind.Marked.begin();
  for (const std::size_t line : lines) {
    for (; marked != kind.Marked.end() && *marked < line; ++marked)
      Unmark(kind, *marked, 1);
    if (marked != kind.Marked.end() && *marked == line)
      ++marked;
    else
      Mark(kind, line);
  }
  for (; marked != kind.Marked.end(); ++marked)
    Unmark(kind, *marked, 1);
  kind.Marked = std::move(lines);
}

void TProblemMarks::Clear(TKind& kind) {
  FEditor.RemoveMarker(-1, kind.Marker);
  FEditor.ClearIndicator(kind.Indicator, 0, FEditor.TextLength());
  kind.Marked.clear();
}

void TProblemMarks::Mark(const TKind& kind, std::size_t line) {
  const int index = static_cast<int>(line);
  // A line holds a marker as often as it was added, and one removal takes one away.
  if ((FEditor.MarkersAt(index) & (1u << kind.Marker)) == 0)
    FEditor.AddMarker(index, kind.Marker);
  const long start = FEditor.LineStart(index);
  FEditor.FillIndicator(kind.Indicator, start, FEditor.LineEnd(index) - start);
}

void TProblemMarks::Unmark(const TKind& kind, std::size_t first, std::size_t count) {
  if (count == 0)
    return;
  for (std::size_t line = first; line < first + count; ++line)
    FEditor.RemoveMarker(static_cast<int>(line), kind.Marker);
  const long start = FEditor.LineStart(static_cast<int>(first));
  FEditor.ClearIndicator(kind.Indicator, start, FEditor.LineEnd(static_cast<int>(first + count - 1)) - start);
}

bool TProblemMarks::Holds(const TKind& kind, std::size_t line) {
  return std::binary_search(kind.Marked.begin(), kind.Marked.end(), line);
}
