// The search engine's matching rule written out as plainly as it can be said, for tests and fuzzing to
// check the engine's fast scan against.
#pragma once

#include "platform/core/AnsiCharTables.h"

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

// The occurrences in a text of many lines, as offsets in it: each line searched by itself, a line ending at
// every CR and every LF.
inline std::vector<std::size_t> PlainOccurrencesByLine(std::string_view text, std::string_view pattern,
                                                       bool sensitive, bool whole) {
  std::vector<std::size_t> offsets;
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    const std::size_t lineEnd = std::min(text.find_first_of("\r\n", lineStart), text.size());
    for (const std::size_t offset :
         PlainOccurrences(text.substr(lineStart, lineEnd - lineStart), pattern, sensitive, whole))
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
       found += engine.PatternLength())
    offsets.push_back(found);
  return offsets;
}
