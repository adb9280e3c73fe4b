// The main window's commands as data: one row per action, per menu item, per toolbar button and per image,
// read like the design's tables. Behaviour stays in the window's handlers, bound to the actions by name.
#pragma once

#include "platform/forms/ShortCut.h"

#include <span>

inline constexpr int kNoImage = -1;

// What serves an action. Edit actions are served by the editor while it has the focus; the others run the
// handler the window binds to them by name, and do nothing until one is bound.
enum class TActionKind {
  Action,
  EditCut,
  EditCopy,
  EditPaste,
  EditSelectAll,
  EditUndo,
  FileOpen,
  FileSaveAs,
  FilePrintSetup,
  BrowseURL,
  ColorSelect,
};

struct TActionRow {
  const char* Name;
  TActionKind Kind;
  const char* Caption;
  TShortCut ShortCut;
  const char* Hint; // short text, '|', long text; only the short text is ever shown; null for none
  int ImageIndex;
};

// A menu item is bound to an action, or to a handler of its own when Action is null. A submenu is a menu item
// whose name its own items give as their menu.
struct TMenuItemRow {
  const char* Menu;     // the menu's component name: a menu of the menu bar, or a submenu
  const char* MenuText; // its caption, given on the menu's first row
  const char* Name;     // the item's component name; "-" captions are separators
  const char* Action;
  const char* Caption; // for items with a handler of their own
  const char* Hint;
  int ImageIndex;
  bool ShowsCheck = false;
  bool Hidden = false; // made visible at start-up by whoever gives the item its handler
  bool Submenu = false;
};

// A toolbar button bound to an action; a null action is a separator.
struct TToolButtonRow {
  const char* Name;
  const char* Action;
};

// One picture of an image list: its own artwork, and the desktop theme's icon for the same purpose.
struct TImageRow {
  int Index;
  const char* Resource;
  const char* ThemeName; // null when no theme icon means the same
};

std::span<const TActionRow> MainActions();
std::span<const TMenuItemRow> MainMenuItems();
std::span<const TToolButtonRow> ToolBarButtons();
std::span<const TImageRow> ToolImageRows();
