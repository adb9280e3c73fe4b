// The version reader on any file bytes (PE or ELF, as the corpus steers): whatever the bytes, every value a
// query finds lies within the buffer the size call asked for, strings end within it, and the About box's reader
// either reads the block or raises one of its own errors.
#include "FuzzCheck.h"

#include "about/VerInfo.h"
#include "platform/core/FileVersionInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The reader takes a file name: the bytes go into one in-memory file, named through /proc.
const std::string& MemoryFilePath(const std::uint8_t* data, std::size_t size) {
  static const int fd = memfd_create("version-fuzz", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  Require(fd >= 0 && ftruncate(fd, 0) == 0, "the in-memory file is ready");
  Require(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size), "the bytes are written");
  return path;
}

void QueryWithin(const std::vector<unsigned char>& buffer, const std::string& subBlock, bool isText) {
  const void* value = nullptr;
  unsigned length = 0;
  if (!VerQueryValueA(buffer.data(), subBlock.c_str(), &value, &length))
    return;
  const auto* begin = static_cast<const unsigned char*>(value);
  Require(begin >= buffer.data() && begin + length <= buffer.data() + buffer.size(),
          "a value lies within the buffer");
  // The program reads a string up to its zero, whatever type the node has, as a binary value may be named
  // where a string is expected: that zero must lie within the buffer.
  if (isText) {
    const auto room = static_cast<std::size_t>(buffer.data() + buffer.size() - begin);
    Require(strnlen(reinterpret_cast<const char*>(begin), room) < room, "a string ends within the buffer");
  }
}

// Every query the program makes, on a buffer of `length` bytes (the whole block or a cut one).
void ReadBlock(const char* path, std::uint32_t length) {
  std::vector<unsigned char> buffer(length);
  if (!GetFileVersionInfoA(path, 0, length, buffer.data()))
    return;
  QueryWithin(buffer, "\\", false);
  QueryWithin(buffer, "\\VarFileInfo\\Translation", false);
  const void* value = nullptr;
  unsigned translationBytes = 0;
  if (!VerQueryValueA(buffer.data(), "\\VarFileInfo\\Translation", &value, &translationBytes) ||
      translationBytes < 4)
    return;
  std::uint32_t translation;
  std::memcpy(&translation, value, sizeof translation);
  const std::string table = "\\StringFileInfo\\" + TranslationBlockName(translation) + "\\";
  for (const char* key : {"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
                          "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"})
    QueryWithin(buffer, table + key, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = MemoryFilePath(data, size);
  std::uint32_t handle = 1;
  const std::uint32_t length = GetFileVersionInfoSizeA(path.c_str(), &handle);
  Require(handle == 0, "the handle is always 0");
  if (length == 0)
    return 0;
  ReadBlock(path.c_str(), length);
  ReadBlock(path.c_str(), length / 2);

  try {
    const TVerInfoRes reader(path);
    for (int key = -1; key <= 10; ++key)
      reader.GetString(key);
    reader.GetFileVersion();
    reader.GetProductName();
  } catch (const Exception&) {
    // A file without a readable block is reported by the reader's own errors; anything else escapes and fails.
  }
  return 0;
}
