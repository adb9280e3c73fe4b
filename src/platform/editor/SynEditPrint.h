// The print component: a copy of an editor's text, font, tab width and highlighter, laid out on the pages of
// the current printer between fixed margins and printed as one job.
#pragma once

#include "platform/core/Progress.h"

#include <QFont>
#include <functional>
#include <string>
#include <vector>

class QPainter;
class QPrinter;
class TPrinter;
class TSynCustomHighlighter;
class TSynEdit;

// Distances of the text area from the paper's edges, in millimetres.
struct TSynEditPrintMargins {
  double Left = 25;
  double Right = 15;
  double Top = 25;
  double Bottom = 25;
};

class TSynEditPrint {
public:
  explicit TSynEditPrint(TPrinter& printer) : FPrinter(printer) {}

  // Copies, in this order, the editor's highlighter, font, tab width and lines, every tab expanded to the
  // next tab stop. Later edits do not reach the copy. Refused while a job runs: the job prints this copy.
  void AssignEditor(const TSynEdit& editor);
  // Prints every page of the copy, Copies times and collated, as one nameless job on the current printer:
  // each token in its attribute's font style, all in one colour on white, lines wider than the text area
  // continued on further printed lines, at least one page. The window repaints and takes input between pages.
  // After each page `progress` learns how far the job got; false when the user cancelled it there: the job
  // is then aborted and nothing of it is printed.
  bool PrintAll(TProgress* progress = nullptr);
  // Paints the pages of one copy on `device`, a print preview's printer, laid out and drawn by the same code
  // as PrintAll's pages on a printer with the same settings.
  void PaintPreview(QPrinter& device);

  int Copies() const { return FCopies; }
  void SetCopies(int copies) { FCopies = copies; }
  TSynEditPrintMargins& Margins() { return FMargins; }

  // The editor's lines in its document's bytes, tabs expanded.
  const std::vector<std::string>& Lines() const { return FLines; }
  const QFont& Font() const { return FFont; }
  TSynCustomHighlighter* Highlighter() const { return FHighlighter; }
  int TabWidth() const { return FTabWidth; }

private:
  class TLayout;

  // The pages of one copy through `canvas`: `startPage` comes before each page, and `pageDone`, given the
  // line the next page starts at, after each one; false when it stopped the copy there.
  bool PaintCopy(TLayout& layout, QPainter& canvas, const std::function<void()>& startPage,
                 const std::function<bool(size_t nextLine)>& pageDone) const;

  TPrinter& FPrinter;
  int FCopies = 1;
  TSynEditPrintMargins FMargins;
  TSynCustomHighlighter* FHighlighter = nullptr;
  QFont FFont;
  int FTabWidth = 8;
  std::vector<std::string> FLines;
  // The lines' bytes are UTF-8, not Windows-1252.
  bool FUtf8 = false;
};
