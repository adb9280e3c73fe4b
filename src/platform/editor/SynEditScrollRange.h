// The view scrolls right until MaxScrollWidth columns are in view and no further, however long the lines, and
// the caret stands beyond a line's end no further than that either.
#pragma once

#include <QObject>

class TSynEdit;

class TSynEditScrollRange : public QObject {
public:
  // Attaches to `editor`, which owns it.
  explicit TSynEditScrollRange(TSynEdit& editor);

private:
  void Limit(int updated);
  long Width() const;

  TSynEdit& FEditor;
};
