// Bookmarks 0 to 9 of the editor: Ctrl+Shift+digit sets, moves or removes one, Ctrl+digit goes to it, and
// each is drawn in the gutter as its digit's image.
#pragma once

#include <QImage>
#include <QObject>
#include <array>
#include <optional>

class TSynEdit;
class TSynEditEngine;
class QKeyEvent;

class TSynEditBookmarks : public QObject {
public:
  static constexpr int kCount = 10;

  // Attaches to `editor`, which owns it, and to its engine.
  TSynEditBookmarks(TSynEdit& editor, TSynEditEngine& engine);

  // Image n is drawn for bookmark n; an empty image keeps the digit drawn as text.
  void SetImages(const std::array<QImage, kCount>& images);

  // Bookmark n's line, or none when it is not set.
  std::optional<int> Line(int number) const;
  // Not set: set at the caret. Set on the caret's line: removed. Set on another line: moved to the caret.
  void Toggle(int number);
  // Puts the caret where bookmark n was set and clears the selection; nothing when it is not set.
  void GoTo(int number);
  void ClearAll();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TSynEdit& FEditor;
  TSynEditEngine& FEngine;
  // The engine's marker handles, which follow their lines through edits; -1 when not set.
  std::array<int, kCount> FHandles;
  // The byte column each bookmark was set at.
  std::array<long, kCount> FColumns{};
};

// The digit key pressed, 0 to 9, whatever character the keyboard layout gives it with Shift: found from the
// key's position on the keyboard where the platform reports it, otherwise from the key itself.
std::optional<int> DigitKey(const QKeyEvent& event);
