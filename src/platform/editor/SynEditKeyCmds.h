// The editor's commands and the keystroke table that binds keys to them, kept as data so that the editor
// answers exactly the keys listed and no other binding of the editing engine.
#pragma once

#include <Qt>
#include <optional>
#include <span>

class TSynEdit;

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

// The command bound to a key with Shift, Ctrl and Alt as given; the keypad's keys count as the main ones.
std::optional<TSynEditorCommand> FindKeystroke(int key, Qt::KeyboardModifiers modifiers);

// Carries out `command` on `editor` as its key would.
void ExecuteCommand(TSynEdit& editor, TSynEditorCommand command);
