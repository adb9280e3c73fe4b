// Go to Line, on the editor's lines and view.
#include "platform/editor/SynEditGotoLine.h"

#include "platform/editor/SynEdit.h"

#include <algorithm>

int CaretLine(const TSynEdit& editor) {
  return editor.CaretLine();
}

int LineAt(const TSynEdit& editor, long offset) {
  return editor.LineOf(offset);
}

void GotoLine(TSynEdit& editor, int line) {
  // Up and Down go on from the first column, where the caret now stands.
  editor.SetCaret(editor.LineStart(line));
  editor.SetTopLine(std::max(0, line - (std::max(1, editor.LinesShown()) - 1) / 2));
  editor.SetHorizontalScroll(0);
}
