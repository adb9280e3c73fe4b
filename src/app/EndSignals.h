// SIGTERM and SIGHUP (a shutdown, a logout, a closed terminal) end the program as they always did, but only
// once the recovery journal holds the last edits: what was typed since the last flush is offered back at the
// next start.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>

class TEndSignals : public QObject {
  Q_OBJECT

public:
  // `beforeEnd` runs on the thread of the event loop, where it may do what any command does; then the signal
  // ends the program with its own default action. One object at a time.
  explicit TEndSignals(std::function<void()> beforeEnd);
  ~TEndSignals() override;
  TEndSignals(const TEndSignals&) = delete;
  TEndSignals& operator=(const TEndSignals&) = delete;

private:
  void Arrived();

  std::function<void()> FBeforeEnd;
  QSocketNotifier* FNotifier = nullptr; // owned as a child
};
