// Trailing blanks of the lines an edit changes are removed when the edit is over. Only changed lines are
// touched: a loaded file keeps its blanks until its lines are edited, and undo brings them back.
#pragma once

class TSynEdit;
class TSynEditEngine;

class TSynEditTrailingBlanks {
public:
  TSynEditTrailingBlanks(const TSynEdit& editor, TSynEditEngine& engine);

  // The engine is about to insert or delete `length` characters at `position`; `undoing` for the changes of
  // Undo and Redo, which put back what was there and change no line anew.
  void BeforeChange(bool inserting, long position, long length, bool undoing);
  // Removes the blanks at the end of the lines changed since the last call. The caret and the anchor keep
  // their columns, beyond the new line end when the caret may stand there.
  void Trim();
  // Whether a line from `first` to `last` ends with a blank.
  bool AnyBetween(long first, long last) const;
  // Blanks typed at the end of a line would be trimmed at once: the caret moves over them instead, so that a
  // word typed after them is separated by them. False when typing them is left to the editor.
  bool MoveOverTypedBlanks(long count);

private:
  void NoteInsertion();
  void Mark(long first, long last);
  bool TrimLine(long line);
  bool Active() const;

  const TSynEdit& FEditor;
  TSynEditEngine& FEngine;
  // The last insertion, whose lines are known only once it is made: it is noted at the next change or trim.
  long FInsertStart = -1;
  long FInsertLength = 0;
  bool FAnyMarked = false;
  bool FTrimming = false;
};
