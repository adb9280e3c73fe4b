#include "app/CommentLines.h"

#include "highlight/CommentToggle.h"
#include "platform/editor/SynEdit.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

struct TPlace {
  int Line;
  long Column;
};

TPlace PlaceOf(const TSynEdit& editor, long offset) {
  const int line = editor.LineOf(offset);
  return {line, offset - editor.LineStart(line)};
}

} // namespace

void ToggleCommentLines(TSynEdit& editor, const TDialectRules& rules) {
  if (editor.ReadOnly() || editor.Lines().Count() == 0)
    return;
  const TPlace anchor = PlaceOf(editor, editor.Anchor());
  const TPlace caret = PlaceOf(editor, editor.Caret());
  const TPlace& end = editor.Anchor() < editor.Caret() ? caret : anchor;
  const int first = std::min(anchor.Line, caret.Line);
  // A selection of whole lines ends at the start of the line after them, which it does not touch.
  const int last = end.Line > first && end.Column == 0 ? end.Line - 1 : end.Line;

  const long start = editor.LineStart(first);
  const std::string_view text = editor.TextRange(start, editor.LineEnd(last) - start);
  std::vector<std::string_view> lines;
  lines.reserve(static_cast<std::size_t>(last - first + 1));
  for (int line = first; line <= last; ++line)
    lines.push_back(text.substr(static_cast<std::size_t>(editor.LineStart(line) - start),
                                static_cast<std::size_t>(editor.LineEnd(line) - editor.LineStart(line))));
  const std::vector<TLineEdit> edits = ToggleCommentEdits(rules, lines);
  if (edits.empty())
    return;
  {
    const TSynEditTransaction transaction(editor);
    // From the last line up, so that the lines above keep their offsets.
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
      const long at =
          editor.LineStart(first + static_cast<int>(edit->Line)) + static_cast<long>(edit->Column);
      editor.ReplaceRange(at, at + static_cast<long>(edit->Removed), edit->Inserted);
    }
  }
  const auto offsetAfter = [&](const TPlace& place) {
    const long column = static_cast<long>(ColumnAfterEdits(
        edits, static_cast<std::size_t>(place.Line - first), static_cast<std::size_t>(place.Column)));
    // The transaction may have trimmed blanks the edits left at a line's end.
    return std::min(editor.LineStart(place.Line) + column, editor.LineEnd(place.Line));
  };
  editor.SetSelection(offsetAfter(anchor), offsetAfter(caret));
}
