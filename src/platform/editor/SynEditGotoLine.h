// Moving to a line by its number: the caret at the line's start, the line in the middle of the view.
#pragma once

class TSynEdit;

// Puts the caret at the start of 0-based `line`, which must exist, and scrolls the line to the middle of the
// view, showing it from its first column.
void GotoLine(TSynEdit& editor, int line);
