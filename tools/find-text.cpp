// find-text [-c] [-w] [-e utf-8|windows-1252] TEXT FILE: prints "LINE COLUMN" (both 1-based, the column in
// characters) for every occurrence of TEXT in FILE's lines, in file order, as the editor's search finds them;
// -c matches case, -w whole words only, -e reads the file in that encoding instead of the one the editor
// detects (a byte-order mark is no part of a UTF-8 file's first line). TEXT is the command line's UTF-8 text,
// turned into the file's encoding; TEXT that is no UTF-8 is taken as the bytes it is.
#include "platform/core/FileStream.h"
#include "platform/core/TextEncoding.h"
#include "platform/editor/DocumentText.h"
#include "platform/editor/SynEditSearch.h"

#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

int Usage() {
  std::cerr << "usage: find-text [-c] [-w] [-e utf-8|windows-1252] TEXT FILE\n";
  return 2;
}

std::optional<TTextEncoding> EncodingNamed(std::string_view name) {
  if (name == "utf-8")
    return TTextEncoding::Utf8;
  if (name == "windows-1252")
    return TTextEncoding::Windows1252;
  return std::nullopt;
}

// The 1-based column of `offset` in `line`: each character counts one, as does each byte of Windows-1252.
class TColumns {
public:
  TColumns(std::string_view line, TTextEncoding encoding) : FLine(line), FUtf8(IsUtf8(encoding)) {}

  // Offsets come in increasing order, so each character is counted once.
  std::size_t At(std::size_t offset) {
    if (!FUtf8)
      return offset + 1;
    for (; FOffset < offset; ++FColumn)
      FOffset += Utf8CharacterAt(FLine, FOffset).Length;
    return FColumn;
  }

private:
  std::string_view FLine;
  bool FUtf8;
  std::size_t FOffset = 0;
  std::size_t FColumn = 1;
};

} // namespace

int main(int argc, char** argv) {
  TSynEditSearch search;
  std::optional<TTextEncoding> encoding;
  int argument = 1;
  for (; argument < argc && argv[argument][0] == '-' && argv[argument][1] != '\0'; ++argument) {
    const std::string_view option = argv[argument];
    if (option == "-c")
      search.SetSensitive(true);
    else if (option == "-w")
      search.SetWhole(true);
    else if (option == "-e" && argument + 1 < argc && (encoding = EncodingNamed(argv[argument + 1])))
      ++argument;
    else if (option == "--") {
      ++argument;
      break;
    } else
      return Usage();
  }
  if (argc - argument != 2)
    return Usage();
  const std::string_view text = argv[argument];

  std::string bytes;
  try {
    bytes = ReadFileBytes(argv[argument + 1]);
  } catch (const Exception& error) {
    std::cerr << "error: " << error.Message() << '\n';
    return 1;
  }
  if (!encoding)
    encoding = DetectEncoding(bytes);
  std::string_view document = bytes;
  if (IsUtf8(*encoding) && document.starts_with(kUtf8Bom))
    document.remove_prefix(kUtf8Bom.size());
  search.SetEncoding(*encoding);
  // A text the file's encoding cannot hold occurs nowhere in it.
  const std::optional<std::string> pattern = DetectEncoding(text) == TTextEncoding::Windows1252
                                                 ? std::string(text)
                                                 : EncodeSearchText(text, *encoding);
  search.SetPattern(pattern.value_or(std::string()));

  std::string listing;
  std::size_t lineNumber = 0;
  for (std::string_view line : SplitDocumentLines(document)) {
    ++lineNumber;
    TColumns columns(line, *encoding);
    for (const std::size_t offset : search.FindAll(line))
      listing += std::to_string(lineNumber) + ' ' + std::to_string(columns.At(offset)) + '\n';
  }
  std::cout << listing;
  return std::cout.flush() ? 0 : 1;
}
