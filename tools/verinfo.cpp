// Developer tool: prints what the version reader makes of a file, or the error it raises.
// Usage: verinfo PATH
#include "about/VerInfo.h"

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: verinfo PATH\n";
    return 2;
  }
  const std::string path = argv[1];
  try {
    const TVerInfoRes reader(path);
    std::string flags;
    for (const std::string& flag : reader.FlagList())
      flags += (flags.empty() ? "" : ", ") + flag;
    const std::string title = GetVersionTitle(path);
    const std::string product = GetProductNameText(path);
    const std::string version = GetFileVersionText(path);
    std::cout << "title: " << title << '\n'
              << "product: " << product << '\n'
              << "version: " << version << '\n'
              << "flags: " << flags << '\n'
              << "translation: " << TranslationBlockName(reader.Translation()) << '\n';
  } catch (const Exception& error) {
    std::cout << "error: " << error.ClassName() << ": " << error.Message() << '\n';
    return 1;
  }
  return 0;
}
