// The engine widens its scroll range whenever it scrolls to show a caret further right; the range is put back
// and the view with it.
#include "platform/editor/SynEditScrollRange.h"

#include "platform/editor/SynEdit.h"

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

} // namespace

TSynEditScrollRange::TSynEditScrollRange(TSynEdit& editor) : QObject(&editor), FEditor(editor) {
  FEditor.SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 0L);
  FEditor.SendScintilla(Sci::SCI_SETSCROLLWIDTH, static_cast<unsigned long>(Width()));
  connect(&FEditor, &Sci::SCN_UPDATEUI, this, &TSynEditScrollRange::Limit);
}

// MaxScrollWidth columns of the editor's fixed-pitch font.
long TSynEditScrollRange::Width() const {
  return TSynEdit::kMaxScrollWidth * FEditor.SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, "X");
}

void TSynEditScrollRange::Limit(int updated) {
  if (updated & Sci::SC_UPDATE_SELECTION) {
    const long caret = FEditor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long beyond = FEditor.SendScintilla(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL);
    const long column = FEditor.SendScintilla(Sci::SCI_GETCOLUMN, static_cast<unsigned long>(caret));
    if (beyond > 0 && column + beyond > TSynEdit::kMaxScrollWidth) {
      const long limited = std::max(TSynEdit::kMaxScrollWidth - column, 0L);
      FEditor.SendScintilla(Sci::SCI_SETSELECTIONNCARETVIRTUALSPACE, 0UL, limited);
      if (FEditor.SendScintilla(Sci::SCI_GETSELECTIONEMPTY) != 0)
        FEditor.SendScintilla(Sci::SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0UL, limited);
    }
  }
  const long width = Width();
  if (FEditor.SendScintilla(Sci::SCI_GETSCROLLWIDTH) == width)
    return;
  const long textWidth = FEditor.viewport()->width() - FEditor.GutterWidth() -
                         FEditor.SendScintilla(Sci::SCI_GETMARGINLEFT) -
                         FEditor.SendScintilla(Sci::SCI_GETMARGINRIGHT);
  FEditor.SendScintilla(Sci::SCI_SETSCROLLWIDTH, static_cast<unsigned long>(width));
  FEditor.SendScintilla(Sci::SCI_SETXOFFSET, std::min(FEditor.SendScintilla(Sci::SCI_GETXOFFSET),
                                                      std::max(width - textWidth, 0L)));
}
