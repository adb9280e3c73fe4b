// The settings key named after the program, and the document path built from command-line arguments.
#pragma once

#include <string>
#include <vector>

// "Software\Maltrice\" and the file-name part of `path` (after its last "/", "\" or ":") without its
// extension (from the last "."), letter case kept. An empty `path` stands for the running executable.
std::string AppRegistryKey(const std::string& path = "");

// The arguments joined by single spaces, so that a path with spaces passed without quotes comes back whole,
// then made absolute against `currentDir` with "." and ".." resolved; the file need not exist. No arguments,
// or one empty argument, give empty text: there is no document.
std::string CommandLinePath(const std::vector<std::string>& arguments, const std::string& currentDir);
