// Display attributes: value changes are passed to the owning highlighter, which tells the editors to repaint.
#include "platform/editor/SynHighlighterAttributes.h"

// Current values and defaults start equal; the defaults are const and stay as given here.
TSynHighlighterAttributes::TSynHighlighterAttributes(std::string name, TColor foreground, TColor background,
                                                     TFontStyles style)
    : FName(std::move(name)), FForeground(foreground), FBackground(background), FStyle(style),
      FForegroundDefault(foreground), FBackgroundDefault(background), FStyleDefault(style) {
}

void TSynHighlighterAttributes::SetForeground(TColor value) {
  // An equal value returns before Changed, so no notice goes out; the other two setters do the
  // same.
  if (value == FForeground)
    return;
  FForeground = value;
  Changed();
}

void TSynHighlighterAttributes::SetBackground(TColor value) {
  if (value == FBackground)
    return;
  FBackground = value;
  Changed();
}

void TSynHighlighterAttributes::SetStyle(TFontStyles value) {
  if (value == FStyle)
    return;
  FStyle = value;
  Changed();
}

void TSynHighlighterAttributes::Changed() {
  // Without a callback, as before AddAttribute has set one, a change notifies nobody.
  if (FOnChange)
    FOnChange();
}
