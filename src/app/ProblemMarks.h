// The check's problems shown in the text: a mark in the gutter beside each problem line and the line's text
// underlined with a wavy line, the tooltip of each giving the message.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <vector>

class TDocumentCheck;
class TSynEdit;

class TProblemMarks : public QObject {
  Q_OBJECT

public:
  // The gutter marker and the text indicator the marks take.
  static constexpr int kMarker = 12;
  static constexpr int kIndicator = 1;

  TProblemMarks(TSynEdit& editor, TDocumentCheck& check, QObject* parent = nullptr);

  bool Shown() const { return FShown; }
  void SetShown(bool shown);
  // The message of the problem marked on `line`; empty when none is.
  QString MessageAt(int line) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void LinesReplaced(std::size_t first, std::size_t removed, std::size_t added);
  void Reloaded();
  void Updated();
  void Mark(std::size_t line);
  void Unmark(std::size_t first, std::size_t count);

  TSynEdit& FEditor;
  TDocumentCheck& FCheck;
  bool FShown = true;
  // The lines that carry a mark, ascending, numbered as the text stands.
  std::vector<std::size_t> FMarked;
};
