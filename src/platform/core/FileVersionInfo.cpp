// Finds the version block in a PE or ELF file and answers queries on it. Every offset and length comes from
// the file, so each is checked against the bytes it points into before it is used.
#include "platform/core/FileVersionInfo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A version block's root records its length in 16 bits, so no more of a resource is ever read.
constexpr uint32_t MaxBlockLength = 0xFFFF;
// wLength, wValueLength, wType.
constexpr uint32_t NodeHeaderLength = 6;

uint16_t Get16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t Get32(const unsigned char* bytes) {
  return Get16(bytes) | static_cast<uint32_t>(Get16(bytes + 2)) << 16;
}

uint64_t Get64(const unsigned char* bytes) {
  return Get32(bytes) | static_cast<uint64_t>(Get32(bytes + 4)) << 32;
}

uint32_t Align4(uint32_t offset) {
  return (offset + 3) & ~3u;
}

// A regular file read at offsets. Only what the headers point at is read, never the whole file; a FIFO or
// device is refused before anything could block on it.
class TBinaryFile {
public:
  explicit TBinaryFile(const char* path) : FFd(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    struct stat info {};
    if (FFd >= 0 && ::fstat(FFd, &info) == 0 && S_ISREG(info.st_mode))
      FSize = static_cast<uint64_t>(info.st_size);
    else
      Close();
  }
  TBinaryFile(const TBinaryFile&) = delete;
  TBinaryFile& operator=(const TBinaryFile&) = delete;
  ~TBinaryFile() { Close(); }

  bool IsOpen() const { return FFd >= 0; }

  bool Contains(uint64_t offset, uint64_t count) const { return offset <= FSize && count <= FSize - offset; }

  // True only when all `count` bytes at `offset` lie in the file and were read.
  bool Read(uint64_t offset, void* data, uint64_t count) const {
    if (!IsOpen() || !Contains(offset, count))
      return false;
    auto* target = static_cast<unsigned char*>(data);
    while (count > 0) {
      const ssize_t done = ::pread(FFd, target, count, static_cast<off_t>(offset));
      if (done < 0 && errno == EINTR)
        continue;
      if (done <= 0)
        return false;
      target += done;
      offset += static_cast<uint64_t>(done);
      count -= static_cast<uint64_t>(done);
    }
    return true;
  }

  std::optional<uint16_t> Read16(uint64_t offset) const {
    unsigned char bytes[2];
    return Read(offset, bytes, sizeof bytes) ? std::optional(Get16(bytes)) : std::nullopt;
  }
  std::optional<uint32_t> Read32(uint64_t offset) const {
    unsigned char bytes[4];
    return Read(offset, bytes, sizeof bytes) ? std::optional(Get32(bytes)) : std::nullopt;
  }
  std::optional<uint64_t> Read64(uint64_t offset) const {
    unsigned char bytes[8];
    return Read(offset, bytes, sizeof bytes) ? std::optional(Get64(bytes)) : std::nullopt;
  }
  // An ELF address-sized field: 64 bits in a 64-bit file, 32 in a 32-bit one.
  std::optional<uint64_t> ReadAddress(uint64_t offset, bool wide) const {
    if (wide)
      return Read64(offset);
    const auto narrow = Read32(offset);
    return narrow ? std::optional<uint64_t>(*narrow) : std::nullopt;
  }

private:
  void Close() {
    if (FFd >= 0)
      ::close(FFd);
    FFd = -1;
  }

  int FFd;
  uint64_t FSize = 0;
};

// Where a version block lies in its file.
struct TBlockPlace {
  uint64_t Offset;
  uint32_t Length;
};

std::optional<TBlockPlace> PlaceInFile(const TBinaryFile& file, uint64_t offset, uint64_t length) {
  const uint32_t used = static_cast<uint32_t>(std::min<uint64_t>(length, MaxBlockLength));
  if (used == 0 || !file.Contains(offset, used))
    return std::nullopt;
  return TBlockPlace{offset, used};
}

// ---- PE: RT_VERSION through the resource directory ----

// Turns an image address range into a file offset through the section table; the range must lie in the part
// of one section that the file holds.
std::optional<uint64_t> RvaToFileOffset(const TBinaryFile& file, uint64_t sectionTable, uint16_t sectionCount,
                                        uint32_t rva, uint32_t length) {
  constexpr uint64_t SectionHeaderLength = 40;
  for (uint32_t index = 0; index < sectionCount; ++index) {
    const uint64_t header = sectionTable + index * SectionHeaderLength;
    const auto virtualSize = file.Read32(header + 8);
    const auto virtualAddress = file.Read32(header + 12);
    const auto rawSize = file.Read32(header + 16);
    const auto rawOffset = file.Read32(header + 20);
    if (!virtualSize || !virtualAddress || !rawSize || !rawOffset)
      return std::nullopt;
    const uint64_t held = *virtualSize == 0 ? *rawSize : std::min(*virtualSize, *rawSize);
    if (rva < *virtualAddress)
      continue;
    const uint64_t into = rva - *virtualAddress;
    if (into < held && length <= held - into)
      return *rawOffset + into;
  }
  return std::nullopt;
}

// The resource tree: offsets are relative to the resource directory and must stay inside it.
class TResourceTree {
public:
  TResourceTree(const TBinaryFile& file, uint64_t base, uint32_t length)
      : FFile(file), FBase(base), FLength(length) {}

  struct TEntry {
    uint32_t Name;
    uint32_t Target;
  };

  static constexpr uint32_t SubdirectoryBit = 0x80000000;

  // The entry of the directory at `directory` whose numeric id is `id`.
  std::optional<TEntry> FindId(uint32_t directory, uint32_t id) const {
    const auto named = Read16(directory + 12);
    const auto numbered = Read16(directory + 14);
    if (!named || !numbered)
      return std::nullopt;
    for (uint32_t index = *named; index < uint32_t{*named} + *numbered; ++index) {
      const auto entry = Entry(directory, index);
      if (!entry)
        return std::nullopt;
      if (entry->Name == id)
        return entry;
    }
    return std::nullopt;
  }

  std::optional<TEntry> First(uint32_t directory) const {
    const auto named = Read16(directory + 12);
    const auto numbered = Read16(directory + 14);
    if (!named || !numbered || *named + *numbered == 0)
      return std::nullopt;
    return Entry(directory, 0);
  }

  std::optional<uint32_t> Read32(uint64_t offset) const {
    return offset + 4 <= FLength ? FFile.Read32(FBase + offset) : std::nullopt;
  }

private:
  std::optional<uint16_t> Read16(uint64_t offset) const {
    return offset + 2 <= FLength ? FFile.Read16(FBase + offset) : std::nullopt;
  }

  std::optional<TEntry> Entry(uint32_t directory, uint32_t index) const {
    const uint64_t at = uint64_t{directory} + 16 + uint64_t{index} * 8;
    const auto name = Read32(at);
    const auto target = Read32(at + 4);
    if (!name || !target)
      return std::nullopt;
    return TEntry{*name, *target};
  }

  const TBinaryFile& FFile;
  uint64_t FBase;
  uint32_t FLength;
};

// The first name and first language under RT_VERSION, as the Windows loader picks it.
std::optional<TBlockPlace> LocateInPe(const TBinaryFile& file) {
  const auto peOffset = file.Read32(0x3C);
  if (!peOffset || file.Read32(*peOffset) != 0x00004550)
    return std::nullopt;
  const uint64_t coffHeader = uint64_t{*peOffset} + 4;
  const auto sectionCount = file.Read16(coffHeader + 2);
  const auto optionalLength = file.Read16(coffHeader + 16);
  const uint64_t optionalHeader = coffHeader + 20;
  const auto magic = file.Read16(optionalHeader);
  if (!sectionCount || !optionalLength || !magic)
    return std::nullopt;

  // PE32 and PE32+ differ in where the data directories start.
  uint32_t directoryCountAt;
  if (*magic == 0x10B)
    directoryCountAt = 92;
  else if (*magic == 0x20B)
    directoryCountAt = 108;
  else
    return std::nullopt;
  constexpr uint32_t ResourceDirectory = 2;
  const uint32_t resourceEntryAt = directoryCountAt + 4 + ResourceDirectory * 8;
  const auto directoryCount = file.Read32(optionalHeader + directoryCountAt);
  if (!directoryCount || *directoryCount <= ResourceDirectory || resourceEntryAt + 8 > *optionalLength)
    return std::nullopt;
  const auto resourceRva = file.Read32(optionalHeader + resourceEntryAt);
  const auto resourceLength = file.Read32(optionalHeader + resourceEntryAt + 4);
  if (!resourceRva || !resourceLength)
    return std::nullopt;

  const uint64_t sectionTable = optionalHeader + *optionalLength;
  const auto resourceBase = RvaToFileOffset(file, sectionTable, *sectionCount, *resourceRva, *resourceLength);
  if (!resourceBase)
    return std::nullopt;
  const TResourceTree tree(file, *resourceBase, *resourceLength);
  const auto type = tree.FindId(0, RT_VERSION);
  if (!type || !(type->Target & TResourceTree::SubdirectoryBit))
    return std::nullopt;
  const auto name = tree.First(type->Target & ~TResourceTree::SubdirectoryBit);
  if (!name || !(name->Target & TResourceTree::SubdirectoryBit))
    return std::nullopt;
  const auto language = tree.First(name->Target & ~TResourceTree::SubdirectoryBit);
  if (!language || (language->Target & TResourceTree::SubdirectoryBit))
    return std::nullopt;
  const auto dataRva = tree.Read32(language->Target);
  const auto dataLength = tree.Read32(uint64_t{language->Target} + 4);
  if (!dataRva || !dataLength)
    return std::nullopt;
  const uint32_t used = std::min(*dataLength, MaxBlockLength);
  const auto dataOffset = RvaToFileOffset(file, sectionTable, *sectionCount, *dataRva, used);
  if (!dataOffset)
    return std::nullopt;
  return PlaceInFile(file, *dataOffset, used);
}

// ---- ELF: the section named KorvexVersionSectionName ----

std::optional<TBlockPlace> LocateInElf(const TBinaryFile& file) {
  constexpr unsigned char Magic[4] = {0x7F, 'E', 'L', 'F'};
  unsigned char ident[16];
  if (!file.Read(0, ident, sizeof ident) || std::memcmp(ident, Magic, sizeof Magic) != 0)
    return std::nullopt;
  constexpr unsigned char Class32 = 1, Class64 = 2, LittleEndian = 1;
  if ((ident[4] != Class32 && ident[4] != Class64) || ident[5] != LittleEndian)
    return std::nullopt;
  const bool wide = ident[4] == Class64;

  const auto tableOffset = file.ReadAddress(wide ? 0x28 : 0x20, wide);
  const auto entryLength = file.Read16(wide ? 0x3A : 0x2E);
  const auto sectionCount = file.Read16(wide ? 0x3C : 0x30);
  const auto namesIndex = file.Read16(wide ? 0x3E : 0x32);
  if (!tableOffset || !entryLength || !sectionCount || !namesIndex)
    return std::nullopt;
  if (*entryLength < (wide ? 64u : 40u) || *namesIndex >= *sectionCount)
    return std::nullopt;

  struct TSection {
    uint32_t Name, Type;
    uint64_t Offset, Length;
  };
  auto section = [&](uint32_t index) -> std::optional<TSection> {
    const uint64_t header = *tableOffset + uint64_t{index} * *entryLength;
    const auto name = file.Read32(header);
    const auto type = file.Read32(header + 4);
    const auto offset = file.ReadAddress(header + (wide ? 24 : 16), wide);
    const auto length = file.ReadAddress(header + (wide ? 32 : 20), wide);
    if (!name || !type || !offset || !length)
      return std::nullopt;
    return TSection{*name, *type, *offset, *length};
  };
  constexpr uint32_t NoBits = 8;

  const auto names = section(*namesIndex);
  if (!names || names->Type == NoBits)
    return std::nullopt;
  constexpr size_t WantedLength = sizeof KorvexVersionSectionName;
  for (uint32_t index = 0; index < *sectionCount; ++index) {
    const auto candidate = section(index);
    if (!candidate)
      return std::nullopt;
    if (candidate->Type == NoBits || candidate->Name > names->Length ||
        names->Length - candidate->Name < WantedLength)
      continue;
    char name[WantedLength];
    if (file.Read(names->Offset + candidate->Name, name, WantedLength) &&
        std::memcmp(name, KorvexVersionSectionName, WantedLength) == 0)
      return PlaceInFile(file, candidate->Offset, candidate->Length);
  }
  return std::nullopt;
}

std::optional<TBlockPlace> LocateVersionBlock(const TBinaryFile& file) {
  if (!file.IsOpen())
    return std::nullopt;
  if (auto place = LocateInPe(file))
    return place;
  return LocateInElf(file);
}

// ---- The VS_VERSIONINFO tree ----
//
// A buffer filled by GetFileVersionInfoA holds the tree in its first L bytes (L being the root's wLength, cut
// to what was read) and, from the next 32-bit boundary on, L + 1 bytes of single-byte text: each text value
// converted to Windows-1252 at the same offset as its UTF-16 original, so the converted text always fits in
// place and ends with a zero within the buffer.

uint32_t TextAreaOffset(uint32_t treeLength) {
  return Align4(treeLength);
}

uint32_t BufferLengthFor(uint32_t treeLength) {
  return TextAreaOffset(treeLength) + treeLength + 1;
}

struct TNode {
  uint32_t End;
  uint32_t KeyStart;
  uint32_t KeyLength; // UTF-16 units, without the terminating zero
  uint32_t ValueStart;
  uint32_t ValueBytes;
  bool IsText;
  uint32_t ChildrenStart;
};

// The node at `at`, which must end by `limit`; nothing when its header or key does not fit. A value reaching
// past the node is cut at the node's end; a value starts on a 32-bit boundary only when it has any bytes.
std::optional<TNode> ParseNode(const unsigned char* tree, uint32_t at, uint32_t limit) {
  if (at > limit || limit - at < NodeHeaderLength)
    return std::nullopt;
  const uint32_t length = Get16(tree + at);
  if (length < NodeHeaderLength || length > limit - at)
    return std::nullopt;
  TNode node{};
  node.End = at + length;
  node.IsText = Get16(tree + at + 4) == 1;
  node.KeyStart = at + NodeHeaderLength;
  uint32_t position = node.KeyStart;
  for (;; position += 2) {
    if (node.End - position < 2)
      return std::nullopt;
    if (Get16(tree + position) == 0)
      break;
  }
  node.KeyLength = (position - node.KeyStart) / 2;
  node.ValueStart = std::min(Align4(position + 2), node.End);
  const uint32_t valueLength = Get16(tree + at + 2);
  node.ValueBytes = std::min(node.IsText ? 2 * valueLength : valueLength, node.End - node.ValueStart);
  node.ChildrenStart = Align4(node.ValueStart + node.ValueBytes);
  return node;
}

// Calls `visit` for each child in order until it returns false. Each child is at least a header long, so the
// walk always moves on.
template <class TVisit> void ForEachChild(const unsigned char* tree, const TNode& parent, TVisit visit) {
  for (uint32_t at = parent.ChildrenStart; at < parent.End;) {
    const auto child = ParseNode(tree, at, parent.End);
    if (!child || !visit(*child))
      return;
    at = Align4(child->End);
  }
}

// Windows-1252 bytes 0x80-0x9F and the characters they stand for; the five unassigned bytes keep their C1
// codes.
constexpr char16_t AnsiHighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

unsigned char ToAnsi(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
    return static_cast<unsigned char>(unit);
  for (unsigned index = 0; index < 32; ++index)
    if (AnsiHighControls[index] == unit)
      return static_cast<unsigned char>(0x80 + index);
  return '?';
}

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Converts up to `units` UTF-16 units (stopping at a zero) and ends the text with a zero; a surrogate pair is
// one character and becomes one '?'. Writes at most `units` + 1 bytes.
void ConvertText(const unsigned char* source, uint32_t units, unsigned char* target) {
  for (uint32_t index = 0; index < units; ++index) {
    const char16_t unit = Get16(source + 2 * index);
    if (unit == 0)
      break;
    if (IsHighSurrogate(unit) && index + 1 < units && IsLowSurrogate(Get16(source + 2 * index + 2)))
      ++index;
    *target++ = ToAnsi(unit);
  }
  *target = 0;
}

void ConvertAllTexts(unsigned char* block, uint32_t treeLength) {
  unsigned char* textArea = block + TextAreaOffset(treeLength);
  std::vector<TNode> pending;
  if (const auto root = ParseNode(block, 0, treeLength))
    pending.push_back(*root);
  while (!pending.empty()) {
    const TNode node = pending.back();
    pending.pop_back();
    if (node.IsText)
      ConvertText(block + node.ValueStart, node.ValueBytes / 2, textArea + node.ValueStart);
    ForEachChild(block, node, [&](const TNode& child) {
      pending.push_back(child);
      return true;
    });
  }
}

char FoldAscii(unsigned char c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

bool KeyIs(const unsigned char* tree, const TNode& node, std::string_view name) {
  if (node.KeyLength != name.size())
    return false;
  for (uint32_t index = 0; index < node.KeyLength; ++index) {
    const char16_t unit = Get16(tree + node.KeyStart + 2 * index);
    if (FoldAscii(ToAnsi(unit)) != FoldAscii(static_cast<unsigned char>(name[index])))
      return false;
  }
  return true;
}

} // namespace

uint32_t GetFileVersionInfoSizeA(const char* fileName, uint32_t* handle) {
  if (handle)
    *handle = 0;
  if (!fileName)
    return 0;
  const TBinaryFile file(fileName);
  const auto place = LocateVersionBlock(file);
  return place ? BufferLengthFor(place->Length) : 0;
}

bool GetFileVersionInfoA(const char* fileName, uint32_t /*handle*/, uint32_t length, void* data) {
  if (!fileName || !data)
    return false;
  const TBinaryFile file(fileName);
  const auto place = LocateVersionBlock(file);
  if (!place || length < BufferLengthFor(NodeHeaderLength))
    return false;
  // A short buffer takes as much of the tree as leaves room for the text area behind it.
  const uint32_t read = BufferLengthFor(place->Length) <= length ? place->Length : (length - 4) / 2;
  auto* block = static_cast<unsigned char*>(data);
  if (!file.Read(place->Offset, block, read))
    return false;
  const uint32_t treeLength = std::min<uint32_t>(Get16(block), read);
  if (treeLength < NodeHeaderLength)
    return false;
  // The root's length is cut to what was read: the queries trust it as the tree's end.
  block[0] = static_cast<unsigned char>(treeLength);
  block[1] = static_cast<unsigned char>(treeLength >> 8);
  std::memset(block + TextAreaOffset(treeLength), 0, treeLength + 1);
  ConvertAllTexts(block, treeLength);
  return true;
}

bool VerQueryValueA(const void* block, const char* subBlock, const void** buffer, unsigned* length) {
  if (!block || !subBlock || !buffer || !length)
    return false;
  const auto* tree = static_cast<const unsigned char*>(block);
  const uint32_t treeLength = Get16(tree);
  auto node = ParseNode(tree, 0, treeLength);
  if (!node)
    return false;
  const std::string_view path(subBlock);
  for (size_t position = 0;;) {
    position = path.find_first_not_of('\\', position);
    if (position == std::string_view::npos)
      break;
    const size_t end = std::min(path.find('\\', position), path.size());
    const std::string_view name = path.substr(position, end - position);
    position = end;
    std::optional<TNode> found;
    ForEachChild(tree, *node, [&](const TNode& child) {
      if (KeyIs(tree, child, name))
        found = child;
      return !found;
    });
    if (!found)
      return false;
    node = found;
  }
  if (node->IsText) {
    *buffer = tree + TextAreaOffset(treeLength) + node->ValueStart;
    *length = node->ValueBytes / 2;
  } else {
    *buffer = tree + node->ValueStart;
    *length = node->ValueBytes;
  }
  return true;
}
