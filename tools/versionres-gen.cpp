// Build-time tool: writes the C++ source that embeds the program's version block in its executable.
// Usage: versionres-gen OUTPUT.cpp VERSION KEY=VALUE...  (VERSION as 1 to 4 dotted numbers; KEY=VALUE are
// strings)
#include "platform/core/FileVersionInfo.h"
#include "tools/VersionBlockWriter.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace {

std::optional<std::array<uint16_t, 4>> ParseVersion(std::string_view text) {
  std::array<uint16_t, 4> version{};
  for (size_t part = 0; part < version.size(); ++part) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version[part]);
    if (error != std::errc() || end == text.data())
      return std::nullopt;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    if (text.empty())
      return version;
    if (text.front() != '.')
      return std::nullopt;
    text.remove_prefix(1);
  }
  return std::nullopt;
}

std::string SourceFor(const std::vector<unsigned char>& block) {
  std::ostringstream source;
  // The section name is the reader's (KorvexVersionSectionName in platform/core/FileVersionInfo.h), so the
  // two cannot drift apart.
  source
      << "// Generated at build time by versionres-gen from the project's version and names; do not edit.\n"
      << "// The version reader finds this block by its section, " << KorvexVersionSectionName << ".\n"
      << "extern const unsigned char KorvexVersionBlock[" << block.size() << "];\n"
      << "__attribute__((section(\"" << KorvexVersionSectionName << "\"), used, aligned(4)))\n"
      << "const unsigned char KorvexVersionBlock[" << block.size() << "] = {";
  for (size_t index = 0; index < block.size(); ++index) {
    source << (index % 16 == 0 ? "\n   " : "") << ' ' << static_cast<unsigned>(block[index]) << ',';
  }
  source << "\n};\n";
  return source.str();
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: versionres-gen OUTPUT.cpp VERSION KEY=VALUE...\n";
    return 2;
  }
  TVersionDescription description;
  const auto version = ParseVersion(argv[2]);
  if (!version) {
    std::cerr << "versionres-gen: \"" << argv[2] << "\" is not a version of up to four numbers below 65536\n";
    return 1;
  }
  description.Version = *version;
  for (int index = 3; index < argc; ++index) {
    const std::string_view pair = argv[index];
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      std::cerr << "versionres-gen: \"" << pair << "\" is not KEY=VALUE\n";
      return 1;
    }
    description.Strings.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
  }

  std::vector<unsigned char> block;
  try {
    block = WriteVersionBlock(VersionTree(description));
  } catch (const std::length_error& error) {
    std::cerr << "versionres-gen: " << error.what() << '\n';
    return 1;
  }
  std::ofstream output(argv[1], std::ios::binary | std::ios::trunc);
  output << SourceFor(block);
  output.close();
  if (!output) {
    std::cerr << "versionres-gen: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
