// Switching lines off and on by their dialect's comment: the edits that comment or uncomment a run of
// lines, worked out from the lines' text alone, and where a place in those lines is after them. Pure C++.
#pragma once

#include "highlight/IniDialect.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

// Bytes [Column, Column + Removed) of line Line give way to Inserted.
struct TLineEdit {
  std::size_t Line;
  std::size_t Column;
  std::size_t Removed;
  std::string_view Inserted;

  friend bool operator==(const TLineEdit&, const TLineEdit&) = default;
};

// The edits that toggle the comments of `lines` (each without its break), numbered from 0, in line order.
// When every line that is not blank is a comment of the dialect, each loses its comment character, and the
// blank after it where the rest reads as a key's line or a section header; otherwise each line that is not
// blank gets the dialect's comment prefix before its first character that is not blank. Blank lines are left
// alone.
std::vector<TLineEdit> ToggleCommentEdits(const TDialectRules& rules,
                                          std::span<const std::string_view> lines);

// The column that byte `column` of line `line` moves to once `edits` are made: it stays on the same text,
// and a place inside removed bytes goes to where they were.
std::size_t ColumnAfterEdits(std::span<const TLineEdit> edits, std::size_t line, std::size_t column);
