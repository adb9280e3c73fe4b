/*
 * Sets up a cups-pdf queue on the machine's own print scheduler and collects the PDF files its
 * jobs turn into. SetUpCupsPdfQueue checks for the driver, has StartScheduler start cupsd when
 * lpstat does not report it running, empties the queue's spool folder, writes the backend's
 * settings for the queue and adds the queue with lpadmin. FinishedPdfs then waits for the queue to
 * empty and lists the folder. Every tool goes through Run, which merges the tool's two output
 * streams and counts success only for a normal exit with code 0 within the time limit.
 */
#include "CupsPdfQueue.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The backend's configuration folder, and the spool folder its confinement profile lets it write to.
const fs::path kCupsConfigFolder = "/etc/cups";
const fs::path kCupsPdfSpool = "/var/spool/cups-pdf";
const char* const kCupsPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
// Also the time limit of every tool started through Run, not only of the scheduler's start.
constexpr int kSchedulerStartMs = 15000;
constexpr int kJobMs = 60000;

struct TRun {
  bool Succeeded;
  std::string Output;
};

TRun Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  const bool finished = process.waitForFinished(kSchedulerStartMs);
  return {finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
          process.readAll().toStdString()};
}

bool SchedulerRunning() {
  const TRun status = Run("lpstat", {"-r"});
  // Running only when lpstat itself succeeds, says "is running" and does not say "not running".
  return status.Succeeded && status.Output.find("is running") != std::string::npos &&
         status.Output.find("not running") == std::string::npos;
}

std::optional<std::string> StartScheduler() {
  if (SchedulerRunning())
    return std::nullopt;
  // Another test may be starting it at the same time; then this start fails and the wait below succeeds.
  Run("cupsd", {});
  const QDeadlineTimer deadline(kSchedulerStartMs);
  // Polls every 100 ms for at most kSchedulerStartMs; QTest::qWait keeps events processed
  // meanwhile.
  while (!deadline.hasExpired()) {
    if (SchedulerRunning())
      return std::nullopt;
    QTest::qWait(100);
  }
  return "the print scheduler cupsd is not running and could not be started";
}

} // namespace

std::optional<std::string> SetUpCupsPdfQueue(const std::string& name, bool makeDefault,
                                             TCupsPdfQueue& queue) {
  if (!fs::exists(kCupsPdfDriver))
    return "the PDF printer driver is not installed";
  if (auto failure = StartScheduler())
    return failure;
  // The folder is the spool folder plus the name: "Report" gives /var/spool/cups-pdf/Report.
  queue = {name, (kCupsPdfSpool / name).string()};
  std::error_code error;
  // Each call given an error_code resets it on success, so `error` is left holding only the
  // outcome of create_directories.
  fs::remove_all(queue.OutputFolder, error);
  fs::create_directories(queue.OutputFolder, error);
  // The backend reads the settings of a queue whose device is cups-pdf:/NAME from cups-pdf-NAME.conf.
  std::ofstream config(kCupsConfigFolder / ("cups-pdf-" + name + ".conf"));
  config << "Out " << queue.OutputFolder << "\nLabel 1\n";
  config.close();
  // A folder that could not be made and a settings file that could not be written both end here.
  if (error || !config)
    return "the PDF printer's settings cannot be written: the tests need to run as root";
  const QString printer = QString::fromStdString(name);
  // The device URI cups-pdf:/NAME must match the NAME of the settings file written above; -E
  // enables the queue and lets it accept jobs.
  const TRun added = Run("lpadmin", {"-p", printer, "-E", "-v", "cups-pdf:/" + printer, "-P", kCupsPdfDriver,
                                     "-o", "pdftops-renderer-default=pdftocairo"});
  if (!added.Succeeded)
    return "the PDF printer cannot be added: " + added.Output;
  // Only tried once the queue exists.
  if (makeDefault && !Run("lpadmin", {"-d", printer}).Succeeded)
    return "the PDF printer cannot be made the default";
  return std::nullopt;
}

std::vector<std::string> FinishedPdfs(const TCupsPdfQueue& queue) {
  const QDeadlineTimer deadline(kJobMs);
  // lpstat -o NAME prints nothing once the queue holds no job. The wait also ends when lpstat
  // gives no output at all, and after kJobMs the folder is read whatever is still queued.
  while (!deadline.hasExpired() && !Run("lpstat", {"-o", QString::fromStdString(queue.Name)}).Output.empty())
    QTest::qWait(200);
  std::vector<std::string> pdfs;
  // Without an error_code this throws std::filesystem::filesystem_error when the folder is
  // missing; the order of the paths is unspecified.
  for (const fs::directory_entry& entry : fs::directory_iterator(queue.OutputFolder)) {
    if (entry.path().extension() == ".pdf")
      pdfs.push_back(entry.path().string());
  }
  return pdfs;
}
