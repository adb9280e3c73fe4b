// The programs that read a format's files for real, run on a private copy of the text to find out whether
// they would take it, and the reading of what each prints into messages on the text's lines.
#pragma once

#include "highlight/IniDialect.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <string_view>
#include <vector>

// A message of a checker about the text it was given.
struct TToolMessage {
  // The 0-based line it concerns; the first line where it names none.
  std::size_t Line;
  // The checker's own words, after its name: "desktop-file-validate: required key ...".
  QString Text;

  bool operator==(const TToolMessage&) const = default;
};

struct TFormatTool;

// Reads a checker's output (its standard output and error, one after the other) about `text`, which it was
// given as the file `filePath`.
using TToolReader = std::vector<TToolMessage> (*)(const TFormatTool& tool, std::string_view output,
                                                  std::string_view text, std::string_view filePath);

struct TFormatTool {
  // As its messages and the panel's notes name it.
  const char* Name;
  // Looked up on PATH unless it is a path.
  const char* Program;
  // The arguments before the copy's path, and those after it.
  QStringList ArgumentsBefore;
  QStringList ArgumentsAfter;
  // The copy's name when the document has none, or one the checker would not take for its kind.
  const char* DefaultFileName;
  // The file names the checker reads as the format (a suffix each, with its dot); empty for any.
  QStringList NameSuffixes;
  TToolReader Read;
};

// The checkers of this machine's formats.
const TFormatTool& SystemdVerifyTool();
const TFormatTool& DesktopFileValidateTool();
const TFormatTool& GitConfigTool();
const TFormatTool& PythonConfigTool();

// The checker of `dialect`'s files; none where the machine has no reader of the format.
const TFormatTool* FormatToolFor(TIniDialect dialect);

// "FILE:LINE: message" about the copy, and "NAME: message" about the file as a whole (systemd-analyze).
std::vector<TToolMessage> ReadFileLineOutput(const TFormatTool& tool, std::string_view output,
                                             std::string_view text, std::string_view filePath);
// "FILE: error: message" naming the group, key or line it concerns (desktop-file-validate); hints are left
// out.
std::vector<TToolMessage> ReadDesktopOutput(const TFormatTool& tool, std::string_view output,
                                            std::string_view text, std::string_view filePath);
// "fatal: bad config line N in file FILE" (git).
std::vector<TToolMessage> ReadGitOutput(const TFormatTool& tool, std::string_view output,
                                        std::string_view text, std::string_view filePath);
// "LINE: message", one a line (the configparser script's own output).
std::vector<TToolMessage> ReadLineNumberOutput(const TFormatTool& tool, std::string_view output,
                                               std::string_view text, std::string_view filePath);
