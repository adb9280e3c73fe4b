// The INI scanner on any bytes: its tokens tile each line from the first byte to the terminating NUL, and it
// never reads past that NUL (the line sits in a buffer of exactly its size, so a read beyond is an ASan error).
#include "FuzzCheck.h"

#include "highlight/SynHighlighterIni.h"
#include "platform/editor/DocumentText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

void ScanLine(TSynIniSyn& scanner, std::string_view bytes, int lineIndex) {
  const std::unique_ptr<char[]> line(new char[bytes.size() + 1]);
  std::memcpy(line.get(), bytes.data(), bytes.size());
  line[bytes.size()] = '\0';
  // The scanner sees the line up to its first NUL, as the editor hands it over.
  const int end = static_cast<int>(std::strlen(line.get()));

  int expectedStart = 0;
  scanner.StartLine(line.get(), lineIndex);
  for (int tokens = 0; !scanner.AtLineEnd(); scanner.NextToken(), ++tokens) {
    Require(tokens <= end, "every token but the last moves on");
    Require(scanner.TokenStart() == expectedStart, "a token starts where the one before ended");
    Require(scanner.TokenLength() > 0, "a token before the line's end is not empty");
    Require(scanner.TokenKind() != ikLineEnd && scanner.TokenKind() <= ikSymbol, "a token has a known kind");
    Require(scanner.TokenStyle() != nullptr, "a token has a display attribute");
    expectedStart = scanner.TokenStart() + scanner.TokenLength();
    Require(expectedStart <= end, "a token ends within the line");
  }
  Require(scanner.TokenStart() == end, "the line's end token sits on the terminating NUL");
  Require(expectedStart == end, "the tokens reach the line's end");
  Require(scanner.LineIndex() == lineIndex, "the scanner keeps the line's index");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TSynIniSyn scanner;
  // The whole input as one line reaches the rules for CR and LF inside a line; the document's lines, scanned
  // in turn by one scanner, check that nothing is carried from one line to the next.
  ScanLine(scanner, bytes, 0);
  int lineIndex = 0;
  for (std::string_view line : SplitDocumentLines(bytes))
    ScanLine(scanner, line, lineIndex++);
  return 0;
}
