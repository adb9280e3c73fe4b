// The matching rule of the search: literal bytes, folded through one 256-entry table when case is ignored,
// found by scanning for one byte of the pattern with memchr and checking the rest where it turns up.
#include "platform/editor/SynEditSearch.h"

#include "platform/core/AnsiCharTables.h"

#include <algorithm>
#include <cstring>

namespace {

// A scan for a byte in one of two forms starts with a short stretch and doubles it while neither form turns
// up: a form that is absent must not be sought to the end of a long text on every call, and a form that is
// frequent must not cost a call per byte.
constexpr std::size_t kFirstStretch = 256;
constexpr std::size_t kLongestStretch = std::size_t{1} << 20;

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

TSynEditSearch::TSynEditSearch() : TSynEditSearch(AnsiLowerCaseTable(), AnsiWordChars()) {}

TSynEditSearch::TSynEditSearch(const TByteMap& lowerCase, const TByteSet& wordChars)
    : FLowerCase(lowerCase), FWordChars(wordChars) {}

void TSynEditSearch::SetPattern(std::string_view pattern) {
  FPattern.assign(pattern);
  Prepare();
}

void TSynEditSearch::SetSensitive(bool sensitive) {
  FSensitive = sensitive;
  Prepare();
}

void TSynEditSearch::Prepare() {
  FFolded = FPattern;
  if (!FSensitive)
    for (char& byte : FFolded)
      byte = static_cast<char>(FLowerCase[static_cast<unsigned char>(byte)]);
  // The anchor is the pattern byte with the fewest unfolded forms, the first of them on a tie: a digit or a
  // sign has one, a letter two.
  FAnchor = 0;
  FAnchorFormCount = 0;
  int fewest = 257;
  for (std::size_t index = 0; index < FFolded.size(); ++index) {
    const auto folded = static_cast<unsigned char>(FFolded[index]);
    unsigned char forms[2] = {};
    int count = 0;
    if (FSensitive) {
      forms[count++] = folded;
    } else {
      for (int byte = 0; byte < 256; ++byte) {
        if (FLowerCase[byte] != folded)
          continue;
        if (count < 2)
          forms[count] = static_cast<unsigned char>(byte);
        ++count;
      }
    }
    if (count < fewest) {
      fewest = count;
      FAnchor = index;
      FAnchorFormCount = count;
      std::copy(forms, forms + 2, FAnchorForms);
    }
  }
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

bool TSynEditSearch::IsWholeWordAt(std::string_view line, std::size_t offset) const {
  const unsigned char* bytes = Bytes(line);
  const std::size_t end = offset + FPattern.size();
  if (offset > 0 && FWordChars[bytes[offset - 1]])
    return false;
  return end >= line.size() || !FWordChars[bytes[end]];
}

std::size_t TSynEditSearch::NextCandidate(std::string_view text, std::size_t from) const {
  const std::size_t length = FPattern.size();
  if (length == 0 || from > text.size() || text.size() - from < length)
    return std::string_view::npos;
  const unsigned char* bytes = Bytes(text);
  if (FSensitive) {
    const void* found = memmem(bytes + from, text.size() - from, FPattern.data(), length);
    return found == nullptr ? std::string_view::npos : static_cast<const unsigned char*>(found) - bytes;
  }
  // The anchor byte may stand anywhere from here on where the whole pattern still fits around it.
  std::size_t at = from + FAnchor;
  const std::size_t anchorEnd = text.size() - (length - 1 - FAnchor);
  std::size_t stretch = kFirstStretch;
  while (at < anchorEnd) {
    const std::size_t stretchEnd = std::min(anchorEnd, at + stretch);
    const unsigned char* hit = nullptr;
    if (FAnchorFormCount <= 2) {
      for (int form = 0; form < FAnchorFormCount; ++form) {
        const unsigned char* limit = hit != nullptr ? hit : bytes + stretchEnd;
        if (const void* found = std::memchr(bytes + at, FAnchorForms[form], limit - (bytes + at)))
          hit = static_cast<const unsigned char*>(found);
      }
    } else {
      // A table that folds more than two bytes together: compare every byte.
      const auto folded = static_cast<unsigned char>(FFolded[FAnchor]);
      for (const unsigned char* scan = bytes + at; scan < bytes + stretchEnd && hit == nullptr; ++scan)
        if (FLowerCase[*scan] == folded)
          hit = scan;
    }
    if (hit == nullptr) {
      at = stretchEnd;
      stretch = std::min(stretch * 2, kLongestStretch);
      continue;
    }
    const std::size_t start = (hit - bytes) - FAnchor;
    if (MatchesAt(bytes + start))
      return start;
    at = (hit - bytes) + 1;
  }
  return std::string_view::npos;
}

const std::vector<std::size_t>& TSynEditSearch::FindAll(std::string_view line) {
  FResults.clear();
  std::size_t from = 0;
  for (std::size_t found; (found = NextCandidate(line, from)) != std::string_view::npos;) {
    if (!FWhole || IsWholeWordAt(line, found)) {
      FResults.push_back(found);
      from = found + FPattern.size();
    } else {
      from = found + 1;
    }
  }
  return FResults;
}
