/*
 * Runs a cupsd of its own inside a test folder, reached only through a socket there, with raw
 * queues whose jobs end up as PDF files. The constructor keeps the outcome of Start in FFailure.
 * Start locates cupsd and creates the folder tree, including printed/QUEUE for each queue. It then
 * links the machine's helper programs, except the backends, into bin and adds the shell backend.
 * Next it writes cups-files.conf, cupsd.conf and printers.conf, launches the scheduler in the
 * foreground, and polls lpstat over the socket until it reports running. FinishedPdfs waits until
 * lpstat lists no job for a queue, then collects that queue's job-ID.pdf files. The destructor
 * terminates the scheduler, killing it if it does not stop.
 */
#include "PrivatePrintServer.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int kStartMs = 30000;
constexpr int kStopMs = 30000;
constexpr int kJobMs = 60000;
constexpr int kToolMs = 15000;
// Both the URI scheme in each queue's DeviceURI and the file name under bin/backend, so the
// scheduler runs this script for every queue.
constexpr const char* kBackend = "korvexpdf";

// The queues are raw, so the job reaches the backend as the program sent it: a PDF stays the PDF the program
// made. The file appears under its final name only once it is whole.
constexpr const char* kBackendScript = R"(#!/bin/sh
# Without arguments the scheduler asks for devices to offer: there are none.
[ $# -eq 0 ] && exit 0
folder=${DEVICE_URI#*:}
cat ${6:+"$6"} >"$folder/.job-$1" && mv "$folder/.job-$1" "$folder/job-$1.pdf"
)";

// The Listen line of cupsd.conf and the CUPS_SERVER of every client both use this path, so the two
// always agree.
fs::path SocketOf(const fs::path& folder) {
  return folder / "cups.sock";
}

// Shared by the DeviceURI written for a queue, the folder Start creates and the folder
// FinishedPdfs reads.
fs::path QueueFolder(const fs::path& folder, const std::string& queue) {
  return folder / "printed" / queue;
}

bool Write(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  // Closing flushes first, so a failed open, write or flush all give false.
  return static_cast<bool>(file);
}

// Runs a client tool of the print system against the server in `folder`.
std::string AskServer(const fs::path& folder, const QStringList& arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // CUPS_SERVER set to the socket's path sends lpstat to the private scheduler and not to the
  // machine's.
  environment.insert("CUPS_SERVER", QString::fromStdString(SocketOf(folder).string()));
  QProcess tool;
  tool.setProcessEnvironment(environment);
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start("lpstat", arguments);
  // The output is returned even when lpstat fails or runs past kToolMs; it is empty when lpstat
  // cannot be started.
  tool.waitForFinished(kToolMs);
  return tool.readAll().toStdString();
}

// The scheduler's helper programs are the machine's, all but the backends: the only device is the one above.
std::optional<std::string> MakeServerBin(const fs::path& serverBin) {
  std::error_code error;
  fs::create_directories(serverBin / "backend", error);
  for (const fs::directory_entry& entry : fs::directory_iterator("/usr/lib/cups", error)) {
    // Each entry of /usr/lib/cups keeps its name, so for example bin/filter resolves to the
    // machine's filter folder.
    if (entry.path().filename() != "backend")
      fs::create_directory_symlink(entry.path(), serverBin / entry.path().filename(), error);
  }
  // The script gets the job ID as $1 and the file as $6; without $6, cat reads the job from
  // standard input. It takes the folder from DEVICE_URI by removing everything up to the first
  // colon. The job is written to .job-ID and renamed to job-ID.pdf only once complete.
  const fs::path backend = serverBin / "backend" / kBackend;
  if (error || !Write(backend, kBackendScript))
    return "the print server's programs cannot be set up: " + error.message();
  // Owner only: a scheduler running as root then runs the backend as root too, able to write here.
  fs::permissions(backend, fs::perms::owner_all, error);
  return std::nullopt;
}

std::string FilesConfiguration(const fs::path& folder) {
  std::ostringstream text;
  // Every path the scheduler writes lies inside `folder`; only its data files come from the
  // machine's /usr/share/cups.
  text << "ServerBin " << (folder / "bin").string() << "\n"
       << "DataDir /usr/share/cups\n"
       << "RequestRoot " << (folder / "spool").string() << "\n"
       << "TempDir " << (folder / "spool/tmp").string() << "\n"
       << "CacheDir " << (folder / "cache").string() << "\n"
       << "StateDir " << (folder / "state").string() << "\n"
       << "AccessLog " << (folder / "log/access_log").string() << "\n"
       << "ErrorLog " << (folder / "log/error_log").string() << "\n"
       << "PageLog " << (folder / "log/page_log").string() << "\n"
       << "Printcap " << (folder / "printcap").string() << "\n"
       << "FileDevice No\n";
  return text.str();
}

std::string SchedulerConfiguration(const fs::path& folder) {
  // Nobody but the test reaches the socket, so every operation is open to it without authentication.
  return "Listen " + SocketOf(folder).string() +
         "\nBrowsing No\nWebInterface No\nLogLevel warn\nDefaultPolicy open\n"
         "<Policy open>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
}

std::string PrintersConfiguration(const fs::path& folder, const std::vector<std::string>& queues) {
  std::ostringstream text;
  for (const std::string& queue : queues) {
    // The first queue becomes the default: {"A", "B"} gives <DefaultPrinter A> then <Printer B>.
    // With no queues the loop never runs, so front() is never reached.
    const char* kind = queue == queues.front() ? "DefaultPrinter" : "Printer";
    text << "<" << kind << " " << queue << ">\n"
         << "DeviceURI " << kBackend << ":" << QueueFolder(folder, queue).string() << "\n"
         << "State Idle\nAccepting Yes\n</" << kind << ">\n";
  }
  return text.str();
}

} // namespace

TPrivatePrintServer::TPrivatePrintServer(const std::string& folder, const std::vector<std::string>& queues)
    : FFolder(folder) {
  // FFolder is set in the initializer before Start uses it; the object exists whether or not Start
  // succeeded.
  FFailure = Start(queues);
}

TPrivatePrintServer::~TPrivatePrintServer() {
  // Nothing to stop when the scheduler never started or has already exited.
  if (FScheduler.state() == QProcess::NotRunning)
    return;
  FScheduler.terminate();
  if (!FScheduler.waitForFinished(kStopMs)) {
    FScheduler.kill();
    FScheduler.waitForFinished(kStopMs);
  }
}

std::string TPrivatePrintServer::Socket() const {
  return SocketOf(FFolder).string();
}

std::optional<std::string> TPrivatePrintServer::Start(const std::vector<std::string>& queues) {
  // Looked for only in /usr/sbin and /sbin.
  const QString scheduler = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/sbin"});
  if (scheduler.isEmpty())
    return "the print scheduler cupsd is not installed";
  const fs::path folder = FFolder;
  std::error_code error;
  for (const char* sub : {"conf", "spool/tmp", "cache", "state", "log"})
    fs::create_directories(folder / sub, error);
  for (const std::string& queue : queues)
    fs::create_directories(QueueFolder(folder, queue), error);
  if (error)
    return "the print server's folders cannot be made: " + error.message();
  if (auto failure = MakeServerBin(folder / "bin"))
    return failure;
  const fs::path files = folder / "conf/cups-files.conf";
  const fs::path settings = folder / "conf/cupsd.conf";
  if (!Write(files, FilesConfiguration(folder)) || !Write(settings, SchedulerConfiguration(folder)) ||
      !Write(folder / "conf/printers.conf", PrintersConfiguration(folder, queues)))
    return "the print server's configuration cannot be written";

  // Merged so that the readAll in the failure message below carries both of the scheduler's
  // streams.
  FScheduler.setProcessChannelMode(QProcess::MergedChannels);
  // -f keeps cupsd in the foreground, so FScheduler tracks the scheduler itself; -c and -s point
  // it at the two files written above.
  FScheduler.start(scheduler, {"-f", "-c", QString::fromStdString(settings.string()), "-s",
                               QString::fromStdString(files.string())});
  const QDeadlineTimer deadline(kStartMs);
  // Stops early when the scheduler exits, and polls every 50 ms otherwise.
  while (!deadline.hasExpired() && FScheduler.state() != QProcess::NotRunning) {
    const std::string status = AskServer(folder, {"-r"});
    if (status.find("is running") != std::string::npos && status.find("not running") == std::string::npos)
      return std::nullopt;
    QTest::qWait(50);
  }
  // The failure carries the scheduler's own output followed by the contents of its error log.
  return "the private print server did not start: " + FScheduler.readAll().toStdString() + ErrorLog();
}

std::string TPrivatePrintServer::ErrorLog() const {
  std::ifstream log(fs::path(FFolder) / "log/error_log");
  // Empty when the log cannot be read.
  return std::string(std::istreambuf_iterator<char>(log), {});
}

std::vector<std::string> FinishedPdfs(const std::string& folder, const std::string& queue) {
  const QDeadlineTimer deadline(kJobMs);
  // Waits at most kJobMs while lpstat -o lists a job for the queue; the wait also ends at once
  // when lpstat prints nothing.
  while (!deadline.hasExpired() && !AskServer(folder, {"-o", QString::fromStdString(queue)}).empty())
    QTest::qWait(100);
  std::vector<std::string> pdfs;
  for (const fs::directory_entry& entry : fs::directory_iterator(QueueFolder(folder, queue))) {
    // A job still being written is named .job-ID without the .pdf extension, so only finished
    // files are listed.
    if (entry.path().extension() == ".pdf")
      pdfs.push_back(entry.path().string());
  }
  return pdfs;
}
