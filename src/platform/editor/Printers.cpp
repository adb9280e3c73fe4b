#include "platform/editor/Printers.h"

#include "platform/core/SysError.h"

#include <QFile>
#include <QPaintEngine>
#include <QPrinter>
#include <algorithm>
#include <cerrno>

namespace {

// A PDF printer without a file is what Qt falls back to when the desktop has no printer.
bool IsNoPrinter(const QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat)
    return printer.outputFileName().isEmpty();
  return !printer.isValid() || printer.printerName().isEmpty();
}

} // namespace

// Pages are laid out at the printer's own resolution; the screen's would round every position to it.
TPrinter::TPrinter() : FCurrent(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
}

TPrinter::~TPrinter() = default;

void TPrinter::CheckNotPrinting() const {
  if (FPrinting)
    throw EPrinter("Printing in progress");
}

std::unique_ptr<QPrinter> TPrinter::CopyOfCurrent() const {
  const QPrinter& from = *FCurrent;
  auto copy = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // The printer first: choosing one resets the paper to that printer's default. An empty file name would
  // switch a printer without a file back to the default printer, so it is given only when there is one.
  if (from.outputFormat() == QPrinter::NativeFormat) {
    copy->setOutputFormat(QPrinter::NativeFormat);
    copy->setPrinterName(from.printerName());
  } else {
    copy->setOutputFormat(QPrinter::PdfFormat);
  }
  if (!from.outputFileName().isEmpty())
    copy->setOutputFileName(from.outputFileName());
  copy->setPageLayout(from.pageLayout());
  copy->setFullPage(from.fullPage());
  copy->setCopyCount(from.copyCount());
  copy->setCollateCopies(from.collateCopies());
  copy->setColorMode(from.colorMode());
  copy->setDuplex(from.duplex());
  copy->setPageOrder(from.pageOrder());
  return copy;
}

void TPrinter::Select(std::unique_ptr<QPrinter> printer) {
  CheckNotPrinting();
  FCurrent = std::move(printer);
}

TPrintJob::TPrintJob(TPrinter& printer, const QString& title)
    : FPrinter(printer), FDevice(*printer.FCurrent) {
  FPrinter.CheckNotPrinting();
  if (IsNoPrinter(FDevice))
    throw EPrinter("There is no default printer currently selected");
  FDevice.setDocName(title);
  if (!FCanvas.begin(&FDevice))
    throw EPrinter("The printer could not start the job");
  FPrinter.FPrinting = true;
}

TPrintJob::~TPrintJob() {
  if (FCanvas.isActive()) {
    FDevice.abort();
    FCanvas.end();
  }
  FPrinter.FPrinting = false;
}

void TPrintJob::NewPage() {
  errno = 0;
  const bool started = FDevice.newPage();
  const int error = errno;
  if (!started)
    Fail("The printer could not start a new page", error);
}

void TPrintJob::EndDoc() {
  errno = 0;
  const bool ended = FCanvas.end() && FDevice.printerState() != QPrinter::Error;
  // The system's reason is only in errno, right after the engine's failed write.
  const int error = errno;
  if (!ended || !FileComplete())
    Fail("The printer could not complete the job", error);
}

bool TPrintJob::FileComplete() const {
  const QString name = FDevice.outputFileName();
  if (name.isEmpty() || FDevice.outputFormat() != QPrinter::PdfFormat)
    return true;
  // The PDF engine does not report a write that failed (a full disk): a whole PDF ends with its end marker.
  QFile file(name);
  constexpr qint64 kTail = 32;
  return file.open(QIODevice::ReadOnly) && file.seek(std::max<qint64>(0, file.size() - kTail)) &&
         file.readAll().contains("%%EOF");
}

void TPrintJob::Fail(const std::string& message, int error) {
  const QString file = FDevice.outputFileName();
  if (file.isEmpty())
    throw EPrinter(message);
  if (FCanvas.isActive())
    Abort();
  else
    QFile::remove(file);
  const std::string reason = error != 0 ? ". " + SysErrorMessage(error) : std::string();
  throw EPrinter(message + ". Cannot write file \"" + QFile::encodeName(file).toStdString() + "\"" + reason);
}

void TPrintJob::Abort() {
  // A job printed to a file is finished and the file removed. The print system's engine cannot abort: ending
  // the painter would send the pages drawn so far as the whole job. That engine is told that it is no longer
  // active, so that the painter lets go of it without finishing anything; its spool file stays open, which is
  // the price of not sending the job.
  const QString outputFile = FDevice.outputFileName();
  if (!FDevice.abort() && outputFile.isEmpty())
    FDevice.paintEngine()->setActive(false);
  FCanvas.end();
  if (!outputFile.isEmpty())
    QFile::remove(outputFile);
  // An engine left in the middle of a job would refuse the next one: the printer is replaced by a fresh one
  // with the same settings.
  FPrinter.FCurrent = FPrinter.CopyOfCurrent();
}
