#include "platform/editor/DocumentText.h"

#include <cstring>

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// Length of the break starting at `pos` (which holds CR or LF): CR LF is one break of two bytes.
size_t BreakLength(std::string_view text, size_t pos) {
  return text[pos] == CR && pos + 1 < text.size() && text[pos + 1] == LF ? 2 : 1;
}

size_t FindBreak(std::string_view text, size_t from) {
  return text.find_first_of("\r\n", from);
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
  for (size_t pos = FindBreak(text, 0); pos != std::string_view::npos; pos = FindBreak(text, pos + 2)) {
    if (BreakLength(text, pos) != 2)
      return false;
  }
  return true;
}

std::string Rebreak(std::string_view text, TLineBreak lineBreak) {
  const std::string_view breakText = LineBreakText(lineBreak);
  std::string result;
  result.reserve(text.size() + text.size() / 32);
  size_t lineStart = 0;
  for (size_t pos = FindBreak(text, 0); pos != std::string_view::npos; pos = FindBreak(text, lineStart)) {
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
  size_t lineStart = 0;
  for (size_t pos = FindBreak(bytes, 0); pos != std::string_view::npos; pos = FindBreak(bytes, lineStart)) {
    lines.push_back(bytes.substr(lineStart, pos - lineStart));
    lineStart = pos + BreakLength(bytes, pos);
  }
  lines.push_back(bytes.substr(lineStart));
  return lines;
}

TDocumentText DecodeDocument(std::string bytes) {
  const TLineBreak lineBreak = DetectLineBreak(bytes);
  if (HasOnlyLineBreak(bytes, lineBreak))
    return {std::move(bytes), lineBreak};
  return {Rebreak(bytes, lineBreak), lineBreak};
}
