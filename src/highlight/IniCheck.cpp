// Line classification in each dialect and the problems found from the classified lines.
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

// A record: the kind in bits 0-3, the other facts in bits 4-23, the name's hash above them.
constexpr std::uint64_t KindMask = 15;
static_assert(std::uint64_t(TIniLineKind::BadSectionName) < KindMask);
constexpr std::uint64_t FactsMask = (std::uint64_t(1) << 24) - 1;
constexpr int LeadingBlanksBit = 4;
constexpr int EndsInBracketBit = 5;
constexpr int EndShift = 6;
constexpr int InValueShift = 8;
constexpr int InQuotesShift = 10;
constexpr int IndentShift = 12;
static_assert(kMaxIndent < (1 << (24 - IndentShift)));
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

namespace {

constexpr bool IsAsciiLetter(char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

constexpr bool IsAsciiDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

// What Python's str.strip() takes away among the bytes a line can hold.
constexpr bool IsPythonBlank(char byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r') || (byte >= '\x1c' && byte <= '\x1f');
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

bool IsDesktopKey(std::string_view key) {
  std::size_t index = 0;
  while (index < key.size() && (IsAsciiLetter(key[index]) || IsAsciiDigit(key[index]) || key[index] == '-'))
    ++index;
  if (index == 0)
    return false;
  if (index == key.size())
    return true;
  // "[locale]": lang, then _COUNTRY, .ENCODING and @MODIFIER.
  if (key[index] != '[' || key.back() != ']' || index + 2 >= key.size())
    return false;
  for (const char byte : key.substr(index + 1, key.size() - index - 2))
    if (!IsAsciiLetter(byte) && !IsAsciiDigit(byte) && byte != '_' && byte != '.' && byte != '@' &&
        byte != '-')
      return false;
  return true;
}

// Group names are printable ASCII without brackets.
bool IsDesktopGroup(std::string_view name) {
  return std::all_of(name.begin(), name.end(),
                     [](char byte) { return byte >= ' ' && byte <= '~' && byte != '[' && byte != ']'; });
}

// A key line of the dialects that read anything up to the first delimiter as the key's name.
TDialectLine KeyLine(const TDialectRules& rules, std::string_view rest) {
  const std::size_t delimiter = rest.find_first_of(rules.Delimiters);
  if (delimiter == std::string_view::npos)
    return {{TIniLineKind::NotKeyValue}, {}};
  const std::string_view name = TrimBlanks(rest.substr(0, delimiter));
  return {{name.empty() ? TIniLineKind::UnnamedKey : TIniLineKind::Key}, name};
}

TDialectLine SystemdLine(const TDialectRules& rules, std::string_view rest) {
  const std::string_view trimmed = TrimTrailingBlanks(rest);
  TDialectLine line;
  if (rest.front() == '[') {
    const bool closed = trimmed.size() >= 2 && trimmed.back() == ']';
    line = {{closed ? TIniLineKind::Section : TIniLineKind::UnclosedSection},
            closed ? TrimBlanks(trimmed.substr(1, trimmed.size() - 2)) : std::string_view()};
  } else {
    line = KeyLine(rules, rest);
  }
  line.Facts.EndsInBracket = !trimmed.empty() && trimmed.back() == ']';
  line.Facts.End = EndsInEscape(rest) ? TValueEnd::GoesOn : TValueEnd::Done;
  return line;
}

TDialectLine DesktopLine(std::string_view rest) {
  if (rest.front() == '[' && rest.size() >= 2 && rest.back() == ']') {
    const std::string_view name = rest.substr(1, rest.size() - 2);
    return {{IsDesktopGroup(name) ? TIniLineKind::Section : TIniLineKind::BadSectionName}, name};
  }
  const std::size_t equals = rest.find('=');
  if (equals == std::string_view::npos)
    return {{TIniLineKind::NotKeyValue}, {}};
  const std::string_view key = TrimTrailingBlanks(rest.substr(0, equals));
  if (key.empty())
    return {{TIniLineKind::NotKeyValue}, {}};
  return {{IsDesktopKey(key) ? TIniLineKind::Key : TIniLineKind::BadKeyName}, key};
}

// configparser: "[" and a "]" further on make a header whose name runs to the last "]"; otherwise the line is
// an option up to its first delimiter.
TDialectLine PythonLine(const TDialectRules& rules, std::string_view rest) {
  while (!rest.empty() && IsPythonBlank(rest.back()))
    rest.remove_suffix(1);
  const std::size_t close = rest.rfind(']');
  if (rest.front() == '[' && close != std::string_view::npos && close >= 2)
    return {{TIniLineKind::Section}, rest.substr(1, close - 1)};
  const std::size_t delimiter = rest.find_first_of(rules.Delimiters);
  if (delimiter == std::string_view::npos)
    return {{TIniLineKind::NotKeyValue}, {}};
  std::string_view name = rest.substr(0, delimiter);
  while (!name.empty() && IsPythonBlank(name.back()))
    name.remove_suffix(1);
  return {{name.empty() ? TIniLineKind::UnnamedKey : TIniLineKind::Key}, name};
}

// A git value from `at`, read as git reads it: quotes, the escapes \" \\ \n \t \b, comments outside quotes,
// and a '\' before the break that goes on in the next line.
TValueEnd GitValueEnd(std::string_view line, std::size_t at, bool inQuotes) {
  for (; at < line.size(); ++at) {
    const char byte = line[at];
    if (byte == '\\') {
      if (at + 1 == line.size())
        return inQuotes ? TValueEnd::GoesOnInQuotes : TValueEnd::GoesOn;
      if (std::string_view("\"\\ntb").find(line[at + 1]) == std::string_view::npos)
        return TValueEnd::Broken;
      ++at;
    } else if (byte == '"') {
      inQuotes = !inQuotes;
    } else if (!inQuotes && (byte == '#' || byte == ';')) {
      return TValueEnd::Done;
    }
  }
  return inQuotes ? TValueEnd::Broken : TValueEnd::Done;
}

constexpr bool IsGitBlank(char byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

std::size_t SkipGitBlanks(std::string_view line, std::size_t at) {
  while (at < line.size() && IsGitBlank(line[at]))
    ++at;
  return at;
}

// The rest of a git line from `at`: nothing, a comment, or a key with its value.
TDialectLine GitBody(std::string_view line, std::size_t at) {
  at = SkipGitBlanks(line, at);
  if (at == line.size())
    return {{TIniLineKind::Blank}, {}};
  if (line[at] == '#' || line[at] == ';')
    return {{TIniLineKind::Comment}, {}};
  const std::size_t start = at;
  if (!IsAsciiLetter(line[at]))
    return {{TIniLineKind::BadKeyName}, {}};
  while (at < line.size() && (IsAsciiLetter(line[at]) || IsAsciiDigit(line[at]) || line[at] == '-'))
    ++at;
  const std::string_view name = line.substr(start, at - start);
  at = SkipGitBlanks(line, at);
  if (at == line.size() || line[at] == '#' || line[at] == ';')
    return {{TIniLineKind::Key}, name};
  if (line[at] != '=')
    return {{TIniLineKind::BadKeyName}, {}};
  const TValueEnd end = GitValueEnd(line, at + 1, false);
  if (end == TValueEnd::Broken)
    return {{TIniLineKind::NotKeyValue}, name};
  TDialectLine key{{TIniLineKind::Key}, name};
  key.Facts.End = end;
  return key;
}

// "[section]", "[section.sub]" or "[section "sub"]", where git lets a key follow on the same line.
TDialectLine GitLine(std::string_view line, std::size_t at) {
  if (line[at] != '[')
    return GitBody(line, at);
  const std::size_t start = ++at;
  while (at < line.size() &&
         (IsAsciiLetter(line[at]) || IsAsciiDigit(line[at]) || line[at] == '-' || line[at] == '.'))
    ++at;
  const bool named = at > start;
  if (named && at < line.size() && IsGitBlank(line[at])) {
    at = SkipGitBlanks(line, at);
    if (at == line.size() || line[at] != '"')
      return {{TIniLineKind::BadSectionName}, {}};
    for (++at; at < line.size() && line[at] != '"'; ++at)
      if (line[at] == '\\')
        ++at;
    if (at >= line.size())
      return {{TIniLineKind::BadSectionName}, {}};
    ++at;
  }
  if (!named || at == line.size() || line[at] != ']')
    return {{TIniLineKind::BadSectionName}, {}};
  const std::string_view name = line.substr(start, at - start);
  TDialectLine rest = GitBody(line, at + 1);
  if (rest.Facts.Kind != TIniLineKind::Blank && rest.Facts.Kind != TIniLineKind::Comment &&
      rest.Facts.Kind != TIniLineKind::Key)
    return rest;
  TDialectLine header{{TIniLineKind::Section}, name};
  header.Facts.End = rest.Facts.End;
  return header;
}

TDialectLine PlainLine(const TDialectRules& rules, std::string_view rest) {
  if (rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos)
      return {{TIniLineKind::UnclosedSection}, {}};
    return {{TIniLineKind::Section}, TrimBlanks(rest.substr(1, close - 1))};
  }
  return KeyLine(rules, rest);
}

} // namespace

// An odd run of '\' ends the line: the last one escapes the break.
bool EndsInEscape(std::string_view line) {
  std::size_t count = 0;
  while (count < line.size() && line[line.size() - 1 - count] == '\\')
    ++count;
  return count % 2 == 1;
}

TDialectLine ClassifyDialectLine(const TDialectRules& rules, std::string_view line) {
  const bool python = rules.Continuation == TContinuation::Indent;
  std::size_t start = 0;
  while (start < line.size() && (python ? IsPythonBlank(line[start]) : IsBlank(line[start])))
    ++start;
  const std::string_view rest = line.substr(start);
  TDialectLine result;
  if (python && TrimBlanks(rest).empty())
    result = {};
  else if (rest.empty())
    result = {};
  else if (rules.CommentStarts.find(rest.front()) != std::string_view::npos)
    result = {{TIniLineKind::Comment}, {}};
  else if (rules.Dialect == TIniDialect::Systemd)
    result = SystemdLine(rules, rest);
  else if (rules.Dialect == TIniDialect::DesktopEntry)
    result = DesktopLine(rest);
  else if (rules.Dialect == TIniDialect::GitConfig)
    result = GitLine(line, start);
  else if (python)
    result = PythonLine(rules, rest);
  else
    result = PlainLine(rules, rest);
  result.Facts.LeadingBlanks = start > 0;
  result.Facts.Indent = static_cast<std::uint16_t>(std::min<std::size_t>(start, kMaxIndent));
  if (rules.Dialect == TIniDialect::GitConfig) {
    result.Facts.InValue = GitValueEnd(line, 0, false);
    result.Facts.InQuotes = GitValueEnd(line, 0, true);
  } else if (rules.Continuation == TContinuation::Backslash) {
    result.Facts.InValue = EndsInEscape(line) ? TValueEnd::GoesOn : TValueEnd::Done;
  }
  return result;
}

TLineChain::TStep TLineChain::Next(const TLineFacts& facts) {
  const bool nothing = facts.Kind == TIniLineKind::Blank || facts.Kind == TIniLineKind::Comment;
  if (FRules->Continuation == TContinuation::Indent) {
    // configparser: comments and blank lines change nothing, and a line indented further than the last line
    // of its own goes on with that line's option.
    if (nothing)
      return {TRole::Skipped};
    if (FInSection && FInOption && facts.Indent > FIndentLevel)
      return {TRole::Piece};
    FIndentLevel = facts.Indent;
    if (facts.Kind == TIniLineKind::Section) {
      FInSection = true;
      FInOption = false;
    } else if (FInSection && facts.Kind == TIniLineKind::Key) {
      FInOption = true;
    } else if (facts.Kind == TIniLineKind::UnnamedKey) {
      FInOption = false;
    }
    return {};
  }
  if (FRules->Continuation == TContinuation::None)
    return {nothing ? TRole::Skipped : TRole::Own};
  const bool git = FRules->Dialect == TIniDialect::GitConfig;
  if (FValue == TValueEnd::Done) {
    FValue = facts.End;
    return {nothing ? TRole::Skipped : TRole::Own, false, FValue == TValueEnd::Done};
  }
  // systemd leaves comments out even inside a value; git reads them as part of it.
  if (!git && facts.Kind == TIniLineKind::Comment)
    return {TRole::Skipped, false, false};
  const TValueEnd end = FValue == TValueEnd::GoesOnInQuotes ? facts.InQuotes : facts.InValue;
  FValue = end == TValueEnd::Broken ? TValueEnd::Done : end;
  return {TRole::Piece, end == TValueEnd::Broken, FValue == TValueEnd::Done};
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
  TPass(TFirstSeenTable& firstSeen, const TDialectRules& rules) : FirstSeen(firstSeen), Chain(rules) {}

  std::size_t Next = 0;
  // The first header line of the section that keys belong to.
  std::uint32_t Section = NoSection;
  // Sections are filed with no section of their own; keys with the first header line of theirs, which tells
  // a repeated section's keys apart from another section's.
  TFirstSeenTable& FirstSeen;
  std::vector<TIniProblem> Problems;
  std::vector<TIniSection> Sections;

  // Counted in the section it lies in.
  void Report(const TIniProblem& problem) {
    Problems.push_back(problem);
    if (!Sections.empty())
      ++Sections.back().Problems;
  }

  // Which lines go on with a value; a line with pieces is checked as they are joined, once they end.
  TLineChain Chain;
  std::size_t JoinedFrom = 0;
  std::size_t JoinedTo = 0;
  TLineFacts Joined;
};

TIniCheck::TIniCheck(TLineSource lineSource, TIniDialect dialect)
    : FLineSource(std::move(lineSource)), FRules(&DialectRules(dialect)) {
}

void TIniCheck::SetDialect(TIniDialect dialect) {
  FRules = &DialectRules(dialect);
  Reset(FLines.size());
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
    FPass = std::make_unique<TPass>(*FFirstSeen, *FRules);
  }
  TPass& pass = *FPass;
  const std::size_t end = pass.Next + std::min(std::max<std::size_t>(lines, 1), FLines.size() - pass.Next);
  for (; pass.Next < end; ++pass.Next)
    CheckLine(pass, pass.Next);
  if (pass.Next < FLines.size())
    return false;
  // A value that goes on past the last line ends with the file.
  if (FRules->Dialect == TIniDialect::Systemd && pass.Chain.InValue())
    CheckOwnLine(pass, pass.JoinedFrom, pass.JoinedTo, pass.Joined);
  FProblems = std::move(pass.Problems);
  FSections = std::move(pass.Sections);
  FPass.reset();
  FProblemsStale = false;
  return true;
}

namespace {

// The texts of systemd's unit file reader.
std::string SystemdMessage(const TIniProblem& problem, std::string_view line) {
  switch (problem.Kind) {
  case TIniProblemKind::UnclosedSection:
    return "Invalid section header '" + std::string(TrimBlanks(line)) + "'";
  case TIniProblemKind::UnnamedKey:
    return "Missing key name before '='";
  case TIniProblemKind::KeyOutsideSection:
    return "Assignment outside of section";
  default:
    return "Missing '='";
  }
}

// The texts of the desktop entry validator, which names lines, keys and groups rather than line numbers.
std::string DesktopMessage(const TIniProblem& problem, std::string_view line, std::string_view name,
                           std::string_view group) {
  const std::string rest(TrimBlanks(line));
  switch (problem.Kind) {
  case TIniProblemKind::KeyOutsideSection:
    return "file contains entry \"" + rest +
           "\" before the first group, but only comments are accepted before the first group";
  case TIniProblemKind::DuplicateSection:
    return "file contains multiple groups named \"" + std::string(name) +
           "\", but multiple groups may not have the same name";
  case TIniProblemKind::DuplicateKey:
    return "file contains multiple keys named \"" + std::string(name) + "\" in group \"" +
           std::string(group) + "\"";
  case TIniProblemKind::BadKeyName:
    return "file contains key \"" + std::string(name) + "\" in group \"" + std::string(group) +
           "\", but key names must contain only the characters A-Za-z0-9- (they may have a \"[LOCALE]\" "
           "postfix)";
  case TIniProblemKind::BadSectionName:
    return "file contains group \"" + std::string(name) +
           "\", but group names may contain all ASCII characters except for [ and ] and control characters";
  case TIniProblemKind::LeadingBlanks:
    return "line \"" + std::string(line) +
           "\" starts with a space. Comment, group and key-value lines should not start with a space. The "
           "validation will continue, with the leading spaces ignored.";
  default:
    return "file contains line \"" + rest + "\", which is not a comment, a group or an entry";
  }
}

// git names no reason, only the line; the reason is this program's.
std::string GitMessage(const TIniProblem& problem) {
  switch (problem.Kind) {
  case TIniProblemKind::BadSectionName:
  case TIniProblemKind::UnclosedSection:
    return "Bad config line: not a [section] or [section \"subsection\"] header";
  case TIniProblemKind::BadKeyName:
    return "Bad config line: a key's name is a letter, then letters, digits and '-'";
  default:
    return "Bad config line: an unclosed quote or an unknown escape in the value";
  }
}

// The texts of Python's configparser.
std::string PythonMessage(const TIniProblem& problem, std::string_view name, std::string_view section) {
  switch (problem.Kind) {
  case TIniProblemKind::KeyOutsideSection:
    return "File contains no section headers";
  case TIniProblemKind::DuplicateSection:
    return "Section '" + std::string(name) + "' already exists";
  case TIniProblemKind::DuplicateKey:
    return "Option '" + std::string(name) + "' in section '" + std::string(section) + "' already exists";
  default:
    return "Source contains parsing errors: neither a [section] header nor a key = value or key: value "
           "option";
  }
}

} // namespace

std::string TIniCheck::Message(const TIniProblem& problem) const {
  switch (FRules->Dialect) {
  case TIniDialect::Systemd:
    return SystemdMessage(problem, FLineSource(problem.Line));
  case TIniDialect::DesktopEntry: {
    const std::string line(FLineSource(problem.Line));
    return DesktopMessage(problem, line, NameIn(line), NameOf(problem.SectionLine));
  }
  case TIniDialect::GitConfig:
    return GitMessage(problem);
  case TIniDialect::PythonConfig:
    return PythonMessage(problem, NameOf(problem.Line), NameOf(problem.SectionLine));
  default:
    break;
  }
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
  case TIniProblemKind::BadKeyName:
  case TIniProblemKind::BadSectionName:
  case TIniProblemKind::LeadingBlanks:
    break;
  }
  return {};
}

TIniCheck::TLineRecord TIniCheck::Record(std::string_view line) const {
  if (FRules->Dialect == TIniDialect::Ini) {
    const TIniLine classified = ClassifyIniLine(line);
    return (FoldedHash(classified.Name) & ~FactsMask) | std::uint64_t(classified.Kind);
  }
  const TDialectLine classified = ClassifyDialectLine(*FRules, line);
  const TLineFacts& facts = classified.Facts;
  return (FoldedHash(classified.Name) & ~FactsMask) | std::uint64_t(facts.Kind) |
         std::uint64_t(facts.LeadingBlanks) << LeadingBlanksBit |
         std::uint64_t(facts.EndsInBracket) << EndsInBracketBit | std::uint64_t(facts.End) << EndShift |
         std::uint64_t(facts.InValue) << InValueShift | std::uint64_t(facts.InQuotes) << InQuotesShift |
         std::uint64_t(facts.Indent) << IndentShift;
}

TIniLineKind TIniCheck::KindOf(TLineRecord record) {
  return TIniLineKind(record & KindMask);
}

TLineFacts TIniCheck::FactsOf(TLineRecord record) {
  TLineFacts facts;
  facts.Kind = KindOf(record);
  facts.LeadingBlanks = (record >> LeadingBlanksBit) & 1;
  facts.EndsInBracket = (record >> EndsInBracketBit) & 1;
  facts.End = TValueEnd((record >> EndShift) & 3);
  facts.InValue = TValueEnd((record >> InValueShift) & 3);
  facts.InQuotes = TValueEnd((record >> InQuotesShift) & 3);
  facts.Indent = static_cast<std::uint16_t>((record >> IndentShift) & kMaxIndent);
  return facts;
}

std::uint64_t TIniCheck::NameHashOf(TLineRecord record) {
  return record & ~FactsMask;
}

std::string_view TIniCheck::NameIn(std::string_view line) const {
  return FRules->Dialect == TIniDialect::Ini ? ClassifyIniLine(line).Name
                                             : ClassifyDialectLine(*FRules, line).Name;
}

std::string TIniCheck::NameOf(std::size_t line) const {
  return std::string(NameIn(FLineSource(line)));
}

bool TIniCheck::SameName(std::size_t line, std::size_t otherLine, bool foldCase) const {
  const std::string name = NameOf(line);
  const std::string_view other = NameIn(FLineSource(otherLine));
  return foldCase ? SameIniName(name, other) : name == other;
}

TIniCheck::TLineRecord TIniCheck::RecordAt(std::size_t index) {
  if (FLines[index] == Unclassified)
    FLines[index] = Record(FLineSource(index));
  return FLines[index];
}

void TIniCheck::CheckLine(TPass& pass, std::size_t index) {
  if (FRules->Dialect != TIniDialect::Ini) {
    CheckDialectLine(pass, index);
    return;
  }
  const TLineRecord record = RecordAt(index);
  const auto line = static_cast<std::uint32_t>(index);
  const auto isSame = [this, line](std::uint32_t seen) { return SameName(seen, line, true); };
  const auto report = [&pass, line](TIniProblemKind kind, std::size_t firstLine = 0,
                                    std::size_t sectionLine = 0) {
    pass.Problems.push_back({line, kind, firstLine, sectionLine});
    if (!pass.Sections.empty())
      ++pass.Sections.back().Problems;
  };
  switch (KindOf(record)) {
  case TIniLineKind::Blank:
  case TIniLineKind::Comment:
  case TIniLineKind::BadKeyName: // INI reads no line so
  case TIniLineKind::BadSectionName:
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

void TIniCheck::CheckDialectLine(TPass& pass, std::size_t index) {
  const TLineFacts facts = FactsOf(RecordAt(index));
  const TLineChain::TStep step = pass.Chain.Next(facts);
  if (step.Role == TLineChain::TRole::Skipped) {
    if (facts.LeadingBlanks && FRules->LeadingBlanksAreProblems)
      pass.Report({index, TIniProblemKind::LeadingBlanks, 0, 0});
    return;
  }
  const bool joins = FRules->Dialect == TIniDialect::Systemd;
  if (step.Role == TLineChain::TRole::Own) {
    if (joins && !step.Ends) {
      pass.JoinedFrom = pass.JoinedTo = index;
      pass.Joined = facts;
      return;
    }
    CheckOwnLine(pass, index, index, facts);
    return;
  }
  if (!joins) {
    // git reads a key's line and the pieces of its value as it goes, and stops at the first broken piece.
    if (step.Broken)
      pass.Report({index, TIniProblemKind::NotKeyValue, 0, 0});
    return;
  }
  // systemd joins the pieces and reads them as one line, whose mistakes it reports on the last piece: an '='
  // in a later piece makes the joined line a key, and a header is closed by the last piece's ']'.
  TLineFacts& joined = pass.Joined;
  if (joined.Kind == TIniLineKind::NotKeyValue &&
      (facts.Kind == TIniLineKind::Key || facts.Kind == TIniLineKind::UnnamedKey))
    joined.Kind = TIniLineKind::Key;
  if (joined.Kind == TIniLineKind::Section || joined.Kind == TIniLineKind::UnclosedSection)
    joined.Kind = facts.EndsInBracket ? TIniLineKind::Section : TIniLineKind::UnclosedSection;
  pass.JoinedTo = index;
  if (step.Ends)
    CheckOwnLine(pass, pass.JoinedFrom, index, joined);
}

void TIniCheck::CheckOwnLine(TPass& pass, std::size_t lineIndex, std::size_t reportLine,
                             const TLineFacts& facts) {
  const TDialectRules& rules = *FRules;
  const auto line = static_cast<std::uint32_t>(lineIndex);
  const std::uint64_t hash = NameHashOf(FLines[lineIndex]);
  bool reported = false;
  const auto report = [&](TIniProblemKind kind, std::size_t firstLine = 0, std::size_t sectionLine = 0) {
    pass.Report({reportLine, kind, firstLine, sectionLine});
    reported = true;
  };
  const bool outside = pass.Section == NoSection;
  // systemd and configparser refuse anything before the first section before they look at the line itself.
  const bool sectionFirst =
      rules.Dialect == TIniDialect::Systemd || rules.Dialect == TIniDialect::PythonConfig;
  const bool header = facts.Kind == TIniLineKind::Section || (facts.Kind == TIniLineKind::BadSectionName &&
                                                              rules.Dialect == TIniDialect::DesktopEntry);
  if (outside && sectionFirst && !header && facts.Kind != TIniLineKind::UnclosedSection) {
    report(TIniProblemKind::KeyOutsideSection);
  } else if (header) {
    pass.Sections.push_back({lineIndex, 0, 0});
    const bool repeatable = rules.SectionsRepeat || (!rules.RepeatableSection.empty() &&
                                                     NameOf(lineIndex) == rules.RepeatableSection);
    // A repeated section goes on with the first one's keys, whether or not the repeat is a mistake.
    const std::uint32_t first = pass.FirstSeen.FindOrAdd(hash, NoSection, line, [&](std::uint32_t seen) {
      return SameName(seen, line, rules.FoldSectionCase);
    });
    if (facts.Kind == TIniLineKind::BadSectionName)
      report(TIniProblemKind::BadSectionName);
    else if (first != line && !repeatable)
      report(TIniProblemKind::DuplicateSection, first);
    pass.Section = first;
  } else if (facts.Kind == TIniLineKind::Key) {
    if (outside && !rules.KeysBeforeSections) {
      report(TIniProblemKind::KeyOutsideSection);
    } else if (!outside) {
      ++pass.Sections.back().Keys;
      if (!rules.KeysRepeat) {
        const std::uint32_t first =
            pass.FirstSeen.FindOrAdd(hash, pass.Section, line, [&](std::uint32_t seen) {
              return SameName(seen, line, rules.FoldKeyCase);
            });
        if (first != line)
          report(TIniProblemKind::DuplicateKey, first, pass.Section);
      }
    }
  } else if (facts.Kind == TIniLineKind::BadKeyName) {
    report(TIniProblemKind::BadKeyName, 0, outside ? reportLine : pass.Section);
  } else if (facts.Kind == TIniLineKind::BadSectionName) {
    report(TIniProblemKind::BadSectionName);
  } else if (facts.Kind == TIniLineKind::UnclosedSection) {
    report(TIniProblemKind::UnclosedSection);
  } else if (rules.OtherLinesAreProblems) {
    report(facts.Kind == TIniLineKind::UnnamedKey ? TIniProblemKind::UnnamedKey
                                                  : TIniProblemKind::NotKeyValue);
  }
  if (!reported && facts.LeadingBlanks && rules.LeadingBlanksAreProblems)
    report(TIniProblemKind::LeadingBlanks);
}

std::vector<std::string> ListIniProblems(std::string_view documentBytes, TIniDialect dialect) {
  const std::vector<std::string_view> lines = SplitDocumentLines(documentBytes);
  TIniCheck check([&lines](std::size_t index) { return lines[index]; }, dialect);
  check.Reset(lines.size());
  std::vector<std::string> listing;
  for (const TIniProblem& problem : check.Problems())
    listing.push_back(std::to_string(problem.Line + 1) + ": " + check.Message(problem));
  return listing;
}
