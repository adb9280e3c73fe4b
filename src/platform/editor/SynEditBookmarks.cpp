// Bookmarks as engine markers 0 to 9, one per digit, so that they move with their lines as text is edited.
#include "platform/editor/SynEditBookmarks.h"

#include "platform/editor/SynEdit.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

// X11 key codes of the digit row, from "1" to "9" then "0": evdev's codes 2 to 11 plus 8. A German or French
// layout puts other characters on these keys, with or without Shift, but never moves the keys.
constexpr quint32 kXcbKeyCodeOfOne = 10;
// Windows scan codes of the same keys.
constexpr quint32 kWindowsScanCodeOfOne = 2;

std::optional<int> DigitOfRowIndex(quint32 index) {
  if (index >= 10)
    return std::nullopt;
  return index == 9 ? 0 : static_cast<int>(index) + 1;
}

} // namespace

std::optional<int> DigitKey(const QKeyEvent& event) {
  const quint32 scanCode = event.nativeScanCode();
  const QString platform = QGuiApplication::platformName();
  // Keys of the numeric keypad are not the digit row.
  if (event.modifiers() & Qt::KeypadModifier)
    return std::nullopt;
  if (scanCode != 0) {
    if (platform == QLatin1String("windows"))
      return scanCode >= kWindowsScanCodeOfOne ? DigitOfRowIndex(scanCode - kWindowsScanCodeOfOne)
                                               : std::nullopt;
    return scanCode >= kXcbKeyCodeOfOne ? DigitOfRowIndex(scanCode - kXcbKeyCodeOfOne) : std::nullopt;
  }
  if (event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9)
    return event.key() - Qt::Key_0;
  return std::nullopt;
}

TSynEditBookmarks::TSynEditBookmarks(TSynEdit& editor) : QObject(&editor), FEditor(editor) {
  FHandles.fill(-1);
  for (int number = 0; number < kCount; ++number)
    FEditor.markerDefine(static_cast<char>('0' + number), number);
  FEditor.installEventFilter(this);
}

void TSynEditBookmarks::SetImages(const std::array<QImage, kCount>& images) {
  for (int number = 0; number < kCount; ++number) {
    if (images[static_cast<size_t>(number)].isNull())
      FEditor.markerDefine(static_cast<char>('0' + number), number);
    else
      FEditor.markerDefine(images[static_cast<size_t>(number)], number);
  }
}

std::optional<int> TSynEditBookmarks::Line(int number) const {
  if (number < 0 || number >= kCount || FHandles[static_cast<size_t>(number)] < 0)
    return std::nullopt;
  const int line = FEditor.markerLine(FHandles[static_cast<size_t>(number)]);
  return line < 0 ? std::nullopt : std::optional<int>(line);
}

void TSynEditBookmarks::Toggle(int number) {
  if (number < 0 || number >= kCount)
    return;
  const long caret = FEditor.SendScintilla(Sci::SCI_GETCURRENTPOS);
  const int caretLine = static_cast<int>(FEditor.SendScintilla(Sci::SCI_LINEFROMPOSITION, caret));
  const std::optional<int> line = Line(number);
  int& handle = FHandles[static_cast<size_t>(number)];
  if (line)
    FEditor.markerDeleteHandle(handle);
  handle = -1;
  if (line == caretLine)
    return;
  handle = FEditor.markerAdd(caretLine, number);
  const long lineStart =
      FEditor.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(caretLine));
  FColumns[static_cast<size_t>(number)] = FEditor.BytePosition(caret) - FEditor.BytePosition(lineStart);
}

void TSynEditBookmarks::GoTo(int number) {
  const std::optional<int> line = Line(number);
  if (!line)
    return;
  const long lineStart = FEditor.BytePosition(
      FEditor.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(*line)));
  const long lineEnd = FEditor.BytePosition(
      FEditor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(*line)));
  // The line may have become shorter since the bookmark was set.
  const long target = std::min(lineStart + FColumns[static_cast<size_t>(number)], lineEnd);
  FEditor.SendScintilla(Sci::SCI_GOTOPOS, FEditor.EditorPosition(target));
  // Up and Down from here keep to the bookmark's column, not to the one the caret had before.
  FEditor.SendScintilla(Sci::SCI_CHOOSECARETX);
}

void TSynEditBookmarks::ClearAll() {
  for (int number = 0; number < kCount; ++number)
    FEditor.markerDelete(-1, number);
  FHandles.fill(-1);
}

bool TSynEditBookmarks::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &FEditor || event->type() != QEvent::KeyPress)
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers =
      key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (modifiers != Qt::ControlModifier && modifiers != (Qt::ControlModifier | Qt::ShiftModifier))
    return false;
  const std::optional<int> digit = DigitKey(*key);
  if (!digit)
    return false;
  FEditor.ProcessCommand(
      {modifiers & Qt::ShiftModifier ? TSynEditorCommand::SetMarker : TSynEditorCommand::GotoMarker,
       {},
       *digit});
  return true;
}
