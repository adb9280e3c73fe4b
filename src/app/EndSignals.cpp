#include "app/EndSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP};

// The handler may only do what is safe in a signal handler: it writes the signal's number into a pipe,
// whose other end the event loop watches.
int gPipe[2] = {-1, -1};

void Handle(int signal) {
  const int savedError = errno;
  const char number = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &number, 1);
  errno = savedError;
}

void SetAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

} // namespace

TEndSignals::TEndSignals(std::function<void()> beforeEnd) : FBeforeEnd(std::move(beforeEnd)) {
  // Without a pipe, the signals keep ending the program at once, as they always did.
  if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  FNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, &TEndSignals::Arrived);
  for (const int signal : kEndSignals)
    SetAction(signal, Handle);
}

TEndSignals::~TEndSignals() {
  if (FNotifier == nullptr)
    return;
  for (const int signal : kEndSignals)
    SetAction(signal, SIG_DFL);
  delete FNotifier;
  ::close(gPipe[0]);
  ::close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
}

void TEndSignals::Arrived() {
  char number = 0;
  if (::read(gPipe[0], &number, 1) != 1)
    return;
  FBeforeEnd();
  const int signal = static_cast<unsigned char>(number);
  SetAction(signal, SIG_DFL);
  ::raise(signal);
}
