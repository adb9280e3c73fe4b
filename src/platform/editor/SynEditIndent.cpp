#include "platform/editor/SynEditIndent.h"

#include "platform/editor/SynEdit.h"
#include "platform/editor/engine/SynEditEngine.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// Blanks are ASCII, so engine positions and bytes agree over them.
std::string BlanksBetween(const TSynEditEngine& engine, long start, long end) {
  return std::string(engine.Range(start, end));
}

bool IsBlankLine(const TSynEditEngine& engine, long line) {
  return engine.LineIndentPosition(line) == engine.LineEnd(line);
}

// The indentation of the nearest line above `line` that has text and is indented less than `column`.
std::optional<long> IndentationAbove(const TSynEditEngine& engine, long line, long column) {
  for (long above = line - 1; above >= 0; --above) {
    if (IsBlankLine(engine, above))
      continue;
    const long indentation = engine.LineIndentation(above);
    if (indentation < column)
      return indentation;
  }
  return std::nullopt;
}

} // namespace

void IndentingLineBreak(const TSynEdit& editor, TSynEditEngine& engine) {
  if (!editor.Options().Contains(eoAutoIndent) || !engine.SinglePlainSelection()) {
    engine.Run(TEngineCommand::NewLine);
    return;
  }
  const long start = engine.SelectionStart();
  const long end = engine.SelectionEnd();
  const long line = engine.LineOf(start);
  const long lineStart = engine.LineStart(line);
  const long indentEnd = engine.LineIndentPosition(line);
  const bool blank = IsBlankLine(engine, line);
  // On a blank line the caret may stand beyond its end, where the user sees blanks that are not there.
  const long copyEnd = blank ? start : indentEnd;
  const long beyond = blank && start == end ? engine.CaretVirtualSpace() : 0;
  std::string indentation = editor.Options().Contains(eoTabsToSpaces)
                                ? std::string(static_cast<size_t>(engine.Column(copyEnd)), ' ')
                                : BlanksBetween(engine, lineStart, copyEnd);
  indentation.append(static_cast<size_t>(beyond), ' ');
  // Blanks that led the rest of the line give way to the indentation, which replaces them.
  const long after = engine.Replace(start, std::max(end, indentEnd),
                                    std::string(LineBreakText(editor.Lines().LineBreak())) + indentation);
  engine.SetEmptySelection(after);
  engine.ChooseCaretX();
  engine.ScrollCaret();
}

bool SmartTabDelete(const TSynEdit& editor, TSynEditEngine& engine) {
  if (!editor.Options().Contains(eoSmartTabDelete) || !engine.SinglePlainSelection() ||
      !engine.SelectionEmpty() || engine.ReadOnly())
    return false;
  const long caret = engine.Caret();
  const long line = engine.LineOf(caret);
  if (caret > engine.LineIndentPosition(line))
    return false;
  const long column = engine.Column(caret) + engine.CaretVirtualSpace();
  const std::optional<long> target = column > 0 ? IndentationAbove(engine, line, column) : std::nullopt;
  if (!target)
    return false;
  // Blanks beyond the line's end are only the caret's place: it moves back over them first.
  if (*target >= engine.Column(caret)) {
    engine.SetCaretVirtualSpace(*target - engine.Column(caret));
    engine.SetAnchorVirtualSpace(*target - engine.Column(caret));
  } else {
    const long from = engine.FindColumn(line, *target);
    // A tab that reaches past the target column is replaced by the spaces up to it.
    const std::string fill(static_cast<size_t>(std::max(*target - engine.Column(from), 0L)), ' ');
    engine.SetEmptySelection(engine.Replace(from, caret, fill));
  }
  engine.ChooseCaretX();
  engine.ScrollCaret();
  return true;
}
