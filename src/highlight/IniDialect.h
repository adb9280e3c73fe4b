// The dialects of the key=value configuration format and the one table of rules each is read by: colouring,
// the structure check, the outline, folding, comment toggling and completion all take a dialect's rules from
// here, so that they never disagree. Pure C++; detection is given the file's name, the start of its bytes and
// the folders it depends on, and reads no environment and no file itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class TIniDialect : std::uint8_t { Ini, Systemd, DesktopEntry, GitConfig, PythonConfig, PhpIni, Config };

inline constexpr std::size_t kDialectCount = 7;

// How a line may carry its value on to the next one.
enum class TContinuation : std::uint8_t {
  None,
  // A line ending in an odd run of '\' goes on in the next line (systemd; git also inside quotes).
  Backslash,
  // A line indented further than the key's own line goes on with the key's value (Python's configparser).
  Indent
};

// Which bytes a key's name may hold.
enum class TKeyChars : std::uint8_t {
  // Anything up to the delimiter.
  Any,
  // A-Z a-z 0-9 and '-', then an optional "[locale]" (desktop entries).
  LettersDigitsDash,
  // A letter, then letters, digits and '-' (git).
  LetterThenLettersDigitsDash
};

struct TDialectRules {
  TIniDialect Dialect;
  // As the status bar and the View > Dialect menu show it.
  std::string_view Title;
  // As the tools' --dialect option and the settings file spell it: the title in lower case without spaces.
  std::string_view Name;
  // The characters that make a whole line a comment when they open it, after leading blanks.
  std::string_view CommentStarts;
  // A comment character outside quotes also ends a key's or a header's line (git).
  bool CommentsEndLines;
  // What toggling a comment puts before a line.
  std::string_view CommentPrefix;
  // The characters that end a key's name; the first one on the line counts.
  std::string_view Delimiters;
  // What a completion may offer between a key and its value.
  std::string_view DelimiterToInsert;
  TKeyChars KeyChars;
  // "Name[de]": a locale in brackets after the key's name (desktop entries).
  bool LocaleSuffix;
  // [section "subsection"] and [section.subsection] (git).
  bool Subsections;
  // A name alone on its line is a key whose value is true (git).
  bool BareKeys;
  TContinuation Continuation;
  // A key given twice in one section adds to a list instead of being a mistake.
  bool KeysRepeat;
  // A section given twice goes on with the first instead of being a mistake.
  bool SectionsRepeat;
  // A section that may be given more than once even where others may not (configparser's defaults); empty
  // for none.
  std::string_view RepeatableSection;
  // Keys may come before the first section.
  bool KeysBeforeSections;
  // A line that is neither a header, a key nor a comment is a mistake.
  bool OtherLinesAreProblems;
  // Leading blanks before a header, key or comment are a mistake (desktop entries).
  bool LeadingBlanksAreProblems;
  // Names compare with ASCII letters folded to one case.
  bool FoldSectionCase;
  bool FoldKeyCase;
  // The file name patterns a file dialog lists for the dialect, space separated.
  std::string_view FilePatterns;
};

const TDialectRules& DialectRules(TIniDialect dialect);
// Every dialect's rules, in the order of the enumeration (and of the menu).
const std::array<TDialectRules, kDialectCount>& AllDialectRules();
// The dialect whose Name is `name`, as the tools and the settings file spell it.
std::optional<TIniDialect> DialectByName(std::string_view name);

// The file name patterns of every dialect, each once, space separated: a file dialog's "Configuration
// files".
std::string ConfigFilePatterns();

// Detection reads at most this many bytes of a file.
inline constexpr std::size_t kDialectHeadBytes = 64 * 1024;

struct TDialectClues {
  // The file's path as bytes, absolute where it is known; empty for an unnamed document.
  std::string_view Path;
  // The start of the file's bytes; only the first kDialectHeadBytes are read.
  std::string_view Head;
  // The user's configuration folder ($XDG_CONFIG_HOME, or ~/.config where that is unset), for git's own
  // config file there; empty when unknown.
  std::string_view ConfigHome;
  // The dialect the user chose for this file, which wins over everything else.
  std::optional<TIniDialect> Chosen;
};

// The user's choice; then the file's name and folder; then its first section header; then INI.
TIniDialect DetectDialect(const TDialectClues& clues);
