// The engine widens its scroll range whenever it scrolls to show a caret further right, and the range is left
// as wide: narrowing it again would put the caret out of view, and make the engine scroll back to it on the
// next update, and so on for ever.
#include "platform/editor/SynEditScrollRange.h"

#include "platform/editor/SynEdit.h"

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

} // namespace

TSynEditScrollRange::TSynEditScrollRange(TSynEdit& editor) : QObject(&editor), FEditor(editor) {
  FEditor.SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 0L);
  Reset();
  connect(&FEditor, &Sci::SCN_UPDATEUI, this, &TSynEditScrollRange::Update);
}

// MaxScrollWidth columns of the editor's fixed-pitch font.
long TSynEditScrollRange::Width() const {
  return TSynEdit::kMaxScrollWidth * FEditor.SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, "X");
}

void TSynEditScrollRange::Reset() {
  FEditor.SendScintilla(Sci::SCI_SETSCROLLWIDTH, static_cast<unsigned long>(Width()));
}

void TSynEditScrollRange::Update(int updated) {
  if (updated & Sci::SC_UPDATE_SELECTION) {
    // The column is counted from the line's start: only for a caret beyond the line's end, never on a long
    // line's every caret move.
    const long beyond = FEditor.SendScintilla(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL);
    const long caret = FEditor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long column =
        beyond > 0 ? FEditor.SendScintilla(Sci::SCI_GETCOLUMN, static_cast<unsigned long>(caret)) : 0;
    if (beyond > 0 && column + beyond > TSynEdit::kMaxScrollWidth) {
      const long limited = std::max(TSynEdit::kMaxScrollWidth - column, 0L);
      FEditor.SendScintilla(Sci::SCI_SETSELECTIONNCARETVIRTUALSPACE, 0UL, limited);
      if (FEditor.SendScintilla(Sci::SCI_GETSELECTIONEMPTY) != 0)
        FEditor.SendScintilla(Sci::SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0UL, limited);
    }
  }
  // A change of font may leave the range short of MaxScrollWidth columns.
  if (FEditor.SendScintilla(Sci::SCI_GETSCROLLWIDTH) < Width())
    Reset();
}
