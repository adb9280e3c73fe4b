// ini-lint FILE: prints "LINE: MESSAGE" for each problem of FILE's structure, in line order. Exits 0 when
// there is none, 1 when there are some, and 2 when FILE cannot be read.
#include "highlight/IniCheck.h"
#include "platform/core/FileStream.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: ini-lint FILE\n";
    return 2;
  }
  // Read as the editor reads a document: a FIFO never blocks the tool and a device is never read.
  std::string bytes;
  try {
    bytes = ReadFileBytes(argv[1]);
  } catch (const Exception& error) {
    std::cerr << "error: " << error.Message() << '\n';
    return 2;
  }
  std::string listing;
  for (const std::string& row : ListIniProblems(bytes))
    listing += row + '\n';
  std::cout << listing;
  if (!std::cout.flush())
    return 2;
  return listing.empty() ? 0 : 1;
}
