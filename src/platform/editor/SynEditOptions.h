// The editor's options, each a behaviour of its own that can be switched off, and the set it starts with.
#pragma once

#include "platform/core/EnumSet.h"

#include <QObject>

class TSynEdit;
class TSynEditEngine;

enum TSynEditorOption {
  // Dragging with the mouse while Alt is held selects a column (a rectangle).
  eoAltSetsColumnMode,
  // A line break starts the new line with the leading blanks of the line it was split from.
  eoAutoIndent,
  // A selection can be dragged with the mouse and dropped elsewhere in the text.
  eoDragDropEditing,
  // Files dropped from the desktop are reported instead of inserted (TSynEdit::OnDropFiles).
  eoDropFiles,
  // Consecutive typing, or consecutive deleting of single characters, is undone in one step.
  eoGroupUndo,
  // The caret may stand beyond the end of a line; typing there fills the gap with blanks.
  eoScrollPastEol,
  // While the vertical scroll box is dragged, a hint names the line that will be at the top.
  eoShowScrollHint,
  // Backspace inside a line's leading blanks goes back to an indentation found on a line above.
  eoSmartTabDelete,
  // Belongs to the tab command, which no key of the editor reaches: Tab moves the focus instead.
  eoSmartTabs,
  // Indentation the editor makes is written as spaces, never as tab characters.
  eoTabsToSpaces,
  // Blanks at the end of a line are removed whenever an edit changes that line.
  eoTrimTrailingSpaces,
};

using TSynEditorOptions = TEnumSet<TSynEditorOption>;

inline constexpr TSynEditorOptions kDefaultEditorOptions{
    eoAltSetsColumnMode, eoAutoIndent,    eoDragDropEditing,   eoDropFiles,
    eoGroupUndo,         eoScrollPastEol, eoShowScrollHint,    eoSmartTabDelete,
    eoSmartTabs,         eoTabsToSpaces,  eoTrimTrailingSpaces};

// Without eoDragDropEditing, a press inside the selection starts a new selection instead of a drag.
class TSynEditDragGuard : public QObject {
public:
  // Attaches to `editor`, which owns it, and to its engine.
  TSynEditDragGuard(TSynEdit& editor, TSynEditEngine& engine);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TSynEdit& FEditor;
  TSynEditEngine& FEngine;
};

// The engine makes a mouse selection rectangular while Ctrl is held. The editor's own key for that is Alt,
// with eoAltSetsColumnMode; Ctrl does nothing special with the mouse.
class TSynEditColumnMouse : public QObject {
public:
  // Attaches to `editor`, which owns it, and to its engine.
  TSynEditColumnMouse(TSynEdit& editor, TSynEditEngine& engine);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TSynEdit& FEditor;
  bool FTranslating = false;
};
