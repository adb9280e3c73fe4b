// The Windows-1252 table and the conversions built on it. Only 0x80-0x9F differ from Latin-1.
#include "platform/core/AnsiCodePage.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Bytes 0x80-0x9F. The undefined ones keep their own number, which makes the table a bijection with
// U+0000-U+00FF minus the 27 C1 controls it replaces, plus those 27 characters.
constexpr std::array<char16_t, 32> kHighControlRow = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// Each byte's character already written as UTF-8, so that converting a text is one four-byte copy per byte:
// the bytes past the character's own are overwritten by the next one.
struct TUtf8Char {
  char Bytes[3];
  std::uint8_t Length;
};
static_assert(sizeof(TUtf8Char) == 4);

constexpr TUtf8Char EncodeUtf8(char32_t c) {
  if (c < 0x80)
    return {{static_cast<char>(c), 0, 0}, 1};
  if (c < 0x800)
    return {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
  return {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
           static_cast<char>(0x80 | (c & 0x3F))},
          3};
}

constexpr char32_t CodePointOf(unsigned byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControlRow[byte - 0x80] : byte;
}

constexpr std::array<TUtf8Char, 256> MakeUtf8Table() {
  std::array<TUtf8Char, 256> table{};
  for (unsigned b = 0; b < 256; ++b)
    table[b] = EncodeUtf8(CodePointOf(b));
  return table;
}

constexpr std::array<TUtf8Char, 256> kUtf8Of = MakeUtf8Table();

// The characters of bytes 0x80-0x9F lie below this code point; the table below gives each its byte.
constexpr char32_t kHighControlEnd = 0x2123;

constexpr std::array<unsigned char, kHighControlEnd> MakeHighControlBytes() {
  std::array<unsigned char, kHighControlEnd> bytes{};
  for (unsigned i = 0; i < kHighControlRow.size(); ++i)
    bytes[kHighControlRow[i]] = static_cast<unsigned char>(0x80 + i);
  return bytes;
}

// Zero where the code page has no byte for the code point.
constexpr std::array<unsigned char, kHighControlEnd> kHighControlByte = MakeHighControlBytes();

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// True when the eight bytes at `p` are all ASCII.
bool AsciiWord(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & kHighBits) == 0;
}

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Reads one well-formed UTF-8 sequence at `pos` (no overlong forms, no surrogates, nothing above U+10FFFF);
// returns its length, or 0 when the bytes there are not one.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() - pos < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[pos + i]);
    if (!IsContinuation(c))
      return 0;
    codePoint = (codePoint << 6) | (c & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return 0;
  return length;
}

// The line, counted from 0, of byte offset `pos`: one line break for each LF and each CR not followed by one.
std::size_t LineOfOffset(std::string_view text, std::size_t pos) {
  std::size_t line = 0;
  for (std::size_t i = 0; i < pos; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
      ++line;
  }
  return line;
}

} // namespace

char32_t AnsiToCodePoint(unsigned char byte) {
  return CodePointOf(byte);
}

std::optional<unsigned char> CodePointToAnsi(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint < 0x100))
    return static_cast<unsigned char>(codePoint);
  if (codePoint < kHighControlEnd && kHighControlByte[codePoint] != 0)
    return kHighControlByte[codePoint];
  return std::nullopt;
}

std::size_t AnsiUtf8Length(unsigned char byte) {
  return kUtf8Of[byte].Length;
}

bool IsAsciiText(std::string_view bytes) {
  // Eight bytes at a time: a 100 MB file is scanned on every load.
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= 8; p += 8, n -= 8) {
    if (!AsciiWord(p))
      return false;
  }
  for (; n > 0; ++p, --n) {
    if (static_cast<unsigned char>(*p) & 0x80)
      return false;
  }
  return true;
}

std::size_t Utf8LengthOfAnsi(std::string_view bytes) {
  std::size_t length = 0;
  for (char c : bytes)
    length += kUtf8Of[static_cast<unsigned char>(c)].Length;
  return length;
}

void AnsiToUtf8(std::string_view bytes, std::string& utf8) {
  // Room for three bytes a character, and for the last one's four-byte copy.
  utf8.resize(bytes.size() * 3 + 1);
  char* out = utf8.data();
  for (char c : bytes) {
    const TUtf8Char& u = kUtf8Of[static_cast<unsigned char>(c)];
    std::memcpy(out, &u, sizeof u);
    out += u.Length;
  }
  utf8.resize(static_cast<std::size_t>(out - utf8.data()));
}

std::string AnsiToUtf8(std::string_view bytes) {
  std::string utf8;
  AnsiToUtf8(bytes, utf8);
  return utf8;
}

void Utf8ToAnsi(std::string_view utf8, std::string& bytes) {
  // Never longer than the UTF-8: each character is at least one byte there.
  bytes.resize(utf8.size());
  char* out = bytes.data();
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    if (utf8.size() - pos >= 8 && AsciiWord(utf8.data() + pos)) {
      std::memcpy(out, utf8.data() + pos, 8);
      out += 8;
      pos += 8;
      continue;
    }
    const auto lead = static_cast<unsigned char>(utf8[pos]);
    if (lead < 0x80) {
      *out++ = static_cast<char>(lead);
      ++pos;
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = DecodeUtf8(utf8, pos, codePoint);
    if (length == 0) {
      *out++ = kAnsiReplacement;
      ++pos;
      continue;
    }
    *out++ = static_cast<char>(CodePointToAnsi(codePoint).value_or(kAnsiReplacement));
    pos += length;
  }
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
}

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string bytes;
  Utf8ToAnsi(utf8, bytes);
  return bytes;
}

TAnsiShortfall AnsiShortfall(std::string_view utf8) {
  TAnsiShortfall shortfall;
  std::size_t first = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    if (utf8.size() - pos >= 8 && AsciiWord(utf8.data() + pos)) {
      pos += 8;
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = DecodeUtf8(utf8, pos, codePoint);
    if ((length == 0 || !CodePointToAnsi(codePoint)) && shortfall.Count++ == 0)
      first = pos;
    pos += length == 0 ? 1 : length;
  }
  if (shortfall.Count > 0)
    shortfall.FirstLine = LineOfOffset(utf8, first);
  return shortfall;
}
