// The token listing: the editor's line splitting, then each line through the dialect's scanner as the painter
// drives it.
#include "highlight/IniTokenDump.h"

#include "highlight/SynHighlighterDialect.h"
#include "highlight/SynHighlighterIni.h"
#include "platform/editor/DocumentText.h"

#include <iterator>
#include <vector>

namespace {

// Named as the display attribute each kind is painted with, so that a listing reads without the enumeration.
std::string_view KindName(int kind) {
  static constexpr std::string_view kNames[] = {"Comment", "Text",   "Section",   "Key",
                                                "LineEnd", "Number", "Space",     "String",
                                                "Symbol",  "Locale", "Subsection"};
  static_assert(std::size(kNames) == kDialectTokenKinds);
  return kNames[kind];
}

template <typename TScanner> std::string Dump(TScanner& scanner, const std::vector<std::string_view>& lines) {
  std::string dump;
  std::string line;
  int lineIndex = 0;
  for (std::string_view lineBytes : lines) {
    // The scanner reads up to a terminating NUL; the copy supplies it even when the line holds NULs of its
    // own.
    line.assign(lineBytes);
    for (scanner.StartLine(line.c_str(), lineIndex); !scanner.AtLineEnd(); scanner.NextToken()) {
      dump += std::to_string(lineIndex) + ' ' + std::string(KindName(scanner.TokenKindCode())) + ' ' +
              std::to_string(scanner.TokenStart()) + ' ' + std::to_string(scanner.TokenLength()) + '\n';
    }
    ++lineIndex;
  }
  return dump;
}

} // namespace

std::string DumpIniTokens(std::string_view documentBytes, TIniDialect dialect) {
  const std::vector<std::string_view> lines = SplitDocumentLines(documentBytes);
  if (dialect == TIniDialect::Ini) {
    TSynIniSyn scanner;
    return Dump(scanner, lines);
  }
  TSynDialectSyn scanner(dialect);
  std::string above;
  scanner.SetLineSource([&](int index) -> std::string_view {
    above.assign(lines[static_cast<std::size_t>(index)]);
    // The scanner reads a line only up to a NUL, as the painter's copy ends there.
    return std::string_view(above.c_str());
  });
  return Dump(scanner, lines);
}
