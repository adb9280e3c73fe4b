// Each checker's arguments and the reading of its output. A checker names the copy by its temporary path,
// which means nothing to the user: messages name the file by its own name instead.
#include "app/FormatTools.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <type_traits>

namespace {

// configparser as Python programs read their configs: strict, without interpolation. It is given the copy's
// path as its one argument and prints "LINE: message" for each mistake it finds.
constexpr const char* kConfigParserScript = R"(import configparser, sys
parser = configparser.ConfigParser(strict=True, interpolation=None)
try:
    with open(sys.argv[1], encoding="utf-8", errors="surrogateescape") as file:
        parser.read_file(file)
except configparser.MissingSectionHeaderError as error:
    print(f"{error.lineno}: File contains no section headers.")
except configparser.ParsingError as error:
    for number, line in error.errors:
        shown = line[:-3] + "'" if line.endswith("\\n'") else line
        print(f"{number}: Source contains parsing errors: {shown}")
except configparser.DuplicateOptionError as error:
    print(f"{error.lineno}: option {error.option!r} in section {error.section!r} already exists")
except configparser.DuplicateSectionError as error:
    print(f"{error.lineno}: section {error.section!r} already exists")
)";

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The number at the start of `text` and what follows it; none when it starts with no digit.
std::optional<std::size_t> LeadingNumber(std::string_view& text) {
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || number == 0)
    return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return number;
}

// `message` with every mention of the copy's path replaced by the file's name.
std::string Unpathed(std::string_view message, std::string_view filePath) {
  std::string result;
  const std::string_view name = BaseName(filePath);
  for (std::size_t found; !filePath.empty() && (found = message.find(filePath)) != std::string_view::npos;) {
    result.append(message.substr(0, found)).append(name);
    message.remove_prefix(found + filePath.size());
  }
  return result.append(message);
}

TToolMessage MakeMessage(const TFormatTool& tool, std::size_t line, std::string_view message,
                         std::string_view filePath) {
  const std::string text = Unpathed(message, filePath);
  return {line, QString::fromUtf8(tool.Name) + ": " + QString::fromUtf8(text.data(), qsizetype(text.size()))};
}

void SortByLine(std::vector<TToolMessage>& messages) {
  std::stable_sort(messages.begin(), messages.end(), [](const TToolMessage& left, const TToolMessage& right) {
    return left.Line < right.Line;
  });
}

// Where a desktop entry's groups, keys and lines are, for the messages that name them rather than a line.
class TDesktopPlaces {
public:
  explicit TDesktopPlaces(std::string_view text) : FLines(SplitLines(text)) {
    std::string group;
    for (std::size_t line = 0; line < FLines.size(); ++line) {
      std::string_view content = FLines[line];
      content.remove_prefix(std::min(content.find_first_not_of(" \t"), content.size()));
      if (content.starts_with('[')) {
        group = content.substr(1, content.find(']') - 1);
        FGroups[group].push_back(line);
      } else if (const std::size_t equals = content.find('='); equals != std::string_view::npos) {
        std::string_view key = content.substr(0, equals);
        key.remove_suffix(key.size() - std::min(key.find_last_not_of(" \t") + 1, key.size()));
        FKeys[{group, std::string(key)}].push_back(line);
      }
    }
  }

  // The line `message` concerns: the second of a repeated group or key, a group's or key's line, or the
  // line it quotes; the first line when it names none of them.
  std::size_t LineOf(std::string_view message) const {
    const std::size_t nth = message.find("multiple") != std::string_view::npos ? 1 : 0;
    const std::size_t inGroup = message.rfind(" in group \"");
    if (inGroup != std::string_view::npos) {
      const std::string group = Quoted(message.substr(inGroup + 10));
      const std::size_t key = message.rfind("key", inGroup);
      const std::size_t quote = key == std::string_view::npos ? key : message.find('"', key);
      if (quote < inGroup) {
        if (const auto* lines = Find(FKeys, {group, Quoted(message.substr(quote, inGroup - quote))}))
          return lines->size() > nth ? (*lines)[nth] : lines->front();
      }
      if (const auto* lines = Find(FGroups, group))
        return lines->front();
    }
    if (const std::size_t named = message.find("groups named \""); named != std::string_view::npos) {
      if (const auto* lines = Find(FGroups, Quoted(message.substr(named + 13))))
        return lines->size() > nth ? (*lines)[nth] : lines->front();
    }
    for (const std::string_view opening : {std::string_view("line \""), std::string_view("entry \"")}) {
      if (const std::size_t found = message.find(opening); found != std::string_view::npos) {
        if (const std::optional<std::size_t> line = QuotedLine(message.substr(found + opening.size())))
          return *line;
      }
    }
    return 0;
  }

private:
  // The text of `quoted`, from its opening quote to the next one.
  static std::string Quoted(std::string_view quoted) {
    quoted.remove_prefix(std::min<std::size_t>(1, quoted.size()));
    return std::string(quoted.substr(0, quoted.find('"')));
  }

  template <typename TKey>
  static const std::vector<std::size_t>* Find(const std::map<TKey, std::vector<std::size_t>>& places,
                                              const std::type_identity_t<TKey>& key) {
    const auto found = places.find(key);
    return found == places.end() ? nullptr : &found->second;
  }

  // A quoted line may hold quotes of its own: the first closing quote that leaves a line of the text wins.
  std::optional<std::size_t> QuotedLine(std::string_view rest) const {
    for (std::size_t quote = rest.find('"'); quote != std::string_view::npos;
         quote = rest.find('"', quote + 1)) {
      const auto line = std::find(FLines.begin(), FLines.end(), rest.substr(0, quote));
      if (line != FLines.end())
        return static_cast<std::size_t>(line - FLines.begin());
    }
    return std::nullopt;
  }

  std::vector<std::string_view> FLines;
  std::map<std::string, std::vector<std::size_t>> FGroups;
  std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> FKeys;
};

} // namespace

const TFormatTool& SystemdVerifyTool() {
  static const TFormatTool tool{"systemd-analyze verify",
                                "systemd-analyze",
                                {"verify"},
                                {},
                                "unnamed.service",
                                {".service", ".socket", ".device", ".mount", ".automount", ".swap", ".target",
                                 ".path", ".timer", ".slice", ".scope"},
                                ReadFileLineOutput};
  return tool;
}

const TFormatTool& DesktopFileValidateTool() {
  static const TFormatTool tool{
      "desktop-file-validate",    "desktop-file-validate", {}, {}, "unnamed.desktop",
      {".desktop", ".directory"}, ReadDesktopOutput};
  return tool;
}

const TFormatTool& GitConfigTool() {
  // Without --includes, so that no file the text names is read.
  static const TFormatTool tool{
      "git config", "git", {"config", "--no-includes", "-f"}, {"--list"}, "config", {}, ReadGitOutput};
  return tool;
}

const TFormatTool& PythonConfigTool() {
  // -I: neither the user's environment nor their site folder has a say in what is read.
  static const TFormatTool tool{
      "configparser",      "python3", {"-I", "-c", kConfigParserScript}, {}, "setup.cfg", {},
      ReadLineNumberOutput};
  return tool;
}

const TFormatTool* FormatToolFor(TIniDialect dialect) {
  switch (dialect) {
  case TIniDialect::Systemd:
    return &SystemdVerifyTool();
  case TIniDialect::DesktopEntry:
    return &DesktopFileValidateTool();
  case TIniDialect::GitConfig:
    return &GitConfigTool();
  case TIniDialect::PythonConfig:
    return &PythonConfigTool();
  default:
    return nullptr;
  }
}

std::vector<TToolMessage> ReadFileLineOutput(const TFormatTool& tool, std::string_view output,
                                             std::string_view, std::string_view filePath) {
  std::vector<TToolMessage> messages;
  const std::string pathPrefix = std::string(filePath) + ":";
  const std::string namePrefix = std::string(BaseName(filePath)) + ": ";
  for (std::string_view line : SplitLines(output)) {
    if (line.starts_with(pathPrefix)) {
      line.remove_prefix(pathPrefix.size());
      const std::optional<std::size_t> number = LeadingNumber(line);
      if (number && line.starts_with(": "))
        messages.push_back(MakeMessage(tool, *number - 1, line.substr(2), filePath));
      else if (line.starts_with(" "))
        messages.push_back(MakeMessage(tool, 0, line.substr(1), filePath));
    } else if (line.starts_with(namePrefix)) {
      messages.push_back(MakeMessage(tool, 0, line.substr(namePrefix.size()), filePath));
    }
  }
  SortByLine(messages);
  return messages;
}

std::vector<TToolMessage> ReadDesktopOutput(const TFormatTool& tool, std::string_view output,
                                            std::string_view text, std::string_view filePath) {
  std::vector<TToolMessage> messages;
  const TDesktopPlaces places(text);
  const std::string prefix = std::string(filePath) + ": ";
  for (std::string_view line : SplitLines(output)) {
    if (!line.starts_with(prefix))
      continue;
    line.remove_prefix(prefix.size());
    // Hints suggest; only errors and warnings say what the desktop would refuse or misread.
    if (line.starts_with("error: "))
      line.remove_prefix(7);
    else if (!line.starts_with("warning: "))
      continue;
    messages.push_back(MakeMessage(tool, places.LineOf(line), line, filePath));
  }
  SortByLine(messages);
  return messages;
}

std::vector<TToolMessage> ReadGitOutput(const TFormatTool& tool, std::string_view output, std::string_view,
                                        std::string_view filePath) {
  std::vector<TToolMessage> messages;
  constexpr std::string_view kBadLine = "bad config line ";
  for (std::string_view line : SplitLines(output)) {
    if (!line.starts_with("fatal: ") && !line.starts_with("error: "))
      continue;
    line.remove_prefix(line.find(' ') + 1);
    std::size_t number = 1;
    if (line.starts_with(kBadLine)) {
      std::string_view rest = line.substr(kBadLine.size());
      number = LeadingNumber(rest).value_or(1);
    }
    messages.push_back(MakeMessage(tool, number - 1, line, filePath));
  }
  SortByLine(messages);
  return messages;
}

std::vector<TToolMessage> ReadLineNumberOutput(const TFormatTool& tool, std::string_view output,
                                               std::string_view, std::string_view filePath) {
  std::vector<TToolMessage> messages;
  for (std::string_view line : SplitLines(output)) {
    const std::optional<std::size_t> number = LeadingNumber(line);
    if (number && line.starts_with(": "))
      messages.push_back(MakeMessage(tool, *number - 1, line.substr(2), filePath));
  }
  SortByLine(messages);
  return messages;
}
