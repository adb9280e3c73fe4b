// ini-tokens FILE: prints the INI scanner's tokens of FILE, one "LINE KIND START LENGTH" row each.
#include "highlight/IniTokenDump.h"
#include "platform/core/SysError.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// The whole file; 0 on success, else the error number.
int ReadWholeFile(const char* path, std::string& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file)
    return errno;
  char buffer[65536];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.append(buffer, count);
  // A directory opens but fails on the first read; that must not pass for an empty file.
  const int error = std::ferror(file) ? errno : 0;
  std::fclose(file);
  return error;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: ini-tokens FILE\n";
    return 2;
  }
  std::string bytes;
  if (const int error = ReadWholeFile(argv[1], bytes); error != 0) {
    std::cerr << "ini-tokens: cannot read \"" << argv[1] << "\": " << SysErrorMessage(error) << '\n';
    return 1;
  }
  std::cout << DumpIniTokens(bytes);
  return std::cout.flush() ? 0 : 1;
}
