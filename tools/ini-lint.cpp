// ini-lint [--dialect NAME] FILE: prints "LINE: MESSAGE" for each problem of FILE's structure, in line order,
// read in the dialect NAME or, without it, in the dialect the editor detects for FILE. Exits 0 when there is
// none, 1 when there are some, and 2 when FILE cannot be read.
#include "DialectArguments.h"
#include "highlight/IniCheck.h"
#include "platform/core/FileStream.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
  const std::optional<TDialectArguments> arguments = ParseDialectArguments(argc, argv);
  if (!arguments) {
    std::cerr << "usage: ini-lint [--dialect NAME] FILE\nNAME: " << DialectNames() << '\n';
    return 2;
  }
  // Read as the editor reads a document: a FIFO never blocks the tool and a device is never read.
  std::string bytes;
  try {
    bytes = ReadFileBytes(arguments->File);
  } catch (const Exception& error) {
    std::cerr << "error: " << error.Message() << '\n';
    return 2;
  }
  std::string listing;
  for (const std::string& row : ListIniProblems(bytes, DialectOf(*arguments, bytes)))
    listing += row + '\n';
  std::cout << listing;
  if (!std::cout.flush())
    return 2;
  return listing.empty() ? 0 : 1;
}
