// The format's own checker following the editor's text: run after a pause in typing and each time the text
// is loaded or saved, its messages kept on the lines they concern as lines come and go. A run's messages
// are taken only when the text is still the one it was given; typing never waits for a run.
#pragma once

#include "app/FormatCheckRunner.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <string>
#include <vector>

class TDocumentCheck;
class TSynEdit;

class TFormatCheck : public QObject {
  Q_OBJECT

public:
  static constexpr int kPauseMs = 1000;
  // A bigger text is not checked.
  static constexpr long kMaxTextBytes = 1024 * 1024;

  TFormatCheck(TSynEdit& editor, TDocumentCheck& check, QObject* parent = nullptr);

  // Off: nothing runs, and no message or note is left.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  // The document's checker (none where its format has none) and its file (empty: none), whose name the copy
  // takes. The text is checked at once.
  void CheckAs(const TFormatTool* tool, const std::string& path);
  // The text is checked at once, as it was loaded or saved.
  void CheckNow();

  // The last messages that were made from the text, by line; each follows its line as the text is edited,
  // and goes with it.
  const std::vector<TToolMessage>& Messages() const { return FMessages; }
  // The messages on 0-based `line`, one a line.
  QString MessagesAt(std::size_t line) const;
  // One line on the last run that gave no messages: see TFormatCheckResult.
  const QString& Note() const { return FNote; }
  // No run is going on or waiting for a pause.
  bool Idle() const { return !FRunner.Running() && !FPauseTimer.isActive() && !FRunWanted; }

  void SetPause(int milliseconds) { FPauseMs = milliseconds; }
  void SetTimeLimit(int milliseconds) { FRunner.SetTimeLimit(milliseconds); }

signals:
  // The messages or the note changed; lines moving with edits are not reported.
  void Updated();

private:
  void TextEdited();
  void LinesReplaced(std::size_t first, std::size_t removed, std::size_t added);
  // Starts a run, or has one start once the one going on is over.
  void Run();
  void Launch();
  void RunFinished(const TFormatCheckResult& result);
  void Show(std::vector<TToolMessage> messages, const QString& note);
  // The name the copy takes; empty when the checker would not read a file of the document's name.
  QString CopyName() const;

  TSynEdit& FEditor;
  TDocumentCheck& FCheck;
  TFormatCheckRunner FRunner;
  const TFormatTool* FTool = nullptr;
  std::string FPath;
  bool FEnabled = true;
  int FPauseMs = kPauseMs;
  QTimer FPauseTimer;
  // Counts the changes of the text, so that a run's results are known to be of the text as it stands.
  unsigned long FTextVersion = 0;
  unsigned long FRunVersion = 0;
  bool FRunWanted = false;
  std::vector<TToolMessage> FMessages;
  QString FNote;
};
