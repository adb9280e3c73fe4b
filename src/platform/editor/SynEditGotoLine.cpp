// Go to Line on the editing engine.
#include "platform/editor/SynEditGotoLine.h"

#include "platform/editor/SynEdit.h"

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

} // namespace

int CaretLine(const TSynEdit& editor) {
  return static_cast<int>(
      editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, editor.SendScintilla(Sci::SCI_GETCURRENTPOS)));
}

int LineAt(const TSynEdit& editor, long offset) {
  return static_cast<int>(editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, editor.EditorPosition(offset)));
}

void GotoLine(TSynEdit& editor, int line) {
  editor.SendScintilla(Sci::SCI_SETEMPTYSELECTION, editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line));
  // Up and Down go on from the first column, where the caret now stands.
  editor.SendScintilla(Sci::SCI_CHOOSECARETX);
  const long shown = std::max(1L, editor.SendScintilla(Sci::SCI_LINESONSCREEN));
  const long displayLine = editor.SendScintilla(Sci::SCI_VISIBLEFROMDOCLINE, line);
  editor.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, std::max(0L, displayLine - (shown - 1) / 2));
  editor.SendScintilla(Sci::SCI_SETXOFFSET, 0L);
}
