// The main window's colouring of INI text, applied to its highlighter when the window is created.
#pragma once

#include "highlight/SynHighlighterIni.h"

// Section headers white on blue without bold, keys dark red, strings blue-grey; sends at most one change
// notice.
void ApplyKorvexStyles(TSynIniSyn& highlighter);
