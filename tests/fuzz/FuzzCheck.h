// What the fuzz targets report when a property fails: the property's name, then an abort that libFuzzer turns
// into a saved crash input.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void Require(bool condition, const char* property) {
  if (condition)
    return;
  std::fprintf(stderr, "Property failed: %s\n", property);
  std::abort();
}
