// A print server of the test's own for the end-to-end print tests: the machine's scheduler program run on a
// configuration, spool, log and socket in a folder of the test's, with queues whose jobs land as PDF files in
// that folder. A program finds it through CUPS_SERVER; the machine's own print system, its queues and its
// default printer are never touched.
#pragma once

#include <QProcess>
#include <optional>
#include <string>
#include <vector>

class TPrivatePrintServer {
public:
  // Starts the server in `folder` (made when missing) with one queue for each name (letters only), the first
  // of them the server's default printer.
  TPrivatePrintServer(const std::string& folder, const std::vector<std::string>& queues);
  // Stops the server; its folder is the test's to remove.
  ~TPrivatePrintServer();

  // Why the server could not be started here, when it could not.
  const std::optional<std::string>& Failure() const { return FFailure; }
  // What CUPS_SERVER names to reach it.
  std::string Socket() const;

private:
  std::optional<std::string> Start(const std::vector<std::string>& queues);
  std::string ErrorLog() const;

  std::string FFolder;
  QProcess FScheduler;
  std::optional<std::string> FFailure;
};

// Waits until `queue` of the server in `folder` has no job left, then gives the paths of the PDF files
// printed on it. Asks the server that CUPS_SERVER names.
std::vector<std::string> FinishedPdfs(const std::string& folder, const std::string& queue);
