// Find Next, Replace and Replace All: the lines from the caret's are listed by the search engine one at a time,
// the hits accepted in the direction of the search, and each one selected, shown or replaced.
#include "platform/editor/SynEditSearchReplace.h"

#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditSearch.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

// The document as lines of bytes: offsets and columns count bytes of the code-page text. Only here do they
// meet the editing engine's positions, which count UTF-8 bytes.
class TTextPlace {
public:
  explicit TTextPlace(TSynEdit& editor) : FEditor(editor) {}

  long TextLength() const { return static_cast<long>(FEditor.TextBytes().size()); }
  long LineStart(int line) const {
    return FEditor.BytePosition(FEditor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line));
  }
  int LineOf(long offset) const {
    return static_cast<int>(FEditor.SendScintilla(Sci::SCI_LINEFROMPOSITION, FEditor.EditorPosition(offset)));
  }
  long Caret() const { return FEditor.BytePosition(FEditor.SendScintilla(Sci::SCI_GETCURRENTPOS)); }
  // The bytes from `start` up to `end`; valid until the next change.
  std::string_view Bytes(long start, long end) const { return FEditor.TextRange(start, end - start); }

  void Select(long anchor, long caret) const {
    FEditor.SendScintilla(Sci::SCI_SETCURRENTPOS, FEditor.EditorPosition(caret));
    FEditor.SendScintilla(Sci::SCI_SETANCHOR, FEditor.EditorPosition(anchor));
  }
  void PlaceCaret(long offset) const {
    FEditor.SendScintilla(Sci::SCI_SETEMPTYSELECTION, FEditor.EditorPosition(offset));
  }
  // An ordinary edit of the editor: `bytes` in place of the bytes from `start` up to `end`.
  void Replace(long start, long end, std::string_view bytes) const {
    FEditor.ReplaceRange(FEditor.EditorPosition(start), FEditor.EditorPosition(end), bytes);
  }

private:
  TSynEdit& FEditor;
};

// Where lines break in a text of the document: at CR, LF or CR LF, as the editor breaks them.
bool IsBreak(char c) {
  return c == '\n' || c == '\r';
}

// The end of the line that holds `at`: the first break at or after it, or the end of the text.
std::size_t LineEndAt(std::string_view text, std::size_t at) {
  const char* from = text.data() + at;
  const char* end = text.data() + text.size();
  if (const void* lf = std::memchr(from, '\n', end - from))
    end = static_cast<const char*>(lf);
  if (const void* cr = std::memchr(from, '\r', end - from))
    end = static_cast<const char*>(cr);
  return end - text.data();
}

// The start of the line that holds `at`.
std::size_t LineStartAt(std::string_view text, std::size_t at) {
  while (at > 0 && !IsBreak(text[at - 1]))
    --at;
  return at;
}

// The start of the line after the break at `lineEnd`.
std::size_t NextLineStart(std::string_view text, std::size_t lineEnd) {
  return lineEnd + (text.compare(lineEnd, 2, "\r\n") == 0 ? 2 : 1);
}

// Lists the hits of the range in the order of the search and hands the offset of each to `visit` until it
// returns false. The range is split into lines here rather than by the editor: forward, the lines without a
// candidate are passed over by the engine's scan of the whole rest of the text.
template <typename TVisit>
void VisitHitsForward(const TTextPlace& place, TSynEditSearch& engine, long caretLineStart,
                      std::size_t caretColumn, TVisit visit) {
  const std::string_view text = place.Bytes(caretLineStart, place.TextLength());
  for (std::size_t lineStart = 0;;) {
    const std::size_t candidate = engine.NextCandidate(text, lineStart);
    if (candidate == std::string_view::npos)
      return;
    // The text starts with the caret's line.
    lineStart = LineStartAt(text, candidate);
    const bool caretLine = lineStart == 0;
    const std::size_t lineEnd = LineEndAt(text, lineStart);
    for (const std::size_t column : engine.FindAll(text.substr(lineStart, lineEnd - lineStart)))
      if ((!caretLine || column >= caretColumn) &&
          !visit(caretLineStart + static_cast<long>(lineStart + column)))
        return;
    if (lineEnd == text.size())
      return;
    lineStart = NextLineStart(text, lineEnd);
  }
}

template <typename TVisit>
void VisitHitsBackward(const TTextPlace& place, TSynEditSearch& engine, long caretLineStart,
                       std::size_t caretColumn, TVisit visit) {
  const std::size_t length = engine.PatternLength();
  const std::string_view text = place.Bytes(0, place.TextLength());
  const auto caretStart = static_cast<std::size_t>(caretLineStart);
  for (std::size_t lineStart = caretStart;;) {
    const std::size_t lineEnd = LineEndAt(text, lineStart);
    const std::vector<std::size_t>& found = engine.FindAll(text.substr(lineStart, lineEnd - lineStart));
    for (auto column = found.rbegin(); column != found.rend(); ++column)
      if ((lineStart != caretStart || *column + length <= caretColumn) &&
          !visit(static_cast<long>(lineStart + *column)))
        return;
    if (lineStart == 0)
      return;
    const bool crLf = lineStart >= 2 && text.compare(lineStart - 2, 2, "\r\n") == 0;
    lineStart = LineStartAt(text, lineStart - (crLf ? 2 : 1));
  }
}

template <typename TVisit>
void VisitHits(const TTextPlace& place, TSynEditSearch& engine, bool backwards, TVisit visit) {
  const long caret = place.Caret();
  const long caretLineStart = place.LineStart(place.LineOf(caret));
  const auto caretColumn = static_cast<std::size_t>(caret - caretLineStart);
  if (backwards)
    VisitHitsBackward(place, engine, caretLineStart, caretColumn, visit);
  else
    VisitHitsForward(place, engine, caretLineStart, caretColumn, visit);
}

// Brings the caret's line into view, to about the middle of the window when it was out of view, and shows
// the line from its start unless the caret would then be out of view.
void ShowCaret(TSynEdit& editor) {
  const long caret = editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
  const long line = editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, caret);
  const long firstShown = editor.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
  const long shown = std::max(1L, editor.SendScintilla(Sci::SCI_LINESONSCREEN));
  const long displayLine = editor.SendScintilla(Sci::SCI_VISIBLEFROMDOCLINE, line);
  if (displayLine < firstShown || displayLine >= firstShown + shown)
    editor.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, std::max(0L, displayLine - (shown - 1) / 2));
  editor.SendScintilla(Sci::SCI_SETXOFFSET, 0L);
  const long x = editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, caret);
  long margins = 0;
  for (int margin = 0; margin < editor.SendScintilla(Sci::SCI_GETMARGINS); ++margin)
    margins += editor.SendScintilla(Sci::SCI_GETMARGINWIDTHN, margin);
  if (x < margins || x >= editor.viewport()->width())
    editor.SendScintilla(Sci::SCI_SCROLLCARET);
}

// Replaces every hit in one edit of the stretch from the first to the end of the last, built beforehand, and
// puts the caret after the text put in for the hit the search reached last. One edit keeps a million
// replacements as fast to make and to undo as one.
void ReplaceHits(const TTextPlace& place, std::vector<long> hits, std::size_t length, std::string_view replace,
                 bool backwards) {
  const long caretHit = hits.back();
  if (backwards)
    std::reverse(hits.begin(), hits.end());
  const long start = hits.front();
  const long end = hits.back() + static_cast<long>(length);
  const std::string_view old = place.Bytes(start, end);
  std::string stretch;
  stretch.reserve(old.size() + hits.size() * replace.size());
  long caret = 0;
  std::size_t copied = 0;
  for (const long hit : hits) {
    const auto at = static_cast<std::size_t>(hit - start);
    stretch.append(old, copied, at - copied).append(replace);
    copied = at + length;
    if (hit == caretHit)
      caret = start + static_cast<long>(stretch.size());
  }
  place.Replace(start, end, stretch);
  place.PlaceCaret(caret);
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
  const bool replaceAll = options.Contains(soReplaceAll);
  std::vector<long> hits;
  VisitHits(place, engine, backwards, [&](long hit) {
    hits.push_back(hit);
    return replaceAll;
  });
  if (hits.empty())
    return 0;
  const long length = static_cast<long>(engine.PatternLength());
  if (!replaceAll) {
    const long start = hits.front();
    place.Select(backwards ? start + length : start, backwards ? start : start + length);
    ShowCaret(editor);
  }
  const int count = static_cast<int>(hits.size());
  if (!replaceAll && !options.Contains(soReplace))
    return count;
  // Replace All repaints once, when it is over.
  QWidget* viewport = editor.viewport();
  const bool updatesWereEnabled = viewport->updatesEnabled();
  viewport->setUpdatesEnabled(!replaceAll && updatesWereEnabled);
  editor.BeginUndoBlock();
  ReplaceHits(place, std::move(hits), engine.PatternLength(), replace, backwards);
  editor.EndUndoBlock();
  viewport->setUpdatesEnabled(updatesWereEnabled);
  ShowCaret(editor);
  return count;
}
