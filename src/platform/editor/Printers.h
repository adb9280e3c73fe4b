// The printer every print goes to: the desktop's default printer when the program starts, another one once
// Print Setup picks it. The choice lasts for the run and is never stored. One job at a time.
#pragma once

#include "platform/core/Exception.h"

#include <QPainter>
#include <memory>
#include <string>

class QPrinter;
class QString;

DECLARE_EXCEPTION(EPrinter);

class TPrinter {
public:
  TPrinter();
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  bool Printing() const { return FPrinting; }
  // Refuses with "Printing in progress" while a job runs: whatever that job uses must stay as it is.
  void CheckNotPrinting() const;

  const QPrinter& Current() const { return *FCurrent; }
  // A printer with the current one's settings, for a setup dialog to change; the current one stays as it is.
  std::unique_ptr<QPrinter> CopyOfCurrent() const;
  // Makes `printer` the current one for every later job. Refused while a job runs, which ends on the printer
  // it began on.
  void Select(std::unique_ptr<QPrinter> printer);

private:
  friend class TPrintJob;

  std::unique_ptr<QPrinter> FCurrent;
  bool FPrinting = false;
};

// One job on the current printer, from its first page to its end. A job that is left without EndDoc (an
// error while drawing) is aborted.
class TPrintJob {
public:
  // Refuses while another job runs, and with "There is no default printer currently selected" when the
  // current printer is no printer at all.
  TPrintJob(TPrinter& printer, const QString& title);
  ~TPrintJob();
  TPrintJob(const TPrintJob&) = delete;
  TPrintJob& operator=(const TPrintJob&) = delete;

  QPrinter& Device() { return FDevice; }
  QPainter& Canvas() { return FCanvas; }
  // Ends the page drawn so far and starts the next sheet.
  void NewPage();
  // Hands the job to the system.
  void EndDoc();
  // Ends the job without handing it to the system: nothing of it is printed, and a file it was written to is
  // removed. The printer's settings stay for the next job.
  void Abort();

private:
  // Whether the file a job printed to holds the whole job; true for a printer.
  bool FileComplete() const;
  // Raises EPrinter with `message`; a job printed to a file also names the file and the system's reason
  // (the error number `error`, when known), and removes what was written of it.
  [[noreturn]] void Fail(const std::string& message, int error);

  TPrinter& FPrinter;
  QPrinter& FDevice;
  QPainter FCanvas;
};
