// This process's resident memory, now and at its peak, as the benchmarks report it.
#pragma once

// Resident memory in MB from /proc/self/status: `field` is VmRSS (now) or VmHWM (peak since the last reset).
double ResidentMb(const char* field);

// Freed heap goes back to the system and the peak starts again from what is resident now.
void SettleMemory();
