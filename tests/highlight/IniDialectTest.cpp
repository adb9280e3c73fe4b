// The dialect table and the detection of a file's dialect from the user's choice, its name and folder, and
// its first section header.
#include "highlight/IniDialect.h"

#include <cctype>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace {

// `Head` stands for the first bytes of the file. `Chosen`, when set, is the user's choice of
// dialect.
struct TDetectCase {
  std::string Name;
  std::string Path;
  std::string Head;
  std::optional<TIniDialect> Chosen;
  TIniDialect Expected;
};

void PrintTo(const TDetectCase& detectCase, std::ostream* out) {
  *out << detectCase.Name;
}

class DialectDetection : public testing::TestWithParam<TDetectCase> {};

TEST_P(DialectDetection, FindsTheDialect) {
  const TDetectCase& detect = GetParam();
  // The config home is fixed at "/home/u/.config", so the cases for git/config, pip/pip.conf and
  // systemd/user.conf under it match as paths inside that folder.
  EXPECT_EQ(DetectDialect({detect.Path, detect.Head, "/home/u/.config", detect.Chosen}), detect.Expected);
}

// The user's choice wins over everything else. Next come the name and folder; the first header
// counts only when the path says nothing, so adduser.conf and game.ini keep their dialect despite
// "[Unit]". Only the first header is read, and "[core]" means git only together with git's own
// keys.
const TDetectCase DetectCases[] = {
    {"ChoiceWinsOverName", "/etc/x.service", "[Unit]\n", TIniDialect::Config, TIniDialect::Config},
    {"ChoiceWinsForUnnamed", "", "", TIniDialect::GitConfig, TIniDialect::GitConfig},
    {"UnitExtension", "/lib/systemd/system/ssh.service", "", std::nullopt, TIniDialect::Systemd},
    {"NetworkExtension", "/etc/systemd/network/10-a.network", "", std::nullopt, TIniDialect::Systemd},
    {"ConfUnderEtcSystemd", "/etc/systemd/journald.conf", "", std::nullopt, TIniDialect::Systemd},
    {"ConfInADropInFolder", "/usr/lib/systemd/system/x.service.d/10-a.conf", "", std::nullopt,
     TIniDialect::Systemd},
    {"DropInFolderAnywhere", "/home/u/units/foo.socket.d/override.conf", "", std::nullopt,
     TIniDialect::Systemd},
    {"UserUnitsFolder", "/home/u/.config/systemd/user.conf", "", std::nullopt, TIniDialect::Systemd},
    {"ConfElsewhereIsConfig", "/etc/adduser.conf", "[Unit]\n", std::nullopt, TIniDialect::Config},
    {"CnfAndCfg", "/etc/mysql/my.cnf", "", std::nullopt, TIniDialect::Config},
    {"DesktopFile", "/usr/share/applications/vim.desktop", "", std::nullopt, TIniDialect::DesktopEntry},
    {"DirectoryFile", "/usr/share/desktop-directories/a.directory", "", std::nullopt,
     TIniDialect::DesktopEntry},
    {"IconTheme", "/usr/share/icons/hicolor/index.theme", "", std::nullopt, TIniDialect::DesktopEntry},
    {"EtcGitconfig", "/etc/gitconfig", "", std::nullopt, TIniDialect::GitConfig},
    {"HomeGitconfig", "/home/u/.gitconfig", "", std::nullopt, TIniDialect::GitConfig},
    {"RepositoryConfig", "/src/p/.git/config", "", std::nullopt, TIniDialect::GitConfig},
    {"GitConfigUnderConfigHome", "/home/u/.config/git/config", "", std::nullopt, TIniDialect::GitConfig},
    {"OtherConfigIsNotGit", "/home/u/.config/foo/config", "", std::nullopt, TIniDialect::Ini},
    {"Gitmodules", "/src/p/.gitmodules", "", std::nullopt, TIniDialect::GitConfig},
    {"SetupCfg", "/src/p/setup.cfg", "", std::nullopt, TIniDialect::PythonConfig},
    {"ToxIniIsPython", "/src/p/tox.ini", "", std::nullopt, TIniDialect::PythonConfig},
    {"PipConfIsPython", "/home/u/.config/pip/pip.conf", "", std::nullopt, TIniDialect::PythonConfig},
    {"Flake8", "/src/p/.flake8", "", std::nullopt, TIniDialect::PythonConfig},
    {"PhpIni", "/etc/php/8.2/cli/php.ini", "", std::nullopt, TIniDialect::PhpIni},
    {"PhpVersionIni", "/opt/php8.ini", "", std::nullopt, TIniDialect::PhpIni},
    {"IniUnderPhpFolder", "/etc/php/8.2/mods-available/opcache.ini", "", std::nullopt, TIniDialect::PhpIni},
    {"IniUnderVersionedPhpFolder", "/etc/php5/conf.d/a.ini", "", std::nullopt, TIniDialect::PhpIni},
    {"PlainIni", "/home/u/game.ini", "[Unit]\n", std::nullopt, TIniDialect::Ini},
    {"UnitHeaderInUnknownName", "/tmp/unit.txt", "# c\n\n[Unit]\nDescription=x\n", std::nullopt,
     TIniDialect::Systemd},
    {"JournalHeader", "/tmp/x", "[Journal]\n", std::nullopt, TIniDialect::Systemd},
    {"DesktopHeader", "/tmp/x", "  [Desktop Entry]\r\nName=x\r\n", std::nullopt, TIniDialect::DesktopEntry},
    {"GitCoreWithGitKeys", "/tmp/x", "[core]\n\trepositoryformatversion = 0\n", std::nullopt,
     TIniDialect::GitConfig},
    {"CoreWithoutGitKeysIsIni", "/tmp/x", "[core]\nspeed=1\n[other]\nbare=1\n", std::nullopt,
     TIniDialect::Ini},
    {"GitSubsectionHeader", "/tmp/x", "[remote \"origin\"]\n", std::nullopt, TIniDialect::GitConfig},
    {"OnlyTheFirstHeaderCounts", "/tmp/x", "[Settings]\n[Unit]\n", std::nullopt, TIniDialect::Ini},
    {"NothingMatchesIsIni", "/tmp/notes.txt", "k=v\n", std::nullopt, TIniDialect::Ini},
    {"Unnamed", "", "[Service]\n", std::nullopt, TIniDialect::Systemd},
};

INSTANTIATE_TEST_SUITE_P(Cases, DialectDetection, testing::ValuesIn(DetectCases),
                         [](const testing::TestParamInfo<TDetectCase>& info) { return info.param.Name; });

// The head is read only up to `kDialectHeadBytes`: a header after that many comment bytes is not
// seen, while one before them is found even though more text follows it.
TEST(DialectDetection, ReadsNoFurtherThanTheFirst64KiB) {
  const std::string comments(kDialectHeadBytes, '#');
  EXPECT_EQ(DetectDialect({"", comments + "\n[Unit]\n", "", std::nullopt}), TIniDialect::Ini);
  EXPECT_EQ(DetectDialect({"", "#\n[Unit]\n" + comments, "", std::nullopt}), TIniDialect::Systemd);
}

// With no config home given, "/git/config" does not count as git's file under the config home, so
// it falls through to INI.
TEST(DialectDetection, GitConfigUnderConfigHomeOnlyWhenItIsKnown) {
  EXPECT_EQ(DetectDialect({"/git/config", "", "", std::nullopt}), TIniDialect::Ini);
}

// Each dialect's `Name` is its `Title` in lower case with the spaces removed, so "Desktop Entry"
// gives "desktopentry". `DialectByName` takes only that form, `DialectRules` returns the table's
// own entry, and a comment added with `CommentPrefix` starts with a character the dialect reads as
// a comment.
TEST(DialectTable, NamesAreTitlesInLowerCaseWithoutSpaces) {
  for (const TDialectRules& rules : AllDialectRules()) {
    std::string name;
    for (const char byte : rules.Title)
      if (byte != ' ')
        name += char(std::tolower(static_cast<unsigned char>(byte)));
    EXPECT_EQ(rules.Name, name);
    EXPECT_EQ(DialectByName(rules.Name), rules.Dialect);
    EXPECT_EQ(&DialectRules(rules.Dialect), &rules);
    EXPECT_FALSE(rules.CommentPrefix.empty());
    EXPECT_NE(rules.CommentStarts.find(rules.CommentPrefix.front()), std::string_view::npos) << rules.Name;
  }
  // A title is not a name: the lookup does not fold case or add spaces.
  EXPECT_EQ(DialectByName("Desktop Entry"), std::nullopt);
}

// The patterns are one space-separated string that starts with "*.ini ". Padding it with a space
// at each end lets each search match whole patterns only, and a second search after the first hit
// checks that the pattern does not appear twice.
TEST(DialectTable, ConfigFilePatternsListEachPatternOnce) {
  const std::string patterns = ConfigFilePatterns();
  EXPECT_EQ(patterns.rfind("*.ini ", 0), 0u);
  for (const std::string pattern : {"*.service", "*.nspawn", "*.desktop", "index.theme", ".gitconfig",
                                    "setup.cfg", ".pypirc", "*.conf", "*.cfg"}) {
    const std::size_t at = (" " + patterns + " ").find(" " + pattern + " ");
    ASSERT_NE(at, std::string::npos) << pattern;
    EXPECT_EQ((" " + patterns + " ").find(" " + pattern + " ", at + 1), std::string::npos) << pattern;
  }
}

} // namespace
