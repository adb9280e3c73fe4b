// The search engine on any line and pattern, against the matching rule written out plainly: the fast scan
// must find exactly the occurrences of one left-to-right pass.
#include "FuzzCheck.h"

#include "platform/core/AnsiCharTables.h"
#include "platform/editor/SynEditSearch.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

std::vector<std::size_t> PlainOccurrences(std::string_view line, std::string_view pattern, bool sensitive,
                                          bool whole) {
  const auto& lower = AnsiLowerCaseTable();
  const auto& word = AnsiWordChars();
  const auto byte = [](std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); };
  std::vector<std::size_t> offsets;
  std::size_t at = 0;
  while (!pattern.empty() && at + pattern.size() <= line.size()) {
    bool equal = true;
    for (std::size_t index = 0; index < pattern.size() && equal; ++index)
      equal = sensitive ? line[at + index] == pattern[index]
                        : lower[byte(line, at + index)] == lower[byte(pattern, index)];
    const std::size_t end = at + pattern.size();
    if (equal && whole)
      equal = (at == 0 || !word[byte(line, at - 1)]) && (end == line.size() || !word[byte(line, end)]);
    if (equal) {
      offsets.push_back(at);
      at = end;
    } else {
      ++at;
    }
  }
  return offsets;
}

} // namespace

// The first byte holds the options and the pattern's length (up to 15 bytes); the pattern follows, then the
// line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const bool sensitive = (data[0] & 0x10) != 0;
  const bool whole = (data[0] & 0x20) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view pattern = rest.substr(0, data[0] & 0x0F);
  const std::string_view line = rest.substr(pattern.size());
  TSynEditSearch search;
  search.SetPattern(pattern);
  search.SetSensitive(sensitive);
  search.SetWhole(whole);
  Require(search.FindAll(line) == PlainOccurrences(line, pattern, sensitive, whole),
          "the occurrences are those of the plain left-to-right pass");
  return 0;
}
