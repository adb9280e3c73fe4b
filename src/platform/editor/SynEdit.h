// The text editor on QScintilla: single-byte text in the ANSI code page shown as its characters, the
// document's line list, change and file-drop events.
#pragma once

#include "platform/core/Graphics.h"
#include "platform/core/Progress.h"
#include "platform/editor/DocumentText.h"
#include "platform/editor/SynEditBookmarks.h"
#include "platform/editor/SynEditKeyCmds.h"
#include "platform/editor/SynEditOptions.h"
#include "platform/editor/SynEditPainter.h"
#include "platform/editor/SynEditTrailingBlanks.h"

#include <QStringList>
#include <Qsci/qsciscintilla.h>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TSynEdit;
class TSynEditScrollRange;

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

  // Replaces the lines and the style with the file's; empties undo and redo, puts the caret at the start and
  // sends no change event. On failure, or when `progress` reports that the user cancelled (the result is then
  // false), the lines stay as they were.
  bool LoadFromFile(const std::string& path, TProgress* progress = nullptr);
  // Writes the lines joined by the style; the lines stay as they are and no change event is sent. False when
  // `progress` reports that the user cancelled: the file is then as it was.
  bool SaveToFile(const std::string& path, TProgress* progress = nullptr) const;

private:
  friend class TSynEdit;

  TSynEdit& FEditor;
  TLineBreak FLineBreak = TLineBreak::CrLf;
};

// For tests only: when set, called as pasted or dropped text is taken in; what it throws is as if taking the
// text in had failed.
extern void (*PastedTextFault)();

class TSynEdit : public QsciScintilla {
  Q_OBJECT

public:
  explicit TSynEdit(QWidget* parent = nullptr);

  TSynEditLines& Lines() { return FLines; }
  TSynEditBookmarks& Bookmarks() { return *FBookmarks; }
  TSynEditKeystrokes& Keystrokes() { return FKeystrokes; }
  const TSynEditLines& Lines() const { return FLines; }

  // Removes all lines, marks and undo history, without a change event.
  void ClearAll();

  // The code-page bytes of the whole text, or of `length` bytes from byte offset `start`; valid until the
  // next change.
  std::string_view TextBytes() const;
  std::string_view TextRange(long start, long length) const;

  // The editing engine holds the text as UTF-8, where a character of the code page takes one to three bytes.
  // These turn one of its positions into the byte offset of the same place in the code-page text, and back.
  long BytePosition(long position) const;
  long EditorPosition(long bytePosition) const;

  // The background of the text area; clWindow follows the desktop theme.
  TColor Color() const { return FColor; }
  void SetColor(TColor color);

  // Colours the text with `highlighter`'s tokens; null shows plain text. The highlighter is not owned.
  void SetHighlighter(TSynCustomHighlighter* highlighter) { FPainter.SetHighlighter(highlighter); }
  TSynCustomHighlighter* Highlighter() const { return FPainter.Highlighter(); }

  // Puts code-page bytes in place of the selection, or at the caret, and leaves the caret after them.
  void ReplaceSelection(std::string_view bytes);
  // Puts code-page bytes in place of the text between two engine positions; returns the engine position
  // after them. The selection is left to the caller.
  long ReplaceRange(long start, long end, std::string_view bytes);

  // Every command given to the editor comes here: its keys, typed text, caret placement by the mouse,
  // bookmark keys and the window's edit commands. OnCommand is told before and after it is carried out.
  void ProcessCommand(const TSynCommand& command);
  // Told the message of an error raised by a key, typed text, the mouse, a drop or a command given to the
  // editor, once the text is as it was before: none of these lets an error through to the event loop.
  void SetErrorHandler(std::function<void(const std::string&)> handler) {
    FErrorHandler = std::move(handler);
  }
  // Types code-page bytes as their keys would, one character after the other.
  void TypeBytes(std::string_view bytes);

  // Edits between these two calls are one undo step and one change event.
  void BeginUndoBlock();
  void EndUndoBlock();

  void undo() override;
  void redo() override;

  // What the window's edit commands ask before offering themselves.
  bool SelAvail() const { return hasSelectedText(); }
  // Not read-only, and the clipboard holds some text.
  bool CanPaste() const;
  bool CanUndo() const { return !isReadOnly() && isUndoAvailable(); }
  void setReadOnly(bool readOnly) override;

  // The gutter: a band for bookmark glyphs, and with line numbers on, a four-digit number field beside it.
  bool ShowLineNumbers() const { return FShowLineNumbers; }
  void SetShowLineNumbers(bool value);
  int GutterWidth() const;
  // Removes the marks on `line` that are not bookmarks; bookmark n is marker n.
  void ClearPlainMarks(int line);

  TSynEditorOptions Options() const { return FOptions; }
  void SetOptions(TSynEditorOptions options);

  // Typing inserts in insert mode, with a line caret, and overwrites otherwise, with a block caret.
  bool InsertMode() const { return SendScintilla(SCI_GETOVERTYPE) == 0; }
  void SetInsertMode(bool value);

  // The view scrolls right over this many columns of the editor's font at least, and further where the caret
  // goes; the caret stands no further than this beyond a line's end.
  static constexpr long kMaxScrollWidth = 1024;

  // How Shift with the movement keys shapes a selection; set by Ctrl+Shift+N, C and L.
  TSynSelectionMode SelectionMode() const { return FSelectionMode; }
  void SetSelectionMode(TSynSelectionMode mode) { FSelectionMode = mode; }

signals:
  // Sent before a command is carried out, with `afterProcessing` false: whoever sets `handled` takes the
  // command over and the editor does not carry it out. Sent again after, with `handled` as it was left. The
  // caret placed by the mouse is only reported after the fact, as GotoPosition and SelectToPosition commands.
  void OnCommand(const TSynCommand& command, bool afterProcessing, bool& handled);
  // After every edit recorded in the undo history, Undo and Redo included; never on load, save or clear.
  // Edits made while one key, mouse or drop event is handled, by one Undo or Redo, or inside one undo block
  // are reported once, when that is over.
  void OnChange();
  // Each edit as it happens, in the document's code-page bytes: `removed` bytes at byte offset `start` were
  // replaced by `inserted`. Sent for typing, commands, Replace All, Undo and Redo alike; never for a load or
  // a clear. Whoever listens must not change the text meanwhile.
  void OnTextEdited(long start, long removed, std::string_view inserted);
  // Local files dropped on the editor, in the order the desktop reported them, as carried text (every byte of
  // each name kept; see FileNameEscape.h).
  void OnDropFiles(int x, int y, const QStringList& files);
  // A click in the gutter beside an existing line.
  void OnGutterClick(int line);
  void ReadOnlyChanged();
  // A load or a clear replaced the text and emptied the undo history; no change event is sent for it.
  void UndoHistoryCleared();

protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  // Pasted and dropped text.
  QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;

private:
  friend class TSynEditLines;

  void ApplyDefaults();
  void HandleModified(int position, int type, int length);
  // Sends OnTextEdited for a deletion the engine is about to make; an insertion is sent once it is made.
  void ReportTextEdited(int position, int type, int length);
  void ReportInsertion();
  // Runs `work`, one entry from the user. An error it raises is caught there, so that it unwinds no frame of
  // the toolkit; the outermost entry then takes back what the failed one did and tells the error handler.
  template <typename TWork> void Guarded(TWork&& work);
  void TakeBackFailure(int undoBlockDepth, long editCount);
  bool ViewportEventInUndoStep(QEvent* event);
  void PressKey(QKeyEvent* event);
  void TakeInputMethodText(QInputMethodEvent* event);
  void Drop(QDropEvent* event);
  // Runs `handle`, as an undo step of its own when `ownStep`, with the trimming of trailing blanks it causes.
  template <typename THandle> auto InUndoStep(bool ownStep, THandle&& handle);
  // Whether the edit a command makes is an undo step of its own. Only typing and deleting single characters
  // may join the step before them, as the engine groups them (eoGroupUndo); not beside a line ending with
  // blanks, whose trimming would then be a step apart from the edit that caused it. Undo, Redo and the
  // commands of attached tools (a macro's playback) make no step of their own.
  bool OwnUndoStep(const TSynCommand& command) const;
  bool MayJoinUndoStep() const;
  // The files a drag carries that the editor reports rather than inserts.
  QStringList AcceptedFiles(const QMimeData* mimeData) const;
  // Text entering the document is put into the code page as it comes in, so that the screen shows what will
  // be saved: each character the code page lacks becomes "?".
  static std::string InCodePage(const QString& text);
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
  // Lets the engine keep a character count per line, the first time a position in non-ASCII text is
  // converted.
  void NeedCharacterIndex() const;
  // The whole text as the engine holds it, in UTF-8; valid until the next change.
  std::string_view EngineText() const;
  // Runs `edit`; a change it makes is reported when the outermost such call returns.
  template <typename TEdit> auto Reporting(TEdit&& edit);
  // The engine has made the edit announced last, if any: the painter is told.
  void FinishEdit();
  void ReportChange();
  // Replaces the text without undo history and without change events.
  void ReplaceTextSilently(std::string_view text);
  // Shows `document` (a document of the editing engine, built away from the view) in place of the current
  // one, which is released, as a freshly loaded text: no undo history, no change event, the caret at the
  // start.
  void ShowLoadedDocument(void* document);
  // The engine keeps the text and its styles each in a buffer with one gap, where an edit costs nothing; a
  // load leaves both gaps at the end, so the first key typed at the caret, at the start, would move the whole
  // document twice. One character put at the start and taken away again moves them there as part of the load.
  // The document must not be read-only yet, and nobody is told of the edit.
  void MoveGapsToStart();

  // Set before any child is made: adding a child sends the editor an event, which reports pending changes.
  int FEditDepth = 0;
  int FUndoBlockDepth = 0;
  bool FChangePending = false;
  // Entries from the user under way, the first error one of them raised, and the edits made so far.
  int FEntryDepth = 0;
  std::exception_ptr FFailure;
  long FEditCount = 0;
  std::function<void(const std::string&)> FErrorHandler;
  bool FReportQueued = false;
  // Where the edit announced last takes place, until it is known to be done; whether the engine was asked for
  // its notice of that.
  std::optional<long> FEditAt;
  // The engine position and length of an insertion not yet reported by OnTextEdited.
  std::optional<std::pair<long, long>> FInsertion;
  bool FDoneNoticeAsked = false;
  TSynEditorOptions FOptions = kDefaultEditorOptions;
  TSynEditTrailingBlanks FTrailingBlanks{*this};
  TSynEditLines FLines{*this};
  TColor FColor = clWindow;
  bool FShowLineNumbers = false;
  TSynEditPainter FPainter{*this};
  TSynEditBookmarks* FBookmarks = new TSynEditBookmarks(*this); // owned as a child
  TSynEditKeystrokes FKeystrokes;
  TSynEditScrollRange* FScrollRange = nullptr; // owned as a child
  // Where the last mouse button press left the anchor and the caret.
  TPlacement FMousePlacement{0, 0};
  // True while the document holds no byte above 0x7F, so that its UTF-8 and its code-page bytes are the same.
  // An insertion can only clear it; loading or clearing sets it anew.
  // Set by the const clipboard and drop reader as well.
  mutable bool FAllAscii = true;
  // The code-page bytes of a text that is not all ASCII, made when asked for and kept until the next change.
  mutable std::string FBytes;
  mutable bool FBytesValid = false;
  mutable bool FCharacterIndex = false;
  TSynSelectionMode FSelectionMode = TSynSelectionMode::Normal;
};
