// How a big save goes both ways, renamed from a temporary file and written in place after a backup: its time,
// the longest stretch in which the window would hear nothing from it (no progress step, so no paint and no
// Cancel), and the memory it takes beyond the text it saves.
// save-bench [MB] (default 400), in a temporary folder.
#include "ProcessMemory.h"
#include "platform/core/FileStream.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

namespace {

double Seconds(TClock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// Notes the longest wait between two steps, the start and the end of the save counting as steps.
class TGapProgress : public TProgress {
public:
  bool Step(std::uint64_t, std::uint64_t) override {
    const TClock::time_point now = TClock::now();
    FLongest = std::max(FLongest, now - FLast);
    FLast = now;
    ++FSteps;
    return true;
  }
  void Finishing() override { FFinishing = TClock::now(); }
  TClock::duration Longest(TClock::time_point end) const { return std::max(FLongest, end - FLast); }
  TClock::duration Finishing(TClock::time_point end) const { return end - FFinishing; }
  int Steps() const { return FSteps; }

private:
  TClock::time_point FLast = TClock::now();
  TClock::time_point FFinishing = TClock::now();
  TClock::duration FLongest{};
  int FSteps = 0;
};

void Measure(const char* title, const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << std::string(text.size(), 'o');
  ::sync();
  SettleMemory();
  const double before = ResidentMb("VmRSS");
  TGapProgress progress;
  const TClock::time_point start = TClock::now();
  SaveFileAtomically(path, text, &progress);
  const TClock::time_point end = TClock::now();
  std::printf("%-9s %8.2f %8d %10.0f %10.0f %10.1f\n", title, Seconds(end - start), progress.Steps(),
              Seconds(progress.Longest(end)) * 1000, Seconds(progress.Finishing(end)) * 1000,
              ResidentMb("VmHWM") - before);
}

} // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 400;
  const fs::path folder = fs::temp_directory_path() / ("korvex-save-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder / "cache");
  ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
  const std::string text(megabytes << 20, 'n');
  const std::string path = (folder / "a.ini").string();

  std::printf("Saving %zu MB over a file of the same size\n", megabytes);
  std::printf("%-9s %8s %8s %10s %10s %10s\n", "way", "s", "steps", "gap ms", "finish ms", "extra MB");
  Measure("renamed", path, text);
  fs::create_hard_link(path, folder / "b.ini");
  Measure("in place", path, text);
  fs::remove_all(folder);
}
