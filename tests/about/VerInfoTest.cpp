// The version reader on a built executable's own block, on each shape of resource and on damaged files.
#include "about/VerInfo.h"

#include "../platform/core/VersionFixtures.h"
#include "platform/core/ExecutablePath.h"

#include <functional>
#include <gtest/gtest.h>
#include <type_traits>

namespace {

// The three error classes are unrelated to one another, so each catch in these tests matches only
// its own class and never one of the others.
static_assert(!std::is_base_of_v<ENoVerInfoError, EVerInfoError> &&
              !std::is_base_of_v<EVerInfoError, ENoVerInfoError>);
static_assert(!std::is_base_of_v<EVerInfoError, eNoFixeVerInfo> &&
              !std::is_base_of_v<eNoFixeVerInfo, EVerInfoError>);
static_assert(!std::is_base_of_v<ENoVerInfoError, eNoFixeVerInfo> &&
              !std::is_base_of_v<eNoFixeVerInfo, ENoVerInfoError>);

// What a reader makes of a file, or the error it raises, as one comparable text.
std::string Outcome(const std::string& path) {
  try {
    const TVerInfoRes reader(path);
    std::string text = reader.GetProductName() + " " + reader.GetFileVersion() + " " +
                       TranslationBlockName(reader.Translation()) + " [";
    for (const std::string& flag : reader.FlagList())
      text += flag + ";";
    text += "]";
    // String keys 0 to 9 are all read, so a damaged string table shows up here even when the
    // product name and version survive.
    for (int key = 0; key < 10; ++key)
      text += " " + reader.GetString(key);
    return text;
  } catch (const Exception& error) {
    return std::string("error ") + error.ClassName() + ": " + error.Message();
  }
}

// The standard description serialised as a bare version block, with no executable around it.
TBytes KorvexBlock() {
  return WriteVersionBlock(VersionTree(KorvexDescription()));
}

TEST(FormatVersion, WritesFourDecimalHalvesMostSignificantFirst) {
  struct TCase {
    uint32_t MostSignificant, LeastSignificant;
    const char* Expected;
  };
  for (const TCase& test :
       {TCase{0x00010002, 0x00060000, "1.2.6.0"}, TCase{0xFFFFFFFF, 0xFFFFFFFF, "65535.65535.65535.65535"},
        TCase{0x000A0000, 0x00000001, "10.0.0.1"}, TCase{0, 0, "0.0.0.0"}})
    EXPECT_EQ(FormatVersion(test.MostSignificant, test.LeastSignificant), test.Expected) << test.Expected;
}

TEST(VerInfoRes, ListsTheFlagsSetWithinTheMaskInItsOwnOrder) {
  struct TCase {
    uint32_t Flags, Mask;
    std::vector<std::string> Expected;
  };
  // Only bits set in both Flags and Mask are named: 0x21 with mask 0x01 keeps bit 0 alone, so only
  // Debug, and mask 0 names nothing. Debug, bit 0, comes after Special build, bit 5, so the list
  // follows the reader's order, not the bits'.
  const TCase cases[] = {
      {0x21, 0x3F, {"Special build", "Debug"}},
      {0x21, 0x01, {"Debug"}},
      {0x2B, 0x3F, {"Pre-release", "Private build", "Special build", "Debug"}},
      {0x3F, 0x00, {}},
      {0xFFFFFFF4, 0xFFFFFFFF, {"Special build"}}, // patched, info-inferred and unnamed bits list nothing
  };
  for (const TCase& test : cases) {
    TVersionDescription description = KorvexDescription();
    description.FileFlags = test.Flags;
    description.FileFlagsMask = test.Mask;
    // Each case writes a fresh PE32 image whose only change from the standard description is its
    // flags and mask.
    const TTempFile file(BuildPeImage(false, WriteVersionBlock(VersionTree(description))));
    EXPECT_EQ(TVerInfoRes(file.Path()).FlagList(), test.Expected)
        << std::hex << test.Flags << " & " << test.Mask;
  }
}

// The test program carries the block the build writes into the editor, with its own file name.
TEST(VerInfoRes, ReadsTheBlockTheBuildEmbeds) {
  constexpr uint32_t kParts[] = {KORVEX_VERSION_PARTS};
  // The four version parts are packed two to a word, the first part in the high 16 bits: parts 1,
  // 2, 6, 0 would give 0x00010002 and 0x00060000.
  constexpr uint32_t kVersionMS = kParts[0] << 16 | kParts[1];
  constexpr uint32_t kVersionLS = kParts[2] << 16 | kParts[3];
  const std::string self = ExecutablePath();
  EXPECT_EQ(GetVersionTitle(self), "Korvex " KORVEX_VERSION);
  EXPECT_EQ(GetProductNameText(self), "Korvex");
  EXPECT_EQ(GetFileVersionText(self), KORVEX_VERSION);

  const TVerInfoRes reader(self);
  // The two 16-bit halves of this translation word appear in swapped order in the string table's
  // name, 040904E4, which the reader builds from it.
  EXPECT_EQ(reader.Translation(), 0x04E40409u);
  EXPECT_EQ(reader.FixedInfo().dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(reader.FixedInfo().dwFileFlags, 0u);
  EXPECT_EQ(reader.FixedInfo().dwProductVersionMS, kVersionMS);
  EXPECT_EQ(reader.FixedInfo().dwProductVersionLS, kVersionLS);
  EXPECT_TRUE(reader.FlagList().empty());
  // The ten strings in the reader's key order; the empty entries are keys the build leaves without
  // text.
  const std::vector<std::string> strings = {
      "Maltrice", "INI File Editor", KORVEX_VERSION, "base_tests", "Copyright (C) Maltrice",
      "",         "base_tests",      "Korvex",  KORVEX_VERSION,    ""};
  for (int key = 0; key < 10; ++key)
    EXPECT_EQ(reader.GetString(key), strings[static_cast<size_t>(key)]) << key;
  // A key outside 0 to 9 gives an empty string, not an error.
  EXPECT_EQ(reader.GetString(10), "");
  EXPECT_EQ(reader.GetString(-1), "");
}

TEST(VerInfoRes, FilesWithoutVersionInfoRaiseNoVerInfoFromEachPathFunction) {
  const TTempFile text(TBytes{'[', 's', ']', '\n', 'k', 'e', 'y', '=', '1', '\n'});
  // A file that exists but is no executable and a path with no file behind it must both give the
  // same error.
  for (const std::string& path : {text.Path(), text.Path() + ".missing"}) {
    for (const auto& function : {GetVersionTitle, GetProductNameText, GetFileVersionText}) {
      try {
        function(path);
        // Reaching this line means the call returned without raising; any exception of another
        // class is not caught here and also fails the test.
        ADD_FAILURE() << path << " gave no error";
      } catch (const ENoVerInfoError& error) {
        EXPECT_EQ(error.Message(), "No Version Info Available.");
      }
    }
  }
}

// Each variation of a resource, in both PE formats: what the path functions give or the error the reader
// raises.
TEST(VerInfoRes, AnswersOrRaisesForEachShapeOfResource) {
  struct TCase {
    const char* Name;
    std::function<void(TVersionNode&)> Change;
    std::string Expected; // "title|product" or "Class: message"
    // The block is stored under RT_VERSION unless a case gives another resource type; the last
    // case uses 24, so the file holds a block the reader must not find.
    uint32_t ResourceType = RT_VERSION;
  };
  // Writes each 32-bit entry as four bytes, least significant first, replacing the whole
  // translation list.
  auto setTranslations = [](std::vector<uint32_t> entries) {
    return [entries](TVersionNode& root) {
      TBytes& list = NodeAt(root, "VarFileInfo\\Translation").Bytes;
      list.clear();
      for (uint32_t entry : entries)
        for (int shift = 0; shift < 32; shift += 8)
          list.push_back(static_cast<unsigned char>(entry >> shift));
    };
  };
  auto dropChild = [](const char* parent, const char* key) {
    return [parent, key](TVersionNode& root) {
      auto& children = NodeAt(root, parent).Children;
      std::erase_if(children, [key](const TVersionNode& node) { return node.Key == key; });
    };
  };
  // The expected title is the product name, a space and the file version, so an empty product name
  // leaves a leading space. A table name in lower case is still found, while strings stored under
  // the second translation only are not read. The fixed info cut from 52 to 51 bytes counts as
  // missing.
  const TCase cases[] = {
      {"complete", [](TVersionNode&) {}, "Korvex " KORVEX_VERSION "|Korvex"},
      {"no product name", dropChild("StringFileInfo\\040904E4", "ProductName"), " " KORVEX_VERSION "|"},
      {"table name in lower case",
       [](TVersionNode& root) { NodeAt(root, "StringFileInfo\\040904E4").Key = "040904e4"; },
       "Korvex " KORVEX_VERSION "|Korvex"},
      {"strings under the second translation only",
       [&](TVersionNode& root) {
         setTranslations({0x04E40409, 0x04B00407})(root);
         NodeAt(root, "StringFileInfo\\040904E4").Key = "040704B0";
       },
       " " KORVEX_VERSION "|"},
      {"no translation list", dropChild("", "VarFileInfo"), "EVerInfoError: No language info."},
      {"translation list without an entry", setTranslations({}), "EVerInfoError: No language info."},
      {"no fixed info", [](TVersionNode& root) { root.Bytes.clear(); }, "eNoFixeVerInfo: No fixed file info"},
      {"fixed info one byte short", [](TVersionNode& root) { root.Bytes.resize(51); },
       "eNoFixeVerInfo: No fixed file info"},
      {"no version resource", [](TVersionNode&) {}, "ENoVerInfoError: No Version Info Available.", 24},
  };
  // Every case runs once as PE32 and once as PE32+, so both header layouts reach the same resource
  // code.
  for (bool plus : {false, true}) {
    for (const TCase& test : cases) {
      TVersionNode root = VersionTree(KorvexDescription());
      test.Change(root);
      const TTempFile file(BuildPeImage(plus, WriteVersionBlock(root), test.ResourceType));
      std::string outcome;
      try {
        outcome = GetVersionTitle(file.Path()) + "|" + GetProductNameText(file.Path());
      } catch (const Exception& error) {
        outcome = std::string(error.ClassName()) + ": " + error.Message();
      }
      EXPECT_EQ(outcome, test.Expected) << test.Name << (plus ? " (PE32+)" : " (PE32)");
    }
  }
}

// The block embedded in the test program's own executable, as the build wrote it.
TBytes OwnBlock() {
  // The first two bytes of the block are its length, low byte first, so the buffer is cut to that
  // length and anything the size call reserved beyond it is dropped. A size of zero or a failed
  // read gives an empty block, which the callers' assertions turn into a failure.
  const std::string self = ExecutablePath();
  const uint32_t size = GetFileVersionInfoSizeA(self.c_str(), nullptr);
  TBytes buffer(size);
  if (size == 0 || !GetFileVersionInfoA(self.c_str(), 0, size, buffer.data()))
    return {};
  return TBytes(buffer.begin(), buffer.begin() + (buffer[0] | buffer[1] << 8));
}

// Any answer counts as clean; an error counts only when it is exactly one of these four messages
// of the reader's own, so an error with any other class or message fails.
bool IsCleanOutcome(const std::string& outcome) {
  if (!outcome.starts_with("error "))
    return true;
  for (const char* error :
       {"ENoVerInfoError: No Version Info Available.", "EVerInfoError: Cannot obtain version info.",
        "EVerInfoError: No language info.", "eNoFixeVerInfo: No fixed file info"})
    if (outcome == std::string("error ") + error)
      return true;
  return false;
}

// A file cut short gives no version information, or all of it when the cut lies past the resource.
TEST(VerInfoRes, TruncatedFilesGiveNoVersionInfoOrTheWholeAnswer) {
  const TBytes ownBlock = OwnBlock();
  ASSERT_FALSE(ownBlock.empty());
  // Two PE images built from the standard block and two ELF images carrying the executable's own
  // block in the named section, each in both of its formats.
  for (const TBytes& image : {BuildPeImage(false, KorvexBlock()), BuildPeImage(true, KorvexBlock()),
                              BuildElfImage(false, ownBlock, KorvexVersionSectionName),
                              BuildElfImage(true, ownBlock, KorvexVersionSectionName)}) {
    TTempFile file(image);
    const std::string whole = Outcome(file.Path());
    // Each whole image must read completely before it is cut, or every shorter prefix would be
    // compared against a failure.
    ASSERT_TRUE(whole.starts_with("Korvex " KORVEX_VERSION " 040904E4")) << whole;
    // Every prefix from zero bytes up to one byte short is tried; a cut past everything the reader
    // needs gives the whole answer, and any other answer or error fails.
    for (size_t length = 0; length < image.size(); ++length) {
      file.Write(TBytes(image.begin(), image.begin() + static_cast<long>(length)));
      const std::string outcome = Outcome(file.Path());
      if (outcome != whole) {
        EXPECT_EQ(outcome, "error ENoVerInfoError: No Version Info Available.") << length;
      }
    }
  }
}

// Damaged headers, directories and trees: every byte flipped or cleared, and every 16-bit field (the tree's
// lengths among them) set to 0 and to its largest value. The reader answers or raises one of its own errors;
// anything out of bounds is for the sanitizer build to catch.
TEST(VerInfoRes, CorruptedFilesGiveAnAnswerOrACleanError) {
  const TBytes ownBlock = OwnBlock();
  ASSERT_FALSE(ownBlock.empty());
  for (const TBytes& image :
       {BuildPeImage(true, KorvexBlock()), BuildElfImage(true, ownBlock, KorvexVersionSectionName)}) {
    // One temporary file is rewritten for each damaged copy instead of creating a new file each
    // time.
    TTempFile file;
    auto check = [&](const TBytes& damaged, size_t at) {
      file.Write(damaged);
      const std::string outcome = Outcome(file.Path());
      EXPECT_TRUE(IsCleanOutcome(outcome)) << at << ": " << outcome;
    };
    for (size_t at = 0; at < image.size(); ++at) {
      for (unsigned char value :
           {static_cast<unsigned char>(image[at] ^ 0xFF), static_cast<unsigned char>(0)}) {
        TBytes damaged = image;
        damaged[at] = value;
        check(damaged, at);
      }
      // At even offsets, counted from the start of the file, the two bytes are set together to
      // 0x00 or 0xFF, giving a 16-bit field of 0 or 65535.
      if (at % 2 == 0 && at + 1 < image.size()) {
        for (unsigned char value : {0x00, 0xFF}) {
          TBytes damaged = image;
          damaged[at] = damaged[at + 1] = value;
          check(damaged, at);
        }
      }
    }
  }
}

} // namespace
