// The engine widens its scroll range whenever it scrolls to show a caret further right, and the range is left
// as wide: narrowing it again would put the caret out of view, and make the engine scroll back to it on the
// next update, and so on for ever.
#include "platform/editor/SynEditScrollRange.h"

#include "platform/editor/SynEdit.h"
#include "platform/editor/engine/SynEditEngine.h"

#include <algorithm>

TSynEditScrollRange::TSynEditScrollRange(TSynEdit& editor, TSynEditEngine& engine)
    : QObject(&editor), FEngine(engine) {
  FEngine.SetScrollWidthTracking(false);
  Reset();
  FEngine.OnUpdate(this, [this](bool selection) { Update(selection); });
}

// MaxScrollWidth columns of the editor's fixed-pitch font.
long TSynEditScrollRange::Width() const {
  return TSynEdit::kMaxScrollWidth * FEngine.TextWidth(TSynEditEngine::kDefaultStyle, "X");
}

void TSynEditScrollRange::Reset() {
  FEngine.SetScrollWidth(Width());
}

void TSynEditScrollRange::Update(bool selection) {
  if (selection) {
    // The column is counted from the line's start: only for a caret beyond the line's end, never on a long
    // line's every caret move.
    const long beyond = FEngine.CaretVirtualSpace();
    const long column = beyond > 0 ? FEngine.Column(FEngine.Caret()) : 0;
    if (beyond > 0 && column + beyond > TSynEdit::kMaxScrollWidth) {
      const long limited = std::max(TSynEdit::kMaxScrollWidth - column, 0L);
      FEngine.SetCaretVirtualSpace(limited);
      if (FEngine.SelectionEmpty())
        FEngine.SetAnchorVirtualSpace(limited);
    }
  }
  // A change of font may leave the range short of MaxScrollWidth columns.
  if (FEngine.ScrollWidth() < Width())
    Reset();
}
