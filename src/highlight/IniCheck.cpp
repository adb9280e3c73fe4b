// Line classification and the problems found from the classified lines.
#include "highlight/IniCheck.h"

#include "platform/editor/DocumentText.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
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
static_assert(std::uint64_t(TIniLineKind::NotKeyValue) < KindMask);
// The record of a line that no pass has read yet: a kind no line has.
constexpr std::uint64_t Unclassified = KindMask;
// Replaced lines beyond this many are left to the pass rather than read while the edit is reported.
constexpr std::size_t EagerLines = 4096;

// Lines are counted in 32 bits, as the editor counts them in an int; this one is none.
constexpr std::uint32_t NoSection = UINT32_MAX;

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

// The first line of each name seen in a pass, in one flat table of open addressing, so that a pass over
// millions of lines allocates nothing per name. A name is filed under its hash and a group (a section's first
// header line, or none); names that share both are told apart by reading them. The table serves one pass
// after the other: a slot filed by an earlier pass counts as empty, so that a new pass neither clears the
// table nor takes fresh memory from the system, whose first touch of each page costs more than the pass
// itself.
class TIniCheck::TFirstSeenTable {
public:
  explicit TFirstSeenTable(std::size_t names)
      : FSize(SizeFor(names)), FSlots(static_cast<TSlot*>(std::calloc(FSize, sizeof(TSlot)))),
        FShift(64 - std::countr_zero(FSize)) {
    if (FSlots == nullptr)
      throw std::bad_alloc();
  }

  static std::size_t SizeFor(std::size_t names) { return std::bit_ceil(names + names / 4 + 1); }
  std::size_t Size() const { return FSize; }
  // Empties the table for a new pass.
  void NextPass() { ++FPass; }

  // The first line filed under `hash` and `group` that `isSame` accepts, or else `line`, which is then filed.
  template <typename TSame>
  std::uint32_t FindOrAdd(std::uint64_t hash, std::uint32_t group, std::uint32_t line, TSame isSame) {
    const std::size_t mask = FSize - 1;
    // The hash's low bits hold no information (the line kind was kept there), and the keys of every section
    // share their names' hashes: the group is mixed in and the multiply spreads the high bits over the table.
    const std::uint64_t mixed =
        (hash ^ (std::uint64_t(group) * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
    // Half the hash tells most names apart; the names themselves tell the rest.
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t index = FShift < 64 ? mixed >> FShift : 0;; index = (index + 1) & mask) {
      TSlot& slot = FSlots.get()[index];
      if (slot.Pass != FPass) {
        slot = {tag, line, group, FPass};
        return line;
      }
      if (slot.Tag == tag && slot.Group == group && isSame(slot.Line))
        return slot.Line;
    }
  }

private:
  // Zeroed memory is a table of empty slots.
  struct TSlot {
    std::uint32_t Tag;
    std::uint32_t Line;
    std::uint32_t Group;
    std::uint32_t Pass;
  };
  struct TFree {
    void operator()(TSlot* slots) const { std::free(slots); }
  };
  std::size_t FSize;
  std::unique_ptr<TSlot, TFree> FSlots;
  int FShift;
  std::uint32_t FPass = 1;
};

struct TIniCheck::TPass {
  explicit TPass(TFirstSeenTable& firstSeen) : FirstSeen(firstSeen) {}

  std::size_t Next = 0;
  // The first header line of the section that keys belong to.
  std::uint32_t Section = NoSection;
  // Sections are filed with no section of their own; keys with the first header line of theirs, which tells
  // a repeated section's keys apart from another section's.
  TFirstSeenTable& FirstSeen;
  std::vector<TIniProblem> Problems;
  std::vector<TIniSection> Sections;
};

TIniCheck::TIniCheck(TLineSource lineSource) : FLineSource(std::move(lineSource)) {
}

TIniCheck::~TIniCheck() = default;

void TIniCheck::Reset(std::size_t lineCount) {
  FLines = std::vector<TLineRecord>(lineCount, Unclassified);
  FProblems.clear();
  FSections.clear();
  FPass.reset();
  FFirstSeen.reset();
  FProblemsStale = true;
}

void TIniCheck::ReplaceLines(std::size_t first, std::size_t removed, std::size_t added) {
  const auto at = FLines.begin() + std::ptrdiff_t(first);
  const std::size_t kept = std::min(removed, added);
  // Most keys change a value or a comment and leave every line's kind and name as they were: the problems
  // then stay as they are, and only a change of the lines' count or records costs a new pass.
  bool changed = removed != added || kept > EagerLines;
  for (std::size_t index = 0; index < kept; ++index) {
    const TLineRecord record = kept > EagerLines ? Unclassified : Record(FLineSource(first + index));
    changed = changed || at[std::ptrdiff_t(index)] != record;
    at[std::ptrdiff_t(index)] = record;
  }
  if (removed > added)
    FLines.erase(at + std::ptrdiff_t(kept), at + std::ptrdiff_t(removed));
  else if (added > removed)
    FLines.insert(at + std::ptrdiff_t(kept), added - kept, Unclassified);
  if (!changed)
    return;
  // A pass that has not reached the change yet has read nothing it changed.
  if (FPass && FPass->Next > first)
    FPass.reset();
  if (removed != added)
    MoveLastResults(first, removed, added);
  FProblemsStale = true;
}

void TIniCheck::MoveLastResults(std::size_t first, std::size_t removed, std::size_t added) {
  // Where a line of the last pass stands now; none for a replaced line beyond those that took its place.
  const auto moved = [=](std::size_t line) -> std::optional<std::size_t> {
    if (line < first || line - first < std::min(removed, added))
      return line;
    if (line >= first + removed)
      return line - removed + added;
    return std::nullopt;
  };
  std::erase_if(FSections, [&](TIniSection& section) {
    const std::optional<std::size_t> line = moved(section.Line);
    section.Line = line.value_or(0);
    return !line;
  });
  std::erase_if(FProblems, [&](TIniProblem& problem) {
    const std::optional<std::size_t> line = moved(problem.Line);
    if (!line)
      return true;
    problem.Line = *line;
    // A message reads the section's name: a header that is gone gives way to the problem's own line.
    problem.FirstLine = moved(problem.FirstLine).value_or(*line);
    problem.SectionLine = moved(problem.SectionLine).value_or(*line);
    return false;
  });
}

const std::vector<TIniProblem>& TIniCheck::Problems() {
  while (!UpdateProblems(FLines.size()))
    ;
  return FProblems;
}

bool TIniCheck::UpdateProblems(std::size_t lines) {
  if (!FProblemsStale)
    return true;
  // Lines added while a pass went on could fill its table, where a search for a free slot would never end:
  // the pass starts again with room for them.
  if (FPass && TFirstSeenTable::SizeFor(FLines.size()) > FFirstSeen->Size())
    FPass.reset();
  if (!FPass) {
    // Every line may hold a name; a table much larger than that is given back.
    const std::size_t size = TFirstSeenTable::SizeFor(FLines.size());
    if (!FFirstSeen || FFirstSeen->Size() < size || FFirstSeen->Size() / 4 > size)
      FFirstSeen = std::make_unique<TFirstSeenTable>(FLines.size());
    else
      FFirstSeen->NextPass();
    FPass = std::make_unique<TPass>(*FFirstSeen);
  }
  TPass& pass = *FPass;
  const std::size_t end = pass.Next + std::min(std::max<std::size_t>(lines, 1), FLines.size() - pass.Next);
  for (; pass.Next < end; ++pass.Next)
    CheckLine(pass, pass.Next);
  if (pass.Next < FLines.size())
    return false;
  FProblems = std::move(pass.Problems);
  FSections = std::move(pass.Sections);
  FPass.reset();
  FProblemsStale = false;
  return true;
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

void TIniCheck::CheckLine(TPass& pass, std::size_t index) {
  if (FLines[index] == Unclassified)
    FLines[index] = Record(FLineSource(index));
  const TLineRecord record = FLines[index];
  const auto line = static_cast<std::uint32_t>(index);
  const auto isSame = [this, line](std::uint32_t seen) { return SameName(seen, line); };
  const auto report = [&pass, line](TIniProblemKind kind, std::size_t firstLine = 0,
                                    std::size_t sectionLine = 0) {
    pass.Problems.push_back({line, kind, firstLine, sectionLine});
    if (!pass.Sections.empty())
      ++pass.Sections.back().Problems;
  };
  switch (KindOf(record)) {
  case TIniLineKind::Blank:
  case TIniLineKind::Comment:
    break;
  case TIniLineKind::UnclosedSection:
    report(TIniProblemKind::UnclosedSection);
    break;
  case TIniLineKind::UnnamedKey:
    if (!pass.Sections.empty())
      ++pass.Sections.back().Keys;
    report(TIniProblemKind::UnnamedKey);
    break;
  case TIniLineKind::NotKeyValue:
    report(TIniProblemKind::NotKeyValue);
    break;
  case TIniLineKind::Section: {
    pass.Sections.push_back({index, 0, 0});
    const std::uint32_t first = pass.FirstSeen.FindOrAdd(NameHashOf(record), NoSection, line, isSame);
    if (first != line)
      report(TIniProblemKind::DuplicateSection, first);
    pass.Section = first;
    break;
  }
  case TIniLineKind::Key:
    if (pass.Section == NoSection) {
      report(TIniProblemKind::KeyOutsideSection);
      break;
    }
    ++pass.Sections.back().Keys;
    if (const std::uint32_t first = pass.FirstSeen.FindOrAdd(NameHashOf(record), pass.Section, line, isSame);
        first != line)
      report(TIniProblemKind::DuplicateKey, first, pass.Section);
    break;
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
