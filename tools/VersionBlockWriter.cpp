// The VS_VERSIONINFO layout: each node a length, a value length, a type, a UTF-16 key, then its value and its
// children, each padded to a 32-bit boundary.
#include "tools/VersionBlockWriter.h"

#include <cstdio>
#include <stdexcept>

namespace {

// Writes only the low 16 bits, low byte first, so Put16(out, 0x12345) appends 45 23.
void Put16(std::vector<unsigned char>& out, uint32_t value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(std::vector<unsigned char>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Pads with zeros to a multiple of 4 counted from the vector's start, which is the block's start
// because WriteVersionBlock begins with an empty vector.
void Pad4(std::vector<unsigned char>& out) {
  while (out.size() % 4 != 0)
    out.push_back(0);
}

// UTF-8 to UTF-16; a malformed or overlong sequence becomes U+FFFD.
std::u16string Utf16(const std::string& text) {
  std::u16string result;
  for (size_t index = 0; index < text.size();) {
    const auto lead = static_cast<unsigned char>(text[index++]);
    int trailing = -1;
    char32_t code = 0;
    if (lead < 0x80) {
      trailing = 0;
      code = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      trailing = 1;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      trailing = 2;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      trailing = 3;
      code = lead & 0x07;
    }
    // A lead byte in 0x80–0xC1 or 0xF5–0xFF leaves trailing at -1, so that one byte becomes
    // U+FFFD; the short-circuit keeps Shortest from being indexed with -1.
    bool valid = trailing >= 0;
    for (int count = 0; valid && count < trailing; ++count) {
      // A missing or non-continuation byte ends the sequence without being consumed, so it is
      // decoded again as the next lead.
      valid = index < text.size() && (static_cast<unsigned char>(text[index]) & 0xC0) == 0x80;
      if (valid)
        code = code << 6 | (static_cast<unsigned char>(text[index++]) & 0x3F);
    }
    // Smallest code point each length may encode: E0 80 80 decodes to 0, below 0x800, and becomes
    // U+FFFD, as do surrogates and values past 0x10FFFF.
    constexpr char32_t Shortest[4] = {0, 0x80, 0x800, 0x10000};
    if (!valid || code < Shortest[trailing] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      code = 0xFFFD;
    // Splits into a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
    if (code >= 0x10000) {
      result.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      result.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      result.push_back(static_cast<char16_t>(code));
    }
  }
  return result;
}

void PutUtf16(std::vector<unsigned char>& out, const std::u16string& text) {
  for (char16_t unit : text)
    Put16(out, unit);
  Put16(out, 0);
}

void WriteNode(const TVersionNode& node, std::vector<unsigned char>& out) {
  const size_t start = out.size();
  const std::u16string text = Utf16(node.Text);
  // Placeholder for the node's total length, patched once its value and children are written.
  Put16(out, 0);
  // Text counts UTF-16 units plus the terminator; bytes count bytes.
  Put16(out, static_cast<uint32_t>(node.IsText ? text.size() + 1 : node.Bytes.size()));
  Put16(out, node.IsText ? 1 : 0);
  PutUtf16(out, Utf16(node.Key));
  Pad4(out);
  if (node.IsText)
    PutUtf16(out, text);
  else
    out.insert(out.end(), node.Bytes.begin(), node.Bytes.end());
  for (const TVersionNode& child : node.Children) {
    Pad4(out);
    WriteNode(child, out);
  }
  const size_t length = out.size() - start;
  // Checked after writing; text must stay below 0xFFFF so the count with its terminator fits in 16
  // bits.
  if (length > 0xFFFF || (!node.IsText && node.Bytes.size() > 0xFFFF) || text.size() >= 0xFFFF)
    throw std::length_error("version node \"" + node.Key + "\" is too long");
  out[start] = static_cast<unsigned char>(length);
  out[start + 1] = static_cast<unsigned char>(length >> 8);
}

} // namespace

std::vector<unsigned char> FixedFileInfoBytes(const std::array<uint16_t, 4>& version, uint32_t fileFlagsMask,
                                              uint32_t fileFlags) {
  // Version {1, 2, 3, 4} gives 0x00010002 and 0x00030004, used for both file and product version.
  const uint32_t mostSignificant = uint32_t{version[0]} << 16 | version[1];
  const uint32_t leastSignificant = uint32_t{version[2]} << 16 | version[3];
  constexpr uint32_t Signature = 0xFEEF04BD, StructureVersion = 0x00010000;
  constexpr uint32_t AnyOs = 0, Application = 1, NoSubtype = 0, NoDate = 0;
  std::vector<unsigned char> bytes;
  // Thirteen 32-bit words, 52 bytes.
  for (uint32_t word :
       {Signature, StructureVersion, mostSignificant, leastSignificant, mostSignificant, leastSignificant,
        fileFlagsMask, fileFlags, AnyOs, Application, NoSubtype, NoDate, NoDate})
    Put32(bytes, word);
  return bytes;
}

TVersionNode VersionTree(const TVersionDescription& description) {
  // Eight hex digits plus the terminator, language first: 0x04E40409 becomes "040904E4".
  char blockName[9];
  std::snprintf(blockName, sizeof blockName, "%04X%04X",
                static_cast<unsigned>(description.Translation & 0xFFFF),
                static_cast<unsigned>(description.Translation >> 16));
  TVersionNode table{blockName, false, {}, {}, {}};
  for (const auto& [key, value] : description.Strings)
    table.Children.push_back({key, true, value, {}, {}});

  std::vector<unsigned char> translation;
  // Stored low half first, so language then code page: 09 04 E4 04.
  Put32(translation, description.Translation);

  TVersionNode root{"VS_VERSION_INFO",
                    false,
                    {},
                    FixedFileInfoBytes(description.Version, description.FileFlagsMask, description.FileFlags),
                    {}};
  root.Children.push_back({"StringFileInfo", false, {}, {}, {table}});
  root.Children.push_back({"VarFileInfo", false, {}, {}, {{"Translation", false, {}, translation, {}}}});
  return root;
}

std::vector<unsigned char> WriteVersionBlock(const TVersionNode& root) {
  std::vector<unsigned char> out;
  WriteNode(root, out);
  return out;
}
