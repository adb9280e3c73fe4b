// The main window's commands as data: one row per action, one row per menu item, read like the design's
// tables.
#pragma once

#include "platform/forms/ShortCut.h"

#include <span>

inline constexpr int kNoImage = -1;

struct TActionRow {
  const char* Name;
  const char* Category;
  const char* Caption;
  TShortCut ShortCut;
  const char* Hint; // short text, '|', long text; only the short text is ever shown
  int ImageIndex;
};

// A menu item is bound to an action, or to a handler of its own when Action is null.
struct TMenuItemRow {
  const char* Menu;     // the menu's component name
  const char* MenuText; // its caption, given on the menu's first row
  const char* Name;     // the item's component name; "-" rows are separators
  const char* Action;
  const char* Caption; // for items with a handler of their own
  const char* Hint;
  int ImageIndex;
};

std::span<const TActionRow> MainActions();
std::span<const TMenuItemRow> MainMenuItems();
