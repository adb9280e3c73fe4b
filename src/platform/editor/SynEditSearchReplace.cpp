// Find Next, Replace and Replace All: the lines from the caret's are listed by the search engine one at a time,
// the hits accepted in the direction of the search, and each one selected, shown or replaced.
#include "platform/editor/SynEditSearchReplace.h"

#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditSearch.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

// An occurrence: its line and its first byte column, 0-based.
struct THit {
  int Line;
  std::size_t Column;
};

// Where the editor's lines and byte columns meet its positions.
class TTextPlace {
public:
  explicit TTextPlace(TSynEdit& editor) : FEditor(editor) {}

  int LineCount() const { return FEditor.Lines().Count(); }
  long LineStart(int line) const { return FEditor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line); }
  long LineEnd(int line) const { return FEditor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line); }
  int LineOf(long position) const {
    return static_cast<int>(FEditor.SendScintilla(Sci::SCI_LINEFROMPOSITION, position));
  }
  long PositionOf(int line, std::size_t column) const { return LineStart(line) + static_cast<long>(column); }
  THit Caret() const {
    const long caret = FEditor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const int line = LineOf(caret);
    return {line, static_cast<std::size_t>(caret - LineStart(line))};
  }
  // The bytes from the start of `from`'s line to the end of `to`'s, breaks included.
  std::string_view Lines(int from, int to) const {
    const long start = LineStart(from);
    return FEditor.TextRange(start, LineEnd(to) - start);
  }

private:
  TSynEdit& FEditor;
};

// Lists the hits of the range in the order of the search and hands each to `visit` until it returns false.
// Forward, lines without a candidate are passed over by the engine's scan of the whole rest of the text.
template <typename TVisit>
void VisitHitsForward(const TTextPlace& place, TSynEditSearch& engine, THit caret, TVisit visit) {
  const int lastLine = place.LineCount() - 1;
  const long rangeStart = place.LineStart(caret.Line);
  const std::string_view text = place.Lines(caret.Line, lastLine);
  for (int line = caret.Line; line <= lastLine; ++line) {
    auto lineStart = static_cast<std::size_t>(place.LineStart(line) - rangeStart);
    const std::size_t candidate = engine.NextCandidate(text, lineStart);
    if (candidate == std::string_view::npos)
      return;
    if (const int candidateLine = place.LineOf(rangeStart + static_cast<long>(candidate)); candidateLine > line) {
      line = candidateLine;
      lineStart = static_cast<std::size_t>(place.LineStart(line) - rangeStart);
    }
    const auto lineEnd = static_cast<std::size_t>(place.LineEnd(line) - rangeStart);
    for (const std::size_t column : engine.FindAll(text.substr(lineStart, lineEnd - lineStart)))
      if ((line != caret.Line || column >= caret.Column) && !visit(THit{line, column}))
        return;
  }
}

template <typename TVisit>
void VisitHitsBackward(const TTextPlace& place, TSynEditSearch& engine, THit caret, TVisit visit) {
  const std::size_t length = engine.PatternLength();
  const std::string_view text = place.Lines(0, caret.Line);
  for (int line = caret.Line; line >= 0; --line) {
    const auto lineStart = static_cast<std::size_t>(place.LineStart(line));
    const auto lineEnd = static_cast<std::size_t>(place.LineEnd(line));
    const std::vector<std::size_t>& found = engine.FindAll(text.substr(lineStart, lineEnd - lineStart));
    for (auto column = found.rbegin(); column != found.rend(); ++column)
      if ((line != caret.Line || *column + length <= caret.Column) && !visit(THit{line, *column}))
        return;
  }
}

template <typename TVisit>
void VisitHits(const TTextPlace& place, TSynEditSearch& engine, bool backwards, TVisit visit) {
  if (place.LineCount() == 0)
    return;
  if (backwards)
    VisitHitsBackward(place, engine, place.Caret(), visit);
  else
    VisitHitsForward(place, engine, place.Caret(), visit);
}

// Brings the caret's line into view, to about the middle of the window when it was out of view, and shows
// the line from its start unless the caret would then be out of view.
void ShowCaret(TSynEdit& editor, int line) {
  const long firstShown = editor.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
  const long shown = std::max(1L, editor.SendScintilla(Sci::SCI_LINESONSCREEN));
  const long displayLine = editor.SendScintilla(Sci::SCI_VISIBLEFROMDOCLINE, line);
  if (displayLine < firstShown || displayLine >= firstShown + shown)
    editor.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, std::max(0L, displayLine - (shown - 1) / 2));
  editor.SendScintilla(Sci::SCI_SETXOFFSET, 0L);
  const long caret = editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
  const long x = editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, caret);
  long margins = 0;
  for (int margin = 0; margin < editor.SendScintilla(Sci::SCI_GETMARGINS); ++margin)
    margins += editor.SendScintilla(Sci::SCI_GETMARGINWIDTHN, margin);
  if (x < margins || x >= editor.viewport()->width())
    editor.SendScintilla(Sci::SCI_SCROLLCARET);
}

// Selects `hit` with the caret at its end (forward) or its start (backward), and shows it.
void SelectHit(TSynEdit& editor, const TTextPlace& place, THit hit, std::size_t length, bool backwards) {
  const long start = place.PositionOf(hit.Line, hit.Column);
  const long end = place.PositionOf(hit.Line, hit.Column + length);
  editor.SendScintilla(Sci::SCI_SETCURRENTPOS, backwards ? start : end);
  editor.SendScintilla(Sci::SCI_SETANCHOR, backwards ? end : start);
  ShowCaret(editor, hit.Line);
}

// Replaces every hit, the last in the text first, so that each edit leaves the places of the ones still to
// come where the scan found them. Returns where the caret goes: after the text put in for the hit the search
// reached last.
long ReplaceHits(TSynEdit& editor, const TTextPlace& place, std::vector<THit> hits, std::size_t length,
                 std::string_view replace, bool backwards) {
  const THit reachedLast = hits.back();
  std::sort(hits.begin(), hits.end(),
            [](THit a, THit b) { return a.Line != b.Line ? a.Line > b.Line : a.Column > b.Column; });
  long caret = 0;
  for (const THit hit : hits) {
    const long start = place.PositionOf(hit.Line, hit.Column);
    const long end = place.PositionOf(hit.Line, hit.Column + length);
    editor.SendScintilla(Sci::SCI_SETTARGETRANGE, start, end);
    editor.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(replace.size()), replace.data());
    const long insertedEnd = editor.SendScintilla(Sci::SCI_GETTARGETEND);
    // An edit before the caret's place moves it by what the edit added or removed.
    if (hit.Line == reachedLast.Line && hit.Column == reachedLast.Column)
      caret = insertedEnd;
    else if (!backwards)
      caret += insertedEnd - end;
  }
  return caret;
}

// Replaces `hits` as one undo step and one change event, leaves the caret after the last text put in, and
// shows it.
void Replace(TSynEdit& editor, const TTextPlace& place, const std::vector<THit>& hits, std::size_t length,
             std::string_view replace, bool backwards) {
  editor.BeginUndoBlock();
  const long caret = ReplaceHits(editor, place, hits, length, replace, backwards);
  editor.SendScintilla(Sci::SCI_SETEMPTYSELECTION, caret);
  editor.EndUndoBlock();
  ShowCaret(editor, place.LineOf(caret));
}

int ReplaceAll(TSynEdit& editor, const TTextPlace& place, TSynEditSearch& engine, std::string_view replace,
               bool backwards) {
  std::vector<THit> hits;
  VisitHits(place, engine, backwards, [&](THit hit) {
    hits.push_back(hit);
    return true;
  });
  if (hits.empty())
    return 0;
  // One repaint at the end instead of one per replacement.
  QWidget* viewport = editor.viewport();
  const bool updatesWereEnabled = viewport->updatesEnabled();
  viewport->setUpdatesEnabled(false);
  Replace(editor, place, hits, engine.PatternLength(), replace, backwards);
  viewport->setUpdatesEnabled(updatesWereEnabled);
  viewport->update();
  return static_cast<int>(hits.size());
}

} // namespace

int FindAndReplace(TSynEdit& editor, TSynEditSearch& engine, std::string_view search, std::string_view replace,
                   TEditorSearchOptions options) {
  if (search.empty())
    return 0;
  engine.SetPattern(search);
  engine.SetSensitive(options.Contains(soMatchCase));
  engine.SetWhole(options.Contains(soWholeWord));
  const TTextPlace place(editor);
  const bool backwards = options.Contains(soBackwards);
  if (options.Contains(soReplaceAll))
    return ReplaceAll(editor, place, engine, replace, backwards);

  int count = 0;
  VisitHits(place, engine, backwards, [&](THit hit) {
    count = 1;
    SelectHit(editor, place, hit, engine.PatternLength(), backwards);
    if (options.Contains(soReplace))
      Replace(editor, place, {hit}, engine.PatternLength(), replace, backwards);
    return false;
  });
  return count;
}
