// The search engine's matching rule written out as plainly as it can be said, for tests and fuzzing to
// check the engine's fast scan against.
#pragma once

#include "platform/core/AnsiCharTables.h"
#include "platform/core/TextEncoding.h"
#include "platform/core/UnicodeText.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

inline std::vector<std::size_t> PlainOccurrences(std::string_view line, std::string_view pattern,
                                                 bool sensitive, bool whole) {
  const auto& lower = AnsiLowerCaseTable();
  const auto& word = AnsiWordChars();
  const auto byte = [](std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]);
  };
  std::vector<std::size_t> offsets;
  std::size_t at = 0;
  while (!pattern.empty() && at + pattern.size() <= line.size()) {
    bool equal = true;
    for (std::size_t index = 0; index < pattern.size() && equal; ++index)
      equal = sensitive ? line[at + index] == pattern[index]
                        : lower[byte(line, at + index)] == lower[byte(pattern, index)];
    const std::size_t end = at + pattern.size();
    if (equal && whole)
      equal = (at == 0 || !word[byte(line, at - 1)]) && (end == line.size() || !word[byte(line, end)]);
    if (equal) {
      offsets.push_back(at);
      at = end;
    } else {
      ++at;
    }
  }
  return offsets;
}

// The same rule over UTF-8 text, a character at a time: each character (or stray byte) of the line is a place
// where an occurrence may start, the pattern's characters compared one by one, equal or, with case ignored,
// equal once folded; the whole-word test looks at the characters before and after.
inline std::vector<std::size_t> PlainUtf8Occurrences(std::string_view line, std::string_view pattern,
                                                     bool sensitive, bool whole) {
  const auto characters = [](std::string_view text) {
    std::vector<TUtf8Character> read;
    for (std::size_t pos = 0; pos < text.size(); pos += read.back().Length)
      read.push_back(Utf8CharacterAt(text, pos));
    return read;
  };
  const std::vector<TUtf8Character> text = characters(line);
  const std::vector<TUtf8Character> wanted = characters(pattern);
  const auto fold = [sensitive](char32_t codePoint) {
    return sensitive ? codePoint : SimpleCaseFold(codePoint);
  };
  std::vector<std::size_t> offsets;
  std::size_t offset = 0;
  for (std::size_t at = 0; !wanted.empty() && at + wanted.size() <= text.size();) {
    bool equal = true;
    for (std::size_t index = 0; index < wanted.size() && equal; ++index)
      equal = fold(text[at + index].CodePoint) == fold(wanted[index].CodePoint);
    const std::size_t end = at + wanted.size();
    if (equal && whole)
      equal = (at == 0 || !IsUnicodeWordChar(text[at - 1].CodePoint)) &&
              (end == text.size() || !IsUnicodeWordChar(text[end].CodePoint));
    const std::size_t next = equal ? end : at + 1;
    if (equal)
      offsets.push_back(offset);
    for (; at < next; ++at)
      offset += text[at].Length;
  }
  return offsets;
}

// The occurrences in a text of many lines, as offsets in it: each line searched by itself, a line ending at
// every CR and every LF.
inline std::vector<std::size_t> PlainOccurrencesByLine(std::string_view text, std::string_view pattern,
                                                       bool sensitive, bool whole,
                                                       TTextEncoding encoding = TTextEncoding::Windows1252) {
  const auto occurrences = encoding == TTextEncoding::Windows1252 ? PlainOccurrences : PlainUtf8Occurrences;
  std::vector<std::size_t> offsets;
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    const std::size_t lineEnd = std::min(text.find_first_of("\r\n", lineStart), text.size());
    for (const std::size_t offset :
         occurrences(text.substr(lineStart, lineEnd - lineStart), pattern, sensitive, whole))
      offsets.push_back(lineStart + offset);
    lineStart = lineEnd + 1;
  }
  return offsets;
}

// What a pass of the engine over a text of many lines lists: each occurrence, then on just after it.
template <typename TEngine>
std::vector<std::size_t> FindNextPass(const TEngine& engine, std::string_view text) {
  std::vector<std::size_t> offsets;
  for (std::size_t found = 0; (found = engine.FindNext(text, found)) != std::string_view::npos;
       found += engine.OccurrenceLength(text, found))
    offsets.push_back(found);
  return offsets;
}
