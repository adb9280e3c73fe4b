// Golden files: each golden/*.ini is dumped as the token tool dumps it and compared with the *.tokens beside
// it. A mismatch leaves the new dump in *.tokens.actual for inspection.
#include "FileContent.h"
#include "highlight/IniTokenDump.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace fs = std::filesystem;

TEST(IniTokenGolden, EveryDocumentDumpsToItsExpectedTokens) {
  const fs::path folder = fs::path(KORVEX_TEST_DATA) / "highlight" / "golden";
  std::vector<fs::path> documents;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".ini")
      documents.push_back(entry.path());
  std::sort(documents.begin(), documents.end());
  ASSERT_FALSE(documents.empty()) << "no golden documents in " << folder;

  for (const fs::path& document : documents) {
    fs::path expectedPath = document;
    expectedPath.replace_extension(".tokens");
    fs::path actualPath = expectedPath;
    actualPath += ".actual";

    const std::string actual = DumpIniTokens(FileContent(document));
    if (fs::exists(expectedPath) && actual == FileContent(expectedPath)) {
      fs::remove(actualPath);
      continue;
    }
    std::ofstream(actualPath, std::ios::binary) << actual;
    ADD_FAILURE() << document.filename() << " does not dump to " << expectedPath.filename()
                  << "; the new dump is in " << actualPath;
  }
}
