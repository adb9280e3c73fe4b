// The print preview: the pages a printer would receive, shown instead of printed, with a Print button that
// prints them for real.
#pragma once

#include <QDialog>
#include <functional>

class QPrintPreviewWidget;
class QPrinter;

// Paints every page of the document on `printer`, as printing on it would.
using TPagePainter = std::function<void(QPrinter& printer)>;
// Prints the document the normal way; true when the preview has done its work and may close.
using TPreviewPrint = std::function<bool()>;

class TPrintPreviewDialog : public QDialog {
  Q_OBJECT

public:
  // `printer` gives the pages their size and resolution; it must outlive the dialog.
  TPrintPreviewDialog(QPrinter& printer, TPagePainter paintPages, TPreviewPrint print,
                      QWidget* parent = nullptr);

  QPrintPreviewWidget& Preview() const { return *FPreview; }
  QAction& PrintAction() const { return *FPrintAction; }

private:
  QPrintPreviewWidget* FPreview;
  QAction* FPrintAction;
  TPagePainter FPaintPages;
  TPreviewPrint FPrint;
};
