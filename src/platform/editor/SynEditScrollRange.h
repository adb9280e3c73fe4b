// The view scrolls right over at least MaxScrollWidth columns, and further wherever the caret goes, however
// long the lines; the caret stands beyond a line's end no further than MaxScrollWidth columns.
#pragma once

#include <QObject>

class TSynEdit;
class TSynEditEngine;

class TSynEditScrollRange : public QObject {
public:
  // Attaches to `editor`, which owns it, and to its engine.
  TSynEditScrollRange(TSynEdit& editor, TSynEditEngine& engine);

  // Back to MaxScrollWidth columns, as for a fresh text.
  void Reset();

private:
  void Update(bool selection);
  long Width() const;

  TSynEditEngine& FEngine;
};
