// Small executables made in memory for the version-reader tests: PE images carrying a version resource, ELF
// images carrying the version section, and a temporary file to hand them to the reader.
#pragma once

#include <ostream>

#include "tools/VersionBlockWriter.h"

#include <string>
#include <string_view>
#include <vector>

using TBytes = std::vector<unsigned char>;

enum class TImageKind { Pe32, Pe32Plus, Elf32, Elf64 };

// A PE image whose one section holds a resource tree with `block` under type `resourceType`, name 1, language
// 0x0409.
TBytes BuildPeImage(bool plus, const TBytes& block, uint32_t resourceType = 16);

// An ELF image with `block` as the contents of the section named `sectionName`.
TBytes BuildElfImage(bool wide, const TBytes& block, std::string_view sectionName);

// The version block in the place an image of `kind` keeps it.
TBytes BuildImage(TImageKind kind, const TBytes& block);

const char* KindName(TImageKind kind);
// Tests over the kinds show each by its name.
inline void PrintTo(TImageKind kind, std::ostream* out) {
  *out << KindName(kind);
}

// The strings, version (the project's, from the build) and translation 040904E4 the program's own resource has.
TVersionDescription KorvexDescription();

// The node at a path like "StringFileInfo\040904E4"; fails the test (and gives the root) when there is none.
TVersionNode& NodeAt(TVersionNode& root, std::string_view path);

// A file of its own in the test's temporary folder, removed afterwards.
class TTempFile {
public:
  TTempFile();
  explicit TTempFile(const TBytes& bytes);
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  ~TTempFile();

  const std::string& Path() const { return FPath; }
  void Write(const TBytes& bytes) const;

private:
  std::string FPath;
};
