// Find Next, Replace and Replace All on the editor: the search runs from the caret towards one end of the
// text and never wraps; hits are selected and brought into view, replacements are ordinary edits of the
// editor.
#pragma once

#include "platform/core/EnumSet.h"
#include "platform/core/Progress.h"

#include <string_view>

class TSynEdit;
class TSynEditSearch;

enum TEditorSearchOption {
  soMatchCase,  // letters must match exactly
  soWholeWord,  // an occurrence must stand between non-word characters
  soBackwards,  // from the caret towards the start of the text
  soReplace,    // replace the first occurrence found
  soReplaceAll, // replace every occurrence from the caret to the end of the range
};
using TEditorSearchOptions = TEnumSet<TEditorSearchOption>;

// Searches `editor` for `search`, in the document's bytes, with `engine`, which takes the pattern, the
// document's encoding and the two matching options; `replace` is in the document's bytes too. Returns
// the number of occurrences selected or replaced: 0 or 1, or for Replace All the number replaced. Nothing
// found leaves text, caret, selection and view as they were. A Replace, and a whole Replace All, is one undo
// step and one change event. Replace All tells `progress` how far its search got; cancelled, it changes
// nothing at all and returns 0.
int FindAndReplace(TSynEdit& editor, TSynEditSearch& engine, std::string_view search,
                   std::string_view replace, TEditorSearchOptions options, TProgress* progress = nullptr);
