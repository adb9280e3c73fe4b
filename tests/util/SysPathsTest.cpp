// The program key named after the executable, and the document path built from the command line.
#include "util/SysPaths.h"

#include <gtest/gtest.h>

namespace {

TEST(AppRegistryKey, NamesTheProgramKeyAfterTheExecutable) {
  // The key is the fixed maker prefix followed by the executable's base name, with a trailing .exe
  // removed in either case; other dots stay, dots in folder names play no part, and both slash
  // kinds as well as a "C:" drive prefix are cut off.
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/tools/Korvex", "Software\\Maltrice\\Korvex"},
      {"/opt/tools/my.ini.editor.exe", "Software\\Maltrice\\my.ini.editor"},
      {"/opt/v1.2/korvex", "Software\\Maltrice\\korvex"},
      {"C:\\Tools\\KorVex.EXE", "Software\\Maltrice\\KorVex"},
      {"C:korvex.exe", "Software\\Maltrice\\korvex"},
      {"Korvex", "Software\\Maltrice\\Korvex"},
  };
  for (const auto& [path, key] : cases)
    EXPECT_EQ(AppRegistryKey(path), key) << path;
  // With no argument, the running test program's own name is used.
  EXPECT_EQ(AppRegistryKey(), "Software\\Maltrice\\base_tests");
}

// The arguments are joined with single spaces, a relative result is resolved against currentDir,
// "." and ".." are removed, ".." at the root stays at the root, and no arguments or one empty
// argument give an empty path.
TEST(CommandLinePath, JoinsArgumentsIntoOneFullPath) {
  struct TCase {
    std::vector<std::string> arguments;
    const char* currentDir;
    const char* path;
  };
  const TCase cases[] = {
      {{}, "/work", ""},
      {{""}, "/work", ""},
      {{"My", "Files/a.ini"}, "/home/user", "/home/user/My Files/a.ini"},
      {{"My Files/a.ini"}, "/home/user", "/home/user/My Files/a.ini"},
      {{"a.ini"}, "/work", "/work/a.ini"},
      {{"a.ini", "b.ini"}, "/work", "/work/a.ini b.ini"},
      {{"../conf/./a.ini"}, "/work/sub", "/work/conf/a.ini"},
      {{"sub/.."}, "/work", "/work"},
      {{".."}, "/", "/"},
      {{"/etc/x.ini"}, "/work", "/etc/x.ini"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(CommandLinePath(c.arguments, c.currentDir), c.path) << c.path;
}

} // namespace
