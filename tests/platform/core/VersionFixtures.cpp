// Builders of the smallest PE and ELF files the version reader accepts, laid out as linkers lay them out.
#include "VersionFixtures.h"

#include "platform/core/FileVersionInfo.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Little-endian: 0x014C appends 4C then 01.
void Put16(TBytes& out, uint32_t value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(TBytes& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// The low 32 bits go first, each half little-endian in turn.
void Put64(TBytes& out, uint64_t value) {
  Put32(out, static_cast<uint32_t>(value));
  Put32(out, static_cast<uint32_t>(value >> 32));
}

// Appends zero bytes until the size is a multiple of alignment; does nothing when it already is.
void PadTo(TBytes& out, size_t alignment) {
  while (out.size() % alignment != 0)
    out.push_back(0);
}

// Overwrites four existing bytes at offset at, little-endian; the vector must already reach at +
// 4.
void Set32(TBytes& out, size_t at, uint32_t value) {
  for (int index = 0; index < 4; ++index)
    out[at + index] = static_cast<unsigned char>(value >> (8 * index));
}

} // namespace

// Resource data: three 24-byte directories at offsets 0, 24 and 48, a 16-byte data entry at 72,
// then the block at 88. The Subdirectory bit marks an entry's target as another directory rather
// than a data entry.
TBytes BuildPeImage(bool plus, const TBytes& block, uint32_t resourceType) {
  constexpr uint32_t SectionRva = 0x1000, Subdirectory = 0x80000000;
  // Three one-entry directories (type, name, language), the data entry, then the block.
  TBytes resources;
  // Each directory is a 16-byte header (characteristics, time stamp, two version halves, no named
  // entries, one ID entry) followed by one 8-byte entry.
  auto directory = [&](uint32_t id, uint32_t target) {
    for (int field = 0; field < 3; ++field)
      Put32(resources, 0);
    Put16(resources, 0);
    Put16(resources, 1);
    Put32(resources, id);
    Put32(resources, target);
  };
  directory(resourceType, Subdirectory | 24);
  directory(1, Subdirectory | 48);
  // The language entry lacks the Subdirectory bit, so 72 is the data entry itself.
  directory(0x0409, 72);
  constexpr uint32_t BlockAt = 88;
  // The data entry holds the block's RVA (section RVA 0x1000 plus 88), its size, then code page
  // and a reserved field, both zero.
  Put32(resources, SectionRva + BlockAt);
  Put32(resources, static_cast<uint32_t>(block.size()));
  Put32(resources, 0);
  Put32(resources, 0);
  resources.insert(resources.end(), block.begin(), block.end());

  // A 0x40-byte DOS header. Its e_lfanew at 0x3C points to 0x40, where the "PE\0\0" signature
  // follows.
  TBytes image(0x40, 0);
  image[0] = 'M';
  image[1] = 'Z';
  Set32(image, 0x3C, 0x40);
  Put32(image, 0x00004550);
  const uint32_t optionalLength = plus ? 240 : 224;
  // Machine is x86-64 or i386, with one section. Time stamp, symbol table pointer and symbol count
  // are zero.
  Put16(image, plus ? 0x8664 : 0x014C);
  Put16(image, 1);
  Put32(image, 0);
  Put32(image, 0);
  Put32(image, 0);
  Put16(image, optionalLength);
  // Characteristics: executable plus large-address-aware, or executable plus 32-bit machine.
  Put16(image, plus ? 0x0022 : 0x0102);
  const size_t optionalHeader = image.size();
  image.resize(optionalHeader + optionalLength, 0);
  // Optional-header magic 0x10B for PE32 or 0x20B for PE32+.
  image[optionalHeader] = 0x0B;
  image[optionalHeader + 1] = plus ? 0x02 : 0x01;
  // Data directories start at 96 (PE32) or 112 (PE32+). The field before them is the directory
  // count, set to 16, so 224 = 96 + 16 * 8 and 240 = 112 + 128.
  const size_t directories = optionalHeader + (plus ? 112 : 96);
  Set32(image, directories - 4, 16);
  // Directory 2 is the resource directory, at eight bytes per directory.
  Set32(image, directories + 2 * 8, SectionRva);
  Set32(image, directories + 2 * 8 + 4, static_cast<uint32_t>(resources.size()));

  const size_t sectionHeader = image.size();
  // One 40-byte section header follows the optional header.
  image.resize(sectionHeader + 40, 0);
  std::copy_n(".rsrc", 5, image.begin() + static_cast<long>(sectionHeader));
  PadTo(image, 16);
  // Virtual size, RVA, raw size, then the raw data offset. That offset is the padded image size,
  // where the resources are appended.
  Set32(image, sectionHeader + 8, static_cast<uint32_t>(resources.size()));
  Set32(image, sectionHeader + 12, SectionRva);
  Set32(image, sectionHeader + 16, static_cast<uint32_t>(resources.size()));
  Set32(image, sectionHeader + 20, static_cast<uint32_t>(image.size()));
  Set32(image, sectionHeader + 36, 0x40000040); // initialised data, readable
  image.insert(image.end(), resources.begin(), resources.end());
  return image;
}

TBytes BuildElfImage(bool wide, const TBytes& block, std::string_view sectionName) {
  // e_ident: class 1 or 2, little-endian data, version 1, zero padding to 16 bytes.
  TBytes image = {0x7F, 'E', 'L', 'F', static_cast<unsigned char>(wide ? 2 : 1), 1, 1};
  image.resize(16, 0);
  auto word = [&](uint64_t value) {
    wide ? Put64(image, value) : Put32(image, static_cast<uint32_t>(value));
  };
  Put16(image, 2);             // executable
  Put16(image, wide ? 62 : 3); // x86-64 or i386
  Put32(image, 1);
  word(0); // entry
  word(0); // program headers
  // The section table's offset is only known after the data is laid out, so the place of e_shoff
  // is kept for patching.
  const size_t tableOffsetAt = image.size();
  word(0); // section headers, set below
  Put32(image, 0);
  // Header size, no program headers, a section header size of 40 or 64, three sections, and the
  // string table as section 1.
  Put16(image, wide ? 64 : 52);
  Put16(image, 0);
  Put16(image, 0);
  Put16(image, wide ? 64 : 40);
  Put16(image, 3);
  Put16(image, 1);

  const size_t namesAt = image.size();
  // The leading NUL is name index 0. ".shstrtab" takes 10 bytes from index 1, so sectionName
  // begins at index 11.
  const std::string names = std::string(1, '\0') + ".shstrtab" + '\0' + std::string(sectionName) + '\0';
  image.insert(image.end(), names.begin(), names.end());
  PadTo(image, 8);
  const size_t blockAt = image.size();
  image.insert(image.end(), block.begin(), block.end());
  PadTo(image, 8);

  const size_t tableAt = image.size();
  // Name, type, flags, address, offset, size, link, info, alignment 1 and entry size 0: 40 bytes
  // for 32-bit and 64 for 64-bit, matching the header.
  auto section = [&](uint32_t name, uint32_t type, uint64_t offset, uint64_t length) {
    Put32(image, name);
    Put32(image, type);
    word(type == 0 ? 0 : 2); // flags: allocated
    word(0);                 // address
    word(offset);
    word(length);
    Put32(image, 0);
    Put32(image, 0);
    word(1);
    word(0);
  };
  // The null section, the name table (type 3) and a type-1 section holding the block under
  // sectionName.
  section(0, 0, 0, 0);
  section(1, 3, namesAt, names.size());
  section(11, 1, blockAt, block.size());
  // Writes the table offset into e_shoff in little-endian order, 4 or 8 bytes wide.
  for (size_t index = 0; index < (wide ? 8u : 4u); ++index)
    image[tableOffsetAt + index] = static_cast<unsigned char>(tableAt >> (8 * index));
  return image;
}

// The PE cases take the resource type from the two-argument call.
TBytes BuildImage(TImageKind kind, const TBytes& block) {
  switch (kind) {
  case TImageKind::Pe32:
    return BuildPeImage(false, block);
  case TImageKind::Pe32Plus:
    return BuildPeImage(true, block);
  case TImageKind::Elf32:
    return BuildElfImage(false, block, KorvexVersionSectionName);
  case TImageKind::Elf64:
    return BuildElfImage(true, block, KorvexVersionSectionName);
  }
  // Reached only for a value outside the four enumerators.
  return {};
}

const char* KindName(TImageKind kind) {
  switch (kind) {
  case TImageKind::Pe32:
    return "Pe32";
  case TImageKind::Pe32Plus:
    return "Pe32Plus";
  case TImageKind::Elf32:
    return "Elf32";
  case TImageKind::Elf64:
    return "Elf64";
  }
  return "";
}

TVersionDescription KorvexDescription() {
  TVersionDescription description;
  description.Version = {KORVEX_VERSION_PARTS};
  description.Strings = {{"CompanyName", "Maltrice"},
                         {"FileDescription", "INI File Editor"},
                         {"FileVersion", KORVEX_VERSION},
                         {"InternalName", "korvex"},
                         {"LegalCopyright", "Copyright (C) Maltrice"},
                         {"OriginalFilename", "korvex"},
                         {"ProductName", "Korvex"},
                         {"ProductVersion", KORVEX_VERSION}};
  return description;
}

// Walks a backslash-separated path, one child per segment, matching Key exactly. An empty path
// gives the root. A missing segment records a test failure and returns the root.
TVersionNode& NodeAt(TVersionNode& root, std::string_view path) {
  TVersionNode* node = &root;
  while (!path.empty()) {
    // find gives npos when no backslash remains, so min takes the rest of the path as the last
    // key.
    const size_t end = std::min(path.find('\\'), path.size());
    const std::string_view key = path.substr(0, end);
    // Drops the key and its backslash; min keeps the removal inside the view when the key ends the
    // path.
    path.remove_prefix(std::min(end + 1, path.size()));
    auto child = std::find_if(node->Children.begin(), node->Children.end(),
                              [&](const TVersionNode& candidate) { return candidate.Key == key; });
    if (child == node->Children.end()) {
      ADD_FAILURE() << "no node " << key;
      return root;
    }
    node = &*child;
  }
  return *node;
}

// pid separates concurrent test processes and the atomic counter separates files within one. No
// file is created until Write.
TTempFile::TTempFile() {
  static std::atomic<int> counter = 0;
  FPath = (std::filesystem::path(testing::TempDir()) /
           ("korvex-version-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
              .string();
}

TTempFile::TTempFile(const TBytes& bytes) : TTempFile() {
  Write(bytes);
}

// Errors are ignored, so a path never written is simply skipped.
TTempFile::~TTempFile() {
  std::error_code ignored;
  std::filesystem::remove(FPath, ignored);
}

void TTempFile::Write(const TBytes& bytes) const {
  // A new file rather than a truncated one: truncating and rewriting makes the file system flush every time.
  std::error_code ignored;
  std::filesystem::remove(FPath, ignored);
  std::ofstream(FPath, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
