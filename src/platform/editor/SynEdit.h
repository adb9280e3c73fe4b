// The text editor: a document's text in its encoding (UTF-8, or the Windows-1252 code page, each byte a
// character) shown as its characters, the document's line list, change and file-drop events. Everything it
// offers speaks the document's bytes: offsets count bytes from the start of the text, lines count from 0. The
// editing engine behind it is its own business.
#pragma once

#include "platform/core/Graphics.h"
#include "platform/core/Progress.h"
#include "platform/editor/DocumentText.h"
#include "platform/editor/SynEditBookmarks.h"
#include "platform/editor/SynEditKeyCmds.h"
#include "platform/editor/SynEditOptions.h"
#include "platform/editor/SynEditPainter.h"
#include "platform/editor/SynEditTrailingBlanks.h"
#include "platform/editor/engine/SynEditEngine.h"
#include "platform/editor/engine/SynEditViewHandler.h"

#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <bitset>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TSynEdit;
class TSynEditScrollRange;
class TSynEditView;
class QImage;
class QScrollBar;

// The editor's lines as the document sees them, with the line-break style they are saved with.
class TSynEditLines {
public:
  explicit TSynEditLines(TSynEdit& editor) : FEditor(editor) {}

  // Number of lines; an empty text has none.
  int Count() const;
  std::string Line(int index) const;
  TLineBreak LineBreak() const { return FLineBreak; }
  // The style lines typed from now on are separated by, and the text is saved with.
  void SetLineBreak(TLineBreak lineBreak);
  // The text was loaded from a file whose breaks were of more than one kind, and neither saved nor given a
  // style since.
  bool MixedLineBreaks() const { return FMixedLineBreaks; }
  // What the document's bytes are: the encoding its file was read in, or that it was cleared to.
  TTextEncoding Encoding() const { return FEncoding; }

  // Rewrites every break of the text as the style's, as one undo step reported like any edit (blanks at line
  // ends stay), so that the text is what a save writes. False when every break already was.
  bool RebreakText();

  // Replaces the lines, the style and the encoding with the file's; empties undo and redo, puts the caret at
  // the start and sends no change event. The file is read in `encoding` when given (UTF-8 with or without
  // byte-order mark alike: the file's start decides), in the encoding its bytes show otherwise. A file whose
  // text would be longer than the engine can hold (2 GiB) raises EFOpenError saying so. On failure,
  // or when `progress` reports that the user cancelled (the result is then false), the lines stay as they
  // were.
  bool LoadFromFile(const std::string& path, TProgress* progress = nullptr,
                    std::optional<TTextEncoding> encoding = std::nullopt);
  // Writes the lines joined by the style, in `encoding` when given (what Windows-1252 lacks becomes "?"),
  // in the document's own otherwise. The text's breaks are made the style's first (RebreakText), so that
  // after a save in the document's own encoding the text is the file's bytes. False when `progress` reports
  // that the user cancelled: the file is then as it was.
  bool SaveToFile(const std::string& path, TProgress* progress = nullptr,
                  std::optional<TTextEncoding> encoding = std::nullopt);

private:
  friend class TSynEdit;

  TSynEdit& FEditor;
  TLineBreak FLineBreak = TLineBreak::CrLf;
  bool FMixedLineBreaks = false;
  TTextEncoding FEncoding = TTextEncoding::Utf8;
};

// For tests only: when set, called as pasted or dropped text is taken in; what it throws is as if taking the
// text in had failed.
extern void (*PastedTextFault)();

enum class TSynUndoStep {
  // The edits are an undo step of their own, whatever the transactions around make of theirs.
  Own,
  // The edits join whatever step the engine or an enclosing transaction makes of them.
  Joined,
};

class TSynEdit : public QWidget, private TSynEditViewHandler {
  Q_OBJECT

public:
  explicit TSynEdit(QWidget* parent = nullptr);
  ~TSynEdit() override;

  TSynEditLines& Lines() { return FLines; }
  TSynEditBookmarks& Bookmarks() { return *FBookmarks; }
  TSynEditKeystrokes& Keystrokes() { return FKeystrokes; }
  const TSynEditLines& Lines() const { return FLines; }

  // Removes all lines, marks and undo history, without a change event; the document is now in `encoding`.
  void ClearAll(TTextEncoding encoding);

  // The document's bytes of the whole text, or of `length` bytes from byte offset `start`; valid until the
  // next change.
  std::string_view TextBytes() const;
  std::string_view TextRange(long start, long length) const;
  long TextLength() const;

  // The line holding byte offset `offset`, and where a line's text starts and ends (before its break).
  int LineOf(long offset) const;
  long LineStart(int line) const;
  long LineEnd(int line) const;

  // The caret and the anchor (the other end of the selection) as byte offsets.
  long Caret() const;
  long Anchor() const;
  int CaretLine() const { return LineOf(Caret()); }
  long SelectionStart() const { return std::min(Caret(), Anchor()); }
  long SelectionEnd() const { return std::max(Caret(), Anchor()); }
  std::string SelectedBytes() const;
  // The caret to `offset` with the selection emptied, in view; Up and Down keep to its column from there.
  void SetCaret(long offset);
  // Selects from `anchor` to `caret`; the view stays where it is.
  void SetSelection(long anchor, long caret);
  // The caret to `offset`, the anchor staying where it is, as a drag or a click with Shift selects.
  void ExtendSelectionTo(long offset);
  // Columns the caret stands beyond the end of its line (see eoScrollPastEol).
  long CaretBeyondLineEnd() const;
  // The caret's column from 0: the characters before it on its line, and the columns it stands beyond the
  // end.
  long CaretColumn() const;

  // The background of the text area; clWindow follows the desktop theme.
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  // The caret's, the selection's and the margins' colours as drawn on that background.
  const TEditorChrome& Chrome() const { return FPainter.Chrome(); }
  QFont Font() const;
  int TabWidth() const;

  // Colours the text with `highlighter`'s tokens; null shows plain text. The highlighter is not owned.
  void SetHighlighter(TSynCustomHighlighter* highlighter) { FPainter.SetHighlighter(highlighter); }
  TSynCustomHighlighter* Highlighter() const { return FPainter.Highlighter(); }

  // Puts the document's bytes in place of the selection, or at the caret, and leaves the caret after them.
  void ReplaceSelection(std::string_view bytes);
  // Puts the document's bytes in place of the bytes from `start` up to `end`; returns the offset after them.
  // The selection is left to the caller.
  long ReplaceRange(long start, long end, std::string_view bytes);
  // The same as one undo step of its own, with no blanks trimmed: the text becomes exactly what is asked.
  long ReplaceRangeExactly(long start, long end, std::string_view bytes);

  // Every command given to the editor comes here: its keys, typed text, caret placement by the mouse,
  // bookmark keys and the window's edit commands. OnCommand is told before and after it is carried out.
  void ProcessCommand(const TSynCommand& command);
  // Told the message of an error raised by a key, typed text, the mouse, a drop or a command given to the
  // editor, once the text is as it was before: none of these lets an error through to the event loop.
  void SetErrorHandler(std::function<void(const std::string&)> handler) {
    FErrorHandler = std::move(handler);
  }
  // A list of choices, each the document's bytes, below the caret for the `typedLength` bytes before it:
  // Up, Down, the page keys, Enter, Tab and Escape work it while it is shown, typing narrows it. A choice
  // taken is told to OnChoice; nothing goes in the text for it.
  void ShowChoices(long typedLength, const std::vector<std::string>& choices);
  bool ChoicesShown() const { return FEngine.ChoicesShown(); }
  // Types the document's bytes as their keys would, one character after the other.
  void TypeBytes(std::string_view bytes);

  void Undo() override;
  void Redo() override;

  // What the window's edit commands ask before offering themselves.
  bool SelAvail() const;
  // Not read-only, and the clipboard holds some text.
  bool CanPaste() const;
  bool CanUndo() const;
  bool CanRedo() const;
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);
  // Edited since the last load or clear.
  bool Modified() const;

  // The gutter: a band for bookmark glyphs, and with line numbers on, a four-digit number field beside it.
  bool ShowLineNumbers() const { return FShowLineNumbers; }
  void SetShowLineNumbers(bool value);
  int GutterWidth() const;
  // Removes the marks on `line` that are not bookmarks; bookmark n is marker n.
  void ClearPlainMarks(int line);

  // Marks in the gutter's band, 32 kinds: 0 to 9 are the bookmarks, 24 is the editor's own, 25 to 31 are
  // the fold margin's; each kind is defined once and then added to lines, whom it follows through edits.
  void DefineMarker(int marker, TMarkerShape shape, TColor foreground = clNone, TColor background = clNone);
  void DefineMarker(int marker, const QImage& image);
  void AddMarker(int line, int marker);
  // Removes marker `marker` from `line`, or from every line when `line` is -1.
  void RemoveMarker(int line, int marker);
  // The markers on `line`, bit n for marker n.
  unsigned MarkersAt(int line) const;
  // The first line from `line` on holding a marker of `mask`; -1 when there is none.
  int NextMarker(int line, unsigned mask) const;

  // Indicators 0 to 7 mark ranges of bytes, drawn in the style each is defined with; they follow the text.
  static constexpr int kIndicatorCount = 8;
  void DefineIndicator(int indicator, TIndicatorStyle style, TColor color);
  void FillIndicator(int indicator, long start, long length);
  void ClearIndicator(int indicator, long start, long length);
  bool HasIndicator(int indicator, long offset) const;

  // Folding: each line's level (0 for the outermost), a header flag for a line that opens a fold, a fold
  // margin to click them in, and all folds closed or opened at once.
  void SetFoldLevel(int line, int level, bool header);
  int FoldLevel(int line) const;
  bool IsFoldHeader(int line) const;
  void SetFoldMargin(bool shown);
  void FoldAll();
  void UnfoldAll();
  // Closes or opens the fold that header line `line` heads.
  void SetFolded(int line, bool folded);
  bool IsLineVisible(int line) const;

  TSynEditorOptions Options() const { return FOptions; }
  void SetOptions(TSynEditorOptions options);

  // Typing inserts in insert mode, with a line caret, and overwrites otherwise, with a block caret.
  bool InsertMode() const;
  void SetInsertMode(bool value);
  bool BlockCaret() const;

  // The view: the line shown at its top, how many lines it shows, how far its text is scrolled right in
  // pixels, where the character at `offset` is drawn (its left edge, the middle of its line) in the
  // coordinates of Viewport(), the widget that takes the mouse.
  // Brings the caret's line into view, to about the middle of the view when it was out of view, and shows
  // the line from its start unless the caret would then be out of view.
  void BringCaretIntoView();
  int TopLine() const;
  void SetTopLine(int line);
  int LinesShown() const;
  long HorizontalScroll() const;
  void SetHorizontalScroll(long pixels);
  QPoint PointOf(long offset) const;
  // The line drawn at `point` of Viewport(), the gutter's part of it included; the nearest line above or
  // below the text.
  int LineAtPoint(QPoint point) const;
  // The byte offset of the character drawn at `point` of Viewport(); -1 where none is (the gutter, the
  // space beyond a line's end).
  long OffsetAtPoint(QPoint point) const;
  QWidget* Viewport() const;
  // The widget that takes the keyboard focus.
  QWidget* FocusWidget() const;

  // The view scrolls right over this many columns of the editor's font at least, and further where the caret
  // goes; the caret stands no further than this beyond a line's end.
  static constexpr long kMaxScrollWidth = 1024;

  // How Shift with the movement keys shapes a selection; set by Ctrl+Shift+N, C and L.
  TSynSelectionMode SelectionMode() const { return FSelectionMode; }
  void SetSelectionMode(TSynSelectionMode mode) { FSelectionMode = mode; }

  // Puts the caret and the anchor `columns` beyond the end of their line, as far as eoScrollPastEol lets
  // them.
  void PlaceBeyondLineEnd(long columns);

  // For tests only: the style the character at `offset` is drawn with, and how a style looks (the default
  // style's look for -1); whether a strike-out line is drawn over the character at `offset`; styles asked for
  // what is in view.
  int StyleAtForTest(long offset) const;
  TEngineStyle StyleLookForTest(int style) const;
  bool StruckOutForTest(long offset) const;
  void ColouriseForTest();
  // For tests only: the width of the scroll range, and of one column, in pixels; the horizontal scroll bar;
  // whether the selection is a rectangle, and its corners; a caret that does not blink.
  long ScrollWidthForTest() const;
  long ColumnWidthForTest() const;
  QScrollBar* HorizontalScrollBarForTest() const;
  QScrollBar* VerticalScrollBarForTest() const;
  bool RectangularForTest() const;
  long RectangularCaretForTest() const;
  long RectangularAnchorForTest() const;
  void StopCaretBlinkingForTest();
  // For tests only: the byte offset where the engine's word ends from `offset`.
  long WordEndForTest(long offset) const;
  // For tests only: edits made behind the editor's back, as the engine's own commands make them, and an undo
  // history emptied.
  void InsertDirectlyForTest(long offset, std::string_view bytes);
  void DeleteDirectlyForTest(long offset, long length);
  void EmptyUndoForTest();
  // For tests only: the text as the screen shows it, the selection's text (a rectangle's rows each with a
  // line break), and the width of `digits` in the line numbers' font.
  QString ShownTextForTest() const;
  std::string SelectedTextForTest() const;
  long LineNumberWidthForTest(const std::string& digits) const;

signals:
  // Sent before a command is carried out, with `afterProcessing` false: whoever sets `handled` takes the
  // command over and the editor does not carry it out. Sent again after, with `handled` as it was left. The
  // caret placed by the mouse is only reported after the fact, as GotoPosition and SelectToPosition commands.
  void OnCommand(const TSynCommand& command, bool afterProcessing, bool& handled);
  // After every edit recorded in the undo history, Undo and Redo included; never on load, save or clear.
  // Edits made while one key, mouse or drop event is handled, by one Undo or Redo, or inside one undo block
  // are reported once, when that is over.
  void OnChange();
  // Each edit as it happens, in the document's bytes: `removed` bytes at byte offset `start` were
  // replaced by `inserted`. Sent for typing, commands, Replace All, Undo and Redo alike; never for a load or
  // a clear. Whoever listens must not change the text meanwhile.
  void OnTextEdited(long start, long removed, std::string_view inserted);
  // Local files dropped on the editor, in the order the desktop reported them, as carried text (every byte of
  // each name kept; see FileNameEscape.h).
  void OnDropFiles(int x, int y, const QStringList& files);
  // A click in the gutter beside an existing line.
  void OnGutterClick(int line);
  void ReadOnlyChanged();
  void SelectionChanged();
  // The choice taken from the list ShowChoices showed.
  void OnChoice(const std::string& choice);
  // The caret moved; it is now on line `line`.
  void CaretMoved(int line);
  // A load or a clear replaced the text and emptied the undo history; no change event is sent for it.
  void UndoHistoryCleared();

protected:
  // Keys and typed text sent to the editor go to its view.
  bool event(QEvent* event) override;

private:
  friend class TSynEditLines;
  friend class TSynEditTransaction;
  friend class TSynEditAccessible;

  // The view's events.
  bool ViewEvent(QEvent* event) override;
  bool ViewportEvent(QEvent* event) override;
  void BeforePaint() override;
  void KeyPress(QKeyEvent* event) override;
  void InputMethod(QInputMethodEvent* event) override;
  bool TakesDrag(const QMimeData* mimeData) const override;
  void Drop(QDropEvent* event) override;
  // Pasted and dropped text.
  QByteArray FromMimeData(const QMimeData* source, bool& rectangular) const override;

  void ApplyDefaults();
  // The engine is about to make an edit, or has made the one it was asked to tell.
  void BeforeEdit(const TEngineEdit& edit);
  // Sends OnTextEdited for a deletion the engine is about to make; an insertion is sent once it is made.
  void ReportTextEdited(const TEngineEdit& edit);
  void ReportInsertion();
  // Runs `work`, one entry from the user. An error it raises is caught there, so that it unwinds no frame of
  // the toolkit; the outermost entry then takes back what the failed one did and tells the error handler.
  template <typename TWork> void Guarded(TWork&& work);
  void TakeBackFailure(long editCount);
  // Undoes the last step, which holds the last `count` edits, and makes again what else it held.
  void TakeBackEdits(size_t count);
  // An edit an undo made, in the engine's positions; the text it deleted.
  struct TUndoneEdit {
    bool Insertion;
    long Position;
    long Length;
    std::string Deleted;
  };
  bool ViewportEventInUndoStep(QEvent* event);
  bool ViewportEventPlaced(QEvent* event);
  static TSynUndoStep StepOfEvent(const QEvent* event);
  void PressKey(QKeyEvent* event);
  void TakeInputMethodText(QInputMethodEvent* event);
  void DropFiles(QDropEvent* event);
  // Whether the edit a command makes is an undo step of its own. Only typing and deleting single characters
  // may join the step before them, as the engine groups them (eoGroupUndo); not beside a line ending with
  // blanks, whose trimming would then be a step apart from the edit that caused it. Undo, Redo and the
  // commands of attached tools (a macro's playback) make no step of their own.
  bool OwnUndoStep(const TSynCommand& command) const;
  bool MayJoinUndoStep() const;
  // The files a drag carries that the editor reports rather than inserts.
  QStringList AcceptedFiles(const QMimeData* mimeData) const;
  // Text entering the document is put into its encoding as it comes in, so that the screen shows what will be
  // saved: in Windows-1252 each character the code page lacks becomes "?".
  std::string DocumentBytes(const QString& text) const;
  // Typed text goes through the command hook as a Char or String command; false when it is no text to type.
  bool TypeText(const QString& text);
  // The anchor and the caret as engine positions.
  struct TPlacement {
    long Anchor;
    long Caret;
    bool operator==(const TPlacement&) const = default;
  };
  TPlacement Placement() const;
  void ReportMousePlacement(TPlacement before);
  // The editing engine holds the text as UTF-8: a UTF-8 document's bytes as they are, a Windows-1252
  // document's as the UTF-8 of their characters, where one takes one to three bytes. Whether its bytes are
  // the document's.
  bool EngineHoldsDocumentBytes() const { return FAllAscii || IsUtf8(FLines.FEncoding); }
  // These turn one of the engine's positions into the byte offset of the same place in the document, and
  // back; a byte offset past the end is the end.
  long BytePosition(long position) const;
  long EditorPosition(long bytePosition) const;
  // Lets the engine keep `index` per line, the first time it is needed: a character count the first time a
  // position in non-ASCII text is converted, a UTF-16 count the first time a screen reader asks.
  void NeedCharacterIndex(TSynEditEngine::TCharacterIndex index) const;
  // Offsets as screen readers count them, in UTF-16 code units of the text as shown, and back; in a
  // Windows-1252 document they are its bytes.
  long ScreenReaderOffset(long bytePosition) const;
  long BytePositionOfScreenReaderOffset(long offset) const;
  // The whole text as the engine holds it, in UTF-8; valid until the next change.
  std::string_view EngineText() const;
  // The document's bytes as the engine holds them.
  std::string EngineBytes(std::string_view bytes) const;
  // ReplaceRangeExactly between engine positions, with the engine's UTF-8.
  long ReplaceExactly(long from, long to, std::string_view utf8);
  // The engine has made the edit announced last, if any: the painter is told.
  void FinishEdit();
  void ReportChange();
  // The edits made are reported once control is back in the event loop.
  void QueueReport();
  // A load or a clear put a new text in place: the caret at the start, no marks, no undo history.
  void TextReplaced();

  // Transactions under way, and whether an edit made in them is still to be reported.
  int FTransactionDepth = 0;
  bool FChangePending = false;
  // Entries from the user under way, the first error one of them raised, and the edits made so far.
  int FEntryDepth = 0;
  std::exception_ptr FFailure;
  long FEditCount = 0;
  std::function<void(const std::string&)> FErrorHandler;
  // While a failure is taken back: the edits its undo makes.
  std::vector<TUndoneEdit>* FUndone = nullptr;
  bool FReportQueued = false;
  // Where the edit announced last takes place, until it is known to be done; whether the engine was asked for
  // its notice of that.
  std::optional<long> FEditAt;
  // The engine position and length of an insertion not yet reported by OnTextEdited.
  std::optional<std::pair<long, long>> FInsertion;
  // The text was all ASCII before an insertion whose text the engine did not tell.
  bool FAsciiUnlessInserted = false;
  bool FDoneNoticeAsked = false;
  TSynEditorOptions FOptions = kDefaultEditorOptions;
  TSynEditView* FView; // owned as a child
  TSynEditEngine FEngine;
  TSynEditTrailingBlanks FTrailingBlanks{*this, FEngine};
  TSynEditLines FLines{*this};
  TColor FColor = clWindow;
  bool FShowLineNumbers = false;
  TSynEditPainter FPainter{*this, FEngine};
  TSynEditBookmarks* FBookmarks; // owned as a child
  TSynEditKeystrokes FKeystrokes;
  TSynEditScrollRange* FScrollRange = nullptr; // owned as a child
  // Where the last mouse button press left the anchor and the caret.
  TPlacement FMousePlacement{0, 0};
  // True while the document holds no byte above 0x7F, so that its UTF-8 and its code-page bytes are the same.
  // Kept from the engine's notices of insertions, whatever made them; loading or clearing sets it anew.
  bool FAllAscii = true;
  // The code-page bytes of a Windows-1252 text that is not all ASCII, made when asked for and kept until the
  // next change.
  mutable std::string FBytes;
  mutable bool FBytesValid = false;
  // The character indexes the engine keeps, bit n for TCharacterIndex n.
  mutable std::bitset<2> FCharacterIndexes;
  TSynSelectionMode FSelectionMode = TSynSelectionMode::Normal;
  bool FForwardingKey = false;
};

// "These edits are one undo step and one change event": edits made while the outermost transaction lives are
// reported by one OnChange when it is committed, and with TSynUndoStep::Own they are undone by one Undo. The
// blanks they leave at the end of the lines they change are trimmed on commit, in the same step. One that is
// left without a commit (an error unwinds it) closes its step all the same, so that an entry from the user
// that failed can take the step back, and its edits are reported from the event loop: its destructor runs
// nothing that could raise an error.
class TSynEditTransaction {
public:
  explicit TSynEditTransaction(TSynEdit& editor, TSynUndoStep step = TSynUndoStep::Own);
  TSynEditTransaction(const TSynEditTransaction&) = delete;
  TSynEditTransaction& operator=(const TSynEditTransaction&) = delete;
  ~TSynEditTransaction();

  // The edits are complete: trims, closes the step and, for the outermost, reports the change.
  void Commit();

private:
  void CloseStep();
  void Leave();

  TSynEdit& FEditor;
  bool FStepOpen;
  bool FInside = true;
  // A dropped file may be loaded in the middle of a transaction, into another document whose undo history
  // has no step open.
  const void* FDocument;
};
