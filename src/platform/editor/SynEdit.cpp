#include "platform/editor/SynEdit.h"

#include "platform/core/AnsiCodePage.h"
#include "platform/core/Exception.h"
#include "platform/core/FileNameEscape.h"
#include "platform/core/FileStream.h"
#include "platform/editor/QtGraphics.h"
#include "platform/editor/SynEditAccessible.h"
#include "platform/editor/SynEditScrollHint.h"
#include "platform/editor/SynEditScrollRange.h"
#include "platform/editor/engine/SynEditView.h"

#include <QAccessible>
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
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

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

// Files are read and given to the editing engine in pieces of this size: small enough that no copy of a big
// file is held beside the engine's own, big enough that the engine's cost per call does not show.
constexpr size_t kLoadPiece = size_t(1) << 20;

// The engine counts positions in signed 32-bit numbers: a longer text would be cut or misplaced by it, so a
// file that is, or whose text would be, longer is refused before any of it goes in.
constexpr std::uint64_t kMaxTextLength = std::numeric_limits<std::int32_t>::max();

void CheckTextLength(const std::string& path, std::uint64_t length) {
  if (length > kMaxTextLength)
    RaiseOpenError(path, "It is larger than 2 GiB, the most this editor can hold");
}

// Room left in the engine's text and style buffers when a file is loaded, so that typing does not make the
// engine grow both buffers, copying the whole document twice, on the first key.
size_t GrowthRoom(std::uint64_t fileSize) {
  constexpr std::uint64_t least = 64 << 10;
  constexpr std::uint64_t most = 4 << 20;
  return static_cast<size_t>(std::clamp<std::uint64_t>(fileSize / 32, least, most));
}

// While it lives, the editor trims no blanks: its edits make exactly the text asked for.
class TUntrimmed {
public:
  explicit TUntrimmed(TSynEdit& editor) : FEditor(editor), FOptions(editor.Options()) {
    editor.SetOptions(TSynEditorOptions(FOptions).Exclude(eoTrimTrailingSpaces));
  }
  TUntrimmed(const TUntrimmed&) = delete;
  TUntrimmed& operator=(const TUntrimmed&) = delete;
  ~TUntrimmed() { FEditor.SetOptions(FOptions); }

private:
  TSynEdit& FEditor;
  TSynEditorOptions FOptions;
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
    if (std::exchange(first, false)) {
      CheckTextLength(path, size);
      begin(size, piece);
    }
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

// How a file's bytes go into the engine: as they are while they may be UTF-8, each as the UTF-8 of its
// character once they are read in the code page.
class TEngineReading {
public:
  // `encoding` given: the file is read in it, whatever its bytes show.
  explicit TEngineReading(std::optional<TTextEncoding> encoding)
      : FInCodePage(encoding && !IsUtf8(*encoding)), FDecided(encoding.has_value()) {}

  // Whether the text given now is read in the code page, given whether the bytes read so far may be UTF-8.
  bool InCodePage(bool mayBeUtf8) {
    if (!FDecided && !mayBeUtf8)
      Decide(true);
    return FInCodePage;
  }
  // `text` went in as it is.
  void TookAsItIs(std::string_view text) { FTookUtf8 = FTookUtf8 || !IsAsciiText(text); }
  // Once the whole file was given: whether what went in must be read again, from the file's start. So far as
  // the bytes were taken as they are, their 8-bit ones were UTF-8; a file that turned out to be no UTF-8
  // after such a byte is now read in the code page.
  bool MustReadAgain(const TDocumentDecoder& decoder) {
    if (!FDecided)
      Decide(!IsUtf8(decoder.Encoding()));
    return FInCodePage && std::exchange(FTookUtf8, false);
  }
  // Once the whole file went in: the document's encoding.
  TTextEncoding Encoding(const TDocumentDecoder& decoder) const {
    if (FInCodePage)
      return TTextEncoding::Windows1252;
    return decoder.Encoding() == TTextEncoding::Utf8Bom ? TTextEncoding::Utf8Bom : TTextEncoding::Utf8;
  }
  // A byte-order mark at the file's start is no part of a UTF-8 document's text.
  bool DropsBom() const { return !FInCodePage; }

private:
  void Decide(bool inCodePage) {
    FInCodePage = inCodePage;
    FDecided = true;
  }

  bool FInCodePage;
  bool FDecided;
  bool FTookUtf8 = false;
};

// The length of a file's text in the engine: its bytes with their breaks decoded, in UTF-8. `decoder` learns
// the file's breaks on the way. None when the user cancelled.
std::optional<size_t> DecodedLength(const std::string& path, TDocumentDecoder& decoder,
                                    TEngineReading reading, TProgress* progress) {
  for (;;) {
    size_t length = 0;
    const auto count = [&](std::string_view text) {
      const bool inCodePage = reading.InCodePage(decoder.MayBeUtf8()) && !IsAsciiText(text);
      length += inCodePage ? Utf8LengthOfAnsi(text) : text.size();
    };
    const bool never = false;
    const TDecodeEnd end = DecodeFile(
        path, decoder, progress, [](std::uint64_t, std::string_view) {}, count, never);
    if (end == TDecodeEnd::Finished) {
      CheckTextLength(path, length);
      return length;
    }
    if (end == TDecodeEnd::Stopped)
      return std::nullopt;
  }
}

// The engine's UTF-8 text as a file's bytes: after a byte-order mark when asked for, as it is or as code-page
// bytes, converted a piece at a time as the file is written, so that no copy of the whole text in the code
// page is made beside the engine's.
class TEncodedBytes : public TByteSource {
public:
  TEncodedBytes(std::string_view utf8, bool inCodePage, bool bom)
      : FUtf8(utf8), FInCodePage(inCodePage), FBomPending(bom) {}

  std::string_view Next() override {
    if (std::exchange(FBomPending, false))
      return kUtf8Bom;
    constexpr size_t kPiece = size_t(4) << 20;
    const size_t start = FDone;
    FDone = PieceEnd(std::min(FUtf8.size(), FDone + kPiece));
    const std::string_view piece = FUtf8.substr(start, FDone - start);
    if (!FInCodePage)
      return piece;
    Utf8ToAnsi(piece, FBytes);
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
  bool FInCodePage;
  bool FBomPending;
  size_t FDone = 0;
  std::string FBytes;
};

} // namespace

int TSynEditLines::Count() const {
  if (FEditor.FEngine.Length() == 0)
    return 0;
  return static_cast<int>(FEditor.FEngine.LineCount());
}

std::string TSynEditLines::Line(int index) const {
  const TSynEditEngine& engine = FEditor.FEngine;
  if (index < 0 || index >= engine.LineCount())
    return {};
  const std::string_view text = engine.Range(engine.LineStart(index), engine.LineEnd(index));
  return FEditor.EngineHoldsDocumentBytes() ? std::string(text) : Utf8ToAnsi(text);
}

bool TSynEditLines::LoadFromFile(const std::string& path, TProgress* progress,
                                 std::optional<TTextEncoding> encoding) {
  // The new text is built in a document of its own while the current one stays shown, so that a failed or
  // cancelled load leaves it as it was.
  TDocumentDecoder decoder;
  TEngineReading reading(encoding);
  // The text's length in the engine, once a load found the file's own size too small for it.
  std::optional<size_t> textLength;
  for (;;) {
    std::optional<TEngineDocument> document;
    size_t room = 0;
    bool full = false;
    bool atStart = true;
    // An ASCII file, the common case, and a UTF-8 file go in as they are; only 8-bit text read in the code
    // page is converted.
    bool allAscii = true;
    std::string utf8;
    std::uint64_t added = 0;
    // Text read in the code page grows in UTF-8, and so does a file whose breaks are rewritten. Growing the
    // engine's buffers piece by piece would copy them again and again: when the text does not fit in the
    // file's own size, or the file starts with text read in the code page, the text's length is counted
    // first.
    const auto add = [&](std::string_view text) {
      if (full)
        return;
      if (std::exchange(atStart, false) && reading.DropsBom() && text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
      if (!IsAsciiText(text)) {
        allAscii = false;
        if (reading.InCodePage(decoder.MayBeUtf8())) {
          AnsiToUtf8(text, utf8);
          text = utf8;
        } else {
          reading.TookAsItIs(text);
        }
      }
      full = text.size() > room && !textLength;
      if (full)
        return;
      room -= std::min(room, text.size());
      added += text.size();
      CheckTextLength(path, added);
      document->Add(text);
    };
    const auto begin = [&](std::uint64_t fileSize, std::string_view firstPiece) {
      TEncodingDetector firstOnly;
      firstOnly.Add(firstPiece);
      full = !textLength && !IsAsciiText(firstPiece) && reading.InCodePage(firstOnly.MayBeUtf8());
      if (full)
        return;
      const size_t length = textLength ? *textLength : static_cast<size_t>(fileSize);
      room = length + GrowthRoom(length);
      document.emplace(FEditor.FEngine, room);
    };
    const TDecodeEnd end = DecodeFile(path, decoder, progress, begin, add, full);
    if (end == TDecodeEnd::FeedAgain)
      continue;
    if (full) {
      textLength = DecodedLength(path, decoder, reading, progress);
      if (!textLength)
        return false;
      continue;
    }
    if (end == TDecodeEnd::Stopped)
      return false;
    if (reading.MustReadAgain(decoder)) {
      textLength.reset();
      continue;
    }
    if (!document)
      document.emplace(FEditor.FEngine, GrowthRoom(0));
    FEditor.FEngine.ShowDocument(*document);
    FEditor.FAllAscii = allAscii;
    FEncoding = reading.Encoding(decoder);
    FEditor.TextReplaced();
    SetLineBreak(decoder.LineBreak());
    FMixedLineBreaks = decoder.MixedLineBreaks();
    emit FEditor.UndoHistoryCleared();
    return true;
  }
}

bool TSynEditLines::SaveToFile(const std::string& path, TProgress* progress,
                               std::optional<TTextEncoding> encoding) {
  RebreakText();
  const std::string_view text = FEditor.EngineText();
  const TTextEncoding written = encoding.value_or(FEncoding);
  const bool inCodePage = !IsUtf8(written) && !(FEncoding == written && FEditor.FAllAscii);
  TEncodedBytes bytes(text, inCodePage, written == TTextEncoding::Utf8Bom);
  if (!SaveFileAtomically(path, bytes, progress))
    return false;
  FMixedLineBreaks = false;
  return true;
}

bool TSynEditLines::RebreakText() {
  // The breaks are checked and redone on the engine's UTF-8, where CR and LF are the same single bytes.
  const std::string_view text = FEditor.EngineText();
  if (HasOnlyLineBreak(text, FLineBreak))
    return false;
  const std::string rebroken = Rebreak(text, FLineBreak);
  // Only the stretch from the first break rewritten to the last one is replaced.
  const size_t prefix = static_cast<size_t>(
      std::mismatch(text.begin(), text.end(), rebroken.begin(), rebroken.end()).first - text.begin());
  const size_t most = std::min(text.size(), rebroken.size()) - prefix;
  size_t suffix = 0;
  while (suffix < most && text[text.size() - 1 - suffix] == rebroken[rebroken.size() - 1 - suffix])
    ++suffix;
  FEditor.ReplaceExactly(static_cast<long>(prefix), static_cast<long>(text.size() - suffix),
                         std::string_view(rebroken).substr(prefix, rebroken.size() - suffix - prefix));
  return true;
}

void TSynEditLines::SetLineBreak(TLineBreak lineBreak) {
  FLineBreak = lineBreak;
  FMixedLineBreaks = false;
  FEditor.FEngine.SetLineBreak(lineBreak);
}

TSynEdit::TSynEdit(QWidget* parent)
    : QWidget(parent), FView(new TSynEditView(this)), FEngine(*FView),
      FBookmarks(new TSynEditBookmarks(*this, FEngine)) {
  [[maybe_unused]] static const bool accessibilityInstalled =
      (QAccessible::installFactory(TSynEditAccessible::Factory), true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FView);
  setFocusProxy(FView);
  ApplyDefaults();
  new TSynEditScrollHint(*this, FEngine);
  new TSynEditDragGuard(*this, FEngine);
  new TSynEditColumnMouse(*this, FEngine);
  FScrollRange = new TSynEditScrollRange(*this, FEngine);
  // The caret gone into a part of a long line that is not drawn: that part is drawn now, and the view
  // follows.
  FEngine.OnUpdate(this, [this](bool selection) {
    if (selection && FPainter.ShowCaretPart(FEngine.Caret()))
      FEngine.ScrollCaret();
    if (selection)
      TSynEditAccessible::CaretMoved(*this);
  });
  connect(FView, &TSynEditView::selectionChanged, this, &TSynEdit::SelectionChanged);
  connect(FView, &TSynEditView::cursorPositionChanged, this,
          [this](int line, int) { emit CaretMoved(line); });
  // Only the notices sent before an edit: the engine's own screen-reader layer, told of every finished
  // insertion or deletion, counts the characters from the start of the text up to it, whether anyone listens
  // or not, and so made a key near the end of a big file cost as much as reading the whole file. The notice
  // that an edit is done is asked for only where it is needed (BeforeEdit); otherwise the edit is taken as
  // done at the next notice or when control comes back to us (FinishEdit).
  FEngine.OnEdits(
      this, [this](const TEngineEdit& edit) { BeforeEdit(edit); }, [this] { FinishEdit(); });
  FEngine.OnStyleNeeded(this, [this](long position) { FPainter.StyleNeeded(position); });
  FEngine.OnChoice(this, [this](std::string_view utf8) {
    emit OnChoice(EngineHoldsDocumentBytes() ? std::string(utf8) : Utf8ToAnsi(utf8));
  });
  FView->SetHandler(this);
}

TSynEdit::~TSynEdit() {
  // The view outlives the editor's members by a moment, as a child: it handles its last events itself, and
  // what it signals meanwhile reaches none of the handlers above, which use those members.
  FView->SetHandler(nullptr);
  FView->blockSignals(true);
  QObject::disconnect(FView, nullptr, this, nullptr);
}

void TSynEdit::ApplyDefaults() {
  // The engine holds UTF-8 so that each byte shows as its character of the code page; the conversion is ours.
  FEngine.SetUtf8Text();
  FEngine.SetFrameless();
  // 10 points is 13 pixels on a 96 dpi screen.
  QFont font("Courier New", 10);
  font.setStyleHint(QFont::Monospace);
  FEngine.SetFont(font);
  FEngine.SetTabWidth(kTabWidth);
  FEngine.SetEdgeLine(kRightEdge, clSilver);
  // The gutter: a plain band for bookmarks, line numbers off.
  FEngine.SetMarginSymbols(kMarkMargin);
  FEngine.SetMarginNumbers(kLineNumberMargin);
  FEngine.SetMarginWidth(kMarkMargin, kGutterWidth);
  FEngine.SetMarginWidth(kLineNumberMargin, 0);
  // 11 pixels high on a 96 dpi screen, monospaced so that every number takes the same room.
  QFont gutterFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  gutterFont.setPointSizeF(8.25);
  FEngine.SetMarginsLook(gutterFont, clWindowText, clBtnFace);
  for (const int margin : {kMarkMargin, kLineNumberMargin})
    FEngine.SetMarginSensitive(margin);
  FEngine.OnMarginClick(this, [this](int line) {
    if (line >= 0 && line < FEngine.LineCount())
      emit OnGutterClick(line);
  });
  // The keys are ours (KeyPress): none of the engine's own bindings may answer a key the table lacks.
  FEngine.ClearKeys();
  FLines.SetLineBreak(TLineBreak::CrLf);
  FPainter.ApplyStyles();
  SetInsertMode(true);
  FEngine.SetVirtualSpace(FOptions.Contains(eoScrollPastEol));
}

void TSynEdit::SetOptions(TSynEditorOptions options) {
  FOptions = options;
  FEngine.SetVirtualSpace(options.Contains(eoScrollPastEol));
}

bool TSynEdit::InsertMode() const {
  return !FEngine.OverType();
}

void TSynEdit::SetInsertMode(bool value) {
  FEngine.SetOverType(!value);
  FEngine.SetBlockCaret(!value);
}

bool TSynEdit::BlockCaret() const {
  return FEngine.BlockCaret();
}

void TSynEdit::ClearAll(TTextEncoding encoding) {
  // A character index kept up to date would make the next load count the characters of every line.
  for (const auto index :
       {TSynEditEngine::TCharacterIndex::CodePoints, TSynEditEngine::TCharacterIndex::Utf16}) {
    if (FCharacterIndexes.test(static_cast<size_t>(index)))
      FEngine.ReleaseCharacterIndex(index);
  }
  FCharacterIndexes.reset();
  FEngine.ReplaceAllQuietly({});
  FAllAscii = true;
  FLines.FEncoding = encoding;
  FLines.FMixedLineBreaks = false;
  TextReplaced();
  FEngine.DeleteMarkerEverywhere(-1);
  emit UndoHistoryCleared();
}

void TSynEdit::TextReplaced() {
  // A new document has no character index, and another text's lines have nothing to do with the bookmarks.
  FCharacterIndexes.reset();
  FBytesValid = false;
  FBookmarks->ClearAll();
  FPainter.TextChanged(0);
  // Caret to the start without scrolling to it: that would lay out the first line before it has its styles.
  FEngine.SetEmptySelection(0);
  FEngine.SetFirstVisibleLine(0);
  FEngine.SetXOffset(0);
  FScrollRange->Reset();
}

std::string_view TSynEdit::EngineText() const {
  return FEngine.Range(0, FEngine.Length());
}

std::string_view TSynEdit::TextBytes() const {
  const std::string_view text = EngineText();
  if (EngineHoldsDocumentBytes())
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

long TSynEdit::TextLength() const {
  return BytePosition(FEngine.Length());
}

std::string TSynEdit::EngineBytes(std::string_view bytes) const {
  return IsUtf8(FLines.FEncoding) || IsAsciiText(bytes) ? std::string(bytes) : AnsiToUtf8(bytes);
}

int TSynEdit::LineOf(long offset) const {
  return static_cast<int>(FEngine.LineOf(EditorPosition(offset)));
}

long TSynEdit::LineStart(int line) const {
  return BytePosition(FEngine.LineStart(line));
}

long TSynEdit::LineEnd(int line) const {
  return BytePosition(FEngine.LineEnd(line));
}

long TSynEdit::Caret() const {
  return BytePosition(FEngine.Caret());
}

long TSynEdit::Anchor() const {
  return BytePosition(FEngine.Anchor());
}

std::string TSynEdit::SelectedBytes() const {
  return std::string(TextRange(SelectionStart(), SelectionEnd() - SelectionStart()));
}

void TSynEdit::SetCaret(long offset) {
  FEngine.GoTo(EditorPosition(offset));
  FEngine.ChooseCaretX();
}

void TSynEdit::SetSelection(long anchor, long caret) {
  FEngine.SetCaret(EditorPosition(caret));
  FEngine.SetAnchor(EditorPosition(anchor));
  FEngine.ChooseCaretX();
}

void TSynEdit::ExtendSelectionTo(long offset) {
  FEngine.SetCaret(EditorPosition(offset));
  FEngine.ChooseCaretX();
  FEngine.ScrollCaret();
}

long TSynEdit::CaretBeyondLineEnd() const {
  return FEngine.CaretVirtualSpace();
}

long TSynEdit::CaretColumn() const {
  // Every character of the code page is one byte.
  if (!IsUtf8(FLines.FEncoding))
    return Caret() - LineStart(CaretLine()) + CaretBeyondLineEnd();
  const long caret = FEngine.Caret();
  const std::string_view before = FEngine.Range(FEngine.LineStart(FEngine.LineOf(caret)), caret);
  // Each UTF-8 character is the one byte of it that is no continuation byte.
  const auto characters = std::ranges::count_if(
      before, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; });
  return static_cast<long>(characters) + CaretBeyondLineEnd();
}

QFont TSynEdit::Font() const {
  return FEngine.Font();
}

int TSynEdit::TabWidth() const {
  return FEngine.TabWidth();
}

void TSynEdit::NeedCharacterIndex(TSynEditEngine::TCharacterIndex index) const {
  if (FCharacterIndexes.test(static_cast<size_t>(index)))
    return;
  const_cast<TSynEditEngine&>(FEngine).AllocateCharacterIndex(index);
  FCharacterIndexes.set(static_cast<size_t>(index));
}

long TSynEdit::BytePosition(long position) const {
  if (EngineHoldsDocumentBytes())
    return position;
  // Every character of the code page is one byte of the code page and one code point: the character count up
  // to a position is its byte offset.
  constexpr auto codePoints = TSynEditEngine::TCharacterIndex::CodePoints;
  NeedCharacterIndex(codePoints);
  const long line = FEngine.LineOf(position);
  return FEngine.LineCharacterIndex(line, codePoints) +
         FEngine.CountCharacters(FEngine.LineStart(line), position);
}

long TSynEdit::EditorPosition(long bytePosition) const {
  const long clamped = std::max(bytePosition, 0L);
  if (EngineHoldsDocumentBytes())
    return std::min(clamped, FEngine.Length());
  constexpr auto codePoints = TSynEditEngine::TCharacterIndex::CodePoints;
  NeedCharacterIndex(codePoints);
  const long line = FEngine.LineOfCharacterIndex(clamped, codePoints);
  const long relative = clamped - FEngine.LineCharacterIndex(line, codePoints);
  const long position = FEngine.PositionRelative(FEngine.LineStart(line), relative);
  // The engine answers 0 for a place beyond the end of the text.
  return relative > 0 && position == 0 ? FEngine.Length() : position;
}

long TSynEdit::ScreenReaderOffset(long bytePosition) const {
  // Every character of the code page is one UTF-16 code unit.
  if (!IsUtf8(FLines.FEncoding))
    return bytePosition;
  constexpr auto utf16 = TSynEditEngine::TCharacterIndex::Utf16;
  NeedCharacterIndex(utf16);
  const long position = EditorPosition(bytePosition);
  const long line = FEngine.LineOf(position);
  return FEngine.LineCharacterIndex(line, utf16) + FEngine.CountUtf16(FEngine.LineStart(line), position);
}

long TSynEdit::BytePositionOfScreenReaderOffset(long offset) const {
  if (!IsUtf8(FLines.FEncoding))
    return offset;
  constexpr auto utf16 = TSynEditEngine::TCharacterIndex::Utf16;
  NeedCharacterIndex(utf16);
  const long clamped = std::max(offset, 0L);
  const long line = FEngine.LineOfCharacterIndex(clamped, utf16);
  const long relative = clamped - FEngine.LineCharacterIndex(line, utf16);
  const long position = FEngine.PositionRelativeUtf16(FEngine.LineStart(line), relative);
  return BytePosition(relative > 0 && position == 0 ? FEngine.Length() : position);
}

template <typename TWork> void TSynEdit::Guarded(TWork&& work) {
  const bool outermost = FEntryDepth == 0;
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
    TakeBackFailure(editCount);
}

// The transactions of the failed entry have closed their undo steps as the error unwound them: the one that
// holds its partial edit is undone.
void TSynEdit::TakeBackFailure(long editCount) {
  const std::exception_ptr failure = std::exchange(FFailure, nullptr);
  if (FEditCount != editCount && FEngine.CanUndo())
    TakeBackEdits(static_cast<size_t>(FEditCount - editCount));
  const std::string message = ErrorMessage(failure);
  if (FErrorHandler)
    FErrorHandler(message);
  else
    qWarning("%s", message.c_str());
}

void TSynEdit::TakeBackEdits(size_t count) {
  std::vector<TUndoneEdit> undone;
  FUndone = &undone;
  struct TEnd {
    TSynEdit& Editor;
    ~TEnd() { Editor.FUndone = nullptr; }
  } end{*this};
  Undo();
  FUndone = nullptr;
  if (undone.size() <= count)
    return;
  // The engine had merged the failed edits into the earlier typing's step, and the undo took that back as
  // well: the earlier edits are made again, the last undone first, as a step of their own.
  const TUntrimmed untrimmed(*this);
  TSynEditTransaction transaction(*this);
  long caret = FEngine.Caret();
  for (auto edit = undone.rbegin(); edit != undone.rend() - static_cast<long>(count); ++edit) {
    if (edit->Insertion) {
      FEngine.Delete(edit->Position, edit->Length);
      caret = edit->Position;
    } else {
      FEngine.Insert(edit->Position, edit->Deleted);
      caret = edit->Position + static_cast<long>(edit->Deleted.size());
    }
  }
  // Where the earlier typing left it.
  FEngine.SetEmptySelection(caret);
  transaction.Commit();
}

TSynEditTransaction::TSynEditTransaction(TSynEdit& editor, TSynUndoStep step)
    : FEditor(editor), FStepOpen(step == TSynUndoStep::Own), FDocument(editor.FEngine.DocumentIdentity()) {
  ++FEditor.FTransactionDepth;
  if (FStepOpen)
    FEditor.FEngine.BeginUndoAction();
}

void TSynEditTransaction::Commit() {
  if (FStepOpen) {
    FEditor.FTrailingBlanks.Trim();
    CloseStep();
  }
  if (FEditor.FTransactionDepth == 1)
    FEditor.FTrailingBlanks.Trim();
  Leave();
  if (FEditor.FTransactionDepth == 0)
    FEditor.ReportChange();
}

TSynEditTransaction::~TSynEditTransaction() {
  // Not committed: an error is unwinding it. The step is closed so that the failed entry can take it back;
  // the edits are reported from the event loop, where nothing that listens can unwind this destructor.
  if (FStepOpen)
    CloseStep();
  if (!FInside)
    return;
  Leave();
  if (FEditor.FTransactionDepth == 0 && FEditor.FChangePending)
    FEditor.QueueReport();
}

void TSynEditTransaction::CloseStep() {
  FStepOpen = false;
  if (FEditor.FEngine.DocumentIdentity() == FDocument)
    FEditor.FEngine.EndUndoAction();
}

void TSynEditTransaction::Leave() {
  FInside = false;
  --FEditor.FTransactionDepth;
}

void TSynEdit::FinishEdit() {
  ReportInsertion();
  if (!FEditAt)
    return;
  if (std::exchange(FDoneNoticeAsked, false))
    FEngine.AskDoneNotices(false);
  FPainter.TextEdited(*std::exchange(FEditAt, std::nullopt));
}

void TSynEdit::ReportChange() {
  FinishEdit();
  if (!FChangePending)
    return;
  FChangePending = false;
  emit OnChange();
}

void TSynEdit::Undo() {
  TSynEditTransaction transaction(*this, TSynUndoStep::Joined);
  FEngine.Undo();
  transaction.Commit();
}

void TSynEdit::Redo() {
  TSynEditTransaction transaction(*this, TSynUndoStep::Joined);
  FEngine.Redo();
  transaction.Commit();
}

bool TSynEdit::event(QEvent* event) {
  switch (event->type()) {
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::ShortcutOverride:
  case QEvent::InputMethod:
    // Once: a key the view leaves goes on to the view's parent, this editor, on its way to the window.
    if (FForwardingKey)
      break;
    FForwardingKey = true;
    QCoreApplication::sendEvent(FView, event);
    FForwardingKey = false;
    return true;
  default:
    break;
  }
  return QWidget::event(event);
}

bool TSynEdit::ViewEvent(QEvent* event) {
  bool handled = true;
  Guarded([&] {
    TSynEditTransaction transaction(*this, StepOfEvent(event));
    handled = FView->EngineEvent(event);
    transaction.Commit();
  });
  return handled;
}

bool TSynEdit::ViewportEvent(QEvent* event) {
  bool handled = true;
  Guarded([&] { handled = ViewportEventInUndoStep(event); });
  return handled;
}

bool TSynEdit::ViewportEventInUndoStep(QEvent* event) {
  TSynEditTransaction transaction(*this, StepOfEvent(event));
  const bool result = ViewportEventPlaced(event);
  transaction.Commit();
  return result;
}

bool TSynEdit::ViewportEventPlaced(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
      type != QEvent::MouseButtonRelease)
    return FView->EngineViewportEvent(event);
  // A drag moves the caret before the button is released: the release is compared with what the press made.
  if (type != QEvent::MouseButtonRelease)
    FMousePlacement = Placement();
  const bool result = FView->EngineViewportEvent(event);
  ReportMousePlacement(FMousePlacement);
  FMousePlacement = Placement();
  return result;
}

TSynUndoStep TSynEdit::StepOfEvent(const QEvent* event) {
  // A drop of text is an edit of its own; any other event that edits joins whatever step the engine makes.
  return event->type() == QEvent::Drop ? TSynUndoStep::Own : TSynUndoStep::Joined;
}

void TSynEdit::BeforePaint() {
  FPainter.StyleVisibleLines();
}

TSynEdit::TPlacement TSynEdit::Placement() const {
  return {FEngine.Anchor(), FEngine.Caret()};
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
    TSynEditTransaction transaction(*this, OwnUndoStep(command) ? TSynUndoStep::Own : TSynUndoStep::Joined);
    bool handled = false;
    emit OnCommand(command, false, handled);
    if (!handled)
      ExecuteCommand(*this, FEngine, command);
    emit OnCommand(command, true, handled);
    transaction.Commit();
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
  if (!FOptions.Contains(eoGroupUndo) || FEngine.HasSelection())
    return false;
  if (!FOptions.Contains(eoTrimTrailingSpaces))
    return true;
  // Backspace and Delete may join the caret's line to the one above or below.
  const long line = FEngine.LineOf(FEngine.Caret());
  return !FTrailingBlanks.AnyBetween(std::max(line - 1, 0L), std::min(line + 1, FEngine.LineCount() - 1));
}

void TSynEdit::SetColor(TColor color) {
  FColor = color;
  FPainter.ApplyStyles();
}

bool TSynEdit::SelAvail() const {
  return FEngine.HasSelection();
}

bool TSynEdit::CanPaste() const {
  if (ReadOnly())
    return false;
  const QMimeData* clipboard = QApplication::clipboard()->mimeData();
  return clipboard != nullptr && clipboard->hasText() && !clipboard->text().isEmpty();
}

bool TSynEdit::CanUndo() const {
  return !ReadOnly() && FEngine.CanUndo();
}

bool TSynEdit::CanRedo() const {
  return !ReadOnly() && FEngine.CanRedo();
}

bool TSynEdit::Modified() const {
  return FEngine.Modified();
}

bool TSynEdit::ReadOnly() const {
  return FEngine.ReadOnly();
}

void TSynEdit::SetReadOnly(bool readOnly) {
  const bool changed = readOnly != ReadOnly();
  FEngine.SetReadOnly(readOnly);
  if (changed)
    emit ReadOnlyChanged();
}

void TSynEdit::SetShowLineNumbers(bool value) {
  FShowLineNumbers = value;
  if (value) {
    // Four digits of the gutter font, measured together: its characters need not be whole pixels wide.
    const std::string digits(kGutterDigitCount, '0');
    const auto digitsWidth = static_cast<int>(FEngine.TextWidth(TSynEditEngine::kLineNumberStyle, digits));
    FEngine.SetMarginWidth(kMarkMargin, kGutterLeftOffset);
    FEngine.SetMarginWidth(kLineNumberMargin, kGutterRightOffset + kGutterRightOffset + digitsWidth);
  } else {
    FEngine.SetMarginWidth(kMarkMargin, kGutterWidth);
    FEngine.SetMarginWidth(kLineNumberMargin, 0);
  }
}

int TSynEdit::GutterWidth() const {
  return FEngine.MarginWidth(kMarkMargin) + FEngine.MarginWidth(kLineNumberMargin);
}

void TSynEdit::ClearPlainMarks(int line) {
  constexpr int bookmarks = TSynEditBookmarks::kCount;
  const unsigned plainMarks = FEngine.MarkersAt(line) & ~((1u << bookmarks) - 1);
  for (int marker = 31; marker >= bookmarks; --marker) {
    if (plainMarks & (1u << marker))
      FEngine.DeleteMarker(line, marker);
  }
}

void TSynEdit::DefineMarker(int marker, TMarkerShape shape, TColor foreground, TColor background) {
  FEngine.DefineMarker(marker, shape);
  if (foreground != clNone || background != clNone)
    FEngine.SetMarkerColors(marker, foreground == clNone ? clWindowText : foreground,
                            background == clNone ? clWindow : background);
}

void TSynEdit::DefineMarker(int marker, const QImage& image) {
  FEngine.DefineMarker(marker, image);
}

void TSynEdit::AddMarker(int line, int marker) {
  FEngine.AddMarker(line, marker);
}

void TSynEdit::RemoveMarker(int line, int marker) {
  if (line < 0)
    FEngine.DeleteMarkerEverywhere(marker);
  else
    FEngine.DeleteMarker(line, marker);
}

unsigned TSynEdit::MarkersAt(int line) const {
  return FEngine.MarkersAt(line);
}

int TSynEdit::NextMarker(int line, unsigned mask) const {
  return static_cast<int>(FEngine.NextMarker(line, mask));
}

void TSynEdit::DefineIndicator(int indicator, TIndicatorStyle style, TColor color) {
  if (indicator >= 0 && indicator < kIndicatorCount)
    FEngine.DefineIndicator(indicator, style, color);
}

void TSynEdit::FillIndicator(int indicator, long start, long length) {
  if (indicator < 0 || indicator >= kIndicatorCount || length <= 0)
    return;
  const long from = EditorPosition(start);
  FEngine.FillIndicator(indicator, from, EditorPosition(start + length) - from);
}

void TSynEdit::ClearIndicator(int indicator, long start, long length) {
  if (indicator < 0 || indicator >= kIndicatorCount || length <= 0)
    return;
  const long from = EditorPosition(start);
  FEngine.ClearIndicator(indicator, from, EditorPosition(start + length) - from);
}

bool TSynEdit::HasIndicator(int indicator, long offset) const {
  return indicator >= 0 && indicator < kIndicatorCount &&
         (FEngine.IndicatorsAt(EditorPosition(offset)) & (1u << indicator)) != 0;
}

void TSynEdit::SetFoldLevel(int line, int level, bool header) {
  FEngine.SetFoldLevel(line, level, header);
}

int TSynEdit::FoldLevel(int line) const {
  return FEngine.FoldLevel(line);
}

bool TSynEdit::IsFoldHeader(int line) const {
  return FEngine.FoldHeader(line);
}

void TSynEdit::SetFoldMargin(bool shown) {
  FEngine.SetFoldMargin(shown);
  // The fold marks come with colours of their own.
  FPainter.ApplyChrome();
}

void TSynEdit::FoldAll() {
  FEngine.FoldAll(true);
}

void TSynEdit::UnfoldAll() {
  FEngine.FoldAll(false);
}

void TSynEdit::SetFolded(int line, bool folded) {
  FEngine.FoldLine(line, folded);
}

bool TSynEdit::IsLineVisible(int line) const {
  return FEngine.LineVisible(line);
}

void TSynEdit::BringCaretIntoView() {
  const long caret = FEngine.Caret();
  const long firstShown = FEngine.FirstVisibleLine();
  const long shown = std::max(1L, FEngine.LinesOnScreen());
  const long displayLine = FEngine.VisibleLineOfDoc(FEngine.LineOf(caret));
  if (displayLine < firstShown || displayLine >= firstShown + shown)
    FEngine.SetFirstVisibleLine(std::max(0L, displayLine - (shown - 1) / 2));
  FEngine.SetXOffset(0);
  const long x = FEngine.PointOf(caret).x();
  if (x < FEngine.MarginsWidth() || x >= FEngine.Viewport()->width())
    FEngine.ScrollCaret();
}

int TSynEdit::TopLine() const {
  return static_cast<int>(FEngine.DocLineOfVisible(FEngine.FirstVisibleLine()));
}

void TSynEdit::SetTopLine(int line) {
  FEngine.SetFirstVisibleLine(FEngine.VisibleLineOfDoc(line));
}

int TSynEdit::LinesShown() const {
  return static_cast<int>(FEngine.LinesOnScreen());
}

long TSynEdit::HorizontalScroll() const {
  return FEngine.XOffset();
}

void TSynEdit::SetHorizontalScroll(long pixels) {
  FEngine.SetXOffset(pixels);
}

QPoint TSynEdit::PointOf(long offset) const {
  const long position = EditorPosition(offset);
  const QPoint top = FEngine.PointOf(position);
  return {top.x(), top.y() + static_cast<int>(FEngine.TextHeight(FEngine.LineOf(position))) / 2};
}

int TSynEdit::LineAtPoint(QPoint point) const {
  return static_cast<int>(FEngine.LineOf(FEngine.PositionAt(point)));
}

long TSynEdit::OffsetAtPoint(QPoint point) const {
  const long position = FEngine.CharacterAt(point);
  return position < 0 ? -1 : BytePosition(position);
}

QWidget* TSynEdit::Viewport() const {
  return FEngine.Viewport();
}

QWidget* TSynEdit::FocusWidget() const {
  return FView;
}

void TSynEdit::PlaceBeyondLineEnd(long columns) {
  FEngine.SetCaretVirtualSpace(columns);
  FEngine.SetAnchorVirtualSpace(columns);
  FEngine.ChooseCaretX();
}

int TSynEdit::StyleAtForTest(long offset) const {
  return FEngine.StyleAt(EditorPosition(offset));
}

TEngineStyle TSynEdit::StyleLookForTest(int style) const {
  return FEngine.Style(style < 0 ? TSynEditEngine::kDefaultStyle : style);
}

bool TSynEdit::StruckOutForTest(long offset) const {
  return FEngine.IndicatorsAt(EditorPosition(offset)) != 0;
}

void TSynEdit::ColouriseForTest() {
  FEngine.Colourise();
}

QScrollBar* TSynEdit::HorizontalScrollBarForTest() const {
  return FEngine.HorizontalScrollBar();
}

QScrollBar* TSynEdit::VerticalScrollBarForTest() const {
  return FEngine.VerticalScrollBar();
}

long TSynEdit::RectangularCaretForTest() const {
  return BytePosition(FEngine.RectangularCaret());
}

long TSynEdit::RectangularAnchorForTest() const {
  return BytePosition(FEngine.RectangularAnchor());
}

void TSynEdit::StopCaretBlinkingForTest() {
  FEngine.StopCaretBlinking();
}

QString TSynEdit::ShownTextForTest() const {
  const std::string_view text = EngineText();
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string TSynEdit::SelectedTextForTest() const {
  const std::string utf8 = FEngine.SelectedText();
  return EngineHoldsDocumentBytes() ? utf8 : Utf8ToAnsi(utf8);
}

long TSynEdit::LineNumberWidthForTest(const std::string& digits) const {
  return FEngine.TextWidth(TSynEditEngine::kLineNumberStyle, digits);
}

void TSynEdit::EmptyUndoForTest() {
  FEngine.EmptyUndoBuffer();
}

long TSynEdit::ScrollWidthForTest() const {
  return FEngine.ScrollWidth();
}

long TSynEdit::ColumnWidthForTest() const {
  return FEngine.TextWidth(TSynEditEngine::kDefaultStyle, "X");
}

bool TSynEdit::RectangularForTest() const {
  return FEngine.Rectangular();
}

long TSynEdit::WordEndForTest(long offset) const {
  return BytePosition(FEngine.WordEnd(EditorPosition(offset)));
}

void TSynEdit::InsertDirectlyForTest(long offset, std::string_view bytes) {
  FEngine.Insert(EditorPosition(offset), EngineBytes(bytes));
}

void TSynEdit::DeleteDirectlyForTest(long offset, long length) {
  const long from = EditorPosition(offset);
  FEngine.Delete(from, EditorPosition(offset + length) - from);
}

void TSynEdit::BeforeEdit(const TEngineEdit& edit) {
  FinishEdit();
  ++FEditCount;
  if (FUndone != nullptr)
    FUndone->push_back({edit.Insertion, edit.Position, edit.Length,
                        edit.Insertion
                            ? std::string()
                            : std::string(FEngine.Range(edit.Position, edit.Position + edit.Length))});
  // Whatever makes an insertion, the code-page rule holds: text with 8-bit characters ends the all-ASCII
  // state before any position inside it is converted. The engine does not tell every inserted text (typing,
  // undo and redo among them): such a text ends the state until it can be read once inserted.
  if (edit.Insertion && FAllAscii) {
    const bool textTold = edit.Inserted.size() == static_cast<size_t>(edit.Length);
    if (!textTold || !IsAsciiText(edit.Inserted)) {
      FAllAscii = false;
      FAsciiUnlessInserted = !textTold;
    }
  }
  ReportTextEdited(edit);
  FTrailingBlanks.BeforeChange(edit.Insertion, edit.Position, edit.Length, edit.UndoOrRedo);
  FBytesValid = false;
  if (edit.Insertion)
    FPainter.TextInserting(edit.Position, edit.Length);
  else
    FPainter.TextDeleting(edit.Position, edit.Length);
  FEditAt = edit.Position;
  // The painter styles an edited long line before the engine lays it out, which it does before it returns:
  // that needs the notice of the edit being done. Its character count costs little beside that layout.
  if (FPainter.IsLongLineAt(edit.Position)) {
    FEngine.AskDoneNotices(true);
    FDoneNoticeAsked = true;
  }
  FChangePending = true;
  // An edit made from outside any event or block of ours (a command calling the engine directly) is reported
  // as soon as control is back in the event loop.
  if (FTransactionDepth == 0)
    QueueReport();
}

void TSynEdit::QueueReport() {
  if (FReportQueued)
    return;
  FReportQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        FReportQueued = false;
        ReportChange();
      },
      Qt::QueuedConnection);
}

void TSynEdit::ReportTextEdited(const TEngineEdit& edit) {
  // Told before the engine edits: the text to be deleted is still there to be measured, while the text to be
  // inserted is only there to be read once the insertion is done.
  if (!edit.Insertion) {
    const long start = BytePosition(edit.Position);
    const long end = BytePosition(edit.Position + edit.Length);
    TSynEditAccessible::TextRemoving(*this, start, end);
    return emit OnTextEdited(start, end - start, {});
  }
  FInsertion = {edit.Position, edit.Length};
}

void TSynEdit::ReportInsertion() {
  if (!FInsertion)
    return;
  const auto [position, length] = *std::exchange(FInsertion, std::nullopt);
  const std::string_view inserted = FEngine.Range(position, position + length);
  if (std::exchange(FAsciiUnlessInserted, false) && IsAsciiText(inserted))
    FAllAscii = true;
  const long start = BytePosition(position);
  TSynEditAccessible::TextInserted(*this, start, inserted);
  if (EngineHoldsDocumentBytes() || IsAsciiText(inserted))
    return emit OnTextEdited(start, 0, inserted);
  const std::string bytes = Utf8ToAnsi(inserted);
  emit OnTextEdited(start, 0, bytes);
}

std::string TSynEdit::DocumentBytes(const QString& text) const {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToDocumentBytes(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                             FLines.FEncoding);
}

bool TSynEdit::TypeText(const QString& text) {
  // What the engine itself would type: text that starts with a printable character.
  if (text.isEmpty() || !QChar::isPrint(text.toUcs4().front()))
    return false;
  const std::string bytes = DocumentBytes(text);
  ProcessCommand({bytes.size() == 1 ? TSynEditorCommand::Char : TSynEditorCommand::String, bytes});
  return true;
}

void TSynEdit::TypeBytes(std::string_view bytes) {
  // A blank typed past the trimmed end of a line only moves the caret there, where the next character pads.
  if (bytes.find_first_not_of(' ') == std::string_view::npos &&
      FTrailingBlanks.MoveOverTypedBlanks(static_cast<long>(bytes.size())))
    return;
  for (size_t pos = 0; pos < bytes.size();) {
    const size_t length = IsUtf8(FLines.FEncoding) ? Utf8CharacterAt(bytes, pos).Length : 1;
    const std::string utf8 = EngineBytes(bytes.substr(pos, length));
    const QString character = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    pos += length;
    // The engine types a key's text of one UTF-16 unit; a character beyond takes the way of an input method.
    if (character.size() > 1) {
      QInputMethodEvent committed;
      committed.setCommitString(character);
      FView->EngineInputMethod(&committed);
      continue;
    }
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, character);
    FView->EngineKeyPress(&typed);
  }
}

void TSynEdit::KeyPress(QKeyEvent* event) {
  Guarded([&] { PressKey(event); });
}

void TSynEdit::ShowChoices(long typedLength, const std::vector<std::string>& choices) {
  std::vector<std::string> utf8;
  utf8.reserve(choices.size());
  for (const std::string& choice : choices)
    utf8.push_back(EngineBytes(choice));
  const long caret = Caret();
  FEngine.ShowChoices(EditorPosition(caret) - EditorPosition(caret - typedLength), utf8);
}

void TSynEdit::PressKey(QKeyEvent* event) {
  // A list of choices shown takes its keys, pressed without modifiers; every other key goes on as ever.
  if (FEngine.ChoicesShown() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
      FEngine.ChoiceKey(event->key())) {
    event->accept();
    return;
  }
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
    FView->EngineKeyPress(event);
}

void TSynEdit::InputMethod(QInputMethodEvent* event) {
  Guarded([&] { TakeInputMethodText(event); });
}

void TSynEdit::TakeInputMethodText(QInputMethodEvent* event) {
  if (event->commitString().isEmpty())
    return FView->EngineInputMethod(event);
  // The committed text is typed as keys type theirs; the engine only takes the text being composed away
  // before it, and shows what is being composed next after it.
  QInputMethodEvent endComposing;
  FView->EngineInputMethod(&endComposing);
  TypeText(event->commitString());
  if (!event->preeditString().isEmpty()) {
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    FView->EngineInputMethod(&composing);
  }
  event->accept();
}

QByteArray TSynEdit::FromMimeData(const QMimeData* source, bool& rectangular) const {
  if (PastedTextFault != nullptr)
    PastedTextFault();
  const QByteArray utf8 = FView->EngineFromMimeData(source, rectangular);
  const std::string_view view(utf8.constData(), static_cast<size_t>(utf8.size()));
  if (IsUtf8(FLines.FEncoding) || IsAsciiText(view))
    return utf8;
  const std::string inPage = AnsiToUtf8(Utf8ToAnsi(view));
  return QByteArray(inPage.data(), static_cast<qsizetype>(inPage.size()));
}

long TSynEdit::ReplaceRange(long start, long end, std::string_view bytes) {
  const long from = EditorPosition(start);
  const long to = EditorPosition(std::max(start, end));
  TSynEditTransaction transaction(*this, TSynUndoStep::Joined);
  const long after = FEngine.Replace(from, to, EngineBytes(bytes));
  transaction.Commit();
  return BytePosition(after);
}

long TSynEdit::ReplaceRangeExactly(long start, long end, std::string_view bytes) {
  const long from = EditorPosition(start);
  return BytePosition(ReplaceExactly(from, EditorPosition(std::max(start, end)), EngineBytes(bytes)));
}

long TSynEdit::ReplaceExactly(long from, long to, std::string_view utf8) {
  const TUntrimmed untrimmed(*this);
  TSynEditTransaction transaction(*this);
  const long after = FEngine.Replace(from, to, utf8);
  transaction.Commit();
  return after;
}

void TSynEdit::ReplaceSelection(std::string_view bytes) {
  TSynEditTransaction transaction(*this, TSynUndoStep::Joined);
  FEngine.ReplaceSelection(EngineBytes(bytes));
  transaction.Commit();
}

void TSynEdit::Drop(QDropEvent* event) {
  Guarded([&] { DropFiles(event); });
}

void TSynEdit::DropFiles(QDropEvent* event) {
  const QStringList files = AcceptedFiles(event->mimeData());
  if (files.isEmpty())
    return FView->EngineDrop(event);
  event->acceptProposedAction();
  const QPoint point = event->position().toPoint();
  emit OnDropFiles(point.x(), point.y(), files);
}

bool TSynEdit::TakesDrag(const QMimeData* mimeData) const {
  return !AcceptedFiles(mimeData).isEmpty();
}

QStringList TSynEdit::AcceptedFiles(const QMimeData* mimeData) const {
  return FOptions.Contains(eoDropFiles) ? DroppedFiles(mimeData) : QStringList();
}
