// The mistakes that break a configuration file: lines that are neither sections, keys, comments nor blank,
// keys outside any section, and sections and keys given twice. Pure C++; lines are read through a callback so
// that the same check serves a whole file in memory and an editor's lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class TIniLineKind : std::uint8_t {
  Blank,
  Comment,
  Section,
  UnclosedSection,
  Key,
  UnnamedKey,
  NotKeyValue
};

// What one line is, read after its leading spaces and tabs. Name is the section's or key's name without its
// surrounding spaces and tabs, a view into the line; it is empty for the other kinds.
struct TIniLine {
  TIniLineKind Kind = TIniLineKind::Blank;
  std::string_view Name;
};

TIniLine ClassifyIniLine(std::string_view line);

// Names compare with ASCII letters folded to one case and every other byte exact.
bool SameIniName(std::string_view left, std::string_view right);

enum class TIniProblemKind : std::uint8_t {
  UnclosedSection,
  UnnamedKey,
  NotKeyValue,
  KeyOutsideSection,
  DuplicateSection,
  DuplicateKey
};

// Lines are 0-based. FirstLine is the first occurrence of a duplicated name and SectionLine the first header
// of the section a duplicate key belongs to; both are meaningful only for the duplicate kinds.
struct TIniProblem {
  std::size_t Line = 0;
  TIniProblemKind Kind = TIniProblemKind::NotKeyValue;
  std::size_t FirstLine = 0;
  std::size_t SectionLine = 0;
  friend bool operator==(const TIniProblem&, const TIniProblem&) = default;
};

// A section header line with what lies under it, up to the next header: its key lines and the problems
// of those lines and of the header itself. Lines are 0-based.
struct TIniSection {
  std::size_t Line = 0;
  std::size_t Keys = 0;
  std::size_t Problems = 0;
  friend bool operator==(const TIniSection&, const TIniSection&) = default;
};

// The problems of a document whose lines may change. Each line is classified once and kept as eight bytes;
// the problems are worked out again from those records after a change of them, which reads no line text
// except to confirm that two names with the same hash are really the same. An edit that leaves every record
// as it was (a value, a comment or a name's case changed) changes no problem: the messages, which read the
// names from the lines, follow it all the same.
// That pass can be made in pieces (UpdateProblems), so that a window stays responsive over millions of
// lines; lines not classified yet are classified as the pass reaches them, so a fresh document costs nothing
// until then.
class TIniCheck {
public:
  // Gives line `index`'s bytes without its break; the view need only last until the next call.
  using TLineSource = std::function<std::string_view(std::size_t index)>;

  explicit TIniCheck(TLineSource lineSource);
  ~TIniCheck();

  // Takes `lineCount` new lines, to be classified by the next pass.
  void Reset(std::size_t lineCount);
  // Lines [first, first + removed) were replaced by `added` lines, which the source now gives from `first`.
  void ReplaceLines(std::size_t first, std::size_t removed, std::size_t added);

  std::size_t LineCount() const { return FLines.size(); }
  // Brings the problems up to date, however long that takes. At most one per line, in line order.
  const std::vector<TIniProblem>& Problems();
  // Goes on with the pass over at most about `lines` more lines; true once the problems are up to date.
  bool UpdateProblems(std::size_t lines);
  bool ProblemsCurrent() const { return !FProblemsStale; }
  // What the last complete pass found, its lines moved along with the lines inserted and removed since.
  const std::vector<TIniProblem>& LastProblems() const { return FProblems; }
  // The section headers in line order, from the same pass.
  const std::vector<TIniSection>& LastSections() const { return FSections; }
  // The text shown for a problem of the document as it stands.
  std::string Message(const TIniProblem& problem) const;
  // The name of the section or key on `line`, as written there; empty for other lines.
  std::string NameOf(std::size_t line) const;

private:
  // A line's kind in the low bits and the hash of its folded name in the rest.
  using TLineRecord = std::uint64_t;
  class TFirstSeenTable;
  struct TPass;

  static TLineRecord Record(std::string_view line);
  static TIniLineKind KindOf(TLineRecord record);
  static std::uint64_t NameHashOf(TLineRecord record);
  bool SameName(std::size_t line, std::size_t otherLine) const;
  void CheckLine(TPass& pass, std::size_t index);
  void MoveLastResults(std::size_t first, std::size_t removed, std::size_t added);

  TLineSource FLineSource;
  std::vector<TLineRecord> FLines;
  std::vector<TIniProblem> FProblems;
  std::vector<TIniSection> FSections;
  bool FProblemsStale = false;
  std::unique_ptr<TFirstSeenTable> FFirstSeen;
  // The pass under way, dropped when a record changes under it.
  std::unique_ptr<TPass> FPass;
};

// "LINE: MESSAGE" for each problem of a whole document, LINE 1-based, the document split into lines as the
// editor splits it.
std::vector<std::string> ListIniProblems(std::string_view documentBytes);
