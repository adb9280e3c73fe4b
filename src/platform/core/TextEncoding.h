// The two encodings a document is read in: UTF-8 (with or without a byte-order mark) and the Windows-1252
// code page, and how a file's bytes decide between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The values are kept in recovery journals: new ones go at the end.
enum class TTextEncoding { Utf8, Utf8Bom, Windows1252 };

// What the status bar shows: "UTF-8", "UTF-8 BOM", "Windows-1252".
std::string_view EncodingName(TTextEncoding encoding);

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

inline constexpr bool IsUtf8(TTextEncoding encoding) {
  return encoding != TTextEncoding::Windows1252;
}

// A document's bytes (without a byte-order mark) as the UTF-8 text of their characters, and UTF-8 text as a
// document's bytes. In UTF-8 the bytes are the text; in Windows-1252 each byte is a character, and a
// character the code page lacks becomes "?".
std::string DocumentBytesToUtf8(std::string_view bytes, TTextEncoding encoding);
std::string Utf8ToDocumentBytes(std::string_view utf8, TTextEncoding encoding);

// Decides a file's encoding from its bytes given in pieces of any size, cut anywhere, in one pass: a file
// that starts with the byte-order mark is UTF-8 with it; bytes that are well-formed UTF-8 (no overlong form,
// no surrogate, nothing beyond U+10FFFF, no sequence cut short at the end) are UTF-8, pure ASCII included;
// any other file is Windows-1252, where every byte is a character.
class TEncodingDetector {
public:
  void Add(std::string_view piece);
  // False once the bytes so far can no longer be a UTF-8 file: no byte-order mark, and a byte that no
  // well-formed sequence allows where it stands.
  bool MayBeUtf8() const;
  // After the last piece.
  TTextEncoding Encoding() const;
  // Before the bytes are given again from their start.
  void Restart() { *this = TEncodingDetector(); }

private:
  bool StartsWithBom() const;

  // Where the bytes so far leave the reading of UTF-8 (see TextEncoding.cpp).
  unsigned char FState = 0;
  std::uint64_t FSeen = 0;
  // The start of the file, as far as it is needed to see a byte-order mark.
  char FStart[3] = {};
};

// The same decision for bytes held whole.
TTextEncoding DetectEncoding(std::string_view bytes);

struct TUtf8Character {
  // A byte that starts no well-formed sequence stands for itself as kStrayByteBase + byte, a value no
  // character has, so that it matches only the same byte.
  char32_t CodePoint = 0;
  std::size_t Length = 0;
};

inline constexpr char32_t kStrayByteBase = 0x110000;

// The character at byte offset `pos`, which must be inside `text`: well-formed by the same rule as the
// detector's, or a stray byte.
TUtf8Character Utf8CharacterAt(std::string_view text, std::size_t pos);
