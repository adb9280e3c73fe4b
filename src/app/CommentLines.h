// Toggle Comment in the editor: the lines the caret or the selection touches are commented or uncommented by
// the dialect's rules, as one undo step, with the caret and the selection left on the same text.
#pragma once

#include "highlight/IniDialect.h"

class TSynEdit;

void ToggleCommentLines(TSynEdit& editor, const TDialectRules& rules);
