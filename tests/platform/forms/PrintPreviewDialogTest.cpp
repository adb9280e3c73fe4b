// The print preview dialog, shown offscreen but never run: the pages it shows are those its painter paints,
// and its Print button prints and closes it only when printing did its work.
#include "platform/forms/PrintPreviewDialog.h"

#include <QAction>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <gtest/gtest.h>

namespace {

TEST(PrintPreviewDialog, ShowsThePagesItsPainterPaints) {
  QPrinter printer(QPrinter::HighResolution);
  for (const int pages : {1, 3}) {
    int paintings = 0;
    TPrintPreviewDialog dialog(
        printer,
        [&](QPrinter& device) {
          ++paintings;
          QPainter canvas(&device);
          for (int page = 1; page < pages; ++page)
            device.newPage();
        },
        [] { return false; });
    dialog.show();
    dialog.Preview().updatePreview();
    EXPECT_EQ(dialog.Preview().pageCount(), pages);
    EXPECT_GE(paintings, 1);
    EXPECT_EQ(dialog.windowTitle(), "Print Preview");
  }
}

TEST(PrintPreviewDialog, PrintClosesThePreviewOnlyWhenItPrinted) {
  QPrinter printer(QPrinter::HighResolution);
  for (const bool printed : {false, true}) {
    int prints = 0;
    TPrintPreviewDialog dialog(
        printer, [](QPrinter& device) { QPainter canvas(&device); },
        [&] {
          ++prints;
          return printed;
        });
    dialog.show();
    dialog.PrintAction().trigger();
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(dialog.isVisible(), !printed);
    EXPECT_EQ(dialog.result(), printed ? QDialog::Accepted : QDialog::Rejected);
  }
}

} // namespace
