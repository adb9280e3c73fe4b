/*
 * Serves Qt's accessible text interface for the focus widget of a TSynEdit, so a screen reader can
 * read, select and move through the document. Each query turns a screen-reader offset into a byte
 * position with BytePosition, then into an engine position with EnginePosition, asks the engine,
 * and turns the answer back with Offset. Piece answers the before, at and after queries for every
 * boundary type. The static CaretMoved, TextRemoving and TextInserted send Qt accessibility events
 * only while a listener is active.
 */
#include "platform/editor/SynEditAccessible.h"

#include "platform/editor/SynEdit.h"
#include "platform/editor/engine/SynEditEngine.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <tuple>

TSynEditAccessible::TSynEditAccessible(QWidget* view, TSynEdit& editor)
    : QAccessibleWidget(view, QAccessible::EditableText), FEditor(editor) {
}

// The class name is ignored. An object gets an interface only when it is a widget whose parent is
// a TSynEdit and the editor's FocusWidget is that same widget; any other widget of the editor gets
// null.
QAccessibleInterface* TSynEditAccessible::Factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  auto* editor = widget != nullptr ? qobject_cast<TSynEdit*>(widget->parentWidget()) : nullptr;
  if (editor == nullptr || editor->FocusWidget() != widget)
    return nullptr;
  return new TSynEditAccessible(widget, *editor);
}

// Screen readers reach the document through the text interface, so that request is answered with
// this object; every other interface type is left to the widget.
void* TSynEditAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface)
    return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

// The editor holds at most one selection, so only index 0 can report one, and only while a
// selection is available; every other case reports 0 to 0.
void TSynEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  const bool any = selectionIndex == 0 && FEditor.SelAvail();
  *startOffset = any ? static_cast<int>(Offset(FEditor.SelectionStart())) : 0;
  *endOffset = any ? static_cast<int>(Offset(FEditor.SelectionEnd())) : 0;
}

int TSynEditAccessible::selectionCount() const {
  return FEditor.SelAvail() ? 1 : 0;
}

// The editor holds a single selection, so adding one replaces whatever selection there was.
void TSynEditAccessible::addSelection(int startOffset, int endOffset) {
  FEditor.SetSelection(BytePosition(startOffset), BytePosition(endOffset));
}

// Removing the selection collapses it onto the caret; any other index is ignored.
void TSynEditAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex == 0)
    FEditor.SetSelection(FEditor.Caret(), FEditor.Caret());
}

void TSynEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex == 0)
    FEditor.SetSelection(BytePosition(startOffset), BytePosition(endOffset));
}

int TSynEditAccessible::cursorPosition() const {
  return static_cast<int>(Offset(FEditor.Caret()));
}

void TSynEditAccessible::setCursorPosition(int position) {
  FEditor.SetCaret(BytePosition(position));
}

// Both offsets pass through byte positions to engine positions before the engine's range is read.
QString TSynEditAccessible::text(int startOffset, int endOffset) const {
  // The engine's UTF-8 is the text as shown.
  const std::string_view utf8 = FEditor.FEngine.Range(EnginePosition(startOffset), EnginePosition(endOffset));
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The count is the offset of the text's end, so it is in the same units as every other offset.
int TSynEditAccessible::characterCount() const {
  return static_cast<int>(Offset(FEditor.TextLength()));
}

QRect TSynEditAccessible::characterRect(int offset) const {
  const TSynEditEngine& engine = FEditor.FEngine;
  const long position = EnginePosition(offset);
  const QPoint topLeft = engine.PointOf(position);
  // The width reaches to the left edge of the next character, but it is at least 1, because at a
  // line's end the next position may start further left.
  const int width = std::max(engine.PointOf(EnginePosition(offset + 1)).x() - topLeft.x(), 1);
  const auto height = static_cast<int>(engine.TextHeight(engine.LineOf(position)));
  // The point is mapped from the viewport to global coordinates, the frame that offsetAtPoint maps
  // back from.
  return {engine.Viewport()->mapToGlobal(topLeft), QSize(width, height)};
}

int TSynEditAccessible::offsetAtPoint(const QPoint& point) const {
  const TSynEditEngine& engine = FEditor.FEngine;
  // This is the inverse of characterRect: a global point goes to viewport coordinates, then to an
  // engine position, a byte position and an offset.
  return static_cast<int>(
      Offset(FEditor.BytePosition(engine.PositionAt(engine.Viewport()->mapFromGlobal(point)))));
}

void TSynEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
  FEditor.FEngine.ScrollRange(EnginePosition(startIndex), EnginePosition(endIndex));
}

QString TSynEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  // No character has attributes of its own.
  *startOffset = offset;
  *endOffset = std::min(offset + 1, characterCount());
  // At offset characterCount() the range is empty, because end is clamped to the count.
  return {};
}

std::pair<long, long> TSynEditAccessible::LineRange(int line) const {
  const long length = FEditor.TextLength();
  return {Offset(FEditor.LineStart(line)),
          Offset(line < FEditor.LineOf(length) ? FEditor.LineStart(line + 1) : length)};
}

long TSynEditAccessible::Offset(long bytePosition) const {
  return FEditor.ScreenReaderOffset(bytePosition);
}

long TSynEditAccessible::BytePosition(long offset) const {
  return FEditor.BytePositionOfScreenReaderOffset(offset);
}

long TSynEditAccessible::EnginePosition(long offset) const {
  return FEditor.EditorPosition(BytePosition(offset));
}

int TSynEditAccessible::LineOf(long offset) const {
  return FEditor.LineOf(BytePosition(offset));
}

std::pair<long, long> TSynEditAccessible::WordAt(const QString& line, long lineStart, long offset) const {
  QTextBoundaryFinder words(QTextBoundaryFinder::Word, line);
  // The offset is made relative to the line and clamped into it. If it is inside a word, the
  // finder steps back to that word's start. toNextBoundary gives -1 when no boundary follows, and
  // then the line's end is used. For "foo bar" at lineStart 10 and offset 12: relative 2, back to
  // 0, next boundary 3, giving 10 to 13.
  words.setPosition(static_cast<int>(std::clamp<long>(offset - lineStart, 0, line.size())));
  if (!words.isAtBoundary())
    words.toPreviousBoundary();
  const long start = std::max<long>(words.position(), 0);
  const long end = words.toNextBoundary();
  return {lineStart + start, lineStart + (end < 0 ? static_cast<long>(line.size()) : end)};
}

QString TSynEditAccessible::Piece(int offset, QAccessible::TextBoundaryType boundaryType, int step,
                                  int* startOffset, int* endOffset) const {
  const long length = characterCount();
  long start = 0;
  long end = length;
  switch (boundaryType) {
  case QAccessible::CharBoundary:
    // One character at offset+step, clamped to the text. At the text's end this gives an empty
    // piece.
    start = std::clamp<long>(offset + step, 0, length);
    end = std::min(start + 1, length);
    break;
  case QAccessible::WordBoundary: {
    // Words end where lines end: only the line holding the offset is looked at.
    const auto [lineStart, lineEnd] = LineRange(LineOf(offset));
    const QString line = text(static_cast<int>(lineStart), static_cast<int>(lineEnd));
    std::tie(start, end) = WordAt(line, lineStart, offset);
    // Before: the word that ends at the current word's start. After: the word that starts at its
    // end. At the line's start or end, an empty piece stays there instead of crossing into another
    // line.
    if (step < 0)
      std::tie(start, end) = start > lineStart ? WordAt(line, lineStart, start - 1) : std::pair(start, start);
    else if (step > 0)
      std::tie(start, end) = end < lineEnd ? WordAt(line, lineStart, end) : std::pair(end, end);
    break;
  }
  case QAccessible::NoBoundary:
    break;
  case QAccessible::SentenceBoundary:
  case QAccessible::ParagraphBoundary:
  case QAccessible::LineBoundary: {
    // Sentences and paragraphs are answered as lines. A line before the first or after the last
    // gives an empty piece at 0 or at the length.
    const int line = LineOf(offset) + step;
    if (line < 0 || line > LineOf(length))
      start = end = step < 0 ? 0 : length;
    else
      std::tie(start, end) = LineRange(line);
    break;
  }
  }
  *startOffset = static_cast<int>(start);
  *endOffset = static_cast<int>(std::max(start, end));
  // The end is never below the start, so the text range is never reversed.
  return text(*startOffset, *endOffset);
}

QString TSynEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
  return Piece(offset, boundaryType, -1, startOffset, endOffset);
}

QString TSynEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
  return Piece(offset, boundaryType, 1, startOffset, endOffset);
}

QString TSynEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
  return Piece(offset, boundaryType, 0, startOffset, endOffset);
}

void TSynEditAccessible::CaretMoved(TSynEdit& editor) {
  if (!QAccessible::isActive())
    return;
  // The cursor event is always sent. The selection event follows only when there is a selection.
  QAccessibleTextCursorEvent moved(editor.FocusWidget(),
                                   static_cast<int>(editor.ScreenReaderOffset(editor.Caret())));
  QAccessible::updateAccessibility(&moved);
  if (!editor.SelAvail())
    return;
  QAccessibleTextSelectionEvent selected(editor.FocusWidget(),
                                         static_cast<int>(editor.ScreenReaderOffset(editor.SelectionStart())),
                                         static_cast<int>(editor.ScreenReaderOffset(editor.SelectionEnd())));
  QAccessible::updateAccessibility(&selected);
}

void TSynEditAccessible::TextRemoving(TSynEdit& editor, long start, long end) {
  if (!QAccessible::isActive())
    return;
  // The text is read from the engine, so this must run while the doomed range is still there.
  // `start` and `end` are byte positions.
  const std::string_view utf8 =
      editor.FEngine.Range(editor.EditorPosition(start), editor.EditorPosition(end));
  QAccessibleTextRemoveEvent removed(editor.FocusWidget(), static_cast<int>(editor.ScreenReaderOffset(start)),
                                     QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  QAccessible::updateAccessibility(&removed);
}

void TSynEditAccessible::TextInserted(TSynEdit& editor, long start, std::string_view utf8) {
  if (!QAccessible::isActive())
    return;
  QAccessibleTextInsertEvent inserted(editor.FocusWidget(),
                                      static_cast<int>(editor.ScreenReaderOffset(start)),
                                      QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  QAccessible::updateAccessibility(&inserted);
}
