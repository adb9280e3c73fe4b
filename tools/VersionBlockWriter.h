// Writes VS_VERSIONINFO blocks: the program's own, embedded at build time, and the ones the tests read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One node of the tree: a key, a value that is either text or bytes, and the nodes beneath it.
struct TVersionNode {
  std::string Key; // UTF-8; written as UTF-16
  bool IsText = false;
  std::string Text; // UTF-8; written as UTF-16 with its terminating zero
  std::vector<unsigned char> Bytes;
  std::vector<TVersionNode> Children;
};

// What a usual version resource says: one translation and its string table.
struct TVersionDescription {
  std::array<uint16_t, 4> Version = {0, 0, 0, 0}; // file and product version, most significant first
  uint32_t FileFlagsMask = 0x3F;
  uint32_t FileFlags = 0;
  uint32_t Translation = 0x04E40409; // language in the low half, code page in the high half
  std::vector<std::pair<std::string, std::string>> Strings;
};

// The 52 bytes of a VS_FIXEDFILEINFO for an application.
std::vector<unsigned char> FixedFileInfoBytes(const std::array<uint16_t, 4>& version, uint32_t fileFlagsMask,
                                              uint32_t fileFlags);

// The tree of a usual resource: the fixed info at the root, then StringFileInfo with one string table named
// after the translation, then VarFileInfo with the translation list.
TVersionNode VersionTree(const TVersionDescription& description);

// The tree as stored, every node and value on a 32-bit boundary from the block's start. Raises
// std::length_error when a node would be longer than its 16-bit length field allows.
std::vector<unsigned char> WriteVersionBlock(const TVersionNode& root);
