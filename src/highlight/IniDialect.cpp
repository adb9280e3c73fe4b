// The dialects' rules, written from each format's public description, and the detection of a file's dialect.
#include "highlight/IniDialect.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// Each unit extension as a "*.EXT" pattern separated by single spaces. HasUnitExtension rebuilds
// "*" plus a name's extension and looks it up whole, so every entry must keep that form; the same
// string is systemd's file patterns.
constexpr std::string_view kUnitPatterns =
    "*.service *.socket *.device *.mount *.automount *.swap *.target *.path "
    "*.timer *.slice *.scope *.network *.netdev *.link *.nspawn";
// Whole base names, compared in full by IsOneOf. DialectFromPath tests them before the ".ini"
// rule, so "tox.ini" or "mypy.ini" reads as Python config rather than INI.
constexpr std::string_view kPythonNames =
    "setup.cfg tox.ini pytest.ini mypy.ini .flake8 .coveragerc .pylintrc .isort.cfg pip.conf .pypirc";

// clang-format off
constexpr std::array<TDialectRules, kDialectCount> kRules = {{
    // Dialect, Title, Name, CommentStarts, CommentsEndLines, CommentPrefix, Delimiters, DelimiterToInsert,
    // KeyChars, LocaleSuffix, Subsections, BareKeys, Continuation, KeysRepeat, SectionsRepeat,
    // RepeatableSection, KeysBeforeSections, OtherLinesAreProblems, LeadingBlanksAreProblems,
    // FoldSectionCase, FoldKeyCase, FilePatterns
    {TIniDialect::Ini, "INI", "ini", ";#", false, ";", "=", "=",
     TKeyChars::Any, false, false, false, TContinuation::None, false, false,
     "", false, true, false,
     true, true, "*.ini"},
    {TIniDialect::Systemd, "systemd", "systemd", "#;", false, "#", "=", "=",
     TKeyChars::Any, false, false, false, TContinuation::Backslash, true, true,
     "", false, true, false,
     false, false, kUnitPatterns},
    {TIniDialect::DesktopEntry, "Desktop Entry", "desktopentry", "#", false, "#", "=", "=",
     TKeyChars::LettersDigitsDash, true, false, false, TContinuation::None, false, false,
     "", false, true, true,
     false, false, "*.desktop *.directory index.theme"},
    {TIniDialect::GitConfig, "Git config", "gitconfig", "#;", true, "#", "=", " = ",
     TKeyChars::LetterThenLettersDigitsDash, false, true, true, TContinuation::Backslash, true, true,
     "", true, true, false,
     true, true, ".gitconfig gitconfig .gitmodules config"},
    {TIniDialect::PythonConfig, "Python config", "pythonconfig", "#;", false, "#", "=:", " = ",
     TKeyChars::Any, false, false, false, TContinuation::Indent, false, false,
     "DEFAULT", false, true, false,
     false, true, kPythonNames},
    {TIniDialect::PhpIni, "PHP ini", "phpini", ";", false, ";", "=", " = ",
     TKeyChars::Any, false, false, false, TContinuation::None, true, true,
     "", true, true, false,
     false, false, "php.ini php*.ini"},
    {TIniDialect::Config, "Config", "config", "#;", false, "#", "=", " = ",
     TKeyChars::Any, false, false, false, TContinuation::None, true, true,
     "", true, false, false,
     false, false, "*.conf *.cnf *.cfg"},
}};
// clang-format on

constexpr bool RulesInEnumerationOrder() {
  // DialectRules indexes kRules by the enumerator's value, so entry i must hold dialect i; the
  // static_assert below stops the build when an entry is moved.
  for (std::size_t index = 0; index < kRules.size(); ++index)
    if (std::size_t(kRules[index].Dialect) != index)
      return false;
  return true;
}
static_assert(RulesInEnumerationOrder());

// The size test comes first because `text.size() - end.size()` would wrap around for a shorter
// text.
bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// substr clamps its count, so a text shorter than `start` just compares unequal.
bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// The text after the last '/', or the whole path when there is none; a path ending in '/' gives an
// empty name, which DialectFromPath rejects.
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The folder part of `path`, without its last slash; empty for a bare name.
std::string_view FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// Matches whole words only: "tox" is not found in "tox.ini pytest.ini". An empty word matches
// nothing unless the list holds two spaces in a row.
bool IsOneOf(std::string_view word, std::string_view spaceSeparated) {
  while (!spaceSeparated.empty()) {
    const std::size_t space = spaceSeparated.find(' ');
    if (spaceSeparated.substr(0, space) == word)
      return true;
    if (space == std::string_view::npos)
      break;
    spaceSeparated.remove_prefix(space + 1);
  }
  return false;
}

// "*.service" and its kind for a unit's extension: the unit patterns are all "*.EXT".
bool HasUnitExtension(std::string_view name) {
  // A dot at index 0 (a hidden name such as ".service") has no stem and is not a unit. For
  // "foo.service", dot is 3 and "*.service" is looked up.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0)
    return false;
  return IsOneOf(std::string("*") + std::string(name.substr(dot)), kUnitPatterns);
}

// A folder of the path is named "php", or "php" and a version ("php5", "php8.2").
bool UnderPhpFolder(std::string_view path) {
  // Walks the folders from the left. "php5" passes because byte 3 is a digit, while "phpmyadmin"
  // fails on 'm'. The empty first folder of an absolute path matches neither test.
  std::string_view folders = FolderOf(path);
  while (!folders.empty()) {
    const std::size_t slash = folders.find('/');
    const std::string_view folder = folders.substr(0, slash);
    if (folder == "php" ||
        (StartsWith(folder, "php") && folder.size() > 3 && folder[3] >= '0' && folder[3] <= '9'))
      return true;
    if (slash == std::string_view::npos)
      break;
    folders.remove_prefix(slash + 1);
  }
  return false;
}

// The roots end in '/', so "/etc/systemdx/a.conf" is not taken for a systemd path.
bool UnderSystemdFolder(std::string_view path, std::string_view configHome) {
  for (const std::string_view root :
       {"/etc/systemd/", "/usr/lib/systemd/", "/lib/systemd/", "/run/systemd/", "/usr/local/lib/systemd/"})
    if (StartsWith(path, root))
      return true;
  if (!configHome.empty() && StartsWith(path, std::string(configHome) + "/systemd/"))
    return true;
  // A unit's drop-in folder, wherever it is: "foo.service.d/override.conf".
  const std::string_view folder = BaseName(FolderOf(path));
  // For "foo.service.d", removing ".d" leaves "foo.service", whose ".service" is a unit extension.
  return EndsWith(folder, ".d") && HasUnitExtension(folder.substr(0, folder.size() - 2));
}

// The order of the tests decides ties. Python names come before ".ini", PHP before plain INI, and
// ".conf" under systemd before generic ".conf". So "/etc/systemd/journald.conf" gives Systemd,
// while "/etc/foo.conf" gives Config.
std::optional<TIniDialect> DialectFromPath(std::string_view path, std::string_view configHome) {
  const std::string_view name = BaseName(path);
  if (name.empty())
    return std::nullopt;
  if (IsOneOf(name, kPythonNames))
    return TIniDialect::PythonConfig;
  const bool ini = EndsWith(name, ".ini");
  // Any ".ini" name starting with "php", such as "php-fpm.ini", or any ".ini" under a php folder
  // is read as PHP ini.
  if (ini && (name == "php.ini" || StartsWith(name, "php") || UnderPhpFolder(path)))
    return TIniDialect::PhpIni;
  if (ini)
    return TIniDialect::Ini;
  if (HasUnitExtension(name))
    return TIniDialect::Systemd;
  if (EndsWith(name, ".desktop") || EndsWith(name, ".directory") || name == "index.theme")
    return TIniDialect::DesktopEntry;
  const std::string_view folder = FolderOf(path);
  // A bare "config" counts as git only inside a ".git" folder or in configHome's "git" folder.
  if (name == ".gitconfig" || name == "gitconfig" || name == ".gitmodules" ||
      (name == "config" &&
       (BaseName(folder) == ".git" || (!configHome.empty() && folder == std::string(configHome) + "/git"))))
    return TIniDialect::GitConfig;
  if (EndsWith(name, ".conf") && UnderSystemdFolder(path, configHome))
    return TIniDialect::Systemd;
  if (EndsWith(name, ".conf") || EndsWith(name, ".cnf") || EndsWith(name, ".cfg"))
    return TIniDialect::Config;
  return std::nullopt;
}

// The first header of systemd's unit, network and daemon configuration files.
constexpr std::string_view kSystemdSections =
    "Unit Service Install Socket Timer Journal Mount Automount Swap Path Slice Scope Match Network Link "
    "NetDev "
    "Login Manager Resolve Coredump Sleep OOM Home Pstore Upload Remote Exec Files";
// Keys that only git's [core] section holds.
constexpr std::string_view kGitCoreKeys =
    "repositoryformatversion filemode bare logallrefupdates ignorecase precomposeunicode autocrlf editor "
    "excludesfile pager whitespace symlinks worktree hookspath sshcommand";

// '\r' is trimmed as well, so CRLF lines lose their carriage return.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// The lines of `head` after leading blanks, comments and blank lines left out; the last line may be cut.
template <typename TVisit> void ForEachContentLine(std::string_view head, TVisit visit) {
  while (!head.empty()) {
    // Splitting at either '\r' or '\n' leaves an empty piece inside "\r\n"; that piece is skipped
    // as blank. The walk stops as soon as `visit` returns false.
    const std::size_t end = head.find_first_of("\r\n");
    const std::string_view line = TrimBlanks(head.substr(0, end));
    if (!line.empty() && line.front() != '#' && line.front() != ';' && !visit(line))
      return;
    if (end == std::string_view::npos)
      return;
    head.remove_prefix(end + 1);
  }
}

// Only the first section header decides. A known name sets `found` and stops the scan, and an
// unknown name also stops it with nothing found. A lone "[core]" keeps the scan going through its
// keys until a git-only key or the next header. Key lines before any header are skipped.
std::optional<TIniDialect> DialectFromHeaders(std::string_view head) {
  head = head.substr(0, kDialectHeadBytes);
  std::optional<TIniDialect> found;
  bool inCore = false;
  ForEachContentLine(head, [&](std::string_view line) {
    if (line.front() == '[') {
      if (inCore)
        return false;
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos)
        return false;
      // `line.front()` is '[', so `close` is at least 1. For "[Unit]", close is 5 and the name is
      // "Unit".
      const std::string_view name = line.substr(1, close - 1);
      if (IsOneOf(name, kSystemdSections))
        found = TIniDialect::Systemd;
      else if (name == "Desktop Entry")
        found = TIniDialect::DesktopEntry;
      else if (const std::size_t quote = name.find(" \"");
               quote != std::string_view::npos && name.back() == '"')
        found = TIniDialect::GitConfig;
      inCore = !found && name == "core";
      return inCore;
    }
    if (inCore) {
      // The key is whatever comes before '=' (or the whole line for a bare key), trimmed and with
      // ASCII letters lowered, so "fileMode" matches "filemode".
      std::string key(TrimBlanks(line.substr(0, line.find('='))));
      std::transform(key.begin(), key.end(), key.begin(),
                     [](char byte) { return byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : byte; });
      if (IsOneOf(key, kGitCoreKeys)) {
        found = TIniDialect::GitConfig;
        return false;
      }
    }
    return true;
  });
  return found;
}

} // namespace

// `dialect` must be one of the enumerators; the static_assert ties each one to its entry.
const TDialectRules& DialectRules(TIniDialect dialect) {
  return kRules[std::size_t(dialect)];
}

const std::array<TDialectRules, kDialectCount>& AllDialectRules() {
  return kRules;
}

// Compares with the short Name field, exactly and case-sensitively ("gitconfig", not "Git
// config").
std::optional<TIniDialect> DialectByName(std::string_view name) {
  for (const TDialectRules& rules : kRules)
    if (rules.Name == name)
      return rules.Dialect;
  return std::nullopt;
}

// The result is every dialect's patterns in rule order, each kept at its first appearance, joined
// by single spaces. A list without a further space is consumed whole through the npos branch.
std::string ConfigFilePatterns() {
  std::vector<std::string_view> patterns;
  for (const TDialectRules& rules : kRules) {
    std::string_view list = rules.FilePatterns;
    while (!list.empty()) {
      const std::size_t space = list.find(' ');
      const std::string_view pattern = list.substr(0, space);
      if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
        patterns.push_back(pattern);
      list.remove_prefix(space == std::string_view::npos ? list.size() : space + 1);
    }
  }
  std::string joined;
  for (const std::string_view pattern : patterns)
    joined += (joined.empty() ? "" : " ") + std::string(pattern);
  return joined;
}

// Tried in order: an explicit choice, then the path, then the file's first headers, falling back
// to INI when none of them decides.
TIniDialect DetectDialect(const TDialectClues& clues) {
  if (clues.Chosen)
    return *clues.Chosen;
  if (const std::optional<TIniDialect> byPath = DialectFromPath(clues.Path, clues.ConfigHome))
    return *byPath;
  return DialectFromHeaders(clues.Head).value_or(TIniDialect::Ini);
}
