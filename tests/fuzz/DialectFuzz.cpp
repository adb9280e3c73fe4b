// Every dialect on any bytes: the scanner's tokens tile each line without reading past its NUL, whatever the
// lines above it hold, and a check brought to the document through a line edit (which reads only the edited
// lines again, though they may start or end a value that goes on) agrees with a fresh check of it.
#include "FuzzCheck.h"

#include "highlight/IniCheck.h"
#include "highlight/SynHighlighterDialect.h"
#include "platform/editor/DocumentText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

void ScanLines(TSynDialectSyn& scanner, const std::vector<std::string_view>& lines) {
  std::string above;
  scanner.SetLineSource([&](int index) {
    Require(index >= 0 && static_cast<std::size_t>(index) < lines.size(), "the scanner reads lines that exist");
    above.assign(lines[static_cast<std::size_t>(index)]);
    return std::string_view(above.c_str());
  });
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::unique_ptr<char[]> line(new char[lines[index].size() + 1]);
    std::memcpy(line.get(), lines[index].data(), lines[index].size());
    line[lines[index].size()] = '\0';
    const int end = static_cast<int>(std::strlen(line.get()));
    int expectedStart = 0;
    for (scanner.StartLine(line.get(), static_cast<int>(index)); !scanner.AtLineEnd(); scanner.NextToken()) {
      Require(scanner.TokenStart() == expectedStart, "a token starts where the one before ended");
      Require(scanner.TokenLength() > 0, "a token before the line's end is not empty");
      Require(scanner.TokenStyle() != nullptr, "a token has a display attribute");
      expectedStart += scanner.TokenLength();
    }
    Require(expectedStart == end && scanner.TokenStart() == end, "the tokens reach the line's end");
  }
}

std::vector<std::string> Listing(TIniCheck& check) {
  std::vector<std::string> listing;
  for (const TIniProblem& problem : check.Problems())
    listing.push_back(std::to_string(problem.Line + 1) + ": " + check.Message(problem));
  return listing;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  // The first byte picks the dialect; the rest is the document.
  const auto dialect = TIniDialect(data[0] % kDialectCount);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string_view> lines = SplitDocumentLines(bytes);
  TSynDialectSyn scanner(dialect == TIniDialect::Ini ? TIniDialect::Config : dialect);
  ScanLines(scanner, lines);

  const std::vector<std::string> expected = ListIniProblems(bytes, dialect);
  // The middle third arrives by an edit that replaces one stand-in line, which goes on with a value.
  const std::size_t first = lines.size() / 3;
  const std::size_t last = lines.size() - lines.size() / 3;
  std::vector<std::string_view> shown(lines.begin(), lines.begin() + std::ptrdiff_t(first));
  shown.push_back("\"\\");
  shown.insert(shown.end(), lines.begin() + std::ptrdiff_t(last), lines.end());
  TIniCheck check([&shown](std::size_t index) { return shown[index]; }, dialect);
  check.Reset(shown.size());
  check.Problems();
  shown = lines;
  check.ReplaceLines(first, 1, last - first);
  Require(Listing(check) == expected, "the check brought up to date by an edit agrees with a fresh one");
  return 0;
}
