// The main window's colouring of INI text, applied to its highlighter when the window is created.
#pragma once

#include "highlight/SynHighlighterDialect.h"
#include "highlight/SynHighlighterIni.h"

// Section headers white on blue without bold, keys dark red, strings blue-grey; sends at most one change
// notice.
void ApplyKorvexStyles(TSynIniSyn& highlighter);
// The same for the other dialects' scanner, whose desktop locales and git subsections show as keys and
// sections do.
void ApplyKorvexStyles(TSynDialectSyn& highlighter);
