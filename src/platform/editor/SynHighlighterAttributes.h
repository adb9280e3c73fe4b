// A named display style for one kind of token: the colours and font style a painter draws it in.
#pragma once

#include "platform/core/Graphics.h"

#include <functional>
#include <string>

class TSynHighlighterAttributes {
public:
  // The values given here are the attribute's defaults as well as its current values.
  TSynHighlighterAttributes(std::string name, TColor foreground, TColor background, TFontStyles style);
  TSynHighlighterAttributes(const TSynHighlighterAttributes&) = delete;
  TSynHighlighterAttributes& operator=(const TSynHighlighterAttributes&) = delete;

  const std::string& Name() const { return FName; }

  // clNone: the painter uses the editor's font colour.
  TColor Foreground() const { return FForeground; }
  void SetForeground(TColor value);
  // clNone: the painter uses the background of the whole text area.
  TColor Background() const { return FBackground; }
  void SetBackground(TColor value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles value);

  TColor ForegroundDefault() const { return FForegroundDefault; }
  TColor BackgroundDefault() const { return FBackgroundDefault; }
  TFontStyles StyleDefault() const { return FStyleDefault; }

  // Called after a setter changed a value; setting the value an attribute already has calls nothing.
  void SetOnChange(std::function<void()> onChange) { FOnChange = std::move(onChange); }

private:
  void Changed();

  const std::string FName;
  TColor FForeground;
  TColor FBackground;
  TFontStyles FStyle;
  const TColor FForegroundDefault;
  const TColor FBackgroundDefault;
  const TFontStyles FStyleDefault;
  std::function<void()> FOnChange;
};
