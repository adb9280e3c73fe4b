// The search engine on any text and pattern, against the matching rule written out plainly: the fast scan
// must find exactly the occurrences of one left-to-right pass over each line.
#include "FuzzCheck.h"

#include "../platform/editor/PlainSearchRule.h"
#include "platform/core/AnsiCharTables.h"
#include "platform/editor/SynEditSearch.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The first byte holds the options, the encoding and the pattern's length (up to 15 bytes); the pattern
// follows, then the text, whose CRs and LFs break it into lines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const bool sensitive = (data[0] & 0x10) != 0;
  const bool whole = (data[0] & 0x20) != 0;
  const TTextEncoding encoding = (data[0] & 0x40) != 0 ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view pattern = rest.substr(0, data[0] & 0x0F);
  const std::string_view text = rest.substr(pattern.size());
  TSynEditSearch search;
  search.SetEncoding(encoding);
  search.SetPattern(pattern);
  search.SetSensitive(sensitive);
  search.SetWhole(whole);
  Require(FindNextPass(search, text) == PlainOccurrencesByLine(text, pattern, sensitive, whole, encoding),
          "the occurrences are those of the plain left-to-right pass over each line");
  return 0;
}
