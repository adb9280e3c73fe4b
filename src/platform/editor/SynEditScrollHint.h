// While the vertical scroll box is dragged, a hint beside it names the line that will be at the top.
#pragma once

#include <QObject>

class TSynEdit;
class TSynEditEngine;

class TSynEditScrollHint : public QObject {
public:
  // Attaches to `editor`, which owns it; it shows hints while the editor has eoShowScrollHint.
  TSynEditScrollHint(TSynEdit& editor, TSynEditEngine& engine);

  // The hint's text for the line that will be at the top, counted from 1.
  static QString Text(long line);

private:
  void Show(int value);

  TSynEdit& FEditor;
  TSynEditEngine& FEngine;
};
