// The matching rule of the search: literal bytes, folded through one 256-entry table when case is ignored,
// found by comparing the pattern's first and last bytes at many places at once and checking the rest where
// both turn up.
#include "platform/editor/SynEditSearch.h"

#include "platform/core/AnsiCharTables.h"

#include <cstdint>
#include <cstring>

namespace {

// Sixteen bytes compared at once: the compiler turns this into the processor's vector instructions, or into
// plain ones where there are none.
constexpr std::size_t kBlock = 16;
using TBlock = unsigned char __attribute__((vector_size(kBlock)));

TBlock LoadBlock(const unsigned char* at) {
  TBlock block;
  std::memcpy(&block, at, kBlock);
  return block;
}

// 0xFF in each lane whose byte is one of the two forms, 0 elsewhere.
TBlock LanesOf(TBlock block, const unsigned char (&forms)[2]) {
  return reinterpret_cast<TBlock>((block == forms[0]) | (block == forms[1]));
}

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

bool IsBreak(unsigned char byte) {
  return byte == '\r' || byte == '\n';
}

} // namespace

TSynEditSearch::TSynEditSearch() : TSynEditSearch(AnsiLowerCaseTable(), AnsiWordChars()) {
}

TSynEditSearch::TSynEditSearch(const TByteMap& lowerCase, const TByteSet& wordChars)
    : FLowerCase(lowerCase), FWordChars(wordChars) {
}

void TSynEditSearch::SetPattern(std::string_view pattern) {
  FPattern.assign(pattern);
  Prepare();
}

void TSynEditSearch::SetSensitive(bool sensitive) {
  FSensitive = sensitive;
  Prepare();
}

TSynEditSearch::TForms TSynEditSearch::FormsOf(unsigned char folded) const {
  TForms forms;
  if (FSensitive) {
    forms.Byte[0] = forms.Byte[1] = folded;
    forms.Count = 1;
    return forms;
  }
  for (int byte = 0; byte < 256; ++byte) {
    if (FLowerCase[byte] != folded)
      continue;
    if (forms.Count < 2)
      forms.Byte[forms.Count] = static_cast<unsigned char>(byte);
    ++forms.Count;
  }
  // One form is compared twice.
  if (forms.Count == 1)
    forms.Byte[1] = forms.Byte[0];
  return forms;
}

void TSynEditSearch::Prepare() {
  FFolded = FPattern;
  if (!FSensitive)
    for (char& byte : FFolded)
      byte = static_cast<char>(FLowerCase[static_cast<unsigned char>(byte)]);
  FBlockScan = false;
  FMatchesBreak = false;
  if (FFolded.empty())
    return;
  FFirstForms = FormsOf(static_cast<unsigned char>(FFolded.front()));
  FLastForms = FormsOf(static_cast<unsigned char>(FFolded.back()));
  FBlockScan = FFirstForms.Count <= 2 && FLastForms.Count <= 2;
  const auto fold = [this](unsigned char byte) { return FSensitive ? byte : FLowerCase[byte]; };
  for (const char byte : FFolded)
    FMatchesBreak = FMatchesBreak || static_cast<unsigned char>(byte) == fold('\r') ||
                    static_cast<unsigned char>(byte) == fold('\n');
}

bool TSynEditSearch::MatchesAt(const unsigned char* at) const {
  if (FSensitive)
    return std::memcmp(at, FPattern.data(), FPattern.size()) == 0;
  const auto* folded = Bytes(FFolded);
  for (std::size_t index = 0; index < FFolded.size(); ++index)
    if (FLowerCase[at[index]] != folded[index])
      return false;
  return true;
}

// A line's start and end are word boundaries; a break is no word character in any code page.
bool TSynEditSearch::IsWholeWordAt(std::string_view text, std::size_t offset) const {
  const unsigned char* bytes = Bytes(text);
  const std::size_t end = offset + FPattern.size();
  if (offset > 0 && FWordChars[bytes[offset - 1]])
    return false;
  return end >= text.size() || !FWordChars[bytes[end]];
}

bool TSynEditSearch::SpansBreak(std::string_view text, std::size_t offset) const {
  if (!FMatchesBreak)
    return false;
  const unsigned char* bytes = Bytes(text) + offset;
  for (std::size_t index = 0; index < FPattern.size(); ++index)
    if (IsBreak(bytes[index]))
      return true;
  return false;
}

// Passes over blocks of starting places from `from` on while none holds a candidate; returns the candidate
// found, or the first place of the block that would run past `lastStart`, from where the byte-by-byte check
// goes on.
std::size_t TSynEditSearch::ScanBlocks(const unsigned char* bytes, std::size_t from,
                                       std::size_t lastStart) const {
  const std::size_t lastOffset = FPattern.size() - 1;
  for (; from <= lastStart && lastStart - from >= kBlock - 1; from += kBlock) {
    const TBlock both = LanesOf(LoadBlock(bytes + from), FFirstForms.Byte) &
                        LanesOf(LoadBlock(bytes + from + lastOffset), FLastForms.Byte);
    std::uint64_t words[kBlock / 8];
    std::memcpy(words, &both, sizeof words);
    std::uint64_t any = 0;
    for (const std::uint64_t word : words)
      any |= word;
    if (any == 0)
      continue;
    for (std::size_t lane = 0; lane < kBlock; ++lane)
      if (both[lane] != 0 && MatchesAt(bytes + from + lane))
        return from + lane;
  }
  return from;
}

std::size_t TSynEditSearch::NextCandidate(std::string_view text, std::size_t from) const {
  const std::size_t length = FPattern.size();
  if (length == 0 || from > text.size() || text.size() - from < length)
    return std::string_view::npos;
  const unsigned char* bytes = Bytes(text);
  const std::size_t lastStart = text.size() - length;
  if (FBlockScan)
    from = ScanBlocks(bytes, from, lastStart);
  for (; from <= lastStart; ++from)
    if (MatchesAt(bytes + from))
      return from;
  return std::string_view::npos;
}

std::size_t TSynEditSearch::FindNext(std::string_view text, std::size_t from) const {
  for (std::size_t found; (found = NextCandidate(text, from)) != std::string_view::npos; from = found + 1)
    if (!SpansBreak(text, found) && (!FWhole || IsWholeWordAt(text, found)))
      return found;
  return std::string_view::npos;
}

const std::vector<std::size_t>& TSynEditSearch::FindAll(std::string_view line) {
  FResults.clear();
  for (std::size_t found = 0; (found = FindNext(line, found)) != std::string_view::npos;
       found += FPattern.size())
    FResults.push_back(found);
  return FResults;
}
