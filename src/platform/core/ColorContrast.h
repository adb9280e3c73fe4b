// How readable one colour is on another, by the web's accessibility measure: relative luminance and contrast
// ratio; and the nearest colour of the same hue that is readable. Fixed colours only: theme colours are
// resolved by whoever paints.
#pragma once

#include "platform/core/Graphics.h"

// The least contrast ratio at which text counts as readable (the AA level for normal text).
inline constexpr double kReadableContrast = 4.5;

// 0 for black to 1 for white, as the eye weighs the three primaries.
double RelativeLuminance(TColor color);

// From 1 (the same luminance) to 21 (black on white); the same whichever colour is the text.
double ContrastRatio(TColor first, TColor second);

// `text` when it is readable on `background`; otherwise the colour of the same hue and saturation whose
// lightness is nearest to its own while readable.
TColor ReadableColor(TColor text, TColor background);

// The colours drawn around the text: the caret, the selection and the margins beside the text (line numbers,
// fold marks). Each is readable by the rule above where it is drawn.
struct TEditorChrome {
  TColor Caret;         // on the paper
  TColor SelectionBack; // against the paper, so that the selection shows
  TColor SelectionText; // on the selection
  TColor MarginBack;
  TColor MarginText; // line numbers and fold marks, on the margin
  bool operator==(const TEditorChrome&) const = default;
};

// From the fixed colours of the paper, the margin, the text and the theme's selection and its text.
TEditorChrome ReadableChrome(TColor paper, TColor margin, TColor text, TColor selection,
                             TColor selectionText);
