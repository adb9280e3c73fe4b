// Line classification and the problems found from the classified lines.
#include "highlight/IniCheck.h"

#include "platform/editor/DocumentText.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

constexpr bool IsBlank(char byte) {
  return byte == ' ' || byte == '\t';
}

constexpr char FoldAscii(char byte) {
  return byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : byte;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// FNV-1a over the folded bytes, so that names that compare equal hash equal.
std::uint64_t FoldedHash(std::string_view name) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const char byte : name) {
    hash ^= static_cast<unsigned char>(FoldAscii(byte));
    hash *= 0x100000001B3ull;
  }
  return hash;
}

constexpr std::uint64_t KindMask = 7;
static_assert(std::uint64_t(TIniLineKind::NotKeyValue) <= KindMask);

// Where a name was first seen: among the entries filed under its hash, the one `isSame` accepts.
template <typename TMap, typename TSame>
std::optional<typename TMap::mapped_type> FindFirst(const TMap& map, std::uint64_t hash, TSame isSame) {
  const auto [begin, end] = map.equal_range(hash);
  for (auto entry = begin; entry != end; ++entry) {
    if (isSame(entry->second))
      return entry->second;
  }
  return std::nullopt;
}

} // namespace

TIniLine ClassifyIniLine(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start]))
    ++start;
  const std::string_view rest = line.substr(start);
  if (rest.empty())
    return {TIniLineKind::Blank, {}};
  if (rest.front() == ';' || rest.front() == '#')
    return {TIniLineKind::Comment, {}};
  if (rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos)
      return {TIniLineKind::UnclosedSection, {}};
    return {TIniLineKind::Section, TrimBlanks(rest.substr(1, close - 1))};
  }
  const std::size_t equals = rest.find('=');
  if (equals == std::string_view::npos)
    return {TIniLineKind::NotKeyValue, {}};
  const std::string_view name = TrimBlanks(rest.substr(0, equals));
  return {name.empty() ? TIniLineKind::UnnamedKey : TIniLineKind::Key, name};
}

bool SameIniName(std::string_view left, std::string_view right) {
  if (left.size() != right.size())
    return false;
  for (std::size_t index = 0; index < left.size(); ++index) {
    if (FoldAscii(left[index]) != FoldAscii(right[index]))
      return false;
  }
  return true;
}

TIniCheck::TIniCheck(TLineSource lineSource) : FLineSource(std::move(lineSource)) {
}

void TIniCheck::Reset(std::size_t lineCount) {
  FLines.clear();
  FLines.shrink_to_fit();
  ReplaceLines(0, 0, lineCount);
}

void TIniCheck::ReplaceLines(std::size_t first, std::size_t removed, std::size_t added) {
  const auto at = FLines.begin() + std::ptrdiff_t(first);
  const std::size_t kept = std::min(removed, added);
  for (std::size_t index = 0; index < kept; ++index)
    at[std::ptrdiff_t(index)] = Record(FLineSource(first + index));
  if (removed > added) {
    FLines.erase(at + std::ptrdiff_t(kept), at + std::ptrdiff_t(removed));
  } else if (added > removed) {
    FLines.insert(at + std::ptrdiff_t(kept), added - kept, TLineRecord{});
    for (std::size_t index = first + kept; index < first + added; ++index)
      FLines[index] = Record(FLineSource(index));
  }
  FProblemsStale = true;
}

const std::vector<TIniProblem>& TIniCheck::Problems() {
  if (FProblemsStale) {
    FindProblems();
    FProblemsStale = false;
  }
  return FProblems;
}

std::string TIniCheck::Message(const TIniProblem& problem) const {
  switch (problem.Kind) {
  case TIniProblemKind::UnclosedSection:
    return "Section header without ]";
  case TIniProblemKind::UnnamedKey:
    return "Key without a name";
  case TIniProblemKind::NotKeyValue:
    return "Not a key=value line";
  case TIniProblemKind::KeyOutsideSection:
    return "Key outside any section";
  case TIniProblemKind::DuplicateSection:
    return "Duplicate section [" + NameOf(problem.Line) + "], first at line " +
           std::to_string(problem.FirstLine + 1);
  case TIniProblemKind::DuplicateKey:
    return "Duplicate key " + NameOf(problem.Line) + " in [" + NameOf(problem.SectionLine) +
           "], first at line " + std::to_string(problem.FirstLine + 1);
  }
  return {};
}

TIniCheck::TLineRecord TIniCheck::Record(std::string_view line) {
  const TIniLine classified = ClassifyIniLine(line);
  return (FoldedHash(classified.Name) & ~KindMask) | std::uint64_t(classified.Kind);
}

TIniLineKind TIniCheck::KindOf(TLineRecord record) {
  return TIniLineKind(record & KindMask);
}

std::uint64_t TIniCheck::NameHashOf(TLineRecord record) {
  return record & ~KindMask;
}

std::string TIniCheck::NameOf(std::size_t line) const {
  return std::string(ClassifyIniLine(FLineSource(line)).Name);
}

bool TIniCheck::SameName(std::size_t line, std::size_t otherLine) const {
  const std::string name = NameOf(line);
  return SameIniName(name, ClassifyIniLine(FLineSource(otherLine)).Name);
}

void TIniCheck::FindProblems() {
  FProblems.clear();
  // Each section's first header line, and each key's first line with that section, filed by name hash.
  std::unordered_multimap<std::uint64_t, std::size_t> sections;
  struct TKeySeen {
    std::size_t Section;
    std::size_t Line;
  };
  std::unordered_multimap<std::uint64_t, TKeySeen> keys;
  std::optional<std::size_t> section;
  const auto report = [this](std::size_t line, TIniProblemKind kind, std::size_t firstLine = 0,
                             std::size_t sectionLine = 0) {
    FProblems.push_back({line, kind, firstLine, sectionLine});
  };

  for (std::size_t line = 0; line < FLines.size(); ++line) {
    const TLineRecord record = FLines[line];
    const std::uint64_t hash = NameHashOf(record);
    switch (KindOf(record)) {
    case TIniLineKind::Blank:
    case TIniLineKind::Comment:
      break;
    case TIniLineKind::UnclosedSection:
      report(line, TIniProblemKind::UnclosedSection);
      break;
    case TIniLineKind::UnnamedKey:
      report(line, TIniProblemKind::UnnamedKey);
      break;
    case TIniLineKind::NotKeyValue:
      report(line, TIniProblemKind::NotKeyValue);
      break;
    case TIniLineKind::Section:
      if (const auto first =
              FindFirst(sections, hash, [&](std::size_t seen) { return SameName(seen, line); })) {
        report(line, TIniProblemKind::DuplicateSection, *first);
        section = *first;
      } else {
        sections.emplace(hash, line);
        section = line;
      }
      break;
    case TIniLineKind::Key: {
      if (!section) {
        report(line, TIniProblemKind::KeyOutsideSection);
        break;
      }
      // The section's first header line tells sections apart, so one table holds the keys of all of them.
      const std::uint64_t keyHash = hash ^ (*section * 0x9E3779B97F4A7C15ull);
      const auto first = FindFirst(keys, keyHash, [&](const TKeySeen& seen) {
        return seen.Section == *section && SameName(seen.Line, line);
      });
      if (first)
        report(line, TIniProblemKind::DuplicateKey, first->Line, *section);
      else
        keys.emplace(keyHash, TKeySeen{*section, line});
      break;
    }
    }
  }
}

std::vector<std::string> ListIniProblems(std::string_view documentBytes) {
  const std::vector<std::string_view> lines = SplitDocumentLines(documentBytes);
  TIniCheck check([&lines](std::size_t index) { return lines[index]; });
  check.Reset(lines.size());
  std::vector<std::string> listing;
  for (const TIniProblem& problem : check.Problems())
    listing.push_back(std::to_string(problem.Line + 1) + ": " + check.Message(problem));
  return listing;
}
