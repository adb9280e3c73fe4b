// The editing engine's calls the editor makes, typed: positions are the engine's (bytes of its UTF-8 text),
// lines count from 0. Nothing outside this folder talks to the engine in any other way.
#pragma once

#include "platform/core/Graphics.h"
#include "platform/editor/DocumentText.h"

#include <QPoint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QFont;
class QImage;
class QObject;
class QWidget;
class QScrollBar;
class TSynEditView;
class TEngineDocument;

// The engine's own commands that the editor's keys run.
enum class TEngineCommand {
  CharLeft,
  CharLeftExtend,
  CharLeftRectExtend,
  CharRight,
  CharRightExtend,
  CharRightRectExtend,
  LineUp,
  LineUpExtend,
  LineUpRectExtend,
  LineDown,
  LineDownExtend,
  LineDownRectExtend,
  WordLeft,
  WordLeftExtend,
  WordRight,
  WordRightExtend,
  LineScrollUp,
  LineScrollDown,
  Home,
  HomeExtend,
  HomeRectExtend,
  LineEnd,
  LineEndExtend,
  LineEndRectExtend,
  DocumentStart,
  DocumentStartExtend,
  DocumentEnd,
  DocumentEndExtend,
  PageUp,
  PageUpExtend,
  PageUpRectExtend,
  PageDown,
  PageDownExtend,
  PageDownRectExtend,
  Clear,
  DeleteBack,
  DeleteWordLeft,
  DeleteWordRightEnd,
  LineDelete,
  DeleteLineRight,
  NewLine,
  Copy,
  Cut,
  Paste,
};

// What a marker looks like in the gutter.
enum class TMarkerShape { Circle, Rectangle, RoundRectangle, RightArrow, Empty };

// How an indicator marks its ranges.
enum class TIndicatorStyle { WavyUnderline, StrikeOut, Box };

// An edit the engine is about to make.
struct TEngineEdit {
  long Position;
  long Length;
  bool Insertion;
  // Undo or Redo putting back what was there.
  bool UndoOrRedo;
  // The text to be inserted, when the engine tells it; empty for a deletion.
  std::string_view Inserted;
};

// A style's look as the engine draws it; colours as red | green << 8 | blue << 16.
struct TEngineStyle {
  long Foreground;
  long Background;
  bool Bold;
  bool Italic;
  bool Visible;
};

class TSynEditEngine {
public:
  explicit TSynEditEngine(TSynEditView& view) : FView(view) {}

  TSynEditView& View() const { return FView; }
  QWidget* Viewport() const;
  QScrollBar* VerticalScrollBar() const;
  QScrollBar* HorizontalScrollBar() const;

  // Text and lines.
  long Length() const;
  long LineCount() const;
  long LineOf(long position) const;
  long LineStart(long line) const;
  // Where the line's text ends, before its break.
  long LineEnd(long line) const;
  // The engine's text from `start` to `end`; valid until the next change.
  std::string_view Range(long start, long end) const;
  char CharAt(long position) const;
  long Column(long position) const;
  // The position nearest to `column` on `line`, never beyond its end.
  long FindColumn(long line, long column) const;
  long LineIndentPosition(long line) const;
  long LineIndentation(long line) const;
  // `characters` characters on from `position` (back when negative); 0 beyond either end of the text.
  long PositionRelative(long position, long characters) const;
  long CountCharacters(long start, long end) const;
  // Where each line starts, counted in characters or in UTF-16 code units from the start of the text, kept
  // by the engine while allocated.
  enum class TCharacterIndex { CodePoints, Utf16 };
  void AllocateCharacterIndex(TCharacterIndex index);
  void ReleaseCharacterIndex(TCharacterIndex index);
  long LineCharacterIndex(long line, TCharacterIndex index) const;
  long LineOfCharacterIndex(long at, TCharacterIndex index) const;
  // `units` UTF-16 code units on from `position`, and the units between two positions.
  long PositionRelativeUtf16(long position, long units) const;
  long CountUtf16(long start, long end) const;
  long BraceMatch(long position) const;
  long WordEnd(long position) const;

  // Caret and selection.
  long Caret() const;
  long Anchor() const;
  void SetSelection(long anchor, long caret);
  void SetCaret(long position);
  void SetAnchor(long position);
  void SetEmptySelection(long position);
  // Caret to `position` with the selection emptied, scrolled into view.
  void GoTo(long position);
  // Up and Down keep to the caret's present column from now on.
  void ChooseCaretX();
  void ScrollCaret();
  // Scrolls the view to show the text from `start` to `end`, its start first.
  void ScrollRange(long start, long end);
  long SelectionStart() const;
  long SelectionEnd() const;
  bool HasSelection() const;
  // Every selection's text, a rectangle's rows each ended by a line break.
  std::string SelectedText() const;
  bool SelectionEmpty() const;
  bool SingleSelection() const;
  // One selection, not a rectangle.
  bool SinglePlainSelection() const;
  bool Rectangular() const;
  long RectangularCaret() const;
  long RectangularAnchor() const;
  // The columns the main selection's caret or anchor stands beyond its line's end.
  long CaretVirtualSpace() const;
  long AnchorVirtualSpace() const;
  void SetCaretVirtualSpace(long columns);
  void SetAnchorVirtualSpace(long columns);
  void SetMainCaret(long position);
  void SetMainAnchor(long position);

  // Edits; `utf8` as the engine holds text.
  // Puts `utf8` in place of the text from `start` to `end`; returns the position after it.
  long Replace(long start, long end, std::string_view utf8);
  void ReplaceSelection(std::string_view utf8);
  void Insert(long position, std::string_view utf8);
  void Delete(long position, long length);
  void Run(TEngineCommand command);
  void BeginUndoAction();
  void EndUndoAction();
  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  void EmptyUndoBuffer();
  bool Modified() const;
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);
  bool OverType() const;
  void SetOverType(bool overType);
  void SetBlockCaret(bool block);
  bool BlockCaret() const;
  void SetLineBreak(TLineBreak lineBreak);
  // The caret may stand beyond a line's end, and a rectangle reach there.
  void SetVirtualSpace(bool on);

  // Change notices: `before` as an edit is about to be made, `done` once an edit asked for is made (see
  // AskDoneNotices); `update` when the selection (`selection` true) or anything else shown changed.
  void OnEdits(QObject* context, std::function<void(const TEngineEdit&)> before, std::function<void()> done);
  void OnUpdate(QObject* context, std::function<void(bool selection)> update);
  void OnStyleNeeded(QObject* context, std::function<void(long position)> styleNeeded);
  void OnMarginClick(QObject* context, std::function<void(int line)> click);
  // A list of choices below the caret for the `typedLength` bytes before it, which each choice starts with
  // (letters' case aside), in the order given; typing narrows it, and it hides when nothing matches. A choice
  // taken puts nothing in the text: `chosen` is told it.
  void ShowChoices(long typedLength, const std::vector<std::string>& utf8Choices);
  bool ChoicesShown() const;
  // Works the list shown by Qt key `key`: Up, Down and the page keys move in it, Enter and Tab take the
  // choice, Escape closes it. False for any other key.
  bool ChoiceKey(int key);
  void OnChoice(QObject* context, std::function<void(std::string_view utf8)> chosen);
  // Whether the notices of edits being done are sent as well; they cost the engine's screen-reader layer a
  // count from the start of the text on every edit.
  void AskDoneNotices(bool asked);

  // The whole document: replaced without undo history and without notices, or swapped for one built apart.
  void ReplaceAllQuietly(std::string_view utf8);
  // Shows `document` in place of the current one, which is released, with the current one's settings, an
  // empty undo history that records from now on, and both buffers' gaps at the start.
  void ShowDocument(TEngineDocument& document);

  // Markers: 32 of them, each drawn in the gutter's mark band; 25 to 31 are the fold margin's.
  void DefineMarker(int marker, TMarkerShape shape);
  void DefineMarker(int marker, char character);
  void DefineMarker(int marker, const QImage& image);
  void SetMarkerColors(int marker, TColor foreground, TColor background);
  int AddMarker(long line, int marker);
  void DeleteMarker(long line, int marker);
  // Every marker when `marker` is -1.
  void DeleteMarkerEverywhere(int marker);
  void DeleteMarkerHandle(int handle);
  long MarkerLine(int handle) const;
  unsigned MarkersAt(long line) const;
  // The first line from `line` on with a marker of `mask`; -1 when none.
  long NextMarker(long line, unsigned mask) const;

  // Indicators: drawn over ranges of text, each of its own style.
  void DefineIndicator(int indicator, TIndicatorStyle style, TColor color);
  void FillIndicator(int indicator, long start, long length);
  void ClearIndicator(int indicator, long start, long length);
  // The indicators at `position`, one bit each.
  unsigned IndicatorsAt(long position) const;

  // Folding: a level per line, with a flag for a line that heads a fold.
  void SetFoldLevel(long line, int level, bool header);
  int FoldLevel(long line) const;
  bool FoldHeader(long line) const;
  void SetFoldMargin(bool shown);
  void FoldAll(bool fold);
  void FoldLine(long line, bool fold);
  bool LineVisible(long line) const;

  // Styles: the editor colours the text itself.
  void StyleByContainer();
  void SetWordChars(const std::string* wordChars);
  void SetStyle(int style, const QFont& font, TColor foreground, TColor background, TFontStyles fontStyle);
  void SetStyleVisible(int style, bool visible);
  // Styles are known up to here; the engine asks for the rest as it needs them.
  long EndStyled() const;
  void StartStyling(long position);
  void SetStyles(std::string_view styles);
  void Colourise();
  int StyleAt(long position) const;
  TEngineStyle Style(int style) const;
  static constexpr int kDefaultStyle = 32;
  static constexpr int kLineNumberStyle = 33;

  // The view's look.
  void SetUtf8Text();
  // The text area fills the widget: the window around it draws whatever edge there is.
  void SetFrameless();
  QFont Font() const;
  void SetFont(const QFont& font);
  int TabWidth() const;
  void SetTabWidth(int width);
  void SetEdgeLine(int column, TColor color);
  // The gutter's margins: one showing markers other than the fold margin's, one showing line numbers.
  void SetMarginSymbols(int margin);
  void SetMarginNumbers(int margin);
  int MarginWidth(int margin) const;
  void SetMarginWidth(int margin, int width);
  void SetMarginsLook(const QFont& font, TColor foreground, TColor background);
  // The margins' text (line numbers, fold marks) and background, the fold margin's included.
  void SetMarginColors(TColor foreground, TColor background);
  void SetCaretColor(TColor color);
  void SetSelectionColors(TColor foreground, TColor background);
  void SetMarginSensitive(int margin);

  // Which document is shown; it changes when another is swapped in.
  const void* DocumentIdentity() const;

  // The view.
  long FirstVisibleLine() const;
  void SetFirstVisibleLine(long line);
  long LinesOnScreen() const;
  long DocLineOfVisible(long visibleLine) const;
  long VisibleLineOfDoc(long line) const;
  long XOffset() const;
  void SetXOffset(long offset);
  QPoint PointOf(long position) const;
  long PositionAt(QPoint point) const;
  // The position of the character drawn at `point`; -1 where none is.
  long CharacterAt(QPoint point) const;
  long TextWidth(int style, const std::string& text) const;
  long TextHeight(long line) const;
  long MarginsWidth() const;
  long ScrollWidth() const;
  void SetScrollWidth(long width);
  void SetScrollWidthTracking(bool on);
  // No key of the engine's own answers.
  void ClearKeys();
  void StopCaretBlinking();

private:
  // The engine keeps the text and its styles each in a buffer with one gap, where an edit costs nothing; a
  // document built apart has both gaps at the end, so the first key typed at the start would move the whole
  // document twice. One character put at the start and taken away again moves them there.
  void MoveGapsToStart();

  TSynEditView& FView;
};

class ILoader;

// A document being built away from the view as a file is read; released unless it was shown.
class TEngineDocument {
public:
  // Room for `capacity` bytes of text.
  TEngineDocument(const TSynEditEngine& engine, size_t capacity);
  TEngineDocument(const TEngineDocument&) = delete;
  TEngineDocument& operator=(const TEngineDocument&) = delete;
  ~TEngineDocument();

  void Add(std::string_view utf8);

private:
  friend class TSynEditEngine;
  // The document, with one reference that the caller now owns.
  void* Take();

  ILoader* FLoader;
};
