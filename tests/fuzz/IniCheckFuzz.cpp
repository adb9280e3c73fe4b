// The structure check on any bytes agrees with a plain reference written here from the rules alone: its own
// line split, names folded into strings and kept in ordered maps. A check brought to the same document
// through a line edit agrees with it too.
#include "FuzzCheck.h"

#include "highlight/IniCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::vector<std::string_view> ReferenceLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  if (bytes.empty())
    return lines;
  std::size_t start = 0;
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    if (bytes[index] != '\r' && bytes[index] != '\n')
      continue;
    lines.push_back(bytes.substr(start, index - start));
    if (bytes[index] == '\r' && index + 1 < bytes.size() && bytes[index + 1] == '\n')
      ++index;
    start = index + 1;
  }
  lines.push_back(bytes.substr(start));
  return lines;
}

std::string_view Stripped(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& byte : folded) {
    if (byte >= 'A' && byte <= 'Z')
      byte = char(byte + ('a' - 'A'));
  }
  return folded;
}

struct TFirstSeen {
  std::size_t Line;
  std::string Name;
};

std::vector<std::string> ReferenceProblems(const std::vector<std::string_view>& lines) {
  std::vector<std::string> problems;
  std::map<std::string, TFirstSeen> sections;
  std::map<std::pair<std::string, std::string>, std::size_t> keys;
  std::optional<std::string> section;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string number = std::to_string(index + 1) + ": ";
    std::string_view text = lines[index];
    text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t")));
    if (text.empty() || text[0] == ';' || text[0] == '#')
      continue;
    if (text[0] == '[') {
      const std::size_t close = text.find(']');
      if (close == std::string_view::npos) {
        problems.push_back(number + "Section header without ]");
        continue;
      }
      const std::string_view name = Stripped(text.substr(1, close - 1));
      section = Folded(name);
      const auto [seen, isNew] = sections.try_emplace(*section, TFirstSeen{index + 1, std::string(name)});
      if (!isNew)
        problems.push_back(number + "Duplicate section [" + std::string(name) + "], first at line " +
                           std::to_string(seen->second.Line));
      continue;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      problems.push_back(number + "Not a key=value line");
      continue;
    }
    const std::string_view name = Stripped(text.substr(0, equals));
    if (name.empty()) {
      problems.push_back(number + "Key without a name");
    } else if (!section) {
      problems.push_back(number + "Key outside any section");
    } else {
      const auto [seen, isNew] = keys.try_emplace({*section, Folded(name)}, index + 1);
      if (!isNew)
        problems.push_back(number + "Duplicate key " + std::string(name) + " in [" + sections[*section].Name +
                           "], first at line " + std::to_string(seen->second));
    }
  }
  return problems;
}

std::vector<std::string> Listing(TIniCheck& check) {
  std::vector<std::string> listing;
  for (const TIniProblem& problem : check.Problems())
    listing.push_back(std::to_string(problem.Line + 1) + ": " + check.Message(problem));
  return listing;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> lines = ReferenceLines(bytes);
  const std::vector<std::string> expected = ReferenceProblems(lines);
  Require(ListIniProblems(bytes) == expected, "the check of the whole document agrees with the reference");

  // The middle third of the lines arrives by an edit that replaces one stand-in line.
  const std::size_t first = lines.size() / 3;
  const std::size_t last = lines.size() - lines.size() / 3;
  std::vector<std::string_view> shown(lines.begin(), lines.begin() + std::ptrdiff_t(first));
  shown.push_back("[stand-in]");
  shown.insert(shown.end(), lines.begin() + std::ptrdiff_t(last), lines.end());
  TIniCheck check([&shown](std::size_t index) { return shown[index]; });
  check.Reset(shown.size());
  // The pass over the first state may be anywhere when the edit comes: not begun, part way or done.
  if (const std::size_t checked = size % (shown.size() + 2); checked > 0)
    check.UpdateProblems(checked);
  shown = lines;
  check.ReplaceLines(first, 1, last - first);
  Require(check.LineCount() == lines.size(), "the edit leaves the check as many lines as the document");
  Require(Listing(check) == expected, "the check brought up to date by an edit agrees with the reference");

  // The same lines in the middle third in reverse order: as many lines as before, some records changed or
  // none.
  std::reverse(shown.begin() + std::ptrdiff_t(first), shown.begin() + std::ptrdiff_t(last));
  check.ReplaceLines(first, last - first, last - first);
  Require(Listing(check) == ReferenceProblems(shown),
          "the check brought up to date by an edit of as many lines agrees with the reference");
  return 0;
}
