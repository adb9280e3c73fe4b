// ini-tokens FILE: prints the INI scanner's tokens of FILE, one "LINE KIND START LENGTH" row each.
#include "highlight/IniTokenDump.h"
#include "platform/core/FileStream.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: ini-tokens FILE\n";
    return 2;
  }
  // Read as the editor reads a document: a FIFO never blocks the tool and a device is never read.
  std::string bytes;
  try {
    bytes = ReadFileBytes(argv[1]);
  } catch (const Exception& error) {
    std::cerr << "ini-tokens: " << error.Message() << '\n';
    return 1;
  }
  std::cout << DumpIniTokens(bytes);
  return std::cout.flush() ? 0 : 1;
}
