// Bookmarks as engine markers 0 to 9, one per digit, so that they move with their lines as text is edited.
#include "platform/editor/SynEditBookmarks.h"

#include "platform/editor/SynEdit.h"
#include "platform/editor/engine/SynEditView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <algorithm>

namespace {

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

TSynEditBookmarks::TSynEditBookmarks(TSynEdit& editor, TSynEditEngine& engine)
    : QObject(&editor), FEditor(editor), FEngine(engine) {
  FHandles.fill(-1);
  for (int number = 0; number < kCount; ++number)
    FEngine.DefineMarker(number, static_cast<char>('0' + number));
  FEngine.View().installEventFilter(this);
}

void TSynEditBookmarks::SetImages(const std::array<QImage, kCount>& images) {
  for (int number = 0; number < kCount; ++number) {
    if (images[static_cast<size_t>(number)].isNull())
      FEngine.DefineMarker(number, static_cast<char>('0' + number));
    else
      FEngine.DefineMarker(number, images[static_cast<size_t>(number)]);
  }
}

std::optional<int> TSynEditBookmarks::Line(int number) const {
  if (number < 0 || number >= kCount || FHandles[static_cast<size_t>(number)] < 0)
    return std::nullopt;
  const long line = FEngine.MarkerLine(FHandles[static_cast<size_t>(number)]);
  return line < 0 ? std::nullopt : std::optional<int>(static_cast<int>(line));
}

void TSynEditBookmarks::Toggle(int number) {
  if (number < 0 || number >= kCount)
    return;
  const long caret = FEditor.Caret();
  const int caretLine = FEditor.LineOf(caret);
  const std::optional<int> line = Line(number);
  int& handle = FHandles[static_cast<size_t>(number)];
  if (line)
    FEngine.DeleteMarkerHandle(handle);
  handle = -1;
  if (line == caretLine)
    return;
  handle = FEngine.AddMarker(caretLine, number);
  FColumns[static_cast<size_t>(number)] = caret - FEditor.LineStart(caretLine);
}

void TSynEditBookmarks::GoTo(int number) {
  const std::optional<int> line = Line(number);
  if (!line)
    return;
  // The line may have become shorter since the bookmark was set. Up and Down from there keep to the
  // bookmark's column, not to the one the caret had before.
  FEditor.SetCaret(
      std::min(FEditor.LineStart(*line) + FColumns[static_cast<size_t>(number)], FEditor.LineEnd(*line)));
}

void TSynEditBookmarks::ClearAll() {
  for (int number = 0; number < kCount; ++number)
    FEngine.DeleteMarkerEverywhere(number);
  FHandles.fill(-1);
}

bool TSynEditBookmarks::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &FEngine.View() || event->type() != QEvent::KeyPress)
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
