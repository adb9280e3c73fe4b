/*
 * Builds a dialog with a toolbar over a QPrintPreviewWidget. The widget asks for pages through
 * paintRequested, which runs the page painter on the preview's printer, and the Print action runs
 * the print callback.
 */
#include "platform/forms/PrintPreviewDialog.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr QSize kInitialSize(800, 900);

} // namespace

TPrintPreviewDialog::TPrintPreviewDialog(QPrinter& printer, TPagePainter paintPages, TPreviewPrint print,
                                         QWidget* parent)
    : QDialog(parent), FPreview(new QPrintPreviewWidget(&printer, this)), FPaintPages(std::move(paintPages)),
      FPrint(std::move(print)) {
  setWindowTitle("Print Preview");
  auto* toolBar = new QToolBar(this);
  FPrintAction = toolBar->addAction(QIcon::fromTheme("document-print"), "&Print");
  toolBar->addSeparator();
  // The zoom actions use the preview as their context, so their connections go away with it.
  toolBar->addAction(QIcon::fromTheme("zoom-in"), "Zoom &In", FPreview, [this] { FPreview->zoomIn(); });
  toolBar->addAction(QIcon::fromTheme("zoom-out"), "Zoom &Out", FPreview, [this] { FPreview->zoomOut(); });
  toolBar->addAction(QIcon::fromTheme("zoom-fit-best"), "&Whole Page", FPreview,
                     [this] { FPreview->fitInView(); });
  toolBar->addSeparator();
  toolBar->addAction(QIcon::fromTheme("window-close"), "&Close", this, &QDialog::reject);
  // While the preview asks for its pages, the printer only records them, for the screen.
  connect(FPreview, &QPrintPreviewWidget::paintRequested, this,
          [this](QPrinter* previewPrinter) { FPaintPages(*previewPrinter); });
  // When printing returns false the preview stays open; only true accepts and closes it.
  connect(FPrintAction, &QAction::triggered, this, [this] {
    if (FPrint())
      accept();
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar);
  layout->addWidget(FPreview);
  resize(kInitialSize);
}
