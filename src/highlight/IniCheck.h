// The mistakes that break a configuration file: lines that are neither sections, keys, comments nor blank,
// keys outside any section, and sections and keys given twice, each as the file's dialect defines them. Pure
// C++; lines are read through a callback so that the same check serves a whole file in memory and an editor's
// lines.
#pragma once

#include "highlight/IniDialect.h"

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
  NotKeyValue,
  // A key whose name holds characters the dialect does not allow in one.
  BadKeyName,
  // A header the dialect cannot read as a section.
  BadSectionName
};

// What one line is, read after its leading spaces and tabs. Name is the section's or key's name without its
// surrounding spaces and tabs, a view into the line; it is empty for the other kinds.
struct TIniLine {
  TIniLineKind Kind = TIniLineKind::Blank;
  std::string_view Name;
};

// The INI dialect's reading, which every other dialect's leaves as it is.
TIniLine ClassifyIniLine(std::string_view line);

// Where a line that may go on in the next one ends its value.
enum class TValueEnd : std::uint8_t {
  Done,
  // With a '\' before the break: the next line goes on with the value.
  GoesOn,
  // The same inside quotes, which the next line starts in (git).
  GoesOnInQuotes,
  // A mistake in the value: an open quote at the line's end or an unknown escape (git).
  Broken
};

// Whether a line ends in an odd run of '\\', which carries its value on to the next line.
bool EndsInEscape(std::string_view line);

// Leading blanks, Python's indentation, counted up to this many.
inline constexpr std::uint16_t kMaxIndent = 4095;

// What a line of any dialect is, read on its own. How the lines before it change that (a line that goes on
// with a value, a comment inside one) is TLineChain's business, so that an edited line is the only one read
// again.
struct TLineFacts {
  TIniLineKind Kind = TIniLineKind::Blank;
  // The line starts with a space or tab.
  bool LeadingBlanks = false;
  // The line, trailing blanks aside, ends with ']' (a systemd header whose parts are joined ends so).
  bool EndsInBracket = false;
  // Read as a line of its own, the line goes on in the next.
  TValueEnd End = TValueEnd::Done;
  // Read as a line going on with a value (git): from outside quotes, and from inside them.
  TValueEnd InValue = TValueEnd::Done;
  TValueEnd InQuotes = TValueEnd::Done;
  // The leading blanks' count, at most kMaxIndent.
  std::uint16_t Indent = 0;
  friend bool operator==(const TLineFacts&, const TLineFacts&) = default;
};

struct TDialectLine {
  TLineFacts Facts;
  // The section's or key's name as the dialect reads it (a desktop key with its locale), a view into the
  // line; empty for the other kinds.
  std::string_view Name;
};

TDialectLine ClassifyDialectLine(const TDialectRules& rules, std::string_view line);

// Reads a dialect's lines in order and says what each is in its place: a line of its own, a piece of the
// value of a line before it, or a line that changes nothing (a comment, a blank line). The check's pass and
// the scanner both read lines through it, so that they agree on which lines go on with a value.
class TLineChain {
public:
  enum class TRole : std::uint8_t { Own, Piece, Skipped };
  struct TStep {
    TRole Role = TRole::Own;
    // A piece whose value the dialect's reader rejects.
    bool Broken = false;
    // The line ends its value: no more pieces follow.
    bool Ends = true;
  };

  // `inSection`: the chain starts inside a section, as a scan that starts from a line in the middle of the
  // file does.
  explicit TLineChain(const TDialectRules& rules, bool inSection = false)
      : FRules(&rules), FInSection(inSection) {}
  TStep Next(const TLineFacts& facts);
  // A value goes on into the next line, and does so inside quotes.
  bool InValue() const { return FValue != TValueEnd::Done; }
  bool InQuotes() const { return FValue == TValueEnd::GoesOnInQuotes; }

private:
  const TDialectRules* FRules;
  // For backslash dialects: how the last line left its value.
  TValueEnd FValue = TValueEnd::Done;
  // For indented dialects: configparser's section, option and indentation level.
  bool FInSection = false;
  bool FInOption = false;
  std::uint16_t FIndentLevel = 0;
};

// Names compare with ASCII letters folded to one case and every other byte exact.
bool SameIniName(std::string_view left, std::string_view right);

enum class TIniProblemKind : std::uint8_t {
  UnclosedSection,
  UnnamedKey,
  NotKeyValue,
  KeyOutsideSection,
  DuplicateSection,
  DuplicateKey,
  BadKeyName,
  BadSectionName,
  // A line that starts with blanks where the dialect allows none.
  LeadingBlanks
};

// Lines are 0-based. FirstLine is the first occurrence of a duplicated name and SectionLine the first header
// of the section a duplicate or misnamed key belongs to; both are meaningful only for those kinds.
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

  explicit TIniCheck(TLineSource lineSource, TIniDialect dialect = TIniDialect::Ini);
  ~TIniCheck();

  TIniDialect Dialect() const { return FRules->Dialect; }
  // Reads every line again by `dialect`'s rules, at the next pass.
  void SetDialect(TIniDialect dialect);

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
  // A line's kind and facts in the low bits and the hash of its folded name in the rest.
  using TLineRecord = std::uint64_t;
  class TFirstSeenTable;
  struct TPass;

  TLineRecord Record(std::string_view line) const;
  static TIniLineKind KindOf(TLineRecord record);
  static TLineFacts FactsOf(TLineRecord record);
  static std::uint64_t NameHashOf(TLineRecord record);
  std::string_view NameIn(std::string_view line) const;
  bool SameName(std::size_t line, std::size_t otherLine, bool foldCase) const;
  TLineRecord RecordAt(std::size_t index);
  void CheckLine(TPass& pass, std::size_t index);
  void CheckDialectLine(TPass& pass, std::size_t index);
  // Checks a line of its own, `facts` as its pieces joined give them, its problems reported on `reportLine`.
  void CheckOwnLine(TPass& pass, std::size_t line, std::size_t reportLine, const TLineFacts& facts);
  void MoveLastResults(std::size_t first, std::size_t removed, std::size_t added);

  TLineSource FLineSource;
  const TDialectRules* FRules;
  std::vector<TLineRecord> FLines;
  std::vector<TIniProblem> FProblems;
  std::vector<TIniSection> FSections;
  bool FProblemsStale = false;
  std::unique_ptr<TFirstSeenTable> FFirstSeen;
  // The pass under way, dropped when a record changes under it.
  std::unique_ptr<TPass> FPass;
};

// "LINE: MESSAGE" for each problem of a whole document read in `dialect`, LINE 1-based, the document split
// into lines as the editor splits it.
std::vector<std::string> ListIniProblems(std::string_view documentBytes,
                                         TIniDialect dialect = TIniDialect::Ini);
