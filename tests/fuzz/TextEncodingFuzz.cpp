// The encoding detector on any bytes cut in two anywhere: it decides as a plainly written reading of the
// UTF-8 definition does, code point by code point; and the characters the search reads from the same bytes
// are whole characters exactly where that reading finds them.
//
// Input: two bytes giving the cut (little-endian, taken modulo the length), then the file.
#include "FuzzCheck.h"

#include "platform/core/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Whether `bytes` are well-formed UTF-8: each sequence's code point worked out and held to the shortest
// form, the range of Unicode and the absence of surrogates.
bool PlainlyUtf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const unsigned lead = static_cast<unsigned char>(bytes[pos]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
      length = 1;
      codePoint = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      codePoint = lead & 0x1F;
      smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      codePoint = lead & 0x0F;
      smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      codePoint = lead & 0x07;
      smallest = 0x10000;
    } else {
      return false;
    }
    if (pos + length > bytes.size())
      return false;
    for (std::size_t index = 1; index < length; ++index) {
      const unsigned next = static_cast<unsigned char>(bytes[pos + index]);
      if ((next & 0xC0) != 0x80)
        return false;
      codePoint = codePoint << 6 | (next & 0x3F);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
      return false;
    pos += length;
  }
  return true;
}

TTextEncoding PlainEncoding(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom))
    return TTextEncoding::Utf8Bom;
  return PlainlyUtf8(bytes) ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2)
    return 0;
  const std::string_view file(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t cut = (data[0] | std::size_t(data[1]) << 8) % (file.size() + 1);
  const TTextEncoding expected = PlainEncoding(file);
  Require(DetectEncoding(file) == expected, "the whole file is read as the definition reads it");
  TEncodingDetector detector;
  detector.Add(file.substr(0, cut));
  detector.Add(file.substr(cut));
  Require(detector.Encoding() == expected, "a file cut in two is read as the whole file");
  bool allCharacters = true;
  for (std::size_t pos = 0; pos < file.size();) {
    const TUtf8Character character = Utf8CharacterAt(file, pos);
    allCharacters = allCharacters && character.CodePoint < kStrayByteBase;
    pos += character.Length;
  }
  Require(allCharacters == PlainlyUtf8(file), "the search reads characters where the definition does");
  return 0;
}
