// Generated INI text shared by the benchmarks, made the same way on every run so figures compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A small deterministic generator.
class TRandom {
public:
  std::uint32_t Next(std::uint32_t bound) {
    FState = FState * 6364136223846793005ull + 1442695040888963407ull;
    return std::uint32_t(FState >> 33) % bound;
  }

private:
  std::uint64_t FState = 0x9E3779B97F4A7C15ull;
};

// Lines of the kinds a real settings file holds (sections, comments, keys with paths, lists, strings,
// versions, blank and indented lines), about 52 bytes each on average, each ended by `lineEnd`.
std::string MakeIniText(std::size_t targetBytes, char lineEnd);
