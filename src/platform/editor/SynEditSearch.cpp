// The matching rule of the search: literal bytes, folded through one 256-entry table when case is ignored in
// Windows-1252, or UTF-8 characters folded one by one, found by comparing the pattern's first and last bytes
// at many places at once and checking the rest where both turn up.
#include "platform/editor/SynEditSearch.h"

#include "platform/core/AnsiCharTables.h"
#include "platform/core/UnicodeText.h"

#include <algorithm>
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

bool AnyLane(TBlock lanes) {
  std::uint64_t words[kBlock / 8];
  std::memcpy(words, &lanes, sizeof words);
  std::uint64_t any = 0;
  for (const std::uint64_t word : words)
    any |= word;
  return any != 0;
}

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

bool IsBreak(unsigned char byte) {
  return byte == '\r' || byte == '\n';
}

// The first place from `from` up to `to` that holds one of the two forms; `to` when there is none.
std::size_t FindEither(const unsigned char* bytes, std::size_t from, std::size_t to,
                       const unsigned char (&forms)[2]) {
  for (; to - from >= kBlock; from += kBlock) {
    const TBlock lanes = LanesOf(LoadBlock(bytes + from), forms);
    if (!AnyLane(lanes))
      continue;
    for (std::size_t lane = 0;; ++lane)
      if (lanes[lane] != 0)
        return from + lane;
  }
  for (; from < to; ++from)
    if (bytes[from] == forms[0] || bytes[from] == forms[1])
      return from;
  return to;
}

// Where the scan looks for the first bytes of odd forms: a short stretch first, so that a scan that stops
// early pays little, then longer ones, so that the look costs little beside the scan.
constexpr std::size_t kFirstStretch = 4 * kBlock;
constexpr std::size_t kLongestStretch = std::size_t(1) << 16;

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Whether a character of the UTF-8 `text` starts at `pos`, or the text ends there: `pos` lies in no
// well-formed sequence that starts before it. A sequence's first byte is never inside another one.
bool IsCharacterStart(std::string_view text, std::size_t pos) {
  const unsigned char* bytes = Bytes(text);
  if (pos >= text.size() || !IsContinuation(bytes[pos]))
    return true;
  for (std::size_t back = 1; back <= 3 && back <= pos; ++back)
    if (!IsContinuation(bytes[pos - back]))
      return Utf8CharacterAt(text, pos - back).Length <= back;
  return true;
}

// The character of the UTF-8 `text` that ends at `pos`, a character's start after the first.
char32_t CharacterBefore(std::string_view text, std::size_t pos) {
  const unsigned char* bytes = Bytes(text);
  for (std::size_t back = 1; back <= 4 && back <= pos; ++back) {
    if (IsContinuation(bytes[pos - back]))
      continue;
    if (const TUtf8Character character = Utf8CharacterAt(text, pos - back); character.Length == back)
      return character.CodePoint;
    break;
  }
  return kStrayByteBase + bytes[pos - 1];
}

// A character's UTF-8 bytes; a stray byte is its own.
std::string Utf8Bytes(char32_t codePoint) {
  if (codePoint >= kStrayByteBase)
    return std::string(1, static_cast<char>(codePoint - kStrayByteBase));
  if (codePoint < 0x80)
    return std::string(1, static_cast<char>(codePoint));
  const std::size_t length = codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
  constexpr unsigned char leadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
  std::string bytes(length, '\0');
  for (std::size_t index = length - 1; index > 0; --index, codePoint >>= 6)
    bytes[index] = static_cast<char>(0x80 | (codePoint & 0x3F));
  bytes[0] = static_cast<char>(leadMarks[length] | codePoint);
  return bytes;
}

} // namespace

void TSynEditSearch::TForms::Add(unsigned char byte) {
  for (int index = 0; index < std::min(Count, 2); ++index)
    if (Byte[index] == byte)
      return;
  if (Count < 2)
    Byte[Count] = byte;
  ++Count;
}

TSynEditSearch::TSynEditSearch() : TSynEditSearch(AnsiLowerCaseTable(), AnsiWordChars()) {
}

TSynEditSearch::TSynEditSearch(const TByteMap& lowerCase, const TByteSet& wordChars)
    : FLowerCase(lowerCase), FWordChars(wordChars) {
}

void TSynEditSearch::SetEncoding(TTextEncoding encoding) {
  FUtf8 = IsUtf8(encoding);
  Prepare();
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
  FFoldedCharacters.clear();
  FShortest = FLongest = FPattern.size();
  FFirstBytes.reset();
  FFirstForms = FLastForms = FOddLeads = TForms();
  FBlockScan = false;
  FMatchesBreak = false;
  if (FFolded.empty())
    return;
  if (FUtf8) {
    PrepareUtf8();
    return;
  }
  if (!FSensitive)
    for (char& byte : FFolded)
      byte = static_cast<char>(FLowerCase[static_cast<unsigned char>(byte)]);
  FFirstForms = FormsOf(static_cast<unsigned char>(FFolded.front()));
  FLastForms = FormsOf(static_cast<unsigned char>(FFolded.back()));
  FBlockScan = FFirstForms.Count <= 2 && FLastForms.Count <= 2;
  const auto fold = [this](unsigned char byte) { return FSensitive ? byte : FLowerCase[byte]; };
  for (int byte = 0; byte < 256; ++byte)
    FFirstBytes[byte] = fold(static_cast<unsigned char>(byte)) == static_cast<unsigned char>(FFolded.front());
  for (const char byte : FFolded)
    FMatchesBreak = FMatchesBreak || static_cast<unsigned char>(byte) == fold('\r') ||
                    static_cast<unsigned char>(byte) == fold('\n');
}

// Each character of the pattern may match any of its forms, the characters with the same folding. A match
// whose every character is as long as the pattern's own is as long as the pattern, so the comparison of the
// first and last bytes finds it; any other holds the first byte of an odd form, a form of another length.
void TSynEditSearch::PrepareUtf8() {
  // A CR or an LF is a character of its own, its only form.
  FMatchesBreak = FPattern.find_first_of("\r\n") != std::string::npos;
  if (FSensitive) {
    FFirstForms.Add(static_cast<unsigned char>(FPattern.front()));
    FLastForms.Add(static_cast<unsigned char>(FPattern.back()));
    FFirstBytes.set(static_cast<unsigned char>(FPattern.front()));
  } else {
    FShortest = FLongest = 0;
    for (std::size_t pos = 0; pos < FPattern.size();) {
      const TUtf8Character character = Utf8CharacterAt(FPattern, pos);
      const bool first = pos == 0;
      pos += character.Length;
      const bool last = pos == FPattern.size();
      FFoldedCharacters.push_back(SimpleCaseFold(character.CodePoint));
      std::size_t shortest = character.Length;
      std::size_t longest = character.Length;
      for (const char32_t form : SimpleCaseFoldForms(FFoldedCharacters.back())) {
        const std::string bytes = Utf8Bytes(form);
        shortest = std::min(shortest, bytes.size());
        longest = std::max(longest, bytes.size());
        const auto lead = static_cast<unsigned char>(bytes.front());
        if (first)
          FFirstBytes.set(lead);
        if (bytes.size() != character.Length)
          FOddLeads.Add(lead);
        else if (first)
          FFirstForms.Add(lead);
        if (bytes.size() == character.Length && last)
          FLastForms.Add(static_cast<unsigned char>(bytes.back()));
      }
      FShortest += shortest;
      FLongest += longest;
    }
  }
  FBlockScan = FFirstForms.Count <= 2 && FLastForms.Count <= 2 && FOddLeads.Count <= 2;
  // One form is compared twice.
  for (TForms* forms : {&FFirstForms, &FLastForms, &FOddLeads})
    if (forms->Count == 1)
      forms->Byte[1] = forms->Byte[0];
}

std::size_t TSynEditSearch::MatchLength(std::string_view text, std::size_t at) const {
  const unsigned char* bytes = Bytes(text) + at;
  const std::size_t length = FPattern.size();
  if (FUtf8) {
    if (!IsCharacterStart(text, at))
      return 0;
    if (!FSensitive)
      return FoldedMatchLength(text, at);
  }
  if (text.size() - at < length)
    return 0;
  if (FSensitive)
    return std::memcmp(bytes, FPattern.data(), length) == 0 && (!FUtf8 || IsCharacterStart(text, at + length))
               ? length
               : 0;
  const auto* folded = Bytes(FFolded);
  for (std::size_t index = 0; index < length; ++index)
    if (FLowerCase[bytes[index]] != folded[index])
      return 0;
  return length;
}

std::size_t TSynEditSearch::FoldedMatchLength(std::string_view text, std::size_t at) const {
  const unsigned char* bytes = Bytes(text);
  std::size_t pos = at;
  for (const char32_t folded : FFoldedCharacters) {
    if (pos >= text.size())
      return 0;
    // ASCII, nearly all of a configuration file, folds by itself.
    if (const unsigned char byte = bytes[pos]; byte < 0x80) {
      if (static_cast<char32_t>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte) != folded)
        return 0;
      ++pos;
      continue;
    }
    const TUtf8Character character = Utf8CharacterAt(text, pos);
    if (SimpleCaseFold(character.CodePoint) != folded)
      return 0;
    pos += character.Length;
  }
  return pos - at;
}

std::size_t TSynEditSearch::OccurrenceLength(std::string_view text, std::size_t offset) const {
  return FShortest == FLongest ? FPattern.size() : FoldedMatchLength(text, offset);
}

// A line's start and end are word boundaries; a break is no word character in either encoding.
bool TSynEditSearch::IsWholeWordAt(std::string_view text, std::size_t offset, std::size_t length) const {
  const unsigned char* bytes = Bytes(text);
  const std::size_t end = offset + length;
  if (FUtf8)
    return (offset == 0 || !IsUnicodeWordChar(CharacterBefore(text, offset))) &&
           (end >= text.size() || !IsUnicodeWordChar(Utf8CharacterAt(text, end).CodePoint));
  if (offset > 0 && FWordChars[bytes[offset - 1]])
    return false;
  return end >= text.size() || !FWordChars[bytes[end]];
}

bool TSynEditSearch::SpansBreak(std::string_view text, std::size_t offset, std::size_t length) const {
  if (!FMatchesBreak)
    return false;
  const unsigned char* bytes = Bytes(text) + offset;
  for (std::size_t index = 0; index < length; ++index)
    if (IsBreak(bytes[index]))
      return true;
  return false;
}

// Passes over blocks of starting places from `from` on while none holds a candidate; returns the candidate
// found, or the first place of the block that would run past `lastStart`, from where the byte-by-byte check
// goes on.
std::size_t TSynEditSearch::ScanBlocks(std::string_view text, std::size_t from, std::size_t lastStart) const {
  const unsigned char* bytes = Bytes(text);
  const std::size_t lastOffset = FPattern.size() - 1;
  // Copies, which the compiler keeps in registers across the calls of the check.
  const TForms first = FFirstForms;
  const TForms last = FLastForms;
  for (; from <= lastStart && lastStart - from >= kBlock - 1; from += kBlock) {
    const TBlock both = LanesOf(LoadBlock(bytes + from), first.Byte) &
                        LanesOf(LoadBlock(bytes + from + lastOffset), last.Byte);
    if (!AnyLane(both))
      continue;
    for (std::size_t lane = 0; lane < kBlock; ++lane)
      if (both[lane] != 0 && MatchLength(text, from + lane) != 0)
        return from + lane;
  }
  return from;
}

// The places whose longest match stops short of the next first byte of an odd form are scanned by blocks; the
// places whose match may reach it are checked one by one.
std::size_t TSynEditSearch::NextCandidateAmongOddForms(std::string_view text, std::size_t from) const {
  const unsigned char* bytes = Bytes(text);
  const std::size_t lastStart = text.size() - FShortest;
  for (std::size_t stretch = kFirstStretch; from <= lastStart;
       stretch = std::min(2 * stretch, kLongestStretch)) {
    const std::size_t lookedTo = std::min(text.size(), from + FLongest + stretch);
    const std::size_t odd = FindEither(bytes, from, lookedTo, FOddLeads.Byte);
    const bool found = odd < lookedTo;
    // The end of the places that are clear of odd forms; at the text's end, every place left is.
    const std::size_t clear = !found && lookedTo == text.size() ? text.size() + 1
                              : odd + 1 > from + FLongest       ? odd + 1 - FLongest
                                                                : from;
    if (clear > from && text.size() >= FPattern.size())
      from = ScanBlocks(text, from, std::min(clear - 1, text.size() - FPattern.size()));
    for (const std::size_t checkedTo = std::min(lastStart, found ? odd : clear - 1); from <= checkedTo;
         ++from)
      if (FFirstBytes[bytes[from]] && MatchLength(text, from) != 0)
        return from;
  }
  return std::string_view::npos;
}

std::size_t TSynEditSearch::NextCandidate(std::string_view text, std::size_t from) const {
  if (FPattern.empty() || from > text.size() || text.size() - from < FShortest)
    return std::string_view::npos;
  if (FBlockScan && FOddLeads.Count > 0)
    return NextCandidateAmongOddForms(text, from);
  const unsigned char* bytes = Bytes(text);
  if (FBlockScan && text.size() >= FPattern.size())
    from = ScanBlocks(text, from, text.size() - FPattern.size());
  for (const std::size_t lastStart = text.size() - FShortest; from <= lastStart; ++from)
    if (FFirstBytes[bytes[from]] && MatchLength(text, from) != 0)
      return from;
  return std::string_view::npos;
}

std::size_t TSynEditSearch::FindNext(std::string_view text, std::size_t from) const {
  for (std::size_t found; (found = NextCandidate(text, from)) != std::string_view::npos; from = found + 1) {
    const std::size_t length = OccurrenceLength(text, found);
    if (!SpansBreak(text, found, length) && (!FWhole || IsWholeWordAt(text, found, length)))
      return found;
  }
  return std::string_view::npos;
}

const std::vector<std::size_t>& TSynEditSearch::FindAll(std::string_view line) {
  FResults.clear();
  for (std::size_t found = 0; (found = FindNext(line, found)) != std::string_view::npos;
       found += OccurrenceLength(line, found))
    FResults.push_back(found);
  return FResults;
}

std::optional<std::string> EncodeSearchText(std::string_view text, TTextEncoding encoding) {
  std::string bytes = Utf8ToDocumentBytes(text, encoding);
  // What the encoding lacks, and no other character, does not come back as it was.
  if (!IsUtf8(encoding) && DocumentBytesToUtf8(bytes, encoding) != text)
    return std::nullopt;
  return bytes;
}
