// The editor's plain-text search engine: where a literal text occurs in one line of a document's text, in
// Windows-1252 bytes or in UTF-8, with or without regard to case, optionally as a whole word.
#pragma once

#include "platform/core/TextEncoding.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TSynEditSearch {
public:
  using TByteMap = std::array<unsigned char, 256>;
  using TByteSet = std::bitset<256>;

  // Case folding and word characters of the ANSI code page.
  TSynEditSearch();
  // Other tables, for callers with a code page of their own; both must outlive the engine.
  TSynEditSearch(const TByteMap& lowerCase, const TByteSet& wordChars);

  // How the pattern and the texts searched are read; Windows-1252 (the tables') until set. In UTF-8 case is
  // ignored by Unicode's simple case folding, word characters are Unicode's letters, numbers and the
  // underscore, and an occurrence starts and ends between characters, never inside one.
  void SetEncoding(TTextEncoding encoding);
  // The text searched for, taken literally, in the encoding's bytes. An empty pattern never occurs.
  void SetPattern(std::string_view pattern);
  const std::string& Pattern() const { return FPattern; }
  std::size_t PatternLength() const { return FPattern.size(); }
  // True: bytes must be equal; false: they are compared through the lower-case table, or in UTF-8 the
  // characters through their case folding.
  void SetSensitive(bool sensitive);
  // True: an occurrence must not touch a word character on either side.
  void SetWhole(bool whole) { FWhole = whole; }

  // Every occurrence in `line`, as 0-based byte offsets from first to last. One left-to-right pass: after an
  // occurrence the pass goes on just after it, so occurrences never overlap; a candidate refused by the
  // whole-word test does not hide one that starts inside it. The list stays valid until the next call.
  const std::vector<std::size_t>& FindAll(std::string_view line);

  // The first occurrence at or after `from` in `text`, which may hold many lines broken by CR or LF; npos
  // when there is none. Each line is searched by itself: an occurrence never spans a break, and a break is
  // where a word ends. A pass that starts at a line's start and goes on just after each occurrence lists,
  // line by line, what FindAll lists, without splitting the text into lines.
  std::size_t FindNext(std::string_view text, std::size_t from) const;

  // The first offset at or after `from` where the pattern matches `text`, line breaks and word boundaries
  // disregarded; npos when there is none. Text before a candidate cannot hold an occurrence, which lets a
  // caller pass over long stretches without splitting them into lines.
  std::size_t NextCandidate(std::string_view text, std::size_t from) const;

  // The length in bytes of the occurrence or candidate at `offset` of `text`, as found there. It is the
  // pattern's length but where case is ignored in UTF-8: a character and its folded form may differ in
  // length ("K", the Kelvin sign, is three bytes; "k" one).
  std::size_t OccurrenceLength(std::string_view text, std::size_t offset) const;

private:
  // The byte values that match the pattern's byte at one offset: one, or two where case is ignored.
  struct TForms {
    unsigned char Byte[2] = {};
    int Count = 0;
    void Add(unsigned char byte);
  };

  void Prepare();
  void PrepareUtf8();
  TForms FormsOf(unsigned char folded) const;
  // The length of the match of the pattern at `at`, or 0 where it does not match.
  std::size_t MatchLength(std::string_view text, std::size_t at) const;
  std::size_t FoldedMatchLength(std::string_view text, std::size_t at) const;
  bool IsWholeWordAt(std::string_view text, std::size_t offset, std::size_t length) const;
  bool SpansBreak(std::string_view text, std::size_t offset, std::size_t length) const;
  std::size_t ScanBlocks(std::string_view text, std::size_t from, std::size_t lastStart) const;
  std::size_t NextCandidateAmongOddForms(std::string_view text, std::size_t from) const;

  const TByteMap& FLowerCase;
  const TByteSet& FWordChars;
  bool FUtf8 = false;
  std::string FPattern;
  // The pattern as compared: folded unless the search is case-sensitive.
  std::string FFolded;
  // In UTF-8 with case ignored, the pattern's characters folded; a stray byte stands for itself.
  std::u32string FFoldedCharacters;
  bool FSensitive = false;
  bool FWhole = false;
  // The shortest and the longest text a match may take: the pattern's length, but where case is ignored in
  // UTF-8.
  std::size_t FShortest = 0;
  std::size_t FLongest = 0;
  // The first bytes a match may start with.
  TByteSet FFirstBytes;
  // The scan compares the pattern's first and last bytes at many places at once and checks the rest only
  // where both match. A table that folds more than two bytes together leaves it to the byte-by-byte check.
  TForms FFirstForms;
  TForms FLastForms;
  bool FBlockScan = false;
  // In UTF-8, the forms of a pattern's character whose length differs from the character's own upset the
  // comparison of the first and last bytes; the scan checks every place near the first bytes of such forms.
  TForms FOddLeads;
  // Some byte of the pattern matches a CR or an LF, so a match may run over a line break.
  bool FMatchesBreak = false;
  std::vector<std::size_t> FResults;
};

// The user's text (UTF-8) as the bytes a document in `encoding` holds it in: as it is in UTF-8, in the code
// page's bytes in Windows-1252. None when the code page lacks one of its characters, or it is no well-formed
// UTF-8: then it cannot occur in the document, rather than occurring as the "?" typing would leave.
std::optional<std::string> EncodeSearchText(std::string_view text, TTextEncoding encoding);
