#include "platform/editor/SynEdit.h"

#include "platform/core/AnsiCodePage.h"
#include "platform/core/Exception.h"
#include "platform/core/FileNameEscape.h"
#include "platform/core/FileStream.h"
#include "platform/editor/QtGraphics.h"
#include "platform/editor/SynEditScrollHint.h"
#include "platform/editor/SynEditScrollRange.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

// The editing engine's interface for building a document away from the view (SCI_CREATELOADER), declared
// under the engine's own name and layout; QScintilla does not install its declaration. It is implemented
// inside the engine only, so it must not be local to this file: the compiler would then take every call for a
// call of a pure method. The same name keeps the sanitizer's check of the object's dynamic type satisfied.
class ILoader {
public:
  virtual int Release() = 0;
  virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
  virtual void* ConvertToDocument() = 0;

protected:
  ~ILoader() = default;
};

void (*PastedTextFault)() = nullptr;

namespace {

constexpr int kTabWidth = 8;
constexpr int kRightEdge = 80;
// The gutter, left to right: the mark band, then the line numbers while they are shown.
constexpr int kMarkMargin = 0;
constexpr int kLineNumberMargin = 1;
constexpr int kGutterWidth = 30;
constexpr int kGutterLeftOffset = 16;
constexpr int kGutterRightOffset = 2;
constexpr int kGutterDigitCount = 4;

constexpr unsigned long kBeforeEditNotices =
    QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;

// Local files carried by a drag from the desktop; empty when anything else is dragged.
QStringList DroppedFiles(const QMimeData* mimeData) {
  QStringList files;
  if (mimeData == nullptr || !mimeData->hasUrls())
    return files;
  for (const QUrl& url : mimeData->urls()) {
    if (!url.isLocalFile())
      return {};
    // The path's bytes, which need not be valid UTF-8, carried as text byte for byte.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    files << QString::fromStdU16String(EscapeFileName(std::string_view(path.constData(), path.size())));
  }
  return files;
}

// The editing engine's own accessibility layer counts the characters from the start of the text to the caret
// on every update of the view: the price of letting a screen reader read the text, and with a big file it
// makes every caret step slow. While no screen reader is listening, the editor is described as a plain
// editable widget instead; once one is, the engine's full description is used.
QAccessibleInterface* PlainAccessibleEditor(const QString& className, QObject* object) {
  if (className != QLatin1String(TSynEdit::staticMetaObject.className()) || QAccessible::isActive())
    return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
}

// Files are read and given to the editing engine in pieces of this size: small enough that no copy of a big
// file is held beside the engine's own, big enough that the engine's cost per call does not show.
constexpr size_t kLoadPiece = size_t(1) << 20;

// Room left in the engine's text and style buffers when a file is loaded, so that typing does not make the
// engine grow both buffers, copying the whole document twice, on the first key.
size_t GrowthRoom(std::uint64_t fileSize) {
  constexpr std::uint64_t least = 64 << 10;
  constexpr std::uint64_t most = 4 << 20;
  return static_cast<size_t>(std::clamp<std::uint64_t>(fileSize / 32, least, most));
}

// A document being built; released unless it was handed to the view.
class TDocumentLoader {
public:
  TDocumentLoader(TSynEdit& editor, size_t capacity)
      : FLoader(reinterpret_cast<ILoader*>(
            editor.SendScintilla(QsciScintillaBase::SCI_CREATELOADER, static_cast<unsigned long>(capacity),
                                 static_cast<long>(QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT)))) {
    if (FLoader == nullptr)
      throw std::bad_alloc();
  }
  TDocumentLoader(const TDocumentLoader&) = delete;
  TDocumentLoader& operator=(const TDocumentLoader&) = delete;
  ~TDocumentLoader() {
    if (FLoader != nullptr)
      FLoader->Release();
  }

  void Add(std::string_view text) {
    if (!text.empty() && FLoader->AddData(text.data(), static_cast<std::ptrdiff_t>(text.size())) != 0)
      throw std::bad_alloc();
  }
  // The document, with one reference that the caller now owns.
  void* Document() { return std::exchange(FLoader, nullptr)->ConvertToDocument(); }

private:
  ILoader* FLoader;
};

enum class TDecodeEnd { Finished, FeedAgain, Stopped };

// One pass over a file from its start: each piece read goes through `decoder` to `sink`, `begin` is given the
// file's size and the first piece before that piece goes, the progress is told after each. The pass stops
// after a piece when `stop` was set (by the sink) or the user cancelled, and ends early when the decoder
// needs the file fed again.
TDecodeEnd DecodeFile(const std::string& path, TDocumentDecoder& decoder, TProgress* progress,
                      const std::function<void(std::uint64_t fileSize, std::string_view piece)>& begin,
                      const TDocumentDecoder::TSink& sink, const bool& stop) {
  decoder.Restart();
  bool feedAgain = false;
  bool first = true;
  std::uint64_t done = 0;
  const bool read = ReadFilePieces(path, kLoadPiece, [&](std::string_view piece, std::uint64_t size) {
    if (std::exchange(first, false))
      begin(size, piece);
    if (!decoder.Feed(piece, sink)) {
      feedAgain = true;
      return false;
    }
    done += piece.size();
    return !stop && GoOn(progress, done, size);
  });
  if (feedAgain)
    return TDecodeEnd::FeedAgain;
  if (!read)
    return TDecodeEnd::Stopped;
  decoder.Finish(sink);
  return TDecodeEnd::Finished;
}

// The length of a file's text in the engine: its bytes with their breaks decoded, in UTF-8. `decoder` learns
// the file's breaks on the way. None when the user cancelled.
std::optional<size_t> DecodedLength(const std::string& path, TDocumentDecoder& decoder, TProgress* progress) {
  for (;;) {
    size_t length = 0;
    const auto count = [&](std::string_view text) {
      length += IsAsciiText(text) ? text.size() : Utf8LengthOfAnsi(text);
    };
    const bool never = false;
    const TDecodeEnd end = DecodeFile(
        path, decoder, progress, [](std::uint64_t, std::string_view) {}, count, never);
    if (end == TDecodeEnd::Finished)
      return length;
    if (end == TDecodeEnd::Stopped)
      return std::nullopt;
  }
}

// UTF-8 text as code-page bytes, converted a piece at a time as the file is written: no copy of the whole
// text in the code page is made beside the engine's.
class TCodePageBytes : public TByteSource {
public:
  explicit TCodePageBytes(std::string_view utf8) : FUtf8(utf8) {}

  std::string_view Next() override {
    constexpr size_t kPiece = size_t(4) << 20;
    const size_t end = PieceEnd(std::min(FUtf8.size(), FDone + kPiece));
    Utf8ToAnsi(FUtf8.substr(FDone, end - FDone), FBytes);
    FDone = end;
    return FBytes;
  }
  std::uint64_t Done() const override { return FDone; }
  std::uint64_t Total() const override { return FUtf8.size(); }

private:
  // A piece ends before a byte that is no continuation byte, so that no character is cut in two; four
  // continuation bytes in a row belong to no character together, and any place among them will do.
  size_t PieceEnd(size_t end) const {
    const auto continuation = [&](size_t pos) {
      return (static_cast<unsigned char>(FUtf8[pos]) & 0xC0) == 0x80;
    };
    if (end == FUtf8.size() || !continuation(end))
      return end;
    for (size_t pos = end - 1; pos > FDone && pos + 3 >= end; --pos) {
      if (!continuation(pos))
        return pos;
    }
    return end;
  }

  std::string_view FUtf8;
  size_t FDone = 0;
  std::string FBytes;
};

int ScintillaEolMode(TLineBreak lineBreak) {
  switch (lineBreak) {
  case TLineBreak::Lf:
    return QsciScintillaBase::SC_EOL_LF;
  case TLineBreak::Cr:
    return QsciScintillaBase::SC_EOL_CR;
  case TLineBreak::CrLf:
    break;
  }
  return QsciScintillaBase::SC_EOL_CRLF;
}

} // namespace

int TSynEditLines::Count() const {
  if (FEditor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) == 0)
    return 0;
  return static_cast<int>(FEditor.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
}

std::string TSynEditLines::Line(int index) const {
  const long start = FEditor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, index);
  const long end = FEditor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, index);
  if (start < 0 || end < start)
    return {};
  const auto* utf8 = reinterpret_cast<const char*>(FEditor.SendScintilla(
      QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
  if (utf8 == nullptr)
    return {};
  const std::string_view text(utf8, static_cast<size_t>(end - start));
  return FEditor.FAllAscii ? std::string(text) : Utf8ToAnsi(text);
}

bool TSynEditLines::LoadFromFile(const std::string& path, TProgress* progress) {
  // The new text is built in a document of its own while the current one stays shown, so that a failed or
  // cancelled load leaves it as it was.
  TDocumentDecoder decoder;
  // The text's length in the engine, once a load found the file's own size too small for it.
  std::optional<size_t> textLength;
  for (;;) {
    std::optional<TDocumentLoader> loader;
    size_t room = 0;
    bool full = false;
    // An ASCII file, the common case, goes in as it is; only pieces with 8-bit bytes are converted.
    bool allAscii = true;
    std::string utf8;
    // 8-bit text grows in UTF-8, and so does a file whose breaks are rewritten. Growing the engine's buffers
    // piece by piece would copy them again and again: when the text does not fit in the file's own size, or
    // the file starts with 8-bit text, the text's length is counted first.
    const auto add = [&](std::string_view text) {
      if (full)
        return;
      if (!IsAsciiText(text)) {
        allAscii = false;
        AnsiToUtf8(text, utf8);
        text = utf8;
      }
      full = text.size() > room && !textLength;
      if (full)
        return;
      room -= std::min(room, text.size());
      loader->Add(text);
    };
    const auto begin = [&](std::uint64_t fileSize, std::string_view firstPiece) {
      full = !textLength && !IsAsciiText(firstPiece);
      if (full)
        return;
      const size_t length = textLength ? *textLength : static_cast<size_t>(fileSize);
      room = length + GrowthRoom(length);
      loader.emplace(FEditor, room);
    };
    const TDecodeEnd end = DecodeFile(path, decoder, progress, begin, add, full);
    if (end == TDecodeEnd::FeedAgain)
      continue;
    if (full) {
      textLength = DecodedLength(path, decoder, progress);
      if (!textLength)
        return false;
      continue;
    }
    if (end == TDecodeEnd::Stopped)
      return false;
    if (!loader)
      loader.emplace(FEditor, GrowthRoom(0));
    FEditor.ShowLoadedDocument(loader->Document());
    FEditor.FAllAscii = allAscii;
    SetLineBreak(decoder.LineBreak());
    return true;
  }
}

bool TSynEditLines::SaveToFile(const std::string& path, TProgress* progress) const {
  // The breaks are checked and redone on the engine's UTF-8, where CR and LF are the same single bytes.
  std::string_view text = FEditor.EngineText();
  std::string rebroken;
  if (!HasOnlyLineBreak(text, FLineBreak)) {
    rebroken = Rebreak(text, FLineBreak);
    text = rebroken;
  }
  if (FEditor.FAllAscii)
    return SaveFileAtomically(path, text, progress);
  TCodePageBytes bytes(text);
  return SaveFileAtomically(path, bytes, progress);
}

void TSynEditLines::SetLineBreak(TLineBreak lineBreak) {
  FLineBreak = lineBreak;
  FEditor.SendScintilla(QsciScintillaBase::SCI_SETEOLMODE, ScintillaEolMode(lineBreak));
}

TSynEdit::TSynEdit(QWidget* parent) : QsciScintilla(parent) {
  [[maybe_unused]] static const bool accessibilityInstalled =
      (QAccessible::installFactory(PlainAccessibleEditor), true);
  ApplyDefaults();
  new TSynEditScrollHint(*this);
  new TSynEditDragGuard(*this);
  new TSynEditColumnMouse(*this);
  FScrollRange = new TSynEditScrollRange(*this);
  // The caret gone into a part of a long line that is not drawn: that part is drawn now, and the view
  // follows.
  connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
    if ((updated & SC_UPDATE_SELECTION) && FPainter.ShowCaretPart(SendScintilla(SCI_GETCURRENTPOS)))
      SendScintilla(SCI_SCROLLCARET);
  });
  // Only the notices sent before an edit: the engine's own screen-reader layer, told of every finished
  // insertion or deletion, counts the characters from the start of the text up to it, whether anyone listens
  // or not, and so made a key near the end of a big file cost as much as reading the whole file. The notice
  // that an edit is done is asked for only where it is needed (HandleModified); otherwise the edit is taken
  // as done at the next notice or when control comes back to us (FinishEdit).
  SendScintilla(SCI_SETMODEVENTMASK, kBeforeEditNotices);
  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
            HandleModified(position, type, length);
          });
  connect(this, &QsciScintillaBase::SCN_STYLENEEDED, this,
          [this](int position) { FPainter.StyleNeeded(position); });
}

void TSynEdit::ApplyDefaults() {
  // The engine holds UTF-8 so that each byte shows as its character of the code page; the conversion is ours.
  setUtf8(true);
  // 10 points is 13 pixels on a 96 dpi screen.
  QFont font("Courier New", 10);
  font.setStyleHint(QFont::Monospace);
  setFont(font);
  setTabWidth(kTabWidth);
  setEdgeMode(EdgeLine);
  setEdgeColumn(kRightEdge);
  setEdgeColor(ToQColor(clSilver));
  // The gutter: a plain band for bookmarks, line numbers off.
  setMarginType(kMarkMargin, SymbolMargin);
  setMarginMarkerMask(kMarkMargin, ~SC_MASK_FOLDERS);
  setMarginType(kLineNumberMargin, NumberMargin);
  setMarginMarkerMask(kLineNumberMargin, 0);
  setMarginWidth(kMarkMargin, kGutterWidth);
  setMarginWidth(kLineNumberMargin, 0);
  setMarginsBackgroundColor(ToQColor(clBtnFace));
  setMarginsForegroundColor(ToQColor(clWindowText));
  // 11 pixels high on a 96 dpi screen, monospaced so that every number takes the same room.
  QFont gutterFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  gutterFont.setPointSizeF(8.25);
  setMarginsFont(gutterFont);
  for (const int margin : {kMarkMargin, kLineNumberMargin})
    setMarginSensitivity(margin, true);
  connect(this, &QsciScintilla::marginClicked, this, [this](int, int line, Qt::KeyboardModifiers) {
    if (line >= 0 && line < static_cast<int>(SendScintilla(SCI_GETLINECOUNT)))
      emit OnGutterClick(line);
  });
  // The keys are ours (keyPressEvent): none of the engine's own bindings may answer a key the table lacks.
  SendScintilla(SCI_CLEARALLCMDKEYS);
  FLines.SetLineBreak(TLineBreak::CrLf);
  FPainter.ApplyStyles();
  SetInsertMode(true);
  ApplyEngineOptions(*this, FOptions);
}

void TSynEdit::SetOptions(TSynEditorOptions options) {
  FOptions = options;
  ApplyEngineOptions(*this, options);
}

void TSynEdit::SetInsertMode(bool value) {
  SendScintilla(SCI_SETOVERTYPE, static_cast<unsigned long>(!value));
  SendScintilla(SCI_SETCARETSTYLE, value ? CARETSTYLE_LINE : CARETSTYLE_BLOCK);
}

void TSynEdit::ClearAll() {
  ReplaceTextSilently({});
  FAllAscii = true;
  markerDeleteAll();
}

std::string_view TSynEdit::EngineText() const {
  const long length = SendScintilla(SCI_GETLENGTH);
  // A range pointer moves the buffer's gap out of the range at most; asking for a NUL-terminated copy of the
  // whole text would make the buffer grow and copy everything.
  const auto* utf8 = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, 0UL, length));
  return {utf8, utf8 == nullptr ? 0 : static_cast<size_t>(length)};
}

std::string_view TSynEdit::TextBytes() const {
  const std::string_view text = EngineText();
  if (FAllAscii)
    return text;
  if (!FBytesValid) {
    FBytes = Utf8ToAnsi(text);
    FBytesValid = true;
  }
  return FBytes;
}

std::string_view TSynEdit::TextRange(long start, long length) const {
  const std::string_view text = TextBytes();
  if (start < 0 || length < 0 || static_cast<size_t>(start) > text.size())
    return {};
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

void TSynEdit::NeedCharacterIndex() const {
  if (FCharacterIndex)
    return;
  SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, static_cast<unsigned long>(SC_LINECHARACTERINDEX_UTF32));
  FCharacterIndex = true;
}

long TSynEdit::BytePosition(long position) const {
  if (FAllAscii)
    return position;
  // Every character of the code page is one byte of the code page and one code point: the character count up
  // to a position is its byte offset.
  NeedCharacterIndex();
  const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
  const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  return SendScintilla(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                       static_cast<long>(SC_LINECHARACTERINDEX_UTF32)) +
         SendScintilla(SCI_COUNTCHARACTERS, static_cast<unsigned long>(lineStart), position);
}

long TSynEdit::EditorPosition(long bytePosition) const {
  if (FAllAscii)
    return bytePosition;
  NeedCharacterIndex();
  const long line = SendScintilla(SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(bytePosition),
                                  static_cast<long>(SC_LINECHARACTERINDEX_UTF32));
  const long lineByte = SendScintilla(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                                      static_cast<long>(SC_LINECHARACTERINDEX_UTF32));
  const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  return SendScintilla(SCI_POSITIONRELATIVE, static_cast<unsigned long>(lineStart), bytePosition - lineByte);
}

template <typename TWork> void TSynEdit::Guarded(TWork&& work) {
  const bool outermost = FEntryDepth == 0;
  const int undoBlockDepth = FUndoBlockDepth;
  const long editCount = FEditCount;
  ++FEntryDepth;
  try {
    std::forward<TWork>(work)();
  } catch (...) {
    if (!FFailure)
      FFailure = std::current_exception();
  }
  --FEntryDepth;
  if (outermost && FFailure)
    TakeBackFailure(undoBlockDepth, editCount);
}

// The undo steps a failed entry left open are closed, and the one holding its partial edit is undone.
void TSynEdit::TakeBackFailure(int undoBlockDepth, long editCount) {
  const std::exception_ptr failure = std::exchange(FFailure, nullptr);
  while (FUndoBlockDepth > undoBlockDepth)
    EndUndoBlock();
  if (FEditCount != editCount && isUndoAvailable())
    undo();
  const std::string message = ErrorMessage(failure);
  if (FErrorHandler)
    FErrorHandler(message);
  else
    qWarning("%s", message.c_str());
}

template <typename TEdit> auto TSynEdit::Reporting(TEdit&& edit) {
  ++FEditDepth;
  struct TDepthGuard {
    TSynEdit& Editor;
    ~TDepthGuard() {
      if (Editor.FEditDepth == 1)
        Editor.FTrailingBlanks.Trim();
      if (--Editor.FEditDepth == 0)
        Editor.ReportChange();
    }
  } guard{*this};
  return std::forward<TEdit>(edit)();
}

template <typename THandle> auto TSynEdit::InUndoStep(bool ownStep, THandle&& handle) {
  return Reporting([&] {
    if (!ownStep)
      return std::forward<THandle>(handle)();
    // A dropped file may be loaded in its place, into another document whose undo history has no step open.
    struct TStepGuard {
      TSynEdit& Editor;
      const long Document = Editor.SendScintilla(SCI_GETDOCPOINTER);
      ~TStepGuard() {
        if (Editor.SendScintilla(SCI_GETDOCPOINTER) != Document)
          return;
        Editor.FTrailingBlanks.Trim();
        Editor.endUndoAction();
      }
    };
    beginUndoAction();
    const TStepGuard step{*this};
    return std::forward<THandle>(handle)();
  });
}

void TSynEdit::FinishEdit() {
  ReportInsertion();
  if (!FEditAt)
    return;
  if (std::exchange(FDoneNoticeAsked, false))
    SendScintilla(SCI_SETMODEVENTMASK, kBeforeEditNotices);
  FPainter.TextEdited(*std::exchange(FEditAt, std::nullopt));
}

void TSynEdit::ReportChange() {
  FinishEdit();
  if (!FChangePending)
    return;
  FChangePending = false;
  emit OnChange();
}

// A block opened while a key or mouse event is handled is still an undo step of its own: the undo depth is
// counted apart from the depth of events, which only delays the change event.
void TSynEdit::BeginUndoBlock() {
  if (FUndoBlockDepth++ == 0)
    beginUndoAction();
  ++FEditDepth;
}

void TSynEdit::EndUndoBlock() {
  if (FUndoBlockDepth == 0)
    return;
  if (FUndoBlockDepth == 1)
    FTrailingBlanks.Trim();
  if (--FUndoBlockDepth == 0)
    endUndoAction();
  if (--FEditDepth == 0)
    ReportChange();
}

void TSynEdit::undo() {
  Reporting([this] { QsciScintilla::undo(); });
}

void TSynEdit::redo() {
  Reporting([this] { QsciScintilla::redo(); });
}

bool TSynEdit::event(QEvent* event) {
  bool handled = true;
  Guarded([&] {
    handled = InUndoStep(event->type() == QEvent::Drop, [&] { return QsciScintilla::event(event); });
  });
  return handled;
}

bool TSynEdit::viewportEvent(QEvent* event) {
  bool handled = true;
  Guarded([&] { handled = ViewportEventInUndoStep(event); });
  return handled;
}

bool TSynEdit::ViewportEventInUndoStep(QEvent* event) {
  return InUndoStep(event->type() == QEvent::Drop, [&] {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
      return QsciScintilla::viewportEvent(event);
    // A drag moves the caret before the button is released: the release is compared with what the press made.
    if (type != QEvent::MouseButtonRelease)
      FMousePlacement = Placement();
    const bool result = QsciScintilla::viewportEvent(event);
    ReportMousePlacement(FMousePlacement);
    FMousePlacement = Placement();
    return result;
  });
}

TSynEdit::TPlacement TSynEdit::Placement() const {
  return {SendScintilla(SCI_GETANCHOR), SendScintilla(SCI_GETCURRENTPOS)};
}

// A click puts the caret somewhere, a drag or a click with Shift selects up to it, a double click selects a
// word: each told as the positions that make the same selection again.
void TSynEdit::ReportMousePlacement(TPlacement before) {
  const TPlacement now = Placement();
  if (now == before)
    return;
  bool handled = false;
  if (now.Anchor == now.Caret || now.Anchor != before.Anchor)
    emit OnCommand({TSynEditorCommand::GotoPosition, {}, BytePosition(now.Anchor)}, true, handled);
  if (now.Anchor != now.Caret)
    emit OnCommand({TSynEditorCommand::SelectToPosition, {}, BytePosition(now.Caret)}, true, handled);
}

void TSynEdit::ProcessCommand(const TSynCommand& command) {
  Guarded([&] {
    InUndoStep(OwnUndoStep(command), [&] {
      bool handled = false;
      emit OnCommand(command, false, handled);
      if (!handled)
        ExecuteCommand(*this, command);
      emit OnCommand(command, true, handled);
    });
  });
}

bool TSynEdit::OwnUndoStep(const TSynCommand& command) const {
  switch (command.Command) {
  case TSynEditorCommand::Char:
  case TSynEditorCommand::String:
  case TSynEditorCommand::DeleteChar:
  case TSynEditorCommand::DeleteLastChar:
    return !MayJoinUndoStep();
  case TSynEditorCommand::Undo:
  case TSynEditorCommand::Redo:
    return false;
  default:
    return command.Command < TSynEditorCommand::UserFirst;
  }
}

bool TSynEdit::MayJoinUndoStep() const {
  // Typing over a selection replaces it, which the engine makes a step of its own anyway.
  if (!FOptions.Contains(eoGroupUndo) || hasSelectedText())
    return false;
  if (!FOptions.Contains(eoTrimTrailingSpaces))
    return true;
  // Backspace and Delete may join the caret's line to the one above or below.
  const long caret = SendScintilla(SCI_GETCURRENTPOS);
  const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
  return !FTrailingBlanks.AnyBetween(std::max(line - 1, 0L),
                                     std::min(line + 1, SendScintilla(SCI_GETLINECOUNT) - 1));
}

void TSynEdit::SetColor(TColor color) {
  FColor = color;
  FPainter.ApplyStyles();
}

bool TSynEdit::CanPaste() const {
  if (isReadOnly())
    return false;
  const QMimeData* clipboard = QApplication::clipboard()->mimeData();
  return clipboard != nullptr && clipboard->hasText() && !clipboard->text().isEmpty();
}

void TSynEdit::setReadOnly(bool readOnly) {
  const bool changed = readOnly != isReadOnly();
  QsciScintilla::setReadOnly(readOnly);
  if (changed)
    emit ReadOnlyChanged();
}

void TSynEdit::SetShowLineNumbers(bool value) {
  FShowLineNumbers = value;
  if (value) {
    // Four digits of the gutter font, measured together: its characters need not be whole pixels wide.
    const std::string digits(kGutterDigitCount, '0');
    const int digitsWidth = static_cast<int>(SendScintilla(SCI_TEXTWIDTH, STYLE_LINENUMBER, digits.c_str()));
    setMarginWidth(kMarkMargin, kGutterLeftOffset);
    setMarginWidth(kLineNumberMargin, kGutterRightOffset + kGutterRightOffset + digitsWidth);
  } else {
    setMarginWidth(kMarkMargin, kGutterWidth);
    setMarginWidth(kLineNumberMargin, 0);
  }
}

int TSynEdit::GutterWidth() const {
  return marginWidth(kMarkMargin) + marginWidth(kLineNumberMargin);
}

void TSynEdit::ClearPlainMarks(int line) {
  constexpr int bookmarks = TSynEditBookmarks::kCount;
  const unsigned plainMarks = markersAtLine(line) & ~((1u << bookmarks) - 1);
  for (int marker = 31; marker >= bookmarks; --marker) {
    if (plainMarks & (1u << marker))
      markerDelete(line, marker);
  }
}

void TSynEdit::HandleModified(int position, int type, int length) {
  FinishEdit();
  if (type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT))
    return;
  ++FEditCount;
  ReportTextEdited(position, type, length);
  FTrailingBlanks.BeforeChange((type & SC_MOD_BEFOREINSERT) != 0, position, length,
                               (type & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO)) != 0);
  FBytesValid = false;
  if (type & SC_MOD_BEFOREINSERT)
    FPainter.TextInserting(position, length);
  else
    FPainter.TextDeleting(position, length);
  FEditAt = position;
  // The painter styles an edited long line before the engine lays it out, which it does before it returns:
  // that needs the notice of the edit being done. Its character count costs little beside that layout.
  if (FPainter.IsLongLineAt(position)) {
    SendScintilla(SCI_SETMODEVENTMASK, kBeforeEditNotices | SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT);
    FDoneNoticeAsked = true;
  }
  FChangePending = true;
  // An edit made from outside any event or block of ours (a command calling the engine directly) is reported
  // as soon as control is back in the event loop.
  if (FEditDepth == 0 && !FReportQueued) {
    FReportQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          FReportQueued = false;
          ReportChange();
        },
        Qt::QueuedConnection);
  }
}

void TSynEdit::ReportTextEdited(int position, int type, int length) {
  // Told before the engine edits: the text to be deleted is still there to be measured, while the text to be
  // inserted is only there to be read once the insertion is done.
  if (type & SC_MOD_BEFOREDELETE) {
    const long start = BytePosition(position);
    return emit OnTextEdited(start, BytePosition(position + length) - start, {});
  }
  FInsertion = {position, length};
}

void TSynEdit::ReportInsertion() {
  if (!FInsertion)
    return;
  const auto [position, length] = *std::exchange(FInsertion, std::nullopt);
  const auto* utf8 = reinterpret_cast<const char*>(
      SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), static_cast<long>(length)));
  const std::string_view inserted(utf8 == nullptr ? "" : utf8,
                                  utf8 == nullptr ? 0 : static_cast<size_t>(length));
  if (IsAsciiText(inserted))
    return emit OnTextEdited(BytePosition(position), 0, inserted);
  const std::string bytes = Utf8ToAnsi(inserted);
  emit OnTextEdited(BytePosition(position), 0, bytes);
}

std::string TSynEdit::InCodePage(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToAnsi(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

bool TSynEdit::TypeText(const QString& text) {
  const std::string bytes = InCodePage(text);
  // What the engine itself would type: text that starts with a printable character.
  if (bytes.empty() || !QChar::isPrint(AnsiToCodePoint(static_cast<unsigned char>(bytes.front()))))
    return false;
  ProcessCommand({bytes.size() == 1 ? TSynEditorCommand::Char : TSynEditorCommand::String, bytes});
  return true;
}

void TSynEdit::TypeBytes(std::string_view bytes) {
  // A blank typed past the trimmed end of a line only moves the caret there, where the next character pads.
  if (bytes.find_first_not_of(' ') == std::string_view::npos &&
      FTrailingBlanks.MoveOverTypedBlanks(static_cast<long>(bytes.size())))
    return;
  if (!IsAsciiText(bytes))
    FAllAscii = false;
  for (const char byte : bytes) {
    const std::string utf8 = AnsiToUtf8(std::string_view(&byte, 1));
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(utf8.data(), utf8.size()));
    QsciScintilla::keyPressEvent(&typed);
  }
}

void TSynEdit::keyPressEvent(QKeyEvent* event) {
  Guarded([&] { PressKey(event); });
}

void TSynEdit::PressKey(QKeyEvent* event) {
  if (const std::optional<TSynEditorCommand> command = FKeystrokes.Find(event->key(), event->modifiers())) {
    ProcessCommand({*command});
    event->accept();
    return;
  }
  // Any other key with Ctrl or with Alt is no editor key and types nothing; Ctrl with Alt together is how
  // some keyboards type a character (AltGr) and goes on.
  const Qt::KeyboardModifiers chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  if (chord == Qt::ControlModifier || chord == Qt::AltModifier || (event->modifiers() & Qt::MetaModifier)) {
    event->ignore();
    return;
  }
  if (TypeText(event->text()))
    event->accept();
  else
    QsciScintilla::keyPressEvent(event);
}

void TSynEdit::inputMethodEvent(QInputMethodEvent* event) {
  Guarded([&] { TakeInputMethodText(event); });
}

void TSynEdit::TakeInputMethodText(QInputMethodEvent* event) {
  if (event->commitString().isEmpty())
    return QsciScintilla::inputMethodEvent(event);
  // The committed text is typed as keys type theirs; the engine only takes the text being composed away
  // before it, and shows what is being composed next after it.
  QInputMethodEvent endComposing;
  QsciScintilla::inputMethodEvent(&endComposing);
  TypeText(event->commitString());
  if (!event->preeditString().isEmpty()) {
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    QsciScintilla::inputMethodEvent(&composing);
  }
  event->accept();
}

QByteArray TSynEdit::fromMimeData(const QMimeData* source, bool& rectangular) const {
  if (PastedTextFault != nullptr)
    PastedTextFault();
  const QByteArray utf8 = QsciScintilla::fromMimeData(source, rectangular);
  const std::string_view view(utf8.constData(), static_cast<size_t>(utf8.size()));
  if (IsAsciiText(view))
    return utf8;
  FAllAscii = false;
  const std::string inPage = AnsiToUtf8(Utf8ToAnsi(view));
  return QByteArray(inPage.data(), static_cast<qsizetype>(inPage.size()));
}

long TSynEdit::ReplaceRange(long start, long end, std::string_view bytes) {
  // ASCII is its own UTF-8: a big replacement is not copied for nothing.
  const bool ascii = IsAsciiText(bytes);
  const std::string converted = ascii ? std::string() : AnsiToUtf8(bytes);
  const std::string_view utf8 = ascii ? bytes : converted;
  if (!ascii)
    FAllAscii = false;
  return Reporting([&] {
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
    // The engine wants a text even when it is empty.
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()),
                  utf8.empty() ? "" : utf8.data());
    return SendScintilla(SCI_GETTARGETEND);
  });
}

void TSynEdit::ReplaceSelection(std::string_view bytes) {
  Reporting([&] {
    const long end =
        ReplaceRange(SendScintilla(SCI_GETSELECTIONSTART), SendScintilla(SCI_GETSELECTIONEND), bytes);
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(end));
    SendScintilla(SCI_SCROLLCARET);
  });
}

void TSynEdit::ReplaceTextSilently(std::string_view text) {
  // A character index kept up to date would make the load count the characters of every line.
  if (FCharacterIndex) {
    SendScintilla(SCI_RELEASELINECHARACTERINDEX, static_cast<unsigned long>(SC_LINECHARACTERINDEX_UTF32));
    FCharacterIndex = false;
  }
  FBytesValid = false;
  // Another text's lines have nothing to do with the bookmarks.
  FBookmarks->ClearAll();
  // No modification notices at all: nobody is told of a load.
  const long eventMask = SendScintilla(SCI_GETMODEVENTMASK);
  SendScintilla(SCI_SETMODEVENTMASK, 0L);
  SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
  SendScintilla(SCI_CLEARALL);
  SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(text.size() + 1));
  SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
  SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETSAVEPOINT);
  SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(eventMask));
  FPainter.TextChanged(0);
  // Caret to the start without scrolling to it: that would lay out the first line before it has its styles.
  SendScintilla(SCI_SETEMPTYSELECTION, 0L);
  SendScintilla(SCI_SETFIRSTVISIBLELINE, 0L);
  SendScintilla(SCI_SETXOFFSET, 0L);
  FScrollRange->Reset();
  emit UndoHistoryCleared();
}

namespace {

// The settings the editing engine keeps with each document rather than with the view.
class TDocumentSettings {
public:
  explicit TDocumentSettings(TSynEdit& editor) : FEditor(editor) {
    for (const auto& [get, set] : kNumbers)
      FNumbers.push_back(FEditor.SendScintilla(get));
    FWordChars = Text(QsciScintillaBase::SCI_GETWORDCHARS);
    FWhitespaceChars = Text(QsciScintillaBase::SCI_GETWHITESPACECHARS);
    FPunctuationChars = Text(QsciScintillaBase::SCI_GETPUNCTUATIONCHARS);
  }

  // Gives the document now shown the settings of the one shown before.
  void Apply() const {
    for (size_t index = 0; index < std::size(kNumbers); ++index)
      FEditor.SendScintilla(kNumbers[index].second, static_cast<unsigned long>(FNumbers[index]));
    // Word characters first: setting them resets the other two classes.
    FEditor.SendScintilla(QsciScintillaBase::SCI_SETWORDCHARS, 0UL, FWordChars.c_str());
    FEditor.SendScintilla(QsciScintillaBase::SCI_SETWHITESPACECHARS, 0UL, FWhitespaceChars.c_str());
    FEditor.SendScintilla(QsciScintillaBase::SCI_SETPUNCTUATIONCHARS, 0UL, FPunctuationChars.c_str());
  }

private:
  static constexpr std::pair<unsigned int, unsigned int> kNumbers[] = {
      {QsciScintillaBase::SCI_GETCODEPAGE, QsciScintillaBase::SCI_SETCODEPAGE},
      {QsciScintillaBase::SCI_GETEOLMODE, QsciScintillaBase::SCI_SETEOLMODE},
      {QsciScintillaBase::SCI_GETTABWIDTH, QsciScintillaBase::SCI_SETTABWIDTH},
      {QsciScintillaBase::SCI_GETINDENT, QsciScintillaBase::SCI_SETINDENT},
      {QsciScintillaBase::SCI_GETUSETABS, QsciScintillaBase::SCI_SETUSETABS},
      {QsciScintillaBase::SCI_GETTABINDENTS, QsciScintillaBase::SCI_SETTABINDENTS},
      {QsciScintillaBase::SCI_GETBACKSPACEUNINDENTS, QsciScintillaBase::SCI_SETBACKSPACEUNINDENTS},
      {QsciScintillaBase::SCI_GETLINEENDTYPESALLOWED, QsciScintillaBase::SCI_SETLINEENDTYPESALLOWED},
      {QsciScintillaBase::SCI_GETREADONLY, QsciScintillaBase::SCI_SETREADONLY},
  };

  std::string Text(unsigned int message) const {
    std::string text(static_cast<size_t>(FEditor.SendScintilla(message, 0UL, static_cast<char*>(nullptr))),
                     '\0');
    FEditor.SendScintilla(message, 0UL, text.data());
    return text;
  }

  TSynEdit& FEditor;
  std::vector<long> FNumbers;
  std::string FWordChars;
  std::string FWhitespaceChars;
  std::string FPunctuationChars;
};

} // namespace

void TSynEdit::ShowLoadedDocument(void* document) {
  const TDocumentSettings settings(*this);
  // The view takes its own reference to the document; ours goes.
  SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
  SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
  MoveGapsToStart();
  settings.Apply();
  // The new document has no character index and no bookmarks; the old one's bytes are gone with it.
  FCharacterIndex = false;
  FBytesValid = false;
  FBookmarks->ClearAll();
  // The engine builds a document without undo history; the shown one keeps one from now on.
  SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
  SendScintilla(SCI_SETSAVEPOINT);
  FPainter.TextChanged(0);
  // Caret to the start without scrolling to it: that would lay out the first line before it has its styles.
  SendScintilla(SCI_SETEMPTYSELECTION, 0L);
  SendScintilla(SCI_SETFIRSTVISIBLELINE, 0L);
  SendScintilla(SCI_SETXOFFSET, 0L);
  FScrollRange->Reset();
  emit UndoHistoryCleared();
}

void TSynEdit::MoveGapsToStart() {
  const long eventMask = SendScintilla(SCI_GETMODEVENTMASK);
  SendScintilla(SCI_SETMODEVENTMASK, 0L);
  SendScintilla(SCI_INSERTTEXT, 0UL, " ");
  SendScintilla(SCI_DELETERANGE, 0UL, 1L);
  SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(eventMask));
}

void TSynEdit::paintEvent(QPaintEvent* event) {
  FPainter.StyleVisibleLines();
  QsciScintilla::paintEvent(event);
}

void TSynEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (!AcceptedFiles(event->mimeData()).isEmpty())
    event->acceptProposedAction();
  else
    QsciScintilla::dragEnterEvent(event);
}

void TSynEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (!AcceptedFiles(event->mimeData()).isEmpty())
    event->acceptProposedAction();
  else
    QsciScintilla::dragMoveEvent(event);
}

void TSynEdit::dropEvent(QDropEvent* event) {
  Guarded([&] { Drop(event); });
}

void TSynEdit::Drop(QDropEvent* event) {
  const QStringList files = AcceptedFiles(event->mimeData());
  if (files.isEmpty())
    return QsciScintilla::dropEvent(event);
  event->acceptProposedAction();
  const QPoint point = event->position().toPoint();
  emit OnDropFiles(point.x(), point.y(), files);
}

QStringList TSynEdit::AcceptedFiles(const QMimeData* mimeData) const {
  return FOptions.Contains(eoDropFiles) ? DroppedFiles(mimeData) : QStringList();
}
