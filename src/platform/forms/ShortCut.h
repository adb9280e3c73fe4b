// Shortcuts as stored numbers: a virtual-key code plus Shift 0x2000, Ctrl 0x4000 and Alt 0x8000.
#pragma once

#include <QKeySequence>

using TShortCut = int;

inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

// The key sequence Qt matches for a stored shortcut; 0 gives an empty sequence.
QKeySequence ShortCutToKeySequence(TShortCut shortCut);
