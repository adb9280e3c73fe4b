// ini-tokens [--dialect NAME] FILE: prints the scanner's tokens of FILE, one "LINE KIND START LENGTH" row
// each, read in the dialect NAME or, without it, in the dialect the editor detects for FILE.
#include "DialectArguments.h"
#include "highlight/IniTokenDump.h"
#include "platform/core/FileStream.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
  const std::optional<TDialectArguments> arguments = ParseDialectArguments(argc, argv);
  if (!arguments) {
    std::cerr << "usage: ini-tokens [--dialect NAME] FILE\nNAME: " << DialectNames() << '\n';
    return 2;
  }
  // Read as the editor reads a document: a FIFO never blocks the tool and a device is never read.
  std::string bytes;
  try {
    bytes = ReadFileBytes(arguments->File);
  } catch (const Exception& error) {
    std::cerr << "ini-tokens: " << error.Message() << '\n';
    return 1;
  }
  std::cout << DumpIniTokens(bytes, DialectOf(*arguments, bytes));
  return std::cout.flush() ? 0 : 1;
}
