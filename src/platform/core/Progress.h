// Long work (loading, saving, replacing everywhere, printing) tells how far it got, and learns whether the
// user cancelled it, through this interface; the window decides how to show it.
#pragma once

#include <cstdint>

class TProgress {
public:
  virtual ~TProgress() = default;

  // `done` of `total` units are finished. Also gives the window a chance to paint. False once the user has
  // cancelled: the work then stops and leaves everything as it was before it started.
  virtual bool Step(std::uint64_t done, std::uint64_t total) = 0;

  // The work has passed the point where it could still be undone (a save's new content is about to land):
  // from here on it can no longer be cancelled, and the window says that it is finishing and offers no
  // Cancel. Later steps only let the window paint; what they answer no longer counts.
  virtual void Finishing() {}
};

// True when the work may go on; work without a progress observer always goes on.
inline bool GoOn(TProgress* progress, std::uint64_t done, std::uint64_t total) {
  return progress == nullptr || progress->Step(done, total);
}

inline void Finishing(TProgress* progress) {
  if (progress != nullptr)
    progress->Finishing();
}
