// find-text [-c] [-w] TEXT FILE: prints "LINE COLUMN" (both 1-based) for every occurrence of TEXT in FILE's
// lines, in file order, as the editor's search finds them; -c matches case, -w whole words only.
#include "platform/core/FileStream.h"
#include "platform/editor/DocumentText.h"
#include "platform/editor/SynEditSearch.h"

#include <iostream>
#include <string>
#include <string_view>

namespace {

int Usage() {
  std::cerr << "usage: find-text [-c] [-w] TEXT FILE\n";
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  TSynEditSearch search;
  int argument = 1;
  for (; argument < argc && argv[argument][0] == '-' && argv[argument][1] != '\0'; ++argument) {
    const std::string_view option = argv[argument];
    if (option == "-c")
      search.SetSensitive(true);
    else if (option == "-w")
      search.SetWhole(true);
    else if (option == "--") {
      ++argument;
      break;
    } else
      return Usage();
  }
  if (argc - argument != 2)
    return Usage();
  search.SetPattern(argv[argument]);

  std::string bytes;
  try {
    bytes = ReadFileBytes(argv[argument + 1]);
  } catch (const Exception& error) {
    std::cerr << "error: " << error.Message() << '\n';
    return 1;
  }
  std::string listing;
  std::size_t lineNumber = 0;
  for (std::string_view line : SplitDocumentLines(bytes)) {
    ++lineNumber;
    for (const std::size_t offset : search.FindAll(line))
      listing += std::to_string(lineNumber) + ' ' + std::to_string(offset + 1) + '\n';
  }
  std::cout << listing;
  return std::cout.flush() ? 0 : 1;
}
