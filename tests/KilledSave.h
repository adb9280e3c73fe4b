// A save killed midway, as a crash or a power cut leaves it: for the tests of what such a save leaves behind.
#pragma once

#include "platform/core/FileStream.h"

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Saves `bytes` (more than 4 MiB) to `path` in a child process killed once the first piece of them is
// written; true when the child was indeed killed. A file saved in place (a hard-linked one) is then half new,
// half old.
inline bool SaveKilledAfterFirstPiece(const std::string& path, const std::string& bytes) {
  const pid_t child = ::fork();
  if (child == 0) {
    static int writes = 0;
    InPlaceWriteFault = [] {
      if (++writes == 2)
        ::raise(SIGKILL);
      return 0;
    };
    SaveFileAtomically(path, bytes);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status);
}
