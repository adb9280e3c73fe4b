// The keystroke table, and the commands the editing engine lacks: the top or bottom line of the page shown,
// the matching bracket, block indent and unindent, and selections shaped by the selection mode.
#include "platform/editor/SynEditKeyCmds.h"

#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditIndent.h"
#include "platform/editor/engine/SynEditEngine.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace {

using Cmd = TSynEditorCommand;

// Modifier sets the table below uses; key lookups compare them after Relevant masks an event's
// modifiers.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kShiftAlt = Qt::ShiftModifier | Qt::AltModifier;

// Columns a block indent adds, and at most removes again.
constexpr int kBlockIndent = 2;

// Each key and modifier pair appears once. Shift+Backspace deletes back as plain Backspace does.
// Alt+Backspace and Shift+Alt+Backspace are alternatives to Undo and Redo. Enter is listed beside
// Return for the keypad key.
constexpr std::array kKeystrokes{
    TSynEditKeystroke{Qt::Key_Left, kNone, Cmd::Left},
    TSynEditKeystroke{Qt::Key_Left, kShift, Cmd::SelLeft},
    TSynEditKeystroke{Qt::Key_Right, kNone, Cmd::Right},
    TSynEditKeystroke{Qt::Key_Right, kShift, Cmd::SelRight},
    TSynEditKeystroke{Qt::Key_Up, kNone, Cmd::Up},
    TSynEditKeystroke{Qt::Key_Up, kShift, Cmd::SelUp},
    TSynEditKeystroke{Qt::Key_Down, kNone, Cmd::Down},
    TSynEditKeystroke{Qt::Key_Down, kShift, Cmd::SelDown},
    TSynEditKeystroke{Qt::Key_Left, kCtrl, Cmd::WordLeft},
    TSynEditKeystroke{Qt::Key_Left, kCtrlShift, Cmd::SelWordLeft},
    TSynEditKeystroke{Qt::Key_Right, kCtrl, Cmd::WordRight},
    TSynEditKeystroke{Qt::Key_Right, kCtrlShift, Cmd::SelWordRight},
    TSynEditKeystroke{Qt::Key_Up, kCtrl, Cmd::ScrollUp},
    TSynEditKeystroke{Qt::Key_Down, kCtrl, Cmd::ScrollDown},
    TSynEditKeystroke{Qt::Key_Home, kNone, Cmd::LineStart},
    TSynEditKeystroke{Qt::Key_Home, kShift, Cmd::SelLineStart},
    TSynEditKeystroke{Qt::Key_End, kNone, Cmd::LineEnd},
    TSynEditKeystroke{Qt::Key_End, kShift, Cmd::SelLineEnd},
    TSynEditKeystroke{Qt::Key_Home, kCtrl, Cmd::EditorTop},
    TSynEditKeystroke{Qt::Key_Home, kCtrlShift, Cmd::SelEditorTop},
    TSynEditKeystroke{Qt::Key_End, kCtrl, Cmd::EditorBottom},
    TSynEditKeystroke{Qt::Key_End, kCtrlShift, Cmd::SelEditorBottom},
    TSynEditKeystroke{Qt::Key_PageUp, kNone, Cmd::PageUp},
    TSynEditKeystroke{Qt::Key_PageUp, kShift, Cmd::SelPageUp},
    TSynEditKeystroke{Qt::Key_PageDown, kNone, Cmd::PageDown},
    TSynEditKeystroke{Qt::Key_PageDown, kShift, Cmd::SelPageDown},
    TSynEditKeystroke{Qt::Key_PageUp, kCtrl, Cmd::PageTop},
    TSynEditKeystroke{Qt::Key_PageUp, kCtrlShift, Cmd::SelPageTop},
    TSynEditKeystroke{Qt::Key_PageDown, kCtrl, Cmd::PageBottom},
    TSynEditKeystroke{Qt::Key_PageDown, kCtrlShift, Cmd::SelPageBottom},
    TSynEditKeystroke{Qt::Key_Insert, kNone, Cmd::ToggleMode},
    TSynEditKeystroke{Qt::Key_Delete, kNone, Cmd::DeleteChar},
    TSynEditKeystroke{Qt::Key_Backspace, kNone, Cmd::DeleteLastChar},
    TSynEditKeystroke{Qt::Key_Backspace, kShift, Cmd::DeleteLastChar},
    TSynEditKeystroke{Qt::Key_Backspace, kCtrl, Cmd::DeleteLastWord},
    TSynEditKeystroke{Qt::Key_T, kCtrl, Cmd::DeleteWord},
    TSynEditKeystroke{Qt::Key_Y, kCtrl, Cmd::DeleteLine},
    TSynEditKeystroke{Qt::Key_Y, kCtrlShift, Cmd::DeleteEol},
    TSynEditKeystroke{Qt::Key_Return, kNone, Cmd::LineBreak},
    TSynEditKeystroke{Qt::Key_Enter, kNone, Cmd::LineBreak},
    TSynEditKeystroke{Qt::Key_Return, kShift, Cmd::LineBreak},
    TSynEditKeystroke{Qt::Key_Enter, kShift, Cmd::LineBreak},
    TSynEditKeystroke{Qt::Key_M, kCtrl, Cmd::LineBreak},
    TSynEditKeystroke{Qt::Key_N, kCtrl, Cmd::InsertLine},
    TSynEditKeystroke{Qt::Key_I, kCtrlShift, Cmd::BlockIndent},
    TSynEditKeystroke{Qt::Key_U, kCtrlShift, Cmd::BlockUnindent},
    TSynEditKeystroke{Qt::Key_A, kCtrl, Cmd::SelectAll},
    TSynEditKeystroke{Qt::Key_C, kCtrl, Cmd::Copy},
    TSynEditKeystroke{Qt::Key_Insert, kCtrl, Cmd::Copy},
    TSynEditKeystroke{Qt::Key_X, kCtrl, Cmd::Cut},
    TSynEditKeystroke{Qt::Key_Delete, kShift, Cmd::Cut},
    TSynEditKeystroke{Qt::Key_V, kCtrl, Cmd::Paste},
    TSynEditKeystroke{Qt::Key_Insert, kShift, Cmd::Paste},
    TSynEditKeystroke{Qt::Key_Z, kCtrl, Cmd::Undo},
    TSynEditKeystroke{Qt::Key_Backspace, kAlt, Cmd::Undo},
    TSynEditKeystroke{Qt::Key_Z, kCtrlShift, Cmd::Redo},
    TSynEditKeystroke{Qt::Key_Backspace, kShiftAlt, Cmd::Redo},
    TSynEditKeystroke{Qt::Key_N, kCtrlShift, Cmd::NormalSelect},
    TSynEditKeystroke{Qt::Key_C, kCtrlShift, Cmd::ColumnSelect},
    TSynEditKeystroke{Qt::Key_L, kCtrlShift, Cmd::LineSelect},
    TSynEditKeystroke{Qt::Key_B, kCtrlShift, Cmd::MatchBracket},
    TSynEditKeystroke{Qt::Key_F1, kCtrl, Cmd::ContextHelp},
};

// A selection made in line mode covers whole lines, from the start of the first to the end of the last.
void WidenToLines(TSynEditEngine& engine) {
  const long anchor = engine.Anchor();
  const long caret = engine.Caret();
  const bool forward = caret >= anchor;
  const long start = engine.LineStart(engine.LineOf(forward ? anchor : caret));
  const long end = engine.LineEnd(engine.LineOf(forward ? caret : anchor));
  if (forward)
    engine.SetSelection(start, end);
  else
    engine.SetSelection(end, start);
}

// A movement with Shift: `column` is the engine's rectangular form where it has one, `stream` where it has
// none.
void Extend(const TSynEdit& editor, TSynEditEngine& engine, TEngineCommand stream, TEngineCommand column) {
  // Column mode uses the rectangular command. Line mode runs the stream command and then widens
  // the result to whole lines. Normal mode falls through to the plain stream command.
  switch (editor.SelectionMode()) {
  case TSynSelectionMode::Column:
    engine.Run(column);
    return;
  case TSynSelectionMode::Line:
    engine.Run(stream);
    WidenToLines(engine);
    return;
  case TSynSelectionMode::Normal:
    break;
  }
  engine.Run(stream);
}

// For movements the engine has no rectangular form of, column mode extends as a stream.
void Extend(const TSynEdit& editor, TSynEditEngine& engine, TEngineCommand stream) {
  Extend(editor, engine, stream, stream);
}

// The caret to the top or bottom line of the page shown, in the column it is in.
void MoveToPageEdge(const TSynEdit& editor, TSynEditEngine& engine, bool bottom, bool extend) {
  // `visible` counts display lines. For the bottom edge, LinesOnScreen (taken as at least 1) minus
  // 1 is added. DocLineOfVisible maps the display line to a document line, and min keeps a page
  // that runs past the text on its last line.
  const long lastLine = engine.LineCount() - 1;
  long visible = engine.FirstVisibleLine();
  if (bottom)
    visible += std::max(engine.LinesOnScreen(), 1L) - 1;
  const long line = std::min(engine.DocLineOfVisible(visible), lastLine);
  // The caret keeps its column: FindColumn finds that column on the target line.
  const long target = engine.FindColumn(line, engine.Column(engine.Caret()));
  if (!extend) {
    engine.GoTo(target);
    return;
  }
  // When extending, only the caret moves, then line mode widens the selection and the caret is
  // scrolled into view.
  engine.SetCaret(target);
  if (editor.SelectionMode() == TSynSelectionMode::Line)
    WidenToLines(engine);
  engine.ScrollCaret();
}

// The bracket at the caret, or else the one just before it, to its partner.
void MoveToMatchingBracket(TSynEditEngine& engine) {
  const long caret = engine.Caret();
  // The character at the caret is tried first, then the one before it; at document start the -1 is
  // skipped. A negative BraceMatch means there is no partner, and then the caret stays.
  for (const long at : {caret, caret - 1}) {
    if (at < 0)
      continue;
    const long match = engine.BraceMatch(at);
    if (match >= 0) {
      engine.GoTo(match);
      return;
    }
  }
}

// The lines the selection touches; a selection ending at the start of a line leaves that line out.
std::pair<long, long> SelectedLines(const TSynEditEngine& engine) {
  const long end = engine.SelectionEnd();
  const long first = engine.LineOf(engine.SelectionStart());
  long last = engine.LineOf(end);
  if (last > first && engine.LineStart(last) == end)
    --last;
  return {first, last};
}

// Adds kBlockIndent blanks before each selected line, or takes up to as many leading blanks (or one tab)
// away; the selection keeps covering the same text.
void IndentBlock(TSynEdit& editor, TSynEditEngine& engine, bool unindent) {
  // Anchor and caret are carried through each line's edit by hand and set once at the end. All
  // edits happen inside one transaction, committed after the loop.
  const auto [first, last] = SelectedLines(engine);
  long anchor = engine.Anchor();
  long caret = engine.Caret();
  TSynEditTransaction transaction(editor);
  for (long line = first; line <= last; ++line) {
    const long start = engine.LineStart(line);
    long end = start;
    if (unindent) {
      const long lineEnd = engine.LineEnd(line);
      // Unindent takes away one leading tab, or else up to kBlockIndent leading spaces, never a
      // mix of the two.
      if (end < lineEnd && engine.CharAt(end) == '\t')
        ++end;
      else
        while (end < lineEnd && end - start < kBlockIndent && engine.CharAt(end) == ' ')
          ++end;
    }
    const std::string_view blanks = unindent ? std::string_view() : std::string_view("  ", kBlockIndent);
    // The length change of this line: +2 for an indent, -2 or -1 for two spaces or one tab
    // removed, 0 when there was nothing to remove.
    const long change = static_cast<long>(blanks.size()) - (end - start);
    // A position at the line start stays there, so that a selection from there takes the new blanks in;
    // positions inside removed blanks fall to the line start.
    const auto follow = [&](long& position) {
      // Positions are updated line by line in step with the replacements, so they stay in the
      // document's current coordinates. Example: removing two spaces at line start 10 moves a
      // caret at 11 to 10 and a caret at 15 to 13; positions on earlier lines are left alone.
      if (position > start && position >= end)
        position += change;
      else if (position > start)
        position = start;
    };
    follow(anchor);
    follow(caret);
    engine.Replace(start, end, blanks);
  }
  engine.SetSelection(anchor, caret);
  transaction.Commit();
}

void InsertLine(const TSynEdit& editor, TSynEditEngine& engine) {
  const long caret = engine.Caret();
  // The break replaces any selection. The caret then goes to the smaller of its old and new
  // places. With no selection that is its old place, before the break, so the new empty line opens
  // below the caret.
  engine.ReplaceSelection(LineBreakText(editor.Lines().LineBreak()));
  engine.GoTo(std::min(caret, engine.Caret()));
}

} // namespace

// The built-in table, which every TSynEditKeystrokes starts from.
std::span<const TSynEditKeystroke> StandardKeystrokes() {
  return kKeystrokes;
}

namespace {

// Only Shift, Ctrl, Alt and Meta count. Other flags, such as the keypad one that comes with Enter
// on the keypad, are dropped, so that key still matches its entries.
Qt::KeyboardModifiers Relevant(Qt::KeyboardModifiers modifiers) {
  return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

// A new set starts as a copy of the standard table, which later Add and Remove calls change.
TSynEditKeystrokes::TSynEditKeystrokes() {
  const std::span<const TSynEditKeystroke> standard = StandardKeystrokes();
  FItems.assign(standard.begin(), standard.end());
}

void TSynEditKeystrokes::Add(const TSynEditKeystroke& keystroke) {
  // Any binding of the same key and modifiers is replaced, so each pair stays bound to one
  // command. The stored modifiers are masked like those Find compares against.
  std::erase_if(FItems, [&](const TSynEditKeystroke& item) {
    return item.Key == keystroke.Key && item.Modifiers == Relevant(keystroke.Modifiers);
  });
  FItems.push_back({keystroke.Key, Relevant(keystroke.Modifiers), keystroke.Command});
}

void TSynEditKeystrokes::Remove(TSynEditorCommand command) {
  // Every key bound to the command loses its binding.
  std::erase_if(FItems, [&](const TSynEditKeystroke& item) { return item.Command == command; });
}

std::optional<TSynEditorCommand> TSynEditKeystrokes::Find(int key, Qt::KeyboardModifiers modifiers) const {
  // Add keeps one entry per pair, so the first match is the only one; an unbound key gives none.
  const auto found = std::ranges::find_if(FItems, [&](const TSynEditKeystroke& item) {
    return item.Key == key && item.Modifiers == Relevant(modifiers);
  });
  if (found == FItems.end())
    return std::nullopt;
  return found->Command;
}

void ExecuteCommand(TSynEdit& editor, TSynEditEngine& engine, const TSynCommand& command) {
  // Plain moves run one engine command. Shifted moves go through Extend so that the selection mode
  // shapes them. Other commands go to helpers above or to the editor.
  switch (command.Command) {
  case Cmd::Left:
    engine.Run(TEngineCommand::CharLeft);
    break;
  case Cmd::SelLeft:
    Extend(editor, engine, TEngineCommand::CharLeftExtend, TEngineCommand::CharLeftRectExtend);
    break;
  case Cmd::Right:
    engine.Run(TEngineCommand::CharRight);
    break;
  case Cmd::SelRight:
    Extend(editor, engine, TEngineCommand::CharRightExtend, TEngineCommand::CharRightRectExtend);
    break;
  case Cmd::Up:
    engine.Run(TEngineCommand::LineUp);
    break;
  case Cmd::SelUp:
    Extend(editor, engine, TEngineCommand::LineUpExtend, TEngineCommand::LineUpRectExtend);
    break;
  case Cmd::Down:
    engine.Run(TEngineCommand::LineDown);
    break;
  case Cmd::SelDown:
    Extend(editor, engine, TEngineCommand::LineDownExtend, TEngineCommand::LineDownRectExtend);
    break;
  case Cmd::WordLeft:
    engine.Run(TEngineCommand::WordLeft);
    break;
  case Cmd::SelWordLeft:
    Extend(editor, engine, TEngineCommand::WordLeftExtend);
    break;
  case Cmd::WordRight:
    engine.Run(TEngineCommand::WordRight);
    break;
  case Cmd::SelWordRight:
    Extend(editor, engine, TEngineCommand::WordRightExtend);
    break;
  case Cmd::ScrollUp:
    engine.Run(TEngineCommand::LineScrollUp);
    break;
  case Cmd::ScrollDown:
    engine.Run(TEngineCommand::LineScrollDown);
    break;
  case Cmd::LineStart:
    engine.Run(TEngineCommand::Home);
    break;
  case Cmd::SelLineStart:
    Extend(editor, engine, TEngineCommand::HomeExtend, TEngineCommand::HomeRectExtend);
    break;
  case Cmd::LineEnd:
    engine.Run(TEngineCommand::LineEnd);
    break;
  case Cmd::SelLineEnd:
    Extend(editor, engine, TEngineCommand::LineEndExtend, TEngineCommand::LineEndRectExtend);
    break;
  case Cmd::EditorTop:
    engine.Run(TEngineCommand::DocumentStart);
    break;
  case Cmd::SelEditorTop:
    Extend(editor, engine, TEngineCommand::DocumentStartExtend);
    break;
  case Cmd::EditorBottom:
    engine.Run(TEngineCommand::DocumentEnd);
    break;
  case Cmd::SelEditorBottom:
    Extend(editor, engine, TEngineCommand::DocumentEndExtend);
    break;
  case Cmd::PageUp:
    engine.Run(TEngineCommand::PageUp);
    break;
  case Cmd::SelPageUp:
    Extend(editor, engine, TEngineCommand::PageUpExtend, TEngineCommand::PageUpRectExtend);
    break;
  case Cmd::PageDown:
    engine.Run(TEngineCommand::PageDown);
    break;
  case Cmd::SelPageDown:
    Extend(editor, engine, TEngineCommand::PageDownExtend, TEngineCommand::PageDownRectExtend);
    break;
  case Cmd::PageTop:
    MoveToPageEdge(editor, engine, false, false);
    break;
  case Cmd::SelPageTop:
    MoveToPageEdge(editor, engine, false, true);
    break;
  case Cmd::PageBottom:
    MoveToPageEdge(editor, engine, true, false);
    break;
  case Cmd::SelPageBottom:
    MoveToPageEdge(editor, engine, true, true);
    break;
  case Cmd::ToggleMode:
    editor.SetInsertMode(!editor.InsertMode());
    break;
  case Cmd::DeleteChar:
    engine.Run(TEngineCommand::Clear);
    break;
  case Cmd::DeleteLastChar:
    // Backspace first tries to go back to an indentation level above; only when SmartTabDelete
    // declines is one character deleted.
    if (!SmartTabDelete(editor, engine))
      engine.Run(TEngineCommand::DeleteBack);
    break;
  case Cmd::DeleteLastWord:
    engine.Run(TEngineCommand::DeleteWordLeft);
    break;
  case Cmd::DeleteWord:
    engine.Run(TEngineCommand::DeleteWordRightEnd);
    break;
  case Cmd::DeleteLine:
    engine.Run(TEngineCommand::LineDelete);
    break;
  case Cmd::DeleteEol:
    engine.Run(TEngineCommand::DeleteLineRight);
    break;
  case Cmd::LineBreak:
    IndentingLineBreak(editor, engine);
    break;
  case Cmd::InsertLine:
    InsertLine(editor, engine);
    break;
  case Cmd::BlockIndent:
    IndentBlock(editor, engine, false);
    break;
  case Cmd::BlockUnindent:
    IndentBlock(editor, engine, true);
    break;
  case Cmd::SelectAll:
    // The anchor goes to 0 and the caret to the text's end.
    engine.SetSelection(0, engine.Length());
    break;
  case Cmd::Copy:
    engine.Run(TEngineCommand::Copy);
    break;
  case Cmd::Cut:
    engine.Run(TEngineCommand::Cut);
    break;
  case Cmd::Paste:
    engine.Run(TEngineCommand::Paste);
    break;
  case Cmd::Undo:
    editor.Undo();
    break;
  case Cmd::Redo:
    editor.Redo();
    break;
  case Cmd::NormalSelect:
    editor.SetSelectionMode(TSynSelectionMode::Normal);
    break;
  case Cmd::ColumnSelect:
    editor.SetSelectionMode(TSynSelectionMode::Column);
    break;
  case Cmd::LineSelect:
    editor.SetSelectionMode(TSynSelectionMode::Line);
    break;
  case Cmd::MatchBracket:
    MoveToMatchingBracket(engine);
    break;
  case Cmd::Char:
  case Cmd::String:
    // Typed text goes to the editor as bytes rather than to the engine directly.
    editor.TypeBytes(command.Text);
    break;
  case Cmd::GotoPosition:
    // The command's Data is handed to the editor as the caret's new position.
    editor.SetCaret(command.Data);
    break;
  case Cmd::SelectToPosition:
    editor.ExtendSelectionTo(command.Data);
    break;
  // Data carries the bookmark digit from the key filter. Line and Toggle ignore numbers outside 0
  // to 9.
  case Cmd::GotoMarker:
    editor.Bookmarks().GoTo(static_cast<int>(command.Data));
    break;
  case Cmd::SetMarker:
    editor.Bookmarks().Toggle(static_cast<int>(command.Data));
    break;
  // No context-help handler is set.
  case Cmd::ContextHelp:
  // UserFirst has no action here.
  case Cmd::UserFirst:
    break;
  }
}
