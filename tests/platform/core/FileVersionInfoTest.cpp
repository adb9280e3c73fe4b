// The version-information functions on PE and ELF files made by the tests, and on short buffers.
#include "platform/core/FileVersionInfo.h"

#include "VersionFixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Holds the three outputs of one VerQueryValueA call so that a test can check them together.
struct TQueryResult {
  bool Found;
  const void* Value;
  unsigned Length;
};

// Value and Length are set to null and zero before the call, and the buffer is passed as it came
// from LoadInfo.
TQueryResult Query(const TBytes& buffer, const char* path) {
  const void* value = nullptr;
  unsigned length = 0;
  const bool found = VerQueryValueA(buffer.data(), path, &value, &length);
  return {found, value, length};
}

// Reads a found value as a NUL-terminated char string. A missing one becomes "<absent>", so a
// single EXPECT_EQ shows both wrong text and a failed lookup.
std::string Text(const TBytes& buffer, const char* path) {
  const TQueryResult result = Query(buffer, path);
  return result.Found ? static_cast<const char*>(result.Value) : "<absent>";
}

// The whole version information of a file, through the size and data calls as a reader makes them.
TBytes LoadInfo(const std::string& path) {
  // The handle starts at 1 so that the check below proves the size call writes zero into it.
  uint32_t handle = 1;
  const uint32_t size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  TBytes buffer(size);
  // Gives an empty buffer when the size is zero or the data call fails; the test then stops at
  // ASSERT_FALSE(info.empty()).
  if (size == 0 || !GetFileVersionInfoA(path.c_str(), handle, size, buffer.data()))
    return {};
  return buffer;
}

class FileVersionInfo : public testing::TestWithParam<TImageKind> {};

TEST_P(FileVersionInfo, AnswersEachKindOfQueryFromTheImage) {
  TVersionDescription description = KorvexDescription();
  // Outside ASCII: é and ™ are in Windows-1252, a CJK character and a surrogate pair (one character) are not.
  description.Strings.emplace_back("Comments", "Caf\u00e9\u2122 \u4e2d\U0001F600.");
  // Wraps the version block in an image of the parameter's kind and writes it to a temporary file
  // that is removed when the test ends.
  const TTempFile file(BuildImage(GetParam(), WriteVersionBlock(VersionTree(description))));
  const TBytes info = LoadInfo(file.Path());
  ASSERT_FALSE(info.empty());

  // The path "\\" names the fixed-size record. memcpy reads it without assuming anything about the
  // alignment of the returned pointer.
  const TQueryResult fixed = Query(info, "\\");
  ASSERT_TRUE(fixed.Found);
  ASSERT_EQ(fixed.Length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO record;
  std::memcpy(&record, fixed.Value, sizeof record);
  EXPECT_EQ(record.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(record.dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(record.dwFileVersionLS, 0x00060000u);
  EXPECT_EQ(record.dwFileFlagsMask, 0x3Fu);

  const TQueryResult translation = Query(info, "\\VarFileInfo\\Translation");
  ASSERT_TRUE(translation.Found);
  // Translation is one 32-bit word: the low half 0x0409 is the language and the high half 0x04E4
  // the code page, the same pair spelled "040904E4" in the string paths.
  ASSERT_EQ(translation.Length, 4u);
  uint32_t word;
  std::memcpy(&word, translation.Value, sizeof word);
  EXPECT_EQ(word, 0x04E40409u);

  // Keys of every length from 8 to 16 characters, so each padding case of the layout is walked.
  for (const auto& [key, value] : KorvexDescription().Strings) {
    const std::string path = "\\StringFileInfo\\040904E4\\" + key;
    EXPECT_EQ(Text(info, path.c_str()), value) << path;
  }
  // Converted to Windows-1252: é becomes 0xE9 and ™ becomes 0x99. The CJK character and the
  // surrogate pair each become one '?'.
  EXPECT_EQ(Text(info, "\\StringFileInfo\\040904E4\\Comments"), "Caf\xE9\x99 ??.");
  // Path components match regardless of case.
  EXPECT_EQ(Text(info, "\\stringfileinfo\\040904e4\\PRODUCTNAME"), "Korvex");
  // A doubled leading backslash and a trailing backslash still find the key.
  EXPECT_EQ(Text(info, "\\\\StringFileInfo\\040904E4\\ProductName\\"), "Korvex");

  // A key prefix, a key with an extra letter, another language block and a near-miss of
  // Translation are all refused: no partial matching.
  for (const char* absent :
       {"\\StringFileInfo\\040904E4\\Product", "\\StringFileInfo\\040904E4\\ProductNames",
        "\\StringFileInfo\\040704B0\\ProductName", "\\VarFileInfo\\Translations"})
    EXPECT_FALSE(Query(info, absent).Found) << absent;
}

// Runs the parameterised test once per image kind; the lambda names each run by KindName, e.g.
// Pe32Plus.
INSTANTIATE_TEST_SUITE_P(Images, FileVersionInfo,
                         testing::Values(TImageKind::Pe32, TImageKind::Pe32Plus, TImageKind::Elf32,
                                         TImageKind::Elf64),
                         [](const auto& info) { return std::string(KindName(info.param)); });

TEST(FileVersionInfoFiles, WithoutAVersionBlockReportNone) {
  const TBytes block = WriteVersionBlock(VersionTree(KorvexDescription()));
  const TTempFile text(TBytes{'[', 'a', ']', '\n', 'k', '=', 'v', '\n'});
  const TTempFile empty(TBytes{});
  // A PE image whose only resource has type 3 instead of the version type.
  const TTempFile otherResource(BuildPeImage(false, block, 3));
  // An ELF image whose section has another name.
  const TTempFile otherSection(BuildElfImage(true, block, ".korvex_versions"));
  TBytes bigEndianElf = BuildElfImage(true, block, KorvexVersionSectionName);
  // Byte 5 of the ELF identification is the data encoding; 2 declares big-endian, while the fields
  // stay little-endian.
  bigEndianElf[5] = 2;
  const TTempFile bigEndian(bigEndianElf);
  // The default constructor only makes a path; mkfifo then puts a named pipe there, which is not a
  // regular file.
  const TTempFile fifo;
  ASSERT_EQ(::mkfifo(fifo.Path().c_str(), 0600), 0);

  for (const std::string& path :
       {text.Path(), empty.Path(), otherResource.Path(), otherSection.Path(), bigEndian.Path(), fifo.Path(),
        testing::TempDir(), text.Path() + ".missing"}) {
    uint32_t handle = 1;
    EXPECT_EQ(GetFileVersionInfoSizeA(path.c_str(), &handle), 0u) << path;
    EXPECT_EQ(handle, 0u);
    // 4096 bytes, so a refusal comes from the file and not from a short buffer.
    TBytes buffer(4096);
    EXPECT_FALSE(GetFileVersionInfoA(path.c_str(), 0, static_cast<uint32_t>(buffer.size()), buffer.data()))
        << path;
  }
}

// A buffer shorter than the size call asked for gets a cut tree: whatever a query then finds lies inside the
// buffer, which is exactly as long as given so that a sanitizer sees any read past it.
TEST(FileVersionInfoFiles, ShortBuffersGetACutTreeAndNoQueryLeavesThem) {
  const TTempFile file(BuildImage(TImageKind::Pe32, WriteVersionBlock(VersionTree(KorvexDescription()))));
  // The handle pointer is null here; the size must still come back.
  const uint32_t size = GetFileVersionInfoSizeA(file.Path().c_str(), nullptr);
  ASSERT_GT(size, 0u);
  bool productFoundInFullBuffer = false;
  // Every length from zero up to and including the full size.
  for (uint32_t length = 0; length <= size; ++length) {
    // Exactly length bytes, or one when length is zero, so any read past the end falls outside the
    // allocation.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[length ? length : 1]);
    // Lengths the data call refuses are skipped; only lengths it accepts are checked.
    if (!GetFileVersionInfoA(file.Path().c_str(), 0, length, buffer.get()))
      continue;
    for (const char* path : {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904E4\\ProductName",
                             "\\StringFileInfo\\040904E4\\LegalCopyright"}) {
      const void* value = nullptr;
      unsigned valueLength = 0;
      if (!VerQueryValueA(buffer.get(), path, &value, &valueLength))
        continue;
      const auto* bytes = static_cast<const unsigned char*>(value);
      ASSERT_GE(bytes, buffer.get());
      ASSERT_LE(bytes + valueLength, buffer.get() + length);
      // path[1] == 'S' picks the StringFileInfo paths, whose values are strings, so their
      // terminating NUL must also lie inside the buffer.
      if (path[1] == 'S') {
        EXPECT_LT(bytes + std::strlen(static_cast<const char*>(value)), buffer.get() + length);
      }
      // Only at the full length must ProductName be found, with the text Korvex.
      if (length == size && std::strcmp(path, "\\StringFileInfo\\040904E4\\ProductName") == 0)
        productFoundInFullBuffer = std::strcmp(static_cast<const char*>(value), "Korvex") == 0;
    }
  }
  EXPECT_TRUE(productFoundInFullBuffer);
}

} // namespace
