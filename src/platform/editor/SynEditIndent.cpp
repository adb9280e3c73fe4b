#include "platform/editor/SynEditIndent.h"

#include "platform/editor/SynEdit.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

using Sci = QsciScintillaBase;

long Send(TSynEdit& editor, unsigned int message, unsigned long wParam = 0, long lParam = 0) {
  return editor.SendScintilla(message, wParam, lParam);
}

long ColumnOf(TSynEdit& editor, long position) {
  return Send(editor, Sci::SCI_GETCOLUMN, static_cast<unsigned long>(position));
}

// One plain selection: what these commands are made for; others keep the engine's own handling.
bool SinglePlainSelection(TSynEdit& editor) {
  return Send(editor, Sci::SCI_GETSELECTIONS) == 1 && Send(editor, Sci::SCI_SELECTIONISRECTANGLE) == 0;
}

// Blanks are ASCII, so engine positions and bytes agree over them.
std::string BlanksBetween(TSynEdit& editor, long start, long end) {
  std::string blanks;
  for (long position = start; position < end; ++position)
    blanks += static_cast<char>(Send(editor, Sci::SCI_GETCHARAT, static_cast<unsigned long>(position)));
  return blanks;
}

bool IsBlankLine(TSynEdit& editor, long line) {
  return Send(editor, Sci::SCI_GETLINEINDENTPOSITION, static_cast<unsigned long>(line)) ==
         Send(editor, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
}

// The indentation of the nearest line above `line` that has text and is indented less than `column`.
std::optional<long> IndentationAbove(TSynEdit& editor, long line, long column) {
  for (long above = line - 1; above >= 0; --above) {
    if (IsBlankLine(editor, above))
      continue;
    const long indentation = Send(editor, Sci::SCI_GETLINEINDENTATION, static_cast<unsigned long>(above));
    if (indentation < column)
      return indentation;
  }
  return std::nullopt;
}

} // namespace

void IndentingLineBreak(TSynEdit& editor) {
  if (!editor.Options().Contains(eoAutoIndent) || !SinglePlainSelection(editor)) {
    Send(editor, Sci::SCI_NEWLINE);
    return;
  }
  const long start = Send(editor, Sci::SCI_GETSELECTIONSTART);
  const long end = Send(editor, Sci::SCI_GETSELECTIONEND);
  const long line = Send(editor, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
  const long lineStart = Send(editor, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  const long indentEnd = Send(editor, Sci::SCI_GETLINEINDENTPOSITION, static_cast<unsigned long>(line));
  const bool blank = IsBlankLine(editor, line);
  // On a blank line the caret may stand beyond its end, where the user sees blanks that are not there.
  const long copyEnd = blank ? start : indentEnd;
  const long beyond = blank && start == end ? Send(editor, Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0) : 0;
  std::string indentation = editor.Options().Contains(eoTabsToSpaces)
                                ? std::string(static_cast<size_t>(ColumnOf(editor, copyEnd)), ' ')
                                : BlanksBetween(editor, lineStart, copyEnd);
  indentation.append(static_cast<size_t>(beyond), ' ');
  // Blanks that led the rest of the line give way to the indentation, which replaces them.
  const long after = editor.ReplaceRange(
      start, std::max(end, indentEnd), std::string(LineBreakText(editor.Lines().LineBreak())) + indentation);
  Send(editor, Sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(after));
  Send(editor, Sci::SCI_CHOOSECARETX);
  Send(editor, Sci::SCI_SCROLLCARET);
}

bool SmartTabDelete(TSynEdit& editor) {
  if (!editor.Options().Contains(eoSmartTabDelete) || !SinglePlainSelection(editor) ||
      Send(editor, Sci::SCI_GETSELECTIONEMPTY) == 0 || editor.isReadOnly())
    return false;
  const long caret = Send(editor, Sci::SCI_GETCURRENTPOS);
  const long line = Send(editor, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
  if (caret > Send(editor, Sci::SCI_GETLINEINDENTPOSITION, static_cast<unsigned long>(line)))
    return false;
  const long beyond = Send(editor, Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0);
  const long column = ColumnOf(editor, caret) + beyond;
  const std::optional<long> target = column > 0 ? IndentationAbove(editor, line, column) : std::nullopt;
  if (!target)
    return false;
  // Blanks beyond the line's end are only the caret's place: it moves back over them first.
  if (*target >= ColumnOf(editor, caret)) {
    Send(editor, Sci::SCI_SETSELECTIONNCARETVIRTUALSPACE, 0, *target - ColumnOf(editor, caret));
    Send(editor, Sci::SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0, *target - ColumnOf(editor, caret));
  } else {
    const long from = Send(editor, Sci::SCI_FINDCOLUMN, static_cast<unsigned long>(line), *target);
    // A tab that reaches past the target column is replaced by the spaces up to it.
    const std::string fill(static_cast<size_t>(std::max(*target - ColumnOf(editor, from), 0L)), ' ');
    Send(editor, Sci::SCI_SETEMPTYSELECTION,
         static_cast<unsigned long>(editor.ReplaceRange(from, caret, fill)));
  }
  Send(editor, Sci::SCI_CHOOSECARETX);
  Send(editor, Sci::SCI_SCROLLCARET);
  return true;
}
