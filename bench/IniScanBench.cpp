// How fast the INI scanner walks typical INI text line by line, against a plain loop over the same bytes.
// Prints figures only: the scanner re-scans every painted line, so its speed bounds how fast the editor
// paints.
#include "GeneratedIni.h"
#include "highlight/SynHighlighterIni.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t TargetBytes = 100u << 20;
constexpr int Rounds = 5;

template <typename TScan> double BestSeconds(TScan scan, std::uint64_t& checksum) {
  double best = 1e30;
  for (int round = 0; round < Rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    checksum += scan();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count());
  }
  return best;
}

} // namespace

int main() {
  const std::string text = MakeIniText(TargetBytes, '\0');
  std::vector<const char*> lines;
  for (size_t start = 0; start < text.size(); start = text.find('\0', start) + 1)
    lines.push_back(text.data() + start);
  std::uint64_t checksum = 0;

  // Every byte read once, line by line, stopping at each line's NUL as the scanner does.
  const double byteLoop = BestSeconds(
      [&] {
        std::uint64_t sum = 0;
        for (const char* line : lines)
          for (const char* p = line; *p; ++p)
            sum += static_cast<unsigned char>(*p);
        return sum;
      },
      checksum);

  // The same bytes as one flat block, which the compiler can vectorise: the memory's own speed.
  const double flatLoop = BestSeconds(
      [&] {
        std::uint64_t sum = 0;
        for (char c : text)
          sum += static_cast<unsigned char>(c);
        return sum;
      },
      checksum);

  TSynIniSyn scanner;
  std::uint64_t tokens = 0;
  // What a painter asks per token, without the drawing.
  const double scan = BestSeconds(
      [&] {
        std::uint64_t sum = 0;
        tokens = 0;
        int lineIndex = 0;
        for (const char* line : lines) {
          for (scanner.StartLine(line, lineIndex++); !scanner.AtLineEnd(); scanner.NextToken()) {
            sum += std::uint64_t(scanner.TokenStart() + scanner.TokenLength()) +
                   reinterpret_cast<std::uintptr_t>(scanner.TokenStyle());
            ++tokens;
          }
        }
        return sum;
      },
      checksum);

  const double megabytes = double(text.size()) / (1 << 20);
  std::printf("INI text: %.1f MB in %zu lines, %llu tokens (best of %d rounds)\n", megabytes, lines.size(),
              static_cast<unsigned long long>(tokens), Rounds);
  std::printf("byte loop, line by line: %8.1f MB/s\n", megabytes / byteLoop);
  std::printf("byte loop, flat block:   %8.1f MB/s\n", megabytes / flatLoop);
  std::printf("scanner:                 %8.1f MB/s  (%.1f ns per token)\n", megabytes / scan,
              scan * 1e9 / double(tokens));
  std::printf("scanner time / line-by-line byte loop: %.2f\n", scan / byteLoop);
  std::printf("scanner time / flat byte loop:         %.2f\n", scan / flatLoop);
  std::printf("checksum %llu\n", static_cast<unsigned long long>(checksum));
}
