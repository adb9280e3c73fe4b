// Moving to a line by its number: the caret at the line's start, the line in the middle of the view.
#pragma once

class TSynEdit;

// The 0-based line that holds the caret.
int CaretLine(const TSynEdit& editor);
// The 0-based line that holds byte offset `offset` of the text, which may be its end.
int LineAt(const TSynEdit& editor, long offset);
// Puts the caret at the start of 0-based `line`, which must exist, and scrolls the line to the middle of the
// view, showing it from its first column.
void GotoLine(TSynEdit& editor, int line);
