// Fold levels from section headers. Headers stand one level below every other line, which keeps the level
// every line starts with: a fold then runs from a header to the line before the next one, and only header
// lines ever need a level of their own. A new text gets its headers from the check's first pass; an edit
// sets the levels of the lines it replaced, so its cost follows those lines, and a fold elsewhere stays as
// it is.
#include "app/SectionFolds.h"

#include "app/DocumentCheck.h"
#include "highlight/IniCheck.h"
#include "platform/editor/SynEdit.h"

namespace {

constexpr int kHeaderLevel = -1;
constexpr int kLineLevel = 0;

} // namespace

TSectionFolds::TSectionFolds(TSynEdit& editor, TDocumentCheck& check, QObject* parent)
    : QObject(parent), FEditor(editor), FCheck(check) {
  FEditor.SetFoldMargin(true);
  connect(&FCheck, &TDocumentCheck::Reloaded, this, [this] { FHeadersPending = true; });
  connect(&FCheck, &TDocumentCheck::LinesReplaced, this, &TSectionFolds::LinesReplaced);
  connect(&FCheck, &TDocumentCheck::Updated, this, &TSectionFolds::Updated);
}

void TSectionFolds::FoldAll() {
  for (const TIniSection& section : FCheck.Check().LastSections())
    FEditor.SetFolded(static_cast<int>(section.Line), true);
}

void TSectionFolds::LinesReplaced(std::size_t first, std::size_t, std::size_t added) {
  for (std::size_t line = first; line < first + added; ++line) {
    const std::string text = FEditor.Lines().Line(static_cast<int>(line));
    SetLevel(static_cast<int>(line), ClassifyIniLine(text).Kind == TIniLineKind::Section);
  }
}

void TSectionFolds::Updated() {
  if (!FHeadersPending || !FCheck.Current())
    return;
  FHeadersPending = false;
  for (const TIniSection& section : FCheck.Check().LastSections())
    SetLevel(static_cast<int>(section.Line), true);
}

void TSectionFolds::SetLevel(int line, bool header) {
  FEditor.SetFoldLevel(line, header ? kHeaderLevel : kLineLevel, header);
}
