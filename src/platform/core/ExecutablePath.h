// Where the running program's own executable lives, for reading its version resource.
#pragma once

#include <string>

// The full path of the running executable; empty when the system does not tell it.
std::string ExecutablePath();
