// One checker run at a time in the background on a private copy of a text: the copy in a folder only the
// user may enter, the program started without a shell on a fixed argument list, stopped at a time limit.
#pragma once

#include "app/FormatTools.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

class QProcess;
class QTemporaryDir;

struct TFormatCheckResult {
  // By line.
  std::vector<TToolMessage> Messages;
  // One line for the panel when the checker could not say anything: it is not installed, it was stopped
  // at the time limit, or it ended abnormally. Empty otherwise.
  QString Note;
};

class TFormatCheckRunner : public QObject {
  Q_OBJECT

public:
  static constexpr int kTimeLimitMs = 10000;
  // A checker that prints more than this is cut short there.
  static constexpr qsizetype kMaxOutput = 1 << 20;

  explicit TFormatCheckRunner(QObject* parent = nullptr);
  ~TFormatCheckRunner() override;

  void SetTimeLimit(int milliseconds) { FTimeLimitMs = milliseconds; }
  // From Start until Finished is sent.
  bool Running() const { return FTool != nullptr; }
  // Runs `tool` on `text`, copied under `fileName` (a name without a folder), and later sends Finished. Does
  // nothing and returns false while a run is going on.
  bool Start(const TFormatTool& tool, std::string text, const QString& fileName);
  // Ends the run going on, if any, without sending Finished.
  void Stop();

signals:
  void Finished(const TFormatCheckResult& result);

private:
  // Writes the copy; false when it could not be made.
  bool WriteCopy(const QString& fileName);
  void ReadOutput();
  void ProcessEnded();
  void Finish(TFormatCheckResult result);
  void Clear();

  int FTimeLimitMs = kTimeLimitMs;
  const TFormatTool* FTool = nullptr;
  std::string FText;
  QString FFilePath;
  QByteArray FOutput;
  bool FTimedOut = false;
  std::unique_ptr<QTemporaryDir> FFolder;
  // Owned; deleted once its signals are done.
  QProcess* FProcess = nullptr;
  QTimer FLimitTimer;
  // Sends a result that needed no program (it is not installed, no copy could be made) from the event loop,
  // as a run's result comes.
  QTimer FReportTimer;
  TFormatCheckResult FReport;
};
