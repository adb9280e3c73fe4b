// The dialect tools' command line, "[--dialect NAME] FILE", and the file's dialect detected as the window
// detects it when no name is given.
#pragma once

#include "highlight/IniDialect.h"
#include "platform/core/UserFolders.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct TDialectArguments {
  std::optional<TIniDialect> Dialect;
  std::string File;
};

// Empty when the command line is not "[--dialect NAME] FILE" with a known NAME.
inline std::optional<TDialectArguments> ParseDialectArguments(int argc, char** argv) {
  TDialectArguments arguments;
  if (argc == 4 && std::string_view(argv[1]) == "--dialect") {
    arguments.Dialect = DialectByName(argv[2]);
    if (!arguments.Dialect)
      return std::nullopt;
    arguments.File = argv[3];
    return arguments;
  }
  if (argc != 2)
    return std::nullopt;
  arguments.File = argv[1];
  return arguments;
}

inline TIniDialect DialectOf(const TDialectArguments& arguments, std::string_view bytes) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(arguments.File, error).lexically_normal();
  const std::string pathBytes = error ? arguments.File : path.string();
  const std::string configHome = UserBaseFolder("XDG_CONFIG_HOME", "/.config");
  return DetectDialect({pathBytes, bytes, configHome, arguments.Dialect});
}

// "ini, systemd, ..." for the usage line.
inline std::string DialectNames() {
  std::string names;
  for (const TDialectRules& rules : AllDialectRules())
    names += (names.empty() ? "" : ", ") + std::string(rules.Name);
  return names;
}
