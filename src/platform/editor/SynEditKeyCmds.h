// The editor's commands and the keystroke table that binds keys to them, kept as data so that the editor
// answers exactly the keys listed and no other binding of the editing engine.
#pragma once

#include <Qt>
#include <optional>
#include <span>
#include <string>
#include <vector>

class TSynEdit;
class TSynEditEngine;

enum class TSynEditorCommand {
  Left,
  SelLeft,
  Right,
  SelRight,
  Up,
  SelUp,
  Down,
  SelDown,
  WordLeft,
  SelWordLeft,
  WordRight,
  SelWordRight,
  ScrollUp,
  ScrollDown,
  LineStart,
  SelLineStart,
  LineEnd,
  SelLineEnd,
  EditorTop,
  SelEditorTop,
  EditorBottom,
  SelEditorBottom,
  PageUp,
  SelPageUp,
  PageDown,
  SelPageDown,
  PageTop,
  SelPageTop,
  PageBottom,
  SelPageBottom,
  ToggleMode,
  DeleteChar,
  DeleteLastChar,
  DeleteLastWord,
  DeleteWord,
  DeleteLine,
  DeleteEol,
  LineBreak,
  InsertLine,
  BlockIndent,
  BlockUnindent,
  SelectAll,
  Copy,
  Cut,
  Paste,
  Undo,
  Redo,
  NormalSelect,
  ColumnSelect,
  LineSelect,
  MatchBracket,
  ContextHelp,
  // Text typed: one character, or several that arrived together (an input method's commit).
  Char,
  String,
  // The caret to a position with the selection emptied, or with the anchor left where it is (the mouse).
  GotoPosition,
  SelectToPosition,
  // Bookmark n: go to it; set, move or remove it at the caret.
  GotoMarker,
  SetMarker,
  // Commands from here on belong to what is attached to the editor (the macro recorder): the editor passes
  // them through its command hook and does nothing with them itself.
  UserFirst = 1000,
};

// A command on its way through the editor, with what it needs: the code-page bytes of Char and String, the
// byte offset in the code-page text of GotoPosition and SelectToPosition, the bookmark number of GotoMarker
// and SetMarker.
struct TSynCommand {
  TSynEditorCommand Command;
  std::string Text{};
  long Data = 0;

  bool operator==(const TSynCommand&) const = default;
};

// How a selection made with Shift and the movement keys is shaped.
enum class TSynSelectionMode { Normal, Column, Line };

struct TSynEditKeystroke {
  int Key;
  Qt::KeyboardModifiers Modifiers;
  TSynEditorCommand Command;
};

// The editor's keys. Ctrl+digit and Ctrl+Shift+digit belong to the bookmarks, which find the digit by the
// key's place rather than by its character.
std::span<const TSynEditKeystroke> StandardKeystrokes();

// One editor's keystroke table: the standard keys, and those that what is attached to the editor adds.
class TSynEditKeystrokes {
public:
  TSynEditKeystrokes();

  // Binds a key to a command, in place of the key's binding so far.
  void Add(const TSynEditKeystroke& keystroke);
  // Unbinds every key bound to `command`.
  void Remove(TSynEditorCommand command);
  // The command bound to a key with Shift, Ctrl and Alt as given; the keypad's keys count as the main ones.
  std::optional<TSynEditorCommand> Find(int key, Qt::KeyboardModifiers modifiers) const;

private:
  std::vector<TSynEditKeystroke> FItems;
};

// Carries out `command` on `editor` as its key, typing, mouse click or bookmark key would.
void ExecuteCommand(TSynEdit& editor, TSynEditEngine& engine, const TSynCommand& command);
