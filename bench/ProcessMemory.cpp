/*
 * Reads resident memory from /proc/self/status and resets the kernel's peak, so one phase's peak
 * can be measured.
 */
#include "ProcessMemory.h"

#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <stdexcept>
#include <string>

double ResidentMb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.starts_with(prefix))
      return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
  }
  return 0;
}

void SettleMemory() {
  ::malloc_trim(0);
  std::ofstream clearRefs("/proc/self/clear_refs");
  clearRefs << "5";
  clearRefs.close();
  if (!clearRefs)
    throw std::runtime_error("cannot reset the peak resident memory through /proc/self/clear_refs");
}
