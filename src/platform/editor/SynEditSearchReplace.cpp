// Find Next, Replace and Replace All: the hits from the caret in the direction of the search, found by the
// search engine; the first one selected and shown, or replaced, or all of them replaced in one edit.
#include "platform/editor/SynEditSearchReplace.h"

#include "platform/editor/SynEdit.h"
#include "platform/editor/SynEditSearch.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The document as lines of bytes: offsets and columns count bytes of the code-page text.
class TTextPlace {
public:
  explicit TTextPlace(TSynEdit& editor) : FEditor(editor) {}

  long TextLength() const { return FEditor.TextLength(); }
  long LineStart(int line) const { return FEditor.LineStart(line); }
  int LineOf(long offset) const { return FEditor.LineOf(offset); }
  long Caret() const { return FEditor.Caret(); }
  // The bytes from `start` up to `end`; valid until the next change.
  std::string_view Bytes(long start, long end) const { return FEditor.TextRange(start, end - start); }

  void Select(long anchor, long caret) const { FEditor.SetSelection(anchor, caret); }
  void PlaceCaret(long offset) const { FEditor.SetSelection(offset, offset); }
  // An ordinary edit of the editor: `bytes` in place of the bytes from `start` up to `end`.
  void Replace(long start, long end, std::string_view bytes) const {
    FEditor.ReplaceRange(start, end, bytes);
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

// An occurrence found in the document: its offset and its length, which in a UTF-8 document may differ from
// the pattern's where case is ignored.
struct THit {
  long Start = -1;
  long Length = 0;
  long End() const { return Start + Length; }
};

// The hit of the range nearest the caret in the direction of the search; none (Start -1) when there is
// none. Forward, the engine searches the rest of the text from the caret's line in one pass rather
// than line by line: a hit on a later line always lies past the caret's column.
THit FirstHitForward(const TTextPlace& place, const TSynEditSearch& engine, long caretLineStart,
                     std::size_t caretColumn) {
  const std::string_view text = place.Bytes(caretLineStart, place.TextLength());
  std::size_t found = engine.FindNext(text, 0);
  while (found != std::string_view::npos && found < caretColumn)
    found = engine.FindNext(text, found + engine.OccurrenceLength(text, found));
  if (found == std::string_view::npos)
    return {};
  return THit{caretLineStart + static_cast<long>(found),
              static_cast<long>(engine.OccurrenceLength(text, found))};
}

// Backward, the lines from the caret's towards the start, each listed by the engine, last hit first.
THit FirstHitBackward(const TTextPlace& place, TSynEditSearch& engine, long caretLineStart,
                      std::size_t caretColumn) {
  const std::string_view text = place.Bytes(0, place.TextLength());
  const auto caretStart = static_cast<std::size_t>(caretLineStart);
  for (std::size_t lineStart = caretStart;;) {
    const std::string_view line = text.substr(lineStart, LineEndAt(text, lineStart) - lineStart);
    const std::vector<std::size_t>& found = engine.FindAll(line);
    for (auto column = found.rbegin(); column != found.rend(); ++column) {
      const std::size_t length = engine.OccurrenceLength(line, *column);
      if (lineStart != caretStart || *column + length <= caretColumn)
        return THit{static_cast<long>(lineStart + *column), static_cast<long>(length)};
    }
    if (lineStart == 0)
      return {};
    const bool crLf = lineStart >= 2 && text.compare(lineStart - 2, 2, "\r\n") == 0;
    lineStart = LineStartAt(text, lineStart - (crLf ? 2 : 1));
  }
}

THit FirstHit(const TTextPlace& place, TSynEditSearch& engine, bool backwards) {
  const long caret = place.Caret();
  const long caretLineStart = place.LineStart(place.LineOf(caret));
  const auto caretColumn = static_cast<std::size_t>(caret - caretLineStart);
  return backwards ? FirstHitBackward(place, engine, caretLineStart, caretColumn)
                   : FirstHitForward(place, engine, caretLineStart, caretColumn);
}

// Replace All reports its progress after each stretch of this many bytes of the range, not after each hit.
constexpr long kProgressStretch = 1 << 20;

// The stretch of a text from its first hit to the end of its last, with every hit replaced, built one hit at
// a time in text order.
class TReplacedStretch {
public:
  TReplacedStretch(std::string_view text, std::string_view replace) : FText(text), FReplace(replace) {}

  void Add(std::size_t hit, std::size_t length) {
    if (FCount++ == 0) {
      FStart = FEnd = hit;
      // Exact when the replacement is as long as the hit; a longer one makes the text grow as it goes.
      FReplaced.reserve(FText.size() - hit);
    }
    FReplaced.append(FText, FEnd, hit - FEnd).append(FReplace);
    FEnd = hit + length;
  }

  int Count() const { return FCount; }
  std::size_t Start() const { return FStart; }
  std::size_t End() const { return FEnd; }
  const std::string& Replaced() const { return FReplaced; }

private:
  std::string_view FText;
  std::string_view FReplace;
  int FCount = 0;
  std::size_t FStart = 0;
  std::size_t FEnd = 0;
  std::string FReplaced;
};

// Replace All: every hit of the range put in place by one edit of the stretch from the first to the end of
// the last, built beforehand; one undo step, and the view repainted once when it is over. One edit keeps a
// million replacements as fast to make and to undo as one. The hits are listed in text order in both
// directions: backward, the range's hits are those of the lines up to the caret's that end at or before the
// caret. Only the building takes long enough to report, and it changes nothing, so a cancelled Replace All
// leaves the document untouched.
int ReplaceAll(TSynEdit& editor, const TTextPlace& place, const TSynEditSearch& engine,
               std::string_view replace, bool backwards, TProgress* progress) {
  const long caret = place.Caret();
  const long passStart = backwards ? 0 : place.LineStart(place.LineOf(caret));
  const std::string_view text = place.Bytes(passStart, place.TextLength());
  const auto rangeStart = static_cast<std::size_t>((backwards ? 0 : caret) - passStart);
  const auto rangeEnd = static_cast<std::size_t>(backwards ? caret : place.TextLength()) - passStart;
  TReplacedStretch stretch(text.substr(0, rangeEnd), replace);
  std::size_t nextReport = rangeStart + kProgressStretch;
  for (std::size_t found = 0, length = 0; (found = engine.FindNext(text, found)) != std::string_view::npos;
       found += length) {
    length = engine.OccurrenceLength(text, found);
    if (found + length > rangeEnd)
      break;
    if (found < rangeStart)
      continue;
    stretch.Add(found, length);
    if (found >= nextReport) {
      nextReport = found + kProgressStretch;
      if (!GoOn(progress, found - rangeStart, rangeEnd - rangeStart))
        return 0;
    }
  }
  if (stretch.Count() == 0)
    return 0;
  QWidget* viewport = editor.Viewport();
  // An edit that fails half-way leaves the editor painting all the same.
  struct TPaintingStopped {
    QWidget* Viewport;
    bool UpdatesWereEnabled;
    ~TPaintingStopped() { Viewport->setUpdatesEnabled(UpdatesWereEnabled); }
  };
  {
    const TPaintingStopped stopped{viewport, viewport->updatesEnabled()};
    viewport->setUpdatesEnabled(false);
    TSynEditTransaction transaction(editor);
    const long start = passStart + static_cast<long>(stretch.Start());
    place.Replace(start, passStart + static_cast<long>(stretch.End()), stretch.Replaced());
    // After the text put in for the hit the search reached last.
    place.PlaceCaret(start + static_cast<long>(backwards ? replace.size() : stretch.Replaced().size()));
    transaction.Commit();
  }
  editor.BringCaretIntoView();
  return stretch.Count();
}

} // namespace

int FindAndReplace(TSynEdit& editor, TSynEditSearch& engine, std::string_view search,
                   std::string_view replace, TEditorSearchOptions options, TProgress* progress) {
  if (search.empty())
    return 0;
  engine.SetEncoding(editor.Lines().Encoding());
  engine.SetPattern(search);
  engine.SetSensitive(options.Contains(soMatchCase));
  engine.SetWhole(options.Contains(soWholeWord));
  const TTextPlace place(editor);
  const bool backwards = options.Contains(soBackwards);
  if (options.Contains(soReplaceAll))
    return ReplaceAll(editor, place, engine, replace, backwards, progress);
  const THit hit = FirstHit(place, engine, backwards);
  if (hit.Start < 0)
    return 0;
  place.Select(backwards ? hit.End() : hit.Start, backwards ? hit.Start : hit.End());
  editor.BringCaretIntoView();
  if (options.Contains(soReplace)) {
    {
      TSynEditTransaction transaction(editor);
      place.Replace(hit.Start, hit.End(), replace);
      place.PlaceCaret(hit.Start + static_cast<long>(replace.size()));
      transaction.Commit();
    }
    editor.BringCaretIntoView();
  }
  return 1;
}
