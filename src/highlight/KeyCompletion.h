// Completing a key's name: where the name being typed lies on its line, and which names to offer there, from
// those the section already uses and those the dialect's format defines. Pure C++.
#pragma once

#include "highlight/IniCheck.h"
#include "highlight/IniDialect.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A key's name on its line, in bytes: [Start, End), End before the blanks that lead to the delimiter or the
// line's end; HasDelimiter when a delimiter follows.
struct TKeyPlace {
  std::size_t Start = 0;
  std::size_t End = 0;
  bool HasDelimiter = false;
  friend bool operator==(const TKeyPlace&, const TKeyPlace&) = default;
};

// The key's name the caret at byte `column` of `line` stands in, or at the start of: after the line's leading
// blanks, before its delimiter, on a line that is not a header or a comment. None elsewhere.
std::optional<TKeyPlace> KeyPlaceAt(const TDialectRules& rules, std::string_view line, std::size_t column);

// The keys the dialect's format defines for section `section`; none for most.
std::span<const std::string_view> SpecifiedKeys(TIniDialect dialect, std::string_view section);

// The names to offer: the keys in use, as SectionKeys orders them, then the specified ones not among them.
std::vector<std::string> OfferedKeys(const TDialectRules& rules, const std::vector<TKeyUse>& used,
                                     std::span<const std::string_view> specified);
