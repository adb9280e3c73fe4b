// What a screen reader learns of the editor's text: offsets count the UTF-16 code units of the text as shown
// (in a Windows-1252 document, its bytes), and every answer comes from the lines around the offset asked
// about, never from a walk over the text before it.
#pragma once

#include <QAccessibleWidget>
#include <string_view>
#include <utility>

class TSynEdit;

class TSynEditAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
  // Describes `view`, the editing widget of `editor`.
  TSynEditAccessible(QWidget* view, TSynEdit& editor);

  void* interface_cast(QAccessible::InterfaceType type) override;

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  // The widget's own texts (name, description) stay the widget's; this one names a piece of the document.
  using QAccessibleWidget::text;
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // The description of an editor's view, for QAccessible::installFactory; null for any other object.
  static QAccessibleInterface* Factory(const QString& className, QObject* object);

  // Screen readers listening are told of the caret's new place, of text about to be removed from `start`
  // to `end`, and of text (as the engine holds it) inserted at `start`; nothing is done while none listens.
  static void CaretMoved(TSynEdit& editor);
  static void TextRemoving(TSynEdit& editor, long start, long end);
  static void TextInserted(TSynEdit& editor, long start, std::string_view utf8);

private:
  // The piece of text of `boundaryType` around `offset`, or the one before (`step` -1) or after (`step` 1).
  QString Piece(int offset, QAccessible::TextBoundaryType boundaryType, int step, int* startOffset,
                int* endOffset) const;
  // Line `line` with its break, as offsets.
  std::pair<long, long> LineRange(int line) const;
  // A byte position of the document as an offset, and an offset as a byte position, an engine position and
  // the line it is on.
  long Offset(long bytePosition) const;
  long BytePosition(long offset) const;
  long EnginePosition(long offset) const;
  int LineOf(long offset) const;
  // The piece of `line` that a word boundary finder puts around `offset` of it, as offsets.
  std::pair<long, long> WordAt(const QString& line, long lineStart, long offset) const;

  TSynEdit& FEditor;
};
