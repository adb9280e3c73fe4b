// The keystroke table, and the commands the editing engine lacks: the top or bottom line of the page shown,
// the matching bracket, block indent and unindent, and selections shaped by the selection mode.
#include "platform/editor/SynEditKeyCmds.h"

#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditIndent.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace {

using Sci = QsciScintillaBase;
using Cmd = TSynEditorCommand;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kShiftAlt = Qt::ShiftModifier | Qt::AltModifier;

// Columns a block indent adds, and at most removes again.
constexpr int kBlockIndent = 2;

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

long Send(TSynEdit& editor, unsigned int message, unsigned long wParam = 0, long lParam = 0) {
  return editor.SendScintilla(message, wParam, lParam);
}

long Caret(TSynEdit& editor) {
  return Send(editor, Sci::SCI_GETCURRENTPOS);
}

long LineOf(TSynEdit& editor, long position) {
  return Send(editor, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
}

long LineStart(TSynEdit& editor, long line) {
  return Send(editor, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

// A selection made in line mode covers whole lines, from the start of the first to the end of the last.
void WidenToLines(TSynEdit& editor) {
  const long anchor = Send(editor, Sci::SCI_GETANCHOR);
  const long caret = Caret(editor);
  const bool forward = caret >= anchor;
  const long first = LineOf(editor, forward ? anchor : caret);
  const long last = LineOf(editor, forward ? caret : anchor);
  const long start = LineStart(editor, first);
  const long end = Send(editor, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));
  if (forward)
    Send(editor, Sci::SCI_SETSEL, static_cast<unsigned long>(start), end);
  else
    Send(editor, Sci::SCI_SETSEL, static_cast<unsigned long>(end), start);
}

// A movement with Shift: `column` is the engine's rectangular form where it has one, 0 where it has none.
void Extend(TSynEdit& editor, unsigned int stream, unsigned int column) {
  switch (editor.SelectionMode()) {
  case TSynSelectionMode::Column:
    Send(editor, column != 0 ? column : stream);
    return;
  case TSynSelectionMode::Line:
    Send(editor, stream);
    WidenToLines(editor);
    return;
  case TSynSelectionMode::Normal:
    break;
  }
  Send(editor, stream);
}

// The caret to the top or bottom line of the page shown, in the column it is in.
void MoveToPageEdge(TSynEdit& editor, bool bottom, bool extend) {
  const long lastLine = Send(editor, Sci::SCI_GETLINECOUNT) - 1;
  long visible = Send(editor, Sci::SCI_GETFIRSTVISIBLELINE);
  if (bottom)
    visible += std::max(Send(editor, Sci::SCI_LINESONSCREEN), 1L) - 1;
  const long line =
      std::min(Send(editor, Sci::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(visible)), lastLine);
  const long column = Send(editor, Sci::SCI_GETCOLUMN, static_cast<unsigned long>(Caret(editor)));
  const long target = Send(editor, Sci::SCI_FINDCOLUMN, static_cast<unsigned long>(line), column);
  if (!extend) {
    Send(editor, Sci::SCI_GOTOPOS, static_cast<unsigned long>(target));
    return;
  }
  Send(editor, Sci::SCI_SETCURRENTPOS, static_cast<unsigned long>(target));
  if (editor.SelectionMode() == TSynSelectionMode::Line)
    WidenToLines(editor);
  Send(editor, Sci::SCI_SCROLLCARET);
}

// The bracket at the caret, or else the one just before it, to its partner.
void MoveToMatchingBracket(TSynEdit& editor) {
  const long caret = Caret(editor);
  for (const long at : {caret, caret - 1}) {
    if (at < 0)
      continue;
    const long match = Send(editor, Sci::SCI_BRACEMATCH, static_cast<unsigned long>(at), 0);
    if (match >= 0) {
      Send(editor, Sci::SCI_GOTOPOS, static_cast<unsigned long>(match));
      return;
    }
  }
}

// The lines the selection touches; a selection ending at the start of a line leaves that line out.
std::pair<long, long> SelectedLines(TSynEdit& editor) {
  const long start = Send(editor, Sci::SCI_GETSELECTIONSTART);
  const long end = Send(editor, Sci::SCI_GETSELECTIONEND);
  const long first = LineOf(editor, start);
  long last = LineOf(editor, end);
  if (last > first && LineStart(editor, last) == end)
    --last;
  return {first, last};
}

// Adds kBlockIndent blanks before each selected line, or takes up to as many leading blanks (or one tab)
// away; the selection keeps covering the same text.
void IndentBlock(TSynEdit& editor, bool unindent) {
  const auto [first, last] = SelectedLines(editor);
  long anchor = Send(editor, Sci::SCI_GETANCHOR);
  long caret = Caret(editor);
  editor.BeginUndoBlock();
  for (long line = first; line <= last; ++line) {
    const long start = LineStart(editor, line);
    long end = start;
    if (unindent) {
      const long lineEnd = Send(editor, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
      if (end < lineEnd && Send(editor, Sci::SCI_GETCHARAT, static_cast<unsigned long>(end)) == '\t')
        ++end;
      else
        while (end < lineEnd && end - start < kBlockIndent &&
               Send(editor, Sci::SCI_GETCHARAT, static_cast<unsigned long>(end)) == ' ')
          ++end;
    }
    const std::string_view blanks = unindent ? std::string_view() : std::string_view("  ", kBlockIndent);
    const long change = static_cast<long>(blanks.size()) - (end - start);
    // A position at the line start stays there, so that a selection from there takes the new blanks in;
    // positions inside removed blanks fall to the line start.
    const auto follow = [&](long& position) {
      if (position > start && position >= end)
        position += change;
      else if (position > start)
        position = start;
    };
    follow(anchor);
    follow(caret);
    editor.ReplaceRange(start, end, blanks);
  }
  Send(editor, Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
  editor.EndUndoBlock();
}

void InsertLine(TSynEdit& editor) {
  const long caret = Caret(editor);
  editor.ReplaceSelection(editor.Lines().LineBreak() == TLineBreak::Lf   ? "\n"
                          : editor.Lines().LineBreak() == TLineBreak::Cr ? "\r"
                                                                         : "\r\n");
  Send(editor, Sci::SCI_GOTOPOS, static_cast<unsigned long>(std::min(caret, Caret(editor))));
}

// The engine's position of a byte offset in the code-page text; an offset past the end is the end.
long EnginePosition(TSynEdit& editor, long bytePosition) {
  const long length = Send(editor, Sci::SCI_GETLENGTH);
  return editor.EditorPosition(std::clamp(bytePosition, 0L, editor.BytePosition(length)));
}

// The caret to `position`, the anchor staying: a selection as a drag or a click with Shift makes it.
void SelectTo(TSynEdit& editor, long position) {
  Send(editor, Sci::SCI_SETCURRENTPOS, static_cast<unsigned long>(position));
  Send(editor, Sci::SCI_CHOOSECARETX);
  Send(editor, Sci::SCI_SCROLLCARET);
}

} // namespace

std::span<const TSynEditKeystroke> StandardKeystrokes() {
  return kKeystrokes;
}

namespace {

Qt::KeyboardModifiers Relevant(Qt::KeyboardModifiers modifiers) {
  return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

TSynEditKeystrokes::TSynEditKeystrokes() {
  const std::span<const TSynEditKeystroke> standard = StandardKeystrokes();
  FItems.assign(standard.begin(), standard.end());
}

void TSynEditKeystrokes::Add(const TSynEditKeystroke& keystroke) {
  std::erase_if(FItems, [&](const TSynEditKeystroke& item) {
    return item.Key == keystroke.Key && item.Modifiers == Relevant(keystroke.Modifiers);
  });
  FItems.push_back({keystroke.Key, Relevant(keystroke.Modifiers), keystroke.Command});
}

void TSynEditKeystrokes::Remove(TSynEditorCommand command) {
  std::erase_if(FItems, [&](const TSynEditKeystroke& item) { return item.Command == command; });
}

std::optional<TSynEditorCommand> TSynEditKeystrokes::Find(int key, Qt::KeyboardModifiers modifiers) const {
  const auto found = std::ranges::find_if(FItems, [&](const TSynEditKeystroke& item) {
    return item.Key == key && item.Modifiers == Relevant(modifiers);
  });
  if (found == FItems.end())
    return std::nullopt;
  return found->Command;
}

void ExecuteCommand(TSynEdit& editor, const TSynCommand& command) {
  switch (command.Command) {
  case Cmd::Left:
    Send(editor, Sci::SCI_CHARLEFT);
    break;
  case Cmd::SelLeft:
    Extend(editor, Sci::SCI_CHARLEFTEXTEND, Sci::SCI_CHARLEFTRECTEXTEND);
    break;
  case Cmd::Right:
    Send(editor, Sci::SCI_CHARRIGHT);
    break;
  case Cmd::SelRight:
    Extend(editor, Sci::SCI_CHARRIGHTEXTEND, Sci::SCI_CHARRIGHTRECTEXTEND);
    break;
  case Cmd::Up:
    Send(editor, Sci::SCI_LINEUP);
    break;
  case Cmd::SelUp:
    Extend(editor, Sci::SCI_LINEUPEXTEND, Sci::SCI_LINEUPRECTEXTEND);
    break;
  case Cmd::Down:
    Send(editor, Sci::SCI_LINEDOWN);
    break;
  case Cmd::SelDown:
    Extend(editor, Sci::SCI_LINEDOWNEXTEND, Sci::SCI_LINEDOWNRECTEXTEND);
    break;
  case Cmd::WordLeft:
    Send(editor, Sci::SCI_WORDLEFT);
    break;
  case Cmd::SelWordLeft:
    Extend(editor, Sci::SCI_WORDLEFTEXTEND, 0);
    break;
  case Cmd::WordRight:
    Send(editor, Sci::SCI_WORDRIGHT);
    break;
  case Cmd::SelWordRight:
    Extend(editor, Sci::SCI_WORDRIGHTEXTEND, 0);
    break;
  case Cmd::ScrollUp:
    Send(editor, Sci::SCI_LINESCROLLUP);
    break;
  case Cmd::ScrollDown:
    Send(editor, Sci::SCI_LINESCROLLDOWN);
    break;
  case Cmd::LineStart:
    Send(editor, Sci::SCI_HOME);
    break;
  case Cmd::SelLineStart:
    Extend(editor, Sci::SCI_HOMEEXTEND, Sci::SCI_HOMERECTEXTEND);
    break;
  case Cmd::LineEnd:
    Send(editor, Sci::SCI_LINEEND);
    break;
  case Cmd::SelLineEnd:
    Extend(editor, Sci::SCI_LINEENDEXTEND, Sci::SCI_LINEENDRECTEXTEND);
    break;
  case Cmd::EditorTop:
    Send(editor, Sci::SCI_DOCUMENTSTART);
    break;
  case Cmd::SelEditorTop:
    Extend(editor, Sci::SCI_DOCUMENTSTARTEXTEND, 0);
    break;
  case Cmd::EditorBottom:
    Send(editor, Sci::SCI_DOCUMENTEND);
    break;
  case Cmd::SelEditorBottom:
    Extend(editor, Sci::SCI_DOCUMENTENDEXTEND, 0);
    break;
  case Cmd::PageUp:
    Send(editor, Sci::SCI_PAGEUP);
    break;
  case Cmd::SelPageUp:
    Extend(editor, Sci::SCI_PAGEUPEXTEND, Sci::SCI_PAGEUPRECTEXTEND);
    break;
  case Cmd::PageDown:
    Send(editor, Sci::SCI_PAGEDOWN);
    break;
  case Cmd::SelPageDown:
    Extend(editor, Sci::SCI_PAGEDOWNEXTEND, Sci::SCI_PAGEDOWNRECTEXTEND);
    break;
  case Cmd::PageTop:
    MoveToPageEdge(editor, false, false);
    break;
  case Cmd::SelPageTop:
    MoveToPageEdge(editor, false, true);
    break;
  case Cmd::PageBottom:
    MoveToPageEdge(editor, true, false);
    break;
  case Cmd::SelPageBottom:
    MoveToPageEdge(editor, true, true);
    break;
  case Cmd::ToggleMode:
    editor.SetInsertMode(!editor.InsertMode());
    break;
  case Cmd::DeleteChar:
    Send(editor, Sci::SCI_CLEAR);
    break;
  case Cmd::DeleteLastChar:
    if (!SmartTabDelete(editor))
      Send(editor, Sci::SCI_DELETEBACK);
    break;
  case Cmd::DeleteLastWord:
    Send(editor, Sci::SCI_DELWORDLEFT);
    break;
  case Cmd::DeleteWord:
    Send(editor, Sci::SCI_DELWORDRIGHTEND);
    break;
  case Cmd::DeleteLine:
    Send(editor, Sci::SCI_LINEDELETE);
    break;
  case Cmd::DeleteEol:
    Send(editor, Sci::SCI_DELLINERIGHT);
    break;
  case Cmd::LineBreak:
    IndentingLineBreak(editor);
    break;
  case Cmd::InsertLine:
    InsertLine(editor);
    break;
  case Cmd::BlockIndent:
    IndentBlock(editor, false);
    break;
  case Cmd::BlockUnindent:
    IndentBlock(editor, true);
    break;
  case Cmd::SelectAll:
    Send(editor, Sci::SCI_SETSEL, 0, -1);
    break;
  case Cmd::Copy:
    editor.copy();
    break;
  case Cmd::Cut:
    editor.cut();
    break;
  case Cmd::Paste:
    editor.paste();
    break;
  case Cmd::Undo:
    editor.undo();
    break;
  case Cmd::Redo:
    editor.redo();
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
    MoveToMatchingBracket(editor);
    break;
  case Cmd::Char:
  case Cmd::String:
    editor.TypeBytes(command.Text);
    break;
  case Cmd::GotoPosition:
    Send(editor, Sci::SCI_GOTOPOS, static_cast<unsigned long>(EnginePosition(editor, command.Data)));
    Send(editor, Sci::SCI_CHOOSECARETX);
    break;
  case Cmd::SelectToPosition:
    SelectTo(editor, EnginePosition(editor, command.Data));
    break;
  case Cmd::GotoMarker:
    editor.Bookmarks().GoTo(static_cast<int>(command.Data));
    break;
  case Cmd::SetMarker:
    editor.Bookmarks().Toggle(static_cast<int>(command.Data));
    break;
  // No context-help handler is set.
  case Cmd::ContextHelp:
  case Cmd::UserFirst:
    break;
  }
}
