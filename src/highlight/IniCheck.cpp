// Line classification and the problems found from the classified lines.
#include "highlight/IniCheck.h"

#include "platform/editor/DocumentText.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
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

// The first line of each name seen in a pass, in one flat table of open addressing, so that a pass over
// millions of lines allocates once instead of once per name. A name is filed under its hash and a group (a
// section's first header line, or none); names that share both are told apart by reading them.
class TFirstSeenTable {
public:
  // Lines are counted in 32 bits, as the editor counts them in an int.
  static constexpr std::uint32_t NoLine = UINT32_MAX;

  explicit TFirstSeenTable(std::size_t names)
      : FSlots(std::bit_ceil(names + names / 4 + 1)), FShift(64 - std::countr_zero(FSlots.size())) {}

  // The first line filed under `hash` and `group` that `isSame` accepts, or else `line`, which is then filed.
  template <typename TSame>
  std::uint32_t FindOrAdd(std::uint64_t hash, std::uint32_t group, std::uint32_t line, TSame isSame) {
    const std::size_t mask = FSlots.size() - 1;
    // The hash's low bits hold no information (the line kind was kept there), and the keys of every section
    // share their names' hashes: the group is mixed in and the multiply spreads the high bits over the table.
    const std::uint64_t mixed =
        (hash ^ (std::uint64_t(group) * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
    for (std::size_t index = FShift < 64 ? mixed >> FShift : 0;; index = (index + 1) & mask) {
      TSlot& slot = FSlots[index];
      if (slot.Line == NoLine) {
        slot = {hash, line, group};
        return line;
      }
      if (slot.Hash == hash && slot.Group == group && isSame(slot.Line))
        return slot.Line;
    }
  }

private:
  struct TSlot {
    std::uint64_t Hash = 0;
    std::uint32_t Line = NoLine;
    std::uint32_t Group = NoLine;
  };
  std::vector<TSlot> FSlots;
  int FShift;
};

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
  // Most keys change a value or a comment and leave every line's kind and name as they were: the problems
  // then stay as they are, and only a change of the lines' count or records costs a new pass.
  bool changed = removed != added;
  for (std::size_t index = 0; index < kept; ++index) {
    const TLineRecord record = Record(FLineSource(first + index));
    changed = changed || at[std::ptrdiff_t(index)] != record;
    at[std::ptrdiff_t(index)] = record;
  }
  if (removed > added) {
    FLines.erase(at + std::ptrdiff_t(kept), at + std::ptrdiff_t(removed));
  } else if (added > removed) {
    FLines.insert(at + std::ptrdiff_t(kept), added - kept, TLineRecord{});
    for (std::size_t index = first + kept; index < first + added; ++index)
      FLines[index] = Record(FLineSource(index));
  }
  FProblemsStale = FProblemsStale || changed;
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
  std::size_t names = 0;
  for (const TLineRecord record : FLines)
    names += KindOf(record) == TIniLineKind::Section || KindOf(record) == TIniLineKind::Key;
  // Sections are filed with no section of their own; keys with the first header line of theirs, which tells
  // a repeated section's keys apart from another section's.
  TFirstSeenTable firstSeen(names);
  constexpr std::uint32_t NoSection = TFirstSeenTable::NoLine;
  std::uint32_t section = NoSection;
  const auto report = [this](std::size_t line, TIniProblemKind kind, std::size_t firstLine = 0,
                             std::size_t sectionLine = 0) {
    FProblems.push_back({line, kind, firstLine, sectionLine});
  };

  for (std::size_t index = 0; index < FLines.size(); ++index) {
    const auto line = static_cast<std::uint32_t>(index);
    const TLineRecord record = FLines[index];
    const auto isSame = [this, line](std::uint32_t seen) { return SameName(seen, line); };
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
    case TIniLineKind::Section: {
      const std::uint32_t first = firstSeen.FindOrAdd(NameHashOf(record), NoSection, line, isSame);
      if (first != line)
        report(line, TIniProblemKind::DuplicateSection, first);
      section = first;
      break;
    }
    case TIniLineKind::Key:
      if (section == NoSection) {
        report(line, TIniProblemKind::KeyOutsideSection);
      } else if (const std::uint32_t first = firstSeen.FindOrAdd(NameHashOf(record), section, line, isSame);
                 first != line) {
        report(line, TIniProblemKind::DuplicateKey, first, section);
      }
      break;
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
