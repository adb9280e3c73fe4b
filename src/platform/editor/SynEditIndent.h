// Indentation the editor makes: a line break that carries the line's leading blanks over to the new line,
// and a Backspace that goes back to the indentation of a line above.
#pragma once

class TSynEdit;
class TSynEditEngine;

// Breaks the line at the selection. With eoAutoIndent the new line starts with the leading blanks of the line
// it was split from (the blanks before the caret on a blank line, those beyond its end included), written as
// spaces with eoTabsToSpaces.
void IndentingLineBreak(const TSynEdit& editor, TSynEditEngine& engine);

// With eoSmartTabDelete, no selection and only blanks before the caret on its line: takes the caret back to
// the indentation of the nearest line above that is indented less, deleting the blanks in between. False
// when Backspace is left to delete one character.
bool SmartTabDelete(const TSynEdit& editor, TSynEditEngine& engine);
