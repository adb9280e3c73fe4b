// Colours as Qt draws them: fixed colours by their red, green and blue, theme colours from the palette.
#pragma once

#include "platform/core/Graphics.h"

#include <QColor>

QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);
// The colour as drawn: a theme colour resolved to its red, green and blue.
TColor ShownColor(TColor color);
