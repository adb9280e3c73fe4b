// The token listing: the editor's line splitting, then each line through the scanner as the painter drives
// it.
#include "highlight/IniTokenDump.h"

#include "highlight/SynHighlighterIni.h"
#include "platform/editor/DocumentText.h"

#include <iterator>

namespace {

// Named as the display attribute each kind is painted with, so that a listing reads without the enumeration.
std::string_view KindName(TIniTokenKind kind) {
  static constexpr std::string_view kNames[] = {"Comment", "Text",  "Section", "Key",   "LineEnd",
                                                "Number",  "Space", "String",  "Symbol"};
  static_assert(std::size(kNames) == ikSymbol + 1);
  return kNames[kind];
}

} // namespace

std::string DumpIniTokens(std::string_view documentBytes) {
  TSynIniSyn scanner;
  std::string dump;
  std::string line;
  int lineIndex = 0;
  for (std::string_view lineBytes : SplitDocumentLines(documentBytes)) {
    // The scanner reads up to a terminating NUL; the copy supplies it even when the line holds NULs of its
    // own.
    line.assign(lineBytes);
    for (scanner.StartLine(line.c_str(), lineIndex); !scanner.AtLineEnd(); scanner.NextToken()) {
      dump += std::to_string(lineIndex) + ' ' + std::string(KindName(scanner.TokenKind())) + ' ' +
              std::to_string(scanner.TokenStart()) + ' ' + std::to_string(scanner.TokenLength()) + '\n';
    }
    ++lineIndex;
  }
  return dump;
}
