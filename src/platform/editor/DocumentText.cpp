#include "platform/editor/DocumentText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// Length of the break starting at `pos` (which holds CR or LF): CR LF is one break of two bytes.
size_t BreakLength(std::string_view text, size_t pos) {
  return text[pos] == CR && pos + 1 < text.size() && text[pos + 1] == LF ? 2 : 1;
}

size_t Find(std::string_view text, char character, size_t from) {
  if (from >= text.size())
    return std::string_view::npos;
  const void* found = std::memchr(text.data() + from, character, text.size() - from);
  return found == nullptr ? std::string_view::npos
                          : static_cast<size_t>(static_cast<const char*>(found) - text.data());
}

// Walks the breaks of a text in order. It keeps the next CR and the next LF apart, so that each is searched
// for with memchr once per occurrence however rare the other one is.
class TBreakFinder {
public:
  explicit TBreakFinder(std::string_view text)
      : FText(text), FNextCr(Find(text, CR, 0)), FNextLf(Find(text, LF, 0)) {}

  // The position of the first break at or after `from`, or npos.
  size_t Next(size_t from) {
    if (FNextCr < from)
      FNextCr = Find(FText, CR, from);
    if (FNextLf < from)
      FNextLf = Find(FText, LF, from);
    return std::min(FNextCr, FNextLf);
  }

private:
  std::string_view FText;
  size_t FNextCr;
  size_t FNextLf;
};

size_t Count(std::string_view text, char character) {
  size_t count = 0;
  for (size_t pos = Find(text, character, 0); pos != std::string_view::npos;
       pos = Find(text, character, pos + 1))
    ++count;
  return count;
}

} // namespace

std::string_view LineBreakText(TLineBreak lineBreak) {
  switch (lineBreak) {
  case TLineBreak::Lf:
    return "\n";
  case TLineBreak::Cr:
    return "\r";
  case TLineBreak::CrLf:
    break;
  }
  return "\r\n";
}

const char* LineBreakName(TLineBreak lineBreak) {
  switch (lineBreak) {
  case TLineBreak::Lf:
    return "LF";
  case TLineBreak::Cr:
    return "CR";
  case TLineBreak::CrLf:
    break;
  }
  return "CR LF";
}

TLineBreak DetectLineBreak(std::string_view bytes) {
  const bool sawCr = std::memchr(bytes.data(), CR, bytes.size()) != nullptr;
  const bool sawLf = std::memchr(bytes.data(), LF, bytes.size()) != nullptr;
  if (sawCr && !sawLf)
    return TLineBreak::Cr;
  if (sawLf && !sawCr)
    return TLineBreak::Lf;
  return TLineBreak::CrLf;
}

bool HasOnlyLineBreak(std::string_view text, TLineBreak lineBreak) {
  switch (lineBreak) {
  case TLineBreak::Lf:
    return std::memchr(text.data(), CR, text.size()) == nullptr;
  case TLineBreak::Cr:
    return std::memchr(text.data(), LF, text.size()) == nullptr;
  case TLineBreak::CrLf:
    break;
  }
  // Every LF follows a CR, and there are as many CRs as LFs: then every CR is followed by an LF too.
  size_t lineFeeds = 0;
  for (size_t pos = Find(text, LF, 0); pos != std::string_view::npos; pos = Find(text, LF, pos + 1)) {
    if (pos == 0 || text[pos - 1] != CR)
      return false;
    ++lineFeeds;
  }
  return Count(text, CR) == lineFeeds;
}

std::string Rebreak(std::string_view text, TLineBreak lineBreak) {
  const std::string_view breakText = LineBreakText(lineBreak);
  std::string result;
  result.reserve(text.size() + text.size() / 32);
  TBreakFinder breaks(text);
  size_t lineStart = 0;
  for (size_t pos = breaks.Next(0); pos != std::string_view::npos; pos = breaks.Next(lineStart)) {
    result.append(text.substr(lineStart, pos - lineStart));
    result.append(breakText);
    lineStart = pos + BreakLength(text, pos);
  }
  result.append(text.substr(lineStart));
  return result;
}

std::vector<std::string_view> SplitDocumentLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  if (bytes.empty())
    return lines;
  TBreakFinder breaks(bytes);
  size_t lineStart = 0;
  for (size_t pos = breaks.Next(0); pos != std::string_view::npos; pos = breaks.Next(lineStart)) {
    lines.push_back(bytes.substr(lineStart, pos - lineStart));
    lineStart = pos + BreakLength(bytes, pos);
  }
  lines.push_back(bytes.substr(lineStart));
  return lines;
}

TDocumentText DecodeDocument(std::string bytes) {
  const TLineBreak lineBreak = DetectLineBreak(bytes);
  const TTextEncoding encoding = DetectEncoding(bytes);
  if (HasOnlyLineBreak(bytes, lineBreak))
    return {std::move(bytes), lineBreak, encoding};
  return {Rebreak(bytes, lineBreak), lineBreak, encoding};
}

bool TDocumentDecoder::Feed(std::string_view piece, const TSink& sink) {
  FEncoding.Add(piece);
  if (FCrLf) {
    FeedCrLf(piece, sink);
    return true;
  }
  const bool cr = std::memchr(piece.data(), CR, piece.size()) != nullptr;
  const bool lf = std::memchr(piece.data(), LF, piece.size()) != nullptr;
  if ((FSawCr || cr) && (FSawLf || lf)) {
    FCrLf = true;
    // The breaks already given were all of one kind and are now to be written as CR LF.
    if (FSawCr || FSawLf)
      return false;
    FeedCrLf(piece, sink);
    return true;
  }
  FSawCr = FSawCr || cr;
  FSawLf = FSawLf || lf;
  sink(piece);
  return true;
}

void TDocumentDecoder::FeedCrLf(std::string_view piece, const TSink& sink) {
  if (piece.empty())
    return;
  const bool heldCr = FHeldCr;
  // A CR held back from the last piece and not followed by an LF stood alone.
  FMixed = FMixed || (heldCr && piece.front() != LF);
  FHeldCr = piece.back() == CR;
  if (FHeldCr)
    piece.remove_suffix(1);
  // A CR held back from the last piece starts the pair when this one begins with its LF.
  const bool pairAcross = heldCr && !piece.empty() && piece.front() == LF;
  if (pairAcross)
    piece.remove_prefix(1);
  if (heldCr)
    sink(LineBreakText(TLineBreak::CrLf));
  if (HasOnlyLineBreak(piece, TLineBreak::CrLf)) {
    sink(piece);
    return;
  }
  FMixed = true;
  FRebroken = Rebreak(piece, TLineBreak::CrLf);
  sink(FRebroken);
}

void TDocumentDecoder::Finish(const TSink& sink) {
  FMixed = FMixed || FHeldCr;
  if (FHeldCr)
    sink(LineBreakText(TLineBreak::CrLf));
  FHeldCr = false;
}

TLineBreak TDocumentDecoder::LineBreak() const {
  if (FCrLf)
    return TLineBreak::CrLf;
  if (FSawCr)
    return TLineBreak::Cr;
  if (FSawLf)
    return TLineBreak::Lf;
  return TLineBreak::CrLf;
}
