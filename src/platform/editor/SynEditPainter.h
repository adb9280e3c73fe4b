// Colours the editor's text with the scanner's tokens. Only lines about to be shown are scanned, so opening a
// huge file or jumping to its end never scans the whole document.
#pragma once

#include "platform/core/ColorContrast.h"

#include "platform/editor/PositionRanges.h"

#include <string>
#include <vector>

class TSynEdit;
class TSynEditEngine;
class TSynCustomHighlighter;
class TSynHighlighterAttributes;

class TSynEditPainter {
public:
  TSynEditPainter(const TSynEdit& editor, TSynEditEngine& engine);
  ~TSynEditPainter();
  TSynEditPainter(const TSynEditPainter&) = delete;
  TSynEditPainter& operator=(const TSynEditPainter&) = delete;

  // The highlighter stays owned by the caller and must outlive the editor or be replaced first.
  void SetHighlighter(TSynCustomHighlighter* highlighter);
  TSynCustomHighlighter* Highlighter() const { return FHighlighter; }

  // Puts the attributes' colours and font styles, the editor's font and background into the editor's styles.
  void ApplyStyles();
  // The caret's, the selection's and the margins' colours, readable on the paper the styles have now.
  void ApplyChrome();
  const TEditorChrome& Chrome() const { return FChrome; }
  // Scintilla asks for styles up to `position`.
  void StyleNeeded(long position);
  // Before a paint: lines above the styled stretch that scrolled into view get their styles.
  void StyleVisibleLines();
  // Text changed at `position`: styles from that line on are no longer known to be right.
  void TextChanged(long position);
  // An edit is about to insert `length` bytes at `position`, or to delete them from there.
  void TextInserting(long position, long length);
  void TextDeleting(long position, long length);
  // An edit at `position` is done.
  void TextEdited(long position);
  // Whether only parts of the line holding `position` are drawn.
  bool IsLongLineAt(long position) const;
  // The caret moved to `caret`. True when that is in a part of a long line that was not drawn: the part
  // around it is styled to be drawn now, and the view is to be scrolled to the caret again.
  bool ShowCaretPart(long caret);

private:
  int StyleOf(const TSynHighlighterAttributes* attribute) const;
  int FirstVisibleLine() const;
  int LastVisibleLine() const;
  void StyleLines(int firstLine, int lastLine);
  // Styles the line holding `position` now, wherever the styled end is.
  void StyleLineAt(long position);
  // The part of a long line drawn around the caret, beside the line's start: engine positions.
  struct TCaretPart {
    long Start = 0;
    long End = 0;
  };
  // The part around the caret when the caret is on the line whose drawn start ends at `seenEnd` and whose
  // text ends at `textEnd`, and beyond that start; empty otherwise.
  TCaretPart CaretPartOf(long seenEnd, long textEnd) const;
  // The start of `line`, or the document's end for the line after the last.
  long LineStart(int line) const;
  // The background the text is drawn on: the editor's, or the highlighter's own for blank space.
  TColor Paper() const;
  // Gives FStyles to the editor from `start` on and empties it.
  void WriteStyles(long start);
  void LinesChanged(long position);
  long SeenEnd(long lineStart, long lineEnd) const;
  bool AppendLineText(long start, long length);
  void StyleLine(int line, long contextStart, long contextEnd, long partStart, long stretchOffset,
                 long partLength);
  void MarkStrikeOut(long position, long length, int style);

  const TSynEdit& FEditor;
  TSynEditEngine& FEngine;
  TSynCustomHighlighter* FHighlighter = nullptr;
  TEditorChrome FChrome{};
  // Lines from here up to the editor's styled end carry right styles; lines before it may not.
  int FStyledFrom = 0;
  bool FAnyStrikeOut = false;
  // Where the unseen parts of long lines are known to hold the unseen style already.
  TPositionRanges FUnseen;
  // A long line was styled at an edit since styles were last asked for.
  bool FEditStyled = false;
  // The part drawn around the caret when a long line was last styled with the caret on it.
  TCaretPart FCaretPart;
  // A strike-out token of the line being styled, in byte columns.
  struct TStrikeOut {
    long Start;
    long Length;
    int Style;
  };

  std::string FLineText;
  std::vector<char> FStyles;
  std::vector<char> FByteStyles;
  std::vector<long> FColumnOffsets;
  std::vector<TStrikeOut> FStrikeOuts;
};
