// The run of a checker: its copy, its process and its time limit. The checker leads a process group of its
// own, so that stopping it stops whatever it started as well.
#include "app/FormatCheckRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <unistd.h>

namespace {

// A bare name is looked up on PATH, while a name with a slash is used as it stands but only if it
// is executable. An empty result is what Start reports as "not installed".
QString FindProgram(const char* program) {
  const QString name = QString::fromUtf8(program);
  if (!name.contains('/'))
    return QStandardPaths::findExecutable(name);
  return QFileInfo(name).isExecutable() ? name : QString();
}

// A negative pid sends the signal to the whole process group led by that pid, which the child made
// with setpgid in Start. A process that has not started has pid 0, so nothing is sent.
void KillGroup(QProcess& process) {
  if (const qint64 leader = process.processId(); leader > 0)
    ::kill(static_cast<pid_t>(-leader), SIGKILL);
}

} // namespace

TFormatCheckRunner::TFormatCheckRunner(QObject* parent) : QObject(parent) {
  FLimitTimer.setSingleShot(true);
  connect(&FLimitTimer, &QTimer::timeout, this, [this] {
    // Set before the kill, so that ProcessEnded reports the time limit rather than reading the
    // output.
    FTimedOut = true;
    KillGroup(*FProcess);
  });
  FReportTimer.setSingleShot(true);
  connect(&FReportTimer, &QTimer::timeout, this, [this] { Finish(std::move(FReport)); });
}

TFormatCheckRunner::~TFormatCheckRunner() {
  Stop();
}

// A missing program or a failed copy still returns true. Finished then comes from the zero-delay
// report timer, so callers see the same order of events as after a real run.
bool TFormatCheckRunner::Start(const TFormatTool& tool, std::string text, const QString& fileName) {
  if (Running())
    return false;
  FTool = &tool;
  FText = std::move(text);
  FOutput.clear();
  FTimedOut = false;
  const QString name = QString::fromUtf8(tool.Name);
  const QString program = FindProgram(tool.Program);
  if (program.isEmpty() || !WriteCopy(fileName)) {
    FReport = {{},
               program.isEmpty() ? name + " is not installed" : name + ": no private copy could be written"};
    FReportTimer.start(0);
    return true;
  }
  FProcess = new QProcess(this);
  FProcess->setProgram(program);
  // For git this gives: config --no-includes -f <copy path> --list.
  FProcess->setArguments(tool.ArgumentsBefore + QStringList{FFilePath} + tool.ArgumentsAfter);
  FProcess->setWorkingDirectory(FFolder->path());
  FProcess->setStandardInputFile(QProcess::nullDevice());
  FProcess->setProcessChannelMode(QProcess::MergedChannels);
  // This runs in the child before exec, making it leader of its own group so KillGroup also
  // reaches anything it started.
  FProcess->setChildProcessModifier([] { ::setpgid(0, 0); });
  // The readers of the output understand the checkers' English; the copy is read as UTF-8.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LC_ALL", "C.UTF-8");
  environment.remove("LANGUAGE");
  FProcess->setProcessEnvironment(environment);
  connect(FProcess, &QProcess::readyRead, this, &TFormatCheckRunner::ReadOutput);
  connect(FProcess, &QProcess::finished, this, &TFormatCheckRunner::ProcessEnded);
  connect(FProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    // A program that never started sends no finished signal.
    if (error == QProcess::FailedToStart)
      ProcessEnded();
  });
  FLimitTimer.start(FTimeLimitMs);
  FProcess->start();
  return true;
}

void TFormatCheckRunner::Stop() {
  FReportTimer.stop();
  FLimitTimer.stop();
  if (FProcess) {
    // Disconnecting first keeps the kill's finished signal from reaching ProcessEnded, so no
    // Finished is sent.
    FProcess->disconnect(this);
    KillGroup(*FProcess);
    FProcess->waitForFinished(1000);
  }
  Clear();
}

bool TFormatCheckRunner::WriteCopy(const QString& fileName) {
  // QTemporaryDir makes its folder for the user alone (0700).
  FFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/korvex-check-XXXXXX");
  if (!FFolder->isValid())
    return false;
  FFilePath = FFolder->filePath(fileName);
  QFile copy(FFilePath);
  // NewOnly fails if the file already exists, and the copy is readable and writable by its owner
  // only.
  if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return false;
  // A short write counts as failure, just as a failed flush does.
  return copy.write(FText.data(), qint64(FText.size())) == qint64(FText.size()) && copy.flush();
}

void TFormatCheckRunner::ReadOutput() {
  const QByteArray chunk = FProcess->readAll();
  // This caps the total at kMaxOutput. For example, with 1,048,000 bytes held, a 1,000-byte chunk
  // keeps 576; once full, nothing more is appended.
  FOutput.append(chunk.left(kMaxOutput - FOutput.size()));
}

void TFormatCheckRunner::ProcessEnded() {
  FLimitTimer.stop();
  ReadOutput();
  const QString name = QString::fromUtf8(FTool->Name);
  TFormatCheckResult result;
  // A killed run also ends as a crash, so the timeout must be tested first to give the right note.
  if (FTimedOut)
    result.Note = name + " was stopped after " + QString::number(FTimeLimitMs / 1000.0) + " s";
  else if (FProcess->error() == QProcess::FailedToStart)
    result.Note = name + " could not be started";
  else if (FProcess->exitStatus() == QProcess::CrashExit)
    result.Note = name + " ended abnormally";
  else
    result.Messages = FTool->Read(*FTool, std::string_view(FOutput.constData(), std::size_t(FOutput.size())),
                                  FText, QFile::encodeName(FFilePath).toStdString());
  Finish(std::move(result));
}

void TFormatCheckRunner::Finish(TFormatCheckResult result) {
  // Clear comes before emit, so receivers see Running() false and may Start again at once.
  Clear();
  emit Finished(result);
}

void TFormatCheckRunner::Clear() {
  if (FProcess) {
    FProcess->disconnect(this);
    // Deferred, because this may run inside one of the process's own signals.
    FProcess->deleteLater();
    FProcess = nullptr;
  }
  // Removes the temporary folder together with the copy.
  FFolder.reset();
  FTool = nullptr;
  FText.clear();
  FOutput.clear();
  FReport = {};
}
