// The problems shown in the text: a mark in the gutter beside each problem line and the line's text
// underlined with a wavy line, the tooltip of each giving the message. Red for the structure check's own
// problems, amber for the messages of the format's own checker.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <vector>

class TDocumentCheck;
class TFormatCheck;
class TSynEdit;

class TProblemMarks : public QObject {
  Q_OBJECT

public:
  // The gutter markers and the text indicators the marks take.
  static constexpr int kMarker = 12;
  static constexpr int kIndicator = 1;
  static constexpr int kToolMarker = 13;
  static constexpr int kToolIndicator = 2;

  TProblemMarks(TSynEdit& editor, TDocumentCheck& check, TFormatCheck& formatCheck,
                QObject* parent = nullptr);

  // Whether the structure check's own problems are marked.
  bool Shown() const { return FShown; }
  void SetShown(bool shown);
  // The messages marked on `line`, the check's own first, one a line; empty when none is.
  QString MessageAt(int line) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The marks of one kind.
  struct TKind {
    int Marker;
    int Indicator;
    // The lines that carry a mark, ascending, numbered as the text stands.
    std::vector<std::size_t> Marked;
  };

  void LinesReplaced(std::size_t first, std::size_t removed, std::size_t added);
  void Reloaded();
  void Updated();
  void ToolsUpdated();
  // Puts the marks of `kind` on `lines` (ascending) and takes them off the others.
  void MarkLines(TKind& kind, std::vector<std::size_t> lines);
  void Clear(TKind& kind);
  void Mark(const TKind& kind, std::size_t line);
  void Unmark(const TKind& kind, std::size_t first, std::size_t count);
  static bool Holds(const TKind& kind, std::size_t line);

  TSynEdit& FEditor;
  TDocumentCheck& FCheck;
  TFormatCheck& FFormatCheck;
  bool FShown = true;
  TKind FProblems;
  TKind FTools;
};
