// Folding by section: each section header opens a fold that runs from the line after it to the line before
// the next header. Folding only hides lines: no byte of the text changes.
#pragma once

#include <QObject>
#include <cstddef>

class TDocumentCheck;
class TSynEdit;

class TSectionFolds : public QObject {
  Q_OBJECT

public:
  TSectionFolds(TSynEdit& editor, TDocumentCheck& check, QObject* parent = nullptr);

  // Closes every section's fold. The editor's own fold-all knows only folds of the outermost level, one above
  // where section headers stand.
  void FoldAll();

private:
  void LinesReplaced(std::size_t first, std::size_t removed, std::size_t added);
  void Updated();
  void SetLevel(int line, bool header);

  TSynEdit& FEditor;
  TDocumentCheck& FCheck;
  // A new text's headers wait for the check's first pass over it to find them.
  bool FHeadersPending = false;
};
